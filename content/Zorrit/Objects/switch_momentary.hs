<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-4 -0.5"/>
      <Point pos="-4 0.5"/>
      <Point pos="4 0.5"/>
      <Point pos="4 -0.5"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/switch.sprite" pos="0 0" angle="0" gridSize="8.4 1.2" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/switch_button.sprite" pos="-4 0" angle="0" gridSize="1.2 1.2" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/switch_button.sprite" pos="4 0" angle="0" gridSize="1.2 1.2" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Button0" value="1"/>
    <Property name="Button1" value="2"/>
    <Property name="ButtonIn" value="2"/>
    <Property name="ButtonOut" value="4"/>
    <Property name="SpoutCollisionIndex" value="0"/>
    <Property name="SwitchType" value="momentary"/>
    <Property name="Type" value="switch"/>
  </DefaultProperties>
</InteractiveObject>
