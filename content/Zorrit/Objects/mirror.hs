<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-3 -0.4"/>
      <Point pos="-3 0.4"/>
      <Point pos="3 0.4"/>
      <Point pos="3 -0.4"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/mirror.sprite" pos="0 0" angle="0" gridSize="6 0.8" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="MirrorPointCount" value="1"/>
    <Property name="MirrorShapeIndex" value="0"/>
    <Property name="MirrorStartPoint" value="1"/>
    <Property name="Type" value="mirror"/>
  </DefaultProperties>
</InteractiveObject>
