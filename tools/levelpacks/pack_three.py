"""The third pack: soft bodies and water balloons first, then fans, icicles,
collectibles, dirty walls, algae and mystery caves one at a time, then
together."""

from levelpacks import Level
from pack_one import pool_on_soil


def levels():
    out = []

    level = Level("three_01", """
Rafts: a soft raft floats on the pool. It rides the water down the shaft and
squeezes through.""",
                  "one shaft under the middle of the pool.")
    pool_on_soil(level, pool=(20, 59, 44, 55))
    level.floater("raft", (28, 42))
    level.goal((40, 107)).star((40, 82)).star((40, 90)).star((40, 98))
    level.dig(60, (40, 76), (40, 57))
    level.frames = 540
    out.append(level)

    level = Level("three_02", """
Balloon: a spout fills a water balloon high above a pool. Tap it to let it go;
it drifts down onto the pool, where a second tap pops it and adds its water.
Then dig the pool a way down.""",
                  "a tap lets the balloon go, a tap pops it as it comes down over the pool's\n"
                  "right wall, then a shaft under the pool.")
    level.soil(50, 75).pool(28, 55, 42, 49)
    level.spout("tap", (64, 8), particles=20, per_second=30)
    level.balloon("balloon", (64, 12), "tap")
    level.goal((40, 107)).star((40, 84)).star((40, 92)).star((40, 99))
    level.tap(150, (65, 15))
    # Where the balloon drifts once on the water is up to the waves: pop it
    # while it still falls the same way every time.
    level.tap(200, (57, 30))
    level.dig(300, (40, 76), (40, 51))
    level.frames = 1020
    out.append(level)

    level = Level("three_03", """
Two rafts: two soft rafts ride a wide pool. Two shafts take the water down on
either side of the middle, and the funnel joins the streams.""",
                  "a shaft under each half of the pool.")
    pool_on_soil(level, pool=(22, 70, 44, 55))
    level.floater("raft1", (34, 42)).floater("raft2", (58, 42))
    # The funnel's neck as in three_05: six cells and a short chute, so
    # that no raft plugs it.
    level.funnel(rows=10)
    level.fill(33, 90, 36, 93, "R").fill(43, 90, 46, 93, "R")
    level.goal((40, 107)).star((30, 78)).star((60, 78)).star((40, 98))
    level.dig(60, (30, 76), (30, 57))
    level.dig(90, (60, 76), (60, 57))
    level.frames = 1140
    out.append(level)

    level = Level("three_04", """
Raft on mud: a raft floats on a pool of mud beside a pool of water. Only the
water may go down; left alone, the mud dries into soil.""",
                  "a shaft under the water pool.")
    level.soil(56, 75).pool(24, 37, 40, 55, "m").pool(46, 72, 40, 55)
    level.floater("raft", (30, 38))
    level.funnel()
    level.goal((40, 107)).star((60, 78)).star((40, 98))
    level.basin(40, 107, half=7, depth=5)
    level.dig(60, (60, 76), (60, 57))
    level.stars = 2
    level.frames = 780
    out.append(level)

    level = Level("three_05", """
Rafts in two pools: each small pool carries a raft; free both pools.""",
                  "a wide shaft under each pool, two strokes side by side.")
    level.soil(56, 75).pool(24, 37, 40, 55).pool(46, 72, 44, 55)
    level.floater("raft1", (30, 38)).floater("raft2", (64, 42))
    # A raft is four cells across: a neck two cells wide let one plug the
    # funnel now and then. This one is six wide, and a short chute under it
    # sends the stream straight down over the lowest goal item instead of
    # across it.
    level.funnel(rows=10)
    level.fill(33, 90, 36, 93, "R").fill(43, 90, 46, 93, "R")
    level.goal((40, 107)).star((30, 78)).star((60, 78)).star((40, 98))
    # A shaft one stroke wide lets a raft stick in it and turn the stream
    # aside from the goal item under it; two strokes let the raft through.
    level.dig(60, (28, 76), (28, 57))
    level.dig(85, (32, 76), (32, 57))
    level.dig(110, (58, 76), (58, 57))
    level.dig(135, (62, 76), (62, 57))
    level.frames = 900
    out.append(level)

    level = Level("three_06", """
Raft in the way: the raft floats right over the only place to dig. A shaft
wide enough for it lets the raft ride the water down and out of the way.""",
                  "two strokes side by side make one wide shaft.")
    pool_on_soil(level, pool=(26, 54, 44, 55)).fill(20, 60, 33, 75, "R").fill(47, 60, 79, 75, "R")
    level.floater("raft", (40, 42))
    level.goal((40, 107)).star((40, 84)).star((40, 92)).star((40, 99))
    level.dig(60, (37, 76), (37, 57))
    level.dig(85, (43, 76), (43, 57))
    level.frames = 660
    out.append(level)

    level = Level("three_07", """
Balloon and lava: the balloon drifts onto the pool as before, but lava waits
sealed deep in the soil on the right. Pop the balloon, then dig clear of the
lava.""",
                  "a tap lets the balloon go, a tap pops it as it comes down over the pool's\n"
                  "right wall, then a shaft under the pool, clear of the lava.")
    level.soil(50, 79).pool(28, 55, 42, 49)
    level.fill(58, 62, 79, 79, "R").fill(62, 64, 76, 76, "l")
    level.spout("tap", (64, 8), particles=20, per_second=30)
    level.balloon("balloon", (64, 12), "tap")
    level.goal((40, 107)).star((40, 86)).star((40, 93)).star((40, 100))
    level.tap(150, (65, 15))
    # Once on the water the balloon drifts where the waves take it, and a
    # balloon left whole can plug the shaft: pop it while it still falls
    # the same way every time.
    level.tap(200, (57, 30))
    level.dig(300, (41, 80), (41, 51))
    level.frames = 1140
    out.append(level)

    out += fans_and_friends()

    level = Level("three_bonus", """
Bonus: a raft on a pool over a rock slab; the way down is beside the slab.""",
                  "one shaft under the right half of the pool, clear of the slab.")
    pool_on_soil(level, pool=(36, 70, 44, 55)).fill(30, 60, 52, 66, "R")
    level.floater("raft", (46, 42))
    level.goal((60, 107)).star((60, 82)).star((60, 90)).star((60, 98))
    level.dig(60, (60, 76), (60, 57))
    level.frames = 600
    out.append(level)

    return out


