"""Pictures painted from plain shapes, for the content tools written in Python.

A shape is a signed distance: a function of a point (x, y) in pixels, (0, 0)
at the picture's top left, that is negative inside the shape, positive
outside and about the distance to its edge near it. A picture is a list of
layers, each a shape and its colour (r, g, b[, a]) or a function of the
point giving one, painted over each other in order with smooth edges. The
pixels come out premultiplied by their alpha, as the game draws them.

    rows = layered(width, height, [(circle(32, 32, 20), (200, 60, 60)), ...])
"""

import math


def clamp(v):
    return max(0, min(255, int(round(v))))


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    """Near enough a distance for edges: exact on the axes."""
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * min(rx, ry)


def box(cx, cy, hw, hh, r=0.0):
    """A box of half sizes hw x hh around (cx, cy), its corners rounded by r."""
    def d(x, y):
        qx = abs(x - cx) - (hw - r)
        qy = abs(y - cy) - (hh - r)
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def segment(ax, ay, bx, by, width):
    """A bar of the width from a to b with round ends."""
    vx, vy = bx - ax, by - ay
    length = vx * vx + vy * vy

    def d(x, y):
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / length))
        return math.hypot(x - ax - t * vx, y - ay - t * vy) - width / 2
    return d


def polygon(points):
    """A convex polygon, its corners in either order."""
    turn = sum(ax * by - bx * ay for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]))
    sign = 1.0 if turn > 0 else -1.0
    edges = []
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        length = math.hypot(bx - ax, by - ay)
        edges.append((ax, ay, sign * (by - ay) / length, -sign * (bx - ax) / length))

    def d(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return d


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def grow(shape, by):
    """The shape made `by` pixels larger all round (an outline under it)."""
    return lambda x, y: shape(x, y) - by


def below(y0):
    """Everything below the line y = y0."""
    return lambda x, y: y0 - y


def above(y0):
    return lambda x, y: y - y0


def shaded(colour, light):
    """The colour times light(x, y) (1 keeps it)."""
    def c(x, y):
        k = light(x, y)
        return tuple(v * k for v in colour[:3]) + tuple(colour[3:])
    return c


def layered(width, height, layers):
    """Rows of premultiplied RGBA pixels of the layers painted in order."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            r = g = b = a = 0.0
            for shape, colour in layers:
                d = shape(px, py)
                if d >= 0.5:
                    continue
                cover = min(1.0, 0.5 - d)
                c = colour(px, py) if callable(colour) else colour
                k = cover * (c[3] / 255.0 if len(c) > 3 else 1.0)
                r = c[0] * k + r * (1.0 - k)
                g = c[1] * k + g * (1.0 - k)
                b = c[2] * k + b * (1.0 - k)
                a = k + a * (1.0 - k)
            row.append((clamp(r), clamp(g), clamp(b), clamp(255 * a)))
        rows.append(row)
    return rows
