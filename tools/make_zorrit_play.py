#!/usr/bin/env python3
"""Makes the sibling game's play-screen content under content/Zorrit/:

    python3 tools/make_zorrit_play.py [content folder, default content]

- Data/SN_Game.xml, the play screen's layout (HUD widget ids below);
- Textures/gnome_hud_head_empty.png, gnome_hud_head.png, gnome_hud_skull.png
  (goal heads), hud_pause.png, hud_restart.png, hud_slider_track.png,
  hud_slider_handle.png, hud_slot.png, hud_hand.png and hud_target.png:
  small pictures drawn from plain shapes (premultiplied RGBA);
- Textures/hud_title.png and hud_title_tab_right.png, the level title's
  card (widgets 130 and 131: the level's name across it, its shorthand in a
  tab at the left or at the right), painted at the size the high-resolution
  phone draws it, and hud_title-Tab.png and hud_title_tab_right-Tab.png at
  the size the high-resolution tablet draws it (tablets read the "-Tab"
  files);
- Levels/test.txt and dig_win.txt (text maps; make_content.sh turns them
  into .png with levelgen --zorrit) with their objects files test.xml and
  dig_win.xml, and Levels/dig_win.script, the input script that wins
  dig_win: a finger cuts the dirt plug between the spout and the drain;
- Audio/Music/level_first.wav and level_loop.wav (music groups 1 and 2) and
  Audio/stars_1.wav, stars_2.wav, stars_3.wav (sound groups 130-132), with
  the voices of make_sounds.py.

The sound list Audio/sounds.xml names them (written by hand). The output is
the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds  # noqa: E402
from make_zorrit_menu import png  # noqa: E402
from shape_paint import above, box, intersect, layered  # noqa: E402

SIZE = 64

LAYOUT = """<?xml version="1.0"?>
<!-- The sibling play screen's HUD (screen 513), made by tools/make_zorrit_play.py. The screen addresses the
     widgets by id: 100-102 goal heads, 105 collectible slot, 106 the collectible flying into it, 110 level
     title, 120 level shorthand, 130 and 131 the title's card with the shorthand's tab at the left (the
     shorthand aligned left) or at the right; both texts lie inside the card. 200 pause, 210 and 211
     restart, 220 the play area (catches the fingers that dig), 230 camera slider, 240 the hero button,
     290-292 the tutorial hint (text, hand, target), 300 on the collectible pictures by index. -->
<Widgets texturePath="/Zorrit/Textures/">
  <Widget type="WT_FINGER_CATCHER" id="220" size="1 1" pos="0.5 0.5" layer="0" priority="10"/>

  <Widget type="WT_PUSH_BUTTON" id="200" size="0.12 0.08" pos="0.08 0.055" texNormalName="hud_pause.png"
          texHilightName="hud_pause.png" hilightColorRGB="200 200 200" layer="3"/>
  <Widget type="WT_PUSH_BUTTON" id="210" size="0.12 0.08" pos="0.21 0.055" texNormalName="hud_restart.png"
          texHilightName="hud_restart.png" hilightColorRGB="200 200 200" layer="3"/>
  <Widget type="WT_PUSH_BUTTON" id="211" size="0.2 0.13" pos="0.5 0.62" texNormalName="hud_restart.png"
          texHilightName="hud_restart.png" hilightColorRGB="200 200 200" layer="3" visible="false"/>

  <Widget type="WT_SLIDER" id="230" size="0.62 0.09" pos="0.93 0.56" orientation="landscape_down"
          texBGName="hud_slider_track.png" texHandleName="hud_slider_handle.png" handleSize="0.11 0.08"
          minSlideVal="0" maxSlideVal="1" slideStep="0.001" layer="3" visible="false"/>

  <Widget type="WT_LABEL" id="100" size="0.09 0.06" pos="0.62 0.055" layer="3"/>
  <Widget type="WT_LABEL" id="101" size="0.09 0.06" pos="0.72 0.055" layer="3"/>
  <Widget type="WT_LABEL" id="102" size="0.09 0.06" pos="0.82 0.055" layer="3"/>

  <Widget type="WT_LABEL" id="105" size="0.1 0.066" pos="0.93 0.055" texBGName="hud_slot.png" layer="3"/>
  <Widget type="WT_LABEL" id="106" size="0.1 0.066" pos="0.93 0.055" layer="4" visible="false"/>

  <Widget type="WT_LABEL" id="130" size="%(card_w)s %(card_h)s" pos="0.5 %(card_y)s" texBGName="hud_title.png"
          layer="2" visible="false"/>
  <Widget type="WT_LABEL" id="131" size="%(card_w)s %(card_h)s" pos="0.5 %(card_y)s"
          texBGName="hud_title_tab_right.png" layer="2" visible="false"/>
  <Widget type="WT_LABEL" id="110" size="0.78 0.08" pos="0.5 %(name_y)s" font="outlined" textColorRGB="255 236 160"
          textScale="0.6" layer="3" visible="false"/>
  <Widget type="WT_LABEL" id="120" size="0.7 0.045" pos="0.5 %(shorthand_y)s" font="outlined"
          textColorRGB="255 255 255" textScale="0.4" layer="3" visible="false"/>

  <Widget type="WT_PUSH_BUTTON" id="240" size="0.2 0.13" pos="0.5 0.8" layer="1" priority="5"/>

  <Widget type="WT_LABEL" id="290" size="0.8 0.1" pos="0.5 0.35" textColorRGB="255 255 255" textScale="0.45"
          text="ZORRIT_TIP_DIG" layer="3" visible="false"/>
  <Widget type="WT_LABEL" id="291" size="0.14 0.09" pos="0.3 0.55" texBGName="hud_hand.png" layer="4"
          visible="false"/>
  <Widget type="WT_LABEL" id="292" size="0.1 0.066" pos="0.5 0.7" texBGName="hud_target.png" layer="3"
          visible="false"/>

  <Widget type="WT_LABEL" id="300" size="0.1 0.066" pos="-1 -1" texBGName="gnome_hud_head.png" layer="3"
          visible="false"/>
