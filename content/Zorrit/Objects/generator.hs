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
    <Sprite filename="/Zorrit/Sprites/generator.sprite" pos="0 0" angle="0" gridSize="3.2 3.2" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/generator_gear.sprite" pos="0 0.6" angle="0" gridSize="1.2 1.2" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
  </Sprites>
  <DefaultProperties>
    <Property name="GearSpriteIndex" value="1"/>
    <Property name="GeneratorSprites" value="0"/>
    <Property name="Type" value="generator"/>
  </DefaultProperties>
</InteractiveObject>
