#!/usr/bin/env bash
# Re-makes the generated content and test fixtures from their sources with the
# tools in tools/ (built into build/ by the normal build). Run from anywhere:
#   tools/make_content.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target fontgen spritegen curvepack uigen selectgen titlegen chargen levelgen worldgen \
  cutscenegen hubgen >/dev/null

DEJAVU=/usr/share/fonts/truetype/dejavu
FONTGEN="$BUILD/tools/fontgen/fontgen"
SPRITEGEN="$BUILD/tools/spritegen/spritegen"

# Test fonts: DejaVu Sans at 24 px, with a few characters beyond ASCII.
mkdir -p "$ROOT/tests/fixtures/Fonts"
"$FONTGEN" --font "$DEJAVU/DejaVuSans.ttf" --size 24 --extra "é€©" \
  --out "$ROOT/tests/fixtures/Fonts/dejavu-sans-24"

# The game's default fonts ("normal" and "outlined"), made from DejaVu Sans Bold:
# ASCII and the letters and marks of the texts' French, Italian, German and
# Spanish columns.
mkdir -p "$ROOT/content/Fonts"
LATIN_EXTRA="àâäæçéèêëîïôöœùûüÿáíóúñìòßÀÂÄÆÇÉÈÊËÎÏÔÖŒÙÛÜŸÁÍÓÚÑÌÒ¿¡«»’“”„–…€©"
"$FONTGEN" --font "$DEJAVU/DejaVuSans-Bold.ttf" --size 42 --page-size 512 --face "Bleeker" \
  --extra "$LATIN_EXTRA" --out "$ROOT/content/Fonts/Bleeker-42"
"$FONTGEN" --font "$DEJAVU/DejaVuSans-Bold.ttf" --size 42 --page-size 512 --face "Bleeker" --outline 3 \
  --extra "$LATIN_EXTRA" --out "$ROOT/content/Fonts/Bleeker-42-outline"

# The fonts of the languages written in other scripts, from free fonts of
# Debian (tools/setup.sh installs them): every font has ASCII and the Latin
# letters above (a text the table has no translation for shows its English),
# the letters of its script, and every character of its language's column of
# the text table when the table has one.
column_text() { # HEADER: the texts of that column of content/Script/Ondrel.txt
  awk -F'\t' -v want="$1" 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == want) c = i; next }
    c { printf "%s", $c }' "$ROOT/content/Script/Ondrel.txt" | tr -d '\r\n\t'
}
codes() { # FIRST LAST (hexadecimal): the characters from FIRST to LAST
  python3 -c "import sys; print(''.join(map(chr, range(int(sys.argv[1], 16), int(sys.argv[2], 16) + 1))), end='')" "$1" "$2"
}
CJK_MARKS="、。「」『』・ー〜！？，：；（）"
KANA="$(codes 3041 3096)$(codes 30A1 30FA)"
CYRILLIC="$(codes 0410 044F)Ёё№"
# font_pair FOLDER FONT FACE SIZE OUTLINE_SIZE OUTLINE NAME OUTLINE_NAME EXTRA: a game's "normal" and
# "outlined" fonts of one language into content/FOLDER.
font_pair() {
  mkdir -p "$ROOT/content/$1"
  "$FONTGEN" --font "$2" --size "$4" --page-size 1024 --face "$3" --extra "$LATIN_EXTRA$9" \
    --out "$ROOT/content/$1/$7"
  "$FONTGEN" --font "$2" --size "$5" --page-size 1024 --face "$3" --outline "$6" --extra "$LATIN_EXTRA$9" \
    --out "$ROOT/content/$1/$8"
}
script_font() { font_pair Fonts "$@"; }
script_font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "DFHSGothic Std W7" 21 26 2 DFHS-GothicW7-21 \
  DFHS-GothicW7-26-outline "$CJK_MARKS$KANA$(column_text JAPANESE)"
script_font /usr/share/fonts/truetype/nanum/NanumGothicBold.ttf "FBGreen" 34 34 3 FBGreen-34 FBGreen-34-outline \
  "$CJK_MARKS$(column_text KOREAN)"
