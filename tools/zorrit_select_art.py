"""The pictures of the sibling game's pack and level choice, painted from
shapes at least as large as the high-resolution phone (640 x 960 pixels)
draws them: the pack tiles and their frame, the locked tile's wall, lock
and sparkles, the round gallery buttons, the level buttons, the tube, its
door and the locksmith. tools/make_zorrit_select.py writes them.

Each function returns rows of premultiplied RGBA pixels.
"""

import math
import random

from shape_paint import above, below, box, circle, ellipse, intersect, polygon, ring, segment, subtract, union
from zorrit_canvas import Canvas, glow, mix, rays, smooth, sparkle, star

# A pack tile: 0.7 x 0.4 of the screen (448 x 384 pixels); its frame 0.72 x 0.42.
PACK_W, PACK_H = 448, 384
FRAME_W, FRAME_H = 464, 404
# A level button: 0.17 x 0.1 of the screen (109 x 96 pixels).
LEVEL_W, LEVEL_H = 112, 100
# A tube segment: 0.3 x 0.1 (192 x 96); the door and its frame 0.3 x 0.12.
TUBE_W, TUBE_H = 192, 96
DOOR_W, DOOR_H = 192, 116


def hill_line(h, base, waves):
    """y of a hill's top at x: `base` (a share of h) plus (amplitude, period
    in pixels, phase) waves."""
    return lambda x: h * base + sum(a * h * math.sin(2 * math.pi * x / p + s) for a, p, s in waves)


def hill(top):
    """Everything below the line `top(x)` (near enough a distance for gentle slopes)."""
    return lambda x, y: top(x) - y


def sky(colours):
    """A vertical gradient through (share of the height, colour) stops."""
    def fill(h):
        def tone(x, y):
            v = y / h
            for (v0, c0), (v1, c1) in zip(colours, colours[1:]):
                if v <= v1:
                    return mix(c0, c1, smooth(v0, v1, v))
            return colours[-1][1]
        return tone
    return fill


def earth(colour, h, top):
    """Ground that darkens with depth below its top line."""
    def tone(x, y):
        k = 1.0 - 0.35 * min(1.0, max(0.0, (y - top(x)) / (0.25 * h)))
        return tuple(c * k for c in colour)
    return tone


def pebbles(canvas, rng, count, x0, x1, y0, y1, colour):
    for _ in range(count):
        cx, cy = rng.uniform(x0, x1), rng.uniform(y0, y1)
        rx, ry = rng.uniform(5, 11), rng.uniform(3, 7)
        canvas.paint(ellipse(cx, cy, rx, ry), colour, (cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1))
        canvas.paint(ellipse(cx - rx * 0.2, cy - ry * 0.35, rx * 0.5, ry * 0.35), tuple(min(255, c + 35) for c in colour),
                     (cx - rx, cy - ry, cx + rx, cy))


def paint_all(canvas, layers):
    for layer in layers:
        canvas.paint(*layer)


