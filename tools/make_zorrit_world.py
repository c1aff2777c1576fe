#!/usr/bin/env python3
"""Makes the sibling world's effect content under content/Zorrit/:

    python3 tools/make_zorrit_world.py [content folder, default content]

- Textures/: the pictures of the world's effect particles that the sibling
  world loads by name (digging crumbs, rock chips, pipe fragments, the exit
  puff, the explosion blasts, smoke, spray, the gnome's end marks, the switch
  pulse, frost, ice shards, sparkles, coal sparks and the icy-hot device's
  puffs, mist, drip and glint), painted from plain shapes as premultiplied
  RGBA. The fluid bubbles come from tools/worldgen.
- Curves/zero_to_one_with_bounce.xml and rocking_curve.xml: the algae's grow
  and rock curves, written from their key lists below.
- Audio/: the sounds of the world's groups 0 and 1 (a dig tap, the dig loop)
  and 50 to 53 (a pool boiling, ice melting, a pool freezing, steam
  condensing), synthesised with the voices of make_sounds.py. The sound list,
  Audio/sounds.xml, is written by hand.

The output is the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds  # noqa: E402
from make_zorrit_menu import png  # noqa: E402


class Rand:
    """A small seeded generator, so every picture comes out the same."""

    def __init__(self, seed):
        self.state = seed * 2654435761 % 4294967296 or 1

    def next(self):
        self.state = (1103515245 * self.state + 12345) % 2147483648
        return self.state / 2147483648.0

    def between(self, a, b):
        return a + (b - a) * self.next()


def smooth(edge0, edge1, v):
    if edge0 == edge1:
        return 1.0 if v >= edge1 else 0.0
    t = max(0.0, min(1.0, (v - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def picture(size, shade):
    """Rows of premultiplied RGBA from shade(u, v) -> (r, g, b, a), each 0..1,
    with (u, v) from -1 to 1 across the picture (v down). Four samples a
    pixel."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    u = 2.0 * (x + sx) / size - 1.0
                    v = 2.0 * (y + sy) / size - 1.0
                    r, g, b, a = shade(u, v)
                    a = max(0.0, min(1.0, a))
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            row.append(tuple(max(0, min(255, int(round(c * 255 / 4)))) for c in acc))
        rows.append(row)
    return rows


