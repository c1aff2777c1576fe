<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1.5 -1.5"/>
      <Point pos="-1.5 -0.5"/>
      <Point pos="1.5 -0.5"/>
      <Point pos="1.5 -1.5"/>
    </Shape>
    <Shape>
      <Point pos="-1 -0.25"/>
      <Point pos="-1 1.25"/>
      <Point pos="1 1.25"/>
      <Point pos="1 -0.25"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/puffkin_tube.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="TriggerShapeIndex" value="1"/>
    <Property name="Type" value="puffkinvacuum"/>
  </DefaultProperties>
</InteractiveObject>
