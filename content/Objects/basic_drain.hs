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
    <Sprite filename="/Sprites/drain.sprite" pos="0 0" angle="0" gridSize="3 1.5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="SpoutType" value="drain"/>
    <Property name="Type" value="spout"/>
  </DefaultProperties>
</InteractiveObject>
