<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1.5 0"/>
      <Point pos="1.2135255 -0.88167787"/>
      <Point pos="0.46352547 -1.4265848"/>
      <Point pos="-0.46352553 -1.4265847"/>
      <Point pos="-1.2135255 -0.88167775"/>
      <Point pos="-1.5 1.3113416e-07"/>
      <Point pos="-1.2135254 0.88167804"/>
      <Point pos="-0.46352497 1.426585"/>
      <Point pos="0.46352568 1.4265847"/>
      <Point pos="1.2135254 0.881678"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/balloon_body.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Interactive" value="1"/>
    <Property name="PointMass" value="1"/>
    <Property name="Type" value="waterballoon"/>
  </DefaultProperties>
  <UVs>
    <UV pos="1 0.5"/>
    <UV pos="0.90450853 0.809017"/>
    <UV pos="0.65450853 1"/>
    <UV pos="0.3454915 0.99999994"/>
    <UV pos="0.09549149 0.80901694"/>
    <UV pos="0 0.5"/>
    <UV pos="0.09549153 0.19098306"/>
    <UV pos="0.34549168 0"/>
    <UV pos="0.65450853 1.7881393e-07"/>
    <UV pos="0.9045084 0.19098306"/>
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
