<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 -1"/>
      <Point pos="-1 1"/>
      <Point pos="1 1"/>
      <Point pos="1 -1"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/spout_body.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ExpulsionAngle" value="-90"/>
    <Property name="FluidType" value="water"/>
    <Property name="OffsetToMouth" value="0 -1.5"/>
    <Property name="OffsetVariation" value="0.3"/>
    <Property name="ParticleSpeed" value="4"/>
    <Property name="ParticlesPerSecond" value="20"/>
    <Property name="SpoutType" value="openspout"/>
    <Property name="Type" value="spout"/>
  </DefaultProperties>
</InteractiveObject>