script_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "DFPShaoNvW5-GB" 26 26 2 DFPShaoNv-26 \
  DFPShaoNv-26-outline "$CJK_MARKS$(column_text 'CHINESE - SIMPLIFIED')"
script_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "DFPGirlW7-B5" 26 26 2 DFPGirl-26 DFPGirl-26-outline \
  "$CJK_MARKS$(column_text 'CHINESE - TRADITIONAL')"
script_font "$DEJAVU/DejaVuSans-Bold.ttf" "Dom Casual BT" 42 42 3 DomCasual-42 DomCasual-42-outline \
  "$CYRILLIC$(column_text RUSSIAN)"

# The sibling game's pairs (content/Zorrit/Fonts), one per row of its font
# table, under its file and face names; the same texts as the main game's, its
# second pair also with the Czech and Polish letters, its last with the
# Portuguese ones.
CZECH_POLISH="ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽáčďéěíňóřšťúůýžĄĆĘŁŃŚŹŻąćęłńśźż"
PORTUGUESE="ãõÃÕ"
sibling_font() { font_pair Zorrit/Fonts "$@"; }
sibling_font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "DFHSGothic-W7" 26 26 2 HeiSeiGothic-26 \
  HeiSeiGothic-26-outline "$CJK_MARKS$KANA$(column_text JAPANESE)"
sibling_font /usr/share/fonts/truetype/nanum/NanumBarunGothicBold.ttf "KoreanFont" 34 34 3 KoreanFont \
  KoreanFont-outline "$CJK_MARKS$(column_text KOREAN)"
sibling_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "DFPYuanW9-GB" 26 26 2 DFPYuanW9-26 \
  DFPYuanW9-26-outline "$CJK_MARKS$(column_text 'CHINESE - SIMPLIFIED')"
sibling_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "DFPNYuanXBold-B5" 26 26 2 DFNYuanXBold-26 \
  DFNYuanXBold-26-outline "$CJK_MARKS$(column_text 'CHINESE - TRADITIONAL')"
sibling_font "$DEJAVU/DejaVuSans-Bold.ttf" "BlocTT" 42 42 3 Bloc-42 Bloc-42-outline \
  "$CYRILLIC$CZECH_POLISH$(column_text RUSSIAN)$(column_text CZECH)$(column_text POLISH)"
sibling_font "$DEJAVU/DejaVuSans-Bold.ttf" "Las Vegas OT" 42 42 3 LasVegas-42 LasVegas-42-outline \
  "$PORTUGUESE$(column_text DUTCH)$(column_text PORTUGUESE_BRAZILIAN)"

# The interface textures of the dialogues, the alert, the notifications and the
# result popup's particles, and the icons the fonts show inside texts; and the
# sibling game's busy indicator and voice-over download bar.
mkdir -p "$ROOT/content/Textures" "$ROOT/content/Fonts" "$ROOT/content/Zorrit/Textures"
"$BUILD/tools/uigen/uigen" --out "$ROOT/content/Textures" --fonts "$ROOT/content/Fonts" \
  --zorrit-out "$ROOT/content/Zorrit/Textures" >/dev/null
"$BUILD/tools/selectgen/selectgen" --content "$ROOT/content" >/dev/null

# The storyline hub's tile pictures, banners, backdrops and particle.
"$BUILD/tools/hubgen/hubgen" --content "$ROOT/content" >/dev/null

# The mystery show's curtain, box and duck parts.
"$BUILD/tools/cutscenegen/cutscenegen" --content "$ROOT/content" >/dev/null

# The title screen's textures, logo, menu characters and TV clips.
mkdir -p "$ROOT/content/Textures" "$ROOT/content/Sprites"
"$BUILD/tools/titlegen/titlegen" --content "$ROOT/content" --font "$DEJAVU/DejaVuSans-Bold.ttf" >/dev/null

# The lead character of the menus, the credits and the levels, and the
# characters of the level select: parts, skeletons, movements and curves.
"$BUILD/tools/chargen/chargen" --content "$ROOT/content" >/dev/null

