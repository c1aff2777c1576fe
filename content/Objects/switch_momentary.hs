<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-2 -0.5"/>
      <Point pos="-2 0.5"/>
      <Point pos="2 0.5"/>
      <Point pos="2 -0.5"/>
    </Shape>
    <Shape>
      <Point pos="-1.5 0.5"/>
      <Point pos="-1.5 1.5"/>
      <Point pos="1.5 1.5"/>
      <Point pos="1.5 0.5"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/switch_plate.sprite" pos="0 0" angle="0" gridSize="4 1" sizeRefAnim="IDLE" isBackground="false"/>
    <Sprite filename="/Sprites/switch_button.sprite" pos="0 1.2" angle="0" gridSize="3 0.5" sizeRefAnim="IDLE" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Button0" value="1"/>
    <Property name="ButtonIn" value="0.7"/>
    <Property name="ButtonOut" value="1.2"/>
    <Property name="SpoutCollisionIndex" value="1"/>
    <Property name="SwitchType" value="momentary"/>
    <Property name="Type" value="switch"/>
  </DefaultProperties>
</InteractiveObject>
