#!/usr/bin/env python3
"""Makes the sibling game's level-result popup content under content/:

    python3 tools/make_zorrit_popup.py [content folder, default content]

- Zorrit/Data/SN_Popup.xml, SN_Popup_Bonus.xml and SN_Popup_Secret.xml: the
  popup's layouts with the widget ids its screen relies on (10 tube backdrop,
  21 and 26 tube tiles, 30 the hero's tube, 100-190 the result panel, 300-304
  the buttons, 310 the collectible icon and 311 + n its sources);
- Zorrit/Textures/popup_*.png (popup_button_collectibles*.png the
  collectibles button's faces) and white.png, and
  the flakes Textures/Snowflake1_0.png to Snowflake6_0.png (premultiplied
  RGBA);
- the hero's tube animations and their groups, written between marker
  comments into Zorrit/Skeletons/zorrit-skel_animations.xml and
  Zorrit/Animations/zorrit-skel.xml (the rest of those files is kept);
- the two bonus characters: Zorrit/Skeletons/marbo_puffkin.skeleton and
  puffkin.skeleton (the latter with the bone "ikBoneName123"), their
  animations and descriptions, and their curves under Zorrit/Curves/Popup/.

The output is the same bit for bit on every run.
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_zorrit_menu import png, clamp  # noqa: E402

BEGIN = "<!-- popup tube: made by tools/make_zorrit_popup.py -->"
END = "<!-- end of popup tube -->"


def premultiplied(r, g, b, a):
    f = a / 255.0
    return (clamp(r * f), clamp(g * f), clamp(b * f), clamp(a))


def picture(width, height, shade):
    return [[premultiplied(*shade(x, y, width, height)) for x in range(width)] for y in range(height)]


def panel(x, y, w, h):
    """A rounded slate panel with a light rim."""
    dx = min(x, w - 1 - x)
    dy = min(y, h - 1 - y)
    r = 10
    if dx < r and dy < r and (r - dx) ** 2 + (r - dy) ** 2 > r * r:
        return (0, 0, 0, 0)
    rim = dx < 3 or dy < 3
    v = 0.8 + 0.2 * y / h
    return (200, 230, 240, 255) if rim else (30 * v, 70 * v, 100 * v, 235)


def tube_backdrop(x, y, w, h):
    """Dark water with faint vertical streaks; repeats vertically."""
    streak = 0.5 + 0.5 * math.sin(2 * math.pi * x * 4 / w)
    wave = 0.5 + 0.5 * math.sin(2 * math.pi * y / h)
    return (10 + 20 * streak, 40 + 30 * wave, 70 + 40 * streak, 255)


def tube_tile(x, y, w, h):
    """A section of copper pipe wall on both sides with rivets."""
    edge = min(x, w - 1 - x) / (w / 2)
    if edge > 0.25:
        return (0, 0, 0, 0)
    rivet = (y % 32) < 4 and edge < 0.15
    shade = 0.6 + 1.6 * edge
    return (230, 200, 120, 255) if rivet else (170 * shade, 95 * shade, 45 * shade, 255)


def glass_tube(x, y, w, h):
    """The hero's glass tube: clear middle, bright edges."""
    u = (x + 0.5) / w * 2 - 1
    edge = abs(u)
    if edge > 1:
        return (0, 0, 0, 0)
    a = 60 + 160 * edge ** 4
    return (200, 240, 255, a)


def star(x, y, w, h):
    """A five-pointed gold star."""
    cx, cy = (w - 1) / 2, (h - 1) / 2
    dx, dy = x - cx, cy - y
    angle = math.atan2(dy, dx) - math.pi / 2
    radius = math.hypot(dx, dy) / (w / 2)
    k = math.cos(math.pi / 5) / math.cos((angle % (2 * math.pi / 5)) - math.pi / 5)
    limit = 0.45 + 0.5 * (k - math.cos(math.pi / 5)) / (1 - math.cos(math.pi / 5))
    if radius > limit:
        return (0, 0, 0, 0)
    return (255, 210 - 60 * radius, 40, 255)


