#!/usr/bin/env bash
# Re-makes the sibling game's soft-body content: the sprites and definition
# files (".hs") of the floater, the water balloon "/Zorrit/Objects/balloon.hs"
# (its mouth sprite plays "spout" while it hangs and "bind" once free), the
# hot and cold temperature balls "temp_ball_hot.hs" and "temp_ball_cold.hs",
# and the icicle (a glow sprite, then the icicle playing "ICICLE_IDLE" and
# "ICICLE_SHINE"). The rope's plain white texture "/Zorrit/Textures/white.png"
# comes from tools/make_zorrit_popup.py. The soft bodies carry their texture mapping
# ("UVs" and "VertIndices", objectgen --soft-body fan). Every picture is one
# plain colour made by tools/spritegen, so anyone can make the same files
# again. Run from anywhere:
#   tools/make_zorrit_soft_bodies.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target spritegen objectgen >/dev/null
SPRITEGEN="$BUILD/tools/spritegen/spritegen"
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
SPRITES="$ROOT/content/Zorrit/Sprites"
OBJECTS="$ROOT/content/Zorrit/Objects"
mkdir -p "$SPRITES" "$OBJECTS"

# soft_sprite NAME "R G B A" ANIMATION...
soft_sprite() {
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

soft_sprite floater "150 110 60 255" IDLE
soft_sprite balloon "210 70 90 230" IDLE
soft_sprite balloon_mouth "180 50 70 255" spout bind
soft_sprite temp_ball_hot "230 90 40 255" IDLE
soft_sprite temp_ball_cold "90 170 240 255" IDLE
soft_sprite icicle "200 235 255 230" ICICLE_IDLE ICICLE_SHINE
soft_sprite icicle_glow "160 200 255 160" IDLE

# The bodies' sprite 0 is the texture stretched over the points (hidden as a
# plain sprite); the ring's points wind from angle 0 clockwise, so with 12
# points the top one, the balloon's neck, is point 9.
"$OBJECTGEN" --out "$OBJECTS/floater.hs" --property "Type=floater" --circle "1.5 12" \
  --sprite "/Zorrit/Sprites/floater.sprite 0 0 0 3 3 anim IDLE hidden" --soft-body fan \
  --property "PointMass=1" --property "InternalSpring0=0 6 400 1" --property "InternalSpring1=3 9 400 1"
"$OBJECTGEN" --out "$OBJECTS/balloon.hs" --circle "1 12" \
  --sprite "/Zorrit/Sprites/balloon.sprite 0 0 0 2 2 anim IDLE hidden" \
  --sprite "/Zorrit/Sprites/balloon_mouth.sprite 0 1 0 0.5 0.5 anim bind" --soft-body fan \
  --property "AttachVertIndex=9" --property "MouthSpriteIndex=1" --property "HasString=1" \
  --property "StringTexture=/Zorrit/Textures/white.png" --property "Type=waterballoon"
for kind in hot cold; do
  "$OBJECTGEN" --out "$OBJECTS/temp_ball_$kind.hs" --property "Type=temperatureball" --circle "0.8 10" \
    --sprite "/Zorrit/Sprites/temp_ball_$kind.sprite 0 0 0 1.6 1.6 anim IDLE hidden" --soft-body fan \
    --property "TemperatureType=$kind"
done
# The icicle catches steam with its body and drips from its tip.
"$OBJECTGEN" --out "$OBJECTS/icicle.hs" --property "Type=icyhot" --polygon "-1 1, 1 1, 0 -2" \
  --sprite "/Zorrit/Sprites/icicle_glow.sprite 0 0 0 3 4 anim IDLE" --sprite "/Zorrit/Sprites/icicle.sprite 0 0 0 2 3.2 anim ICICLE_IDLE" \
  --property "ObjectType=icicle" --property "TemperatureType=cold" --property "ParticlesPerSecond=4" \
  --property "SpawnOffset0=0 -2.2"

