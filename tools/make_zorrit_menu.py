#!/usr/bin/env python3
"""Makes the sibling game's menu backdrop content under content/Zorrit/:

    python3 tools/make_zorrit_menu.py [content folder, default content]

- Textures/menu_water.png, menu_bubbles.png, menu_ripples.png and
  menu_rail.png: small tileable pictures for the backdrop's bands
  (premultiplied RGBA, 64 x 64);
- Textures/menu_button.png, menu_button_down.png,
  menu_leaves.png, menu_faucet.png, menu_gear.png, menu_shade.png,
  starfish.png, bubble.png, menu_drop.png and menu_leaf.png: the main
  menu's, settings page's, pause overlay's and credits' buttons, scene,
  particles and decoration placeholders;
- Textures/menu_hero.png, the hero standing at his anchor (widget 300),
  which the main menu's layout shows;
- Textures/menu_gnome.png, the gnome's widget, and Textures/gnomes.png:
  the main menu's gnome, four frames rising out of the
  ground (its atlas, Textures/gnomes.imagelist, and its animations,
  Sprites/gnomeanim.sprite, are written by hand);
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


def water():
    """Deep teal with two crossing waves; both repeat across the tile."""
    def pixel(x, y):
        a = math.sin(2 * math.pi * (x / SIZE + 2 * y / SIZE))
        b = math.sin(2 * math.pi * (3 * x / SIZE - y / SIZE))
        light = 0.5 + 0.25 * a + 0.25 * b
        return opaque(10 + 30 * light, 70 + 60 * light, 80 + 70 * light)

    return paint(SIZE, SIZE, pixel)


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


def ripples():
    """Horizontal ripples of light on green water."""
    def pixel(x, y):
        wave = math.sin(2 * math.pi * (4 * y / SIZE + 0.15 * math.sin(2 * math.pi * x / SIZE)))
        light = 0.5 + 0.5 * wave
        return opaque(30 + 40 * light, 110 + 70 * light, 90 + 40 * light)

    return paint(SIZE, SIZE, pixel)


def rail():
    """A copper pipe running across: bands of shade with joints."""
    rows = []
    for y in range(SIZE):
        row = []
        shade = 0.55 + 0.45 * math.cos(math.pi * (y - SIZE / 2) / SIZE)
        for x in range(SIZE):
            joint = 0.7 if x % 32 < 4 else 1.0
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
    """A rounded button panel with a lighter top half."""
    radius = height * 0.35
    def pixel(x, y):
        qx = max(abs(x + 0.5 - width / 2) - (width / 2 - radius), 0.0)
        qy = max(abs(y + 0.5 - height / 2) - (height / 2 - radius), 0.0)
        d = math.hypot(qx, qy) - radius + 1
        light = 1.15 if y < height / 2 else 0.9
        edge = 0.6 if d > -3 else 1.0
        r, g, b = (c * light * edge for c in colour)
        return premultiplied(r, g, b, coverage(d))

    return paint(width, height, pixel)


def button():
    return panel((230, 140, 40))


def button_down():
    return panel((170, 95, 25))


def hero():
    """The hero as the main menu shows him: an orange egg of a body with a
    cream face, two eyes and a smile, short arms and two feet."""
    width, height = 96, 112

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        cx = width / 2
        body = math.hypot((px - cx) / 38.0, (py - 52) / 46.0) - 1.0
        colour, d = None, 1e9
        for fx in (cx - 16, cx + 16):
            foot = max(abs(px - fx) - 7, abs(py - 102) - 7)
            if foot < d:
                colour, d = (250, 220, 170), foot
        for side in (-1, 1):
            u, v = px - (cx + side * 40), py - 58
            arm = math.hypot(u / 6.0, v / 15.0) - 1.0
            if arm * 6 < d:
                colour, d = (240, 150, 60), arm * 6
        if body * 38 < d:
            rim = body * 38 > -3
            face = math.hypot((px - cx) / 28.0, (py - 54) / 26.0) < 1.0
            colour = (150, 80, 20) if rim else (255, 220, 160) if face else (245, 160, 70)
            for ex in (cx - 12, cx + 12):
                e = math.hypot(px - ex, py - 46)
                if e < 8:
                    colour = (20, 20, 30) if math.hypot(px - ex - 1, py - 47) < 3.5 else (255, 255, 255)
            smile = math.hypot(px - cx, py - 58)
            if 9 < smile < 11.5 and py > 62:
                colour = (60, 30, 10)
            d = body * 38
        if colour is None:
            return (0, 0, 0, 0)
        return premultiplied(colour[0], colour[1], colour[2], coverage(d))

    return paint(width, height, pixel)


def leaves():
    """Green leaves in a row, repeating across the tile."""
    def pixel(x, y):
        best = 1e9
        for cx, cy, angle in ((16, 34, 0.6), (46, 28, -0.5), (32, 46, 0.1)):
            dx, dy = x - cx, y - cy
            u = dx * math.cos(angle) + dy * math.sin(angle)
            v = -dx * math.sin(angle) + dy * math.cos(angle)
            best = min(best, math.hypot(u / 14.0, v / 7.0) - 1.0)
        vein = 0.8 if abs(y - 32) < 1 else 1.0
        return premultiplied(60 * vein, 150 * vein, 50 * vein, coverage(best * 8))

    return paint(SIZE, SIZE, pixel)


def faucet():
    """A brass tap: a horizontal spout and a round handle on top."""
    def pixel(x, y):
        spout = max(abs(y - 36) - 7, abs(x - 30) - 24)
        mouth = max(abs(x - 50) - 6, abs(y - 44) - 12)
        handle = math.hypot(x - 22, y - 16) - 10
        d = min(spout, mouth, handle)
        light = 0.8 + 0.2 * math.cos((y - 30) / 10.0)
        return premultiplied(200 * light, 160 * light, 70 * light, coverage(d))

    return paint(SIZE, SIZE, pixel)


def gear():
    """A grey cog wheel with a hole."""
    def pixel(x, y):
        dx, dy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
        r = math.hypot(dx, dy)
        teeth = 24 + 4 * (1 if math.cos(8 * math.atan2(dy, dx)) > 0 else 0)
        d = max(r - teeth, 9 - r)
        return premultiplied(190, 190, 200, coverage(d))

    return paint(SIZE, SIZE, pixel)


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
    """The gnome at rest, for the widget that stands for him."""
    return paint(GNOME_W, GNOME_H, gnome_pixel)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    textures = os.path.join(content, "Zorrit", "Textures")
    for name, make in (("menu_water", water), ("menu_bubbles", bubbles), ("menu_ripples", ripples),
                       ("menu_rail", rail), ("menu_button", button), ("menu_button_down", button_down),
                       ("menu_hero", hero), ("menu_leaves", leaves), ("menu_faucet", faucet), ("menu_gear", gear),
                       ("menu_shade", shade), ("starfish", starfish), ("bubble", bubble),
                       ("menu_drop", drop), ("menu_leaf", leaf), ("gnomes", gnomes),
                       ("menu_gnome", gnome_whole)):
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
