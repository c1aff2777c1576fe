<?xml version="1.0"?>
<InteractiveObject>
  <Shapes/>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/door.sprite" pos="0 0" angle="0" gridSize="4 6" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/door_frame.sprite" pos="0 0" angle="0" gridSize="4.6 6.6" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/door_light.sprite" pos="-1.2 2.4" angle="0" gridSize="0.3 0.3" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/door_light.sprite" pos="1.2 0.4" angle="0" gridSize="0.3 0.3" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
  </Sprites>
  <DefaultProperties>
    <Property name="DoorAnimation" value="Pulse"/>
    <Property name="DoorFrameIndex" value="1"/>
    <Property name="DoorSpriteIndex" value="0"/>
    <Property name="LightLowerRight" value="3"/>
    <Property name="LightUpperLeft" value="2"/>
    <Property name="Type" value="door"/>
  </DefaultProperties>
</InteractiveObject>
