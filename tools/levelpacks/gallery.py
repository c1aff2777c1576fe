"""The galleries' levels: the three the collectibles gallery starts from its
own buttons (the waterslide, the good morning and the ups and downs), the
one the challenges screen's laser button starts, and the pantry of the food
pyramid. They belong to no storyline pack; their rows are secret levels."""

from levelpacks import Level
from pack_one import pool_on_soil


def jar(level, x0, x1, bottom, height):
    """A rock jar standing on a shelf: a solid body and a narrower lid (the
    level image rounds thin rock away, so it has no hollow inside)."""
    level.fill(x0, bottom - height, x1, bottom, "R")
    return level.fill(x0 + 1, bottom - height - 2, x1 - 1, bottom - height - 1, "R")


def levels():
    out = []

    level = Level("waterslide", """
Waterslide: a pool high on the right, and under the soil a hollow slide with
a rock floor that runs down to the left. Open the pool onto the top of the
slide and the water rides it down to the goal.""",
                  "one short shaft from under the pool into the top of the slide.")
    pool_on_soil(level, pool=(54, 72, 36, 49), soil=(50, 84))
    level.slope(64, 56, 30, 80, thickness=4, cell=".")
    level.slope(64, 60, 30, 84, thickness=2, cell="R")
    # The slide's lower end drops through the soil onto the chute, and a
    # rock buffer stops the water it throws to the left.
    level.fill(26, 78, 31, 85, ".").fill(20, 85, 25, 89, "R")
    level.chute(30, 88).goal((30, 107)).star((30, 95)).star((30, 100)).star((30, 104))
    level.dig(60, (62, 58), (62, 50))
    level.frames = 960
    out.append(level)

    level = Level("LN_GOOD_MORNING", """
Good morning: the sun comes up over the hill, and the pool waits on the soil
for the first shaft of the day.""",
                  "one shaft under the pool.")
    level.disc(64, 18, 6, "R")
    for x0, y0, x1, y1 in ((52, 18, 46, 18), (74, 10, 78, 6), (54, 10, 50, 6)):
        level.slope(x0, y0, x1, y1, thickness=3)
    level.fill(62, 2, 65, 9, "R")
    pool_on_soil(level, pool=(26, 52, 44, 55))
    level.goal((39, 107)).star((39, 84)).star((39, 92)).star((39, 99))
    level.dig(60, (39, 76), (39, 57))
    level.frames = 540
    out.append(level)

    level = Level("UPS_AND_DOWNS", """
Ups and downs: hills of soil roll over the top band, the pool rests in the
valley, and a second band lies under the first with a goal item in the gap.""",
                  "a shaft through each band, one under the other.")
    pool_on_soil(level, pool=(24, 44, 38, 49), soil=(50, 62))
    for x, top in ((2, 44), (6, 41), (10, 40), (14, 42), (18, 45), (51, 46), (55, 42), (59, 40), (63, 39),
                   (67, 41), (71, 44), (75, 42)):
        level.fill(x - 2, top, x + 1, 49, "#")
    level.soil(70, 80, 22, 79)
    level.goal((34, 107)).star((34, 66)).star((34, 88)).star((34, 98))
    level.dig(60, (34, 63), (34, 51))
    level.dig(90, (34, 81), (34, 71))
    level.frames = 540
    out.append(level)

    level = Level("mining_lazer", """
Mining laser: a deep seam of soil between bands of rock. Cut one straight line
down the seam, as a laser would, and the water follows it to the goal.""",
                  "one straight cut down the seam.")
    pool_on_soil(level, pool=(26, 56, 36, 49), soil=(50, 88))
    for x0, y0, x1, y1 in ((20, 58, 44, 61), (56, 64, 79, 67), (20, 70, 44, 73), (56, 76, 79, 79),
                           (20, 82, 44, 85)):
        level.fill(x0, y0, x1, y1, "R")
    level.goal((50, 107)).star((50, 93)).star((50, 98)).star((50, 103))
    # A cell left of the goal items' middle, as in winter_02.
    level.dig(60, (49, 89), (49, 51))
    level.frames = 840
    out.append(level)

    level = Level("S3_PANTRY_LEVEL", """
Pantry: jars stand on a shelf over two pools of water; one shaft between the
pools and a cut into each lets both pour down.""",
                  "one shaft between the pools, then a cut into each.")
    level.fill(18, 32, 66, 33, "R")
    for x0, x1, height in ((20, 26, 8), (30, 34, 5), (38, 46, 10), (50, 55, 6), (59, 65, 9)):
        jar(level, x0, x1, 31, height)
    level.soil(56, 75).pool(22, 36, 44, 55).pool(46, 62, 44, 55)
    level.goal((41, 107)).star((41, 82)).star((41, 90)).star((41, 98))
    level.dig(60, (41, 76), (41, 57))
    level.dig(90, (34, 57), (41, 62))
    level.dig(120, (48, 57), (41, 62))
    level.frames = 600
    out.append(level)

    return out
