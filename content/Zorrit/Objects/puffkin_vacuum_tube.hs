<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1.5 -2"/>
      <Point pos="-1.5 2"/>
      <Point pos="-1 2"/>
      <Point pos="-1 -2"/>
    </Shape>
    <Shape>
      <Point pos="1 -2"/>
      <Point pos="1 2"/>
      <Point pos="1.5 2"/>
      <Point pos="1.5 -2"/>
    </Shape>
    <Shape>
      <Point pos="-1.5 2"/>
      <Point pos="-1.5 2.5"/>
      <Point pos="1.5 2.5"/>
      <Point pos="1.5 2"/>
    </Shape>
    <Shape>
      <Point pos="-1 -1"/>
      <Point pos="-1 2"/>
      <Point pos="1 2"/>
      <Point pos="1 -1"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Zorrit/Sprites/puffkin_tube.sprite" pos="0 0.25" angle="0" gridSize="3 4.5" sizeRefAnim="test" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="TriggerShapeIndex" value="3"/>
    <Property name="Type" value="puffkinvacuum"/>
  </DefaultProperties>
</InteractiveObject>
