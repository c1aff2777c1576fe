#!/usr/bin/env python3
"""Makes the sibling game's story content under content/Zorrit/:

    python3 tools/make_zorrit_cutscenes.py [content folder, default content]

- Textures/show_sky.png, show_sun.png, show_hills.png, show_ground.png,
  show_pond.png, show_fish.png and show_frame.png: the pictures of the intro
  puppet show (PuppetShows/intro_01.ps, written by hand), drawn from plain
  shapes (premultiplied RGBA, as the textures are drawn);
- Textures/Cutscene-0.png to Cutscene-5.png: the six pictures of the intro
  comic strip (Cutscene-0 twice as tall as the others, for its pan);
- Audio/Music/show_intro.wav: the show's soundtrack, a slow tune with the
  voices of make_sounds.py (sound group 400 of Audio/sounds.xml).

The output is the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds  # noqa: E402
from make_zorrit_menu import png  # noqa: E402


class Canvas:
    """A premultiplied RGBA picture painted back to front with soft-edged shapes."""

    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.px = [[tuple(colour) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        """Paints a straight-alpha colour over the pixel with that coverage."""
        if coverage <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = colour
        k = min(1.0, coverage) * a / 255.0
        pr, pg, pb, pa = self.px[y][x]
        self.px[y][x] = (r * k + pr * (1 - k), g * k + pg * (1 - k), b * k + pb * (1 - k), 255 * k + pa * (1 - k))

    def fill(self, inside, colour):
        """inside(x, y) gives a signed distance in pixels (negative inside)."""
        for y in range(self.height):
            for x in range(self.width):
                d = inside(x + 0.5, y + 0.5)
                self.blend(x, y, colour, 0.5 - d)

    def circle(self, cx, cy, radius, colour):
        self.fill(lambda x, y: math.hypot(x - cx, y - cy) - radius, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        self.fill(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * min(rx, ry), colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: max(x0 - x, x - x1, y0 - y, y - y1), colour)

    def below(self, height_at, colour):
        """Everything below the line y = height_at(x)."""
        self.fill(lambda x, y: height_at(x) - y, colour)

    def vertical_gradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            colour = tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
            for x in range(self.width):
                self.blend(x, y, colour, 1.0)

    def rows(self):
        return [[tuple(max(0, min(255, int(round(v)))) for v in p) for p in row] for row in self.px]


def drop(c, cx, cy, size, colour=(90, 170, 235, 255)):
    """The story's hero, a water drop with eyes."""
    c.fill(lambda x, y: min(math.hypot(x - cx, y - cy) - size,
                            max(abs(x - cx) - size * (1.0 - (cy - y) / (1.8 * size)), cy - size * 1.8 - y,
                                y - cy)), colour)
    c.circle(cx - size * 0.35, cy - size * 0.1, size * 0.2, (255, 255, 255, 255))
    c.circle(cx + size * 0.35, cy - size * 0.1, size * 0.2, (255, 255, 255, 255))
    c.circle(cx - size * 0.3, cy - size * 0.05, size * 0.1, (20, 30, 50, 255))
    c.circle(cx + size * 0.4, cy - size * 0.05, size * 0.1, (20, 30, 50, 255))


def sky():
    c = Canvas(16, 64)
    c.vertical_gradient((70, 130, 210, 255), (200, 225, 245, 255))
    return c


def sun():
    c = Canvas(48, 48)
    c.circle(24, 24, 22, (255, 245, 200, 130))
    c.circle(24, 24, 16, (255, 215, 70, 255))
    return c


def hills():
    c = Canvas(128, 48)
    c.below(lambda x: 20 + 10 * math.sin(x / 128 * 2 * math.pi * 2), (70, 140, 90, 255))
    c.below(lambda x: 30 + 6 * math.sin(x / 128 * 2 * math.pi * 3 + 1.0), (50, 115, 75, 255))
    return c


def ground():
    c = Canvas(128, 32)
    c.below(lambda x: 6 + 2 * math.sin(x / 9.0), (120, 90, 55, 255))
    c.below(lambda x: 12 + 1.5 * math.sin(x / 5.0 + 2), (95, 70, 45, 255))
    for i in range(9):
        c.circle(7 + 14 * i, 20 + (i * 7) % 9, 2.5, (150, 150, 140, 255))
    return c


