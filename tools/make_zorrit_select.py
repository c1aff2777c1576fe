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
- Textures/tube_segment.png, select_tile.png, select_tile_locked.png,
  select_frame.png, select_lock.png, select_ornament.png, clear.png,
  ui_lev_locked.png and ui_lev_icon_<n>_gnomes(_highlight).png for 0 to 3
  stars, calendar_0<k>_4.png, gift_particle_yellow/purple_0<k>.png,
  Bubble_0.png and Bubble_1.png;
- Sprites/ui_door and ui_door_frame (animations "CLOSED" and "OPEN", which
  plays once) and calendar_01 to calendar_03 (gifts: "idle" and "open",
  which plays once), each a .sprite, an .imagelist and a .png strip;
- Skeletons/locksmith.skeleton and Animations/locksmith.xml: a two-bone
  locksmith with "Idle", "PlainUnlock" and "HologramUnlock".

The output is the same bit for bit on every run.
"""

import math
import os
import struct
import sys
import zlib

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


def rounded(colour, edge, radius=0.25):
    def shade(x, y, w, h):
        u = (x + 0.5) / w
        v = (y + 0.5) / h
        du = max(0.0, abs(u - 0.5) - (0.5 - radius))
        dv = max(0.0, abs(v - 0.5) - (0.5 - radius))
        d = math.hypot(du, dv)
        if d > radius:
            return (0, 0, 0, 0)
        c = edge if d > radius * 0.75 else colour
        light = 1.0 + 0.25 * (0.5 - v)
        return pm(c[0] * light, c[1] * light, c[2] * light, 255)
    return shade


def disc(colour, rim=None):
    def shade(x, y, w, h):
        d = math.hypot((x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5)
        if d > 0.5:
            return (0, 0, 0, 0)
        c = rim if rim is not None and d > 0.4 else colour
        return pm(c[0], c[1], c[2], 255 if d < 0.46 else 255 * (0.5 - d) / 0.04)
    return shade


def tube_segment(x, y, w, h):
    """A glass pipe section, lighter at its left edge and with a rim at the top."""
    u = (x + 0.5) / w
    if u < 0.08 or u > 0.92:
        return pm(60, 90, 110, 255)
    glass = 0.5 + 0.5 * math.cos((u - 0.35) * math.pi * 1.4)
    if y < 3:
        return pm(90, 130, 150, 255)
    return pm(120 + 90 * glass, 170 + 70 * glass, 190 + 60 * glass, 150)


def stars_icon(n, highlight):
    base = (80, 150, 90) if not highlight else (120, 190, 130)

    def shade(x, y, w, h):
        p = rounded(base, (40, 90, 50))(x, y, w, h)
        if p[3] == 0:
            return p
        for k in range(3):
            cx = w * (0.25 + 0.25 * k)
            cy = h * 0.8
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) < w * 0.08:
                return pm(250, 220, 60, 255) if k < n else pm(40, 60, 40, 255)
        return p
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


def pack_scene(sky, ground, accent):
    """A pack's tile: a rounded picture of a sky over a wavy ground, with a
    disc of the pack's accent colour (its sun, drop or ray) high on the right."""
    def shade(x, y, w, h):
        edge = rounded(sky, sky, 0.12)(x, y, w, h)
        if edge[3] == 0:
            return edge
        u = (x + 0.5) / w
        v = (y + 0.5) / h
        if math.hypot(u - 0.75, (v - 0.3) * h / w) < 0.12:
            return pm(*accent, 255)
        if v > 0.62 + 0.06 * math.sin(u * 9.0):
            depth = min(1.0, (v - 0.6) * 2.5)
            return pm(ground[0] * (1 - 0.4 * depth), ground[1] * (1 - 0.4 * depth), ground[2] * (1 - 0.4 * depth),
                      255)
        return pm(sky[0] + (255 - sky[0]) * 0.3 * v, sky[1] + (255 - sky[1]) * 0.3 * v,
                  sky[2] + (255 - sky[2]) * 0.3 * v, 255)
    return shade


def collectibles_icon(x, y, w, h):
    """The collectibles button: a round orange button with a white shell."""
    p = disc((235, 140, 50), (160, 80, 20))(x, y, w, h)
    if p[3] == 0:
        return p
    u = (x + 0.5) / w - 0.5
    v = (y + 0.5) / h - 0.55
    r = math.hypot(u, v)
    angle = math.atan2(v, u)
    if r < 0.26 and v < 0.12 and (r > 0.2 or abs(math.sin(angle * 3.0)) < 0.35):
        return pm(255, 245, 225, 255)
    return p


def achievements_icon(x, y, w, h):
    """The achievements button: a round blue button with a golden cup."""
    p = disc((60, 120, 200), (30, 60, 120))(x, y, w, h)
    if p[3] == 0:
        return p
    u = (x + 0.5) / w - 0.5
    v = (y + 0.5) / h - 0.5
    cup = v < 0.05 and v > -0.22 and abs(u) < 0.2 - 0.3 * max(0.0, v + 0.05)
    stem = abs(u) < 0.04 and 0.05 <= v < 0.16
    foot = abs(u) < 0.13 and 0.16 <= v < 0.22
    if cup or stem or foot:
        return pm(250, 210, 70, 255)
    return p