def day_tile():
    """Chapter 1, "Under the Garden": a sunny garden over a pocket of water
    in the soil."""
    w, h = PACK_W, PACK_H
    c = Canvas(w, h, sky([(0.0, (95, 165, 232)), (0.62, (195, 230, 250))])(h))
    sx, sy, sr = 0.82 * w, 0.15 * h, 28
    paint_all(c, [glow(sx, sy, 110, (255, 245, 200), 0.6), rays(sx, sy, 36, 120, 12, (255, 240, 170), 0.45)])
    c.paint(circle(sx, sy, sr), lambda x, y: mix((255, 246, 185), (255, 200, 70), math.hypot(x - sx, y - sy) / sr),
            (sx - sr - 1, sy - sr - 1, sx + sr + 1, sy + sr + 1))
    for cx, cy, k in ((0.16 * w, 0.2 * h, 1.0), (0.45 * w, 0.1 * h, 0.7)):
        puff = union(circle(cx - 34 * k, cy + 6 * k, 18 * k), circle(cx - 8 * k, cy - 6 * k, 26 * k),
                     circle(cx + 22 * k, cy + 2 * k, 21 * k), box(cx - 6 * k, cy + 12 * k, 40 * k, 10 * k, 9 * k))
        c.paint(puff, lambda x, y, cy=cy, k=k: mix((255, 255, 255), (215, 230, 245), smooth(cy - 20 * k, cy + 22 * k, y)),
                (cx - 60 * k, cy - 40 * k, cx + 50 * k, cy + 30 * k))
    far = hill_line(h, 0.6, [(0.035, 340, 0.5), (0.02, 150, 1.0)])
    near = hill_line(h, 0.7, [(0.04, 500, 2.0), (0.015, 104, 0.3)])
    soil = hill_line(h, 0.8, [(0.012, 224, 0.7)])
    c.paint(hill(far), lambda x, y: mix((150, 205, 135), (120, 185, 110), smooth(far(x), far(x) + 40, y)))
    c.paint(hill(near), lambda x, y: mix((135, 210, 95), (75, 150, 55), smooth(near(x), near(x) + 30, y)))
    for fx in (0.12, 0.27, 0.62):
        x0 = fx * w
        y0 = near(x0)
        c.paint(segment(x0, y0 + 4, x0 + 2, y0 - 16, 3), (60, 130, 50), (x0 - 6, y0 - 22, x0 + 8, y0 + 8))
        for k in range(5):
            a = 2 * math.pi * k / 5
            px, py = x0 + 2 + 6 * math.cos(a), y0 - 18 + 6 * math.sin(a)
            c.paint(circle(px, py, 4.5), (250, 120, 150), (px - 6, py - 6, px + 6, py + 6))
        c.paint(circle(x0 + 2, y0 - 18, 3.5), (255, 225, 90), (x0 - 3, y0 - 23, x0 + 7, y0 - 13))
    c.paint(hill(soil), earth((150, 102, 60), h, soil))
    pebbles(c, random.Random(11), 12, 10, w - 10, 0.84 * h, h - 6, (170, 135, 100))
    wx, wy = 0.34 * w, 0.91 * h
    c.paint(ellipse(wx, wy, 62, 18), (55, 40, 25), (wx - 66, wy - 22, wx + 66, wy + 22))
    c.paint(ellipse(wx, wy + 1, 57, 14), lambda x, y: mix((120, 200, 245), (40, 120, 210), smooth(wy - 14, wy + 14, y)),
            (wx - 60, wy - 16, wx + 60, wy + 16))
    c.paint(ellipse(wx - 18, wy - 5, 20, 3.5), (230, 245, 255, 200), (wx - 40, wy - 10, wx + 4, wy))
    return c.rows()


