#!/usr/bin/env python3
"""Makes the content of the sibling game's developer screens under content/:

    python3 tools/make_zorrit_dev_screens.py [content folder, default content]

- the three characters of the animation test that no other screen uses:
  Zorrit/Skeletons/Tansel.skeleton, hemmick.skeleton and Marbo.skeleton, their
  animations (Zorrit/Skeletons/<name>_animations.xml) and animation lists
  (Zorrit/Animations/<name>.xml). They are simple: one body bone carrying the
  bonus characters' parts, moved by the popup's curves (Zorrit/Curves/Popup/,
  made by tools/make_zorrit_popup.py);
- the achievement pictures, Zorrit/Textures/Achievements/<id in lower
  case>.png, one coloured medal per achievement of db/zorrit.

The output is the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_zorrit_menu import png, clamp  # noqa: E402

NOTE = "Made by tools/make_zorrit_dev_screens.py."

# name, parts (sprite, position), animations (name, curve, track attribute, group)
CHARACTERS = [
    ("Tansel", [("popup_puffkin", "0 0"), ("popup_balloon", "0 -50")],
     [("tansel_idle", "bob", "posYRelCurvePath", "Idle"),
      ("tansel_wave", "wave", "angleRelCurvePath", "Wave"),
      ("tansel_squash", "tap_squash", "scaleYRelCurvePath", "Tap")]),
    ("hemmick", [("popup_marbo", "0 0")],
     [("hemmick_idle", "bob", "posYRelCurvePath", "Idle"),
      ("hemmick_nod", "wave", "angleRelCurvePath", "Wave")]),
    ("Marbo", [("popup_marbo", "0 0"), ("popup_puffkin", "30 -20")],
     [("marbo_idle", "bob", "posYRelCurvePath", "Idle"),
      ("marbo_sway", "fall_sway", "angleRelCurvePath", "Wave"),
      ("marbo_squash", "tap_squash", "scaleYRelCurvePath", "Tap")]),
]

ACHIEVEMENTS = [
    ("ACH_FIRST_LEVEL", (90, 180, 90)),
    ("ACH_ONE_BONUS", (230, 180, 60)),
    ("ACH_QUICK_FINISH", (80, 150, 230)),
    ("ACH_ALL_COLLECTIBLES", (200, 90, 200)),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def skeleton(name, parts):
    lines = ['<?xml version="1.0"?>',
             "<!-- %s for the animation test. %s -->" % (name, NOTE),
             '<Skeleton name="%s" animations="/Zorrit/Skeletons/%s_animations.xml">' % (name, name),
             '  <Bone name="root" localPos="0 0">',
             '    <Bone name="body" localPos="0 0">']
    for layer, (sprite, pos) in enumerate(parts):
        lines.append('      <Sprite name="%s" relativePath="/Zorrit/Sprites/%s.sprite" localLayer="%d" localPos="%s"/>'
                     % (sprite, sprite, layer, pos))
    lines += ["    </Bone>", "  </Bone>", "</Skeleton>"]
    return "\n".join(lines) + "\n"


def animations(entries):
    lines = ['<?xml version="1.0"?>', "<!-- %s -->" % NOTE, "<Animations>"]
    for animation, curve, attribute, _ in entries:
        lines.append('  <Animation name="%s" fps="30" forceFPS="false">' % animation)
        lines.append('    <NodeAnimationTrack node="body" %s="/Zorrit/Curves/Popup/%s.xml"/>' % (attribute, curve))
        lines.append("  </Animation>")
    lines.append("</Animations>")
    return "\n".join(lines) + "\n"


def animation_list(entries):
    groups = sorted({group for _, _, _, group in entries})
    lines = ['<?xml version="1.0"?>', "<!-- %s -->" % NOTE, "<AnimationList>", "  <Groups>"]
    lines += ['    <Group name="%s"/>' % g for g in groups]
    lines += ["  </Groups>", "  <Animations>"]
    for animation, _, _, group in entries:
        lines.append('    <Animation name="%s" armatureName="%s"><Groups><Group name="%s"/></Groups></Animation>'
                     % (animation, animation, group))
    lines += ["  </Animations>", "</AnimationList>"]
    return "\n".join(lines) + "\n"


def medal(colour, size=64):
    """A round medal with a lighter rim and a star-like centre, premultiplied RGBA."""
    rows = []
    centre = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - centre, y - centre
            r = math.hypot(dx, dy) / centre
            if r > 1.0:
                row.append((0, 0, 0, 0))
                continue
            angle = math.atan2(dy, dx)
            star = 0.45 + 0.15 * math.cos(5 * angle)
            light = 1.35 if r > 0.85 else (1.2 if r < star else 0.9)
            alpha = 1.0 if r < 0.97 else (1.0 - r) / 0.03
            row.append(tuple(clamp(c * light * alpha) for c in colour) + (clamp(255 * alpha),))
        rows.append(row)
    return rows


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    base = os.path.join(content, "Zorrit")
    for name, parts, entries in CHARACTERS:
        write(os.path.join(base, "Skeletons", name + ".skeleton"), skeleton(name, parts))
        write(os.path.join(base, "Skeletons", name + "_animations.xml"), animations(entries))
        write(os.path.join(base, "Animations", name + ".xml"), animation_list(entries))
    folder = os.path.join(base, "Textures", "Achievements")
    os.makedirs(folder, exist_ok=True)
    for identifier, colour in ACHIEVEMENTS:
        png(os.path.join(folder, identifier.lower() + ".png"), medal(colour))


if __name__ == "__main__":
    main()