def pack_locked(x, y, w, h):
    """A locked tile: grey stone with diagonal grooves."""
    p = rounded((105, 105, 115), (60, 60, 70), 0.12)(x, y, w, h)
    if p[3] == 0:
        return p
    if (x + y) % 16 < 2:
        return pm(80, 80, 90, 255)
    return p


def strip(path, frames):
    """Frames side by side (all the same size) in one picture."""
    w = len(frames[0][0])
    rows = []
    for y in range(len(frames[0])):
        row = []
        for f in frames:
            row.extend(f[y])
        rows.append(row)
    png(path, rows)
    return w, len(frames[0])


def sprite(name, animations, frames, size):
    """Writes Sprites/<name>.png, .imagelist and .sprite; `animations` maps a
    name to (mode, frame indexes)."""
    w, h = strip(os.path.join(Z, "Sprites", name + ".png"), frames)
    images = "".join('  <Image name="frame%02d.png" rect="%d 0 %d %d" offset="0 0"/>\n' % (i, i * w, w, h)
                     for i in range(len(frames)))
    write(os.path.join(Z, "Sprites", name + ".imagelist"),
          '<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_select.py. -->\n'
          '<ImageList imgSize="%d %d" file="/Zorrit/Sprites/%s.png" textureBasePath="%s/" drawScale="1">\n%s'
          '</ImageList>\n' % (w * len(frames), h, name, name, images))
    body = ""
    for anim, (mode, indexes, fps) in animations.items():
        body += ('  <Animation name="%s" playbackMode="%s" fps="%d" loopCount="-1" textureBasePath="%s/" '
                 'atlas="/Zorrit/Sprites/%s.imagelist">\n' % (anim, mode, fps, name, name))
        body += "".join('    <Frame name="frame%02d.png"/>\n' % i for i in indexes)
        body += "  </Animation>\n"
    write(os.path.join(Z, "Sprites", name + ".sprite"),
          '<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_select.py. -->\n<Sprite>\n%s</Sprite>\n' % body)


def door_frame(open_part):
    def shade(x, y, w, h):
        u = (x + 0.5) / w
        v = (y + 0.5) / h
        if u < 0.12 or u > 0.88 or v < 0.12:
            return pm(110, 80, 50, 255)
        return (0, 0, 0, 0)
    return shade


def door(open_part):
    """The door slides down into the floor as it opens."""
    def shade(x, y, w, h):
        u = (x + 0.5) / w
        v = (y + 0.5) / h
        if 0.12 <= u <= 0.88 and v >= 0.12 + open_part * 0.88:
            plank = 150 if int(u * 6) % 2 == 0 else 130
            return pm(plank, plank * 0.7, plank * 0.4, 255)
        return (0, 0, 0, 0)
    return shade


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
          '     300-319 the levels, 390-391 collectible icons, 399 the collectible mark, 604 the locked look. -->\n'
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
          + buttons +
          '  <Widget type="WT_LABEL" id="390" size="0.05 0.03" pos="0.5 0.5" texBGName="select_lock.png" layer="3" visible="false"/>\n'
          '  <Widget type="WT_LABEL" id="391" size="0.05 0.03" pos="0.5 0.5" texBGName="select_ornament.png" '
          'layer="3" visible="false"/>\n'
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
          '  <Widget type="WT_PUSH_BUTTON" id="1000" size="0.7 0.4" pos="0.5 0.42" texNormalName="select_tile.png" '
          'texHilightName="select_tile.png" layer="2"/>\n'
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
          '  <Widget type="WT_LABEL" id="9000" size="0.72 0.42" pos="0.5 0.42" texBGName="select_frame.png" '
          'layer="3"/>\n'
          '</Widgets>\n' % (button, button))


def curve(keys, note):
    """An XNA-style curve of (time, value) keys."""
    flat = " ".join("%g %g 0 0 Smooth" % key for key in keys)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!-- %s Made by tools/make_zorrit_select.py. -->\n<XnaContent>\n'
            '  <Asset Type="Framework:Curve">\n    <PreLoop>Constant</PreLoop>\n    <PostLoop>Constant</PostLoop>\n'
            '    <Keys>%s</Keys>\n  </Asset>\n</XnaContent>\n' % (note, flat))


def locksmith_body(x, y, w, h):
    """A round figure in a blue coat holding a golden key."""
    u = (x + 0.5) / w
    v = (y + 0.5) / h
    if math.hypot(u - 0.5, v - 0.25) < 0.17:
        return pm(240, 200, 160, 255)
    if 0.3 < u < 0.7 and 0.4 < v < 0.95:
        return pm(50, 80, 150, 255)
    if 0.7 <= u < 0.95 and abs(v - 0.6) < 0.05:
        return pm(240, 200, 60, 255)
    return (0, 0, 0, 0)


