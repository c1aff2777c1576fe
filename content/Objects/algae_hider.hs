<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-3 -3"/>
      <Point pos="-3 3"/>
      <Point pos="3 3"/>
      <Point pos="3 -3"/>
    </Shape>
  </Shapes>
  <Sprites/>
  <DefaultProperties>
    <Property name="AlgaeCount" value="36"/>
    <Property name="Type" value="algaehider"/>
  </DefaultProperties>
</InteractiveObject>