</Widgets>
"""

# A 24 x 24 open level with a dirt floor: water pours over a drain that feeds
# the generator of the portal's door.
TEST_MAP = "\n".join(("#" * 24 if row >= 22 else "." * 24) for row in range(24)) + "\n"

# The same goal chain on a level as large as the phone's view (80 x 120
# cells of 0.8 units: 64 x 96), with a dirt plug under the spout that keeps
# the water from the drain until a finger cuts through it.
DIG_MAP = "\n".join(
    ("#" * 80 if row >= 118 else ("." * 10 + "#" * 20 + "." * 50 if 20 <= row <= 27 else "." * 80))
    for row in range(120)) + "\n"


def obj(name, column, row, properties):
    props = "".join('<Property name="%s" value="%s"/>' % kv for kv in properties)
    return ('  <Object name="%s"><GridLocation value="%d,%d"/><Properties>%s</Properties></Object>\n'
            % (name, column, row, props))


def goal_objects(title, spout=(8, 3), drain=(8, 14), generator=(20, 4), portal=(20, 12)):
    return ('<?xml version="1.0"?>\n<!-- %s (tools/make_zorrit_play.py) -->\n<Objects>\n' % title +
            obj("pour", spout[0], spout[1], [("Type", "spout"), ("Filename", "/Zorrit/Objects/spout.hs"), ("FluidType", "water"),
                               ("NumberParticles", "-1"), ("ParticlesPerSecond", "10")]) +
            obj("drain", drain[0], drain[1], [("Type", "spout"), ("Filename", "/Zorrit/Objects/basic_drain.hs"),
                                 ("NoCutHole", "1"), ("ConnectedGenerator0", "gen")]) +
            obj("gen", generator[0], generator[1], [("Type", "generator"), ("Filename", "/Zorrit/Objects/generator.hs"),
                               ("AllowedFluids", "water"), ("ConnectedDoor0", "PORTAL_DOOR_0")]) +
            obj("portal", portal[0], portal[1], [("Type", "portal"), ("Filename", "/Zorrit/Objects/portal.hs"),
                                   ("NumberDoors", "1")]) +
            "</Objects>\n")


# The script's points are screen points of the 320 x 480 phone, on which
# dig_win fills the view: a cell is 4 points square.
def dig_script():
    x = 20 * 4 + 2
    y0, y1 = 17 * 4 + 2, 30 * 4 + 2
    lines = ["# Cuts the dirt plug under the spout; the water then runs into the drain.",
             "points 320 480", "0 wait level dig_win", "1 down 1 %d %d" % (x, y0)]
    frame = 1
    steps = 13
    for k in range(1, steps + 1):
        frame += 2
        lines.append("%d move 1 %d %d" % (frame, x, y0 + (y1 - y0) * k // steps))
    lines.append("%d up 1 %d %d" % (frame + 2, x, y1))
    lines.append("600 quit")
    lines.append("")
    return "\n".join(lines)


def head(kind):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = math.hypot(x - 31.5, y - 31.5)
            if d > 28:
                row.append((0, 0, 0, 0))
            elif kind == "empty":
                ring = d > 24
                row.append((200, 200, 200, 255) if ring else (40, 40, 60, 160))
            elif kind == "full":
                eye = math.hypot(x - 22, y - 26) < 4 or math.hypot(x - 41, y - 26) < 4
                row.append((30, 30, 30, 255) if eye else (240, 190, 120, 255))
            else:
                eye = math.hypot(x - 22, y - 28) < 6 or math.hypot(x - 41, y - 28) < 6
                row.append((20, 20, 20, 255) if eye else (235, 235, 225, 255))
        rows.append(row)
    return rows


# The level title's card (widgets 130 and 131): its share of the screen, and
# where the name (110) and the shorthand (120) stand on it.
CARD_W, CARD_H, CARD_Y = 0.86, 0.17, 0.21
NAME_Y, SHORTHAND_Y = 0.185, 0.25
# The screens the card is painted for (in pixels): the high-resolution
# phone's, and the high-resolution tablet's for the "-Tab" files.
CARD_SCREENS = (("", 640, 960), ("-Tab", 1536, 2048))


def card_size(screen_w, screen_h):
    """The card's picture size for a screen: at least the pixels it covers
    there, rounded up to a multiple of 8."""
    return (int(math.ceil(CARD_W * screen_w / 8.0)) * 8, int(math.ceil(CARD_H * screen_h / 8.0)) * 8)


def title_card(width, height, tab_left):
    """A plaque of deep water blue in a gold rim, lit from the top, with two
    faint ripples across it; the shorthand's tab, a darker inset with a thin
    gold line, runs along its lower edge from one end to past the middle.
    The tab holds the shorthand label wherever it is aligned (its left edge
    on the screen, or its right with the tab at the right)."""
    h = float(height)
    w = float(width)
    cx, cy = w / 2, h / 2
    radius = 0.3 * h
    # The shorthand label on the card, in card pixels: its middle row and its
    # left end (the right end mirrored).
    shorthand_y = (SHORTHAND_Y - (CARD_Y - CARD_H / 2)) / CARD_H * h
    label_inset = (CARD_W - 0.7) / 2 / CARD_W * w
    tab_h = 0.27 * h
    tab_x0, tab_x1 = label_inset - 0.35 * tab_h, 0.6 * w
    if not tab_left:
        tab_x0, tab_x1 = w - tab_x1, w - tab_x0
    tab = box((tab_x0 + tab_x1) / 2, shorthand_y, (tab_x1 - tab_x0) / 2, tab_h / 2, 0.45 * tab_h)

    def gradient(top, bottom, y0, y1):
        def colour(x, y):
            t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
            return tuple(a + (b - a) * t for a, b in zip(top, bottom))
        return colour

    def ripple(phase):
        def d(x, y):
            wave = 0.07 * h * math.sin(2 * math.pi * (x / w * 2.5 + phase))
            return abs(y - (0.42 * h + wave + phase * 0.25 * h)) - 0.012 * h
        return d

    body = box(cx, cy, cx - 0.075 * h, cy - 0.075 * h, radius - 0.075 * h)
    layers = [
        (box(cx, cy, cx, cy, radius), (14, 30, 48)),
        (box(cx, cy, cx - 0.03 * h, cy - 0.03 * h, radius - 0.03 * h),
         gradient((246, 214, 128), (176, 124, 52), 0.0, h)),
        (body, gradient((56, 112, 150), (20, 52, 82), 0.08 * h, 0.92 * h)),
        (intersect(body, above(0.44 * h)), (255, 255, 255, 26)),
        (intersect(body, ripple(0.0)), (255, 255, 255, 22)),
        (intersect(body, ripple(0.5)), (255, 255, 255, 16)),
        (box((tab_x0 + tab_x1) / 2, shorthand_y, (tab_x1 - tab_x0) / 2 + 0.02 * h, tab_h / 2 + 0.02 * h,
             0.45 * tab_h + 0.02 * h), (214, 170, 84)),
        (tab, gradient((10, 26, 44), (18, 40, 62), shorthand_y - tab_h / 2, shorthand_y + tab_h / 2)),
    ]
    return layered(width, height, layers)


def shape(inside, colour):
    r, g, b = colour
    return [[(r, g, b, 255) if inside(x, y) else (0, 0, 0, 0) for x in range(SIZE)] for y in range(SIZE)]


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    zorrit = os.path.join(content, "Zorrit")
    with open(os.path.join(zorrit, "Data", "SN_Game.xml"), "w") as out:
        out.write(LAYOUT % {"card_w": CARD_W, "card_h": CARD_H, "card_y": CARD_Y, "name_y": NAME_Y,
                            "shorthand_y": SHORTHAND_Y})

    textures = os.path.join(zorrit, "Textures")
    png(os.path.join(textures, "gnome_hud_head_empty.png"), head("empty"))
    png(os.path.join(textures, "gnome_hud_head.png"), head("full"))
    png(os.path.join(textures, "gnome_hud_skull.png"), head("skull"))
    png(os.path.join(textures, "hud_pause.png"),
        shape(lambda x, y: 12 <= y < 52 and (14 <= x < 26 or 38 <= x < 50), (250, 250, 250)))
    png(os.path.join(textures, "hud_restart.png"),
        shape(lambda x, y: 18 <= math.hypot(x - 31.5, y - 31.5) < 26 and not (x > 32 and y < 30),
              (250, 250, 250)))
    png(os.path.join(textures, "hud_slider_track.png"), shape(lambda x, y: 28 <= y < 36, (120, 160, 190)))
    png(os.path.join(textures, "hud_slider_handle.png"),
        shape(lambda x, y: math.hypot(x - 31.5, y - 31.5) < 24, (240, 220, 120)))
    png(os.path.join(textures, "hud_slot.png"),
        shape(lambda x, y: 22 <= math.hypot(x - 31.5, y - 31.5) < 28, (200, 230, 255)))
    png(os.path.join(textures, "hud_hand.png"),
        shape(lambda x, y: math.hypot(x - 31.5, y - 40) < 16 or (26 <= x < 36 and 8 <= y < 40), (255, 230, 200)))
    png(os.path.join(textures, "hud_target.png"),
        shape(lambda x, y: 18 <= math.hypot(x - 31.5, y - 31.5) < 24, (255, 120, 80)))
    for tag, screen_w, screen_h in CARD_SCREENS:
        width, height = card_size(screen_w, screen_h)
        png(os.path.join(textures, "hud_title%s.png" % tag), title_card(width, height, True))
        png(os.path.join(textures, "hud_title_tab_right%s.png" % tag), title_card(width, height, False))

    levels = os.path.join(zorrit, "Levels")
    os.makedirs(levels, exist_ok=True)
    for name, level_map, objects in (
            ("test", TEST_MAP, goal_objects("The default level: water fills the portal's door")),
            ("dig_win", DIG_MAP, goal_objects("Cut the plug and the water fills the door", spout=(20, 10),
                                              drain=(20, 60), generator=(60, 30), portal=(60, 60)))):
        with open(os.path.join(levels, name + ".txt"), "w") as out:
            out.write(level_map)
        with open(os.path.join(levels, name + ".xml"), "w") as out:
            out.write(objects)
    with open(os.path.join(levels, "dig_win.script"), "w") as out:
        out.write(dig_script())

    make_sounds.OUT = os.path.join(zorrit, "Audio")
    m = make_sounds
    make_sounds.write("Music/level_first.wav",
                      m.melody([(m.C4, 1), (m.E4, 1), (m.G4, 1), (m.E4, 1), (m.D4, 1), (m.G4, 1), (m.E4, 2)], 0.3),
                      bits=8)
    make_sounds.write("Music/level_loop.wav",
                      m.melody([(m.A4, 1), (m.G4, 1), (m.E4, 1), (m.D4, 1), (m.E4, 1), (m.G4, 1), (m.A4, 2)], 0.3),
                      bits=8)
    make_sounds.write("stars_1.wav", m.arpeggio([m.C4, m.E4], 0.12))
    make_sounds.write("stars_2.wav", m.arpeggio([m.C4, m.E4, m.G4], 0.12))
    make_sounds.write("stars_3.wav", m.arpeggio([m.C4, m.E4, m.G4, m.C5], 0.12))


if __name__ == "__main__":
    main()