def locksmith():
    """A two-bone locksmith: "Idle" bobs, "PlainUnlock" and "HologramUnlock" turn the key once (1 s)."""
    sprite("locksmith_body", {"still": ("loop", [0], 1)}, [picture(32, 48, locksmith_body)], 32)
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
    png(os.path.join(tex, "tube_segment.png"), picture(32, 32, tube_segment))
    png(os.path.join(tex, "clear.png"), picture(16, 16, lambda x, y, w, h: (0, 0, 0, 0)))
    png(os.path.join(tex, "ui_lev_locked.png"), picture(32, 32, rounded((110, 110, 120), (70, 70, 80))))
    for n in range(4):
        png(os.path.join(tex, "ui_lev_icon_%d_gnomes.png" % n), picture(32, 32, stars_icon(n, False)))
        png(os.path.join(tex, "ui_lev_icon_%d_gnomes_highlight.png" % n), picture(32, 32, stars_icon(n, True)))
    colours = [((200, 60, 60), (250, 220, 80)), ((60, 110, 200), (250, 250, 250)), ((70, 170, 90), (220, 60, 60))]
    for k, (box, ribbon) in enumerate(colours, 1):
        png(os.path.join(tex, "calendar_%02d_4.png" % k), picture(32, 32, gift(box, ribbon, 0.0)))
        frames = [picture(32, 32, gift(box, ribbon, lift)) for lift in (0.0, 0.1, 0.2, 0.3)]
        sprite("calendar_%02d" % k, {"idle": ("loop", [0, 1, 0], 2), "open": ("once", [0, 1, 2, 3], 8)}, frames, 32)
    for name, colour in (("yellow", (250, 220, 70)), ("purple", (170, 90, 210))):
        png(os.path.join(tex, "gift_particle_%s_01.png" % name), picture(16, 16, disc(colour)))
        png(os.path.join(tex, "gift_particle_%s_02.png" % name), picture(16, 16, disc(colour, (255, 255, 255))))
    png(os.path.join(tex, "Bubble_0.png"), picture(16, 16, disc((200, 230, 255), (255, 255, 255))))
    png(os.path.join(tex, "Bubble_1.png"), picture(16, 16, disc((160, 210, 250), (230, 245, 255))))
    png(os.path.join(tex, "select_tile.png"), picture(64, 64, rounded((70, 140, 190), (40, 90, 130), 0.15)))
    png(os.path.join(tex, "select_tile_locked.png"), picture(64, 64, rounded((100, 100, 110), (60, 60, 70), 0.15)))
    png(os.path.join(tex, "select_frame.png"),
        picture(64, 64, lambda x, y, w, h: pm(230, 200, 120, 255) if min(x, y, w - 1 - x, h - 1 - y) < 4
                else (0, 0, 0, 0)))
    png(os.path.join(tex, "select_lock.png"), picture(32, 32, rounded((220, 180, 60), (150, 110, 30), 0.3)))
    packs = [("pack_intro", (120, 190, 235), (120, 85, 50), (250, 220, 80)),
             ("pack_one", (90, 80, 120), (40, 30, 45), (150, 110, 200)),
             ("pack_two", (60, 90, 150), (90, 110, 130), (250, 120, 60)),
             ("pack_bonus", (235, 190, 90), (150, 100, 40), (255, 250, 200)),
             ("pack_secret", (60, 150, 140), (30, 80, 70), (200, 250, 240))]
    for name, sky, ground, accent in packs:
        png(os.path.join(tex, name + ".png"), picture(96, 64, pack_scene(sky, ground, accent)))
    png(os.path.join(tex, "pack_locked.png"), picture(96, 64, pack_locked))
    png(os.path.join(tex, "select_collectibles.png"), picture(48, 48, collectibles_icon))
    png(os.path.join(tex, "select_achievements.png"), picture(48, 48, achievements_icon))
    png(os.path.join(tex, "pack_frame.png"),
        picture(96, 64, lambda x, y, w, h: pm(240, 205, 110, 255) if min(x, y, w - 1 - x, h - 1 - y) < 4
                else (0, 0, 0, 0)))
    png(os.path.join(tex, "select_ornament.png"),
        picture(32, 32, lambda x, y, w, h: pm(255, 240, 180, 255)
                if abs(math.atan2(y + 0.5 - h / 2, x + 0.5 - w / 2) * 4 / math.pi % 1 - 0.5) < 0.15 and
                math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) < w / 2 else (0, 0, 0, 0)))

    frames = [picture(32, 48, door(p)) for p in (0.0, 0.25, 0.5, 0.75, 1.0)]
    sprite("ui_door", {"CLOSED": ("loop", [0], 10), "OPEN": ("once", [0, 1, 2, 3, 4], 10)}, frames, 32)
    frames = [picture(32, 48, door_frame(0.0))]
    sprite("ui_door_frame", {"CLOSED": ("loop", [0], 10), "OPEN": ("loop", [0], 10)}, frames, 32)
    layouts()
    world_layout()
    locksmith()


if __name__ == "__main__":
    main()
