"""The second pack: mud, steam, lava and contaminated water beside the water
the goal wants, then the devices: switches and their doors, Y-switches,
fluid converters and bombs, each taught alone and then combined. The levels
are listed in pack order."""

from levelpacks import Level
from pack_one import pool_on_soil


def levels():
    out = []

    level = Level("two_01", """
Mud run: water on the left, mud on the right. Mud spoils the goal, so free the
water alone.""",
                  "a shaft under the water only.")
    level.soil(56, 75).pool(26, 38, 40, 55).pool(48, 72, 44, 55, "m")
    level.goal((32, 107)).star((32, 84)).star((32, 92)).star((32, 99))
    # A cell right of the pool's middle: the stream then meets all three
    # goal items squarely instead of brushing the lowest.
    level.dig(60, (33, 76), (33, 57))
    level.frames = 540
    out.append(level)

    level = Level("two_02", """
Mud below: a pocket of mud lies in the soil right under the pool. A straight
shaft would let it out; go round it.""",
                  "down beside the mud pocket, keeping a wall of soil around it.")
    pool_on_soil(level, pool=(24, 56, 44, 55), soil=(56, 84))
    level.fill(34, 64, 46, 76, "m")
    # As in one_07: a cup keeps what the chute spills, and the goal items
    # hang where the chute's stream falls.
    level.chute(62, 88).basin(62, 107, half=7, depth=5)
    level.goal((62, 107)).star((61, 96)).star((61, 100)).star((61, 104))
    level.dig(60, (52, 57), (60, 62), (62, 70), (62, 85))
    level.frames = 960
    out.append(level)

    level = Level("two_03", """
Steam up: a pocket of steam is sealed in the soil beside the shaft. Steam
rises, so a cut into the pocket sends it up and away from the goal.""",
                  "a shaft under the pool, then a cut into the steam pocket.")
    pool_on_soil(level)
    level.fill(56, 64, 72, 73, "s")
    level.goal((40, 107)).star((40, 82)).star((40, 90)).star((40, 98))
    level.dig(60, (40, 76), (40, 57))
    level.dig(100, (64, 76), (64, 70))
    level.frames = 540
    out.append(level)

    level = Level("two_04", """
Lava lake: lava waits in a rock basin beside the path. Water that meets lava
turns to steam and stone, so keep the shaft clear of the basin.""",
                  "a shaft under the pool, well clear of the lava.")
    pool_on_soil(level, pool=(24, 48, 44, 55))
    level.fill(52, 80, 79, 95, "R").fill(56, 80, 75, 92, "l")
    level.goal((36, 107)).star((36, 82)).star((36, 90)).star((36, 98))
    level.dig(60, (36, 76), (36, 57))
    level.frames = 540
    out.append(level)

    level = Level("two_05", """
Bad water: contaminated water lies in a pocket of the soil. It kills goal items
and spoils the goal; leave it sealed.""",
                  "a shaft under the pool, beside the sealed pocket.")
    pool_on_soil(level, pool=(24, 60, 44, 55), soil=(56, 80))
    level.fill(22, 62, 36, 74, "p")
    level.goal((50, 107)).star((50, 86)).star((50, 94)).star((50, 100))
    # A cell left of the goal items' column, as in one_02: under the column
    # itself the stream brushed one, which then filled late after the win.
    level.dig(60, (49, 81), (49, 57))
    level.frames = 600
    out.append(level)

    level = Level("two_06", """
Switch: a sliding door closes the hole in the rock shelf over the goal. Water
that lands on the switch opens it.""",
                  "a shaft under the pool onto the switch.")
    pool_on_soil(level, pool=(24, 56, 40, 51), soil=(52, 66))
    level.fill(20, 80, 79, 83, "R").fill(37, 80, 42, 83, ".").fill(64, 70, 67, 79, "R").fill(22, 72, 27, 79, "R")
    level.switch("switch", (56, 79), ["door"])
    level.door("door", (40, 81), (-8, 0))
    level.chute(40, 86).goal((40, 107)).star((40, 94)).star((40, 99)).star((40, 104))
    level.dig(60, (56, 68), (56, 53))
    level.frames = 900
    out.append(level)

    level = Level("two_07", """
Steam and water: steam sits in a pocket over the goal's side. Free the steam
first and let it rise out of the way, then dig the water down.""",
                  "a cut that frees the steam, then a shaft under the pool.")
    pool_on_soil(level, pool=(22, 46, 44, 55), soil=(56, 80))
    level.fill(54, 62, 70, 78, "s")
    level.goal((34, 107)).star((34, 86)).star((34, 94)).star((34, 100))
    level.dig(60, (62, 57), (62, 66))
    level.dig(90, (34, 81), (34, 57))
    level.frames = 600
    out.append(level)

    level = Level("two_08", """
Lava under the soil: a lava pocket lies under the pool's left half. Dig on the
right and the water never meets it.""",
                  "a shaft under the pool's right half.")
    pool_on_soil(level, pool=(22, 66, 44, 55), soil=(56, 80))
    level.fill(22, 66, 38, 76, "R").fill(24, 68, 36, 74, "l")
    level.goal((56, 107)).star((56, 86)).star((56, 94)).star((56, 100))
    level.dig(60, (56, 81), (56, 57))
    level.frames = 600
    out.append(level)

    level = Level("two_09", """
Y-switch: the pipe under the pool leads to a Y-switch that sends the water
right, into the lava. Tap it to send the water left, to the goal.""",
                  "a shaft down to the pipe's inlet, and a tap on the Y-switch.")
    pool_on_soil(level, pool=(24, 56, 40, 51), soil=(52, 66))
    level.fill(52, 96, 79, 109, "R").fill(56, 96, 75, 106, "l")
    level.basin(40, 74).pipe_inlet("inlet", (40, 74), ["junction"])
    level.yswitch("junction", (52, 80), "left", "right")
    level.pipe_outlet("left", (30, 82)).pipe_outlet("right", (66, 86))
    level.chute(30, 88).goal((30, 107)).star((30, 96)).star((30, 100)).star((30, 104))
    level.tap(40, (52, 80))
    level.dig(60, (40, 68), (40, 53))
    level.frames = 840
    out.append(level)

    level = Level("two_10", """
Everything at once: mud on the left, lava sealed on the right, steam under the
middle. The water's way runs between them.""",
                  "a cut into the steam, then a slanting tunnel from the pool between the pockets.")
    level.soil(56, 86).pool(24, 36, 44, 55, "m").pool(44, 64, 40, 55)
    level.fill(66, 60, 79, 80, "R").fill(68, 62, 77, 78, "l")
    level.fill(40, 74, 50, 84, "s")
    level.chute(58, 90).goal((58, 107)).star((58, 96)).star((58, 100)).star((58, 104))
    level.dig(60, (54, 57), (58, 72), (58, 87))
    level.frames = 540
    out.append(level)

    level = Level("two_11", """
Converter: the pool holds only mud. The pipe under it runs through a
converter that turns what passes into clean water.""",
                  "a shaft down to the pipe's inlet.")
    pool_on_soil(level, pool=(22, 60, 34, 51), soil=(52, 66), fluid="m")
    level.basin(40, 74).pipe_inlet("inlet", (40, 74), ["outlet"], converter="converter")
    level.converter("converter", (54, 80), "water")
    # The outlet pours inside the chute's mouth: from higher up its spray
    # went over the wall on the right, and the goal got what was left.
    level.pipe_outlet("outlet", (30, 87))
    level.fill(36, 98, 38, 109, "R").chute(30, 88).goal((30, 107)).star((30, 96)).star((30, 100)).star((30, 104))
    level.dig(60, (40, 68), (40, 53))
    level.frames = 700
    out.append(level)

    level = Level("two_12", """
Bomb: rock lies under the soil, too hard for a finger. A bomb waits on it:
water lights it, and the blast opens the rock.""",
                  "a shaft down to the bomb.")
    pool_on_soil(level, pool=(24, 56, 40, 51), soil=(52, 66))
    level.fill(20, 67, 79, 74, "R")
    level.bomb("bomb", (40, 65), radius=7)
    level.chute(40, 86).goal((40, 107)).star((40, 94)).star((40, 99)).star((40, 104))
    level.dig(60, (40, 63), (40, 53))
    level.frames = 700
    out.append(level)

    level = Level("two_13", """
Hold the door: a momentary switch moves the door only while water keeps
landing on it. Let the big pool's water wait on the door, then free the small
pool onto the switch.""",
                  "a shaft under the big pool onto the door, then a shaft under the small pool onto\n"
                  "the switch.")
    level.soil(52, 66).pool(24, 46, 38, 51).pool(58, 74, 38, 51)
    level.fill(20, 80, 56, 83, "R").fill(37, 80, 42, 83, ".").fill(22, 72, 27, 79, "R")
    level.fill(53, 70, 56, 79, "R").fill(60, 80, 72, 83, "R")
    level.switch("switch", (66, 79), ["door"], momentary=True)
    level.door("door", (40, 81), (-8, 0), speed=8)
    level.chute(40, 86).goal((40, 107)).star((40, 94)).star((40, 99)).star((40, 104))
    level.dig(60, (34, 68), (34, 53))
    level.dig(150, (66, 68), (66, 53))
    level.frames = 900
    out.append(level)

    level = Level("two_14", """
Turn the dial: the converter under the pool of contaminated water is set to
steam. Tap it to turn its dial to clean water before the water comes.""",
                  "a tap on the converter, then a shaft down to the pipe's inlet.")
    pool_on_soil(level, pool=(22, 60, 34, 51), soil=(52, 66), fluid="p")
    level.basin(40, 74).pipe_inlet("inlet", (40, 74), ["outlet"], converter="dial")
    level.dial_converter("dial", (54, 80), ["steam", "water"], start="steam")
    level.pipe_outlet("outlet", (30, 82))
    level.fill(36, 98, 38, 109, "R").chute(30, 88)
    level.goal((30, 107)).star((30, 96)).star((30, 100)).star((30, 104))
    level.tap(30, (54, 80))
    level.dig(60, (40, 72), (40, 53))
    level.frames = 1000
    out.append(level)

    level = Level("two_15", """
Mud, pipe and lava: the mud goes through a converter into clean water, and a
Y-switch sends it right into the lava. Tap the Y-switch before the water
comes.""",
                  "a tap on the Y-switch, then a shaft down to the pipe's inlet.")
    pool_on_soil(level, pool=(22, 60, 34, 51), soil=(52, 66), fluid="m")
    level.fill(52, 96, 79, 109, "R").fill(56, 96, 75, 106, "l")
    level.basin(40, 74).pipe_inlet("inlet", (40, 74), ["junction"], converter="converter")
    # The whole pool's weight stands on the cup: mud squeezed out at its
    # lower corners now and then and fell on to the goal before the water
    # filled it. Walls and floor five cells thick hold it.
    level.fill(30, 67, 34, 74, "R").fill(46, 67, 50, 74, "R").fill(30, 75, 50, 79, "R")
    level.converter("converter", (58, 70), "water")
    level.yswitch("junction", (52, 80), "left", "right")
    # The left outlet pours inside the chute's mouth, as in two_11.
    level.pipe_outlet("left", (30, 87)).pipe_outlet("right", (66, 86))
    level.fill(36, 98, 38, 109, "R").chute(30, 88)
    level.goal((30, 107)).star((30, 96)).star((30, 100)).star((30, 104))
    level.tap(30, (52, 80))
    level.dig(60, (40, 70), (40, 53))
    level.frames = 1500
    out.append(level)

    level = Level("two_16", """
Switch and bomb: the water opens the door on the shelf, falls through onto a
bomb and blasts the rock floor open on its way to the goal.""",
                  "a shaft under the pool onto the switch.")
    pool_on_soil(level, pool=(24, 56, 38, 51), soil=(52, 66))
    level.fill(20, 78, 79, 81, "R").fill(37, 78, 42, 81, ".").fill(64, 68, 67, 77, "R").fill(22, 70, 27, 77, "R")
    level.fill(20, 90, 79, 93, "R")
    level.switch("switch", (56, 77), ["door"])
    level.door("door", (40, 79), (-8, 0))
    level.bomb("bomb", (40, 88), radius=5)
    level.chute(40, 96, rows=4).goal((40, 107)).star((40, 100)).star((40, 103)).star((40, 106))
    level.dig(60, (56, 68), (56, 53))
    level.frames = 900
    out.append(level)

    level = Level("two_bonus", """
Bonus: a wide pool over mud and steam pockets; three goal items in a row under
three shafts.""",
                  "three shafts between the pockets.")
    pool_on_soil(level, pool=(22, 74, 44, 55), soil=(56, 75))
    level.fill(35, 62, 41, 72, "m").fill(58, 62, 62, 72, "s")
    level.funnel()
    level.goal((40, 107)).star((26, 78)).star((50, 82)).star((70, 78))
    level.dig(60, (26, 76), (26, 57))
    level.dig(90, (50, 76), (50, 57))
    level.dig(120, (70, 76), (70, 57))
    level.frames = 720
    out.append(level)

    return out