def night_tile():
    """Chapter 2, "Black Ooze": a crescent moon and stars over dark hills and
    a pool of shining ooze."""
    w, h = PACK_W, PACK_H
    c = Canvas(w, h, sky([(0.0, (26, 18, 56)), (0.66, (110, 78, 142))])(h))
    rng = random.Random(7)
    mx, my, mr = 0.82 * w, 0.15 * h, 30
    for _ in range(24):
        x, y = rng.uniform(8, w - 8), rng.uniform(8, 0.55 * h)
        r = rng.uniform(1.0, 2.2)
        if math.hypot(x - mx, y - my) > 2 * mr:
            c.paint(circle(x, y, r), (255, 250, 225, 230), (x - 3, y - 3, x + 3, y + 3))
    for x, y, s in ((0.1, 0.12, 9), (0.33, 0.07, 7), (0.58, 0.2, 8), (0.66, 0.06, 6), (0.22, 0.42, 6)):
        paint_all(c, [sparkle(x * w, y * h, s, (255, 250, 220, 240))])
    paint_all(c, [glow(mx, my, 100, (200, 180, 255), 0.45)])
    moon = subtract(circle(mx, my, mr), circle(mx + 14, my - 9, 26))
    c.paint(moon, lambda x, y: mix((255, 250, 230), (225, 215, 190), smooth(mx - mr, mx + mr, x)),
            (mx - mr - 1, my - mr - 1, mx + mr + 1, my + mr + 1))
    far = hill_line(h, 0.62, [(0.04, 300, 1.2), (0.015, 120, 0.2)])
    near = hill_line(h, 0.72, [(0.035, 420, 3.0), (0.015, 90, 1.7)])
    ooze = hill_line(h, 0.84, [(0.01, 160, 0.4)])
    c.paint(hill(far), lambda x, y: mix((92, 70, 120), (70, 52, 96), smooth(far(x), far(x) + 40, y)))
    c.paint(hill(near), lambda x, y: mix((60, 45, 82), (40, 30, 58), smooth(near(x), near(x) + 30, y)))
    c.paint(hill(ooze), lambda x, y: mix((38, 26, 52), (12, 8, 20), smooth(ooze(x), ooze(x) + 40, y)))
    for x, y, rx in ((0.2, 0.88, 40), (0.55, 0.93, 56), (0.8, 0.87, 30)):
        cx, cy = x * w, y * h
        c.paint(ellipse(cx, cy, rx, 3), (170, 135, 220, 170), (cx - rx - 1, cy - 4, cx + rx + 1, cy + 4))
    for x, y, r in ((0.36, 0.86, 7), (0.42, 0.9, 4), (0.7, 0.95, 6), (0.9, 0.91, 4)):
        cx, cy = x * w, y * h
        c.paint(ring(cx, cy, r, 2.2), (150, 115, 200, 220), (cx - r - 3, cy - r - 3, cx + r + 3, cy + r + 3))
        c.paint(circle(cx - r * 0.35, cy - r * 0.35, r * 0.3), (230, 210, 255, 200), (cx - r, cy - r, cx, cy))
    return c.rows()


def dusk_tile():
    """Chapter 3, "Rays and Mirrors": a low sun throwing beams over the hills,
    caught by mirrors on the slope."""
    w, h = PACK_W, PACK_H
    c = Canvas(w, h, sky([(0.0, (58, 82, 150)), (0.42, (190, 120, 150)), (0.64, (255, 185, 115))])(h))
    sx, sy, sr = 0.72 * w, 0.55 * h, 40
    paint_all(c, [glow(sx, sy, 170, (255, 210, 140), 0.55), rays(sx, sy, 50, 300, 9, (255, 235, 180), 0.32, 0.4)])
    c.paint(circle(sx, sy, sr), lambda x, y: mix((255, 238, 170), (255, 150, 70), math.hypot(x - sx, y - sy) / sr),
            (sx - sr - 1, sy - sr - 1, sx + sr + 1, sy + sr + 1))
    far = hill_line(h, 0.63, [(0.03, 260, 0.9), (0.02, 130, 2.4)])
    near = hill_line(h, 0.74, [(0.05, 560, 0.2), (0.012, 110, 1.1)])
    c.paint(hill(far), lambda x, y: mix((150, 110, 160), (118, 92, 140), smooth(far(x), far(x) + 40, y)))
    c.paint(hill(near), lambda x, y: mix((82, 78, 128), (48, 48, 84), smooth(near(x), near(x) + 60, y)))
    for fx, tilt in ((0.14, 0.5), (0.44, -0.4), (0.86, 0.3)):
        mx = fx * w
        my = near(mx) + 22
        ca, sa = math.cos(tilt), math.sin(tilt)
        corners = [(mx + ca * dx - sa * dy, my + sa * dx + ca * dy) for dx, dy in ((-16, -9), (16, -9), (16, 9), (-16, 9))]
        c.paint(polygon(corners), lambda x, y, my=my: mix((235, 242, 255), (150, 170, 205), smooth(my - 10, my + 10, y)),
                (mx - 22, my - 22, mx + 22, my + 22))
        c.paint(segment(mx - 10, my + 4, mx + 4, my - 6, 2.5), (255, 255, 255, 200), (mx - 14, my - 10, mx + 8, my + 8))
        paint_all(c, [sparkle(mx + 6, my - 8, 11, (255, 255, 230, 240))])
    c.paint(segment(0.14 * w + 6, near(0.14 * w) + 14, 0.3 * w, 0.3 * h, 4), (255, 240, 190, 90),
            (0.14 * w - 4, 0.3 * h - 4, 0.3 * w + 4, near(0.14 * w) + 24))
    return c.rows()


