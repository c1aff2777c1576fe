#!/usr/bin/env python3
"""Makes the sibling game's menu backdrop content under content/Zorrit/:

    python3 tools/make_zorrit_menu.py [content folder, default content]

- Textures/menu_deep.png (256 x 256), the deep water that fills the menus'
  backdrop and scrolls with them, menu_deep_bubbles.png (512 x 512), the
  bubbles that slide past over it, and menu_deep_light.png (8 x 1024), the
  light from above and the dark below that stays over both; they repeat
  across (and the water and bubbles down) without a seam, made at least as
  large as the high-resolution phone draws them;
- Textures/menu_water.png (128 x 128), menu_bubbles.png, menu_rail.png and
  menu_rail_up.png (the same pipe running down) (64 x 64), and menu_ripples.png (512 x 512, as large as the lists'
  backdrop draws one of its tiles): tileable pictures for the other menus'
  panels and bands (premultiplied RGBA);
- Textures/menu_button.png, menu_button_down.png,
  menu_leaves.png, menu_faucet.png, menu_gear.png, menu_shade.png,
  starfish.png, bubble.png, menu_drop.png and menu_leaf.png: the main
  menu's, settings page's, pause overlay's and credits' buttons, scene,
  particles and decoration placeholders;
- Textures/menu_hero.png, the hero standing at his anchor (widget 300),
  which the main menu's layout shows;
  the main menu's pictures are made at least as large as they stand on the
  high-resolution phone's screen;
- Textures/menu_gnome.png, the gnome's widget, and Textures/gnomes.png:
  the main menu's gnome, four frames rising out of the
  ground (its atlas, Textures/gnomes.imagelist, and its animations,
  Sprites/gnomeanim.sprite, are written by hand);
- the small buttons of the menus, each a round badge with its sign:
  Textures/menu_link_social.png and menu_link_blog.png (the social network
  and the micro-blog: the main menu's links and the share dialogue's
  buttons), menu_link_terms.png and menu_link_privacy.png (the credits'
  links), menu_close.png (the full-screen alert's and the high-resolution offer's close button) and
  menu_alert.png (the hub's "what's new" button); menu_mushroom.png (the
  main menu's silent decoration), menu_key.png and menu_key_down.png (the
  reset page's code keys), and menu_bar_track.png and menu_bar_fill.png
  (the main menu's loading bar);
- Audio/Music/menu_loop.wav, the menu music, Audio/button_down.wav and
  button_up.wav, the interface sounds, Audio/Menu/*.wav, the main menu's
  ambient loop, leaves and gnome, Audio/Menu/gifts_opened.wav, the level
  select's opened gifts, Audio/Menu/result_voice.wav, the hero's word on
  the result popup, and Audio/Liquids/JAWWDP01.wav, the main menu's
  faucet, synthesised with the voices of make_sounds.py.

The layout that uses them, Data/SN_MenuBackground.xml, and the sound list,
Audio/sounds.xml, are written by hand. The output is the same bit for bit on
every run.
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds  # noqa: E402
from shape_paint import (above, below, box, circle, ellipse, grow, intersect, layered, polygon, ring,  # noqa: E402
                         segment, shaded, subtract, union)

SIZE = 64


def png(path, pixels):
    """Writes RGBA rows (lists of (r, g, b, a) tuples) as a PNG file."""
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def paint(width, height, pixel):
    """Rows of pixel(x, y), (0, 0) at the top left."""
    return [[pixel(x, y) for x in range(width)] for y in range(height)]


def clamp(v):
    return max(0, min(255, int(round(v))))


def opaque(r, g, b):
    return (clamp(r), clamp(g), clamp(b), 255)


def water(size=SIZE):
    """Deep teal with two crossing waves; both repeat across the tile."""
    def pixel(x, y):
        a = math.sin(2 * math.pi * (x / size + 2 * y / size))
        b = math.sin(2 * math.pi * (3 * x / size - y / size))
        light = 0.5 + 0.25 * a + 0.25 * b
        return opaque(10 + 30 * light, 70 + 60 * light, 80 + 70 * light)

    return paint(size, size, pixel)


def deep():
    """Deep teal water with a net of light (caustics) and a few bubbles,
    repeating across and down: every wave has a whole number of periods
    across the tile, and the bubbles wrap round its edges."""
    size = 256
    tau = 2 * math.pi
    bubbles = [(150, 30, 6), (90, 190, 8), (20, 230, 5), (230, 240, 7), (120, 110, 4)]

    def pixel(x, y):
        u, v = tau * (x + 0.5) / size, tau * (y + 0.5) / size
        a = 2 * u + v + 0.9 * math.sin(u - 2 * v)
        b = -u + 2 * v + 0.9 * math.sin(2 * u + v + 1.0)
        c = 3 * u - v + 0.7 * math.sin(u + 3 * v + 2.0)
        net = (1.0 - abs(math.sin(a) + math.sin(b) + math.sin(c)) / 3.0) ** 8
        swell = 0.5 + 0.25 * math.sin(u + 2 * v) + 0.25 * math.sin(2 * u - v + 0.7)
        r, g, b_ = 16 + 10 * swell + 38 * net, 66 + 16 * swell + 56 * net, 88 + 18 * swell + 54 * net
        for cx, cy, radius in bubbles:
            # The offset to the bubble's middle the short way round the tile.
            dx = (x + 0.5 - cx + size / 2) % size - size / 2
            dy = (y + 0.5 - cy + size / 2) % size - size / 2
            d = math.hypot(dx, dy)
            rim = max(0.0, 1.0 - abs(d - radius) / 1.2) * 0.7
            fill = 0.12 * coverage(d - radius)
            shine = 0.8 * coverage(math.hypot(dx + radius * 0.35, dy + radius * 0.35) - radius * 0.22)
            k = min(1.0, rim + fill + shine)
            r, g, b_ = r + (190 - r) * k, g + (235 - g) * k, b_ + (245 - b_) * k
        return opaque(r, g, b_)

    return paint(size, size, pixel)


def deep_bubbles():
    """Larger bubbles on clear water, repeating across and down: the layer
    over the deep water, whose tiles are twice as large on the screen, so
    that it slides past faster when the menus move."""
    size = 512
    bubbles = [(60, 90, 22), (300, 40, 12), (420, 300, 28), (180, 380, 16), (40, 470, 10), (470, 480, 14),
               (250, 220, 9), (350, 150, 18)]

    def pixel(x, y):
        a = 0.0
        light = 0.0
        for cx, cy, radius in bubbles:
            dx = (x + 0.5 - cx + size / 2) % size - size / 2
            dy = (y + 0.5 - cy + size / 2) % size - size / 2
            d = math.hypot(dx, dy)
            rim = max(0.0, 1.0 - abs(d - radius) / 1.6) * 0.75
            fill = 0.1 * coverage(d - radius)
            shine = 0.85 * coverage(math.hypot(dx + radius * 0.38, dy + radius * 0.38) - radius * 0.25)
            k = min(1.0, rim + fill + shine)
            a = a + k * (1.0 - a)
        if a <= 0.0:
            return (0, 0, 0, 0)
        return premultiplied(200, 238, 248, a)

    return paint(size, size, pixel)


def deep_light():
    """The light over the deep water: white fading out down the top third,
    clear in the middle, darkening towards the bottom (premultiplied)."""
    height = 1024

    def pixel(x, y):
        v = (y + 0.5) / height
        light = 0.18 * (1.0 - min(1.0, v / 0.35)) ** 2
        dark = 0.42 * max(0.0, (v - 0.5) / 0.5) ** 1.5
        a = light + dark
        if a <= 0.0:
            return (0, 0, 0, 0)
        return premultiplied(255 * light / a, 255 * light / a, 255 * light / a, a)

    return paint(8, height, pixel)


def bubbles():
    """Pale rings on a darker blue, placed so that they wrap at the edges."""
    centres = [(12, 14, 7), (40, 10, 5), (28, 38, 9), (54, 46, 6), (8, 52, 4)]
    def pixel(x, y):
        r, g, b = 20, 60, 110
        for cx, cy, radius in centres:
            dx = min(abs(x - cx), SIZE - abs(x - cx))
            dy = min(abs(y - cy), SIZE - abs(y - cy))
            d = math.hypot(dx, dy)
            ring = max(0.0, 1.0 - abs(d - radius) / 1.5)
            inside = 0.25 if d < radius else 0.0
            mix = min(1.0, ring + inside)
            r, g, b = r + (200 - r) * mix, g + (235 - g) * mix, b + (250 - b) * mix
        return opaque(r, g, b)

    return paint(SIZE, SIZE, pixel)


def ripples(size=SIZE):
    """Horizontal ripples of light on green water."""
    def pixel(x, y):
        wave = math.sin(2 * math.pi * (4 * y / size + 0.15 * math.sin(2 * math.pi * x / size)))
        light = 0.5 + 0.5 * wave
        return opaque(30 + 40 * light, 110 + 70 * light, 90 + 40 * light)

    return paint(size, size, pixel)


def rail(upright=False):
    """A copper pipe running across (or, upright, down): bands of shade with
    joints."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            across, along = (x, y) if upright else (y, x)
            shade = 0.55 + 0.45 * math.cos(math.pi * (across - SIZE / 2) / SIZE)
            joint = 0.7 if along % 32 < 4 else 1.0
            row.append(opaque(180 * shade * joint, 100 * shade * joint, 50 * shade * joint))
        rows.append(row)
    return rows


