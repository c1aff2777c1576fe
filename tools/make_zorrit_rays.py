#!/usr/bin/env python3
"""Makes the temperature rays' pictures and sounds under content/Zorrit/:

    python3 tools/make_zorrit_rays.py [content folder, default content]

- Textures/part_heat_texture.png and part_freeze_texture.png: the hot and
  the cold beam, 64 x 32, bright along the middle and fading to both edges
  (v across the beam), with waves that repeat along u so the beam can
  scroll; premultiplied RGBA.
- Audio/Rays/: the sounds of groups 300 and 301 (a cold and a hot ray
  switched on), 310 and 311 (fired) and the loops 320 and 321 (cold and hot
  beams running), synthesised with the voices of make_sounds.py. The sound
  list, Audio/sounds.xml, names them.

The output is the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as s  # noqa: E402
from make_zorrit_menu import png  # noqa: E402

WIDTH = 64
HEIGHT = 32


def beam(core, rim, waves, seed):
    """A beam strip: `core` colour along the middle, `rim` at the edges;
    `waves` ripples along u, whole periods so the strip tiles."""
    rows = []
    for y in range(HEIGHT):
        v = 2.0 * (y + 0.5) / HEIGHT - 1.0
        row = []
        for x in range(WIDTH):
            u = (x + 0.5) / WIDTH
            ripple = 0.5 + 0.5 * math.sin(2.0 * math.pi * (waves * u + seed * 0.1) + 3.0 * v)
            across = max(0.0, 1.0 - abs(v))
            a = min(1.0, across * (0.7 + 0.3 * ripple) * 1.4)
            mix = across ** 2
            rgb = [rim[i] + (core[i] - rim[i]) * mix for i in range(3)]
            row.append(tuple(max(0, min(255, int(round(c * a)))) for c in rgb) +
                       (max(0, min(255, int(round(255 * a)))),))
        rows.append(row)
    return rows


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "content")
    textures = os.path.join(content, "Zorrit", "Textures")
    png(os.path.join(textures, "part_heat_texture.png"), beam((255, 250, 200), (255, 90, 20), 3, 1))
    png(os.path.join(textures, "part_freeze_texture.png"), beam((235, 250, 255), (60, 150, 255), 2, 2))

    s.OUT = os.path.join(content, "Zorrit", "Audio", "Rays")
    s.write("ray_cold_on.wav", s.mix(s.tone(0.25, 900, 1400, 0.3, harmonics=(1.0, 0.3)),
                                     s.filtered_noise(0.25, 0.15, high=0.3, seed=71, decay=6)))
    s.write("ray_hot_on.wav", s.mix(s.tone(0.25, 300, 600, 0.35, harmonics=(1.0, 0.5, 0.2)),
                                    s.filtered_noise(0.25, 0.2, low=0.5, seed=72, decay=6)))
    s.write("ray_cold_fired.wav", s.then(s.tone(0.1, 1400, 700, 0.3), s.filtered_noise(0.3, 0.2, high=0.4, seed=73,
                                                                                        decay=10)))
    s.write("ray_hot_fired.wav", s.then(s.tone(0.1, 600, 200, 0.35), s.burst(0.3, level=0.3, decay=12, seed=74)))
    s.write("ray_cold_loop.wav", s.loopable(s.tremolo(s.tone(1.0, 1100, level=0.2, harmonics=(1.0, 0.2)), 5, 0.3)))
    s.write("ray_hot_loop.wav", s.loopable(s.tremolo(s.mix(s.tone(1.0, 220, level=0.2, harmonics=(1.0, 0.4)),
                                                           s.filtered_noise(1.0, 0.1, low=0.5, seed=75)), 7, 0.4)))


if __name__ == "__main__":
    main()
