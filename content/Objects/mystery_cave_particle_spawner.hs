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
    <Property name="MaterialType" value="-1"/>
    <Property name="ParticleSpawner" value="1"/>
    <Property name="Type" value="mysterycave"/>
  </DefaultProperties>
</InteractiveObject>
