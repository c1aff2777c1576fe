#!/usr/bin/env python3
"""The sibling game's shipped levels, written as code.

For every level this writes its text map and objects file into
content/Zorrit/Levels/ (`levelgen --zorrit` turns the map into the level
image) and its solution into tests/levels/zorrit/: the timed touches that win
it, for `zorrit --script`, with the outcome the run must end with. It also
writes the level rows, db/zorrit/rows/11-levels.sql, from the packs' lists
(par times from the solutions' play times with a margin).

    tools/levelpacks/zorrit_levels.py [REPOSITORY_ROOT]

A level is 80 x 120 cells (the sibling's legend of twelve colours, see
tools/levelgen/README.md), the size of a phone screen at 4 points a cell, so
cell (column, row) is the point (4 * column + 2, 4 * row + 2) of the 320 x 480
point space the solutions are written in. Objects stand on cells too, rows
counted from the top.

Every non-bonus level has a portal, where the hero appears, and a rock tube
for the hero's rides ("tube_top" where it rides in, "tube_bottom" where it
rides out). The portal's doors open when the generators linked to them have
taken their share of twenty particles; a level is won once every portal's
doors are open. Star seeds are the stars: each fills with five particles of
its fluid, and any other fluid kills it.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levelpacks import Level  # noqa: E402

WIDTH, HEIGHT = 80, 120

# Object definitions of the sibling's content.
SPOUT = "/Zorrit/Objects/spout.hs"
DRAIN = "/Zorrit/Objects/basic_drain.hs"
GENERATOR = "/Zorrit/Objects/generator.hs"
PORTAL = "/Zorrit/Objects/portal.hs"
STAR_SEED = "/Zorrit/Objects/star_seed.hs"
ROCK_TUBE = "/Zorrit/Objects/rock_tube.hs"
CONVERTER = "/Zorrit/Objects/fluid_converter.hs"
BOMB = "/Zorrit/Objects/bomb.hs"
COLLECTIBLE = "/Zorrit/Objects/collectible.hs"
ICICLE = "/Zorrit/Objects/icicle.hs"
BALLOON = "/Zorrit/Objects/balloon.hs"
VACUUM_TUBE = "/Zorrit/Objects/puffkin_vacuum.hs"
RAY = {("hot", True): "/Zorrit/Objects/temperature_ray_hot_touch.hs",
       ("cold", True): "/Zorrit/Objects/temperature_ray_cold_touch.hs",
       ("hot", False): "/Zorrit/Objects/temperature_ray_hot.hs",
       ("cold", False): "/Zorrit/Objects/temperature_ray_cold.hs"}
MIRROR = "/Zorrit/Objects/mirror.hs"
GRATE = "/Zorrit/Objects/grate.hs"
FAN = "/Zorrit/Objects/fan.hs"
FLOATER = "/Zorrit/Objects/floater.hs"
PIPE = "/Zorrit/Objects/pipe.hs"

# Par times: a solution's play time times the margin, plus the seconds a
# player takes to look the level over.
PAR_MARGIN = 1.5
PAR_LOOK = 10
FRAMES_PER_SECOND = 60


class ZorritLevel(Level):
    """One sibling level: its map, objects and the solution that wins it.

    The map and the solution's strokes are the main game's builder; the
    objects are the sibling's kinds with their "Type" names and link keys."""

    def __init__(self, name, title, about, solution, stars=3, frames=1200, par=None):
        super().__init__(name, about, solution, stars=stars, frames=frames, room=False)
        self.title = title
        self.par = par
        self.doors = 0
        self.generators = 0
        # The run starts counting once the level is up.
        self.events.append((0, "wait level " + name))

    # --- the map -------------------------------------------------------------

    def floor(self, rows=4, cell="R"):
        """A rock floor along the bottom and rock walls up the sides, so no
        fluid leaves the level."""
        self.fill(0, HEIGHT - rows, WIDTH - 1, HEIGHT - 1, cell)
        self.fill(0, 0, 1, HEIGHT - 1, cell)
        return self.fill(WIDTH - 2, 0, WIDTH - 1, HEIGHT - 1, cell)

    def cup(self, x, y, half=5, depth=5, cell="R"):
        """A rock cup whose floor is the row under (x, y)."""
        self.fill(x - half, y + 1, x + half, y + 2, cell)
        self.fill(x - half, y - depth, x - half + 1, y, cell)
        return self.fill(x + half - 1, y - depth, x + half, y, cell)

    # --- objects -------------------------------------------------------------

    def spout(self, name, cell, fluid="water", particles=-1, per_second=None, angle=None, converter=None):
        """A spout pouring `fluid` (endless with -1), through the named
        converter when one is given."""
        properties = [("Type", "spout"), ("Filename", SPOUT), ("FluidType", fluid),
                      ("NumberParticles", str(particles))]
        if converter is not None:
            properties.append(("ConnectedConverter", converter))
        if per_second is not None:
            properties.append(("ParticlesPerSecond", str(per_second)))
        if angle is not None:
            properties.append(("Angle", "%g" % angle))
        return self.add(name, cell, properties)

    def drain(self, name, cell, generators=(), angle=None, spouts=()):
        """A drain that hands what it swallows to the named generators, or
        on to the named spouts, which pour it out again."""
        properties = [("Type", "spout"), ("Filename", DRAIN), ("NoCutHole", "1")]
        properties += [("ConnectedGenerator%d" % n, g) for n, g in enumerate(generators)]
        properties += [("ConnectedSpout%d" % n, s) for n, s in enumerate(spouts)]
        if angle is not None:
            properties.append(("Angle", "%g" % angle))
        return self.add(name, cell, properties)

    def generator(self, name, cell, fluids=("water",), doors=()):
        """A generator built for `fluids` that powers the named portal doors
        ("PORTAL_DOOR_0", ... in the order of the portals and their doors);
        any other fluid destroys it. A drain linked to a generator built for
        steam refuses water and the other way round, so one built for both
        could never be fed through a drain: it is refused here."""
        if "water" in fluids and "steam" in fluids:
            raise ValueError("%s: a generator built for both water and steam takes neither through a drain"
                             % self.name)
        self.generators += 1
        properties = [("Type", "generator"), ("Filename", GENERATOR), ("AllowedFluids", " ".join(fluids))]
        properties += [("ConnectedDoor%d" % n, d) for n, d in enumerate(doors)]
        return self.add(name, cell, properties)

    def portal(self, name, cell, doors=1):
        """A portal with `doors` doors; the hero appears in the first."""
        first = self.doors
        self.doors += doors
        self.add(name, cell, [("Type", "portal"), ("Filename", PORTAL), ("NumberDoors", str(doors))])
        return ["PORTAL_DOOR_%d" % n for n in range(first, first + doors)]

    def seed(self, cell, fluid=None):
        """A star seed; it fills with water unless another fluid is named."""
        self.goal_items += 1
        properties = [("Type", "star"), ("Filename", STAR_SEED)]
        if fluid is not None:
            properties.append(("AllowedFluid", fluid))
        return self.add("seed%d" % self.goal_items, cell, properties)

    def tube(self, top, bottom):
        """The hero's rock tube: it rides in at `top` and out at `bottom`."""
        self.add("tube_top", top, [("Filename", ROCK_TUBE)])
        return self.add("tube_bottom", bottom, [("Filename", ROCK_TUBE)])

    def converter(self, name, cell, fluids=("water", "steam")):
        """A converter the player taps round, one fluid of `fluids` at a time,
        the first to start with; the spouts linked to it pour that fluid."""
        properties = [("Type", "fluidconverter"), ("Filename", CONVERTER), ("ConverterType", "dynamic")]
        properties += [("FluidType%d" % n, fluid) for n, fluid in enumerate(fluids)]
        return self.add(name, cell, properties)

    def bomb(self, name, cell, radius=None):
        """A bomb that water lights; its blast clears dirt and rock within
        `radius`."""
        properties = [("Type", "bomb"), ("Filename", BOMB)]
        if radius is not None:
            properties.append(("BlastRadius", "%g" % radius))
        return self.add(name, cell, properties)

    def collectible(self, name, cell, ident):
        """A collectible buried at `cell`, found once it is dug free; `ident`
        is its row's BaseName, which the solution's outcome names."""
        self.collectible_id = ident
        return self.add(name, cell, [("Type", "collectible"), ("Filename", COLLECTIBLE), ("CollectibleID", ident)])

    def icicle(self, name, cell, per_second=None):
        """An icicle: steam that touches it drips out of its tip as water."""
        properties = [("Type", "icyhot"), ("Filename", ICICLE)]
        if per_second is not None:
            properties.append(("ParticlesPerSecond", str(per_second)))
        return self.add(name, cell, properties)

    def balloon(self, name, cell, contents="steam 20"):
        """A balloon holding `contents` ("steam 20": twenty particles of
        steam, which lift it)."""
        return self.add(name, cell, [("Type", "waterballoon"), ("Filename", BALLOON), ("InitialParticles", contents)])

    def vacuum_tube(self, name, cell, angle=None):
        """The vacuum tube that takes a balloon home."""
        properties = [("Type", "puffkinvacuum"), ("Filename", VACUUM_TUBE)]
        if angle is not None:
            properties.append(("Angle", "%g" % angle))
        return self.add(name, cell, properties)

    def ray(self, name, cell, temperature="hot", degrees=-90, touch=True):
        """A temperature ray shooting at `degrees` (0 right, 90 up): a touch
        ray shines while it is switched on by a tap, the other fires once
        from the start."""
        return self.add(name, cell, [("Type", "temperatureray"), ("Filename", RAY[(temperature, touch)]),
                                     ("RayAngle", "%g" % degrees)])

    def mirror(self, name, cell, angle):
        """A mirror, a bar turned by `angle` degrees, that reflects a ray's
        beam."""
        return self.add(name, cell, [("Type", "mirror"), ("Filename", MIRROR), ("Angle", "%g" % angle)])

    def grate(self, name, cell, holds="blackooze"):
        """A grate four cells wide that holds back the fluids named in
        `holds` and lets the others through; it only keeps them back when
        it spans its shaft from wall to wall."""
        return self.add(name, cell, [("Type", "grate"), ("Filename", GRATE), ("CollideFluids", holds)])

    def pipe(self, name, cell, points):
        """A pipe along `points`, in cells from `cell` (x to the right, y
        up). It is solid: fluid does not pass through it."""
        path = ", ".join("%g %g" % point for point in points)
        return self.add(name, cell, [("Type", "pipe"), ("Filename", PIPE), ("PathPoints", path)])

    def fan(self, name, cell, angle=0, on=True, reach=None):
        """A fan that blows along its up direction turned by `angle` degrees
        (0 blows up, -90 to the right), `reach` world units far (a cell is
        0.8)."""
        properties = [("Type", "fan"), ("Filename", FAN), ("VacuumOn", "1" if on else "0")]
        if angle:
            properties.append(("Angle", "%g" % angle))
        if reach is not None:
            properties.append(("VacuumMaxD", "%g" % reach))
        return self.add(name, cell, properties)

    def floater(self, name, cell):
        """A soft float that rides on the fluids."""
        return self.add(name, cell, [("Type", "floater"), ("Filename", FLOATER)])

    def bonus(self):
        """Makes this a bonus level: won when its first vacuum tube catches
        its first balloon, lost when the balloon pops or stays off screen."""
        self.level_properties.append(("BonusLevel", "1"))
        return self

    def recorded(self, verdict_frame, last_star_frame=0):
        """What the solution's replay printed: the frame of the verdict and
        of the last star. The run quits four seconds after the later one
        (room for a star that fills after the win), and the par time is the
        play time to the verdict with a margin for a player who first looks
        the level over, in whole five seconds."""
        last = max(verdict_frame, last_star_frame)
        self.frames = -(-(last + 4 * FRAMES_PER_SECOND) // FRAMES_PER_SECOND) * FRAMES_PER_SECOND
        seconds = verdict_frame / FRAMES_PER_SECOND * PAR_MARGIN + PAR_LOOK
        self.par = max(5, -(-int(seconds) // 5) * 5)
        return self

    def par_time(self):
        return self.par if self.par is not None else 60


class Pack:
    """A pack's rows: its name, the first level ID and its levels in order."""

    def __init__(self, name, first_id, levels, unlocked_first=True, ignore_in_star_count=False, bonus=False):
        self.name = name
        self.first_id = first_id
        self.levels = levels
        self.unlocked_first = unlocked_first
        self.ignore_in_star_count = ignore_in_star_count
        self.bonus = bonus


def all_packs():
    import zorrit_pack_intro
    import zorrit_pack_one
    import zorrit_pack_two
    import zorrit_special

    return [zorrit_pack_intro.pack(), zorrit_pack_one.pack(), zorrit_pack_two.pack()] + zorrit_special.packs()


def level_rows(packs):
    lines = [
        "-- Levels, each in one pack, written by tools/levelpacks/zorrit_levels.py from",
        "-- the packs' lists (edit those and run it again). Filename is the level's",
        "-- content path without its extension (the play screen adds \".png\"). IDs",
        "-- come in a block of 100 per pack and order the pack's levels:",
        "-- LP_QJX_AMORINE 100-199, LP_ONE 200-299, LP_TWO 300-399, LP_BONUS",
        "-- 900-999, LP_SECRET 1000-1099. ParTime is the solution's play time with a",
        "-- margin. Type 2 would mark a dated level; none ships.",
        "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, IsBonus) "
        "VALUES",
    ]
    rows = []
    for pack in packs:
        for index, level in enumerate(pack.levels):
            unlocked = 1 if index == 0 and pack.unlocked_first else 0
            rows.append("    (%d, '%s', '/Zorrit/Levels/%s', '%s', %d, %d, %d, 0, %d)" % (
                pack.first_id + index, level.title, level.name, pack.name, unlocked, level.par_time(),
                1 if pack.ignore_in_star_count else 0, 1 if pack.bonus else 0))
    return "\n".join(lines) + "\n" + ",\n".join(rows) + ";\n"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    levels = os.path.join(root, "content", "Zorrit", "Levels")
    solutions = os.path.join(root, "tests", "levels", "zorrit")
    os.makedirs(solutions, exist_ok=True)
    packs = all_packs()
    names = set()
    for pack in packs:
        for level in pack.levels:
            assert level.name not in names, "two levels named " + level.name
            names.add(level.name)
            assert "'" not in level.title, "a quote in the title of " + level.name
            level.write(levels, solutions)
    import zorrit_special

    for level in zorrit_special.loose_levels():
        assert level.name not in names, "two levels named " + level.name
        names.add(level.name)
        level.write(levels, solutions)
    with open(os.path.join(root, "db", "zorrit", "rows", "11-levels.sql"), "w") as out:
        out.write(level_rows(packs))


if __name__ == "__main__":
    main()
