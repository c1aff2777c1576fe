#!/usr/bin/env bash
# Re-makes the sibling game's device content: the sprites and definition
# files (".hs") of the fan (a gear in front, blades behind with their "On"
# animation, a blowing cone) and the vacuum fan, the grates, the algae hider,
# the vacuum tube (shape 1 its trigger), the pipes, and the two track files
# the world gives objects on motor paths ("/Zorrit/Objects/obj_tracks.hs" and
# "obj_tracks_smooth.hs"); the pipe and track textures; and the fan and
# vacuum sounds (tools/make_zorrit_device_sounds.py). Every picture is one
# plain colour made by tools/spritegen or tools/objectgen, so anyone can make
# the same files again. Run from anywhere:
#   tools/make_zorrit_devices.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target spritegen objectgen >/dev/null
SPRITEGEN="$BUILD/tools/spritegen/spritegen"
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
SPRITES="$ROOT/content/Zorrit/Sprites"
OBJECTS="$ROOT/content/Zorrit/Objects"
TEXTURES="$ROOT/content/Zorrit/Textures"
mkdir -p "$SPRITES" "$OBJECTS" "$TEXTURES"

# device_sprite NAME "R G B A" ANIMATION...
device_sprite() {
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

device_sprite fan_body "90 100 120 255" IDLE
device_sprite fan_gear "200 170 60 255" IDLE
device_sprite fan_blades "180 190 200 255" IDLE On
device_sprite vacuum_body "110 90 120 255" IDLE
device_sprite grate "70 70 80 200" IDLE
device_sprite puffkin_tube "150 160 180 255" IDLE

# Pipe and track textures: plain strips for the straight segments and the
# smooth strip, discs for the elbows.
"$OBJECTGEN" --icon "$TEXTURES/pipes_texture.png" --colour "120 130 140 255" --size 32 --icon-shape fill
"$OBJECTGEN" --icon "$TEXTURES/pipe_elbow.png" --colour "110 120 130 255" --size 32
"$OBJECTGEN" --icon "$TEXTURES/tracks_texture.png" --colour "80 70 60 255" --size 32 --icon-shape fill
"$OBJECTGEN" --icon "$TEXTURES/tracks_joint.png" --colour "70 60 50 255" --size 32

# The fan: body (0) and gear (1) in front, blades (0) behind; it blows along
# +y while its vacuum is on.
"$OBJECTGEN" --out "$OBJECTS/fan.hs" --property "Type=fan" --box "2 2" \
  --sprite "/Zorrit/Sprites/fan_body.sprite 0 0 0 2.2 2.2" --sprite "/Zorrit/Sprites/fan_gear.sprite 0 0 0 1 1 front" \
  --sprite "/Zorrit/Sprites/fan_blades.sprite 0 0.6 0 1.8 0.6 background" \
  --property "Gears=1" --property "Fans=0" --property "VacuumMaxD=10" --property "VacuumForce=30" \
  --property "VacuumBlows=1" --property "VacuumBaseAngle=90"
# The vacuum fan: a shaking body that sucks along +y.
"$OBJECTGEN" --out "$OBJECTS/vacuum_fan.hs" --property "Type=fan" --box "2 2" \
  --sprite "/Zorrit/Sprites/vacuum_body.sprite 0 0 0 2.2 2.2" --sprite "/Zorrit/Sprites/fan_gear.sprite 0 0 0 1 1 front" \
  --property "FanType=vacuum" --property "Gears=1" --property "VacuumMaxD=10" --property "VacuumForce=30" \
  --property "VacuumBaseAngle=90"
# Grates: black ooze only, and ooze and water.
"$OBJECTGEN" --out "$OBJECTS/grate.hs" --property "Type=grate" --box "4 0.5" --sprite "/Zorrit/Sprites/grate.sprite 0 0 0 4 0.6"
"$OBJECTGEN" --out "$OBJECTS/grate_water.hs" --property "Type=grate" --box "4 0.5" --sprite "/Zorrit/Sprites/grate.sprite 0 0 0 4 0.6" \
  --property "CollideFluids=water"
# The algae hider: an area, nothing drawn; six cells by default.
"$OBJECTGEN" --out "$OBJECTS/algae_hider.hs" --property "Type=algaehider" --box "4 4" --property "AlgaeCount=6"
# The vacuum tube: the walls (0) and the trigger in its mouth (1).
"$OBJECTGEN" --out "$OBJECTS/puffkin_vacuum.hs" --property "Type=puffkinvacuum" --box "3 1 0 -1" --box "2 1.5 0 0.5" \
  --sprite "/Zorrit/Sprites/puffkin_tube.sprite 0 0 0 3 3" --property "TriggerShapeIndex=1"
# The editor palette's vacuum tube: a length of tube open at the bottom, its
# side walls (0, 1) and cap (2) round the trigger (3) inside, which takes in
# the fluid and the bodies that rise into it.
"$OBJECTGEN" --out "$OBJECTS/puffkin_vacuum_tube.hs" --box "0.5 4 -1.25 0" --box "0.5 4 1.25 0" \
  --box "3 0.5 0 2.25" --box "2 3 0 0.5" --sprite "/Zorrit/Sprites/puffkin_tube.sprite 0 0.25 0 3 4.5" \
  --property "Type=puffkinvacuum" --property "TriggerShapeIndex=3"
# Pipes: segmented with elbows at right angles and straight joints, and
# smooth; the level gives the path.
"$OBJECTGEN" --out "$OBJECTS/pipe.hs" --property "Type=pipe" --box "1 1" --property "PipeType=segmented" --property "PipeWidth=1.8" \
  --property "SegmentedCorners=90:/Zorrit/Textures/pipe_elbow,180:/Zorrit/Textures/pipe_elbow" \
  --property "SegmentedSprite_CornerScaleFactor=0.6"
"$OBJECTGEN" --out "$OBJECTS/pipe_smooth.hs" --property "Type=pipe" --box "1 1" --property "PipeType=smooth" --property "PipeWidth=1.8" \
  --property "Smooth_Texture=/Zorrit/Textures/pipes_texture.png"
# The editor palette's tube: a smooth pipe whose file names its kind, so the
# editor makes it a pipe and opens its course at once.
"$OBJECTGEN" --out "$OBJECTS/tube_new.hs" --box "1 1" --property "Type=pipe" --property "PipeType=smooth" \
  --property "PipeWidth=1.8" --property "Smooth_Texture=/Zorrit/Textures/pipes_texture.png"
# Tracks: thin, drawn behind, no collision for the segmented kind.
"$OBJECTGEN" --out "$OBJECTS/obj_tracks.hs" --property "Type=pipe" --box "1 1" --property "PipeType=segmented" --property "PipeWidth=0.5" \
  --property "GenerateCollision=0" --property "SegmentedSpritesAreForeground=0" \
  --property "SegmentedSprite_StraightName=/Zorrit/Textures/tracks_texture.png" \
  --property "SegmentedCorners=0:/Zorrit/Textures/tracks_joint" --property "SegmentedSpritesAddEndcaps=1" \
  --property "SegmentedSprite_CornerScaleFactor=1.5"
"$OBJECTGEN" --out "$OBJECTS/obj_tracks_smooth.hs" --property "Type=pipe" --box "1 1" --property "PipeType=smooth" --property "PipeWidth=0.5" \
  --property "Smooth_Texture=/Zorrit/Textures/tracks_texture.png" --property "Smooth_SegmentsPerCurve=12" \
  --property "FluidsCollide=0"

python3 "$ROOT/tools/make_zorrit_device_sounds.py" "$ROOT/content/Zorrit/Audio/Devices"