def button(colour):
    def shade(x, y, w, h):
        dx = min(x, w - 1 - x)
        dy = min(y, h - 1 - y)
        r = h // 4
        if dx < r and dy < r and (r - dx) ** 2 + (r - dy) ** 2 > r * r:
            return (0, 0, 0, 0)
        v = 1.0 - 0.35 * y / h
        return (colour[0] * v, colour[1] * v, colour[2] * v, 255)
    return shade


def collectibles_button(colour):
    """The button that opens the collectibles: a folder of secret files in
    its middle, under the icon of the file just found when there is one."""
    base = button(colour)

    def shade(x, y, w, h):
        fx, fy = x - w / 2, y - h / 2
        body = abs(fx) < 0.42 * h and -0.22 * h < fy < 0.3 * h
        tab = -0.42 * h < fx < -0.05 * h and -0.32 * h < fy <= -0.22 * h
        if body or tab:
            rim = abs(fx) > 0.36 * h or fy > 0.24 * h or fy < (-0.26 * h if tab else -0.16 * h)
            return (150, 110, 40, 255) if rim else (245, 205, 115, 255)
        return base(x, y, w, h)
    return shade


def file_icon(n):
    hue = [(220, 80, 60), (90, 180, 70), (70, 120, 220)][n // 3]
    light = 0.6 + 0.2 * (n % 3)

    def shade(x, y, w, h):
        if x < 2 or y < 2 or x > w - 3 or y > h - 3:
            return (0, 0, 0, 0)
        tab = y < h / 4 and x > w / 2
        return (40, 40, 40, 255) if tab else (hue[0] * light, hue[1] * light, hue[2] * light, 255)
    return shade


def white(x, y, w, h):
    return (255, 255, 255, 255)


def flake(n):
    """A six-armed flake; each picture has its own arm length and branches."""
    arms = 0.6 + 0.07 * n

    def shade(x, y, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        dx, dy = (x - cx) / (w / 2), (y - cy) / (h / 2)
        r = math.hypot(dx, dy)
        if r > arms:
            return (0, 0, 0, 0)
        angle = math.atan2(dy, dx) % (math.pi / 3)
        off = min(angle, math.pi / 3 - angle) * r
        branch = (int(r * (4 + n)) % 2 == 0) and off < 0.12
        a = 1.0 if off < 0.05 or branch or r < 0.12 else 0.0
        return (235, 245, 255, 220 * a)
    return shade


def blob(colour):
    def shade(x, y, w, h):
        dx, dy = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
        if dx * dx + dy * dy > 1:
            return (0, 0, 0, 0)
        v = 1 - 0.4 * (dx + dy + 2) / 4
        return (colour[0] * v, colour[1] * v, colour[2] * v, 255)
    return shade


def textures(content):
    folder = os.path.join(content, "Zorrit", "Textures")
    pictures = [
        ("popup_panel", 128, 128, panel),
        ("popup_tube_backdrop", 64, 64, tube_backdrop),
        ("popup_tube_tile", 64, 128, tube_tile),
        ("popup_glass_tube", 64, 128, glass_tube),
        ("popup_star", 64, 64, star),
        ("popup_button", 320, 80, button((60, 160, 90))),
        ("popup_button_down", 320, 80, button((40, 110, 60))),
        ("popup_button_collectibles", 320, 80, collectibles_button((60, 160, 90))),
        ("popup_button_collectibles_down", 320, 80, collectibles_button((40, 110, 60))),
        ("white", 4, 4, white),
    ]
    pictures += [("popup_file_%d" % n, 32, 32, file_icon(n)) for n in range(9)]
    for name, w, h, shade in pictures:
        png(os.path.join(folder, name + ".png"), picture(w, h, shade))
    for n in range(1, 7):
        png(os.path.join(content, "Textures", "Snowflake%d_0.png" % n), picture(32, 32, flake(n)))


# --- Layouts -----------------------------------------------------------------------------------------

def label(wid, pos, size, layer, extra=""):
    return '  <Widget type="WT_LABEL" id="%d" size="%s" pos="%s" layer="%d"%s/>' % (wid, size, pos, layer, extra)


def push(wid, pos, size, layer, extra=""):
    return '  <Widget type="WT_PUSH_BUTTON" id="%d" size="%s" pos="%s" layer="%d"%s/>' % (wid, size, pos, layer, extra)


def layout(kind):
    bonus = kind == "bonus"
    secret = kind == "secret"
    lines = ['<?xml version="1.0"?>',
             '<!-- The sibling level-result popup (screen 522), %s levels. Made by tools/make_zorrit_popup.py. -->'
             % {"plain": "story", "bonus": "bonus", "secret": "secret"}[kind],
             '<Widgets texturePath="/Zorrit/Textures/">']
    lines.append(label(10, "0.5 0.5", "1 1", 0, ' texBGName="popup_tube_backdrop.png" tile="1 2"'))
    lines.append(label(21, "0.2 0.5", "0.3 1", 1, ' texBGName="popup_tube_tile.png" tile="1 4"'))
    lines.append(label(26, "0.2 1.5", "0.3 1", 1, ' texBGName="popup_tube_tile.png" tile="1 4"'))
    # On bonus levels the tube rises to stand under the characters, above the buttons.
    tube_y = "0.6" if bonus else "0.5"
    lines.append(push(30, "0.2 " + tube_y, "0.2 0.3", 3,
                      ' texNormalName="popup_glass_tube.png" texHilightName="popup_glass_tube.png"'))
    lines.append(label(100, "0.62 0.42", "0.68 0.6", 5, ' texBGName="popup_panel.png"'))
    lines.append(label(110, "0.62 0.17", "0.6 0.06", 6, ' font="outlined" textColorRGB="255 236 170"'))
    lines.append(label(120, "0.62 0.26", "0.1 0.066", 6, ' visible="false"'))
    for k in range(3):
        lines.append(label(130 + k, "%.2f 0.26" % (0.47 + 0.15 * k), "0.08 0.053", 7, ' texBGName="popup_star.png"'))
    # Each score line: its caption from the panel's left edge over two thirds
    # of it, room for the longest caption of the five languages at a readable
    # size, and its number right-aligned beside it. Both ask for the size
    # they are drawn at, which the caption's room is measured against.
    captions = ["TIME_BONUS", "STAR_BONUS", "FLUID_BONUS", "TOTAL_SCORE"]
    for k, key in enumerate(captions):
        y = 0.35 + 0.06 * k + (0.02 if k == 3 else 0)
        lines.append(label(140 + k, "0.51 %.2f" % y, "0.42 0.05", 6,
                           ' text="%s" halign="left" textScale="0.45" textColorRGB="255 255 255"' % key))
        lines.append(label(150 + k, "0.83 %.2f" % y, "0.2 0.05", 6,
                           ' halign="right" textScale="0.45" textColorRGB="255 236 170"'))
    lines.append(label(170, "0.62 0.64", "0.62 0.05", 6, ' textColorRGB="255 255 255"'))
    lines.append(label(180, "0.62 0.7", "0.6 0.04", 6))
    lines.append(label(181, "0.62 0.7", "0.6 0.04", 6))
    if bonus:
        lines.append(label(190, "0.5 0.3", "0.6 0.3", 5, ' visible="false"'))
    # The buttons in two rows of two, each wide enough for its longest
    # caption: replay and go on (or leave, on secret levels) above, back and
    # the collectibles below (back moves to the middle when there is no
    # collectible to show, and on secret levels).
    buttons = [(300, 0.27, 0.8, "RETRY")]
    if secret:
        buttons += [(304, 0.73, 0.8, "MAIN_MENU"), (302, 0.5, 0.9, "BACK")]
    else:
        buttons += [(301, 0.73, 0.8, "NEXT"), (302, 0.27, 0.9, "BACK"), (303, 0.73, 0.9, "")]
    for wid, x, y, key in buttons:
        text = ' text="%s" font="outlined" textColorRGB="255 255 255"' % key if key else ""
        face = "popup_button_collectibles" if wid == 303 else "popup_button"
        lines.append(push(wid, "%.2f %.2f" % (x, y), "0.45 0.07", 8,
                          ' texNormalName="%s.png" texHilightName="%s_down.png"' % (face, face) + text))
    lines.append(label(310, "0.73 0.9", "0.08 0.053", 9))
    for n in range(9):
        lines.append(label(311 + n, "0.5 0.5", "0.08 0.053", 9,
                           ' texBGName="popup_file_%d.png" visible="false"' % n))
    lines.append("</Widgets>")
    return "\n".join(lines) + "\n"


def layouts(content):
    folder = os.path.join(content, "Zorrit", "Data")
    for kind, name in (("plain", "SN_Popup"), ("bonus", "SN_Popup_Bonus"), ("secret", "SN_Popup_Secret")):
        write(os.path.join(folder, name + ".xml"), layout(kind))


# --- Characters --------------------------------------------------------------------------------------

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def curve(keys, note):
    """An XNA-style curve of (time, value) keys."""
    flat = " ".join("%g %g 0 0 Smooth" % key for key in keys)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!-- %s Made by tools/make_zorrit_popup.py. -->\n<XnaContent>\n'
            '  <Asset Type="Framework:Curve">\n    <PreLoop>Constant</PreLoop>\n    <PostLoop>Constant</PostLoop>\n'
            '    <Keys>%s</Keys>\n  </Asset>\n</XnaContent>\n' % (note, flat))


CURVES = {
    # The body sways while falling; head up or down is the skeleton's angle.
    "fall_sway": ([(0, 0), (0.5, 0.15), (1.0, 0), (1.5, -0.15), (2.0, 0)], "A slow sway while falling, 2 s."),
    "fall_up": ([(0, 0), (2.0, 0)], "Head up: no turn."),
    "fall_down": ([(0, 3.14159), (2.0, 3.14159)], "Head down: half a turn."),
    # A tap flips the hero: a whole half turn over 0.6 s, the marker in the middle.
    "flip_over": ([(0, 0), (0.6, 3.14159)], "The flip from head up to head down, 0.6 s."),
    "flip_back": ([(0, 3.14159), (0.6, 6.28318)], "The flip from head down back to head up, 0.6 s."),
    "bob": ([(0, 0), (0.5, -6), (1.0, 0)], "A small bob, 1 s."),
    "wave": ([(0, 0), (0.25, 0.6), (0.5, 0), (0.75, 0.6), (1.0, 0)], "A wave, 1 s."),
    "tap_squash": ([(0, 1), (0.15, 1.3), (0.3, 0.85), (0.5, 1)], "A squash when tapped, 0.5 s."),
}

HERO_ANIMATIONS = [
    # name, node, curve attribute, curve, marker time
    ("TubeFallHeadUp", "root", "angleRelCurvePath", "fall_up", None),
    ("TubeFallHeadDown", "root", "angleRelCurvePath", "fall_down", None),
    ("tube_tap_flipover", "root", "angleRelCurvePath", "flip_over", 0.3),
    ("tube_tap_flipback", "root", "angleRelCurvePath", "flip_back", 0.3),
]


def hero_tracks():
    lines = [BEGIN]
    for name, node, attribute, curve_name, _ in HERO_ANIMATIONS:
        lines.append('  <Animation name="%s" fps="30" forceFPS="false">' % name)
        lines.append('    <NodeAnimationTrack node="%s" %s="/Zorrit/Curves/Popup/%s.xml"/>'
                     % (node, attribute, curve_name))
        if name.startswith("TubeFall"):
            lines.append('    <NodeAnimationTrack node="body" angleRelCurvePath="/Zorrit/Curves/Popup/fall_sway.xml"/>')
        lines.append("  </Animation>")
    lines.append("  " + END)
    return "\n  ".join(lines)


def hero_description():
    groups = {"TubeFallHeadUp": ["TubeFallHeadUp"], "TubeFallHeadDown": ["TubeFallHeadDown"],
              "TapTubeHeadUp": ["tube_tap_flipover"], "TapTubeHeadDown": ["tube_tap_flipback"]}
    lines = [BEGIN]
    for group in groups:
        lines.append('  <Group name="%s"/>' % group)
    lines.append("  " + END)
    group_text = "\n      ".join(lines)
    lines = [BEGIN]
    for name, _, _, _, marker in HERO_ANIMATIONS:
        owner = [g for g, members in groups.items() if name in members]
        lines.append('  <Animation name="%s" armatureName="%s">' % (name, name))
        lines.append("    <Scenes><Scene name=\"GeneralLevel\"/></Scenes>")
        lines.append("    <Groups>%s</Groups>" % "".join('<Group name="%s"/>' % g for g in owner))
        if marker is not None:
            lines.append('    <Events><Event type="marker" time="%g"/></Events>' % marker)
        lines.append("  </Animation>")
    lines.append("  " + END)
    return group_text, "\n    ".join(lines)


def splice(text, anchor, block):
    pattern = re.compile(r"\n\s*" + re.escape(BEGIN) + r".*?" + re.escape(END), re.S)
    index = text.index(anchor)
    before, after = text[:index], text[index:]
    before = pattern.sub("", before)
    indent = re.search(r"([ \t]*)$", before).group(1)
    return before.rstrip(" \t") + indent + "  " + block + "\n" + indent + after.lstrip(" \t")


def hero(content):
    tracks_path = os.path.join(content, "Zorrit", "Skeletons", "zorrit-skel_animations.xml")
    with open(tracks_path, encoding="utf-8") as f:
        tracks = f.read()
    tracks = splice(tracks, "</Animations>", hero_tracks())
    write(tracks_path, tracks)

    description_path = os.path.join(content, "Zorrit", "Animations", "zorrit-skel.xml")
    with open(description_path, encoding="utf-8") as f:
        description = f.read()
    group_text, animation_text = hero_description()
    if "<Scenes>" not in description.split("<Animations>")[0]:
        description = description.replace("<AnimationList>\n", "<AnimationList>\n  <Scenes>\n    <Scene name=\"GeneralLevel\"/>\n"
                                          "  </Scenes>\n", 1)
    if "<Groups>" not in description.split("<Animations>")[0]:
        description = description.replace("  <Animations>", "  <Groups>\n  </Groups>\n  <Animations>", 1)
    head, tail = description.split("<Animations>", 1)
    head = splice(head, "</Groups>", group_text)
    tail = splice(tail, "</Animations>", animation_text)
    write(description_path, head + "<Animations>" + tail)

    for name, (keys, note) in CURVES.items():
        write(os.path.join(content, "Zorrit", "Curves", "Popup", name + ".xml"), curve(keys, note))


def skeleton(name, parts, with_bone):
    lines = ['<?xml version="1.0"?>',
             "<!-- %s for the level-result popup's bonus levels. Made by tools/make_zorrit_popup.py. -->" % name,
             '<Skeleton name="%s" animations="/Zorrit/Skeletons/%s_animations.xml">' % (name, name),
             '  <Bone name="root" localPos="0 0">',
             '    <Bone name="body" localPos="0 0">']
    for layer, (sprite, pos) in enumerate(parts):
        lines.append('      <Sprite name="%s" relativePath="/Zorrit/Sprites/%s.sprite" localLayer="%d" localPos="%s"/>'
                     % (sprite, sprite, layer, pos))
    if with_bone:
        lines.append('      <Bone name="ikBoneName123" localPos="0 40"/>')
    lines += ["    </Bone>", "  </Bone>", "</Skeleton>"]
    return "\n".join(lines) + "\n"


ATLAS_PARTS = ["popup_marbo", "popup_puffkin", "popup_balloon"]


def sprite(part):
    return ('<?xml version="1.0"?>\n<!-- A bonus character\'s part. Made by tools/make_zorrit_popup.py. -->\n<Sprite>\n'
            '  <Animation name="still" playbackMode="loop" fps="1" loopCount="-1" textureBasePath="popup_characters/"'
            ' atlas="/Zorrit/Textures/popup_characters.imagelist">\n    <Frame name="%s.png"/>\n  </Animation>\n'
            '</Sprite>\n' % part)


def atlas(content):
    """The bonus characters' parts side by side in one picture, and its image list."""
    shades = {"popup_marbo": blob((230, 140, 60)), "popup_puffkin": blob((200, 90, 200)),
              "popup_balloon": blob((240, 60, 70))}
    rows = [[(0, 0, 0, 0)] * (64 * len(ATLAS_PARTS)) for _ in range(64)]
    for k, part in enumerate(ATLAS_PARTS):
        tile = picture(64, 64, shades[part])
        for y in range(64):
            rows[y][64 * k:64 * k + 64] = tile[y]
    folder = os.path.join(content, "Zorrit", "Textures")
    png(os.path.join(folder, "popup_characters.png"), rows)
    lines = ['<?xml version="1.0"?>', "<!-- The bonus characters' parts. Made by tools/make_zorrit_popup.py. -->",
             '<ImageList imgSize="%d 64" file="/Zorrit/Textures/popup_characters.png" '
             'textureBasePath="popup_characters/" drawScale="1">' % (64 * len(ATLAS_PARTS))]
    for k, part in enumerate(ATLAS_PARTS):
        lines.append('  <Image name="%s.png" rect="%d 0 64 64" offset="0 0"/>' % (part, 64 * k))
    lines.append("</ImageList>")
    write(os.path.join(folder, "popup_characters.imagelist"), "\n".join(lines) + "\n")


def bonus_characters(content):
    base = os.path.join(content, "Zorrit")
    characters = [
        ("marbo_puffkin", "MARBO_POPUP", [("popup_marbo", "0 0"), ("popup_balloon", "0 70")], False,
         [("balloon_idle", "bob", "BALLOON_IDLE")] +
         [("balloon_%d" % n, "wave", "BALLOON_%d" % n) for n in range(1, 11)]),
        ("puffkin", "Puffkin", [("popup_puffkin", "0 0")], True,
         [("puffkin_idle", "bob", "puffkin_idle"), ("puffkin_tap", "tap_squash", "Tap")]),
    ]
    for name, _, parts, with_bone, animations in characters:
        write(os.path.join(base, "Skeletons", name + ".skeleton"), skeleton(name, parts, with_bone))
        for sprite_name, _ in parts:
            write(os.path.join(base, "Sprites", sprite_name + ".sprite"), sprite(sprite_name))
        tracks = ['<?xml version="1.0"?>', "<!-- Made by tools/make_zorrit_popup.py. -->", "<Animations>"]
        for animation, curve_name, _ in animations:
            attribute = "scaleYRelCurvePath" if curve_name == "tap_squash" else (
                "posYRelCurvePath" if curve_name == "bob" else "angleRelCurvePath")
            tracks.append('  <Animation name="%s" fps="30" forceFPS="false">' % animation)
            tracks.append('    <NodeAnimationTrack node="body" %s="/Zorrit/Curves/Popup/%s.xml"/>'
                          % (attribute, curve_name))
            tracks.append("  </Animation>")
        tracks.append("</Animations>")
        write(os.path.join(base, "Skeletons", name + "_animations.xml"), "\n".join(tracks) + "\n")
        groups = sorted({group for _, _, group in animations})
        description = ['<?xml version="1.0"?>', "<!-- Made by tools/make_zorrit_popup.py. -->", "<AnimationList>",
                       "  <Groups>"]
        description += ['    <Group name="%s"/>' % g for g in groups]
        description += ["  </Groups>", "  <Animations>"]
        for animation, _, group in animations:
            description.append('    <Animation name="%s" armatureName="%s"><Groups><Group name="%s"/></Groups>'
                               "</Animation>" % (animation, animation, group))
        description += ["  </Animations>", "</AnimationList>"]
        write(os.path.join(base, "Animations", name + ".xml"), "\n".join(description) + "\n")


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    textures(content)
    layouts(content)
    hero(content)
    atlas(content)
    bonus_characters(content)


if __name__ == "__main__":
    main()