def premultiplied(r, g, b, a):
    a = max(0.0, min(1.0, a))
    return (clamp(r * a), clamp(g * a), clamp(b * a), clamp(255 * a))


def coverage(d):
    """Anti-aliased inside test: 1 well inside (d < -0.5), 0 outside."""
    return max(0.0, min(1.0, 0.5 - d))


def panel(colour, width=128, height=48):
    """A rounded button panel with a lighter top half and a darker rim, its
    rim and edge as wide for any size as on a 48-pixel-high panel."""
    radius = height * 0.35
    unit = height / 48
    def pixel(x, y):
        qx = max(abs(x + 0.5 - width / 2) - (width / 2 - radius), 0.0)
        qy = max(abs(y + 0.5 - height / 2) - (height / 2 - radius), 0.0)
        d = (math.hypot(qx, qy) - radius) / unit + 1
        light = 1.15 if y < height / 2 else 0.9
        edge = 0.6 if d > -3 else 1.0
        r, g, b = (c * light * edge for c in colour)
        return premultiplied(r, g, b, coverage(d * unit))

    return paint(width, height, pixel)


# The menus' buttons, at least as large as the main menu's Play button on
# the high-resolution phone (282 x 86 pixels).
BUTTON_W, BUTTON_H = 384, 128


def button():
    return panel((230, 140, 40), BUTTON_W, BUTTON_H)


