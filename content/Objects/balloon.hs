<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1 0"/>
      <Point pos="0.8660254 -0.5"/>
      <Point pos="0.49999997 -0.86602545"/>
      <Point pos="-4.371139e-08 -1"/>
      <Point pos="-0.50000006 -0.8660254"/>
      <Point pos="-0.8660255 -0.49999982"/>
      <Point pos="-1 8.742278e-08"/>
      <Point pos="-0.86602527 0.5000002"/>
      <Point pos="-0.4999999 0.86602545"/>
      <Point pos="1.1924881e-08 1"/>
      <Point pos="0.50000036 0.8660252"/>
      <Point pos="0.86602557 0.49999976"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/balloon.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/balloon_mouth.sprite" pos="0 1" angle="0" gridSize="0.5 0.5" sizeRefAnim="bind" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="AttachVertIndex" value="9"/>
    <Property name="Interactive" value="1"/>
    <Property name="MouthSpriteIndex" value="1"/>
    <Property name="PointMass" value="1"/>
    <Property name="Type" value="WaterBalloon"/>
  </DefaultProperties>
  <UVs>
    <UV pos="1 0.5"/>
    <UV pos="0.9330127 0.75"/>
    <UV pos="0.75 0.9330127"/>
    <UV pos="0.49999997 1"/>
    <UV pos="0.24999997 0.9330127"/>
    <UV pos="0.06698725 0.7499999"/>
    <UV pos="0 0.49999994"/>
    <UV pos="0.066987365 0.24999988"/>
    <UV pos="0.25000006 0.066987276"/>
    <UV pos="0.5 0"/>
    <UV pos="0.7500002 0.066987395"/>
    <UV pos="0.9330128 0.25000012"/>
    <UV pos="0.5 0.5"/>
  </UVs>
  <VertIndices>
    <Vert index="0"/>
    <Vert index="12"/>
    <Vert index="1"/>
    <Vert index="12"/>
    <Vert index="2"/>
    <Vert index="12"/>
    <Vert index="3"/>
    <Vert index="12"/>
    <Vert index="4"/>
    <Vert index="12"/>
    <Vert index="5"/>
    <Vert index="12"/>
    <Vert index="6"/>
    <Vert index="12"/>
    <Vert index="7"/>
    <Vert index="12"/>
    <Vert index="8"/>
    <Vert index="12"/>
    <Vert index="9"/>
    <Vert index="12"/>
    <Vert index="10"/>
    <Vert index="12"/>
    <Vert index="11"/>
    <Vert index="12"/>
    <Vert index="0"/>
  </VertIndices>
</InteractiveObject>
