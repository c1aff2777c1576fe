<?xml version="1.0"?>
<InteractiveObject>
  <Shapes/>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/portal.sprite" pos="0 0" angle="0" gridSize="6 8" sizeRefAnim="test" isBackground="true"/>
    <Sprite filename="/Zorrit/Sprites/portal_guide.sprite" pos="0 0" angle="0" gridSize="1 1" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="DoorGuideSpriteIndex" value="0"/>
    <Property name="NumberDoors" value="1"/>
    <Property name="Type" value="portal"/>
  </DefaultProperties>
</InteractiveObject>
