#!/usr/bin/env python3
"""Makes the sibling hero's play-screen animations under content/:

    python3 tools/make_zorrit_hero.py [content folder, default content]

The play screen drives the hero (the skeleton "zorrit-skel") through a level:
it lands under the portal, reacts to taps, lost seeds and explosions, fails
in four ways, celebrates a win (whose marker opens the portal's doors) and
leaves through a tube or a rock tube. This tool writes

- the curves of those movements, Zorrit/Curves/Hero/*.xml;
- the animations, between marker comments, into
  Zorrit/Skeletons/zorrit-skel_animations.xml (the skeleton's tracks) and
  Zorrit/Animations/zorrit-skel.xml (names, groups, scene "GeneralLevel" and
  the marker events); the rest of those files is kept.

Groups and the animations in them:
  "Win"                win_1_thumbs_up, win_2_salute (their second marker opens
                       the doors), win_3_cheer, win_4_dive (their first marker
                       does; the dive leaves head down)
  "Fail"               fail_1_slump
  "FailHot"            fail_hot_1
  "TubeLandHeadUp"     tube_land_head_up
  "TubeLandHeadDown"   tube_land_head_down
  "IdleTap"            idle_tap
  "GnomeKilled"        gnome_killed_1
  "Explosion"          ExplosionOccurred
and, played by name, "FailCold", "FailSludge", "TubeExitRockHeadUp",
"TubeExitRockHeadDown" and "TubeEnterRock". The tube falls ("TubeFallHeadUp",
"TubeFallHeadDown") come from tools/make_zorrit_popup.py.

The output is the same bit for bit on every run.
"""

import os
import re
import sys

BEGIN = "<!-- play hero: made by tools/make_zorrit_hero.py -->"
END = "<!-- end of play hero -->"
PI = 3.14159

# Curve name -> (keys (time, value), note). Angles in radians, offsets in
# skeleton points, scales as factors.
CURVES = {
    "zero_1_5": ([(0, 0), (1.5, 0)], "Nothing for 1.5 s."),
    "zero_1": ([(0, 0), (1.0, 0)], "Nothing for 1 s."),
    "zero_0_8": ([(0, 0), (0.8, 0)], "Nothing for 0.8 s."),
    "arm_up_hold": ([(0, 0), (0.3, 2.4), (1.2, 2.4), (1.5, 0)], "An arm raised high and held, 1.5 s."),
    "arm_salute": ([(0, 0), (0.4, -2.0), (1.1, -2.0), (1.5, 0)], "An arm to the brow and down, 1.5 s."),
    "arm_cheer_left": ([(0, 0), (0.3, -2.6), (0.6, -2.2), (0.9, -2.6), (1.5, 0)], "The left arm cheering, 1.5 s."),
    "arm_cheer_right": ([(0, 0), (0.3, 2.6), (0.6, 2.2), (0.9, 2.6), (1.5, 0)], "The right arm cheering, 1.5 s."),
    "win_hop": ([(0, 0), (0.2, 12), (0.4, 0), (1.5, 0)], "A little hop at the start, 1.5 s."),
    "dive_turn": ([(0, 0), (0.5, 0.3), (1.5, PI)], "A lean back and a turn head down, 1.5 s."),
    "slump": ([(0, 0), (0.5, -14), (1.0, -14)], "Sinking to the knees, 1 s."),
    "arms_droop_left": ([(0, 0), (0.5, 0.5), (1.0, 0.5)], "The left arm hanging, 1 s."),
    "arms_droop_right": ([(0, 0), (0.5, -0.5), (1.0, -0.5)], "The right arm hanging, 1 s."),
    "hot_jitter": ([(0, 0), (0.1, 0.2), (0.2, -0.2), (0.3, 0.2), (0.4, -0.2), (0.5, 0.2), (0.6, -0.2), (1.0, 0)],
                   "Hopping from foot to foot on a hot floor, 1 s."),
    "cold_shiver_x": ([(0, 1), (0.1, 0.94), (0.2, 1), (0.3, 0.94), (0.4, 1), (0.5, 0.94), (1.0, 0.9)],
                      "Shivering thinner, 1 s."),
    "cold_shiver_y": ([(0, 1), (0.5, 0.95), (1.0, 0.92)], "Hunched with cold, 1 s."),
    "sludge_sink": ([(0, 0), (1.0, -30)], "Sinking into the sludge, 1 s."),
    "land_bounce": ([(0, 30), (0.3, 0), (0.5, 8), (0.8, 0)], "Dropping out of the tube and bouncing, 0.8 s."),
    "land_flip": ([(0, PI), (0.5, 2 * PI), (0.8, 2 * PI)], "Turning from head down to head up, 0.8 s."),
    "rock_exit": ([(0, 0), (0.3, 8), (1.0, -60)], "A jump down into the rock tube, 1 s."),
    "rock_exit_flip": ([(0, 0), (0.4, PI), (1.0, PI)], "Turning head down before the jump, 1 s."),
    "rock_enter": ([(0, 60), (0.6, 0), (1.0, 0)], "Sliding out of the rock tube, 1 s."),
    "tap_wave": ([(0, 0), (0.15, 1.2), (0.3, 0.6), (0.45, 1.2), (0.6, 0)], "A wave when tapped, 0.6 s."),
    "killed_left": ([(0, 0), (0.3, -2.8), (1.0, -2.8)], "The left hand to the head, 1 s."),
    "killed_right": ([(0, 0), (0.3, 2.8), (1.0, 2.8)], "The right hand to the head, 1 s."),
    "startle": ([(0, 0), (0.15, 20), (0.4, 0), (0.8, 0)], "A startled jump, 0.8 s."),
}


