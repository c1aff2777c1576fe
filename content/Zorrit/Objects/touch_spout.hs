<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-0.75 -0.75"/>
      <Point pos="-0.75 0.75"/>
      <Point pos="0.75 0.75"/>
      <Point pos="0.75 -0.75"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/spout.sprite" pos="0 0" angle="0" gridSize="1.6 1.6" sizeRefAnim="test" isBackground="false"/>
    <Sprite filename="/Zorrit/Sprites/spout_valve.sprite" pos="0 0.5" angle="0" gridSize="0.7 0.7" sizeRefAnim="test" isBackground="false" drawLayer="front"/>
  </Sprites>
  <DefaultProperties>
    <Property name="ExpulsionAngle" value="-90"/>
    <Property name="FluidType" value="water"/>
    <Property name="FluidsCollide" value="0"/>
    <Property name="OffsetToMouth" value="0 -1.5"/>
    <Property name="ParticleSpeed" value="4"/>
    <Property name="ParticlesPerSecond" value="15"/>
    <Property name="SpoutType" value="touchspout"/>
    <Property name="Type" value="spout"/>
    <Property name="ValveIndex" value="1"/>
  </DefaultProperties>
</InteractiveObject>
