#!/usr/bin/env python3
"""Makes the sibling level editor's content under content/Zorrit/:

    python3 tools/make_zorrit_editor.py [content folder, default content]

- Data/SN_Editor.xml, the editor's layout (widget ids below);
- Data/SN_EditorLevelSelect.xml, the layout of the editor's level browser;
- Textures/ui_iris.png, one blade of the iris transition that opens levels
  from the browser, and editor_toggle_on.png, the browser's play toggle when
  on;
- Data/SN_EditorObjectSelect.xml, the object palette's layout (0 the canvas,
  1 back);
- Data/SN_EditorObjectEditor.xml, the object-file editor's layout (ids in
  OBJECT_EDITOR_BUTTONS);
- Textures/editor_button.png (the toolbar's buttons), editor_step_up.png and
  editor_step_down.png (the toolbar step buttons), editor_line.png (one link
  line, white so the drawing colour shows), editor_snap_on.png and
  editor_snap_off.png (the snap button), editor_rotationlock_on.png and
  editor_rotationlock_off.png (the object editor's rotation lock) and bg.png (the
  editor's backdrop tile): small pictures drawn from plain shapes
  (premultiplied RGBA);
- the object palette's own previews of three objects: Sprites/star_seed.sprite
  (with its atlas star_seed.imagelist and picture star_seed.png, one white
  star the palette tints), Textures/obj_tube_tile.png (a length of metal
  tube) and Textures/Puffkin_tube_texture.png (a length of glass vacuum
  tube), each lightest in its middle.

The track pieces "/Zorrit/Objects/path_locking_mid.hs" and
"path_smooth_mid.hs" are made by objectgen in make_content.sh. The output is
the same bit for bit on every run.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_zorrit_menu import png  # noqa: E402

SIZE = 64

# Buttons of the toolbar rows: (id, caption). Rows slide together; the first
# row shows at step 1, each step forward lifts the next row into view.
ROWS = [
    [(10, "Add"), (11, "Delete"), (12, "To end"), (13, "Front"), (14, "Save"), (15, "Reload")],
    [(20, "Link"), (21, "Paste"), (22, None), (23, "Ghost"), (24, "Group")],
    [(30, "All"), (31, "Track"), (32, "Edit")],
]
ROW_Y = 0.955
ROW_STEP = 0.07

HEADER = """<?xml version="1.0"?>
<!-- The sibling level editor (screen 508), made by tools/make_zorrit_editor.py. The screen addresses the widgets
     by id: 0 the canvas under everything (taps, drags, two-finger turns and zooms), 1 back, 2 play-test, 3 and 4
     the toolbar's step forward and back; the toolbar rows slide together (10 to 33): 10 the object palette,
     11 delete, 12 and 13 to the end and the front of the drawing order, 14 save, 15 reload; 20 link, 21 paste,
     22 snap, 23 ghost, 24 group; 30 select all, 31 track, 32 edit the object; 1000 the selection label, 1001 the
     status line (why a level is read only or a save was refused; hidden while there is nothing to say). -->
<Widgets texturePath="/Zorrit/Textures/">
  <Widget type="WT_CANVAS" id="0" size="1 1" pos="0.5 0.5" layer="0" priority="10"/>
