<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 1.5"/>
      <Point pos="1 1.5"/>
      <Point pos="0 -2"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/icicle_glow.sprite" pos="0 0" angle="0" gridSize="4 5" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/icicle_body.sprite" pos="0 0" angle="0" gridSize="2 4" sizeRefAnim="ICICLE_IDLE" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ObjectType" value="icicle"/>
    <Property name="ParticleSpeed" value="1"/>
    <Property name="ParticlesPerSecond" value="1"/>
    <Property name="SpawnOffset0" value="0 -2"/>
    <Property name="TemperatureType" value="cold"/>
    <Property name="Type" value="icyhot"/>
  </DefaultProperties>
</InteractiveObject>
