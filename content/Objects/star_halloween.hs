<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1.25 0"/>
      <Point pos="1.0825317 -0.625"/>
      <Point pos="0.62499994 -1.0825318"/>
      <Point pos="-5.4639237e-08 -1.25"/>
      <Point pos="-0.62500006 -1.0825317"/>
      <Point pos="-1.0825319 -0.62499976"/>
      <Point pos="-1.25 1.09278474e-07"/>
      <Point pos="-1.0825316 0.62500024"/>
      <Point pos="-0.6249999 1.0825318"/>
      <Point pos="1.4906101e-08 1.25"/>
      <Point pos="0.6250005 1.0825315"/>
      <Point pos="1.0825319 0.6249997"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/duck_halo.sprite" pos="0 0" angle="0" gridSize="3.5 3.5" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/duck_ring.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/duck_body_halloween.sprite" pos="0 0" angle="0" gridSize="2.5 2.5" sizeRefAnim="DUCK_EMPTY" isBackground="false"/>
    <Sprite filename="/Sprites/duck_front.sprite" pos="0 0" angle="0" gridSize="2.5 2.5" sizeRefAnim="IDLE" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="AllowedFluid" value="water"/>
    <Property name="NumParticlesToHatch" value="5"/>
    <Property name="Type" value="star"/>
  </DefaultProperties>
</InteractiveObject>