"""


def button(widget_id, x, y, caption, texture="editor_button.png", width=0.16, visible=True):
    text = ('font="outlined" textColorRGB="255 255 255" textScale="0.35" textNT="%s" ' % caption) if caption else ""
    hidden = "" if visible else ' visible="false"'
    return ('  <Widget type="WT_PUSH_BUTTON" id="%d" size="%.3f 0.055" pos="%.3f %.3f" texNormalName="%s"\n'
            '          texHilightName="%s" hilightColorRGB="190 190 190" %slayer="2" priority="1"%s/>\n' %
            (widget_id, width, x, y, texture, texture, text, hidden))


def layout():
    out = HEADER
    out += button(1, 0.09, 0.04, "Back")
    out += button(2, 0.26, 0.04, "Play")
    out += ('  <Widget type="WT_LABEL" id="1000" size="0.56 0.04" pos="0.66 0.04" font="outlined"'
            ' textColorRGB="255 255 255"\n          textScale="0.35" textNT="No Selection [0]" layer="2"/>\n')
    out += ('  <Widget type="WT_LABEL" id="1001" size="0.96 0.04" pos="0.5 0.1" font="outlined"'
            ' textColorRGB="255 200 120"\n          textScale="0.3" textNT="" layer="2" visible="false"/>\n')
    out += button(3, 0.92, 0.83, None, "editor_step_up.png", 0.12)
    out += button(4, 0.92, 0.76, None, "editor_step_down.png", 0.12)
    for row, buttons in enumerate(ROWS):
        y = ROW_Y + row * ROW_STEP
        for column, (widget_id, caption) in enumerate(buttons):
            x = 0.085 + column * 0.166
            if caption is None:
                out += button(widget_id, x, y, None, "editor_snap_off.png", 0.1)
            else:
                out += button(widget_id, x, y, caption)
    return out + "</Widgets>\n"


BROWSER = """<?xml version="1.0"?>
<!-- The sibling level editor's level browser (screen 509), made by tools/make_zorrit_editor.py. The screen addresses
     the widgets by id: 10 the drifting backdrop, 100 back, 200 the folder path, 210 the levels as icons, 220 the group
     of the text list's rows (made in code from 401 on), 300 whether a chosen level is played (on) or edited (off),
     310 the switch between the text list and the icons. -->
<Widgets texturePath="/Zorrit/Textures/">
  <Widget type="WT_LABEL" id="10" size="1 1" pos="0.5 0.5" texBGName="menu_ripples.png" numTiles="2 3" layer="0"/>
  <Widget type="WT_ICON_LIST" id="210" size="0.9 0.74" pos="0.5 0.5" visible="false" layer="1"/>
  <Widget type="WT_GROUP" id="220" size="1 1" pos="0.5 0.5" layer="1"/>
  <Widget type="WT_LABEL" id="200" size="0.9 0.05" pos="0.5 0.04" font="outlined" textColorRGB="255 255 255"
          textScale="0.4" textNT="All levels" layer="2"/>
  <Widget type="WT_PUSH_BUTTON" id="100" size="0.26 0.06" pos="0.15 0.95" texNormalName="editor_button.png"
          texHilightName="editor_button.png" hilightColorRGB="190 190 190" font="outlined" textColorRGB="255 255 255"
          textScale="0.4" textNT="Back" layer="2" priority="1"/>
  <Widget type="WT_TOGGLE" id="300" size="0.26 0.06" pos="0.5 0.95" texOnName="editor_toggle_on.png"
          texOffName="editor_button.png" font="outlined" textColorRGB="255 255 255" textScale="0.4" textOn="Play"
          textOff="Edit" startOn="true" layer="2" priority="1"/>
  <Widget type="WT_PUSH_BUTTON" id="310" size="0.26 0.06" pos="0.85 0.95" texNormalName="editor_button.png"
          texHilightName="editor_button.png" hilightColorRGB="190 190 190" font="outlined" textColorRGB="255 255 255"
          textScale="0.4" textNT="ICONS" enabled="false" layer="2" priority="1"/>
</Widgets>
"""


def iris_blade():
    """An opaque slate blade, lighter towards its leading edge so the closing ring shows its blades."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            v = 20 + (x * 40) // SIZE
            edge = 30 if x >= SIZE - 3 else 0
            row.append((v + edge, v + 6 + edge, v + 14 + edge, 255))
        rows.append(row)
    return rows
PALETTE_HEADER = """<?xml version="1.0"?>
<!-- The sibling editor's object palette (screen 511), made by tools/make_zorrit_editor.py: 0 the canvas over the
     whole screen (taps pick a preview, drags flick the view), 1 back. -->
<Widgets texturePath="/Zorrit/Textures/">
  <Widget type="WT_CANVAS" id="0" size="1 1" pos="0.5 0.5" layer="0" priority="10"/>
"""


def palette_layout():
    return PALETTE_HEADER + button(1, 0.09, 0.04, "Back") + "</Widgets>\n"


# The object-file editor's buttons: (id, caption, x, y). 8 and 9 are push
# buttons whose pictures show snap and the rotation lock.
OBJECT_EDITOR_BUTTONS = [
    (1, "Back", 0.09, 0.04),
    (11, "Save", 0.26, 0.04),
    (2, "+Shape", 0.085, 0.885),
    (3, "-Shape", 0.251, 0.885),
    (4, "Next", 0.417, 0.885),
    (10, "Curve", 0.583, 0.885),
    (5, "+Point", 0.085, 0.955),
    (6, "-Point", 0.251, 0.955),
    (7, "All", 0.417, 0.955),
]

