<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-0.5 -1.5"/>
      <Point pos="-0.5 1.5"/>
      <Point pos="0.5 1.5"/>
      <Point pos="0.5 -1.5"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/vacuum_tube.sprite" pos="0 0" angle="0" gridSize="1 3" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="PumpRootPosition" value="0 -1.5"/>
  </DefaultProperties>
</InteractiveObject>
