<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1 -0.75"/>
      <Point pos="-1 0.75"/>
      <Point pos="1 0.75"/>
      <Point pos="1 -0.75"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/shower_head.sprite" pos="0 0" angle="0" gridSize="2 1.5" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Sprites/goal_spout.sprite" pos="0 0.5" angle="0" gridSize="1 0.5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ExpulsionAngle" value="-90"/>
    <Property name="IgnoreInEditorObjectSelect" value="1"/>
    <Property name="OffsetToMouth" value="0 -1.5"/>
    <Property name="ParticleSpeed" value="4"/>
    <Property name="ParticlesPerSecond" value="30"/>
    <Property name="SpoutType" value="openspout"/>
    <Property name="Type" value="spout"/>
  </DefaultProperties>
</InteractiveObject>
