#!/usr/bin/env python3
"""Makes the star seed's curves and fill texture and the puzzle objects'
sounds under content/Zorrit/ (tools/make_zorrit_puzzle.sh runs it after the
sprites and definition files):

    python3 tools/make_zorrit_puzzle.py [content folder, default content]

- Curves/test_curve_1.xml: the seed's bob, one smooth rise and fall over one
  unit of time (the seed loops it); Curves/StarScaleCurve.xml: the pulse after
  an absorption, a quick swell that settles back to 1.
- Textures/rarer_water_tile.png: the water the seed's fill shows, blue with
  soft lighter bands, its top and bottom sixteenths clear: the seed lays it
  over its body shifted by the fill level, clamped at its edges, so an empty
  seed (filling up or down) shows the clear edge.
- Audio/Puzzle/: a seed filling (groups 10 and 11, the steam seed's airier),
  dying (12) and taking a drop (13); a bomb's fuse (60) and blast (61); a
  momentary button going in (100) and out (101) and the loop while switches
  are on (113), synthesised with the voices of make_sounds.py.
  content/Zorrit/Audio/sounds.xml names them.

The output is the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds  # noqa: E402
from make_zorrit_menu import png  # noqa: E402
from make_zorrit_world import curve_text  # noqa: E402

CURVES = {
    "test_curve_1": ("Star seed bob: up and back down over one unit of time; the seed repeats it.", "Cycle",
                     [(k / 8.0, round(0.15 * math.sin(2 * math.pi * k / 8.0), 4) + 0.0) for k in range(9)]),
    "StarScaleCurve": ("Star seed pulse after a drop: a quick swell that settles back to its own size.",
                       "Constant", [(0.0, 1.0), (0.05, 1.25), (0.12, 0.92), (0.2, 1.04), (0.3, 1.0)]),
}


def water_tile(size=32):
    """Rows top first; the two rows at each end are clear."""
    rows = []
    for y in range(size):
        band = 0.5 + 0.5 * math.sin(2 * math.pi * y / size)
        row = []
        for x in range(size):
            ripple = 0.5 + 0.5 * math.sin(2 * math.pi * (x + 2 * y) / size)
            light = 0.15 * band + 0.1 * ripple
            alpha = 0 if y < size // 16 or y >= size - size // 16 else 255
            row.append((int(40 + 120 * light), int(110 + 120 * light), int(220 + 35 * light), alpha))
        rows.append(row)
    return rows


def sounds(audio):
    make_sounds.OUT = audio
    m = make_sounds
    m.write("seed_full.wav", m.arpeggio([m.C5, m.E5, m.G5], 0.08))
    m.write("seed_full_steam.wav", m.mix(m.arpeggio([m.C5, m.E5, m.G5], 0.08, level=0.25),
                                         m.filtered_noise(0.4, 0.15, low=0.5, seed=61, decay=6)))
    m.write("seed_dead.wav", m.mix(m.tone(0.5, 300, 90, 0.4, harmonics=(1.0, 0.5)),
                                   m.filtered_noise(0.4, 0.2, low=0.3, seed=62, decay=8)))
    m.write("seed_drop.wav", m.pluck(m.A5, 0.15, 0.3))
    m.write("bomb_fuse.wav", m.filtered_noise(0.5, 0.3, low=0.9, seed=63, decay=3))
    m.write("bomb_blast.wav", m.mix(m.burst(0.9, 0.8, smooth=0.6, decay=5, seed=64), m.tone(0.6, 90, 40, 0.5)))
    m.write("button_in.wav", m.tone(0.06, 520, 380, 0.35))
    m.write("button_out.wav", m.tone(0.06, 380, 520, 0.3))
    m.write("switch_loop.wav", m.loopable(m.tremolo(m.tone(0.8, 180, level=0.2, harmonics=(1.0, 0.3)), 6)))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    zorrit = os.path.join(content, "Zorrit")
    os.makedirs(os.path.join(zorrit, "Curves"), exist_ok=True)
    for name, (comment, post_loop, keys) in CURVES.items():
        with open(os.path.join(zorrit, "Curves", name + ".xml"), "w", encoding="utf-8") as out:
            out.write(curve_text(comment, post_loop, keys))
    os.makedirs(os.path.join(zorrit, "Textures"), exist_ok=True)
    png(os.path.join(zorrit, "Textures", "rarer_water_tile.png"), water_tile())
    audio = os.path.join(zorrit, "Audio", "Puzzle")
    os.makedirs(audio, exist_ok=True)
    sounds(audio)


if __name__ == "__main__":
    main()