def gold_tile():
    """The bonus pack: a golden sky with a big star over sunny dunes and coins."""
    w, h = PACK_W, PACK_H
    c = Canvas(w, h, sky([(0.0, (245, 190, 95)), (0.64, (255, 238, 195))])(h))
    sx, sy = 0.8 * w, 0.17 * h
    paint_all(c, [glow(sx, sy, 120, (255, 250, 210), 0.6), rays(sx, sy, 40, 140, 10, (255, 250, 220), 0.4)])
    c.paint(star(sx, sy, 42, 18), lambda x, y: mix((255, 240, 140), (245, 170, 40), smooth(sy - 40, sy + 40, y)),
            (sx - 44, sy - 44, sx + 44, sy + 44))
    far = hill_line(h, 0.62, [(0.03, 300, 0.3)])
    near = hill_line(h, 0.74, [(0.04, 450, 1.3), (0.012, 140, 0.8)])
    c.paint(hill(far), (225, 175, 95))
    c.paint(hill(near), lambda x, y: mix((215, 150, 70), (165, 105, 45), smooth(near(x), near(x) + 70, y)))
    for x, y in ((0.2, 0.86), (0.26, 0.9), (0.5, 0.88), (0.72, 0.92), (0.78, 0.86)):
        cx, cy = x * w, y * h
        c.paint(ellipse(cx, cy, 13, 7), (180, 120, 30), (cx - 15, cy - 9, cx + 15, cy + 9))
        c.paint(ellipse(cx, cy - 2, 12, 6), (255, 215, 70), (cx - 14, cy - 9, cx + 14, cy + 5))
    return c.rows()


def cave_tile():
    """The secret pack, "A hidden spring": a cave lit by a spring and its crystals."""
    w, h = PACK_W, PACK_H
    c = Canvas(w, h, sky([(0.0, (14, 38, 46)), (1.0, (24, 66, 72))])(h))
    c.paint(ellipse(0.5 * w, 0.72 * h, 0.46 * w, 0.6 * h), lambda x, y: mix((34, 88, 92), (22, 60, 66), smooth(0.2 * h, h, y)))
    for x, length in ((0.1, 0.2), (0.22, 0.12), (0.38, 0.24), (0.6, 0.15), (0.74, 0.22), (0.9, 0.13)):
        tip = (x * w, length * h)
        c.paint(polygon([(x * w - 18, -2), (x * w + 18, -2), tip]), (12, 32, 38))
    px, py = 0.5 * w, 0.84 * h
    paint_all(c, [glow(px, py - 30, 190, (140, 240, 245), 0.45)])
    c.paint(ellipse(px, py, 120, 26), lambda x, y: mix((190, 250, 250), (70, 180, 200), smooth(py - 26, py + 26, y)),
            (px - 122, py - 28, px + 122, py + 28))
    water = (205, 250, 255, 225)
    c.paint(polygon([(px - 8, py - 2), (px + 8, py - 2), (px + 3, py - 72), (px - 3, py - 72)]), water,
            (px - 10, py - 76, px + 10, py))
    c.paint(circle(px, py - 74, 7), water, (px - 9, py - 83, px + 9, py - 65))
    # Drops fall from the top of the jet in two arcs back into the pool.
    for side in (-1, 1):
        for n in range(1, 9):
            t = n / 9
            x, y = px + side * 70 * t, py - 74 - 25 * t + 89 * t * t
            r = 4.0 - 1.8 * t
            c.paint(circle(x, y, r), water, (x - r - 1, y - r - 1, x + r + 1, y + r + 1))
    for x, y, s in ((0.16, 0.82, 1.0), (0.84, 0.8, 1.2), (0.26, 0.88, 0.7)):
        cx, cy = x * w, y * h
        shard = polygon([(cx - 10 * s, cy + 14 * s), (cx, cy - 26 * s), (cx + 10 * s, cy + 14 * s)])
        c.paint(shard, lambda x_, y_, cx=cx: (170, 240, 230) if x_ < cx else (110, 200, 200),
                (cx - 12 * s, cy - 28 * s, cx + 12 * s, cy + 16 * s))
    return c.rows()


