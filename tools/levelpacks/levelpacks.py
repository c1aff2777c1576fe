#!/usr/bin/env python3
"""The main game's shipped levels, written as code.

For every level this writes its text map and objects file into
content/Levels/ (tools/levelgen turns the map into the level image) and its
solution into tests/levels/solutions/: the timed touches that win it, for
`ondrel --script`, with the outcome the run must end with. The "levels"
tests replay every solution headless and compare the outcome.

    tools/levelpacks/levelpacks.py [REPOSITORY_ROOT]

A level is 80 x 120 cells, the size of a phone screen at 4 points a cell, so
cell (column, row) is the point (4 * column + 2, 4 * row + 2) of the 320 x 480
point space the solutions are written in. Every level has the character's
room in its lower left corner with the goal spout in it; the inlet named
"goal" feeds it. A finger that lands on the character (a square of 26 cells
around the room's middle) touches the character instead of digging, so
strokes start elsewhere.
"""

import os
import sys

WIDTH, HEIGHT = 80, 120

# Object definitions of the shipped content.
STAR = "/Objects/star.hs"
STAR_POISON = "/Objects/star_poison.hs"
SPOUT = "/Objects/spout.hs"
INLET = "/Objects/inlet.hs"
GOAL_SPOUT = "/Objects/goal_spout.hs"
DRAIN = "/Objects/basic_drain.hs"
FLOATER = "/Objects/floater.hs"
BALLOON = "/Objects/water_balloon.hs"


# --- switches, Y-switches, fluid converters and bombs ---------------------------
#
# Kept apart from the other object helpers: the second pack's devices.

SWITCH = "/Objects/switch.hs"
SWITCH_MOMENTARY = "/Objects/switch_momentary.hs"
YSWITCH = "/Objects/yswitch.hs"
CONVERTER = "/Objects/fluid_converter.hs"
CONVERTER_DYNAMIC = "/Objects/fluid_converter_dynamic.hs"
BOMB = "/Objects/bomb.hs"
PLATFORM = "/Objects/platform.hs"


