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
    <Sprite filename="/Sprites/converter_body.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="true"/>
    <Sprite filename="/Sprites/converter_handle.sprite" pos="1.5 0.5" angle="0" gridSize="1.5 0.4" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/converter_window.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/converter_outline.sprite" pos="0 0" angle="0" gridSize="2.2 2.2" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ConverterType" value="dynamic"/>
    <Property name="FluidType0" value="water"/>
    <Property name="FluidType1" value="steam"/>
    <Property name="HandleSpriteIndex" value="0"/>
    <Property name="MaskSpriteIndex" value="1"/>
    <Property name="OutlineSpriteIndex" value="2"/>
    <Property name="Type" value="fluidconverter"/>
  </DefaultProperties>
</InteractiveObject>
