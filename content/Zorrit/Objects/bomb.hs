<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1 0"/>
      <Point pos="0.809017 -0.58778524"/>
      <Point pos="0.30901697 -0.95105654"/>
      <Point pos="-0.30901703 -0.9510565"/>
      <Point pos="-0.80901706 -0.5877852"/>
      <Point pos="-1 8.742278e-08"/>
      <Point pos="-0.80901694 0.58778536"/>
      <Point pos="-0.30901664 0.9510566"/>
      <Point pos="0.30901712 0.9510565"/>
      <Point pos="0.80901694 0.5877853"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/bomb.sprite" pos="0 0" angle="0" gridSize="2.2 2.2" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="BlastPower" value="4000"/>
    <Property name="BlastRadius" value="15"/>
    <Property name="Type" value="bomb"/>
  </DefaultProperties>
</InteractiveObject>
