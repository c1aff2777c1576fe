#!/usr/bin/env bash
# Re-makes the sibling game's goal content: the sprites and definition files
# (".hs") of the spouts, the drain "basic_drain", the generator (with its three
# kill animations), the door "/Zorrit/Objects/door.hs" with its light panel
# corners, and the portal with its door guide; and the sounds of these objects
# (tools/make_zorrit_goal_sounds.py). (The hero skeleton that portal levels
# place, "/Zorrit/Skeletons/zorrit-skel.skeleton", is written by hand.) Every
# picture is one plain colour made by tools/spritegen, so anyone can make the
# same files again. Run from anywhere:
#   tools/make_zorrit_goals.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target spritegen objectgen >/dev/null
SPRITEGEN="$BUILD/tools/spritegen/spritegen"
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
SPRITES="$ROOT/content/Zorrit/Sprites"
OBJECTS="$ROOT/content/Zorrit/Objects"
mkdir -p "$SPRITES" "$OBJECTS"

# goal_sprite NAME "R G B A" ANIMATION...
goal_sprite() {
  local name="$1" colour="$2"
  shift 2
  local animations=()
  for animation in "$@"; do
    animations+=(--animation "$animation")
  done
  "$SPRITEGEN" --out "$SPRITES/$name" --image-path "/Zorrit/Sprites/$name.png" --frames 1 --frame-size 16 \
    --base-path "$name/" --colour "$colour" --sprite "$SPRITES/$name.sprite" \
    --atlas-path "/Zorrit/Sprites/$name.imagelist" "${animations[@]}" >/dev/null
}

goal_sprite spout "120 130 140 255" IDLE
goal_sprite spout_valve "200 60 50 255" IDLE
goal_sprite drain "70 80 90 255" IDLE
goal_sprite generator "90 110 70 255" IDLE GOO_KILL HEAT_KILL COLD_KILL
goal_sprite generator_gear "220 190 60 255" IDLE
goal_sprite door "100 70 50 255" CLOSED OPEN
goal_sprite door_frame "60 60 70 255" IDLE
goal_sprite door_light "255 255 255 255" IDLE
goal_sprite portal "80 60 120 255" IDLE
goal_sprite portal_guide "255 255 255 128" IDLE

# Open spout: pours straight down from its mouth one unit below; its body lets
# fluid through so the stream never catches on it. Water without end unless
# the level names its fluid and count, so one placed from the editor's
# palette pours as the levels' spouts do.
"$OBJECTGEN" --out "$OBJECTS/spout.hs" --property "Type=spout" --box "1 1" \
  --sprite "/Zorrit/Sprites/spout.sprite 0 0 0 1.2 1.2" --sprite "/Zorrit/Sprites/spout_valve.sprite 0 0.4 0 0.5 0.5 front" \
  --property "SpoutType=openspout" --property "OffsetToMouth=0 -1.5" --property "ExpulsionAngle=-90" \
  --property "ParticleSpeed=4" --property "ParticlesPerSecond=10" --property "ValveIndex=1" \
  --property "FluidsCollide=0" --property "FluidType=water"
"$OBJECTGEN" --out "$OBJECTS/touch_spout.hs" --property "Type=spout" --box "1.5 1.5" \
  --sprite "/Zorrit/Sprites/spout.sprite 0 0 0 1.6 1.6" --sprite "/Zorrit/Sprites/spout_valve.sprite 0 0.5 0 0.7 0.7 front" \
  --property "SpoutType=touchspout" --property "OffsetToMouth=0 -1.5" --property "ExpulsionAngle=-90" \
  --property "ParticleSpeed=4" --property "ParticlesPerSecond=15" --property "ValveIndex=1" \
  --property "FluidsCollide=0" --property "FluidType=water"
# The drain: an inlet that hands what it catches to its generator.
"$OBJECTGEN" --out "$OBJECTS/basic_drain.hs" --property "Type=spout" --box "3 1.5" \
  --sprite "/Zorrit/Sprites/drain.sprite 0 0 0 3.2 1.6" --property "SpoutType=inlet"
# The generator: gear (sprite 1) and the kill sprite (sprite 0), one pump.
"$OBJECTGEN" --out "$OBJECTS/generator.hs" --property "Type=generator" --box "3 3" \
  --sprite "/Zorrit/Sprites/generator.sprite 0 0 0 3.2 3.2" \
  --sprite "/Zorrit/Sprites/generator_gear.sprite 0 0.6 0 1.2 1.2 front" \
  --property "GearSpriteIndex=1" --property "GeneratorSprites=0"
# The door: door (0), frame (1) and the two light panel corners (2, 3).
"$OBJECTGEN" --out "$OBJECTS/door.hs" --property "Type=door" \
  --sprite "/Zorrit/Sprites/door.sprite 0 0 0 4 6" --sprite "/Zorrit/Sprites/door_frame.sprite 0 0 0 4.6 6.6" \
  --sprite "/Zorrit/Sprites/door_light.sprite -1.2 2.4 0 0.3 0.3 front" \
  --sprite "/Zorrit/Sprites/door_light.sprite 1.2 0.4 0 0.3 0.3 front" \
  --property "DoorSpriteIndex=0" --property "DoorFrameIndex=1" --property "LightUpperLeft=2" \
  --property "LightLowerRight=3" --property "DoorAnimation=Pulse"
# The portal: its body and the guide where its doors stand.
"$OBJECTGEN" --out "$OBJECTS/portal.hs" --property "Type=portal" \
  --sprite "/Zorrit/Sprites/portal.sprite 0 0 0 6 8 background" \
  --sprite "/Zorrit/Sprites/portal_guide.sprite 0 0 0 1 1" --property "DoorGuideSpriteIndex=0" \
  --property "NumberDoors=1"

python3 "$ROOT/tools/make_zorrit_goal_sounds.py" "$ROOT/content/Zorrit/Audio/Goals"
