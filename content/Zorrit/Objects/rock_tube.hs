<?xml version="1.0"?>
<!-- The hero's rock tube ("tube_top" where the hero rides into a level, "tube_bottom" where it rides out):
     a marker with no shape of its own, drawn by the rock around it. -->
<InteractiveObject>
  <Shapes/>
  <Sprites/>
</InteractiveObject>
