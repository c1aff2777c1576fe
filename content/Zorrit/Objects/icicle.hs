<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 1"/>
      <Point pos="1 1"/>
      <Point pos="0 -2"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/icicle_glow.sprite" pos="0 0" angle="0" gridSize="3 4" sizeRefAnim="IDLE" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/icicle.sprite" pos="0 0" angle="0" gridSize="2 3.2" sizeRefAnim="ICICLE_IDLE" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ObjectType" value="icicle"/>
    <Property name="ParticlesPerSecond" value="4"/>
    <Property name="SpawnOffset0" value="0 -2.2"/>
    <Property name="TemperatureType" value="cold"/>
    <Property name="Type" value="icyhot"/>
  </DefaultProperties>
</InteractiveObject>
