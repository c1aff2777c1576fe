<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1.5 -0.75"/>
      <Point pos="-1.5 0.75"/>
      <Point pos="1.5 0.75"/>
      <Point pos="1.5 -0.75"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/fan_blades.sprite" pos="0 0" angle="0" gridSize="3 1" sizeRefAnim="test" isBackground="true"/>
    <Sprite filename="/Sprites/fan_gear.sprite" pos="1.2 0" angle="0" gridSize="1 1" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/fan_housing.sprite" pos="0 0" angle="0" gridSize="3 1.5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="FanType" value="fan"/>
    <Property name="Fans" value="0"/>
    <Property name="Gears" value="0"/>
    <Property name="Type" value="fan"/>
    <Property name="VacuumBaseAngle" value="90"/>
    <Property name="VacuumBlows" value="1"/>
    <Property name="VacuumForce" value="30"/>
    <Property name="VacuumMaxAngle" value="30"/>
    <Property name="VacuumMaxD" value="8"/>
    <Property name="VacuumMinAngle" value="-30"/>
    <Property name="VacuumNumRaycasts" value="10"/>
    <Property name="VacuumOn" value="1"/>
  </DefaultProperties>
</InteractiveObject>
