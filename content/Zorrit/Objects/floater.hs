<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1.5 0"/>
      <Point pos="1.299038 -0.75"/>
      <Point pos="0.74999994 -1.2990382"/>
      <Point pos="-6.556708e-08 -1.5"/>
      <Point pos="-0.7500001 -1.299038"/>
      <Point pos="-1.2990383 -0.74999976"/>
      <Point pos="-1.5 1.3113416e-07"/>
      <Point pos="-1.2990379 0.75000024"/>
      <Point pos="-0.7499999 1.2990382"/>
      <Point pos="1.788732e-08 1.5"/>
      <Point pos="0.75000054 1.2990378"/>
      <Point pos="1.2990384 0.74999964"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/floater.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="IDLE" isBackground="false" visible="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="InternalSpring0" value="0 6 400 1"/>
    <Property name="InternalSpring1" value="3 9 400 1"/>
    <Property name="PointMass" value="1"/>
    <Property name="Type" value="floater"/>
  </DefaultProperties>
  <UVs>
    <UV pos="1 0.5"/>
    <UV pos="0.93301266 0.75"/>
    <UV pos="0.75 0.9330127"/>
    <UV pos="0.49999997 1"/>
    <UV pos="0.24999996 0.93301266"/>
    <UV pos="0.06698724 0.7499999"/>
    <UV pos="0 0.49999994"/>
    <UV pos="0.06698736 0.24999994"/>
    <UV pos="0.25000003 0.066987276"/>
    <UV pos="0.5 0"/>
    <UV pos="0.7500002 0.066987336"/>
    <UV pos="0.9330128 0.25000018"/>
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
