/*
 * Turns lists of coloured shapes into pixels. A shape is a function that says whether a point lies
 * inside it, so the builders here only capture their geometry and do no painting. paintPixels asks
 * each layer's shape about 16 points per pixel and blends the colours in list order, which puts
 * later layers on top. paint sends the result to the PNG or JPEG writer, while softGlow, puff and
 * panel return ready-made layer lists that callers can join with their own.
 */
#include "ShapePaint.h"

#include "JpegWriter.h"
#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace KestovarTools
{

// The point is pulled to the nearest place in the box shrunk by the radius, and must lie within
// the radius of it. Along the straight sides this is the plain box test; only the corners are cut
// round. Radius 0 gives a sharp rectangle. The radius must not exceed half the shorter side,
// because std::clamp needs its low bound no higher than its high one.
Shape roundedBox(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1)
        {
            return false;
        }
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape disc(float cx, float cy, float radius)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Shape arc(float cx, float cy, float inner, float outer, float from, float to)
{
    return [=](float x, float y) {
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 < inner * inner || d2 > outer * outer)
        {
            return false;
        }
        // Swapping the usual atan2 arguments puts 0 at the top and makes angles grow clockwise
        // with y pointing down: a point to the right gives PI / 2. Points on the left come out
        // negative and are shifted, so one on the far left gives 3 * PI / 2. The range test
        // therefore works on 0 to 2 * PI, and `from` must not be greater than `to`.
        float angle = std::atan2(x - cx, cy - y);
        if (angle < 0.0f)
        {
            angle += 2.0f * PI;
        }
        return angle >= from && angle <= to;
    };
}

Shape star(float cx, float cy, float outer, float inner)
{
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 10; ++i)
    {
        const float r = (i % 2 == 0) ? outer : inner;
        // Corners are 36 degrees apart, alternating between the outer and inner radius. Corner 0
        // lies at (cx, cy - outer), the top point.
        const float a = i * PI / 5.0f;
        points.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return [points](float x, float y) {
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // Counts the outline edges crossed by a line running right from the point; an odd
            // number means inside. The first half of the test skips horizontal edges, so yj - yi
            // is not zero when it divides.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape ellipse(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y) {
        const float u = (x - cx) / rx;
        const float v = (y - cy) / ry;
        return u * u + v * v <= 1.0f;
    };
}

// Moves the question rather than the shape: after a move by (10, 0), the point (12, 5) is looked
// up at (2, 5) in the original.
Shape moved(Shape shape, float dx, float dy)
{
    return [=](float x, float y) { return shape(x - dx, y - dy); };
}

Shape triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    return [=](float x, float y) {
        // The sign tells on which side of the edge p to q the point lies. A point inside never has
        // both signs among the three edges, so the corners may be given in either direction, and
        // points on an edge count as inside.
        auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
        const float d1 = side(ax, ay, bx, by);
        const float d2 = side(bx, by, cx, cy);
        const float d3 = side(cx, cy, ax, ay);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    };
}

Shape bar(float ax, float ay, float bx, float by, float w)
{
    return [=](float x, float y) {
        const float dx = bx - ax;
        const float dy = by - ay;
        // t is the nearest position along the bar, 0 at a and 1 at b. Clamping it makes the ends
        // round and lets them reach w / 2 past the end points. The two points must differ, as
        // their squared distance is the divisor.
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float px = ax + t * dx - x;
        const float py = ay + t * dy - y;
        return px * px + py * py <= w * w / 4.0f;
    };
}

Rgba rgb(int r, int g, int b, int a)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// The discs shrink evenly and each has an equal share of the opacity. They are blended over one
// another, not summed, so the middle stays below colour.a: with alpha 1 and 5 rings it reaches 1 -
// 0.8^5, about 0.67.
std::vector<Layer> softGlow(float cx, float cy, float radius, Rgba colour, int rings)
{
    std::vector<Layer> l;
    for (int i = 0; i < rings; ++i)
    {
        const float r = radius * (1.0f - static_cast<float>(i) / static_cast<float>(rings));
        l.push_back({disc(cx, cy, r), Rgba{colour.r, colour.g, colour.b, colour.a / static_cast<float>(rings)}});
    }
    return l;
}

