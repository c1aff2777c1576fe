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
    <Sprite filename="/Sprites/goal_spout.sprite" pos="0 0" angle="0" gridSize="2 2" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ExpulsionAngle" value="-90"/>
    <Property name="OffsetToMouth" value="0 -1.5"/>
    <Property name="ParticleSpeed" value="4"/>
    <Property name="ParticlesPerSecond" value="30"/>
    <Property name="SpoutType" value="openspout"/>
    <Property name="Type" value="spout"/>
  </DefaultProperties>
</InteractiveObject>
