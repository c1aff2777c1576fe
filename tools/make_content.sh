#!/usr/bin/env bash
# Re-makes the generated content and test fixtures from their sources with the
# tools in tools/ (built into build/ by the normal build). Run from anywhere:
#   tools/make_content.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target fontgen spritegen curvepack uigen levelgen worldgen >/dev/null

DEJAVU=/usr/share/fonts/truetype/dejavu
FONTGEN="$BUILD/tools/fontgen/fontgen"
SPRITEGEN="$BUILD/tools/spritegen/spritegen"

# Test fonts: DejaVu Sans at 24 px, with a few characters beyond ASCII.
mkdir -p "$ROOT/tests/fixtures/Fonts"
"$FONTGEN" --font "$DEJAVU/DejaVuSans.ttf" --size 24 --extra "é€©" \
  --out "$ROOT/tests/fixtures/Fonts/dejavu-sans-24"

# The game's default fonts ("normal" and "outlined"), made from DejaVu Sans Bold.
mkdir -p "$ROOT/content/Fonts"
"$FONTGEN" --font "$DEJAVU/DejaVuSans-Bold.ttf" --size 42 --page-size 512 --face "Bleeker" \
  --extra "éèêàâçëïîôùûüÉÈÀÇäöüßÄÖÜñÑ¿¡€©" --out "$ROOT/content/Fonts/Bleeker-42"
"$FONTGEN" --font "$DEJAVU/DejaVuSans-Bold.ttf" --size 42 --page-size 512 --face "Bleeker" --outline 3 \
  --extra "éèêàâçëïîôùûüÉÈÀÇäöüßÄÖÜñÑ¿¡€©" --out "$ROOT/content/Fonts/Bleeker-42-outline"

# The interface textures of the dialogues, the alert and the notifications.
mkdir -p "$ROOT/content/Textures"
"$BUILD/tools/uigen/uigen" --out "$ROOT/content/Textures" >/dev/null

# The world's textures: fluid blobs, background and terrain tiles, rooms, and
# the menus' curtain and seaweed.
"$BUILD/tools/worldgen/worldgen" --out "$ROOT/content/Textures" >/dev/null

# Test atlas of ten solid-colour frames for sprite animations.
mkdir -p "$ROOT/tests/fixtures/Sprites"
"$SPRITEGEN" --out "$ROOT/tests/fixtures/Sprites/counter" --image-path /Sprites/counter.png \
  --frames 10 --frame-size 16 --base-path counter/ --prefix frame >/dev/null

# Test curve collections, packed from the test curves in both file versions.
CURVEPACK="$BUILD/tools/curvepack/curvepack"
CURVES="$ROOT/tests/fixtures/Curves"
ALL=(ramp="$CURVES/ramp_linear.xml" wave="$CURVES/wave_hermite.xml" ease="$CURVES/ease_tweened.xml"
     arc="$CURVES/arc_bezier.xml")
"$CURVEPACK" --v1 --out "$CURVES/all_v1.bin" "${ALL[@]}" >/dev/null
"$CURVEPACK" --flags 0 --out "$CURVES/all_v2.bin" "${ALL[@]}" >/dev/null
"$CURVEPACK" --flags 2 --out "$CURVES/packed_v2_16bit.bin" "${ALL[@]:0:3}" >/dev/null
"$CURVEPACK" --flags 5 --out "$CURVES/packed_v2_values8.bin" "${ALL[@]:0:3}" >/dev/null

# The test puppet's curves (tests/fixtures/Skeletons/puppet.skeleton).
"$CURVEPACK" --flags 0 --out "$CURVES/puppet.bin" puppet_hip_x="$CURVES/puppet_hip_x.xml" \
  puppet_zero="$CURVES/puppet_zero.xml" puppet_arm_angle="$CURVES/puppet_arm_angle.xml" \
  puppet_grow="$CURVES/puppet_grow.xml" >/dev/null

# Level images from their text maps (content/Levels/<name>.txt -> <name>.png).
shopt -s nullglob
LEVEL_MAPS=("$ROOT"/content/Levels/*.txt)
if [ ${#LEVEL_MAPS[@]} -gt 0 ]; then
  "$BUILD/tools/levelgen/levelgen" "${LEVEL_MAPS[@]}"
fi

# Object sprites: single-colour atlases with one looping animation "test".
"$SPRITEGEN" --out "$ROOT/tests/fixtures/Sprites/object_main" --image-path /Sprites/object_main.png \
  --frames 1 --frame-size 8 --base-path object_main/ --colour "230 60 40 255" \
  --sprite "$ROOT/tests/fixtures/Sprites/object_main.sprite" --atlas-path /Sprites/object_main.imagelist >/dev/null
"$SPRITEGEN" --out "$ROOT/tests/fixtures/Sprites/object_back" --image-path /Sprites/object_back.png \
  --frames 1 --frame-size 8 --base-path object_back/ --colour "40 80 220 255" \
  --sprite "$ROOT/tests/fixtures/Sprites/object_back.sprite" --atlas-path /Sprites/object_back.imagelist >/dev/null
mkdir -p "$ROOT/content/Sprites"
"$SPRITEGEN" --out "$ROOT/content/Sprites/platform" --image-path /Sprites/platform.png \
  --frames 1 --frame-size 16 --base-path platform/ --colour "120 96 72 255" \
  --sprite "$ROOT/content/Sprites/platform.sprite" --atlas-path /Sprites/platform.imagelist >/dev/null

# Object definitions (tools/objectgen): test objects, and the plain platform
# levels may place and drive with a motor.
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
mkdir -p "$ROOT/tests/fixtures/Objects" "$ROOT/content/Objects"
"$OBJECTGEN" --out "$ROOT/tests/fixtures/Objects/box.hs" --box "4 4" \
  --sprite "/Sprites/object_back.sprite 0 0 0 6 6 background" --sprite "/Sprites/object_main.sprite 0 0 0 4 4" \
  --property VelDamping=0.5
"$OBJECTGEN" --out "$ROOT/tests/fixtures/Objects/fan.hs" --box "2 2" \
  --sprite "/Sprites/object_main.sprite 0 0 0 2 2" --property VacuumOn=1 --property VacuumMaxD=8 \
  --property VacuumMinAngle=-45 --property VacuumMaxAngle=45 --property VacuumNumRaycasts=10 \
  --property VacuumBaseAngle=90
"$OBJECTGEN" --out "$ROOT/tests/fixtures/Objects/motor.hs" --box "2 1" \
  --sprite "/Sprites/object_main.sprite 0 0 0 2 1" --property MotorMoveSpeed=3 --property "Timer0=1 2" \
  --property "Timer1=0 3"
"$OBJECTGEN" --out "$ROOT/content/Objects/platform.hs" --box "8 1.5" \
  --sprite "/Sprites/platform.sprite 0 0 0 8 1.5" --property MotorMoveSpeed=4 --property MotorEase=both

# The wind zone drawn over a vacuum's cone.
"$OBJECTGEN" --wind-pattern "$ROOT/content/Textures/pattern_wind_zone.png" --size 64
