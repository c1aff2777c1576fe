<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-2 -0.75"/>
      <Point pos="-2 0.75"/>
      <Point pos="2 0.75"/>
      <Point pos="2 -0.75"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/inlet.sprite" pos="0 0" angle="0" gridSize="4 1.5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="SpoutType" value="inlet"/>
    <Property name="Type" value="spout"/>
  </DefaultProperties>
</InteractiveObject>
