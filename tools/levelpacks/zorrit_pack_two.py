"""The sibling's third pack, "LP_TWO": temperature rays and mirrors, the
converter, grates and floaters, the devices combined, then a fan and a
pipe."""

from zorrit_levels import Pack, ZorritLevel
from zorrit_pack_intro import standard
from zorrit_pack_one import steam_ceiling


def basin(level, x0=24, x1=56, top=66, bottom=89):
    """A rock basin with a pool of water in it."""
    level.fill(x0 - 4, bottom + 1, x1 + 4, bottom + 4, "R").fill(x0 - 4, top - 4, x0 - 1, bottom + 4, "R")
    return level.fill(x1 + 1, top - 4, x1 + 4, bottom + 4, "R").fill(x0, top, x1, bottom, "w")


def shaft(level, x, top, bottom):
    """Rock walls either side of a shaft two cells wide at column x, so a
    grate across it holds what it should."""
    return level.fill(x - 4, top, x - 2, bottom, "R").fill(x + 1, top, x + 3, bottom, "R")


def levels():
    out = []

    level = ZorritLevel("zt_hot_ray", "ZT_HOT_RAY", """
Hot ray: a ray's beam boils the pool at once, but the steam is shut in under
a dirt lid. Dig it a way up past its seeds to the drain in the ceiling.
Something shines in the dirt on the way.""",
                        "one stroke up through the lid over the pool and the treasure.")
    steam_ceiling(level, drain=(30, 10))
    basin(level)
    level.soil(36, 58, 2, 77).fill(24, 52, 56, 61, ".").ray("ray", (52, 56), touch=False)
    level.seed((30, 30), "steam").seed((30, 22), "steam").seed((30, 15), "steam")
    level.collectible("valve", (30, 42), "COL_VALVE")
    level.dig(30, (30, 54), (30, 32))
    level.recorded(354, 263)
    out.append(level)

    level = ZorritLevel("zt_touch_ray", "ZT_TOUCH_RAY", """
Touch ray: this ray waits for a tap. Open the way up first, then tap the ray
and the pool boils up past the seeds.""", "one stroke up through the lid, then a tap on the ray.")
    steam_ceiling(level, drain=(30, 10))
    basin(level)
    level.soil(36, 58, 2, 77).fill(24, 52, 56, 61, ".").ray("ray", (52, 56), touch=True)
    level.seed((30, 30), "steam").seed((30, 22), "steam").seed((30, 15), "steam")
    level.dig(30, (30, 54), (30, 32))
    level.tap(90, (52, 56))
    level.recorded(443, 395)
    out.append(level)

    level = ZorritLevel("zt_mirror", "ZT_MIRROR", """
Mirror: the ray shoots sideways; a mirror turns its beam down onto the pool.
The steam waits under the dirt for its way up, beside a buried treasure.""",
                        "two strokes up side by side through the lid and the treasure.")
    steam_ceiling(level, drain=(30, 10))
    basin(level)
    level.soil(36, 50, 2, 77).fill(8, 51, 72, 61, ".")
    level.ray("ray", (12, 56), degrees=0, touch=False).mirror("mirror", (40, 56), -45)
    level.seed((30, 30), "steam").seed((30, 22), "steam").seed((30, 15), "steam")
    level.collectible("gauge", (30, 42), "COL_GAUGE")
    level.dig(30, (28, 48), (28, 32))
    level.dig(60, (32, 48), (32, 32))
    level.recorded(340, 267)
    out.append(level)

    level = ZorritLevel("zt_converter", "ZT_CONVERTER", """
Converter: the spout low down pours what the converter shows. Water is no
good to this generator: tap the converter round to steam and dig the steam a
way up. Something shines in the dirt on the way.""",
                        "a tap on the converter, then one stroke up through the dirt and the treasure.")
    steam_ceiling(level)
    level.soil(60, 80, 2, 77).fill(30, 100, 50, 115, "R").fill(34, 96, 46, 99, ".")
    level.spout("breath", (40, 98), fluid="water", per_second=20, angle=180, converter="dial")
    level.converter("dial", (20, 100), fluids=("water", "steam"))
    level.seed((40, 50), "steam").seed((40, 38), "steam").seed((40, 26), "steam")
    level.collectible("gear", (40, 76), "COL_GEAR")
    level.tap(30, (20, 100))
    level.dig(60, (40, 92), (40, 56))
    level.recorded(674, 527)
    out.append(level)

    level = ZorritLevel("zt_grate", "ZT_GRATE", """
Grate: water and black ooze lie side by side, and a rock chute below brings
whatever falls to one shaft. The grate across the shaft holds the ooze back
and lets the water through, but ooze on it stops the water too: let the
water down first.""", "a stroke down under the water, later one under the ooze.", stars=2)
    standard(level)
    level.soil(30, 50, 2, 77).fill(38, 10, 41, 29, "R")
    level.fill(6, 14, 36, 28, "w").fill(44, 14, 74, 28, "o")
    shaft(level.chute(40, 60, rows=8), 40, 68, 78).grate("grate", (40, 72))
    level.seed((40, 84)).seed((40, 94))
    level.dig(30, (35, 28), (35, 54))
    level.dig(240, (45, 28), (45, 54))
    level.recorded(267, 191)
    out.append(level)

    level = ZorritLevel("zt_float", "ZT_FLOAT", """
Floater: a float rides on the pool. Dig under the water and it comes down
with the pool and settles on the dirt.""", "one stroke down under the water.")
    standard(level, drain=(24, 104), generator=(44, 96), portal=(62, 106))
    level.soil(30, 60, 2, 77).fill(38, 10, 41, 29, "R")
    level.fill(6, 14, 36, 28, "w").floater("float", (20, 12))
    level.seed((24, 70)).seed((24, 80)).seed((24, 90))
    level.dig(30, (24, 28), (24, 64))
    level.recorded(275, 280)
    out.append(level)

    level = ZorritLevel("zt_cold_ray", "ZT_COLD_RAY", """
Cold ray: steam is no good to this generator, but the cold ray turns the
steam pocket to water. Tap the ray, then dig the water a way down.""",
                        "a tap on the ray, then one stroke down from the pocket.")
    standard(level)
    level.soil(12, 60, 2, 77).fill(24, 14, 56, 30, "s").ray("ray", (12, 22), temperature="cold", degrees=0)
    level.fill(9, 18, 23, 26, ".")
    level.seed((40, 70)).seed((40, 80)).seed((40, 90))
    level.tap(30, (12, 22))
    level.dig(90, (40, 31), (40, 64))
    level.recorded(304, 251)
    out.append(level)

    level = ZorritLevel("zt_all_together", "ZT_ALL_TOGETHER", """
All together: a touch ray shoots sideways at a mirror over the pool, and the
steam it makes is shut in under the dirt, beside a buried treasure. Open
the way up, then tap the ray.""",
                        "two strokes up side by side through the lid and the treasure, then a tap on the ray.")
    steam_ceiling(level, drain=(30, 10))
    basin(level)
    level.soil(36, 50, 2, 77).fill(8, 51, 72, 61, ".")
    level.ray("ray", (12, 56), degrees=0, touch=True).mirror("mirror", (40, 56), -45)
    level.seed((30, 30), "steam").seed((30, 22), "steam").seed((30, 15), "steam")
    level.collectible("ticket", (30, 42), "COL_TICKET")
    level.dig(30, (28, 48), (28, 32))
    level.dig(60, (32, 48), (32, 32))
    level.tap(100, (12, 56))
    level.recorded(490, 419)
    out.append(level)
    level = ZorritLevel("zt_fan", "ZT_FAN", """
Fan: the drain lies beyond a rock wall. A fan beside the way down blows what
falls past its mouth over the wall, where the seeds wait in a hollow before
the drain; dig the water down in front of the fan.""",
                        "one stroke down under the water, past the fan's mouth.")
    level.floor()
    doors = level.portal("portal", (26, 6))
    level.generator("gen", (10, 7), doors=doors)
    level.drain("drain", (72, 113), ["gen"])
    level.tube((74, 6), (74, 112))
    # Thick rock: the blown water is fast, and the hollow must hold it
    # until the seeds are full.
    level.soil(30, 50, 2, 77).fill(6, 14, 30, 28, "w").fill(36, 100, 39, 115, "R").fill(58, 113, 63, 115, "R")
    level.fan("fan", (14, 54), angle=-90)
    level.seed((44, 112)).seed((50, 112)).seed((55, 112))
    level.dig(30, (18, 28), (18, 54))
    level.recorded(623, 427)
    out.append(level)
    level = ZorritLevel("zt_pipe", "ZT_PIPE", """
Pipe: a rock wall parts the pool from the drain. Dig the water down into the
inlet on the floor: the pipe carries what it swallows under the rock and up
the far side, where it pours out past the seeds into the drain.""",
                        "one stroke down under the water, over the inlet.")
    level.floor()
    doors = level.portal("portal", (46, 70))
    level.generator("gen", (66, 90), doors=doors)
    level.drain("drain", (60, 104), ["gen"])
    level.cup(60, 105, half=6, depth=4)
    level.tube((74, 6), (74, 112))
    level.soil(30, 50, 2, 77).fill(6, 14, 30, 28, "w").fill(36, 51, 39, 115, "R")
    level.drain("inlet", (18, 113), spouts=["outlet"])
    level.spout("outlet", (60, 58), particles=0)
    level.pipe("pipe", (18, 117), [(0, 0), (52, 0), (52, 59), (45, 59)])
    level.seed((60, 72)).seed((60, 82)).seed((60, 92))
    level.dig(30, (18, 28), (18, 54))
    level.recorded(669, 409)
    out.append(level)
    # The order a player meets them in: the float first, then the rays,
    # the converter, the grate and the devices together; the fan and the
    # pipe came later and follow them, so the earlier levels keep their IDs.
    order = ["zt_float", "zt_hot_ray", "zt_touch_ray", "zt_mirror", "zt_cold_ray", "zt_converter", "zt_grate",
             "zt_all_together", "zt_fan", "zt_pipe"]
    by_name = {level.name: level for level in out}
    assert sorted(order) == sorted(by_name), "the order names every level once"
    return [by_name[name] for name in order]


def pack():
    return Pack("LP_TWO", 300, levels(), unlocked_first=True)