def rgb(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def soft_puff(colour, lumps, seed, softness=0.45):
    """A cloud of overlapping soft discs."""
    rand = Rand(seed)
    discs = [(rand.between(-0.35, 0.35), rand.between(-0.35, 0.35), rand.between(0.35, 0.6)) for _ in range(lumps)]

    def shade(u, v):
        a = 0.0
        for cx, cy, r in discs:
            d = math.hypot(u - cx, v - cy)
            a = max(a, 1.0 - smooth(r * (1 - softness), r, d))
        light = 0.85 + 0.15 * (-v)
        return (colour[0] * light, colour[1] * light, colour[2] * light, a * 0.9)

    return shade


def blob(colour, seed, spikes=7, roughness=0.25, radius=0.8):
    """An irregular lump (a crumb or a chip), lit from the top left."""
    rand = Rand(seed)
    bumps = [rand.between(1 - roughness, 1.0) for _ in range(spikes)]
    turn = rand.between(0, 2 * math.pi)

    def shade(u, v):
        angle = (math.atan2(v, u) + turn) % (2 * math.pi)
        f = angle / (2 * math.pi) * spikes
        i = int(f) % spikes
        t = f - int(f)
        edge = radius * (bumps[i] * (1 - t) + bumps[(i + 1) % spikes] * t)
        d = math.hypot(u, v)
        a = 1.0 - smooth(edge - 0.08, edge, d)
        light = 0.75 + 0.35 * (-(u + v) / 2.0)
        return (colour[0] * light, colour[1] * light, colour[2] * light, a)

    return shade


def ring(colour, radius, width, fill=0.0):
    def shade(u, v):
        d = math.hypot(u, v)
        a = max(0.0, 1.0 - abs(d - radius) / width)
        if d < radius:
            a = max(a, fill * (d / radius))
        return (colour[0], colour[1], colour[2], a)

    return shade


def star(colour, arms, thickness, length=0.95, core=0.25, turn=0.0):
    """Thin rays around a glowing core: sparkles, glints and frost."""

    def shade(u, v):
        d = math.hypot(u, v)
        angle = math.atan2(v, u) + turn
        sector = 2 * math.pi / arms
        off = (angle % sector) - sector / 2
        across = abs(d * math.sin(off))
        ray = (1.0 - smooth(thickness * 0.5, thickness, across)) * (1.0 - smooth(length * 0.6, length, d))
        glow = 1.0 - smooth(0.0, core, d)
        return (colour[0], colour[1], colour[2], max(ray, glow))

    return shade


def frost(colour, seed):
    """A six-armed flake with side twigs."""
    rand = Rand(seed)
    turn = rand.between(0, math.pi / 3)
    twig = rand.between(0.35, 0.6)
    main = star(colour, 6, 0.12, 0.95, 0.15, turn)

    def shade(u, v):
        r, g, b, a = main(u, v)
        d = math.hypot(u, v)
        angle = math.atan2(v, u) + turn
        sector = math.pi / 3
        off = (angle % sector) - sector / 2
        # Twigs leave each arm at `twig` of its length, angled outward.
        along = d * math.cos(off) - twig
        side = abs(d * math.sin(off))
        if 0.0 < along < 0.3:
            a = max(a, 1.0 - smooth(0.04, 0.09, abs(side - along)))
        return (r, g, b, a * 0.95)

    return shade


def shard(colour, seed):
    """A thin pointed splinter of ice."""
    rand = Rand(seed)
    turn = rand.between(0, math.pi)
    c, s = math.cos(turn), math.sin(turn)

    def shade(u, v):
        x = u * c - v * s
        y = u * s + v * c
        half = 0.3 * (1.0 - abs(x) / 0.9)
        a = (1.0 - smooth(half - 0.06, half, abs(y))) if abs(x) < 0.9 else 0.0
        light = 0.8 + 0.3 * (y / 0.3 if half > 0 else 0)
        return (colour[0] * light, colour[1] * light, colour[2] * light, a * 0.9)

    return shade


def drop(colour):
    """A drop, round below and pointed above."""

    def shade(u, v):
        d = math.hypot(u, v - 0.25)
        a = 1.0 - smooth(0.5, 0.58, d)
        if v < 0.25:
            half = 0.55 * (v + 0.9) / 1.15
            a = max(a, 1.0 - smooth(half - 0.06, half, abs(u))) if v > -0.9 else a
        light = 0.8 + 0.3 * max(0.0, 1.0 - math.hypot(u + 0.2, v - 0.1) * 3)
        return (colour[0] * light, colour[1] * light, colour[2] * light, a)

    return shade


def blast(seed):
    """A bright core fading through yellow and orange to a ragged red rim."""
    rand = Rand(seed)
    lumps = [rand.between(0.75, 1.0) for _ in range(9)]

    def shade(u, v):
        d = math.hypot(u, v)
        f = (math.atan2(v, u) / (2 * math.pi) + 0.5) * 9
        i = int(f) % 9
        t = f - int(f)
        edge = 0.95 * (lumps[i] * (1 - t) + lumps[(i + 1) % 9] * t)
        k = d / edge
        a = 1.0 - smooth(0.7, 1.0, k)
        r = 1.0
        g = 1.0 - 0.7 * smooth(0.1, 0.9, k)
        b = 0.8 * (1.0 - smooth(0.0, 0.4, k))
        return (r, g, b, a)

    return shade


def glow(colour, falloff=1.0):
    def shade(u, v):
        d = math.hypot(u, v)
        a = max(0.0, 1.0 - d) ** (2 * falloff)
        return (colour[0], colour[1], colour[2], a)

    return shade


def spiral(colour):
    def shade(u, v):
        d = math.hypot(u, v)
        angle = math.atan2(v, u) % (2 * math.pi)
        # Three turns out to the rim.
        best = 1.0
        for turn in range(3):
            best = min(best, abs(d - 0.3 * (angle / (2 * math.pi) + turn)))
        a = (1.0 - smooth(0.03, 0.07, best)) * (1.0 - smooth(0.85, 0.95, d))
        return (colour[0], colour[1], colour[2], a)

    return shade


def gnome_dead(u, v):
    """The gnome's face with crossed-out eyes."""
    d = math.hypot(u, v)
    face = 1.0 - smooth(0.78, 0.85, d)
    r, g, b = rgb(240, 205, 170)
    for ex in (-0.32, 0.32):
        x, y = u - ex, v + 0.15
        if abs(x) < 0.16 and abs(y) < 0.16 and min(abs(x - y), abs(x + y)) < 0.05:
            r, g, b = rgb(60, 30, 20)
    if abs(v - 0.35) < 0.05 and abs(u) < 0.3:
        r, g, b = rgb(60, 30, 20)
    return (r, g, b, face)


def pictures():
    """(name, size, shade) of every picture."""
    out = []
    for n in range(1, 14):
        out.append(("part_dig_%d.png" % n, 16, blob(rgb(125, 85, 50), 100 + n)))
    for n in range(1, 11):
        out.append(("part_rock_%d.png" % n, 16, blob(rgb(120, 120, 128), 200 + n, spikes=5, roughness=0.4)))
    for n in range(1, 10):
        out.append(("part_pipe_%d.png" % n, 16, blob(rgb(190, 110, 60), 300 + n, spikes=4, roughness=0.5)))
    out.append(("part_exit.png", 32, soft_puff(rgb(220, 240, 255), 4, 400)))
    for n in range(1, 4):
        out.append(("part_explode_%d.png" % n, 64, blast(500 + n)))
    out.append(("part_smoke_white.png", 32, soft_puff(rgb(250, 250, 250), 5, 600)))
    for n in range(1, 11):
        out.append(("part_spray_%d.png" % n, 16, blob(rgb(150, 210, 255), 700 + n, spikes=6, roughness=0.2,
                                                      radius=0.5 + 0.04 * n)))
    out.append(("part_gnome_dead.png", 32, gnome_dead))
    out.append(("part_gnome_dead_circle.png", 64, ring(rgb(255, 255, 255), 0.8, 0.12)))
    out.append(("part_gnome_dead_spiral.png", 64, spiral(rgb(255, 255, 255))))
    out.append(("obj_pulse.png", 64, ring(rgb(255, 250, 200), 0.8, 0.15, fill=0.3)))
    out.append(("part_smoke.png", 32, soft_puff(rgb(110, 105, 110), 5, 800)))
    out.append(("part_smoke_2.png", 32, soft_puff(rgb(80, 75, 80), 6, 801)))
    for n in range(1, 6):
        out.append(("part_frost_%d.png" % n, 32, frost(rgb(210, 235, 255), 900 + n)))
    for n in range(1, 3):
        out.append(("part_ice_shard_%d.png" % n, 16, shard(rgb(200, 235, 255), 1000 + n)))
    for n in range(1, 4):
        out.append(("part_sparkle_%d.png" % n, 32, star(rgb(255, 255, 255), 4, 0.14, 0.95, 0.2 + 0.05 * n,
                                                        turn=0.3 * (n - 1))))
    for n in range(1, 3):
        out.append(("part_coal_spark_%d.png" % n, 16, glow(rgb(255, 170 - 40 * n, 40), falloff=0.6)))
    for n in range(1, 4):
        out.append(("part_icyhot_puff_%d.png" % n, 32, soft_puff(rgb(235, 245, 255), 3 + n, 1100 + n)))
    out.append(("part_icyhot_mist.png", 64, soft_puff(rgb(200, 225, 245), 6, 1200, softness=0.9)))
    out.append(("part_icyhot_drip.png", 16, drop(rgb(150, 210, 255))))
    out.append(("part_icyhot_glint.png", 32, star(rgb(255, 255, 255), 4, 0.1, 0.95, 0.15, turn=math.pi / 4)))
    return out


# The algae's curves as (position, value) keys.
CURVES = {
    "zero_to_one_with_bounce": ("A new algae dot grows into place: from 0 past 1, a dip under it, settling on 1 over "
                                "one unit of time.", "Constant",
                                [(0, 0), (0.4, 1.15), (0.62, 0.94), (0.8, 1.03), (0.92, 0.99), (1, 1)]),
    "rocking_curve": ("Algae sway: one smooth swing from 0 to 1, through 0 to -1 and home over one unit of time; "
                      "the world repeats it.", "Cycle",
                      [(k / 8.0, round(math.sin(2 * math.pi * k / 8.0), 4) + 0.0) for k in range(9)]),
}


def curve_text(comment, post_loop, keys):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<!-- %s -->" % comment, '<Curve type="linear">',
             '  <PreLoop value="Constant"/>', '  <PostLoop value="%s"/>' % post_loop, "  <Keys>"]
    lines += ['    <Key position="%g" value="%g"/>' % key for key in keys]
    lines += ["  </Keys>", "</Curve>", ""]
    return "\n".join(lines)


