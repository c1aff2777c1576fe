#!/usr/bin/env python3
"""Makes the pictures of the sibling game's scroll group, hub and settings
backdrop under content/Zorrit/Textures/:

    python3 tools/make_zorrit_panels.py [content folder, default content]

- panel_white.png: a plain white square, tinted by the widgets that show it
  (the scroll group's opening panel, the settings backdrop);
- scroll_bar.png: the bars that part when a list opens (a dark band with a
  light edge);
- hub_main.png and hub_frame.png: a storyline tile of the hub and its frame
  (its title banner, hub_title.png, is lettered by tools/hubgen);
- the collectibles gallery: an icon and a full picture per collectible of
  db/zorrit (col_icon_<name>.png, col_full_<name>.png), the locked
  placeholder of each tab (col_locked_<tab>.png), the "new" marker
  (col_new.png), the bonus-level button's faces (bonus_open*.png,
  bonus_done*.png, bonus_locked.png) and the page arrows (list_arrow_*.png);
  and the gallery's layout, Zorrit/Data/SN_Collectibles.xml.

The other layouts that use these pictures are written by hand. The output is
the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_zorrit_menu import coverage, opaque, paint, png, premultiplied  # noqa: E402
from shape_paint import box, circle, ellipse, intersect  # noqa: E402
from zorrit_canvas import Canvas, mix, smooth  # noqa: E402
from zorrit_select_art import padlock  # noqa: E402


def white():
    return paint(8, 8, lambda x, y: (255, 255, 255, 255))


def scroll_bar():
    def pixel(x, y):
        edge = 1.6 if y < 3 or y > 28 else 1.0
        ridge = 0.85 + 0.15 * math.cos(2 * math.pi * x / 32)
        return opaque(40 * edge * ridge, 60 * edge * ridge, 70 * edge * ridge)

    return paint(64, 32, pixel)


def hub_tile():
    """A round-cornered picture of a hill under a sky."""
    width, height = 128, 96
    radius = 12

    def pixel(x, y):
        qx = max(abs(x + 0.5 - width / 2) - (width / 2 - radius), 0.0)
        qy = max(abs(y + 0.5 - height / 2) - (height / 2 - radius), 0.0)
        d = math.hypot(qx, qy) - radius + 1
        hill = height * 0.6 + 10 * math.sin(x / 14.0)
        if y > hill:
            r, g, b = 60, 140, 60
        else:
            r, g, b = 110, 180, 230
        return premultiplied(r, g, b, coverage(d))

    return paint(width, height, pixel)


def hub_frame():
    width, height = 128, 96

    def pixel(x, y):
        border = min(x, y, width - 1 - x, height - 1 - y)
        if border < 5:
            return opaque(200, 150, 60)
        return (0, 0, 0, 0)

    return paint(width, height, pixel)


# The collectibles of db/zorrit/rows/20-collectibles.sql: picture name and
# colour. Tab 0 holds the first three, tab 1 the last.
COLLECTIBLES = [
    ("shell", (235, 150, 170)),
    ("pearl", (225, 225, 240)),
    ("gear", (200, 160, 60)),
    ("ticket", (90, 170, 230)),
    ("valve", (210, 120, 60)),
    ("gauge", (120, 200, 110)),
]
# The locked placeholder of each tab: a dark tile.
PLACEHOLDERS = [(70, 70, 80), (60, 80, 70)]


# A gallery box: the items and the bonus-level buttons of a row are all drawn
# 0.19 of the screen's width square, 122 pixels on the high-resolution phone.
BOX = 128


def box_face(c, face):
    """A rounded box of colour `face`, lit from the top, with a dark rim."""
    half = BOX / 2
    c.paint(box(half, half, half - 1, half - 1, 22), tuple(v * 0.5 for v in face))
    c.paint(box(half, half, half - 7, half - 7, 17),
            lambda x, y: mix(tuple(min(255, v * 1.12) for v in face), tuple(v * 0.88 for v in face), smooth(7, BOX - 7, y)))
    c.paint(intersect(ellipse(half, 30, 46, 16), box(half, half, half - 8, half - 8, 16)), (255, 255, 255, 30))


def tile(face, centre):
    """A gallery box of colour `face` with a disc of colour `centre` in its
    middle third, flat at its very middle (a read-back of the middle sees
    `centre`) and shaded towards its rim."""
    half = BOX / 2
    c = Canvas(BOX, BOX)
    box_face(c, face)
    r = BOX * 0.3
    c.paint(circle(half, half + 2, r + 2), tuple(v * 0.6 for v in face))
    c.paint(circle(half, half, r), lambda x, y: mix(centre, tuple(v * 0.8 for v in centre),
                                                    smooth(r * 0.5, r, math.hypot(x - half, y - half))))
    c.paint(ellipse(half - r * 0.35, half - r * 0.45, r * 0.35, r * 0.2), (255, 255, 255, 110))
    return c.rows()


def icon(colour):
    pale = tuple(180 + c * 0.25 for c in colour)
    return tile(pale, colour)


def placeholder(colour):
    return tile(tuple(c * 0.7 for c in colour), colour)


def bonus_face(colour, locked=False):
    """A bonus-level button: a box like the items' (its caption, the row's
    number, is drawn over its middle), with a padlock while it is locked."""
    c = Canvas(BOX, BOX)
    box_face(c, colour)
    if locked:
        padlock(c, BOX / 2, BOX / 2, 1.3)
    return c.rows()


def new_marker():
    """A red round badge with a white dot, as large as the gallery draws it
    beside an item (48 pixels on the high-resolution phone)."""
    size = 48

    def pixel(x, y):
        r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        a = coverage(r - size / 2 + 1)
        if r < size * 0.15:
            return premultiplied(255, 255, 255, a)
        return premultiplied(220, 40, 40, a)

    return paint(size, size, pixel)


def arrow(up):
    """A white triangle pointing up or down, 64 pixels square."""
    size = 64

    def pixel(x, y):
        v = y if up else size - 1 - y
        inside = abs(x + 0.5 - size / 2) < v * 0.5 and v > size * 0.2 and v < size * 0.8
        return (255, 255, 255, 255) if inside else (0, 0, 0, 0)

    return paint(size, size, pixel)


# The gallery's layout (screen 503), as fractions of the screen. A box is
# square on the phones' screens (2:3).
BOX_SIZE = "0.19 0.1267"
# (type, id, size, pos, attributes)
GALLERY_WIDGETS = [
    ("WT_LABEL", 100, "1 0.2", "0.5 0.1", 'texBGName="menu_ripples.png" layer="0"'),
    ("WT_LABEL", 101, "1 0.7", "0.5 0.55", 'texBGName="menu_ripples.png" layer="0"'),
    ("WT_LABEL", 102, "1 0.1", "0.5 0.95", 'texBGName="menu_ripples.png" layer="0"'),
    ("WT_LABEL", 200, "0.92 0.7", "0.5 0.55", 'texBGName="panel_white.png" bgBlendColorRGBA="0 95 99 255" layer="1"'),
    ("WT_LABEL", 210, "0.92 0.01", "0.5 0.2", 'texBGName="menu_rail.png" numTiles="10 1" layer="2"'),
    ("WT_LABEL", 211, "0.02 0.7", "0.04 0.55", 'texBGName="menu_rail_up.png" numTiles="1 11" layer="2"'),
    ("WT_LABEL", 212, "0.92 0.01", "0.5 0.9", 'texBGName="menu_rail.png" numTiles="10 1" layer="2"'),
    ("WT_LABEL", 213, "0.02 0.7", "0.96 0.55", 'texBGName="menu_rail_up.png" numTiles="1 11" layer="2"'),
    # Back stands clear of the split's top bar, which the gallery draws over its top edge.
    ("WT_PUSH_BUTTON", 150, "0.25 0.06", "0.15 0.075",
     'texNormalName="menu_button.png" texHilightName="menu_button_down.png" font="outlined" '
     'textColorRGB="255 255 255" text="BACK" layer="5"'),
    ("WT_PUSH_BUTTON", 300, "0.3 0.06", "0.2 0.97",
     'texNormalName="menu_button_down.png" textColorRGB="255 255 255" visible="false" enabled="false"'),
    ("WT_PUSH_BUTTON", 301, "0.3 0.06", "0.5 0.97",
     'texNormalName="menu_button.png" textColorRGB="200 200 200" visible="false" enabled="false"'),
    # A tab is as wide as half the canvas: room for the longest tab title of the five languages.
    ("WT_PUSH_BUTTON", 700, "0.44 0.06", "0.26 0.17",
     'texNormalName="menu_button.png" texHilightName="menu_button_down.png" font="outlined" '
     'textColorRGB="255 255 255" layer="2"'),
    ("WT_LABEL", 750, "0.05 0.0333", "0.46 0.15", 'texBGName="col_new.png" layer="3"'),
    ("WT_LABEL", 800, "0.1 0.0667", "0.5 0.24", 'texBGName="list_arrow_up.png" layer="4"'),
    ("WT_LABEL", 850, "0.1 0.0667", "0.5 0.86", 'texBGName="list_arrow_down.png" layer="4"'),
    ("WT_GROUP", 900, "0.92 0.7", "0.5 0.55", 'layer="2"'),
    ("WT_LABEL", 7100, "0.1 0.1", "0.5 0.5", 'bgBlendColorRGBA="120 220 220 255" visible="false"'),
    ("WT_LABEL", 1000, "0.8 0.05", "0.45 0.25", 'font="outlined" textColorRGB="255 255 255" layer="3"'),
    ("WT_LABEL", 1500, "0.84 0.01", "0.5 0.225", 'texBGName="menu_rail.png" numTiles="10 1" layer="3"'),
    # A row: three items and its bonus-level button, four boxes alike, evenly
    # spaced inside the canvas's borders.
    ("WT_PUSH_BUTTON", 2000, BOX_SIZE, "0.173 0.36", 'texNormalName="col_locked_0.png" layer="3"'),
    ("WT_PUSH_BUTTON", 3000, BOX_SIZE, "0.391 0.36", 'texNormalName="col_locked_0.png" layer="3"'),
    ("WT_PUSH_BUTTON", 4000, BOX_SIZE, "0.609 0.36", 'texNormalName="col_locked_0.png" layer="3"'),
    ("WT_PUSH_BUTTON", 5000, BOX_SIZE, "0.827 0.36",
     'texNormalName="bonus_locked.png" font="outlined" textColorRGB="255 255 255" layer="3"'),
    ("WT_LABEL", 6000, "0.075 0.05", "0.248 0.312", 'texBGName="col_new.png" layer="4"'),
] + [
    ("WT_LABEL", 8100 + 3 * tab + column, BOX_SIZE, "0.5 0.5",
     'texBGName="col_locked_%d.png" visible="false"' % tab)
    for tab in range(2) for column in range(3)
] + [
    ("WT_PUSH_BUTTON", 8200, BOX_SIZE, "0.5 0.5",
     'texNormalName="bonus_open.png" texHilightName="bonus_open_down.png" visible="false" enabled="false"'),
    ("WT_PUSH_BUTTON", 8201, BOX_SIZE, "0.5 0.5",
     'texNormalName="bonus_done.png" texHilightName="bonus_done_down.png" visible="false" enabled="false"'),
    ("WT_PUSH_BUTTON", 8202, BOX_SIZE, "0.5 0.5",
     'texNormalName="bonus_locked.png" visible="false" enabled="false"'),
]


def gallery_layout():
    lines = ['<?xml version="1.0"?>',
             "<!-- The sibling collectibles gallery (screen 503), a list on the scroll group. 100-102 the tiled",
             "     backdrop, 200 the canvas with its borders 210-213, 150 back, 300/301 the selected and other tab",
             "     styles, 700/750 the tab and its badge, 800/850 the page arrows, 900 the page group, 7100 the",
             "     arrows' colour. Templates: 1000 the chapter title, 1500 the separator, 2000/3000/4000 the items",
             "     of columns 0-2, 5000 the bonus-level button, 6000 the \"new\" marker. 8100 + 3 x tab + column",
             "     name the locked placeholders, 8200/8201/8202 the bonus button's faces (not finished, finished,",
             "     locked). Made by tools/make_zorrit_panels.py. -->",
             '<Widgets texturePath="/Zorrit/Textures/">']
    for kind, identifier, size, pos, attributes in GALLERY_WIDGETS:
        lines.append('  <Widget type="%s" id="%d" size="%s" pos="%s" %s/>' % (kind, identifier, size, pos, attributes))
    lines.append("</Widgets>")
    return "\n".join(lines) + "\n"


def gallery_pictures():
    pictures = []
    for name, colour in COLLECTIBLES:
        pictures.append(("col_icon_" + name, icon(colour)))
        pictures.append(("col_full_" + name, icon(colour)))
    for tab, colour in enumerate(PLACEHOLDERS):
        pictures.append(("col_locked_%d" % tab, placeholder(colour)))
    pictures += [
        ("col_new", new_marker()),
        ("bonus_open", bonus_face((80, 170, 80))),
        ("bonus_open_down", bonus_face((55, 125, 55))),
        ("bonus_done", bonus_face((225, 175, 50))),
        ("bonus_done_down", bonus_face((175, 130, 35))),
        ("bonus_locked", bonus_face(tuple(c * 0.7 for c in PLACEHOLDERS[0]), True)),
        ("list_arrow_up", arrow(True)),
        ("list_arrow_down", arrow(False)),
    ]
    return pictures


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    textures = os.path.join(content, "Zorrit", "Textures")
    for name, make in (("panel_white", white), ("scroll_bar", scroll_bar), ("hub_main", hub_tile),
                       ("hub_frame", hub_frame)):
        png(os.path.join(textures, name + ".png"), make())
    for name, pixels in gallery_pictures():
        png(os.path.join(textures, name + ".png"), pixels)
    with open(os.path.join(content, "Zorrit", "Data", "SN_Collectibles.xml"), "w", encoding="utf-8",
              newline="\n") as out:
        out.write(gallery_layout())


if __name__ == "__main__":
    main()
