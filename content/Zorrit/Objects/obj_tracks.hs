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
    <Property name="GenerateCollision" value="0"/>
    <Property name="PipeType" value="segmented"/>
    <Property name="PipeWidth" value="0.5"/>
    <Property name="SegmentedCorners" value="0:/Zorrit/Textures/tracks_joint"/>
    <Property name="SegmentedSprite_CornerScaleFactor" value="1.5"/>
    <Property name="SegmentedSprite_StraightName" value="/Zorrit/Textures/tracks_texture.png"/>
    <Property name="SegmentedSpritesAddEndcaps" value="1"/>
    <Property name="SegmentedSpritesAreForeground" value="0"/>
    <Property name="Type" value="pipe"/>
  </DefaultProperties>
</InteractiveObject>
