"""The first pack: digging, water, the goal and goal items, one idea at a time."""

from levelpacks import Level


def pool_on_soil(level, pool=(20, 59, 44, 55), soil=(56, 75), fluid="w"):
    level.soil(*soil)
    x0, x1, y0, y1 = pool
    level.pool(x0, x1, y0, y1, fluid)
    return level


def levels():
    out = []

    level = Level("one_01", """
First dig: a pool of water rests on a band of soil. Dig a shaft through the
soil and the water falls past three goal items into the inlet.""",
                  "one shaft straight down through the soil under the pool.")
    pool_on_soil(level)
    level.goal((40, 107)).star((40, 82)).star((40, 90)).star((40, 98))
    level.dig(60, (40, 76), (40, 57))
    level.frames = 540
    out.append(level)

    level = Level("one_02", """
Two ways: a rock slab lies under the left half of the pool. A shaft there
stops on the rock; the way down is under the right half.""",
                  "one shaft under the right half of the pool, clear of the slab.")
    pool_on_soil(level, pool=(36, 70, 44, 55)).fill(30, 60, 52, 66, "R")
    level.goal((60, 107)).star((60, 82)).star((60, 90)).star((60, 98))
    # A cell left of the goal items' column: the stream leaving the shaft
    # meets all three squarely (under the column itself it brushed the
    # middle one now and then, a cell right it misses them).
    level.dig(60, (59, 76), (59, 57))
    level.frames = 1080
    out.append(level)

    level = Level("one_03", """
Two pools: each pool holds too little water for the goal and its goal items.
Free both; a rock funnel brings the streams together.""",
                  "a shaft under each pool.")
    level.soil(56, 75)
    level.pool(24, 37, 40, 55).pool(46, 72, 44, 55)
    level.funnel()
    level.goal((40, 107)).star((30, 78)).star((60, 78)).star((40, 98))
    level.dig(60, (30, 76), (30, 57))
    level.dig(90, (60, 76), (60, 57))
    level.frames = 780
    out.append(level)

    level = Level("one_04", """
Stairs: the pool sits high on the right, the goal far down on the left. Dig one
slanting tunnel and the water runs down it.""",
                  "one slanting tunnel from under the pool down to the left.")
    pool_on_soil(level, pool=(52, 72, 40, 55), soil=(56, 85))
    level.chute(30, 87).goal((30, 107)).star((30, 95)).star((30, 100)).star((30, 104))
    level.dig(60, (62, 57), (30, 76), (30, 86))
    level.frames = 600
    out.append(level)

    level = Level("one_05", """
Deep soil: a thick band of soil under the pool. A long shaft, and the goal
items wait below it.""",
                  "one long shaft through the thick soil.")
    pool_on_soil(level, pool=(24, 62, 36, 49), soil=(50, 90))
    level.goal((44, 107)).star((44, 93)).star((44, 98)).star((44, 103))
    level.dig(60, (44, 92), (44, 51))
    level.frames = 600
    out.append(level)

    level = Level("one_06", """
Side by side: two goal items hang apart under a wide pool. Two shafts feed
them, and the funnel below takes both streams to the goal.""",
                  "a shaft above each goal item.")
    pool_on_soil(level, pool=(22, 70, 44, 55))
    level.funnel()
    level.goal((40, 107)).star((30, 78)).star((60, 78)).star((40, 98))
    level.dig(60, (30, 76), (30, 57))
    level.dig(90, (60, 76), (60, 57))
    level.frames = 780
    out.append(level)

    level = Level("one_07", """
Under the ledge: a rock ledge over the goal catches water that falls straight
down. Dig the tunnel so that the water leaves the soil past the ledge's end.""",
                  "down from the pool, then a slanting tunnel past the ledge's end.")
    pool_on_soil(level, pool=(24, 50, 44, 55), soil=(56, 79))
    level.fill(24, 84, 60, 87, "R")
    # The water leaves the tunnel faster than the chute passes it on: the
    # cup round the inlet keeps what used to spill over the chute's sides
    # (the goal got just its count), and the goal items hang a cell left,
    # where the chute's stream falls, instead of at its edge.
    level.chute(68, 88).basin(68, 107, half=7, depth=5)
    level.goal((68, 107)).star((67, 96)).star((67, 100)).star((67, 104))
    level.dig(60, (36, 57), (36, 62), (68, 68), (68, 80))
    level.frames = 960
    out.append(level)

    level = Level("one_08", """
A spout: water pours from a spout instead of resting in a pool. It lands on
the soil; dig it a way down.""",
                  "a shaft under the spout.")
    level.soil(40, 75).fill(30, 28, 33, 39, "R").fill(56, 28, 59, 39, "R")
    level.spout("tap", (44, 10), particles=200)
    level.goal((44, 107)).star((44, 82)).star((44, 90)).star((44, 98))
    # A cell right of the goal items' middle: the stream then meets all
    # three squarely instead of brushing one now and then.
    level.dig(60, (45, 76), (45, 41))
    level.frames = 720
    out.append(level)

    level = Level("one_09", """
Two spouts: two spouts pour on either side of a rock wall. Each stream has
its own goal item; both reach the goal through the funnel.""",
                  "a shaft under each spout.")
    level.soil(40, 75).fill(38, 20, 42, 75, "R").fill(16, 28, 19, 39, "R").fill(64, 28, 67, 39, "R")
    level.spout("left", (28, 10), particles=150).spout("right", (53, 10), particles=150)
    level.funnel()
    level.goal((40, 107)).star((28, 78)).star((53, 78)).star((40, 98))
    level.dig(60, (28, 76), (28, 41))
    level.dig(100, (53, 76), (53, 41))
    level.frames = 720
    out.append(level)

    level = Level("one_10", """
The long way round: the pool's shaft meets rock at once. Tunnel along the rock
to the far side and down; the goal items hang past the rock's end.""",
                  "a tunnel sloping down from under the pool along the rock and down past its end.")
    pool_on_soil(level, pool=(24, 48, 44, 55), soil=(56, 84))
    level.fill(20, 64, 64, 84, "R")
    level.chute(70, 87).goal((70, 107)).star((70, 95)).star((70, 100)).star((70, 104))
    # A level tunnel keeps much of the water in puddles, and what trickles
    # past its end fills the goal items only just: the slope drains it.
    level.dig(60, (44, 57), (64, 62), (70, 68), (70, 85))
    level.frames = 1320
    out.append(level)

    level = Level("one_bonus", """
Bonus: a tall pool at the far left over a thick band of soil; the goal items
wait right under it.""",
                  "a shaft under the pool.")
    pool_on_soil(level, pool=(26, 44, 30, 55), soil=(56, 80))
    level.fill(50, 60, 79, 66, "R")
    level.goal((35, 107)).star((35, 86)).star((35, 94)).star((35, 100))
    level.dig(60, (35, 81), (35, 57))
    level.frames = 480
    out.append(level)

    return out
