#!/usr/bin/env python3
"""Makes the sibling game's pack and level choice content under content/Zorrit/:

    python3 tools/make_zorrit_select.py [content folder, default content]

- Data/SN_LevelSelect.xml and Data/SN_WorldSelect.xml: the two tube screens'
  layouts (segment template 10 and 11, copies 12-23, door 30 and frame 31,
  content from 33 up);
- Textures/pack_intro.png, pack_one.png, pack_two.png, pack_bonus.png,
  pack_secret.png, pack_frame.png and pack_locked.png: the pack tiles the
  database's LevelPackInfo rows name; select_collectibles.png and
  select_achievements.png, the world select's two round buttons;
  select_lock.png and select_ornament.png, a locked tile's padlock and the
  twinkles that turn around it;
- Textures/tube_segment.png, clear.png, ui_lev_locked.png (a locked level:
  a slate tile with a padlock) and ui_lev_icon_<n>_gnomes(_highlight).png
  for 0 to 3 stars, calendar_0<k>_4.png, gift_particle_yellow/purple_0<k>.png,
  Bubble_0.png and Bubble_1.png;
- Sprites/ui_door and ui_door_frame (animations "CLOSED" and "OPEN", which
  plays once) and calendar_01 to calendar_03 (gifts: "idle" and "open",
  which plays once), each a .sprite, an .imagelist and a .png strip;
- Skeletons/locksmith.skeleton and Animations/locksmith.xml: a two-bone
  locksmith with "Idle", "PlainUnlock" and "HologramUnlock".

The pictures the two screens show (tiles, frame, lock, buttons, tube, door,
locksmith) are painted by tools/zorrit_select_art.py at least as large as
the high-resolution phone draws them. The output is the same bit for bit on every run.
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zorrit_select_art as art  # noqa: E402
from zorrit_canvas import flipped  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else "content"
Z = os.path.join(ROOT, "Zorrit")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def clamp(v):
    return max(0, min(255, int(round(v))))


def pm(r, g, b, a):
    """A premultiplied pixel."""
    f = a / 255.0
    return (clamp(r * f), clamp(g * f), clamp(b * f), clamp(a))


def picture(w, h, shade):
    return [[shade(x, y, w, h) for x in range(w)] for y in range(h)]



def disc(colour, rim=None):
    def shade(x, y, w, h):
        d = math.hypot((x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5)
        if d > 0.5:
            return (0, 0, 0, 0)
        c = rim if rim is not None and d > 0.4 else colour
        return pm(c[0], c[1], c[2], 255 if d < 0.46 else 255 * (0.5 - d) / 0.04)
    return shade




def gift(colour, ribbon, lid):
    """A wrapped box; `lid` lifts the lid by that many rows (for the opening frames)."""
    def shade(x, y, w, h):
        u = (x + 0.5) / w
        top = 0.35 - lid
        if 0.1 < u < 0.9 and 0.45 < (y + 0.5) / h < 0.95:
            return pm(*(ribbon if abs(u - 0.5) < 0.08 else colour), 255)
        if 0.05 < u < 0.95 and top < (y + 0.5) / h < top + 0.12:
            return pm(*(ribbon if abs(u - 0.5) < 0.08 else colour), 255)
        return (0, 0, 0, 0)
    return shade






def power_of_two(n):
    size = 1
    while size < n:
        size *= 2
    return size


def strip(path, frames):
    """Frames side by side (all the same size) in one picture, padded with
    clear pixels to powers of two on both sides: an atlas's image rectangles
    are shares of its page as the game holds it, which it pads so. Returns
    the frame's size and the page's."""
    w, h = len(frames[0][0]), len(frames[0])
    page_w, page_h = power_of_two(w * len(frames)), power_of_two(h)
    rows = []
    for y in range(page_h):
        row = []
        if y < h:
            for f in frames:
                row.extend(f[y])
        row.extend([(0, 0, 0, 0)] * (page_w - len(row)))
        rows.append(row)
    png(path, rows)
    return w, h, page_w, page_h


def sprite(name, animations, frames, draw_scale=1):
    """Writes Sprites/<name>.png, .imagelist and .sprite; `animations` maps a
    name to (mode, frame indexes); a frame counts as `draw_scale` times its
    pixels where it is drawn."""
    w, h, page_w, page_h = strip(os.path.join(Z, "Sprites", name + ".png"), frames)
    images = "".join('  <Image name="frame%02d.png" rect="%d 0 %d %d" offset="0 0"/>\n' % (i, i * w, w, h)
                     for i in range(len(frames)))
    write(os.path.join(Z, "Sprites", name + ".imagelist"),
          '<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_select.py. -->\n'
          '<ImageList imgSize="%d %d" file="/Zorrit/Sprites/%s.png" textureBasePath="%s/" drawScale="%g">\n%s'
          '</ImageList>\n' % (page_w, page_h, name, name, draw_scale, images))
    body = ""
    for anim, (mode, indexes, fps) in animations.items():
        body += ('  <Animation name="%s" playbackMode="%s" fps="%d" loopCount="-1" textureBasePath="%s/" '
                 'atlas="/Zorrit/Sprites/%s.imagelist">\n' % (anim, mode, fps, name, name))
        body += "".join('    <Frame name="frame%02d.png"/>\n' % i for i in indexes)
        body += "  </Animation>\n"
    write(os.path.join(Z, "Sprites", name + ".sprite"),
          '<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_select.py. -->\n<Sprite>\n%s</Sprite>\n' % body)


# The collectibles' icons in the order of their texture index (type x 3 +
# place among those of the type, db/zorrit/rows/20-collectibles.sql): the
# level select's labels 390 + index carry them for the marks on the levels.
COLLECTIBLE_ICONS = ["col_icon_shell.png", "col_icon_pearl.png", "col_icon_gear.png", "col_icon_ticket.png",
                     "col_icon_valve.png", "col_icon_gauge.png"]


def layouts():
    tube = """  <Widget type="WT_LABEL" id="10" size="0.3 0.1" pos="0.5 0.05" texBGName="tube_segment.png" layer="0"/>
  <Widget type="WT_LABEL" id="11" size="0.3 0.1" pos="0.5 0.15" texBGName="tube_segment.png" layer="0"/>
  <Widget type="WT_LABEL" id="30" size="0.3 0.12" pos="0.5 0.9" layer="1"/>
  <Widget type="WT_LABEL" id="31" size="0.3 0.12" pos="0.5 0.9" layer="1"/>
