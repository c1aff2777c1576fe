"""The sibling's bonus levels ("LP_BONUS": a balloon carried home into a vacuum
tube), its secret level ("LP_SECRET") and the credits' level, which has no
pack."""

from zorrit_levels import Pack, ZorritLevel


def bonus_levels():
    out = []

    level = ZorritLevel("zb_rising", "ZB_RISING", """
Bonus, rising: a balloon full of steam waits under the dirt. Dig it a wide
shaft and it floats up into the vacuum tube.""", "three fingers down side by side at once, down to the balloon.",
                        stars=0)
    level.bonus().floor()
    level.soil(40, 80, 2, 77).balloon("balloon", (40, 90)).vacuum_tube("tube", (40, 16), angle=180)
    # Three fingers side by side at once, from the top down: the balloon
    # comes free into the whole width.
    for finger, x in enumerate((36, 40, 44), start=1):
        level.dig(30, (x, 38), (x, 82), finger=finger)
    level.recorded(356, 0)
    out.append(level)

    level = ZorritLevel("zb_slant", "ZB_SLANT", """
Bonus, slant: the balloon waits low on the left, the vacuum tube high in the
middle. Dig a wide slanting shaft and the balloon slides up it.""",
                        "three slanting strokes side by side from over the balloon up to the right.", stars=0)
    level.bonus().floor()
    level.soil(36, 84, 2, 77).fill(12, 86, 28, 96, ".").balloon("balloon", (20, 92))
    level.vacuum_tube("tube", (40, 14), angle=180)
    for n, dx in enumerate((-4, 0, 4)):
        level.dig(30 + 70 * n, (20 + dx, 84), (20 + dx, 76), (40 + dx, 52), (40 + dx, 30))
    level.recorded(401, 0)
    out.append(level)

    level = ZorritLevel("zb_ledges", "ZB_LEDGES", """
Bonus, ledges: rock ledges hang over the balloon. Dig the shaft between them,
wide enough for the balloon.""", "three strokes up side by side between the ledges.", stars=0)
    level.bonus().floor()
    level.soil(30, 84, 2, 77).fill(2, 44, 33, 48, "R").fill(47, 60, 77, 64, "R")
    level.fill(30, 86, 50, 96, ".").balloon("balloon", (40, 92)).vacuum_tube("tube", (40, 12), angle=180)
    for n, x in enumerate((36, 40, 44)):
        level.dig(30 + 60 * n, (x, 84), (x, 26))
    level.recorded(378, 0)
    out.append(level)
    return out


def secret_levels():
    out = []
    level = ZorritLevel("zs_hidden_spring", "ZS_HIDDEN_SPRING", """
Hidden spring: deep under the dirt lies a pool of water, and steam waits
below it in the rock. Free both, each to its own door.""",
                        "a stroke down under the pool, then one up from the steam pocket.")
    level.floor()
    doors = level.portal("portal", (40, 106), doors=2)
    level.generator("gen_water", (28, 94), fluids=("water",), doors=[doors[0]])
    level.generator("gen_steam", (52, 94), fluids=("steam",), doors=[doors[1]])
    level.tube((74, 14), (74, 112))
    level.fill(2, 2, 77, 8, "R").drain("drain_steam", (60, 10), ["gen_steam"], angle=180)
    level.soil(16, 60, 2, 38).fill(8, 20, 32, 34, "w")
    level.drain("drain_water", (20, 104), ["gen_water"]).cup(20, 105, half=6, depth=4)
    level.seed((20, 70)).seed((20, 82))
    level.soil(40, 90, 42, 77).fill(50, 80, 70, 88, "s")
    level.seed((60, 30), "steam")
    level.dig(30, (20, 34), (20, 64))
    level.dig(90, (60, 78), (60, 36))
    level.recorded(569, 335)
    out.append(level)
    return out


def loose_levels():
    """Levels of no pack: the credits' button plays "s1_water_level"."""
    level = ZorritLevel("s1_water_level", "S1_WATER_LEVEL", """
Water level, the credits' own: a wide pool rests on a band of dirt over
three star seeds. Dig through the middle and it pours past them into the
drain.""", "one stroke down through the middle of the dirt.")
    level.floor()
    doors = level.portal("portal", (66, 106))
    level.generator("gen", (62, 90), doors=doors)
    level.drain("drain", (40, 104), ["gen"]).cup(40, 105, half=6, depth=4)
    level.tube((74, 6), (74, 112))
    level.soil(20, 32, 2, 77).fill(6, 10, 73, 19, "w")
    level.seed((40, 46)).seed((40, 60)).seed((40, 74))
    level.dig(30, (40, 16), (40, 36))
    level.recorded(300, 200)
    return [level]


def packs():
    return [Pack("LP_BONUS", 900, bonus_levels(), unlocked_first=False, bonus=True),
            Pack("LP_SECRET", 1000, secret_levels(), unlocked_first=False)]
