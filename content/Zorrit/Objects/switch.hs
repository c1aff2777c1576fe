<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 -0.5"/>
      <Point pos="-1 0.5"/>
      <Point pos="1 0.5"/>
      <Point pos="1 -0.5"/>
    </Shape>
    <Shape>
      <Point pos="-0.7 0.49999997"/>
      <Point pos="-0.7 1.3"/>
      <Point pos="0.7 1.3"/>
      <Point pos="0.7 0.49999997"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/switch.sprite" pos="0 0" angle="0" gridSize="2.2 2" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="SpoutCollisionIndex" value="1"/>
    <Property name="SwitchType" value="flip"/>
    <Property name="Type" value="switch"/>
  </DefaultProperties>
</InteractiveObject>
