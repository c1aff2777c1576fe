#!/usr/bin/env bash
# Makes the devices' object definitions and sprites: collectibles, dirty
# walls, algae hiders and the second character's food, icicles, fans and
# vacuums with their tubes, and mystery caves. Called by make_content.sh
# (which builds the tools first); runs alone too:
#   tools/make_device_content.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SPRITEGEN="$BUILD/tools/spritegen/spritegen"
OBJECTGEN="$BUILD/tools/objectgen/objectgen"
if [ ! -x "$SPRITEGEN" ] || [ ! -x "$OBJECTGEN" ]; then
  cmake --build "$BUILD" --target spritegen objectgen >/dev/null
fi
mkdir -p "$ROOT/content/Sprites" "$ROOT/content/Objects"

sprite() { # NAME "R G B A" [--animation ...]
  local name=$1 colour=$2
  shift 2
  "$SPRITEGEN" --out "$ROOT/content/Sprites/$name" --image-path "/Sprites/$name.png" \
    --frames 1 --frame-size 16 --base-path "$name/" --colour "$colour" \
    --sprite "$ROOT/content/Sprites/$name.sprite" --atlas-path "/Sprites/$name.imagelist" "$@" >/dev/null
}
object() { # FILE [objectgen options...]
  local file=$1
  shift
  "$OBJECTGEN" --out "$ROOT/content/Objects/$file" "$@"
}

# A collectible: a glow that spins behind the item (both background sprites,
# in that order) over a square of three by three cells.
sprite collectible_glow "255 250 200 150"
sprite collectible_item "240 90 200 255"
object collectible.hs --box "3 3" --property Type=collectible \
  --sprite "/Sprites/collectible_glow.sprite 0 0 0 3 3 background" \
  --sprite "/Sprites/collectible_item.sprite 0 0 0 2 2 background"

# A dirty wall two cells wide and eight high that drops its dirt over its
# whole area.
sprite dirty_wall "130 90 50 255"
object dirty_wall.hs --box "2 8" --property Type=dirtywall --sprite "/Sprites/dirty_wall.sprite 0 0 0 2 8" --property "ParticleArea=2 8"

# An algae hider: a square the world fills with up to 36 algae cells.
object algae_hider.hs --box "6 6" --property Type=algaehider --property AlgaeCount=36

# The second character's food (the names of the player database's FoodInfo
# rows): the food under a few algae cells, which the play screen removes at
# once.
food() { # OBJECT_NAME "R G B A"
  local lower
  lower=$(echo "$1" | tr 'A-Z' 'a-z')
  sprite "$lower" "$2"
  object "$1.hs" --box "3 3" --sprite "/Sprites/$lower.sprite 0 0 0 3 3" --property Type=algaehider \
    --property AlgaeCount=12
}
food FOOD_APPLE "220 40 40 255"
food FOOD_BREAD "210 160 80 255"
food FOOD_CHEESE "250 210 60 255"
food FOOD_CARROT "240 130 30 255"
food FOOD_PEAR "180 210 70 255"
food FOOD_RICE "245 245 240 255"
food FOOD_MILK "245 245 250 255"
food FOOD_EGG "250 240 220 255"
food FOOD_DRUMSTICK "190 110 50 255"

# A cold icicle: a glow behind a body that points down, dripping from its
# tip once a second.
sprite icicle_glow "160 220 255 255"
sprite icicle_body "210 240 255 230" --animation ICICLE_IDLE --animation ICICLE_SHINE:once
object icicle.hs --polygon "-1 1.5, 1 1.5, 0 -2" \
  --sprite "/Sprites/icicle_glow.sprite 0 0 0 4 5" --sprite "/Sprites/icicle_body.sprite 0 0 0 2 4 anim ICICLE_IDLE" \
  --property Type=icyhot --property TemperatureType=cold --property ObjectType=icicle --property "SpawnOffset0=0 -2" \
  --property ParticlesPerSecond=1 --property ParticleSpeed=1

# A fan blowing upwards: its blades (a background sprite that plays "On")
# and a gear (main sprite 0); and a vacuum pulling from below with the tube
# it pumps.
sprite fan_housing "80 90 100 255"
sprite fan_blades "200 210 220 255" --animation On
sprite fan_gear "150 150 160 255"
VACUUM_CONE=(--property VacuumOn=1 --property VacuumMaxD=8 --property VacuumMinAngle=-30
  --property VacuumMaxAngle=30 --property VacuumNumRaycasts=10 --property VacuumForce=30)
object fan.hs --box "3 1.5" \
  --sprite "/Sprites/fan_blades.sprite 0 0 0 3 1 background" --sprite "/Sprites/fan_gear.sprite 1.2 0 0 1 1" \
  --sprite "/Sprites/fan_housing.sprite 0 0 0 3 1.5" \
  --property Type=fan --property FanType=fan --property Gears=0 --property Fans=0 --property VacuumBaseAngle=90 --property VacuumBlows=1 \
  "${VACUUM_CONE[@]}"
object vacuum.hs --box "3 1.5" \
  --sprite "/Sprites/fan_gear.sprite 1.2 0 0 1 1" --sprite "/Sprites/fan_housing.sprite 0 0 0 3 1.5" \
  --property Type=fan --property FanType=vacuum --property Gears=0 --property VacuumBaseAngle=-90 "${VACUUM_CONE[@]}"
sprite vacuum_tube "110 120 130 255"
object fan_vacuum_tube.hs --box "1 3" --sprite "/Sprites/vacuum_tube.sprite 0 0 0 1 3" \
  --property "PumpRootPosition=0 -1.5"

# Mystery caves: four cells a side (or a slant), emptied, filled with dirt or
# left as they are under the rock picture, and the sparkle spawner.
cave() { # FILE MATERIAL SHAPE...
  local file=$1 material=$2
  shift 2
  object "$file" "$@" --property Type=mysterycave --property MaterialType="$material"
}
SLANT_LOW=(--polygon "-2 -2, 2 -2, 2 -1, -2 -2")
SLANT_MID=(--polygon "-2 -2, 2 -2, 2 0, -2 -1")
SLANT_HIGH=(--polygon "-2 -2, 2 -2, 2 2, -2 0")
cave mystery_cave_square.hs 0 --box "4 4"
cave mystery_cave_empty.hs -1 --box "4 4"
cave mystery_cave_slant_low.hs 0 "${SLANT_LOW[@]}"
cave mystery_cave_slant_mid.hs 0 "${SLANT_MID[@]}"
cave mystery_cave_slant_high.hs 0 "${SLANT_HIGH[@]}"
cave mystery_dirt_square.hs 1 --box "4 4"
cave mystery_dirt_slant_low.hs 1 "${SLANT_LOW[@]}"
cave mystery_dirt_slant_mid.hs 1 "${SLANT_MID[@]}"
cave mystery_dirt_slant_high.hs 1 "${SLANT_HIGH[@]}"
object mystery_cave_particle_spawner.hs --box "1 1" --property Type=mysterycave --property ParticleSpawner=1 --property MaterialType=-1