class DeviceParts:
    """Builder helpers for the devices: they add objects to a `Level`.

    Positions are cells; an object's own offsets (paths) are in cells too,
    with y upwards."""

    def switch(self, name, cell, drives, momentary=False, timeout=None, angle=None):
        """A button plate that fluid presses; it starts the motors of the
        objects named in `drives`. A flip switch stays on; a momentary one
        turns off `timeout` seconds after the last press."""
        properties = [("Type", "switch"), ("Filename", SWITCH_MOMENTARY if momentary else SWITCH)]
        properties += [("ConnectedObject%d" % n, target) for n, target in enumerate(drives)]
        if timeout is not None:
            properties.append(("MomentaryTimeout", "%g" % timeout))
        if angle is not None:
            properties.append(("Angle", "%g" % angle))
        return self.add(name, cell, properties)

    def door(self, name, cell, to, speed=None):
        """A rock platform (8 x 1.5 cells) that slides by `to` (cells, y
        upwards) while a switch runs its motor."""
        properties = [("Type", "platform"), ("Filename", PLATFORM), ("PathPos0", "0 0"),
                      ("PathPos1", "%g %g" % to)]
        if speed is not None:
            properties.append(("MotorMoveSpeed", "%g" % speed))
        return self.add(name, cell, properties)

    def pipe_inlet(self, name, cell, outlets, converter=None):
        """An inlet that hands what it swallows to the named spouts (or a
        Y-switch), through a converter when one is named."""
        properties = [("Type", "spout"), ("Filename", INLET)]
        properties += [("ConnectedSpout%d" % n, target) for n, target in enumerate(outlets)]
        if converter is not None:
            properties.append(("ConnectedConverter", converter))
        return self.add(name, cell, properties)

    def pipe_outlet(self, name, cell, per_second=30):
        """A spout with no fluid of its own: it pours what a pipe hands it.
        (The fluid is named again so that the count replaces the definition's
        endless water.)"""
        return self.add(name, cell, [("Type", "spout"), ("Filename", SPOUT), ("FluidType", "water"),
                                     ("NumberParticles", "0"),
                                     ("ParticlesPerSecond", str(per_second))])

    def basin(self, x, y, half=8, depth=7):
        """A rock cup whose floor is under the cell (x, y): an inlet there
        takes what a stream brings faster than its pipe can pass on, and the
        rest waits in the cup instead of spilling."""
        self.fill(x - half, y + 1, x + half, y + 3, "R")
        self.fill(x - half, y - depth, x - half + 2, y, "R")
        return self.fill(x + half - 2, y - depth, x + half, y, "R")

    def yswitch(self, name, cell, left, right, right_open=True):
        """A junction the player flips with a tap: what reaches it leaves
        through `left` or `right` (spout names), whichever side is open."""
        return self.add(name, cell, [("Type", "yswitch"), ("Filename", YSWITCH), ("ConnectedSpout0", left),
                                     ("ConnectedSpout1", right), ("FirstLeftSpout", "0"),
                                     ("FirstRightSpout", "1"), ("YSwitchPosition", "1" if right_open else "0")])

    def converter(self, name, cell, fluid):
        """A converter that turns all that passes an inlet linked to it into
        `fluid`."""
        return self.add(name, cell, [("Type", "fluidconverter"), ("Filename", CONVERTER), ("FluidType", fluid)])

    def dial_converter(self, name, cell, fluids, start=None):
        """A converter the player turns with a tap, one fluid of `fluids` at
        a time."""
        properties = [("Type", "fluidconverter"), ("Filename", CONVERTER_DYNAMIC)]
        properties += [("FluidType%d" % n, fluid) for n, fluid in enumerate(fluids)]
        if start is not None:
            properties.append(("StartingFluidType", start))
        return self.add(name, cell, properties)

    def bomb(self, name, cell, radius=None):
        """A bomb that fluid lights; it blasts soil and rock within `radius`
        cells and removes goal items caught in the blast."""
        properties = [("Type", "bomb"), ("Filename", BOMB)]
        if radius is not None:
            properties.append(("BlastRadius", "%g" % radius))
        return self.add(name, cell, properties)



# --- pack three's objects ---------------------------------------------------
# Fans and vacuums, icicles, collectibles, dirty walls, algae hiders and
# mystery caves. Objects are scaled to the cell, so their definitions'
# shapes are in cells: a fan is 3 x 1.5, an icicle 2 x 3.5, a collectible
# 3 x 3, a dirty wall 2 x 8, an algae hider 6 x 6 and a cave 4 x 4.

FAN = "/Objects/fan.hs"
VACUUM = "/Objects/vacuum.hs"
VACUUM_TUBE = "/Objects/fan_vacuum_tube.hs"
ICICLE = "/Objects/icicle.hs"
COLLECTIBLE = "/Objects/collectible.hs"
DIRTY_WALL = "/Objects/dirty_wall.hs"
ALGAE_HIDER = "/Objects/algae_hider.hs"
CAVE = {
    "empty": "/Objects/mystery_cave_square.hs",
    "dirt": "/Objects/mystery_dirt_square.hs",
    "none": "/Objects/mystery_cave_empty.hs",
    "sparkle": "/Objects/mystery_cave_particle_spawner.hs",
}


def _angle(properties, angle):
    if angle:
        properties.append(("Angle", "%g" % angle))
    return properties


def _air(properties, force, reach, spread, on, most=None):
    """The vacuum keys a fan or vacuum takes from the level; `most` caps the
    push or pull on one particle."""
    if force is not None:
        properties.append(("VacuumForce", "%g" % force))
    if most is not None:
        properties.append(("VacuumMaxForce", "%g" % most))
    if reach is not None:
        properties.append(("VacuumMaxD", "%g" % reach))
    if spread is not None:
        properties += [("VacuumMinAngle", "%g" % -spread), ("VacuumMaxAngle", "%g" % spread)]
    if not on:
        properties.append(("VacuumOn", "0"))
    return properties


