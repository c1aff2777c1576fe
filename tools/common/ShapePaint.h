#pragma once

// Pictures painted from plain shapes (rounded boxes, discs, rings, stars,
// triangles, bars), each shape filled with one colour over those before it,
// with 4 x 4 supersampling. The content tools draw their interface art with it,
// so the same files come out on every run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KestovarTools
{

struct Rgba
{
    float r, g, b, a;
};

// Coverage of a shape at a point, 0 or 1; points are in pixels, (0, 0) top left.
using Shape = std::function<bool(float x, float y)>;

struct Layer
{
    Shape shape;
    Rgba colour;
};

constexpr float PI = 3.14159265f;

Shape roundedBox(float x0, float y0, float x1, float y1, float radius);
Shape disc(float cx, float cy, float radius);
// An ellipse of half-axes rx, ry.
Shape ellipse(float cx, float cy, float rx, float ry);
// A ring from `from` to `to` radians (clockwise from the top).
Shape arc(float cx, float cy, float inner, float outer, float from, float to);
// A five-pointed star, point up.
Shape star(float cx, float cy, float outer, float inner);
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy);
// A bar of width w from one point to another.
Shape bar(float ax, float ay, float bx, float by, float w);
// A shape moved by (dx, dy).
Shape moved(Shape shape, float dx, float dy);

Rgba rgb(int r, int g, int b, int a = 255);

// A panel: border colour, then the fill inset by the border.
std::vector<Layer> panel(int w, int h, float radius, float border, Rgba edge, Rgba fill);

// A soft round light in the w x h box's middle: `rings` discs of the colour,
// each adding to the opacity, so it is brightest in the middle.
std::vector<Layer> softGlow(float cx, float cy, float radius, Rgba colour, int rings);

// A soft cloud in a size x size box: a few overlapping soft blobs; `variant`
// picks their arrangement, so the clouds of a set differ.
std::vector<Layer> puff(int size, Rgba colour, int variant);

// Paints the layers into straight (not premultiplied) RGBA pixels, rows from
// the top. The shapes are laid out in a width x height box; `scale` paints
// that box with `scale` times as many pixels each way (rounded), so one
// drawing serves wherever its picture is shown larger.
std::vector<uint8_t> paintPixels(int width, int height, const std::vector<Layer>& layers, float scale = 1.0f);
// The size in pixels of a width x height box painted at `scale`.
int scaledSize(int size, float scale);
// Paints the layers and writes them as a PNG file, or as a JPEG over black
// when the path ends in ".jpg".
bool paint(const std::string& path, int width, int height, const std::vector<Layer>& layers, float scale = 1.0f);

} // namespace KestovarTools
