<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 -4"/>
      <Point pos="-1 4"/>
      <Point pos="1 4"/>
      <Point pos="1 -4"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/dirty_wall.sprite" pos="0 0" angle="0" gridSize="2 8" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ParticleArea" value="2 8"/>
    <Property name="Type" value="dirtywall"/>
  </DefaultProperties>
</InteractiveObject>