def button_down():
    return panel((170, 95, 25), BUTTON_W, BUTTON_H)


def hero():
    """The hero as the main menu shows him: an orange egg of a body, lit from
    the top left, with two pointed ears, a cream face with round eyes,
    rosy cheeks and a smile, short arms and two feet. Drawn on a 96 x 112
    grid four times over, as large as he stands on the high-resolution
    tablet's menu."""
    k = 4
    width, height = 96 * k, 112 * k
    cx = 48 * k
    rim = (150, 80, 20)

    def lit(colour, x0, y0, rx, ry, strength=0.22):
        return shaded(colour, lambda x, y: 1.0 + strength * (-(x - x0) / rx * 0.5 - (y - y0) / ry * 0.8))

    body = ellipse(cx, 52 * k, 38 * k, 46 * k)
    ears = [polygon([(cx + s * 34 * k, 24 * k), (cx + s * 31 * k, 5 * k), (cx + s * 18 * k, 14 * k)])
            for s in (-1, 1)]
    arms = [ellipse(cx + s * 40 * k, 58 * k, 6 * k, 15 * k) for s in (-1, 1)]
    feet = [box(cx + s * 16 * k, 102 * k, 9 * k, 7 * k, 4 * k) for s in (-1, 1)]
    layers = []
    for part in ears + arms + feet + [body]:
        layers.append((grow(part, 1.5 * k), rim))
    for s, foot in zip((-1, 1), feet):
        layers.append((foot, lit((250, 220, 170), cx + s * 16 * k, 102 * k, 9 * k, 7 * k, 0.12)))
    for arm in arms:
        layers.append((arm, lit((235, 140, 55), cx, 50 * k, 40 * k, 20 * k)))
    for ear in ears:
        layers.append((ear, lit((245, 160, 70), cx, 10 * k, 30 * k, 20 * k)))
    layers.append((body, lit((245, 160, 70), cx, 52 * k, 38 * k, 46 * k)))
    layers.append((ellipse(34 * k, 24 * k, 10 * k, 6 * k), (255, 255, 255, 70)))
    layers.append((ellipse(cx, 56 * k, 28 * k, 26 * k), lit((255, 225, 170), cx, 56 * k, 28 * k, 26 * k, 0.1)))
    for s in (-1, 1):
        ex = cx + s * 12 * k
        layers.append((circle(cx + s * 19 * k, 64 * k, 5 * k), (250, 140, 130, 140)))
        layers.append((circle(ex, 46 * k, 8.5 * k), (60, 30, 10)))
        layers.append((circle(ex, 46 * k, 7.5 * k), (255, 255, 255)))
        layers.append((circle(ex + s * 1 * k, 47 * k, 3.8 * k), (25, 25, 35)))
        layers.append((circle(ex + s * 1 * k + 1.5 * k, 45 * k, 1.3 * k), (255, 255, 255)))
    layers.append((intersect(ring(cx, 58 * k, 10.25 * k, 2.5 * k), below(62 * k)), (60, 30, 10)))
    return layered(width, height, layers)