# The world's textures: fluid blobs, background and terrain tiles, rooms, the
# effect particles, and the menus' curtain and seaweed; and the sibling game's
# fluid bubbles, the colour and alpha blobs of its fluids, its material
# outlines, the phone's terrain fills and backdrops (PVR), orb pieces and wind
# ribbon. (The build paints the larger screens' into its own content.)
mkdir -p "$ROOT/content/Zorrit/Textures"
"$BUILD/tools/worldgen/worldgen" --out "$ROOT/content/Textures" --zorrit-out "$ROOT/content/Zorrit/Textures" >/dev/null

# The sound effects, result tunes and music loops (content/Audio).
python3 "$ROOT/tools/make_sounds.py"
python3 "$ROOT/tools/make_zorrit_menu.py" "$ROOT/content"
# The sibling-content download screen's layout, logos and spinner.
python3 "$ROOT/tools/make_zorrit_demo_screen.py" "$ROOT/content"
python3 "$ROOT/tools/make_zorrit_popup.py" "$ROOT/content"
# The sibling hero's play-screen animations, after the popup's tube falls.
python3 "$ROOT/tools/make_zorrit_hero.py" "$ROOT/content"
python3 "$ROOT/tools/make_zorrit_select.py" "$ROOT/content"
# The scroll group's, hub's and settings backdrop's pictures.
python3 "$ROOT/tools/make_zorrit_panels.py" "$ROOT/content"
# The sibling world's effect pictures, the algae's curves and the world's
# sounds (content/Zorrit).
python3 "$ROOT/tools/make_zorrit_world.py" "$ROOT/content"
# The sibling play screen's layout, HUD pictures, level music and star
# sounds, and its test levels (content/Zorrit).
python3 "$ROOT/tools/make_zorrit_play.py" "$ROOT/content"
# The sibling level editor's layout and pictures (content/Zorrit).
python3 "$ROOT/tools/make_zorrit_editor.py" "$ROOT/content"
# The sibling intro show's pictures and soundtrack, and the intro comic's
# panels (content/Zorrit).
python3 "$ROOT/tools/make_zorrit_cutscenes.py" "$ROOT/content"
# The sibling developer screens' characters and the achievement pictures
# (content/Zorrit), after the popup's curves and sprites.
python3 "$ROOT/tools/make_zorrit_dev_screens.py" "$ROOT/content"
# The sibling soft bodies: floater, water balloon, temperature balls, icicle.
"$ROOT/tools/make_zorrit_soft_bodies.sh" "$BUILD"

# The atlases the title screen loads while booting and on entry (and the
# sibling game's two), and the achievement pictures.
cmake --build "$BUILD" --target bootgen >/dev/null
"$BUILD/tools/bootgen/bootgen" --content "$ROOT/content" >/dev/null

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

# The curve collections the boot chain loads: the game's shared curves under
# the names the screens ask for them by, so they are there from the start,
# and the credits car's curves.
GAME_CURVES=()
for curve in ease_in_out ease_out one_to_one_bounce_fade zero_to_one_with_bounce rocking_curve brick_bounce \
  StarScaleCurve test_curve_1 Notifications/SlideInBottomPosY; do
  GAME_CURVES+=("/Curves/$curve.xml=$ROOT/content/Curves/$curve.xml")
done
"$CURVEPACK" --flags 0 --out "$ROOT/content/Curves/GameCurves.bin" "${GAME_CURVES[@]}" >/dev/null
# The same curves under the name the shell loads them by again when the
# sibling game hands the player back.
"$CURVEPACK" --flags 0 --out "$ROOT/content/Curves/TobbelCurves.bin" "${GAME_CURVES[@]}" >/dev/null
PLUNKRIG="$ROOT/tools/curvepack/plunkrig"
"$CURVEPACK" --flags 0 --out "$ROOT/content/Curves/plunkrig.bin" Plunkrig_wheel_spin="$PLUNKRIG/wheel_spin.xml" \
  Plunkrig_body_bob="$PLUNKRIG/body_bob.xml" Plunkrig_swell="$PLUNKRIG/swell.xml" >/dev/null

# The sibling game's two collections that its main menu loads while it boots:
# its own curves under the names its screens ask for them by, and the same
# rig curves as the main game's.
ZORRIT_CURVES=()
for curve in ease_in_out one_to_one_bounce_fade zero_to_one_with_bounce rocking_curve StarScaleCurve test_curve_1; do
  ZORRIT_CURVES+=("/Zorrit/Curves/$curve.xml=$ROOT/content/Zorrit/Curves/$curve.xml")
