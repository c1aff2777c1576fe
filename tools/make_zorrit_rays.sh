#!/usr/bin/env bash
# Re-makes the sibling game's ray content: the sprites and definition files
# (".hs") of the hot and cold temperature rays (a one-shot one and a touch one
# with its button each), their impact sprite ("FULL" at the beam's end,
# "HALF" at its bounces), the mirror and the mirror stopper; and, through
# tools/make_zorrit_rays.py, the beam textures and the ray sounds. Every
# sprite picture is one plain colour made by tools/spritegen, so anyone can
# make the same files again. Run from anywhere:
#   tools/make_zorrit_rays.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target spritegen objectgen >/dev/null
SPRITEGEN="$BUILD/tools/spritegen/spritegen"
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
SPRITES="$ROOT/content/Zorrit/Sprites"
OBJECTS="$ROOT/content/Zorrit/Objects"
mkdir -p "$SPRITES" "$OBJECTS"

# ray_sprite NAME "R G B A" ANIMATION...
ray_sprite() {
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

ray_sprite ray_hot "210 80 40 255" IDLE SHOOT IDLE_PRESSED SHOOT_PRESSED
ray_sprite ray_cold "60 120 210 255" IDLE SHOOT IDLE_PRESSED SHOOT_PRESSED
ray_sprite ray_button "230 230 230 255" IDLE PRESSED
ray_sprite ray_impact "255 255 255 200" FULL HALF
ray_sprite mirror "200 220 230 255" IDLE
ray_sprite mirror_stopper "90 90 100 255" IDLE

# ray TEMPERATURE FILE BEAM: the emitter body (sprite 0) shoots up from two
# units above its centre; a touch ray has a button (sprite 1).
ray() {
  local temperature="$1" file="$2" beam="$3"
  local extra=()
  if [ "$beam" = touch ]; then
    extra+=(--sprite "/Zorrit/Sprites/ray_button.sprite 0 -0.6 0 0.8 0.8 front" --property "ButtonIndex=1")
  fi
  "$OBJECTGEN" --out "$OBJECTS/$file" --property "Type=temperatureray" --box "1.6 2" \
    --sprite "/Zorrit/Sprites/ray_$temperature.sprite 0 0 0 2 2.4" "${extra[@]}" \
    --property "TemperatureType=$temperature" --property "RayBeamType=$beam" --property "RayStartOffset=0 1.2" \
    --property "RayAngle=90" --property "RayIndex=0" --property "ImpactSprite=/Zorrit/Sprites/ray_impact.sprite" \
    --property "BeamTextureSpeed=1.25"
}

ray hot temperature_ray_hot.hs oneshot
ray cold temperature_ray_cold.hs oneshot
ray hot temperature_ray_hot_touch.hs touch
ray cold temperature_ray_cold_touch.hs touch

# The mirror: a bar whose top edge (edge 1) reflects.
"$OBJECTGEN" --out "$OBJECTS/mirror.hs" --property "Type=mirror" --polygon "-3 -0.4, -3 0.4, 3 0.4, 3 -0.4" \
  --sprite "/Zorrit/Sprites/mirror.sprite 0 0 0 6 0.8" \
  --property "MirrorShapeIndex=0" --property "MirrorStartPoint=1" --property "MirrorPointCount=1"
# The mirror stopper: a block the active beam passes through.
"$OBJECTGEN" --out "$OBJECTS/mirror_stopper.hs" --property "Type=mirror_stopper" --box "2 2" \
  --sprite "/Zorrit/Sprites/mirror_stopper.sprite 0 0 0 2 2"

python3 "$ROOT/tools/make_zorrit_rays.py" "$ROOT/content"
