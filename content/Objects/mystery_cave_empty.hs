<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-2 -2"/>
      <Point pos="-2 2"/>
      <Point pos="2 2"/>
      <Point pos="2 -2"/>
    </Shape>
  </Shapes>
  <Sprites/>
  <DefaultProperties>
    <Property name="MaterialType" value="-1"/>
    <Property name="Type" value="mysterycave"/>
  </DefaultProperties>
</InteractiveObject>