def sounds(audio):
    make_sounds.OUT = audio
    m = make_sounds
    m.write("dig_tap.wav", m.mix(m.tone(0.06, 260, 140, 0.35), m.filtered_noise(0.06, 0.25, low=0.85, seed=41,
                                                                                   decay=30)))
    m.write("dig_loop.wav", m.loopable(m.filtered_noise(0.6, 0.3, low=0.8, seed=42)))
    # Boiling: fast low bubbles under a hiss.
    m.write("pool_boil.wav", m.mix(m.bubbles(0.9, 30, 0.3, 150, 400, seed=43),
                                   m.filtered_noise(0.9, 0.2, low=0.2, high=0.5, seed=44, decay=2)))
    # Melting: a creak and a few drips.
    m.write("ice_melt.wav", m.mix(m.tone(0.5, 420, 300, 0.2, harmonics=(1.0, 0.6, 0.3)),
                                  m.bubbles(0.7, 8, 0.25, 600, 1200, seed=45)))
    # Freezing: a bright crackle that settles.
    m.write("pool_freeze.wav", m.mix(m.filtered_noise(0.7, 0.35, low=0.9, seed=46, decay=5),
                                     m.tone(0.7, 2000, 1600, 0.08)))
    # Condensing: a soft falling hiss into a few drops.
    m.write("steam_condense.wav", m.then(m.filtered_noise(0.4, 0.25, low=0.5, high=0.3, seed=47, decay=4),
                                         m.bubbles(0.3, 12, 0.2, 500, 900, seed=48)))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    zorrit = os.path.join(content, "Zorrit")
    for name, size, shade in pictures():
        png(os.path.join(zorrit, "Textures", name), picture(size, shade))
    os.makedirs(os.path.join(zorrit, "Curves"), exist_ok=True)
    for name, (comment, post_loop, keys) in CURVES.items():
        with open(os.path.join(zorrit, "Curves", name + ".xml"), "w", encoding="utf-8") as out:
            out.write(curve_text(comment, post_loop, keys))
    sounds(os.path.join(zorrit, "Audio"))


if __name__ == "__main__":
    main()