def locked_tile():
    """A locked pack's face: a wall of rounded stones, opaque and repeating
    from top to bottom, for it scrolls slowly. A picture that repeats must
    be a power of two on each side: 512 x 512, painted as the tile shows it
    (448 x 384)."""
    size = 512
    sx, sy = PACK_W / size, PACK_H / size
    rows, bw, gap = 6, 112, 6
    bh = PACK_H / rows
    c = Canvas(size, size, lambda x, y: (44, 46, 58))
    rng = random.Random(5)
    for r in range(rows):
        shift = 0 if r % 2 == 0 else bw / 2
        for k in range(-1, PACK_W // bw + 1):
            cx, cy = k * bw + shift + bw / 2, r * bh + bh / 2
            tone = rng.uniform(0.85, 1.1)
            base = tuple(v * tone for v in (112, 118, 134))
            stone = box(cx, cy, bw / 2 - gap / 2, bh / 2 - gap / 2, 12)
            c.paint(lambda x, y, stone=stone: stone(x * sx, y * sy) / sx,
                    lambda x, y, cy=cy, base=base: mix(tuple(min(255, v * 1.18) for v in base),
                                                       tuple(v * 0.78 for v in base),
                                                       smooth(cy - bh / 2, cy + bh / 2, y * sy)),
                    ((cx - bw / 2) / sx, (cy - bh / 2) / sy, (cx + bw / 2) / sx, (cy + bh / 2) / sy))
    return c.rows()


def pack_frame():
    """The gold frame over a pack tile, with rounded corners and a bevel;
    clear inside."""
    w, h = FRAME_W, FRAME_H
    border = 22
    outer = box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 28)
    inner = box(w / 2, h / 2, w / 2 - border, h / 2 - border, 14)
    c = Canvas(w, h)

    def tone(x, y):
        depth = max(0.0, min(1.0, -outer(x, y) / border))
        bevel = 1.2 - 0.45 * depth + 0.15 * (1.0 - y / h)
        return tuple(min(255, v * bevel) for v in (228, 180, 85))
    c.paint(subtract(outer, inner), tone)
    c.paint(subtract(box(w / 2, h / 2, w / 2 - border + 2, h / 2 - border + 2, 16), inner), (150, 105, 40))
    for x in (border / 2, w - border / 2):
        for y in (border / 2, h - border / 2):
            c.paint(circle(x, y, 4.5), (255, 235, 170), (x - 6, y - 6, x + 6, y + 6))
    return c.rows()


