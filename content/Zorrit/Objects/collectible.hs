<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-0.8 -0.8"/>
      <Point pos="-0.8 0.8"/>
      <Point pos="0.8 0.8"/>
      <Point pos="0.8 -0.8"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/collectible.sprite" pos="0 0" angle="0" gridSize="1.6 1.6" sizeRefAnim="test" isBackground="true"/>
    <Sprite filename="/Zorrit/Sprites/collectible_glow.sprite" pos="0 0" angle="0" gridSize="2.4 2.4" sizeRefAnim="test" isBackground="true"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Type" value="collectible"/>
  </DefaultProperties>
</InteractiveObject>