class PackThreeObjects:
    """Builder methods for the objects pack three brings; `Level` has them."""

    def fan(self, name, cell, angle=0, force=None, reach=None, spread=None, on=True, drain=None, most=None):
        """A fan that blows away from itself, up when `angle` is 0 (degrees,
        counter-clockwise); `reach` in cells, `spread` the half angle of its
        cone. With `drain` it runs while that drain spout's vacuum does."""
        properties = _angle([("Type", "fan"), ("Filename", FAN)], angle)
        if drain is not None:
            properties.append(("ConnectedSpout", drain))
        return self.add(name, cell, _air(properties, force, reach, spread, on, most))

    def vacuum(self, name, cell, angle=0, force=None, reach=None, spread=None, on=True, most=None):
        """A vacuum that pulls towards itself, from below when `angle` is 0."""
        properties = _angle([("Type", "fan"), ("Filename", VACUUM)], angle)
        return self.add(name, cell, _air(properties, force, reach, spread, on, most))

    def vacuum_tube(self, name, cell, angle=0):
        """A tube that pulses with the vacuum it overlaps."""
        return self.add(name, cell, _angle([("Filename", VACUUM_TUBE)], angle))

    def icicle(self, name, cell, angle=0, per_second=None):
        """An icicle: steam that touches it drips back out of its tip as water."""
        properties = _angle([("Type", "icyhot"), ("Filename", ICICLE)], angle)
        if per_second is not None:
            properties.append(("ParticlesPerSecond", str(per_second)))
        return self.add(name, cell, properties)

    def collectible(self, name, cell, ident):
        """A collectible buried at `cell`, found once it is dug free; the
        solution's outcome names it."""
        self.collectible_id = ident
        return self.add(name, cell, [("Type", "collectible"), ("Filename", COLLECTIBLE),
                                     ("CollectibleID", str(ident))])

    def dirty_wall(self, name, cell, angle=0):
        """A wall of loose dirt, 2 x 8 cells (upright at angle 0), that water,
        contaminated water or lava washes away."""
        return self.add(name, cell, _angle([("Type", "dirtywall"), ("Filename", DIRTY_WALL)], angle))

    def algae(self, name, cell, count=None):
        """An algae hider: the empty cells of the 6 x 6 square around `cell`
        grow algae (at most `count`), which contaminated water eats."""
        properties = [("Type", "algaehider"), ("Filename", ALGAE_HIDER)]
        if count is not None:
            properties.append(("AlgaeCount", str(count)))
        return self.add(name, cell, properties)

    def rule(self, key, value):
        """A level property of the objects file ("WaterTurnsIntoMud", ...)."""
        self.level_properties.append((key, str(value)))
        return self

    def cave(self, name, cell, kind="empty"):
        """A mystery cave, 4 x 4 cells around the corner at `cell`: it looks
        like the rock around it until fluid reaches one of the level's caves.
        "empty" hollows the cells under it, "dirt" makes them soil."""
        return self.add(name, cell, [("Type", "mysterycave"), ("Filename", CAVE[kind])])