def padlock(c, cx, cy, k, body=((252, 212, 95), (212, 148, 38)), shackle=((240, 243, 250), (160, 166, 182))):
    """A padlock 48 k high around (cx, cy): the shackle's arch on top, the
    body below."""
    top = cy - 8 * k
    arc = intersect(ring(cx, top, 13 * k, 6 * k), above(top + 0.5))
    legs = union(box(cx - 13 * k, top + 5 * k, 3 * k, 5 * k), box(cx + 13 * k, top + 5 * k, 3 * k, 5 * k))
    bow = union(arc, legs)
    c.paint(lambda x, y: bow(x, y) - 1.4 * k, (58, 60, 74), (cx - 21 * k, top - 21 * k, cx + 21 * k, top + 12 * k))
    c.paint(bow, lambda x, y: mix(shackle[0], shackle[1], smooth(cx - 16 * k, cx + 16 * k, x)),
            (cx - 20 * k, top - 20 * k, cx + 20 * k, top + 12 * k))
    outline = box(cx, cy + 8 * k, 20 * k, 16 * k, 5 * k)
    c.paint(outline, tuple(v * 0.55 for v in body[1]), (cx - 22 * k, cy - 10 * k, cx + 22 * k, cy + 26 * k))
    c.paint(box(cx, cy + 8 * k, 18 * k, 14 * k, 4 * k),
            lambda x, y: mix(body[0], body[1], smooth(cy - 6 * k, cy + 22 * k, y)),
            (cx - 20 * k, cy - 8 * k, cx + 20 * k, cy + 24 * k))
    hole = union(circle(cx, cy + 5 * k, 3.6 * k), box(cx, cy + 11 * k, 1.8 * k, 5 * k, 1.5 * k))
    c.paint(hole, (70, 42, 18), (cx - 6 * k, cy, cx + 6 * k, cy + 18 * k))


def lock_button():
    """The locked tile's lock: a gold padlock with a steel shackle."""
    c = Canvas(96, 96)
    padlock(c, 48, 48, 1.85)
    return c.rows()


def lock_sparkles():
    """Eight twinkles on a faint ring, which turns around the lock."""
    size = 112
    c = Canvas(size, size)
    c.paint(ring(size / 2, size / 2, 46, 2.5), (255, 240, 180, 110))
    for k in range(8):
        a = 2 * math.pi * k / 8
        x, y = size / 2 + 46 * math.cos(a), size / 2 + 46 * math.sin(a)
        s = 10 if k % 2 == 0 else 7
        paint_all(c, [glow(x, y, s * 1.4, (255, 240, 170), 0.5), sparkle(x, y, s, (255, 245, 200))])
    return c.rows()


def round_button(colour, sign):
    """A round button of the colour, lit from the top, with its sign."""
    size = 112
    cx = cy = size / 2
    c = Canvas(size, size)
    c.paint(circle(cx, cy + 2, 54), tuple(v * 0.5 for v in colour))
    c.paint(circle(cx, cy, 50), lambda x, y: mix(tuple(min(255, v * 1.2) for v in colour), tuple(v * 0.85 for v in colour),
                                                 smooth(cy - 50, cy + 50, y)))
    sign(c, cx, cy)
    c.paint(intersect(ellipse(cx, cy - 26, 34, 17), circle(cx, cy, 50)), (255, 255, 255, 60))
    return c.rows()


def shell_sign(c, cx, cy):
    """A white scallop shell."""
    fan = union(intersect(circle(cx, cy + 16, 34), above(cy + 16)), box(cx, cy + 20, 9, 6, 2))
    c.paint(fan, (255, 246, 228))
    for k in range(-2, 3):
        a = -math.pi / 2 + k * 0.5
        c.paint(segment(cx, cy + 14, cx + 30 * math.cos(a), cy + 16 + 30 * math.sin(a), 3), (225, 150, 80))


def cup_sign(c, cx, cy):
    """A golden cup."""
    gold = (252, 212, 80)
    bowl = intersect(circle(cx, cy - 18, 26), above(cy + 6), below(cy - 20))
    c.paint(union(ring(cx - 24, cy - 8, 9, 5), ring(cx + 24, cy - 8, 9, 5)), gold)
    c.paint(bowl, lambda x, y: mix((255, 235, 140), (225, 160, 40), smooth(cx - 26, cx + 26, x)))
    c.paint(union(box(cx, cy + 12, 5, 8), box(cx, cy + 23, 16, 4, 2)), (230, 170, 50))


