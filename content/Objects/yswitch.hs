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
    <Sprite filename="/Sprites/yswitch_body.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/yswitch_toggle.sprite" pos="0 0.5" angle="0" gridSize="0.5 1.5" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/yswitch_window.sprite" pos="0 0" angle="0" gridSize="1.5 1.5" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/yswitch_plug.sprite" pos="0 -1.6" angle="0" gridSize="1 0.6" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="PlugSpriteIndex" value="3"/>
    <Property name="ToggleSpriteIndex" value="1"/>
    <Property name="Type" value="yswitch"/>
    <Property name="WindowSpriteIndex" value="2"/>
  </DefaultProperties>
</InteractiveObject>