def leaves():
    """Green leaves in a row with their veins, repeating across the tile;
    drawn on a 64-pixel tile three times over, as large as a tile of the
    main menu's row on the high-resolution phone."""
    k = 3
    size = SIZE * k
    layers = []
    for cx, cy, angle in ((16, 34, 0.6), (46, 28, -0.5), (32, 46, 0.1)):
        c, s_ = math.cos(angle), math.sin(angle)

        def leaf_shape(x, y, cx=cx * k, cy=cy * k, c=c, s_=s_):
            dx, dy = x - cx, y - cy
            u = dx * c + dy * s_
            v = -dx * s_ + dy * c
            return (math.hypot(u / (14.0 * k), v / (7.0 * k)) - 1.0) * 7.0 * k

        vein = segment(cx * k - 12 * k * c, cy * k - 12 * k * s_, cx * k + 12 * k * c, cy * k + 12 * k * s_, 1.2 * k)
        layers.append((grow(leaf_shape, 1.0 * k), (35, 95, 35)))
        layers.append((leaf_shape, shaded((70, 165, 60), lambda x, y, cy=cy * k: 1.1 - 0.2 * (y - cy) / (7.0 * k))))
        layers.append((intersect(vein, leaf_shape), (120, 200, 100)))
    return layered(size, size, layers)


def faucet():
    """A brass tap: a round stem and spout with a mouth pointing down, and a
    cross handle with a red cap; drawn on a 64-pixel grid four times over."""
    k = 4

    def brass(x, y):
        light = 0.8 + 0.25 * math.cos((y / k - 30) / 10.0)
        return (205 * light, 165 * light, 75 * light)

    stem = box(22 * k, 28 * k, 4 * k, 6 * k, 1 * k)
    spout = box(30 * k, 36 * k, 24 * k, 7 * k, 3 * k)
    mouth = box(50 * k, 44 * k, 6 * k, 12 * k, 2 * k)
    handle = union(segment(10 * k, 16 * k, 34 * k, 16 * k, 5 * k), segment(22 * k, 6 * k, 22 * k, 26 * k, 5 * k))
    metal = union(stem, spout, mouth, handle)
    return layered(SIZE * k, SIZE * k, [
        (grow(metal, 1.5 * k), (110, 80, 30)),
        (metal, brass),
        (box(30 * k, 32 * k, 22 * k, 1.5 * k, 1.5 * k), (255, 240, 190, 120)),
        (box(50 * k, 55 * k, 4 * k, 1.2 * k, 1 * k), (80, 60, 20)),
        (circle(22 * k, 16 * k, 4.5 * k), (200, 50, 40)),
        (circle(21 * k, 15 * k, 1.5 * k), (255, 200, 190)),
    ])


def gear():
    """A grey cog wheel with rounded teeth, a rim and a hole; drawn on a
    64-pixel grid three times over."""
    k = 3
    centre = SIZE * k / 2

    def cog(x, y):
        dx, dy = x - centre, y - centre
        r = math.hypot(dx, dy)
        tooth = 0.5 + 0.5 * math.tanh(4 * math.cos(8 * math.atan2(dy, dx)))
        return max(r - (24 + 4.5 * tooth) * k, 9 * k - r)

    return layered(SIZE * k, SIZE * k, [
        (grow(cog, 1.5 * k), (90, 90, 105)),
        (cog, shaded((195, 195, 205), lambda x, y: 1.05 - 0.2 * (x + y - 2 * centre) / (56 * k))),
        (ring(centre, centre, 15 * k, 2 * k), (150, 150, 165)),
    ])