def level_button(stars, highlight):
    """A level's button: a rounded green tile, lit from the top, with three
    star sockets along its foot, `stars` of them filled."""
    w, h = LEVEL_W, LEVEL_H
    c = Canvas(w, h)
    k = 1.15 if highlight else 1.0
    c.paint(box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 20), (30, 85, 45))
    c.paint(box(w / 2, h / 2 - 1, w / 2 - 5, h / 2 - 5, 16),
            lambda x, y: mix(tuple(min(255, v * k) for v in (115, 200, 120)), tuple(min(255, v * k) for v in (62, 145, 78)),
                             smooth(5, h - 5, y)))
    c.paint(intersect(ellipse(w / 2, 26, 42, 16), box(w / 2, h / 2, w / 2 - 6, h / 2 - 6, 15)), (255, 255, 255, 45))
    for i, x in enumerate((0.28, 0.5, 0.72)):
        sx, sy = x * w, 0.8 * h
        c.paint(star(sx, sy, 12.5, 5.6), (32, 88, 48), (sx - 14, sy - 14, sx + 14, sy + 14))
        if i < stars:
            c.paint(star(sx, sy, 10.5, 4.6), lambda x_, y_, sy=sy: mix((255, 240, 140), (245, 180, 40), smooth(sy - 10, sy + 10, y_)),
                    (sx - 12, sy - 12, sx + 12, sy + 12))
    return c.rows()


def locked_level():
    """A locked level: a slate tile with a padlock."""
    w, h = LEVEL_W, LEVEL_H
    c = Canvas(w, h)
    c.paint(box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 20), (48, 52, 66))
    c.paint(box(w / 2, h / 2 - 1, w / 2 - 5, h / 2 - 5, 16), lambda x, y: mix((128, 134, 150), (84, 89, 106), smooth(5, h - 5, y)))
    c.paint(intersect(ellipse(w / 2, 26, 42, 16), box(w / 2, h / 2, w / 2 - 6, h / 2 - 6, 15)), (255, 255, 255, 30))
    padlock(c, w / 2, h / 2 - 6, 1.2)
    return c.rows()


def tube_segment():
    """A section of the glass tube: steel edges, clear glass with a band of
    light down it, and a ring at its top joint."""
    w, h = TUBE_W, TUBE_H
    c = Canvas(w, h)

    def glass(x, y):
        u = x / w
        shine = math.exp(-((u - 0.3) / 0.07) ** 2)
        body = 0.5 + 0.5 * math.cos((u - 0.4) * math.pi * 1.3)
        colour = mix((90, 140, 165), (205, 235, 245), 0.55 * body + 0.45 * shine)
        return colour + (140 + 90 * shine,)
    c.paint(box(w / 2, h / 2, w / 2 - 10, h / 2 + 1), glass)
    for x in (6, w - 6):
        c.paint(box(x, h / 2, 6, h / 2 + 1), lambda x_, y, x0=x: mix((95, 130, 150), (45, 70, 88), smooth(x0 - 6, x0 + 6, x_)))
    c.paint(box(w / 2, 5, w / 2, 5, 2), lambda x, y: mix((150, 185, 200), (70, 100, 118), smooth(0, 10, y)))
    return c.rows()