"""
    buttons = ""
    for i in range(20):
        col = i % 4
        row = i // 4
        buttons += ('  <Widget type="WT_PUSH_BUTTON" id="%d" size="0.17 0.1" pos="%.3f %.3f" '
                    'texNormalName="ui_lev_icon_0_gnomes.png" texHilightName="ui_lev_icon_0_gnomes_highlight.png" '
                    'font="outlined" textColorRGB="255 255 255" layer="2"/>\n'
                    % (300 + i, 0.2 + 0.2 * col, 0.24 + 0.12 * row))
    write(os.path.join(Z, "Data", "SN_LevelSelect.xml"),
          '<?xml version="1.0"?>\n<!-- The level select (screen 517). Made by tools/make_zorrit_select.py: 10/11 the\n'
          '     tube segments, 30/31 the door and its frame, 100 stars, 200 back, 202 achievements, 210/211 share,\n'
          '     300-319 the levels, 390-395 collectible icons, 399 the collectible mark, 604 the locked look. -->\n'
          '<Widgets texturePath="/Zorrit/Textures/">\n' + tube +
          '  <Widget type="WT_LABEL" id="100" size="0.4 0.05" pos="0.5 0.125" font="outlined" '
          'textColorRGB="255 255 255" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="200" size="0.25 0.07" pos="0.15 0.05" texNormalName="menu_button.png" '
          'texHilightName="menu_button_down.png" font="outlined" text="BACK" textColorRGB="255 255 255" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="202" size="0.44 0.07" pos="0.76 0.05" texNormalName="menu_button.png" '
          'texHilightName="menu_button_down.png" font="outlined" text="ACHIEVEMENTS_TITLE" textColorRGB="255 255 255" '
          'layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="210" size="0.2 0.06" pos="0.3 0.84" texNormalName="menu_button.png" '
          'texHilightName="menu_button_down.png" font="outlined" textColorRGB="0 0 0" layer="4" visible="false"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="211" size="0.2 0.06" pos="0.7 0.84" texNormalName="menu_button.png" '
          'texHilightName="menu_button_down.png" font="outlined" textColorRGB="0 0 0" layer="4" visible="false"/>\n'
          + buttons
          + "".join('  <Widget type="WT_LABEL" id="%d" size="0.06 0.04" pos="0.5 0.5" texBGName="%s" layer="3" '
                    'visible="false"/>\n' % (390 + k, icon) for k, icon in enumerate(COLLECTIBLE_ICONS)) +
          '  <Widget type="WT_LABEL" id="399" size="0.06 0.04" pos="0.26 0.28" layer="3"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="604" size="0.17 0.1" pos="0.5 0.5" texNormalName="ui_lev_locked.png" '
          'texHilightName="ui_lev_locked.png" layer="2" visible="false"/>\n'
          '</Widgets>\n')


def world_layout():
    tube = """  <Widget type="WT_LABEL" id="10" size="0.3 0.1" pos="0.5 0.05" texBGName="tube_segment.png" layer="0"/>
  <Widget type="WT_LABEL" id="11" size="0.3 0.1" pos="0.5 0.15" texBGName="tube_segment.png" layer="0"/>
  <Widget type="WT_LABEL" id="30" size="0.3 0.12" pos="0.5 0.9" layer="1"/>
  <Widget type="WT_LABEL" id="31" size="0.3 0.12" pos="0.5 0.9" layer="1"/>
