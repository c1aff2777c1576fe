"""The sibling's first pack, "LP_QJX_AMORINE", the one the boot opens: digging,
water and steam, drains, generators, portal doors and star seeds, one idea at
a time."""

from zorrit_levels import Pack, ZorritLevel


def standard(level, drain=(40, 104), generator=(62, 90), portal=(66, 106), fluids=("water",)):
    """The usual furniture: floor, a drain in a rock cup feeding one
    generator that opens the portal's door, and the hero's tube."""
    level.floor()
    doors = level.portal("portal", portal)
    level.generator("gen", generator, fluids=fluids, doors=doors)
    level.drain("drain", drain, ["gen"])
    level.cup(drain[0], drain[1] + 1, half=6, depth=4)
    level.tube((74, 6), (74, 112))
    return level


def levels():
    out = []

    level = ZorritLevel("zq_first_dig", "ZQ_FIRST_DIG", """
First dig: water pours onto a band of dirt. Dig through it and the water
falls past three star seeds into the drain.""", "one stroke straight down through the dirt under the spout.")
    standard(level)
    level.soil(24, 36, 2, 77)
    level.spout("pour", (40, 6), per_second=12)
    level.seed((40, 50)).seed((40, 64)).seed((40, 78))
    level.dig(30, (40, 20), (40, 40))
    level.recorded(265, 174)
    out.append(level)

    level = ZorritLevel("zq_held_pool", "ZQ_HELD_POOL", """
Held water: a pool rests in a bowl of dirt and no spout pours. Dig a hole in
the bowl's floor and the pool drains past the seeds.""", "one stroke down through the bowl's floor.")
    standard(level)
    level.soil(14, 56, 2, 77).fill(12, 16, 67, 42, "w")
    level.seed((40, 64)).seed((40, 74)).seed((40, 84))
    level.dig(30, (40, 40), (40, 60))
    level.recorded(167, 143)
    out.append(level)

    level = ZorritLevel("zq_around_rock", "ZQ_AROUND_ROCK", """
Around the rock: a rock slab lies under the spout, deep in the dirt. Dig down
to it, along its top and down past its end into the rock basin where the
seeds wait; the water fills the basin, then spills over its low wall into the
way down to the drain.""", "one stroke down, along the slab and down into the basin, then one down from the wall.")
    standard(level, drain=(70, 104), generator=(24, 90), portal=(20, 106))
    level.soil(20, 94, 2, 77).fill(22, 40, 52, 43, "R")
    level.spout("pour", (40, 6), per_second=12)
    for y in (56, 70):
        level.fill(56, y - 4, 64, y + 4, ".")
    # The basin fills round the seeds before any water spills on to the
    # drain, so the stars come well before the win however the water falls.
    level.fill(53, 89, 67, 90, "R").fill(53, 76, 54, 90, "R").fill(66, 84, 67, 90, "R")
    level.fill(55, 76, 66, 83, ".").fill(55, 84, 65, 88, ".")
    for x in (57, 60, 63):
        level.seed((x, 87))
    level.dig(30, (40, 18), (40, 34), (60, 38), (60, 80))
    level.dig(130, (70, 80), (70, 98))
    level.recorded(681, 375)
    out.append(level)

    level = ZorritLevel("zq_two_portals", "ZQ_TWO_PORTALS", """
Two portals: each portal has its own generator and drain. One pool above
feeds both: dig a way down on each side of the rock ridge.""", "a stroke down on each side of the ridge.")
    level.floor()
    left = level.portal("portal_left", (10, 106))
    right = level.portal("portal_right", (70, 106))
    level.generator("gen_left", (10, 88), doors=left)
    level.generator("gen_right", (70, 88), doors=right)
    level.tube((40, 4), (40, 112))
    level.soil(12, 50, 2, 77).fill(14, 14, 65, 34, "w").fill(38, 36, 42, 112, "R")
    level.drain("drain_left", (26, 104), ["gen_left"]).cup(26, 105, half=6, depth=4)
    level.drain("drain_right", (54, 104), ["gen_right"]).cup(54, 105, half=6, depth=4)
    level.seed((26, 62)).seed((54, 62)).seed((26, 80))
    level.dig(30, (26, 33), (26, 54))
    level.dig(60, (54, 33), (54, 54))
    level.recorded(233, 149)
    out.append(level)

    level = ZorritLevel("zq_steam_rises", "ZQ_STEAM_RISES", """
Steam rises: a spout low down breathes steam, and the drain hangs in the rock
ceiling. Dig up through the dirt and the steam climbs past the seeds, which
drink steam here.""", "one stroke up through the dirt over the steam spout.")
    level.floor()
    level.fill(2, 2, 77, 8, "R")
    doors = level.portal("portal", (66, 106))
    level.generator("gen", (62, 90), fluids=("steam",), doors=doors)
    level.drain("drain", (40, 10), ["gen"], angle=180)
    level.tube((74, 14), (74, 112))
    level.soil(60, 80, 2, 77).fill(30, 100, 50, 115, "R").fill(34, 96, 46, 99, ".")
    level.spout("breath", (40, 98), fluid="steam", per_second=20, angle=180)
    level.seed((40, 50), "steam").seed((40, 38), "steam").seed((40, 26), "steam")
    level.dig(30, (40, 92), (40, 56))
    level.recorded(663, 499)
    out.append(level)

    level = ZorritLevel("zq_two_doors", "ZQ_TWO_DOORS", """
Two doors: the portal has two doors, one for water and one for steam. Free
the water on the left and the steam on the right, each to its own drain.""",
                        "a stroke down under the water, then one up over the steam.")
    level.floor()
    doors = level.portal("portal", (40, 106), doors=2)
    level.generator("gen_water", (30, 92), fluids=("water",), doors=[doors[0]])
    level.generator("gen_steam", (50, 92), fluids=("steam",), doors=[doors[1]])
    level.tube((74, 14), (74, 112))
    # Water above on the left falls to a drain on the left floor.
    level.fill(40, 2, 41, 112, "R")
    level.soil(20, 40, 2, 39).spout("pour", (20, 6), per_second=12)
    level.drain("drain_water", (20, 104), ["gen_water"]).cup(20, 105, half=6, depth=4)
    level.seed((20, 60)).seed((20, 72))
    # Steam below on the right rises to a drain in the ceiling.
    level.fill(42, 2, 77, 8, "R").drain("drain_steam", (60, 10), ["gen_steam"], angle=180)
    level.soil(50, 80, 42, 77).spout("breath", (60, 98), fluid="steam", per_second=12, angle=180)
    level.seed((60, 36), "steam")
    level.dig(30, (20, 18), (20, 44))
    level.dig(90, (60, 86), (60, 46))
    level.recorded(309, 194)
    out.append(level)

    level = ZorritLevel("zq_wet_and_dry", "ZQ_WET_AND_DRY", """
Wet and dry: the water's seeds wait on the left, and a seed that drinks steam
sits over a pocket of steam on the right. Water kills a steam seed and steam a
water seed: give each fluid its own way.""", "a stroke up from the pocket, then one down under the spout.")
    standard(level, drain=(20, 104), generator=(40, 96), portal=(58, 106))
    level.soil(20, 90, 2, 77).spout("pour", (20, 6), per_second=12)
    level.fill(16, 44, 24, 52, ".").fill(16, 62, 24, 70, ".")
    level.seed((20, 48)).seed((20, 66))
    level.fill(50, 70, 66, 84, "s").fill(54, 34, 62, 42, ".").seed((58, 38), "steam")
    level.dig(30, (58, 68), (58, 44))
    level.dig(80, (20, 16), (20, 94))
    level.recorded(301, 185)
    out.append(level)

    level = ZorritLevel("zq_long_way", "ZQ_LONG_WAY", """
The long way: rock ledges cross the dirt from both sides. Dig a zigzag from
ledge to ledge past a seed; a rock chute below gathers the water and drops it
past two more seeds to the drain.""", "one zigzag stroke round the ledges.")
    standard(level, drain=(22, 104), generator=(44, 96), portal=(62, 106))
    level.soil(14, 64, 2, 77)
    level.fill(2, 28, 50, 31, "R").fill(30, 46, 77, 49, "R").chute(22, 70)
    level.spout("pour", (20, 6), per_second=16)
    level.seed((58, 34)).seed((22, 84)).seed((22, 94))
    level.dig(30, (20, 12), (20, 18), (58, 24), (58, 40), (22, 44), (22, 68))
    level.recorded(730, 667)
    out.append(level)

    return out


def pack():
    return Pack("LP_QJX_AMORINE", 100, levels())
