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
    <Property name="PipeType" value="segmented"/>
    <Property name="PipeWidth" value="1.8"/>
    <Property name="SegmentedCorners" value="90:/Zorrit/Textures/pipe_elbow,180:/Zorrit/Textures/pipe_elbow"/>
    <Property name="SegmentedSprite_CornerScaleFactor" value="0.6"/>
    <Property name="Type" value="pipe"/>
  </DefaultProperties>
</InteractiveObject>