def shade():
    """Half-transparent black that dims what lies below."""
    return [[premultiplied(0, 0, 0, 0.55)] * 8 for _ in range(8)]


def starfish():
    """An orange five-armed star (the pause overlay's decoration placeholder)."""
    def pixel(x, y):
        dx, dy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
        r = math.hypot(dx, dy)
        arm = 12 + 16 * max(0.0, math.cos(5 * math.atan2(dy, dx) / 2)) ** 2
        return premultiplied(240, 140, 60, coverage(r - arm))

    return paint(SIZE, SIZE, pixel)


def bubble():
    """A pale ring with a highlight (the pause overlay's decoration placeholder)."""
    def pixel(x, y):
        r = math.hypot(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2)
        ring = coverage(abs(r - 26) - 3)
        inside = 0.25 if r < 26 else 0.0
        glint = coverage(math.hypot(x - 22, y - 20) - 5)
        a = min(1.0, max(ring, inside, glint))
        return premultiplied(210, 235, 250, a)

    return paint(SIZE, SIZE, pixel)


def drop():
    """A small round water drop for the faucet's squirt."""
    return paint(16, 16,
                 lambda x, y: premultiplied(120, 190, 255, 0.9 * coverage(math.hypot(x + 0.5 - 8, y + 0.5 - 8) - 6)))


def leaf():
    """A single green leaf for the leaves' rustle."""
    size = 16
    def pixel(x, y):
        u, v = (x + 0.5 - 8) / 7.0, (y + 0.5 - 8) / 3.5
        return premultiplied(70, 160, 55, coverage((math.hypot(u, v) - 1.0) * 4))

    return paint(size, size, pixel)


GNOME_W, GNOME_H, GNOME_FRAMES = 32, 48, 4


def gnome_pixel(x, y):
    """The gnome at rest: red hat, pale face with a white beard, blue coat; (0, 0) is the top left."""
    hat = max(abs(x + 0.5 - 16) - (y - 2) * 0.45, y - 18, 2 - y)
    face = math.hypot(x + 0.5 - 16, y - 22) - 6
    beard = max(math.hypot(x + 0.5 - 16, y - 27) - 7, 24 - y)
    coat = max(abs(x + 0.5 - 16) - 10, abs(y - 38) - 9)
    if hat < 0:
        return premultiplied(210, 40, 40, coverage(hat))
    if beard < 0:
        return premultiplied(245, 245, 240, coverage(beard))
    if face < 0:
        return premultiplied(240, 200, 170, coverage(face))
    return premultiplied(50, 90, 200, coverage(coat))


def gnomes():
    """Four frames side by side: the gnome rising out of the ground, a quarter more of him in each."""
    rows = []
    for y in range(GNOME_H):
        row = []
        for frame in range(GNOME_FRAMES):
            shift = (GNOME_FRAMES - 1 - frame) * GNOME_H // GNOME_FRAMES
            for x in range(GNOME_W):
                row.append(gnome_pixel(x, y + shift) if y + shift < GNOME_H else (0, 0, 0, 0))
        rows.append(row)
    return rows


