<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1.5 -1.5"/>
      <Point pos="-1.5 1.5"/>
      <Point pos="1.5 1.5"/>
      <Point pos="1.5 -1.5"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/collectible_glow.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="true"/>
    <Sprite filename="/Sprites/collectible_item.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="true"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Type" value="collectible"/>
  </DefaultProperties>
</InteractiveObject>
