<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="0.8 0"/>
      <Point pos="0.64721364 -0.4702282"/>
      <Point pos="0.24721359 -0.76084524"/>
      <Point pos="-0.24721363 -0.7608452"/>
      <Point pos="-0.64721364 -0.47022817"/>
      <Point pos="-0.8 6.9938224e-08"/>
      <Point pos="-0.6472136 0.47022828"/>
      <Point pos="-0.24721332 0.7608453"/>
      <Point pos="0.2472137 0.7608452"/>
      <Point pos="0.6472136 0.47022825"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/temp_ball_cold.sprite" pos="0 0" angle="0" gridSize="1.6 1.6" sizeRefAnim="IDLE" isBackground="false" visible="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="TemperatureType" value="cold"/>
    <Property name="Type" value="temperatureball"/>
  </DefaultProperties>
  <UVs>
    <UV pos="1 0.5"/>
    <UV pos="0.90450853 0.809017"/>
    <UV pos="0.6545085 1"/>
    <UV pos="0.34549147 0.99999994"/>
    <UV pos="0.095491484 0.80901694"/>
    <UV pos="0 0.5"/>
    <UV pos="0.09549152 0.19098306"/>
    <UV pos="0.34549168 0"/>
    <UV pos="0.65450853 1.7881393e-07"/>
    <UV pos="0.90450853 0.19098306"/>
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
