#!/usr/bin/env python3
"""Makes the sibling-content download screen's layout and pictures:

    python3 tools/make_zorrit_demo_screen.py [content folder, default content]

- Data/SN_ZorritDemo.xml: the layout (1 the logo, 2 the text, 4 the
  download button, 5 the close button, 6 the progress bar, 7 the spinner);
- Textures/zorrit_demo_logo.png: the sibling game's logo, a wave under a
  sun on a rounded panel;
- Textures/qjx_ui_logo_<iso>.png: the logo for French, Italian, German and
  Spanish, each with its own ribbon colour (English uses the plain logo);
- Textures/zorrit_demo_spinner.png: a ring with a gap that turns while the
  content downloads.

Pictures are premultiplied RGBA. The output is the same bit for bit on every
run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_zorrit_menu import png  # noqa: E402

LAYOUT = """<?xml version="1.0"?>
<!-- The sibling game's content download: 1 the logo (a localised one replaces it), 2 the text, 4 the download button,
     5 the close button, 6 the progress bar and 7 the spinner (both hidden until a download starts).
     Made by tools/make_zorrit_demo_screen.py. -->
<Widgets texturePath="/Textures/">
  <Widget type="WT_LABEL" id="0" size="1 1" pos="0.5 0.5" texBGName="transparent_black.png" layer="0"/>
  <Widget type="WT_LABEL" id="3" size="0.9 0.8" pos="0.5 0.5" texBGName="alert_panel.png" layer="1"/>
  <Widget type="WT_LABEL" id="1" size="0.6 0" forceAspect="2" pos="0.5 0.27" texBGName="zorrit_demo_logo.png"
          layer="2"/>
  <Widget type="WT_LABEL" id="2" size="0.7 0.2" pos="0.5 0.5" font="normal" text="ZORRIT_DEMO_DOWNLOAD_TEXT"
          textColorRGB="36 17 31" paddingL="0.02" paddingR="0.02" paddingT="0.01" paddingB="0.01" layer="2"/>
  <Widget type="WT_PUSH_BUTTON" id="4" size="0.6 0.08" pos="0.5 0.7" texNormalName="button_wide.png"
          texHilightName="button_wide_down.png" font="outlined" text="DOWNLOAD" layer="3"/>
  <Widget type="WT_PUSH_BUTTON" id="5" size="0.12 0" forceAspect="1" pos="0.86 0.14" texNormalName="close_button.png"
          texHilightName="close_button.png" layer="5"/>
  <Widget type="WT_PROGRESS_BAR" id="6" size="0.6 0" forceAspect="8" pos="0.5 0.7" texName0="progress_back.png"
          texName1="progress_fill.png" fillMode="stretch" fillPadding="0.03" layer="3"/>
  <Widget type="WT_LABEL" id="7" size="0.1 0" forceAspect="1" pos="0.5 0.8" texBGName="zorrit_demo_spinner.png"
          layer="4"/>
</Widgets>
"""

# Ribbon colours of the localised logos.
RIBBONS = {"fr": (60, 90, 200), "it": (40, 160, 80), "de": (220, 170, 30), "es": (210, 60, 50)}


def premultiplied(r, g, b, a):
    f = a / 255.0
    return (int(round(r * f)), int(round(g * f)), int(round(b * f)), int(a))


def coverage(distance):
    """Anti-aliased inside test: 1 well inside, 0 outside, a pixel of edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def logo(ribbon=None, width=128, height=64):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            # Rounded panel.
            dx = max(abs(px - width / 2) - (width / 2 - 10), 0.0)
            dy = max(abs(py - height / 2) - (height / 2 - 10), 0.0)
            panel = coverage(math.hypot(dx, dy) - 8)
            if panel <= 0:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = 20, 90, 120
            # The sun.
            sun = coverage(math.hypot(px - 88, py - 22) - 11)
            r, g, b = r + (250 - r) * sun, g + (210 - g) * sun, b + (60 - b) * sun
            # The wave.
            crest = height * 0.62 + 5 * math.sin(px / 9.0)
            wave = coverage(crest - py)
            r, g, b = r + (40 - r) * wave, g + (170 - g) * wave, b + (200 - b) * wave
            if ribbon is not None and height - 16 < py < height - 8:
                r, g, b = ribbon
            row.append(premultiplied(r, g, b, 255 * panel))
        rows.append(row)
    return rows


def spinner(size=32):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5 - size / 2, y + 0.5 - size / 2
            ring = min(coverage(math.hypot(px, py) - 14), coverage(10 - math.hypot(px, py)))
            angle = math.atan2(py, px)
            gap = 0.0 if -0.6 < angle < 0.0 else 1.0
            row.append(premultiplied(255, 255, 255, 255 * ring * gap))
        rows.append(row)
    return rows


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else "content"
    os.makedirs(os.path.join(content, "Data"), exist_ok=True)
    with open(os.path.join(content, "Data", "SN_ZorritDemo.xml"), "w", encoding="utf-8") as out:
        out.write(LAYOUT)
    textures = os.path.join(content, "Textures")
    png(os.path.join(textures, "zorrit_demo_logo.png"), logo())
    for code, ribbon in RIBBONS.items():
        png(os.path.join(textures, "qjx_ui_logo_%s.png" % code), logo(ribbon))
    png(os.path.join(textures, "zorrit_demo_spinner.png"), spinner())


if __name__ == "__main__":
    main()
