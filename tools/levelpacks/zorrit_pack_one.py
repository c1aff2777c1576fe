"""The sibling's second pack, "LP_ONE", where the hub and the main menu's Play
go on: black ooze and temperature (hot and cold ooze, icicles), bombs,
converters and a collectible."""

from zorrit_levels import Pack, ZorritLevel
from zorrit_pack_intro import standard


def steam_ceiling(level, generator=(62, 90), portal=(66, 106), drain=(40, 10)):
    """Floor, a rock ceiling with a drain for steam in it, a generator built
    for steam and the portal."""
    level.floor()
    level.fill(2, 2, 77, 8, "R")
    doors = level.portal("portal", portal)
    level.generator("gen", generator, fluids=("steam",), doors=doors)
    level.drain("drain", drain, ["gen"], angle=180)
    level.tube((74, 14), (74, 112))
    return level


def levels():
    out = []

    level = ZorritLevel("zo_black_ooze", "ZO_BLACK_OOZE", """
Black ooze: water and black ooze lie side by side on the dirt. Ooze in the
drain would wreck the generator: dig under the water only.""", "one stroke down under the water.")
    standard(level, drain=(24, 104), generator=(44, 96), portal=(62, 106))
    level.soil(30, 60, 2, 77).fill(38, 10, 41, 29, "R")
    level.fill(6, 14, 36, 28, "w").fill(44, 14, 74, 28, "o")
    level.seed((24, 70)).seed((24, 80)).seed((24, 90))
    level.dig(30, (24, 28), (24, 64))
    level.recorded(236, 218)
    out.append(level)

    level = ZorritLevel("zo_treasure", "ZO_TREASURE", """
Buried treasure: something shines in the dirt beside the water's way down.
Dig it out on the way.""", "one stroke down through the treasure and on under the spout.")
    standard(level)
    level.soil(24, 60, 2, 77).spout("pour", (40, 6), per_second=12)
    level.collectible("treasure", (40, 44), "COL_SHELL")
    level.seed((40, 70)).seed((40, 80)).seed((40, 90))
    level.dig(30, (40, 20), (40, 64))
    level.recorded(269, 174)
    out.append(level)

    level = ZorritLevel("zo_cold_snap", "ZO_COLD_SNAP", """
Cold snap: cold black ooze sits in a pocket near the water's way down. Water
it touches freezes: keep the ooze shut in.""", "one stroke down under the spout, clear of the pocket.")
    standard(level, drain=(20, 104), generator=(44, 96), portal=(62, 106))
    level.soil(20, 90, 2, 77).spout("pour", (20, 6), per_second=12)
    level.fill(34, 40, 50, 56, "c")
    level.seed((20, 50)).seed((20, 66)).seed((20, 80))
    level.dig(30, (20, 16), (20, 94))
    level.recorded(280, 178)
    out.append(level)

    level = ZorritLevel("zo_boil", "ZO_BOIL", """
Boil it: hot black ooze waits in a pocket over a pool of water. Let it fall
into the pool and the pool boils away as steam; open the way up and the steam
climbs past its seeds to the drain in the ceiling.""",
                        "a stroke down from the pocket to the pool, then one up from the pocket.")
    steam_ceiling(level)
    level.fill(20, 90, 60, 93, "R").fill(20, 66, 23, 93, "R").fill(57, 66, 60, 93, "R").fill(24, 74, 56, 89, "w")
    level.soil(38, 60, 2, 77).fill(34, 44, 46, 52, "h")
    level.seed((40, 30), "steam").seed((40, 22), "steam").seed((40, 15), "steam")
    level.dig(30, (40, 54), (40, 70))
    level.dig(120, (40, 44), (40, 34))
    level.recorded(583, 488)
    out.append(level)

    level = ZorritLevel("zo_hot_and_cold", "ZO_HOT_AND_COLD", """
Hot and cold: a pocket of hot ooze and a pocket of cold ooze lie over the
pool. Only heat makes steam: let the hot one in and keep the cold one shut.""",
                        "a stroke down from the hot pocket to the pool, then one up from it.")
    steam_ceiling(level, drain=(30, 10))
    level.fill(20, 90, 60, 93, "R").fill(20, 66, 23, 93, "R").fill(57, 66, 60, 93, "R").fill(24, 74, 56, 89, "w")
    level.soil(38, 60, 2, 77).fill(26, 44, 34, 52, "h").fill(48, 44, 56, 52, "c")
    level.seed((30, 30), "steam").seed((30, 22), "steam").seed((30, 15), "steam")
    level.dig(30, (30, 54), (30, 70))
    level.dig(120, (30, 44), (30, 34))
    level.recorded(547, 445)
    out.append(level)

    level = ZorritLevel("zo_bomb", "ZO_BOMB", """
Blast: a rock shelf holds a bomb. Dig the water down to it; the bomb blows a
hole in the shelf and the water falls on.""", "one stroke down through the dirt onto the bomb.")
    standard(level)
    level.soil(20, 51, 2, 77).fill(2, 52, 77, 58, "R").spout("pour", (40, 6), per_second=12)
    level.bomb("bomb", (40, 50), radius=6)
    level.seed((40, 70)).seed((40, 80)).seed((40, 90))
    level.dig(30, (40, 16), (40, 46))
    level.recorded(634, 453)
    out.append(level)

    level = ZorritLevel("zo_deep_treasure", "ZO_DEEP_TREASURE", """
Deep treasure: a treasure lies in the dirt over the bomb. Dig down through it
and on to the bomb; the blast opens the shelf for the water.""",
                        "one stroke down through the treasure onto the bomb.")
    standard(level, drain=(56, 104), generator=(30, 96), portal=(14, 106))
    level.soil(20, 51, 2, 77).fill(2, 52, 77, 58, "R").spout("pour", (56, 6), per_second=12)
    level.collectible("treasure", (56, 32), "COL_PEARL").bomb("bomb", (56, 50), radius=6)
    level.seed((56, 70)).seed((56, 80)).seed((56, 90))
    level.dig(30, (56, 16), (56, 46))
    level.recorded(341, 250)
    out.append(level)

    level = ZorritLevel("zo_mixing", "ZO_MIXING", """
Mixing: hot and cold black ooze wait side by side under a rock shelf that holds
the water. Where they meet they blow up: open the dirt between them and the
blast breaks the shelf. No seeds here: the flood is the reward.""", "one stroke through the dirt between the two pockets.", stars=0)
    standard(level, drain=(40, 106))
    level.fill(2, 52, 77, 58, "R").fill(10, 30, 70, 51, "w")
    level.fill(2, 59, 77, 80, "#").fill(30, 62, 38, 70, "h").fill(42, 62, 50, 70, "c")
    level.chute(40, 82)
    level.dig(30, (40, 62), (40, 72))
    level.recorded(194, 0)
    out.append(level)
    return out


def pack():
    return Pack("LP_ONE", 200, levels(), unlocked_first=True)