def pond():
    c = Canvas(96, 72)
    c.vertical_gradient((150, 200, 230, 255), (170, 215, 235, 255))
    c.below(lambda x: 30 + 2 * math.sin(x / 6.0), (40, 110, 170, 255))
    c.below(lambda x: 52 + 2 * math.sin(x / 4.0 + 1), (30, 85, 140, 255))
    c.ellipse(20, 30, 12, 3, (200, 235, 250, 160))
    return c


def fish():
    c = Canvas(32, 20)
    c.ellipse(13, 10, 10, 6, (250, 140, 40, 255))
    c.fill(lambda x, y: max(x - 31, 21 - x, abs(y - 10) - (x - 21) * 0.8), (230, 110, 30, 255))
    c.circle(8, 8, 1.6, (20, 20, 30, 255))
    return c


def frame():
    c = Canvas(32, 32)
    # A ring: inside the outer square and outside the inner one.
    c.fill(lambda x, y: max(max(1 - x, x - 31, 1 - y, y - 31), -max(4 - x, x - 28, 4 - y, y - 28)),
           (250, 245, 230, 255))
    return c


def panel(index):
    """The comic's six pictures: the drop's story from the cloud to the pond."""
    if index == 0:
        c = Canvas(96, 288)
        c.vertical_gradient((40, 70, 140, 255), (150, 200, 240, 255))
        c.ellipse(48, 60, 36, 16, (235, 240, 250, 255))
        c.ellipse(30, 52, 18, 12, (235, 240, 250, 255))
        drop(c, 48, 110, 8)
        c.below(lambda x: 250 + 6 * math.sin(x / 10.0), (60, 130, 80, 255))
        return c
    c = Canvas(96, 144)
    c.vertical_gradient((120, 180, 230, 255), (190, 225, 245, 255))
    if index == 1:
        c.below(lambda x: 100 + 8 * math.sin(x / 12.0), (60, 130, 80, 255))
        drop(c, 48, 80, 12)
    elif index == 2:
        c.below(lambda x: 90, (110, 85, 55, 255))
        c.rect(30, 60, 66, 90, (90, 90, 100, 255))
        drop(c, 48, 50, 10)
    elif index == 3:
        c.below(lambda x: 110, (110, 85, 55, 255))
        for i in range(5):
            drop(c, 16 + 16 * i, 70 + 8 * (i % 2), 5)
    elif index == 4:
        c.vertical_gradient((60, 60, 90, 255), (120, 110, 130, 255))
        c.rect(0, 100, 96, 144, (80, 60, 45, 255))
        c.fill(lambda x, y: abs(x - 48 - (y - 20) * 0.3) - 3 if 20 < y < 100 else 5, (255, 240, 120, 255))
        drop(c, 70, 90, 9)
    else:
        c.below(lambda x: 70 + 3 * math.sin(x / 6.0), (40, 110, 170, 255))
        drop(c, 30, 60, 9)
        c.ellipse(70, 100, 10, 6, (250, 140, 40, 255))
    return c


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    textures = os.path.join(content, "Zorrit", "Textures")
    for name, make in (("show_sky", sky), ("show_sun", sun), ("show_hills", hills), ("show_ground", ground),
                       ("show_pond", pond), ("show_fish", fish), ("show_frame", frame)):
        png(os.path.join(textures, name + ".png"), make().rows())
    for i in range(6):
        png(os.path.join(textures, "Cutscene-%d.png" % i), panel(i).rows())
    make_sounds.OUT = os.path.join(content, "Zorrit", "Audio")
    m = make_sounds
    make_sounds.write("Music/show_intro.wav",
                      m.melody([(m.C4, 2), (m.E4, 1), (m.G4, 1), (m.A4, 2), (m.G4, 2), (m.E4, 1), (m.D4, 1),
                                (m.C4, 2), (0, 2)], 0.35), bits=8)


if __name__ == "__main__":
    main()