class Level(DeviceParts, PackThreeObjects):
    """One level: its map, its objects and the solution that wins it."""

    def __init__(self, name, about, solution, stars=3, frames=900, room=True, goal_preset="Tobbel"):
        self.name = name
        self.about = about.strip()
        self.solution_about = solution.strip()
        self.stars = stars
        self.frames = frames
        self.goal_preset = goal_preset
        self.grid = [["."] * WIDTH for _ in range(HEIGHT)]
        self.objects = []
        self.events = []
        self.goal_items = 0
        self.collectible_id = None
        self.level_properties = []
        if room:
            self.room()

    # --- the map -------------------------------------------------------------

    def fill(self, x0, y0, x1, y1, cell):
        """Fills the cells from (x0, y0) to (x1, y1), both corners included."""
        for y in range(max(0, y0), min(HEIGHT - 1, y1) + 1):
            for x in range(max(0, x0), min(WIDTH - 1, x1) + 1):
                self.grid[y][x] = cell
        return self

    def disc(self, cx, cy, r, cell):
        """A round patch of cells of radius r around (cx, cy)."""
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.fill(x, y, x, y, cell)
        return self

    def slope(self, x0, y0, x1, y1, thickness=3, cell="R"):
        """A straight band from (x0, y0) to (x1, y1), `thickness` cells deep."""
        steps = max(1, abs(x1 - x0))
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i // steps
            y = y0 + (y1 - y0) * i // steps
            self.fill(x, y, x, y + thickness - 1, cell)
        return self

    def pool(self, x0, x1, y0, y1, fluid="w", walls=True):
        """A pool of fluid, held by rock walls four cells wide on both sides."""
        if walls:
            self.fill(x0 - 4, y0 - 6, x0 - 1, y1, "R")
            self.fill(x1 + 1, y0 - 6, x1 + 4, y1, "R")
        return self.fill(x0, y0, x1, y1, fluid)

    def soil(self, y0, y1, x0=0, x1=WIDTH - 1):
        return self.fill(x0, y0, x1, y1, "#")

    def funnel(self, top=80, rows=12, opening=(28, 51)):
        """Rock slopes that bring what falls on either side to the middle."""
        for i in range(rows):
            self.fill(20, top + i, opening[0] + i - 1, top + i, "R")
            self.fill(opening[1] - i + 1, top + i, WIDTH - 1, top + i, "R")
        return self

    def chute(self, x, top, rows=6):
        """A small rock funnel that gathers what falls near column x into a
        stream two cells wide at x, from row `top` down."""
        for i in range(rows):
            self.fill(x - 10 + i, top + i, x - 2, top + i, "R")
            self.fill(x + 1, top + i, x + 9 - i, top + i, "R")
        return self

    def room(self):
        """The character's room in the lower left corner, the rock floor and
        the wall on the right that keep fluid in the level."""
        self.fill(0, 96, 19, HEIGHT - 1, "R")
        self.fill(2, 99, 17, 109, "G")
        self.fill(20, 110, WIDTH - 1, HEIGHT - 1, "R")
        self.fill(WIDTH - 3, 96, WIDTH - 1, 109, "R")

    # --- objects -------------------------------------------------------------

    def add(self, name, cell, properties):
        self.objects.append((name, cell, properties))
        return self

    def goal(self, cell, out=(9, 100)):
        """The inlet at `cell` that feeds the goal spout in the room."""
        self.add("goal", cell, [("Type", "spout"), ("Filename", INLET), ("Goal", "1"),
                                ("GoalPreset", self.goal_preset), ("ConnectedSpout0", "out")])
        return self.add("out", out, [("Type", "spout"), ("Filename", GOAL_SPOUT)])

    def star(self, cell, definition=STAR):
        self.goal_items += 1
        return self.add("star%d" % self.goal_items, cell, [("Type", "star"), ("Filename", definition)])

    def spout(self, name, cell, fluid="water", particles=None, per_second=None):
        properties = [("Type", "spout"), ("Filename", SPOUT), ("FluidType", fluid)]
        if particles is not None:
            properties.append(("NumberParticles", str(particles)))
        if per_second is not None:
            properties.append(("ParticlesPerSecond", str(per_second)))
        return self.add(name, cell, properties)

    def floater(self, name, cell):
        return self.add(name, cell, [("Type", "floater"), ("Filename", FLOATER)])

    def balloon(self, name, cell, spout):
        """A water balloon hanging on the spout that fills it."""
        return self.add(name, cell, [("Type", "waterballoon"), ("Filename", BALLOON), ("ConnectedSpout", spout)])

    # --- the solution --------------------------------------------------------

    def dig(self, frame, *cells, finger=1):
        """A stroke through the cells, one cell a frame; returns its last frame."""
        points = []
        for (ax, ay), (bx, by) in zip(cells, cells[1:]):
            steps = max(abs(bx - ax), abs(by - ay), 1)
            points += [(ax + (bx - ax) * i / steps, ay + (by - ay) * i / steps) for i in range(steps)]
        points.append(cells[-1])
        at = lambda p: "%d %d" % (round(4 * p[0] + 2), round(4 * p[1] + 2))
        self.events.append((frame, "down %d %s" % (finger, at(points[0]))))
        for point in points[1:]:
            frame += 1
            self.events.append((frame, "move %d %s" % (finger, at(point))))
        frame += 1
        self.events.append((frame, "up %d %s" % (finger, at(points[-1]))))
        return frame

    def tap(self, frame, cell, finger=1):
        x, y = round(4 * cell[0] + 2), round(4 * cell[1] + 2)
        self.events.append((frame, "down %d %d %d" % (finger, x, y)))
        self.events.append((frame + 2, "up %d %d %d" % (finger, x, y)))
        return frame + 2

    def tilt(self, frame, x, y, z=0.0):
        self.events.append((frame, "tilt %g %g %g" % (x, y, z)))

    # --- files ---------------------------------------------------------------

    def map_text(self):
        lines = ["; " + line if line else ";" for line in self.about.split("\n")]
        return "\n".join(lines) + "\n" + "".join("".join(row) + "\n" for row in self.grid)

    def objects_text(self):
        out = ['<?xml version="1.0"?>', "<Objects>"]
        if self.level_properties:
            out.append("  <Properties>")
            out += ['    <Property name="%s" value="%s"/>' % p for p in self.level_properties]
            out.append("  </Properties>")
        for name, (x, y), properties in self.objects:
            out.append('  <Object name="%s">' % name)
            out.append('    <GridLocation value="%d,%d"/>' % (x, y))
            out.append("    <Properties>")
            out += ['      <Property name="%s" value="%s"/>' % p for p in properties]
            out.append("    </Properties>")
            out.append("  </Object>")
        out.append("</Objects>")
        return "\n".join(out) + "\n"

    def solution_text(self):
        lines = ["# %s: %s" % (self.name, self.solution_about.replace("\n", "\n# "))]
        outcome = "won, stars %d of %d" % (self.stars, min(self.goal_items, 3))
        if self.collectible_id is not None:
            outcome += ", collectible %s" % self.collectible_id
        lines.append("# outcome: " + outcome)
        lines.append("points 320 480")
        lines += ["%d %s" % event for event in sorted(self.events, key=lambda event: event[0])]
        lines.append("%d quit" % self.frames)
        return "\n".join(lines) + "\n"

    def write(self, levels, solutions):
        with open(os.path.join(levels, self.name + ".txt"), "w") as out:
            out.write(self.map_text())
        with open(os.path.join(levels, self.name + ".xml"), "w") as out:
            out.write(self.objects_text())
        if self.events:
            with open(os.path.join(solutions, self.name + ".txt"), "w") as out:
                out.write(self.solution_text())


def all_levels():
    import pack_one
    import pack_two
    import pack_three
    import special
    import gallery

    return pack_one.levels() + pack_two.levels() + pack_three.levels() + special.levels() + gallery.levels()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    levels = os.path.join(root, "content", "Levels")
    solutions = os.path.join(root, "tests", "levels", "solutions")
    os.makedirs(solutions, exist_ok=True)
    names = set()
    for level in all_levels():
        assert level.name not in names, "two levels named " + level.name
        names.add(level.name)
        level.write(levels, solutions)


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