def door(opened):
    """The tube's door, slid `opened` (0-1) of the way down into the floor:
    wooden planks with two iron bands and a ring handle."""
    w, h = DOOR_W, DOOR_H
    left, right, top0 = 0.1 * w, 0.9 * w, 0.1 * h
    top = top0 + opened * (h - top0)
    c = Canvas(w, h)
    if top >= h - 0.5:
        return c.rows()
    tall = h - top0
    plank = (right - left) / 6

    def wood(x, y):
        n = int((x - left) // plank)
        base = (150, 100, 56) if n % 2 == 0 else (136, 90, 50)
        grain = 0.93 + 0.07 * math.sin((y - top) * 0.35 + n * 1.7 + math.sin(x * 0.2))
        return tuple(v * grain for v in base)
    area = box((left + right) / 2, (top + h) / 2 + 1, (right - left) / 2, (h - top) / 2 + 1)
    c.paint(area, wood)
    for n in range(1, 6):
        x = left + n * plank
        c.paint(box(x, (top + h) / 2, 1.2, (h - top) / 2), (70, 45, 25), (x - 3, top, x + 3, h))
    for v in (0.22, 0.72):
        y = top + v * tall
        c.paint(intersect(box((left + right) / 2, y, (right - left) / 2, 5), area), (70, 72, 80))
        for x in (left + 10, right - 10):
            c.paint(circle(x, y, 2.5), (170, 172, 180), (x - 4, y - 4, x + 4, y + 4))
    hx, hy = (left + right) / 2, top + 0.48 * tall
    c.paint(intersect(ring(hx, hy, 8, 3), area), (200, 170, 90), (hx - 12, hy - 12, hx + 12, hy + 12))
    return c.rows()


def door_frame():
    """The door's frame: two brass posts and a lintel with rivets."""
    w, h = DOOR_W, DOOR_H
    c = Canvas(w, h)
    post = 0.1 * w
    lintel = 0.1 * h
    brass = lambda x, y: mix((230, 180, 95), (150, 105, 45), smooth(0, h, y))
    for x in (post / 2, w - post / 2):
        c.paint(box(x, h / 2, post / 2, h / 2 + 1, 2), brass)
        c.paint(box(x + (post / 4 if x < w / 2 else -post / 4), h / 2, 1.5, h / 2), (110, 75, 30))
    c.paint(box(w / 2, lintel / 2, w / 2, lintel / 2, 2), brass)
    for x in (post / 2, w / 2, w - post / 2):
        c.paint(circle(x, lintel / 2, 3), (255, 230, 160), (x - 5, 0, x + 5, lintel))
    return c.rows()


def locksmith():
    """The locksmith: a round man in blue overalls and a red cap holding up a
    golden key, 120 x 180 (drawn at 0.4 of that), upright here."""
    c = Canvas(120, 180)
    skin, blue, dark = (246, 206, 168), (62, 98, 176), (40, 62, 120)
    for x in (38, 58):
        c.paint(box(x, 150, 8, 18, 3), dark)
        c.paint(ellipse(x + 2, 170, 13, 7), (70, 45, 30))
    c.paint(box(48, 112, 30, 40, 16), lambda x, y: mix(blue, dark, smooth(70, 152, y)))
    c.paint(box(48, 96, 16, 12, 4), (90, 130, 205))
    for x in (38, 58):
        c.paint(circle(x, 100, 3), (240, 210, 90))
    c.paint(segment(26, 90, 18, 128, 12), blue)
    c.paint(circle(18, 132, 7), skin)
    c.paint(segment(70, 92, 92, 104, 12), blue)
    c.paint(circle(96, 106, 7), skin)
    key = (250, 205, 70)
    c.paint(ring(99, 92, 8, 4.5), key)
    c.paint(segment(99, 100, 99, 128, 5), key)
    c.paint(union(box(104, 122, 4, 2), box(104, 127, 3, 2)), key)
    c.paint(circle(48, 52, 27), skin)
    c.paint(union(intersect(circle(48, 46, 29), above(42)), box(58, 42, 26, 4, 2)), (205, 55, 50))
    c.paint(circle(48, 17, 5), (240, 240, 240))
    for x in (39, 57):
        c.paint(circle(x, 54, 3.2), (40, 30, 30))
    c.paint(circle(48, 62, 6), (235, 160, 130))
    c.paint(intersect(ellipse(48, 70, 14, 6), below(66)), (120, 80, 55))
    return c.rows()