def gnome_whole():
    """The gnome at rest, for the widget that stands for him: pointed red hat,
    pale face with eyes and a round nose, white beard, blue coat with a belt,
    and boots; drawn on his 32 x 48 grid four times over."""
    k = 4
    cx = 16 * k
    hat = polygon([(cx, 0.5 * k), (cx + 8.5 * k, 18 * k), (cx - 8.5 * k, 18 * k)])
    brim = box(cx, 18 * k, 9 * k, 1.6 * k, 1.5 * k)
    face = circle(cx, 22 * k, 6 * k)
    beard = intersect(ellipse(cx, 28 * k, 7.5 * k, 7.5 * k), below(24 * k))
    coat = box(cx, 38 * k, 10 * k, 8 * k, 3 * k)
    boots = union(ellipse(cx - 5 * k, 46 * k, 4 * k, 2 * k), ellipse(cx + 5 * k, 46 * k, 4 * k, 2 * k))
    outline = (40, 30, 40)
    return layered(GNOME_W * k, GNOME_H * k, [
        (grow(union(hat, brim, face, beard, coat, boots), 1.0 * k), outline),
        (boots, (70, 45, 30)),
        (coat, shaded((55, 95, 205), lambda x, y: 1.1 - 0.25 * (y / k - 30) / 16)),
        (box(cx, 40 * k, 10 * k, 1.2 * k), (60, 40, 25)),
        (box(cx, 40 * k, 1.6 * k, 1.6 * k, 0.4 * k), (230, 200, 80)),
        (face, (240, 200, 170)),
        (beard, shaded((250, 250, 245), lambda x, y: 1.0 - 0.12 * (y / k - 24) / 12)),
        (hat, shaded((215, 45, 45), lambda x, y: 1.15 - 0.3 * (x - cx + 8.5 * k) / (17 * k))),
        (brim, (185, 35, 35)),
        (circle(cx - 2.3 * k, 21 * k, 0.9 * k), (30, 25, 30)),
        (circle(cx + 2.3 * k, 21 * k, 0.9 * k), (30, 25, 30)),
        (circle(cx, 23.6 * k, 1.8 * k), (235, 140, 130)),
    ])


# --- The menus' small buttons: a round badge with a white sign --------------------------------

BADGE = 192  # pixels: larger than the badges stand on the high-resolution phone


def badge(colour, signs, width=BADGE, height=BADGE):
    """A round badge in the colour, lit from the top, with a dark rim and the
    sign's shapes (in a 192 x 192 grid, scaled to the picture) in white."""
    k = min(width, height) / BADGE
    cx, cy = width / 2, height / 2
    disc = circle(cx, cy, 88 * k)
    layers = [
        (circle(cx, cy + 4 * k, 92 * k), tuple(c * 0.55 for c in colour)),
        (disc, shaded(colour, lambda x, y: 1.15 - 0.3 * (y - cy + 88 * k) / (176 * k))),
        (intersect(ellipse(cx, cy - 46 * k, 62 * k, 34 * k), disc), (255, 255, 255, 60)),
    ]
    for shape, tone in signs(lambda v: v * k, cx, cy):
        layers.append((shape, tone))
    return layered(width, height, layers)


WHITE = (255, 255, 255)


def people_sign(u, cx, cy):
    """Two people side by side: the social network's page."""
    near = union(circle(cx - u(22), cy - u(20), u(20)),
                 intersect(ellipse(cx - u(22), cy + u(40), u(36), u(34)), above(cy + u(50))))
    far = union(circle(cx + u(26), cy - u(30), u(17)),
                intersect(ellipse(cx + u(26), cy + u(24), u(30), u(30)), above(cy + u(50))))
    return [(far, (255, 255, 255, 200)), (grow(near, u(5)), (0, 0, 0, 0)), (near, WHITE)]


def bubble_sign(u, cx, cy):
    """A speech bubble with three dots: the micro-blog."""
    bubble = union(box(cx, cy - u(8), u(56), u(38), u(22)),
                   polygon([(cx - u(34), cy + u(20)), (cx - u(6), cy + u(20)), (cx - u(44), cy + u(52))]))
    dots = union(*(circle(cx + u(dx), cy - u(8), u(8)) for dx in (-24, 0, 24)))
    return [(bubble, WHITE), (dots, (40, 150, 215))]


def page_sign(u, cx, cy):
    """A page of text with a folded corner: the terms."""
    page = subtract(box(cx, cy, u(40), u(54), u(6)), polygon([(cx + u(18), cy - u(60)), (cx + u(46), cy - u(60)),
                                                              (cx + u(46), cy - u(32))]))
    fold = polygon([(cx + u(16), cy - u(54)), (cx + u(40), cy - u(30)), (cx + u(16), cy - u(30))])
    lines = union(*(box(cx - u(6 if n == 0 else 0), cy - u(22) + u(18) * n, u(24 if n == 0 else 28), u(3.5), u(3))
                    for n in range(4)))
    return [(page, WHITE), (fold, (200, 215, 200)), (lines, (70, 150, 90))]


