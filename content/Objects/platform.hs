<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-4 -0.75"/>
      <Point pos="-4 0.75"/>
      <Point pos="4 0.75"/>
      <Point pos="4 -0.75"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/platform.sprite" pos="0 0" angle="0" gridSize="8 1.5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="MotorEase" value="both"/>
    <Property name="MotorMoveSpeed" value="4"/>
    <Property name="Type" value="platform"/>
  </DefaultProperties>
</InteractiveObject>
