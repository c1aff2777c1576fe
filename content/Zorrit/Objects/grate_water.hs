<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-2 -0.25"/>
      <Point pos="-2 0.25"/>
      <Point pos="2 0.25"/>
      <Point pos="2 -0.25"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/grate.sprite" pos="0 0" angle="0" gridSize="4 0.6" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="CollideFluids" value="water"/>
    <Property name="Type" value="grate"/>
  </DefaultProperties>
</InteractiveObject>