def lock_sign(u, cx, cy):
    """A padlock: the privacy notes."""
    shackle = intersect(ring(cx, cy - u(20), u(26), u(12)), above(cy - u(12)))
    legs = union(box(cx - u(26), cy - u(8), u(6), u(12)), box(cx + u(26), cy - u(8), u(6), u(12)))
    body = box(cx, cy + u(26), u(44), u(34), u(8))
    hole = union(circle(cx, cy + u(18), u(9)), box(cx, cy + u(32), u(4), u(12), u(3)))
    return [(union(shackle, legs), WHITE), (body, WHITE), (hole, (110, 90, 170))]


def cross_sign(u, cx, cy):
    """An X: close."""
    return [(union(segment(cx - u(38), cy - u(38), cx + u(38), cy + u(38), u(24)),
                   segment(cx - u(38), cy + u(38), cx + u(38), cy - u(38), u(24))), WHITE)]


def alert_sign(u, cx, cy):
    """An exclamation mark: something new."""
    return [(union(segment(cx, cy - u(50), cx, cy + u(12), u(26)), circle(cx, cy + u(46), u(14))), WHITE)]


def mushroom():
    """A red toadstool with white spots on a tuft of grass: the main menu's
    silent decoration, 256 pixels square."""
    size = 256
    c = size / 2
    cap = intersect(ellipse(c, 132, 108, 96), above(132))
    stem = box(c, 178, 34, 54, 22)
    gills = ellipse(c, 132, 86, 14)
    grass = union(ellipse(c, 244, 100, 12), *(polygon([(c + dx - 9, 244), (c + dx + 9, 244), (c + dx + lean, 214)])
                                              for dx, lean in ((-80, -12), (-52, 6), (50, -4), (78, 14))))
    spots = union(circle(c - 52, 84, 14), circle(c + 8, 58, 18), circle(c + 60, 92, 12), circle(c - 10, 108, 9),
                  circle(c + 34, 118, 8))
    return layered(size, size, [
        (grow(union(cap, stem), 4), (70, 25, 20)),
        (stem, shaded((245, 235, 210), lambda x, y: 1.05 - 0.2 * abs(x - c) / 34)),
        (gills, (225, 200, 160)),
        (cap, shaded((215, 50, 45), lambda x, y: 1.2 - 0.35 * (y - 36) / 96 - 0.1 * (x - c) / 108)),
        (intersect(spots, cap), (255, 250, 240)),
        (intersect(ellipse(c - 40, 64, 40, 18), cap), (255, 255, 255, 60)),
        (grass, (70, 150, 60)),
    ])


def key(face_colour, pressed):
    """A reset code key: a raised rounded tile, lighter on its face; pressed,
    the face sits lower. 240 x 200 pixels, larger than the keys stand on the
    high-resolution phone."""
    width, height = 240, 200
    base = box(width / 2, height / 2, 116, 96, 30)
    drop = 4 if pressed else 12
    face = box(width / 2, height / 2 - drop / 2 + (6 if pressed else 0), 104, 84 - drop / 2, 24)
    top = face_colour
    return layered(width, height, [
        (base, tuple(v * 0.45 for v in top)),
        (face, shaded(top, lambda x, y: 1.15 - 0.3 * y / height)),
        (intersect(face, box(width / 2, 40, 90, 22, 18)), (255, 255, 255, 50)),
    ])


def bar_track():
    """The loading bar's empty track: a faint groove, 384 x 48, that the
    menu shows without drawing the eye once the boot has filled it."""
    return layered(384, 48, [
        (box(192, 24, 190, 22, 22), (20, 40, 60, 60)),
        (box(192, 26, 184, 16, 16), (10, 25, 40, 50)),
    ])


