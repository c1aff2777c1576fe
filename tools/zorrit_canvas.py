"""A small painter for the sibling game's larger menu pictures (the world
select's pack tiles, the level buttons, the tube and its door, the menu
backdrop), over the shapes of shape_paint.py.

A canvas holds premultiplied colours as floats. Each `paint` lays a shape
(a signed distance, negative inside) in a colour, or a colour that is a
function of the point, with a one-pixel smooth edge, and only over the box
given, which keeps large pictures quick to make. `rows` gives the pixels
as shape_paint and the PNG writers take them: premultiplied RGBA bytes.
"""

import math

from shape_paint import clamp, polygon


def smooth(e0, e1, v):
    """0 at e0, 1 at e1, easing in between."""
    if e0 == e1:
        return 0.0 if v < e0 else 1.0
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    def __init__(self, width, height, fill=None):
        """`fill` (x, y) -> (r, g, b[, a]) paints the whole canvas first."""
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]
        if fill is not None:
            self.paint(lambda x, y: -1.0, fill)

    def paint(self, shape, colour, box=None):
        """Lays `colour` over the canvas where `shape` is negative; `box`
        (x0, y0, x1, y1) bounds the pixels looked at."""
        x0, y0, x1, y1 = box if box is not None else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        fixed = None if callable(colour) else colour
        for y in range(y0, y1):
            py = y + 0.5
            row = y * self.width
            for x in range(x0, x1):
                px = x + 0.5
                d = shape(px, py)
                if d >= 0.5:
                    continue
                c = fixed if fixed is not None else colour(px, py)
                if c is None:
                    continue
                k = min(1.0, 0.5 - d) * (c[3] / 255.0 if len(c) > 3 else 1.0)
                if k <= 0.0:
                    continue
                p = self.pixels[row + x]
                p[0] = c[0] * k + p[0] * (1.0 - k)
                p[1] = c[1] * k + p[1] * (1.0 - k)
                p[2] = c[2] * k + p[2] * (1.0 - k)
                p[3] = k + p[3] * (1.0 - k)

    def rows(self):
        out = []
        for y in range(self.height):
            row = self.pixels[y * self.width:(y + 1) * self.width]
            # Painting from a transparent start keeps the colours premultiplied.
            out.append([(clamp(p[0]), clamp(p[1]), clamp(p[2]), clamp(255 * p[3])) for p in row])
        return out


def flipped(rows):
    """The picture upside down (the skeletons' parts are stored so)."""
    return list(reversed(rows))


def glow(cx, cy, radius, colour, strength):
    """A soft halo: `colour` at `strength` (0-1) in the middle, fading to
    nothing at `radius`; returns (shape, colour, box) for Canvas.paint."""
    def tone(x, y):
        t = 1.0 - min(1.0, math.hypot(x - cx, y - cy) / radius)
        return tuple(colour[:3]) + (255 * strength * t * t,)
    return (lambda x, y: math.hypot(x - cx, y - cy) - radius, tone,
            (cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1))


def rays(cx, cy, r0, r1, count, colour, strength, turn=0.0):
    """Soft beams of light around (cx, cy) from r0 to r1; returns (shape,
    colour, box)."""
    def tone(x, y):
        r = math.hypot(x - cx, y - cy)
        if r < r0:
            return None
        beam = 0.5 + 0.5 * math.cos(count * math.atan2(y - cy, x - cx) + turn)
        fade = smooth(r0, r0 + (r1 - r0) * 0.2, r) * (1.0 - smooth(r0, r1, r))
        return tuple(colour[:3]) + (255 * strength * beam ** 3 * fade,)
    return (lambda x, y: math.hypot(x - cx, y - cy) - r1, tone, (cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1))


def sparkle(cx, cy, size, colour):
    """A four-pointed twinkle; returns (shape, colour, box)."""
    def d(x, y):
        u, v = abs(x - cx), abs(y - cy)
        # A star of two thin diamonds: the points reach `size`, the waist is narrow.
        return min(u * 4.0 + v, v * 4.0 + u) - size
    return (d, colour, (cx - size - 1, cy - size - 1, cx + size + 1, cy + size + 1))


def star(cx, cy, outer, inner, points=5, turn=-math.pi / 2):
    """A star's signed distance (near enough at the edges)."""
    corners = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = turn + k * math.pi / points
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    # A star is not convex: it is its inner polygon with a triangle on each
    # side. The polygon reaches a pixel past its sides, so that where a
    # triangle meets it no seam shows.
    middle = polygon(corners[1::2])
    parts = [lambda x, y: middle(x, y) - 1.0]
    for k in range(0, points * 2, 2):
        parts.append(polygon([corners[k - 1], corners[k], corners[(k + 1) % (points * 2)]]))

    def dist(x, y):
        return min(p(x, y) for p in parts)
    return dist