std::vector<Layer> puff(int size, Rgba colour, int variant)
{
    std::vector<Layer> l;
    const float s = static_cast<float>(size);
    // Variants 0, 1 and 2 have 3, 4 and 5 blobs, then the count repeats, while the angle keeps
    // turning by 0.7 radians per variant. For variants from 0 up, a blob's centre is at most 0.16
    // of the size from the middle and its radius at most 0.29, so the cloud stays inside its box.
    const int blobs = 3 + variant % 3;
    for (int b = 0; b < blobs; ++b)
    {
        const float a =
            2.0f * PI * static_cast<float>(b) / static_cast<float>(blobs) + 0.7f * static_cast<float>(variant);
        const float spread = s * (0.12f + 0.02f * static_cast<float>((variant + b) % 3));
        const float r = s * (0.2f + 0.03f * static_cast<float>((variant * 3 + b) % 4));
        const std::vector<Layer> blob =
            softGlow(s / 2 + spread * std::cos(a), s / 2 + spread * std::sin(a), r, colour, 5);
        l.insert(l.end(), blob.begin(), blob.end());
    }
    return l;
}

// Rounds to the nearest pixel and never returns less than 1, so a tiny scale still gives a
// picture. Anyone who needs the dimensions of a paintPixels buffer must get them here.
int scaledSize(int size, float scale)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

std::vector<uint8_t> paintPixels(int boxWidth, int boxHeight, const std::vector<Layer>& layers, float scale)
{
    constexpr int SS = 4;
    const int width = scaledSize(boxWidth, scale);
    const int height = scaledSize(boxHeight, scale);
    // Pixels to the box's units, each way (the rounding keeps the edges).
    const float toBoxX = static_cast<float>(boxWidth) / static_cast<float>(width);
    // A box 5 units wide at scale 1.5 becomes 8 pixels, so one pixel is 5 / 8 = 0.625 units.
    // Dividing by the scale itself would miss the box's edge slightly.
    const float toBoxY = static_cast<float>(boxHeight) / static_cast<float>(height);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int py = 0; py < height; ++py)
    {
        for (int px = 0; px < width; ++px)
        {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < SS; ++sy)
            {
                for (int sx = 0; sx < SS; ++sx)
                {
                    // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel.
                    const float x = (px + (sx + 0.5f) / SS) * toBoxX;
                    const float y = (py + (sy + 0.5f) / SS) * toBoxY;
                    // Premultiplied "over" within the sample.
                    float sr = 0, sg = 0, sb = 0, sa = 0;
                    for (const Layer& layer : layers)
                    {
                        if (!layer.shape(x, y))
                        {
                            continue;
                        }
                        const Rgba& c = layer.colour;
                        sr = c.r * c.a + sr * (1 - c.a);
                        sg = c.g * c.a + sg * (1 - c.a);
                        sb = c.b * c.a + sb * (1 - c.a);
                        sa = c.a + sa * (1 - c.a);
                    }
                    r += sr;
                    g += sg;
                    b += sb;
                    a += sa;
                }
            }
            const float n = SS * SS;
            r /= n;
            g /= n;
            b /= n;
            a /= n;
            // Stored straight (not premultiplied), as image files are.
            const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 4;
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            // Dividing by the coverage keeps edges from darkening. If opaque red covers 8 of the
            // 16 samples, red and alpha both average 0.5, and the stored pixel is red 255 with
            // alpha 128. Fully transparent pixels are stored as black, which avoids dividing by
            // zero.
            rgba[i + 0] = byte(a > 0 ? r / a : 0);
            rgba[i + 1] = byte(a > 0 ? g / a : 0);
            rgba[i + 2] = byte(a > 0 ? b / a : 0);
            rgba[i + 3] = byte(a);
        }
    }
    return rgba;
}

bool paint(const std::string& path, int boxWidth, int boxHeight, const std::vector<Layer>& layers, float scale)
{
    const std::vector<uint8_t> rgba = paintPixels(boxWidth, boxHeight, layers, scale);
    const int width = scaledSize(boxWidth, scale);
    const int height = scaledSize(boxHeight, scale);
    // The match is case-sensitive, and every other ending is written as PNG.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0)
    {
        // No alpha in a JPEG: the picture over black.
        std::vector<uint8_t> rgb;
        rgb.reserve(rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
        {
            for (int c = 0; c < 3; ++c)
            {
                // The multiplication is done in int, so it cannot overflow a byte; 200 at alpha
                // 128 gives 100.
                rgb.push_back(static_cast<uint8_t>(rgba[i + c] * rgba[i + 3] / 255));
            }
        }
        return writeJpegRgb(path, width, height, rgb);
    }
    return writePngRgba(path, width, height, rgba);
}

// The edge colour fills the whole box and the fill is laid over it, so a see-through fill shows
// the edge colour beneath. The inner radius shrinks with the border, 8 and 3 giving 5, but not
// below 1.
std::vector<Layer> panel(int w, int h, float radius, float border, Rgba edge, Rgba fill)
{
    return {{roundedBox(0, 0, w, h, radius), edge},
            {roundedBox(border, border, w - border, h - border, std::max(1.0f, radius - border)), fill}};
}

} // namespace KestovarTools
