<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="1.5 0"/>
      <Point pos="1.299038 -0.75"/>
      <Point pos="0.74999994 -1.2990382"/>
      <Point pos="-6.556708e-08 -1.5"/>
      <Point pos="-0.7500001 -1.299038"/>
      <Point pos="-1.2990383 -0.74999976"/>
      <Point pos="-1.5 1.3113416e-07"/>
      <Point pos="-1.2990379 0.75000024"/>
      <Point pos="-0.7499999 1.2990382"/>
      <Point pos="1.788732e-08 1.5"/>
      <Point pos="0.75000054 1.2990378"/>
      <Point pos="1.2990384 0.74999964"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite filename="/Sprites/bomb.sprite" pos="0 0" angle="0" gridSize="3 3" sizeRefAnim="BOMB_IDLE" isBackground="false"/>
  </Sprites>
  <DefaultProperties>
    <Property name="Type" value="bomb"/>
  </DefaultProperties>
</InteractiveObject>
