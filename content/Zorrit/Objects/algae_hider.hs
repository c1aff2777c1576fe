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
    <Property name="AlgaeCount" value="6"/>
    <Property name="Type" value="algaehider"/>
  </DefaultProperties>
</InteractiveObject>
