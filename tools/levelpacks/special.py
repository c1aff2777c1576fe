"""The levels of the special packs: the bonus collection, the secret levels
(among them the credits level, the birthday level, the two levels the title's
hidden tunes lead to, the pack select's planets and the storyline hub's
hidden button), the mystery pack, the seasonal pack the title menu starts, the
dated pack, and the second character's first pack (contaminated water for the
second character's goal); the play screen's own level and the loading
screen's scene."""

from levelpacks import Level, STAR_POISON
from pack_one import pool_on_soil


def levels():
    out = []

    level = Level("bonus_01", """
Bonus collection: the pool on the right, a rock slab under the left.""",
                  "a shaft under the pool.")
    pool_on_soil(level, pool=(50, 72, 40, 55)).fill(20, 60, 44, 66, "R")
    level.goal((62, 107)).star((62, 84)).star((62, 92)).star((62, 99))
    level.dig(60, (62, 76), (62, 57))
    level.frames = 480
    out.append(level)

    level = Level("bonus_02", """
Second bonus: one pool over the soil and a shaft straight down to the room.""",
                  "one shaft under the pool.")
    pool_on_soil(level, pool=(30, 56, 44, 55))
    level.goal((43, 107)).star((43, 84)).star((43, 92)).star((43, 99))
    level.dig(60, (43, 76), (43, 57))
    level.frames = 540
    out.append(level)

    level = Level("secret_01", """
Secret: a deep pool on a thick band of soil, and a goal item under each end.""",
                  "a shaft at each end of the pool.")
    pool_on_soil(level, pool=(24, 60, 30, 50), soil=(51, 76))
    level.funnel()
    level.goal((40, 107)).star((30, 78)).star((56, 78)).star((40, 98))
    level.dig(60, (30, 77), (30, 52))
    level.dig(100, (56, 77), (56, 52))
    level.frames = 720
    out.append(level)

    level = Level("pr3", """
The credits level: one pool, one shaft, and the names roll after it.""",
                  "one shaft under the pool.")
    pool_on_soil(level, pool=(30, 56, 44, 55))
    level.goal((43, 107)).star((43, 84)).star((43, 92)).star((43, 99))
    level.dig(60, (43, 76), (43, 57))
    level.frames = 540
    out.append(level)

    level = Level("make_a_wish", """
The birthday level: a pool in the shape of a cake's tiers over the soil.""",
                  "one shaft under the cake.")
    level.soil(60, 75)
    level.fill(22, 40, 25, 59, "R").fill(58, 40, 61, 59, "R").fill(26, 48, 57, 59, "w")
    level.fill(34, 40, 49, 47, "w").fill(30, 36, 33, 47, "R").fill(50, 36, 53, 47, "R")
    level.goal((42, 107)).star((42, 84)).star((42, 92)).star((42, 99))
    level.dig(60, (42, 76), (42, 61))
    level.frames = 480
    out.append(level)

    level = Level("fist_full_of_nothing", """
The melody's reward: a narrow pool, hardly a handful of water, over the soil.""",
                  "one shaft under the pool.")
    pool_on_soil(level, pool=(28, 54, 44, 55))
    level.goal((41, 107)).star((41, 84)).star((41, 92)).star((41, 99))
    level.dig(60, (41, 76), (41, 57))
    level.frames = 540
    out.append(level)

    level = Level("super_c", """
The cheat's reward: a wide pool over the soil and the goal items in a column
straight under it.""",
                  "one shaft straight down under the middle of the pool.")
    pool_on_soil(level)
    level.goal((40, 107)).star((40, 82)).star((40, 90)).star((40, 98))
    level.dig(60, (40, 76), (40, 57))
    level.frames = 540
    out.append(level)

    level = Level("planets", """
The pack select's planets: round rocks float in the sky over two pools that
share one shaft.""",
                  "one shaft between the pools, then a cut into each.")
    for cx, cy, r in ((16, 14, 5), (46, 8, 3), (64, 24, 6), (30, 30, 2)):
        level.disc(cx, cy, r, "R")
    level.soil(56, 75).pool(22, 36, 44, 55).pool(46, 62, 44, 55)
    level.goal((41, 107)).star((41, 82)).star((41, 90)).star((41, 98))
    level.dig(60, (41, 76), (41, 57))
    level.dig(90, (34, 57), (41, 62))
    level.dig(120, (48, 57), (41, 62))
    level.frames = 600
    out.append(level)

    level = Level("hub_secret", """
The storyline hub's secret: the hidden button's reward, a small pool over the
soil with the goal items in a column under it.""",
                  "one shaft under the pool.")
    pool_on_soil(level, pool=(22, 46, 44, 55))
    level.goal((34, 107)).star((34, 84)).star((34, 92)).star((34, 99))
    level.dig(60, (34, 76), (34, 57))
    level.frames = 540
    out.append(level)

    level = Level("mystery_01", """
Mystery dig: a wide pool and three goal items: two under its ends, one over
the goal.""",
                  "shafts at both ends of the pool.")
    pool_on_soil(level, pool=(14, 66, 46, 55))
    level.funnel()
    level.goal((40, 107)).star((26, 77)).star((40, 96)).star((60, 77))
    # A cup round the inlet, as in three_04: on the bare floor the inlet
    # took only what fell on it, and the goal got 17 to 26 particles.
    level.basin(40, 107, half=7, depth=5)
    level.dig(60, (26, 76), (26, 57))
    level.dig(90, (60, 76), (60, 57))
    level.frames = 1200
    out.append(level)

    level = Level("mystery_02", """
Mystery volcano: lava sealed in a rock basin deep in the soil, far from the
water's way.""",
                  "a shaft under the pool, clear of the lava.")
    pool_on_soil(level, pool=(30, 62, 44, 55), soil=(56, 84))
    level.fill(56, 66, 79, 84, "R").fill(60, 68, 76, 80, "l")
    level.chute(42, 88).goal((42, 107)).star((42, 96)).star((42, 100)).star((42, 104))
    level.dig(60, (42, 85), (42, 57))
    level.frames = 600
    out.append(level)

    level = Level("seasonal_01", """
Seasonal: a pool over two bands of soil, with a goal item in the gap between
them.""",
                  "a shaft through each band, one under the other.")
    pool_on_soil(level, pool=(24, 44, 38, 49), soil=(50, 62))
    level.soil(70, 80, 22, 79)
    level.goal((34, 107)).star((34, 66)).star((34, 88)).star((34, 98))
    level.dig(60, (34, 63), (34, 51))
    level.dig(90, (34, 81), (34, 71))
    level.frames = 540
    out.append(level)

    level = Level("seasonal_02", """
Seasonal, the second day: two pools share one shaft between them.""",
                  "one shaft between the pools, then a cut into each.")
    level.soil(56, 75).pool(22, 36, 44, 55).pool(46, 62, 44, 55)
    level.goal((41, 107)).star((41, 82)).star((41, 90)).star((41, 98))
    level.dig(60, (41, 76), (41, 57))
    level.dig(90, (34, 57), (41, 62))
    level.dig(120, (48, 57), (41, 62))
    level.frames = 600
    out.append(level)

    level = Level("winter_01", """
Winter: a frozen-looking pool in a bowl of rock; the soil under it is thin.""",
                  "one shaft under the middle of the bowl.")
    level.soil(58, 70).fill(20, 44, 23, 57, "R").fill(60, 44, 63, 57, "R").fill(24, 48, 59, 57, "w")
    level.goal((40, 107)).star((40, 80)).star((40, 89)).star((40, 97))
    level.dig(60, (40, 71), (40, 59))
    level.frames = 540
    out.append(level)

    level = Level("winter_02", """
Winter, deep snow: a long way down through soil, with a rock slab to pass.""",
                  "a shaft beside the slab, the long way down.")
    pool_on_soil(level, pool=(26, 56, 36, 49), soil=(50, 88))
    level.fill(20, 64, 44, 70, "R")
    level.goal((50, 107)).star((50, 93)).star((50, 98)).star((50, 103))
    # A cell left of the goal items' middle: the stream then meets all
    # three squarely instead of brushing the lowest now and then.
    level.dig(60, (49, 89), (49, 51))
    level.frames = 840
    out.append(level)

    level = Level("vexley_01", """
Snack: contaminated water for the second character's goal.""",
                  "one shaft under the pool.", goal_preset="Vexley")
    pool_on_soil(level, fluid="p")
    level.goal((40, 107))
    for row in (84, 92, 99):
        level.star((40, row), STAR_POISON)
    level.dig(60, (40, 76), (40, 57))
    level.frames = 540
    out.append(level)

    level = Level("vexley_02", """
Feast: two pools of contaminated water.""",
                  "a shaft under each pool.", goal_preset="Vexley")
    level.soil(56, 75).pool(24, 37, 40, 55, "p").pool(46, 72, 40, 55, "p")
    level.funnel()
    level.goal((40, 107)).star((30, 78), STAR_POISON).star((60, 78), STAR_POISON).star((40, 98), STAR_POISON)
    level.dig(60, (30, 76), (30, 57))
    level.dig(90, (60, 76), (60, 57))
    level.frames = 720
    out.append(level)

    # The play screen's own level, opened when it is pushed without one.
    level = Level("test", """
The play screen's own level: one pool over the soil and the goal items in a
column under it.""",
                  "one shaft under the pool.")
    pool_on_soil(level, pool=(30, 56, 44, 55))
    level.goal((43, 107)).star((43, 84)).star((43, 92)).star((43, 99))
    level.dig(60, (43, 76), (43, 57))
    level.frames = 540
    out.append(level)

    # The challenges' bonus levels, opened by pages of three challenges.
    for name, text in (("vexley_bonus_01", "First challenge bonus"), ("vexley_bonus_02", "Second challenge bonus")):
        level = Level(name, """
%s: contaminated water poured into the second character's room.""" % text,
                      "one shaft under the pool.", goal_preset="Vexley")
        pool_on_soil(level, fluid="p")
        level.goal((40, 107))
        for row in (84, 92, 99):
            level.star((40, row), STAR_POISON)
        level.dig(60, (40, 76), (40, 57))
        level.frames = 540
        out.append(level)

    # The loading screen's scene, never played (no solution).
    level = Level("loading_screen", """
The loading screen's scene: a pool resting on soil, never played.""", "")
    pool_on_soil(level, pool=(20, 59, 40, 55))
    out.append(level)

    return out