OBJECT_EDITOR_HEADER = """<?xml version="1.0"?>
<!-- The sibling object-file editor (screen 510), made by tools/make_zorrit_editor.py: 0 the canvas over the whole
     screen (taps select points, one finger moves them or pans, two fingers turn, scale or zoom), 1 back, 2 add a
     shape, 3 delete the shape, 4 the next shape, 5 add a point, 6 delete the points, 7 select all or none, 8 snap,
     9 the rotation lock, 10 curve on or off, 11 save and upload. -->
<Widgets texturePath="/Zorrit/Textures/">
  <Widget type="WT_CANVAS" id="0" size="1 1" pos="0.5 0.5" layer="0" priority="10"/>
"""


def object_editor_layout():
    out = OBJECT_EDITOR_HEADER
    for widget_id, caption, x, y in OBJECT_EDITOR_BUTTONS:
        out += button(widget_id, x, y, caption)
    out += button(8, 0.78, 0.955, None, "editor_snap_off.png", 0.1)
    out += button(9, 0.9, 0.955, None, "editor_rotationlock_off.png", 0.1)
    return out + "</Widgets>\n"


def clamp(v):
    return max(0, min(255, int(round(v))))


def premultiplied(r, g, b, a):
    return (clamp(r * a / 255.0), clamp(g * a / 255.0), clamp(b * a / 255.0), clamp(a))


