#!/usr/bin/env bash
# Re-makes the sibling game's puzzle content: the sprites and definition files
# (".hs") of the star seed (the body plays "EMPTY" and "FULL"; a vortex sprite
# for teleport seeds), the bomb ("BOMB_IDLE", "BOMB_FLASH", "BOMB_EXPLODE"),
# the flip and momentary switches ("TURN_ON", "TURN_OFF", "IDLE", "IDLE_ON";
# the momentary switch's two buttons), the fluid converter (its handle and the
# signs of the three fluids with "IN" and "OUT") and the collectible (body and
# glow); then the seed's bob and pulse curves, its fill texture and the sounds
# of these objects (tools/make_zorrit_puzzle.py). Every sprite picture is one
# plain colour made by tools/spritegen, so anyone can make the same files
# again. Animations whose end the objects wait for play once. Run from
# anywhere:
#   tools/make_zorrit_puzzle.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target spritegen objectgen >/dev/null
SPRITEGEN="$BUILD/tools/spritegen/spritegen"
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
SPRITES="$ROOT/content/Zorrit/Sprites"
OBJECTS="$ROOT/content/Zorrit/Objects"
mkdir -p "$SPRITES" "$OBJECTS"

# puzzle_sprite NAME "R G B A" FRAMES ANIMATION[:once]...
# Each animation runs over all FRAMES frames at 10 frames per second.
puzzle_sprite() {
  local name="$1" colour="$2" frames="$3"
  shift 3
  local animations=()
  for animation in "$@"; do
    animations+=(--animation "$animation")
  done
  "$SPRITEGEN" --out "$SPRITES/$name" --image-path "/Zorrit/Sprites/$name.png" --frames "$frames" --frame-size 16 \
    --base-path "$name/" --colour "$colour" --sprite "$SPRITES/$name.sprite" \
    --atlas-path "/Zorrit/Sprites/$name.imagelist" "${animations[@]}" >/dev/null
}

puzzle_sprite seed_back "60 120 60 255" 1 IDLE
puzzle_sprite seed_body "250 210 60 255" 1 EMPTY FULL:once
puzzle_sprite seed_front "255 255 255 160" 1 IDLE
puzzle_sprite seed_vortex "150 90 220 200" 1 IDLE
# The fuse burns for half a second, the blast lasts another half.
puzzle_sprite bomb "40 40 50 255" 5 BOMB_IDLE BOMB_FLASH:once BOMB_EXPLODE:once
puzzle_sprite switch "150 150 160 255" 3 TURN_ON:once TURN_OFF:once IDLE IDLE_ON
puzzle_sprite switch_button "220 60 60 255" 3 TURN_ON:once TURN_OFF:once IDLE IDLE_ON
puzzle_sprite converter "110 100 130 255" 1 IDLE
puzzle_sprite converter_handle "200 180 90 255" 1 IDLE
puzzle_sprite sign_steam "230 230 240 255" 3 IN:once OUT:once
puzzle_sprite sign_water "60 140 240 255" 3 IN:once OUT:once
puzzle_sprite sign_ooze "40 30 30 255" 3 IN:once OUT:once
puzzle_sprite collectible "240 200 80 255" 1 IDLE
puzzle_sprite collectible_glow "255 250 200 128" 1 IDLE

# The star seed: two sprites behind (0, 1), the body (2) the fill is drawn
# in and one over it (3), in the front layer; the vortex (4) a teleport seed
# shows before it hops.
"$OBJECTGEN" --out "$OBJECTS/star_seed.hs" --property "Type=star" --circle "1.2 12" \
  --sprite "/Zorrit/Sprites/seed_back.sprite 0 0 0 2.6 2.6" --sprite "/Zorrit/Sprites/seed_back.sprite 0 0 0 2.2 2.2" \
  --sprite "/Zorrit/Sprites/seed_body.sprite 0 0 0 2 2 front" \
  --sprite "/Zorrit/Sprites/seed_front.sprite 0 0 0 2 2 front" \
  --sprite "/Zorrit/Sprites/seed_vortex.sprite 0 0 0 3 3" --property "VortexSpriteIndex=4"