done
"$CURVEPACK" --flags 0 --out "$ROOT/content/Zorrit/Curves/GameCurves.bin" "${ZORRIT_CURVES[@]}" >/dev/null
"$CURVEPACK" --flags 0 --out "$ROOT/content/Zorrit/Curves/plunkrig.bin" \
  Plunkrig_wheel_spin="$PLUNKRIG/wheel_spin.xml" Plunkrig_body_bob="$PLUNKRIG/body_bob.xml" \
  Plunkrig_swell="$PLUNKRIG/swell.xml" >/dev/null

# The test puppet's curves (tests/fixtures/Skeletons/puppet.skeleton).
"$CURVEPACK" --flags 0 --out "$CURVES/puppet.bin" puppet_hip_x="$CURVES/puppet_hip_x.xml" \
  puppet_zero="$CURVES/puppet_zero.xml" puppet_arm_angle="$CURVES/puppet_arm_angle.xml" \
  puppet_grow="$CURVES/puppet_grow.xml" >/dev/null

# The shipped levels' maps, objects files and solutions of both games (and the
# sibling's level rows) (tools/levelpacks),
# then level images from their text maps (content/Levels/<name>.txt -> <name>.png).
python3 "$ROOT/tools/levelpacks/levelpacks.py" "$ROOT"
python3 "$ROOT/tools/levelpacks/zorrit_levels.py" "$ROOT"
shopt -s nullglob
LEVEL_MAPS=("$ROOT"/content/Levels/*.txt)
if [ ${#LEVEL_MAPS[@]} -gt 0 ]; then
  "$BUILD/tools/levelgen/levelgen" "${LEVEL_MAPS[@]}"
fi
ZORRIT_LEVEL_MAPS=("$ROOT"/content/Zorrit/Levels/*.txt)
if [ ${#ZORRIT_LEVEL_MAPS[@]} -gt 0 ]; then
  "$BUILD/tools/levelgen/levelgen" --zorrit "${ZORRIT_LEVEL_MAPS[@]}"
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
"$OBJECTGEN" --out "$ROOT/tests/fixtures/Objects/floater.hs" --circle "2 8" \
  --sprite "/Sprites/object_main.sprite 0 0 0 4 4" --soft-body fan --property PointMass=1
"$OBJECTGEN" --out "$ROOT/content/Objects/platform.hs" --box "8 1.5" \
  --sprite "/Sprites/platform.sprite 0 0 0 8 1.5" --property Type=platform --property MotorMoveSpeed=4 --property MotorEase=both

# The level editor's track pieces: a short plank laid end to end between two
# objects; sprite 0 gives the piece length (4 cells, 3.2 units).
for track in locking smooth; do
  "$OBJECTGEN" --out "$ROOT/content/Objects/path_${track}_mid.hs" --box "4 0.75" \
    --sprite "/Sprites/platform.sprite 0 0 0 4 0.75"
done

# The sibling editor's track pieces: a plank laid end to end between two
# objects; sprite 0 gives the piece length (4 cells, 3.2 units).
for track in locking smooth; do
  "$OBJECTGEN" --out "$ROOT/content/Zorrit/Objects/path_${track}_mid.hs" --box "4 0.75" \
    --sprite "/Zorrit/Sprites/grate.sprite 0 0 0 4 0.75"
done

# The wind zone drawn over a vacuum's cone, in both games.
"$OBJECTGEN" --wind-pattern "$ROOT/content/Textures/pattern_wind_zone.png" --size 64
mkdir -p "$ROOT/content/Zorrit/Textures"
"$OBJECTGEN" --wind-pattern "$ROOT/content/Zorrit/Textures/pattern_wind_zone.png" --size 64

# The sibling game's test objects: one single-colour sprite per draw layer,
# with the animations the object base plays, and definitions over them.
mkdir -p "$ROOT/tests/fixtures/Zorrit/Sprites" "$ROOT/tests/fixtures/Zorrit/Objects"
zorrit_test_sprite() { # NAME "R G B A"
  "$SPRITEGEN" --out "$ROOT/tests/fixtures/Zorrit/Sprites/$1" --image-path "/Zorrit/Sprites/$1.png" \
    --frames 1 --frame-size 8 --base-path "$1/" --colour "$2" \
    --sprite "$ROOT/tests/fixtures/Zorrit/Sprites/$1.sprite" --atlas-path "/Zorrit/Sprites/$1.imagelist" \
    --animation IDLE --animation IDLE_ON --animation TOUCHED >/dev/null
}
zorrit_test_sprite obj_back "40 80 220 255"
zorrit_test_sprite obj_mid "60 200 80 255"
zorrit_test_sprite obj_front "230 60 40 255"
"$OBJECTGEN" --out "$ROOT/tests/fixtures/Zorrit/Objects/box.hs" --box "4 4" \
  --sprite "/Zorrit/Sprites/obj_back.sprite 0 0 0 6 6 background" \
  --sprite "/Zorrit/Sprites/obj_mid.sprite 0 0 0 4 4 mid" --sprite "/Zorrit/Sprites/obj_front.sprite 0 0 0 2 2 front" \
  --property VelDamping=0.5 --property Draggable=1
"$OBJECTGEN" --out "$ROOT/tests/fixtures/Zorrit/Objects/plain.hs" --box "1 1"

# The level objects: spouts (a water source, the goal spout, an inlet, a drain
# and the character's shower heads) and goal items, each a small atlas of one
# colour with the animations the game plays on it.
sprite() { # NAME "R G B A" [--animation ...]
  local name=$1 colour=$2
  shift 2
  "$SPRITEGEN" --out "$ROOT/content/Sprites/$name" --image-path "/Sprites/$name.png" \
    --frames 1 --frame-size 16 --base-path "$name/" --colour "$colour" \
    --sprite "$ROOT/content/Sprites/$name.sprite" --atlas-path "/Sprites/$name.imagelist" "$@" >/dev/null
}
sprite spout_body "70 110 150 255"
sprite goal_spout "220 180 40 255"
sprite inlet "60 150 80 255"
sprite drain "50 50 60 255"
sprite shower_head "190 190 200 255"
sprite duck_halo "255 240 120 160"
sprite duck_ring "250 150 40 255"
# "appear" and "disappear" last a quarter of a second, long enough for the
# teleporting kind's marks in them.
sprite duck_body "250 220 30 255" --animation DUCK_EMPTY --animation DUCK_FULL --animation appear:once \
  --animation disappear:once --fps 4
sprite duck_body_poison "120 200 60 255" --animation DUCK_EMPTY --animation DUCK_FULL --animation appear:once \
  --animation disappear:once --fps 4
sprite duck_body_halloween "240 120 20 255" --animation DUCK_EMPTY --animation DUCK_FULL --animation appear:once \
  --animation disappear:once --fps 4
sprite duck_front "255 255 255 200" --animation IDLE --animation appear:once --animation disappear:once --fps 4
# The water a goal item's body fills with: clear along its top edge, which
# the empty item shows, water below.
"$OBJECTGEN" --icon "$ROOT/content/Textures/rarer_water_tile.png" --colour "40 120 230 255" --size 32 \
  --icon-shape fill

# A spout pours downwards from a mouth just below its body.
SPOUT_MOUTH=(--property "OffsetToMouth=0 -1.5" --property ExpulsionAngle=-90 --property ParticleSpeed=4)
"$OBJECTGEN" --out "$ROOT/content/Objects/spout.hs" --box "2 2" \
  --sprite "/Sprites/spout_body.sprite 0 0 0 2 2" --property Type=spout --property SpoutType=openspout \
  --property FluidType=water \
  --property ParticlesPerSecond=20 --property OffsetVariation=0.3 "${SPOUT_MOUTH[@]}"
"$OBJECTGEN" --out "$ROOT/content/Objects/goal_spout.hs" --box "2 2" \
  --sprite "/Sprites/goal_spout.sprite 0 0 0 2 2" --property Type=spout --property SpoutType=openspout \
  --property ParticlesPerSecond=30 \
  "${SPOUT_MOUTH[@]}"
"$OBJECTGEN" --out "$ROOT/content/Objects/inlet.hs" --box "4 1.5" \
  --sprite "/Sprites/inlet.sprite 0 0 0 4 1.5" --property Type=spout --property SpoutType=inlet
"$OBJECTGEN" --out "$ROOT/content/Objects/basic_drain.hs" --box "3 1.5" \
  --sprite "/Sprites/drain.sprite 0 0 0 3 1.5" --property Type=spout --property SpoutType=drain
# The characters' shower heads are the world's own (never saved with a
# level), so the editor's palette leaves them out.
for head in tobbel_shower_head shower_head_vexley; do
  "$OBJECTGEN" --out "$ROOT/content/Objects/$head.hs" --box "2 1.5" \
    --sprite "/Sprites/shower_head.sprite 0 0 0 2 1.5" --sprite "/Sprites/goal_spout.sprite 0 0.5 0 1 0.5" \
    --property Type=spout --property SpoutType=openspout --property ParticlesPerSecond=30 "${SPOUT_MOUTH[@]}" \
    --property IgnoreInEditorObjectSelect=1
done

# A goal item: a spinning halo, a ring, the body and its front, over a round
# shape; it takes five particles of its fluid.
duck() { # FILE BODY FLUID [objectgen options...]
  "$OBJECTGEN" --out "$ROOT/content/Objects/$1" --circle "1.25 12" \
    --sprite "/Sprites/duck_halo.sprite 0 0 0 3.5 3.5" --sprite "/Sprites/duck_ring.sprite 0 0 0 3 3" \
    --sprite "/Sprites/$2.sprite 0 0 0 2.5 2.5 anim DUCK_EMPTY" \
    --sprite "/Sprites/duck_front.sprite 0 0 0 2.5 2.5 anim IDLE" \
    --property Type=star --property AllowedFluid="$3" --property NumParticlesToHatch=5 "${@:4}"
}
duck star.hs duck_body water
duck star_poison.hs duck_body_poison contaminatedwater
duck star_halloween.hs duck_body_halloween water
# The platinum goal item counts only in platinum play; the palette shows it
# as the star seed sprite (white, tinted there).
sprite duck_body_platinum "225 228 236 255" --animation DUCK_EMPTY --animation DUCK_FULL --animation appear:once \
  --animation disappear:once --fps 4
sprite star_seed "255 255 255 255"
duck star_platinum.hs duck_body_platinum water --property PlatinumType=platinum

# Devices: a bomb, switches with a button, a Y-switch and fluid converters, with
# the animations the game plays on them.
sprite bomb "60 60 70 255" --animation BOMB_IDLE --animation BOMB_FLASH:once --animation BOMB_EXPLODE:once --fps 2
sprite switch_plate "200 60 50 255" --animation IDLE --animation IDLE_ON --animation TURN_ON:once \
  --animation TURN_OFF:once
sprite switch_button "240 200 60 255" --animation IDLE --animation IDLE_ON --animation TURN_ON:once \
  --animation TURN_OFF:once
sprite yswitch_body "90 120 140 255"
sprite yswitch_toggle "230 230 230 255"
sprite yswitch_window "180 220 255 160"
sprite yswitch_plug "150 90 40 255"
sprite converter_body "110 80 140 255"
sprite converter_handle "200 200 210 255"
sprite converter_window "255 255 255 255"
sprite converter_outline "60 40 80 255"
"$OBJECTGEN" --out "$ROOT/content/Objects/bomb.hs" --circle "1.5 12" \
  --sprite "/Sprites/bomb.sprite 0 0 0 3 3 anim BOMB_IDLE" --property Type=bomb
# A plate (shape 0) under the pad that fluid presses (shape 1); the button
# sits on the pad and slides in toward the plate while pressed.
switch() { # FILE TYPE
  "$OBJECTGEN" --out "$ROOT/content/Objects/$1" --box "4 1" --box "3 1 0 1" \
    --sprite "/Sprites/switch_plate.sprite 0 0 0 4 1 anim IDLE" \
    --sprite "/Sprites/switch_button.sprite 0 1.2 0 3 0.5 anim IDLE" \
    --property Type=switch --property SwitchType="$2" --property SpoutCollisionIndex=1 --property Button0=1 --property ButtonIn=0.7 \
    --property ButtonOut=1.2
}
switch switch.hs flip
switch switch_momentary.hs momentary
"$OBJECTGEN" --out "$ROOT/content/Objects/yswitch.hs" --box "3 3" \
  --sprite "/Sprites/yswitch_body.sprite 0 0 0 3 3" --sprite "/Sprites/yswitch_toggle.sprite 0 0.5 0 0.5 1.5" \
  --sprite "/Sprites/yswitch_window.sprite 0 0 0 1.5 1.5" --sprite "/Sprites/yswitch_plug.sprite 0 -1.6 0 1 0.6" \
  --property Type=yswitch --property ToggleSpriteIndex=1 --property WindowSpriteIndex=2 --property PlugSpriteIndex=3
# Converters: the body behind (a background sprite), then the handle, the
# icon window (the mask) and its outline; the dynamic one rolls between water
# and steam unless the level names its own list.
CONVERTER_SPRITES=(--sprite "/Sprites/converter_body.sprite 0 0 0 3 3 background"
  --sprite "/Sprites/converter_handle.sprite 1.5 0.5 0 1.5 0.4"
  --sprite "/Sprites/converter_window.sprite 0 0 0 2 2" --sprite "/Sprites/converter_outline.sprite 0 0 0 2.2 2.2")
CONVERTER_PARTS=(--property Type=fluidconverter --property HandleSpriteIndex=0 --property MaskSpriteIndex=1 --property OutlineSpriteIndex=2)
"$OBJECTGEN" --out "$ROOT/content/Objects/fluid_converter.hs" --box "3 3" "${CONVERTER_SPRITES[@]}" \
  --property ConverterType=static --property FluidType=steam "${CONVERTER_PARTS[@]}"
"$OBJECTGEN" --out "$ROOT/content/Objects/fluid_converter_dynamic.hs" --box "3 3" "${CONVERTER_SPRITES[@]}" \
  --property ConverterType=dynamic --property FluidType0=water --property FluidType1=steam "${CONVERTER_PARTS[@]}"
# The converter's fluid icons: a disc in each fluid's colour.
icon() { # NAME "R G B A"
  "$OBJECTGEN" --icon "$ROOT/content/Textures/Convert_Icon_Standalone_$1.png" --colour "$2" --size 64
}
icon Steam "230 230 240 255"
icon Water "40 120 230 255"
icon MudWet "120 80 40 255"
icon MudDry "170 130 80 255"
icon Poison "90 200 60 255"
icon Ooze "240 90 20 255"

# Floating bodies for the shipped levels: a raft that floats on fluid and a
# water balloon that a spout fills, each a soft body over a round shape.
sprite floater_body "170 120 70 255"
sprite balloon_body "230 70 90 220"
"$OBJECTGEN" --out "$ROOT/content/Objects/floater.hs" --circle "2.5 10" \
  --sprite "/Sprites/floater_body.sprite 0 0 0 5 5" --soft-body fan --property Type=floater --property PointMass=1
"$OBJECTGEN" --out "$ROOT/content/Objects/water_balloon.hs" --circle "1.5 10" \
  --sprite "/Sprites/balloon_body.sprite 0 0 0 3 3" --soft-body fan --property Type=waterballoon --property PointMass=1 \
  --property Interactive=1
# The editor palette's water balloon: a small round body (the balloon grows it
# from 2.35 to 4 times its size as it fills) with its knotted mouth (sprite 1)
# at the top point, which a spout it is tied to binds.
sprite balloon "120 170 240 220"
sprite balloon_mouth "90 130 200 255" --animation bind --animation spout
"$OBJECTGEN" --out "$ROOT/content/Objects/balloon.hs" --circle "1 12" \
  --sprite "/Sprites/balloon.sprite 0 0 0 2 2" --sprite "/Sprites/balloon_mouth.sprite 0 1 0 0.5 0.5 anim bind" \
  --soft-body fan --property Type=WaterBalloon --property PointMass=1 --property Interactive=1 \
  --property AttachVertIndex=9 --property MouthSpriteIndex=1

# The devices' object definitions and sprites.
"$ROOT/tools/make_device_content.sh" "$BUILD"
