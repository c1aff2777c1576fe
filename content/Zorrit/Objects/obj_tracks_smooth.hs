<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-0.5 -0.5"/>
      <Point pos="-0.5 0.5"/>
      <Point pos="0.5 0.5"/>
      <Point pos="0.5 -0.5"/>
    </Shape>
  </Shapes>
  <Sprites/>
  <DefaultProperties>
    <Property name="FluidsCollide" value="0"/>
    <Property name="PipeType" value="smooth"/>
    <Property name="PipeWidth" value="0.5"/>
    <Property name="Smooth_SegmentsPerCurve" value="12"/>
    <Property name="Smooth_Texture" value="/Zorrit/Textures/tracks_texture.png"/>
    <Property name="Type" value="pipe"/>
  </DefaultProperties>
</InteractiveObject>
