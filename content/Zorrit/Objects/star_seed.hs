<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1.2 0"/>
      <Point pos="1.0392305 -0.6"/>
      <Point pos="0.59999996 -1.0392306"/>
      <Point pos="-5.2453668e-08 -1.2"/>
      <Point pos="-0.6000001 -1.0392305"/>
      <Point pos="-1.0392307 -0.5999998"/>
      <Point pos="-1.2 1.04907336e-07"/>
      <Point pos="-1.0392303 0.60000026"/>
      <Point pos="-0.5999999 1.0392306"/>
      <Point pos="1.4309857e-08 1.2"/>
      <Point pos="0.60000044 1.0392303"/>
      <Point pos="1.0392307 0.5999997"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/seed_back.sprite" pos="0 0" angle="0" gridSize="2.6 2.6" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/seed_back.sprite" pos="0 0" angle="0" gridSize="2.2 2.2" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/seed_body.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/seed_front.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
    <Sprite filename="/Zorrit/Sprites/seed_vortex.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Type" value="star"/>
    <Property name="VortexSpriteIndex" value="4"/>
  </DefaultProperties>
</InteractiveObject>
