<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="2.5 0"/>
      <Point pos="2.0225425 -1.4694631"/>
      <Point pos="0.7725424 -2.3776414"/>
      <Point pos="-0.7725426 -2.3776412"/>
      <Point pos="-2.0225427 -1.469463"/>
      <Point pos="-2.5 2.1855695e-07"/>
      <Point pos="-2.0225425 1.4694633"/>
      <Point pos="-0.77254164 2.3776414"/>
      <Point pos="0.77254283 2.3776412"/>
      <Point pos="2.0225425 1.4694632"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/floater_body.sprite" pos="0 0" angle="0" gridSize="5 5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="PointMass" value="1"/>
    <Property name="Type" value="floater"/>
  </DefaultProperties>
  <UVs>
    <UV pos="1 0.5"/>
    <UV pos="0.9045085 0.80901694"/>
    <UV pos="0.6545085 1"/>
    <UV pos="0.34549147 0.99999994"/>
    <UV pos="0.095491454 0.80901694"/>
    <UV pos="0 0.49999994"/>
    <UV pos="0.095491506 0.190983"/>
    <UV pos="0.34549168 0"/>
    <UV pos="0.6545086 1.1920929e-07"/>
    <UV pos="0.9045085 0.19098306"/>
    <UV pos="0.5 0.5"/>
  </UVs>
  <VertIndices>
    <Vert index="0"/>
    <Vert index="10"/>
    <Vert index="1"/>
    <Vert index="10"/>
    <Vert index="2"/>
    <Vert index="10"/>
    <Vert index="3"/>
    <Vert index="10"/>
    <Vert index="4"/>
    <Vert index="10"/>
    <Vert index="5"/>
    <Vert index="10"/>
    <Vert index="6"/>
    <Vert index="10"/>
    <Vert index="7"/>
    <Vert index="10"/>
    <Vert index="8"/>
    <Vert index="10"/>
    <Vert index="9"/>
    <Vert index="10"/>
    <Vert index="0"/>
  </VertIndices>
</InteractiveObject>
