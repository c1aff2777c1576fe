<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-0.8 -1"/>
      <Point pos="-0.8 1"/>
      <Point pos="0.8 1"/>
      <Point pos="0.8 -1"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/ray_cold.sprite" pos="0 0" angle="0" gridSize="2 2.4" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="BeamTextureSpeed" value="1.25"/>
    <Property name="ImpactSprite" value="/Zorrit/Sprites/ray_impact.sprite"/>
    <Property name="RayAngle" value="90"/>
    <Property name="RayBeamType" value="oneshot"/>
    <Property name="RayIndex" value="0"/>
    <Property name="RayStartOffset" value="0 1.2"/>
    <Property name="TemperatureType" value="cold"/>
    <Property name="Type" value="temperatureray"/>
  </DefaultProperties>
</InteractiveObject>