def pos(curve):
    return ("posXRelCurvePath", "zero_" + curve[1]), ("posYRelCurvePath", curve[0])


# name -> (groups, tracks [(node, [(attribute, curve)])], marker times)
ANIMATIONS = [
    ("win_1_thumbs_up", ["Win"], [("rightArm", [("angleRelCurvePath", "arm_up_hold")]),
                                  ("body", pos(("win_hop", "1_5")))], [0.3, 0.8]),
    ("win_2_salute", ["Win"], [("leftArm", [("angleRelCurvePath", "arm_salute")]),
                               ("body", pos(("win_hop", "1_5")))], [0.4, 0.9]),
    ("win_3_cheer", ["Win"], [("leftArm", [("angleRelCurvePath", "arm_cheer_left")]),
                              ("rightArm", [("angleRelCurvePath", "arm_cheer_right")])], [0.6]),
    ("win_4_dive", ["Win"], [("root", [("angleRelCurvePath", "dive_turn")])], [0.5]),
    ("fail_1_slump", ["Fail"], [("body", pos(("slump", "1"))),
                                ("leftArm", [("angleRelCurvePath", "arms_droop_left")]),
                                ("rightArm", [("angleRelCurvePath", "arms_droop_right")])], []),
    ("fail_hot_1", ["FailHot"], [("body", [("angleRelCurvePath", "hot_jitter")])], []),
    ("FailCold", [], [("body", [("scaleXRelCurvePath", "cold_shiver_x"), ("scaleYRelCurvePath", "cold_shiver_y")])],
     []),
    ("FailSludge", [], [("body", pos(("sludge_sink", "1")))], []),
    ("tube_land_head_up", ["TubeLandHeadUp"], [("body", pos(("land_bounce", "0_8")))], []),
    ("tube_land_head_down", ["TubeLandHeadDown"], [("root", [("angleRelCurvePath", "land_flip")])], []),
    ("TubeExitRockHeadUp", [], [("body", pos(("rock_exit", "1")))], []),
    ("TubeExitRockHeadDown", [], [("root", [("angleRelCurvePath", "rock_exit_flip")]),
                                  ("body", pos(("rock_exit", "1")))], []),
    ("TubeEnterRock", [], [("body", pos(("rock_enter", "1")))], []),
    ("idle_tap", ["IdleTap"], [("rightArm", [("angleRelCurvePath", "tap_wave")])], []),
    ("gnome_killed_1", ["GnomeKilled"], [("leftArm", [("angleRelCurvePath", "killed_left")]),
                                         ("rightArm", [("angleRelCurvePath", "killed_right")])], []),
    ("ExplosionOccurred", ["Explosion"], [("body", pos(("startle", "0_8")))], []),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def curve(keys, note):
    """An XNA-style curve of (time, value) keys."""
    flat = " ".join("%g %g 0 0 Smooth" % key for key in keys)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!-- %s Made by tools/make_zorrit_hero.py. -->\n<XnaContent>\n'
            '  <Asset Type="Framework:Curve">\n    <PreLoop>Constant</PreLoop>\n    <PostLoop>Constant</PostLoop>\n'
            '    <Keys>%s</Keys>\n  </Asset>\n</XnaContent>\n' % (note, flat))


