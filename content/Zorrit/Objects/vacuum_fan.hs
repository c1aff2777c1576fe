<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 -1"/>
      <Point pos="-1 1"/>
      <Point pos="1 1"/>
      <Point pos="1 -1"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/vacuum_body.sprite" pos="0 0" angle="0" gridSize="2.2 2.2" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/fan_gear.sprite" pos="0 0" angle="0" gridSize="1 1" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
  </Sprites>
  <DefaultProperties>
    <Property name="FanType" value="vacuum"/>
    <Property name="Gears" value="1"/>
    <Property name="Type" value="fan"/>
    <Property name="VacuumBaseAngle" value="90"/>
    <Property name="VacuumForce" value="30"/>
    <Property name="VacuumMaxD" value="10"/>
  </DefaultProperties>
</InteractiveObject>
