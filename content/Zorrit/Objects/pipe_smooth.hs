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
    <Property name="PipeType" value="smooth"/>
    <Property name="PipeWidth" value="1.8"/>
    <Property name="Smooth_Texture" value="/Zorrit/Textures/pipes_texture.png"/>
    <Property name="Type" value="pipe"/>
  </DefaultProperties>
</InteractiveObject>