def tracks_block():
    lines = [BEGIN]
    for name, _, tracks, _ in ANIMATIONS:
        lines.append('  <Animation name="%s" fps="30" forceFPS="false">' % name)
        for node, curves in tracks:
            attributes = " ".join('%s="/Zorrit/Curves/Hero/%s.xml"' % (a, c) for a, c in curves)
            lines.append('    <NodeAnimationTrack node="%s" %s/>' % (node, attributes))
        lines.append("  </Animation>")
    lines.append(END)
    return "\n  ".join(lines)


def description_blocks():
    groups = []
    for _, owners, _, _ in ANIMATIONS:
        for group in owners:
            if group not in groups:
                groups.append(group)
    group_text = "\n    ".join([BEGIN] + ['<Group name="%s"/>' % g for g in groups] + [END])
    lines = [BEGIN]
    for name, owners, _, markers in ANIMATIONS:
        lines.append('<Animation name="%s" armatureName="%s">' % (name, name))
        lines.append('  <Scenes><Scene name="GeneralLevel"/></Scenes>')
        if owners:
            lines.append("  <Groups>%s</Groups>" % "".join('<Group name="%s"/>' % g for g in owners))
        if markers:
            lines.append("  <Events>%s</Events>" % "".join('<Event type="marker" time="%g"/>' % t for t in markers))
        lines.append("</Animation>")
    lines.append(END)
    return group_text, "\n    ".join(lines)


def splice(text, anchor, block, indent):
    """Puts the block on its own lines right before the last `anchor`,
    replacing the block an earlier run left anywhere in the text."""
    pattern = re.compile(r"\n[ \t]*" + re.escape(BEGIN) + r".*?" + re.escape(END), re.S)
    text = pattern.sub("", text)
    index = text.rindex(anchor)
    line_start = text.rindex("\n", 0, index) + 1
    return text[:line_start] + indent + block + "\n" + text[line_start:]


def hero(content):
    tracks_path = os.path.join(content, "Zorrit", "Skeletons", "zorrit-skel_animations.xml")
    with open(tracks_path, encoding="utf-8") as f:
        tracks = f.read()
    write(tracks_path, splice(tracks, "</Animations>", tracks_block(), "  "))

    description_path = os.path.join(content, "Zorrit", "Animations", "zorrit-skel.xml")
    with open(description_path, encoding="utf-8") as f:
        description = f.read()
    group_text, animation_text = description_blocks()
    head, tail = description.split("<Animations>", 1)
    head = splice(head, "</Groups>", group_text, "    ")
    tail = splice(tail, "</Animations>", animation_text, "    ")
    write(description_path, head + "<Animations>" + tail)

    for name, (keys, note) in CURVES.items():
        write(os.path.join(content, "Zorrit", "Curves", "Hero", name + ".xml"), curve(keys, note))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else "content"
    hero(content)


if __name__ == "__main__":
    main()
