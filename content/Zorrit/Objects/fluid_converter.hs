<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1.2 -1.2"/>
      <Point pos="-1.2 1.2"/>
      <Point pos="1.2 1.2"/>
      <Point pos="1.2 -1.2"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/converter_handle.sprite" pos="1.4 0.6" angle="0" gridSize="0.5 1.4" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/sign_steam.sprite" pos="0 0" angle="0" gridSize="1.4 1.4" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/sign_water.sprite" pos="0 0" angle="0" gridSize="1.4 1.4" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/sign_ooze.sprite" pos="0 0" angle="0" gridSize="1.4 1.4" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/converter.sprite" pos="0 0" angle="0" gridSize="2.6 2.6" sizeRefAnim="test" isBackground="true"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ConverterType" value="dynamic"/>
    <Property name="HandleSpriteIndex" value="0"/>
    <Property name="SpriteIndexBlackOoze" value="3"/>
    <Property name="SpriteIndexSteam" value="1"/>
    <Property name="SpriteIndexWater" value="2"/>
    <Property name="Type" value="fluidconverter"/>
  </DefaultProperties>
</InteractiveObject>