"""
    button = ('texNormalName="menu_button.png" texHilightName="menu_button_down.png" font="outlined" '
              'textColorRGB="255 255 255"')
    write(os.path.join(Z, "Data", "SN_WorldSelect.xml"),
          '<?xml version="1.0"?>\n<!-- The world select (screen 531). Made by tools/make_zorrit_select.py: 10/11 the\n'
          '     tube segments, 30/31 the door and its frame, 100 the pack list, 110 its scroll bar, 200 back, 210\n'
          '     collectibles, 211 achievements, 220 debug, 300 stars, 1000-9000 the tile templates. -->\n'
          '<Widgets texturePath="/Zorrit/Textures/">\n' + tube +
          '  <Widget type="WT_SCROLLABLE_SET" id="100" size="1 1.4" pos="0.5 0" layer="2"/>\n'
          '  <Widget type="WT_SLIDER" id="110" size="0.6 0.03" pos="0.5 0.78" texBGName="tube_segment.png" '
          'texHandleName="select_lock.png" handleSize="0.05 0.03" minSlideVal="0" maxSlideVal="1" '
          'slideStep="0.01" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="200" size="0.25 0.07" pos="0.15 0.05" %s text="BACK" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="210" size="0.16 0" forceAspect="1" pos="0.3 0.7" '
          'texNormalName="select_collectibles.png" texHilightName="select_collectibles.png" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="211" size="0.16 0" forceAspect="1" pos="0.7 0.7" '
          'texNormalName="select_achievements.png" texHilightName="select_achievements.png" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="220" size="0.2 0.05" pos="0.85 0.05" %s layer="4"/>\n'
          '  <Widget type="WT_LABEL" id="300" size="0.4 0.06" pos="0.5 0.13" font="outlined" '
          'textColorRGB="255 255 255" layer="4"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="1000" size="0.7 0.4" pos="0.5 0.42" texNormalName="pack_intro.png" '
          'texHilightName="pack_intro.png" layer="2"/>\n'
          '  <Widget type="WT_LABEL" id="2000" size="0.6 0.07" pos="0.5 0.32" font="outlined" '
          'textColorRGB="255 255 255" layer="5"/>\n'
          '  <Widget type="WT_LABEL" id="3000" size="0.6 0.06" pos="0.5 0.4" font="outlined" '
          'textColorRGB="255 255 255" layer="5"/>\n'
          '  <Widget type="WT_LABEL" id="4000" size="0.6 0.05" pos="0.5 0.32" font="outlined" '
          'textColorRGB="255 255 255" layer="5"/>\n'
          '  <Widget type="WT_LABEL" id="5000" size="0.2 0.06" pos="0.6 0.5" font="outlined" '
          'textColorRGB="255 230 120" layer="5"/>\n'
          '  <Widget type="WT_PUSH_BUTTON" id="6000" size="0.14 0.09" pos="0.42 0.5" texNormalName="select_lock.png" '
          'texHilightName="select_lock.png" layer="3"/>\n'
          '  <Widget type="WT_LABEL" id="7000" size="0.16 0.1" pos="0.42 0.5" texBGName="select_ornament.png" '
          'layer="4"/>\n'
          '  <Widget type="WT_LABEL" id="8000" size="0.05 0.05" pos="0.3 0.52" layer="4"/>\n'
          '  <Widget type="WT_LABEL" id="9000" size="0.72 0.42" pos="0.5 0.42" texBGName="pack_frame.png" '
          'layer="3"/>\n'
          '</Widgets>\n' % (button, button))


def curve(keys, note):
    """An XNA-style curve of (time, value) keys."""
    flat = " ".join("%g %g 0 0 Smooth" % key for key in keys)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!-- %s Made by tools/make_zorrit_select.py. -->\n<XnaContent>\n'
            '  <Asset Type="Framework:Curve">\n    <PreLoop>Constant</PreLoop>\n    <PostLoop>Constant</PostLoop>\n'
            '    <Keys>%s</Keys>\n  </Asset>\n</XnaContent>\n' % (note, flat))



def locksmith():
    """A two-bone locksmith: "Idle" bobs, "PlainUnlock" and "HologramUnlock" turn the key once (1 s)."""
    # Painted at 120 x 180 and counted as 48 x 72 (the world select scales
    # him up by the screen's size), stored upside down as skeletons' parts are.
    sprite("locksmith_body", {"still": ("loop", [0], 1)}, [flipped(art.locksmith())], 0.4)
    curves = {
        "locksmith_bob": ([(0, 0), (0.5, -3), (1.0, 0)], "The locksmith's idle bob, 1 s."),
        "locksmith_turn": ([(0, 0), (0.5, 1.5708), (1.0, 0)], "The key turned and back, 1 s."),
    }
    for name, (keys, note) in curves.items():
        write(os.path.join(Z, "Curves", "Select", name + ".xml"), curve(keys, note))
    write(os.path.join(Z, "Skeletons", "locksmith.skeleton"),
          '<?xml version="1.0"?>\n<!-- The world select\'s locksmith. Made by tools/make_zorrit_select.py. -->\n'
          '<Skeleton name="locksmith" animations="/Zorrit/Skeletons/locksmith_animations.xml">\n'
          '  <Bone name="root" localPos="0 0">\n'
          '    <Bone name="body" localPos="0 0">\n'
          '      <Sprite name="locksmith_body" relativePath="/Zorrit/Sprites/locksmith_body.sprite" localLayer="0" '
          'localPos="0 0"/>\n'
          '    </Bone>\n  </Bone>\n</Skeleton>\n')
    tracks = [("idle", "posYRelCurvePath", "locksmith_bob"), ("plainunlock", "angleRelCurvePath", "locksmith_turn"),
              ("hologramunlock", "angleRelCurvePath", "locksmith_turn")]
    text = '<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_select.py. -->\n<Animations>\n'
    for name, attribute, curve_name in tracks:
        text += ('  <Animation name="%s" fps="30" forceFPS="false">\n'
                 '    <NodeAnimationTrack node="body" %s="/Zorrit/Curves/Select/%s.xml"/>\n  </Animation>\n'
                 % (name, attribute, curve_name))
    write(os.path.join(Z, "Skeletons", "locksmith_animations.xml"), text + "</Animations>\n")
    names = [("Idle", "idle"), ("PlainUnlock", "plainunlock"), ("HologramUnlock", "hologramunlock")]
    text = '<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_select.py. -->\n<AnimationList>\n  <Animations>\n'
    for name, armature in names:
        text += '    <Animation name="%s" armatureName="%s"/>\n' % (name, armature)
    write(os.path.join(Z, "Animations", "locksmith.xml"), text + "  </Animations>\n</AnimationList>\n")


def main():
    tex = os.path.join(Z, "Textures")
    png(os.path.join(tex, "tube_segment.png"), art.tube_segment())
    png(os.path.join(tex, "clear.png"), picture(16, 16, lambda x, y, w, h: (0, 0, 0, 0)))
    png(os.path.join(tex, "ui_lev_locked.png"), art.locked_level())
    for n in range(4):
        png(os.path.join(tex, "ui_lev_icon_%d_gnomes.png" % n), art.level_button(n, False))
        png(os.path.join(tex, "ui_lev_icon_%d_gnomes_highlight.png" % n), art.level_button(n, True))
    colours = [((200, 60, 60), (250, 220, 80)), ((60, 110, 200), (250, 250, 250)), ((70, 170, 90), (220, 60, 60))]
    for k, (box, ribbon) in enumerate(colours, 1):
        png(os.path.join(tex, "calendar_%02d_4.png" % k), picture(32, 32, gift(box, ribbon, 0.0)))
        frames = [picture(32, 32, gift(box, ribbon, lift)) for lift in (0.0, 0.1, 0.2, 0.3)]
        sprite("calendar_%02d" % k, {"idle": ("loop", [0, 1, 0], 2), "open": ("once", [0, 1, 2, 3], 8)}, frames)
    for name, colour in (("yellow", (250, 220, 70)), ("purple", (170, 90, 210))):
        png(os.path.join(tex, "gift_particle_%s_01.png" % name), picture(16, 16, disc(colour)))
        png(os.path.join(tex, "gift_particle_%s_02.png" % name), picture(16, 16, disc(colour, (255, 255, 255))))
    png(os.path.join(tex, "Bubble_0.png"), picture(16, 16, disc((200, 230, 255), (255, 255, 255))))
    png(os.path.join(tex, "Bubble_1.png"), picture(16, 16, disc((160, 210, 250), (230, 245, 255))))
    for name, make in (("pack_intro", art.day_tile), ("pack_one", art.night_tile), ("pack_two", art.dusk_tile),
                       ("pack_bonus", art.gold_tile), ("pack_secret", art.cave_tile),
                       ("pack_locked", art.locked_tile), ("pack_frame", art.pack_frame),
                       ("select_lock", art.lock_button), ("select_ornament", art.lock_sparkles),
                       ("select_collectibles", lambda: art.round_button((235, 140, 50), art.shell_sign)),
                       ("select_achievements", lambda: art.round_button((60, 120, 200), art.cup_sign))):
        png(os.path.join(tex, name + ".png"), make())

    frames = [art.door(p) for p in (0.0, 0.25, 0.5, 0.75, 1.0)]
    sprite("ui_door", {"CLOSED": ("loop", [0], 10), "OPEN": ("once", [0, 1, 2, 3, 4], 10)}, frames)
    sprite("ui_door_frame", {"CLOSED": ("loop", [0], 10), "OPEN": ("loop", [0], 10)}, [art.door_frame()])
    layouts()
    world_layout()
    locksmith()


if __name__ == "__main__":
    main()