def bar_fill():
    """The loading bar's filling: light water with a shine, 384 x 48."""
    return layered(384, 48, [
        (box(192, 24, 190, 22, 22), shaded((70, 170, 235), lambda x, y: 1.2 - 0.5 * y / 48)),
        (box(192, 14, 176, 5, 5), (255, 255, 255, 110)),
    ])


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    textures = os.path.join(content, "Zorrit", "Textures")
    for name, make in (("menu_deep", deep), ("menu_deep_bubbles", deep_bubbles), ("menu_deep_light", deep_light), ("menu_water", lambda: water(2 * SIZE)), ("menu_bubbles", bubbles), ("menu_ripples", lambda: ripples(8 * SIZE)),
                       ("menu_rail", rail), ("menu_rail_up", lambda: rail(True)), ("menu_button", button), ("menu_button_down", button_down),
                       ("menu_hero", hero), ("menu_leaves", leaves), ("menu_faucet", faucet), ("menu_gear", gear),
                       ("menu_shade", shade), ("starfish", starfish), ("bubble", bubble),
                       ("menu_drop", drop), ("menu_leaf", leaf), ("gnomes", gnomes),
                       ("menu_gnome", gnome_whole),
                       ("menu_link_social", lambda: badge((60, 110, 205), people_sign)),
                       ("menu_link_blog", lambda: badge((40, 150, 215), bubble_sign)),
                       ("menu_link_terms", lambda: badge((70, 150, 90), page_sign)),
                       ("menu_link_privacy", lambda: badge((110, 90, 170), lock_sign)),
                       ("menu_close", lambda: badge((205, 60, 55), cross_sign)),
                       ("menu_alert", lambda: badge((225, 90, 40), alert_sign)),
                       ("menu_mushroom", mushroom),
                       ("menu_key", lambda: key((80, 130, 190), False)),
                       ("menu_key_down", lambda: key((60, 100, 150), True)),
                       ("menu_bar_track", bar_track), ("menu_bar_fill", bar_fill)):
        png(os.path.join(textures, name + ".png"), make())

    make_sounds.OUT = os.path.join(content, "Zorrit", "Audio")
    m = make_sounds
    make_sounds.write("Music/menu_loop.wav",
                      m.melody([(m.E4, 1), (m.G4, 1), (m.A4, 1), (m.G4, 1), (m.E4, 1), (m.D4, 1), (m.C4, 2)], 0.3),
                      bits=8)
    make_sounds.write("button_down.wav", m.tone(0.05, 1000, 800, 0.35))
    make_sounds.write("button_up.wav", m.tone(0.05, 800, 1000, 0.3))

    # The main menu's scene: the ambient loop of dripping water (group 370),
    # the leaves' rustle (371), the gnome popping up and ducking down at a
    # plain spot (372, 373) and slipping out of and into the tree (374, 375),
    # and the faucet's squirt, played by file.
    make_sounds.write("Menu/ambient_loop.wav",
                      m.loopable(m.mix(m.filtered_noise(2.05, 0.06, low=0.9, seed=21),
                                       m.bubbles(2.05, 3, level=0.12, low_hz=500, high_hz=1100, seed=22))),
                      bits=8)
    make_sounds.write("Menu/leaves_rustle.wav", m.filtered_noise(0.3, 0.35, high=0.6, seed=23, decay=8.0))
    make_sounds.write("Menu/gnome_up.wav", m.then(m.tone(0.06, 300, 700, 0.3), m.pluck(880, 0.15, 0.25)))
    make_sounds.write("Menu/gnome_down.wav", m.tone(0.12, 700, 250, 0.3))
    make_sounds.write("Menu/gnome_tree_out.wav",
                      m.mix(m.filtered_noise(0.25, 0.25, high=0.5, seed=24, decay=6.0), m.tone(0.1, 350, 650, 0.2)))
    make_sounds.write("Menu/gnome_tree_in.wav",
                      m.mix(m.filtered_noise(0.25, 0.25, high=0.5, seed=25, decay=6.0), m.tone(0.1, 650, 300, 0.2)))
    # The level select's gifts opened (group 211) and the hero's word when
    # the result popup comes up (390).
    make_sounds.write("Menu/gifts_opened.wav",
                      m.then(m.pluck(m.C4 * 2, 0.12, 0.3), m.pluck(m.E4 * 2, 0.12, 0.3), m.pluck(m.G4 * 2, 0.25, 0.3)))
    make_sounds.write("Menu/result_voice.wav", m.then(m.tone(0.08, 420, 620, 0.3), m.tone(0.12, 560, 380, 0.3)))
    make_sounds.write("Liquids/JAWWDP01.wav",
                      m.mix(m.filtered_noise(0.35, 0.3, low=0.5, seed=26, decay=7.0),
                            m.bubbles(0.35, 20, level=0.2, low_hz=400, high_hz=900, seed=27)))


if __name__ == "__main__":
    main()