def rounded(width, height, radius, fill, edge):
    """A rounded box with a one-pixel darker edge, transparent outside."""
    def inside(x, y, inset):
        cx = min(max(x + 0.5, radius + inset), width - radius - inset)
        cy = min(max(y + 0.5, radius + inset), height - radius - inset)
        return math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if inside(x, y, 2):
                row.append(premultiplied(*fill, 235))
            elif inside(x, y, 0):
                row.append(premultiplied(*edge, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def arrow(up):
    """A white triangle on a round button, pointing up or down."""
    base = rounded(SIZE, SIZE, 28, (60, 90, 120), (20, 30, 40))
    for y in range(SIZE):
        t = (y - 16) / 32.0 if up else (48 - y) / 32.0
        if 0.0 <= t <= 1.0:
            half = t * 18
            for x in range(SIZE):
                if abs(x + 0.5 - SIZE / 2) <= half:
                    base[y][x] = (255, 255, 255, 255)
    return base


def line():
    """White with soft top and bottom rows: the colour of a link comes from the drawing.

    The editor draws its highlight boxes from the four opaque middle rows, so
    they must stay opaque white."""
    rows = []
    for y in range(8):
        a = 255 if 2 <= y <= 5 else 128
        rows.append([(a, a, a, a)] * 32)
    return rows


def grid_icon(on):
    """Snap: a dot grid, green when on and grey when off."""
    colour = (70, 220, 90) if on else (150, 150, 150)
    base = rounded(SIZE, SIZE, 12, (40, 40, 50), (10, 10, 15))
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - 8) % 16 < 4 and (y - 8) % 16 < 4 and 6 <= x < 58 and 6 <= y < 58:
                base[y][x] = premultiplied(*colour, 255)
    return base


def lock_icon(on):
    """Rotation lock: a ring with a bar across, orange when on and grey when off."""
    colour = (240, 150, 40) if on else (150, 150, 150)
    base = rounded(SIZE, SIZE, 12, (40, 40, 50), (10, 10, 15))
    for y in range(SIZE):
        for x in range(SIZE):
            r = math.hypot(x + 0.5 - 32, y + 0.5 - 32)
            if 14 <= r <= 19 or (abs(y + 0.5 - 32) <= 3 and 10 <= x < 54):
                base[y][x] = premultiplied(*colour, 255)
    return base


def backdrop():
    """A dark blue-grey tile with a faint check, behind the level."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            v = 8 if (x // 16 + y // 16) % 2 == 0 else 0
            row.append((28 + v, 34 + v, 46 + v, 255))
        rows.append(row)
    return rows


def star(size=64, points=5, outer=0.46, inner=0.2, samples=4):
    """A white star on clear, point up, four by four samples a pixel."""
    corners = []
    for k in range(2 * points):
        radius = (outer if k % 2 == 0 else inner) * size
        angle = math.pi * k / points
        corners.append((size / 2 + radius * math.sin(angle), size / 2 - radius * math.cos(angle)))

    def inside(px, py):
        hit = False
        for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            n = sum(inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                    for i in range(samples) for j in range(samples))
            a = 255.0 * n / (samples * samples)
            row.append(premultiplied(255, 255, 255, a))
        rows.append(row)
    return rows


def tube(wall, body, shine, rim, size=64):
    """A length of tube running up the picture: walls at both sides, the body
    lit towards the middle, a rim every half picture (clear of the middle
    rows), opaque."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if x < size // 8 or x >= size - size // 8:
                colour = wall
            elif y % (size // 2) in (size // 4 - 2, size // 4 - 1):
                colour = rim
            else:
                light = 1.0 - abs(x + 0.5 - size / 2) / (size / 2)
                colour = tuple(body[i] + (shine[i] - body[i]) * light for i in range(3))
            row.append((clamp(colour[0]), clamp(colour[1]), clamp(colour[2]), 255))
        rows.append(row)
    return rows


def star_sprite_files(sprites, name="star_seed", size=64):
    """A one-frame sprite of the star: its picture, atlas and sprite file."""
    png(os.path.join(sprites, name + ".png"), star(size))
    with open(os.path.join(sprites, name + ".imagelist"), "w", newline="\n") as out:
        out.write('<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_editor.py. -->\n'
                  '<ImageList imgSize="%d %d" file="/Zorrit/Sprites/%s.png" textureBasePath="%s/" drawScale="1">\n'
                  '  <Image name="frame00.png" rect="0 0 %d %d" offset="0 0"/>\n</ImageList>\n'
                  % (size, size, name, name, size, size))
    with open(os.path.join(sprites, name + ".sprite"), "w", newline="\n") as out:
        out.write('<?xml version="1.0"?>\n<!-- Made by tools/make_zorrit_editor.py. -->\n<Sprite>\n'
                  '  <Animation name="IDLE" playbackMode="loop" fps="10" loopCount="-1" textureBasePath="%s/" '
                  'atlas="/Zorrit/Sprites/%s.imagelist">\n    <Frame name="frame00.png"/>\n  </Animation>\n'
                  '</Sprite>\n' % (name, name))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else "content"
    root = os.path.join(content, "Zorrit")
    data = os.path.join(root, "Data")
    textures = os.path.join(root, "Textures")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "SN_Editor.xml"), "w", newline="\n") as out:
        out.write(layout())
    with open(os.path.join(data, "SN_EditorObjectSelect.xml"), "w", newline="\n") as out:
        out.write(palette_layout())
    with open(os.path.join(data, "SN_EditorObjectEditor.xml"), "w", newline="\n") as out:
        out.write(object_editor_layout())
    png(os.path.join(textures, "editor_button.png"), rounded(128, 64, 14, (50, 70, 95), (15, 20, 30)))
    png(os.path.join(textures, "editor_step_up.png"), arrow(True))
    png(os.path.join(textures, "editor_step_down.png"), arrow(False))
    png(os.path.join(textures, "editor_line.png"), line())
    png(os.path.join(textures, "editor_snap_on.png"), grid_icon(True))
    png(os.path.join(textures, "editor_snap_off.png"), grid_icon(False))
    png(os.path.join(textures, "editor_rotationlock_on.png"), lock_icon(True))
    png(os.path.join(textures, "editor_rotationlock_off.png"), lock_icon(False))
    png(os.path.join(textures, "bg.png"), backdrop())
    with open(os.path.join(data, "SN_EditorLevelSelect.xml"), "w", newline="\n") as out:
        out.write(BROWSER)
    png(os.path.join(textures, "editor_toggle_on.png"), rounded(128, 64, 14, (50, 120, 70), (15, 35, 20)))
    png(os.path.join(textures, "ui_iris.png"), iris_blade())
    sprites = os.path.join(root, "Sprites")
    os.makedirs(sprites, exist_ok=True)
    star_sprite_files(sprites)
    png(os.path.join(textures, "obj_tube_tile.png"), tube((70, 78, 92), (120, 130, 145), (215, 222, 230), (50, 56, 66)))
    png(os.path.join(textures, "Puffkin_tube_texture.png"),
        tube((40, 110, 105), (90, 180, 170), (220, 250, 245), (30, 80, 76)))


if __name__ == "__main__":
    main()