# The platinum star seed: the same seed with a platinum body; its file names
# its kind, so the editor makes it a seed.
puzzle_sprite seed_body_platinum "225 228 236 255" 1 EMPTY FULL:once
"$OBJECTGEN" --out "$OBJECTS/star_platinum.hs" --circle "1.2 12" \
  --sprite "/Zorrit/Sprites/seed_back.sprite 0 0 0 2.6 2.6" --sprite "/Zorrit/Sprites/seed_back.sprite 0 0 0 2.2 2.2" \
  --sprite "/Zorrit/Sprites/seed_body_platinum.sprite 0 0 0 2 2 front" \
  --sprite "/Zorrit/Sprites/seed_front.sprite 0 0 0 2 2 front" \
  --sprite "/Zorrit/Sprites/seed_vortex.sprite 0 0 0 3 3" --property "VortexSpriteIndex=4" --property "Type=star"
# The bomb: its look is the first sprite.
"$OBJECTGEN" --out "$OBJECTS/bomb.hs" --property "Type=bomb" --circle "1 10" --sprite "/Zorrit/Sprites/bomb.sprite 0 0 0 2.2 2.2" \
  --property "BlastRadius=15" --property "BlastPower=4000"
# Flip switch: the body (shape 0) and its trigger cup on top (shape 1).
"$OBJECTGEN" --out "$OBJECTS/switch.hs" --property "Type=switch" --box "2 1" --box "1.4 0.8 0 0.9" \
  --sprite "/Zorrit/Sprites/switch.sprite 0 0 0 2.2 2" --property "SwitchType=flip" \
  --property "SpoutCollisionIndex=1"
# Momentary switch: the trigger plate (shape 0) and two buttons (sprites 1
# and 2) that travel between 2 and 4 units from the middle.
"$OBJECTGEN" --out "$OBJECTS/switch_momentary.hs" --property "Type=switch" --box "8 1" \
  --sprite "/Zorrit/Sprites/switch.sprite 0 0 0 8.4 1.2" \
  --sprite "/Zorrit/Sprites/switch_button.sprite -4 0 0 1.2 1.2 front" \
  --sprite "/Zorrit/Sprites/switch_button.sprite 4 0 0 1.2 1.2 front" --property "SwitchType=momentary" \
  --property "Button0=1" --property "Button1=2" --property "ButtonIn=2" --property "ButtonOut=4" \
  --property "SpoutCollisionIndex=0"
# Fluid converter: the handle (0) and the signs of steam (1), water (2) and
# black ooze (3) over its drum; a tap cycles a dynamic one.
"$OBJECTGEN" --out "$OBJECTS/fluid_converter.hs" --property "Type=fluidconverter" --box "2.4 2.4" \
  --sprite "/Zorrit/Sprites/converter_handle.sprite 1.4 0.6 0 0.5 1.4 front" \
  --sprite "/Zorrit/Sprites/sign_steam.sprite 0 0 0 1.4 1.4 front" \
  --sprite "/Zorrit/Sprites/sign_water.sprite 0 0 0 1.4 1.4 front" \
  --sprite "/Zorrit/Sprites/sign_ooze.sprite 0 0 0 1.4 1.4 front" \
  --sprite "/Zorrit/Sprites/converter.sprite 0 0 0 2.6 2.6 background" \
  --property "HandleSpriteIndex=0" --property "SpriteIndexSteam=1" --property "SpriteIndexWater=2" \
  --property "SpriteIndexBlackOoze=3" --property "ConverterType=dynamic"
# Collectible: the spinning body (background 0) and its glow (background 1).
"$OBJECTGEN" --out "$OBJECTS/collectible.hs" --property "Type=collectible" --box "1.6 1.6" \
  --sprite "/Zorrit/Sprites/collectible.sprite 0 0 0 1.6 1.6 background" \
  --sprite "/Zorrit/Sprites/collectible_glow.sprite 0 0 0 2.4 2.4 background"

python3 "$ROOT/tools/make_zorrit_puzzle.py" "$ROOT/content"