def fans_and_friends():
    """Fans, icicles, collectibles, dirty walls, algae and mystery caves, one
    at a time, then together."""
    out = []

    level = Level("three_08", """
Fan: the shaft drops the water towards a pit walled off from the inlet. A
fan on the pit's side blows the falling stream over the wall.""",
                  "one shaft under the pool; the fan does the rest.")
    pool_on_soil(level, pool=(20, 59, 44, 55))
    level.fill(20, 84, 25, 109, "R").fill(38, 98, 42, 109, "R")
    level.fan("fan", (27, 94), angle=-90, force=100, reach=20, most=300)
    level.goal((52, 107)).star((33, 80)).star((41, 93)).star((50, 101))
    level.dig(60, (33, 76), (33, 57))
    level.frames = 900
    out.append(level)

    level = Level("three_09", """
Icicles: steam is sealed under a lid of soil. Let it out and it rises along
the sloping rock ceiling to the icicles at its top, which drip it back down
as water over the inlet.""",
                  "two strokes through the lid.")
    level.slope(24, 24, 79, 60).fill(20, 16, 23, 40, "R")
    level.fill(42, 88, 45, 109, "R").fill(63, 88, 66, 109, "R").fill(27, 102, 30, 109, "R")
    # Not all the steam finds the icicles, and what does only just filled
    # the goal: the pocket reaches the floor and the lid is thinner, and a
    # cup round the inlet keeps the drips that miss it.
    level.soil(88, 90, 42, 66).fill(46, 91, 62, 109, "s")
    # Both icicles drip over the goal items (one left of them only fed the
    # inlet).
    for i, x in enumerate((36, 38)):
        # Hung from the ceiling's underside, its top 1.5 cells above its middle.
        level.icicle("icicle%d" % i, (x, 24 + (x - 24) * 36 // 55 + 4), per_second=10)
    level.basin(36, 107, half=5, depth=3)
    level.goal((36, 107)).star((37, 58)).star((37, 70)).star((37, 82))
    # One stroke left part of the steam under the lid, and the icicles
    # dripped only just enough before the run ended; a second stroke lets
    # it all out, and the drips take their time.
    frame = level.dig(60, (48, 94), (60, 86))
    level.dig(frame + 5, (50, 95), (62, 88))
    level.frames = 1800
    out.append(level)

    level = Level("three_10", """
Treasure: something glints in the soil beside the way down. Dig it free
before or after the water; it is kept once found.""",
                  "a shaft under the pool, then a side stroke to the collectible.")
    pool_on_soil(level, pool=(24, 63, 44, 55))
    level.collectible("treasure", (28, 66), 0)
    level.goal((46, 107)).star((46, 82)).star((46, 90)).star((46, 98))
    level.dig(40, (46, 68), (28, 66))
    level.dig(70, (46, 76), (46, 57))
    level.frames = 600
    out.append(level)

    level = Level("three_11", """
Dirty wall: a wall of loose dirt stands between the pool and the inlet.
Water washes it away, but what touches it turns to mud, and mud must not
reach the inlet. Let the little pocket of water break the wall first; its mud
settles in the pit by the wall.""",
                  "a stroke under the pocket, then a shaft under the pool once the wall is gone.")
    level.soil(56, 75).pool(58, 74, 38, 55).fill(48, 64, 54, 69, "w")
    level.fill(44, 76, 47, 103, "R").fill(45, 110, 55, 115, ".").fill(24, 110, 36, 113, ".")
    level.dirty_wall("wall", (46, 109)).rule("WaterTurnsIntoMud", 0)
    level.goal((30, 111)).star((66, 84)).star((66, 96)).star((39, 107))
    level.dig(40, (51, 76), (51, 70))
    level.dig(260, (66, 76), (66, 57))
    level.frames = 900
    out.append(level)

    level = Level("three_12", """
Algae: a plug of algae chokes the only way down. Water cannot pass it, and
water that touches bad water turns bad. Let the bad water down first: it eats
the algae and the algae take it in. Then the clean water.""",
                  "a shaft under the bad water, then one under the clean water once the plug is gone.")
    level.soil(56, 75).pool(24, 40, 44, 55).pool(50, 62, 48, 55, "p")
    level.slope(20, 79, 36, 87, thickness=4).slope(43, 87, 79, 76, thickness=4)
    level.fill(20, 87, 37, 94, "R").fill(43, 87, 79, 94, "R")
    level.algae("algae", (40, 90), count=20)
    level.basin(40, 108, half=7, depth=6)
    level.goal((40, 107)).star((32, 80)).star((41, 96)).star((41, 102))
    level.dig(40, (56, 76), (56, 57))
    # The clean water waits until the bad water has done its work on the
    # plug: let down at frame 300, the goal got 12 to 23 particles, or went
    # bad, depending on how the fluid step rounded.
    level.dig(550, (32, 76), (32, 57))
    level.frames = 1200
    out.append(level)

    level = Level("three_13", """
Mystery cave: a thick slab of rock lies between the water and the inlet, but
something sparkles on it. Part of the slab is only a picture of rock: once
water reaches it, the hollow behind shows.""",
                  "one shaft under the pool, above the sparkles.")
    pool_on_soil(level, pool=(24, 63, 44, 55))
    level.fill(20, 80, 79, 97, "R")
    for i, y in enumerate((82, 86, 90, 94, 98)):
        level.cave("cave%d" % i, (44, y))
    level.cave("sparkle", (44, 79), "sparkle")
    level.goal((44, 107)).star((44, 78)).star((44, 88)).star((44, 101))
    level.dig(60, (44, 76), (44, 57))
    level.frames = 420
    out.append(level)

    level = Level("three_14", """
Windy treasure: a raft rides the pool, a treasure hides in the soil beside
the shaft, and a fan on the far wall blows the falling water over the wall
to the inlet.""",
                  "a stroke to the treasure, then a shaft under the pool.")
    pool_on_soil(level, pool=(34, 70, 44, 55))
    level.floater("raft", (52, 42))
    level.collectible("treasure", (42, 66), 1)
    level.fill(61, 84, 79, 109, "R").fill(44, 98, 48, 109, "R")
    level.fan("fan", (59, 94), angle=90, force=100, reach=20, most=300)
    # The middle goal item hangs in the blown stream, not above it, where
    # the water only brushed it now and then.
    level.goal((34, 107)).star((53, 80)).star((47, 93)).star((38, 99))
    level.dig(40, (53, 70), (42, 66))
    level.dig(70, (53, 76), (53, 57))
    level.frames = 660
    out.append(level)

    level = Level("three_15", """
Algae cave: the plug of algae again, and under it a slab of rock with a
secret. A treasure hides beside the clean water's way down.""",
                  "a shaft under the bad water, a stroke to the treasure, then a shaft under\n"
                  "the clean water once the plug is gone.")
    level.soil(56, 75).pool(24, 40, 44, 55).pool(50, 62, 48, 55, "p")
    level.slope(20, 79, 36, 87, thickness=4).slope(43, 87, 79, 76, thickness=4)
    level.fill(20, 87, 37, 94, "R").fill(43, 87, 79, 94, "R").fill(20, 96, 79, 103, "R")
    level.algae("algae", (40, 90), count=20)
    level.cave("cave1", (40, 97)).cave("cave2", (40, 101)).cave("sparkle", (40, 95), "sparkle")
    level.collectible("treasure", (26, 66), 2)
    level.basin(40, 108, half=7, depth=3)
    level.goal((40, 107)).star((32, 80)).star((40, 95)).star((40, 104))
    level.dig(40, (56, 76), (56, 57))
    level.dig(80, (32, 70), (26, 66))
    # As in three_12, the clean water waits for the bad water to finish with
    # the plug: let down at frame 300, the goal got as few as 6 particles.
    level.dig(550, (32, 76), (32, 57))
    level.frames = 1200
    out.append(level)

    return out
