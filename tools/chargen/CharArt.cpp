// The characters' parts, drawn from plain shapes: a head, a body, an arm and
// a leg each, which the skeletons place twice where a character has two.

#include "CharGen.h"

#include "Pictures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace CharGen
{

using namespace KestovarTools;

namespace
{

// Builds a character's four part pictures as lists of layers, each a shape with a colour, in
// pixels with y growing downward. characterParts asks head, body, arm and leg for their lists, has
// each painted at a fixed size and turns the result over. The four share one palette from
// coloursOf, so the parts of a character match, and they branch on Who where the two differ. The
// larger edge shape goes in before the smaller fill that leaves a rim of it showing, so the order
// of the layers is part of the drawing.
struct Colours
{
    Rgba skin;
    Rgba edge;
    Rgba belly;
    Rgba cloth;
    Rgba clothEdge;
    Rgba shoe;
};

Colours coloursOf(Who who)
{
    if (who == Who::Tobbel)
    {
        // The values fill Colours by position (skin, edge, belly, cloth, clothEdge, shoe), so
        // moving a field of the struct swaps colours here without an error.
        return {rgb(70, 160, 230), rgb(24, 70, 130), rgb(180, 225, 250),
                rgb(235, 140, 45), rgb(130, 65, 15), rgb(90, 55, 35)};
    }
    return {rgb(100, 185, 80), rgb(30, 85, 35), rgb(205, 238, 160),
            rgb(170, 90, 190), rgb(80, 30, 95), rgb(60, 50, 70)};
}

// The lambda keeps its own copies of both shapes, because the parameters are gone by the time the
// result is painted.
Shape both(Shape a, Shape b)
{
    return [a, b](float x, float y) { return a(x, y) && b(x, y); };
}

// A half plane without limits to the sides; it becomes a usable shape once both() cuts it with
// another.
Shape below(float top)
{
    return [top](float, float y) { return y >= top; };
}

void add(std::vector<Layer>& to, const std::vector<Layer>& parts)
{
    to.insert(to.end(), parts.begin(), parts.end());
}

// look shifts pupil and glint sideways together; a positive value looks right in the painted
// picture. For eye(40, 58, 10, 13, 2.5f) the pupil lands at 42.5, 60.6 with radius 5.5, well
// inside the white.
std::vector<Layer> eye(float cx, float cy, float rx, float ry, float look)
{
    return {{ellipse(cx, cy, rx + 3, ry + 3), rgb(30, 30, 40)},
            {ellipse(cx, cy, rx, ry), rgb(255, 255, 255)},
            {disc(cx + look, cy + ry * 0.2f, rx * 0.55f), rgb(30, 30, 40)},
            {disc(cx + look - 2, cy - ry * 0.1f, rx * 0.2f), rgb(255, 255, 255)}};
}

// 112 x 100 pixels.
std::vector<Layer> head(Who who)
{
    const Colours c = coloursOf(who);
    std::vector<Layer> l;
    if (who == Who::Tobbel)
    {
        // A drop of water on top of his head.
        l.push_back({triangle(42, 32, 70, 32, 56, 1), c.edge});
        l.push_back({disc(56, 34, 15), c.edge});
        l.push_back({triangle(46, 32, 66, 32, 56, 7), rgb(150, 215, 255)});
        l.push_back({disc(56, 34, 11), rgb(150, 215, 255)});
        l.push_back({disc(52, 30, 3), rgb(255, 255, 255)});
        // The head starts at y 29 and the drop's round base reaches y 49, so painting the head
        // afterwards hides the base and the drop seems to grow out of it.
        l.push_back({ellipse(56, 64, 52, 35), c.edge});
        l.push_back({ellipse(56, 64, 48, 31), c.skin});
        l.push_back({ellipse(56, 80, 30, 14), c.belly});
        add(l, eye(40, 58, 10, 13, 2.5f));
        add(l, eye(72, 58, 10, 13, 2.5f));
        l.push_back({arc(56, 74, 9, 13, 1.9f, 4.4f), rgb(30, 30, 40)});
        l.push_back({ellipse(24, 74, 7, 5), rgb(255, 120, 130, 130)});
        l.push_back({ellipse(88, 74, 7, 5), rgb(255, 120, 130, 130)});
        return l;
    }
    // Eyes on two bumps above a wide snout.
    l.push_back({disc(34, 30, 19), c.edge});
    l.push_back({disc(78, 30, 19), c.edge});
    l.push_back({ellipse(56, 66, 54, 32), c.edge});
    // The fills wait until all three edges are in. Filling a bump before the snout's edge was
    // added would leave a dark line across the join.
    l.push_back({disc(34, 30, 15), c.skin});
    l.push_back({disc(78, 30, 15), c.skin});
    l.push_back({ellipse(56, 66, 50, 28), c.skin});
    l.push_back({ellipse(56, 78, 40, 14), c.belly});
    add(l, eye(34, 30, 9, 10, -2.0f));
    add(l, eye(78, 30, 9, 10, -2.0f));
    l.push_back({disc(46, 56, 3), c.edge});
    l.push_back({disc(66, 56, 3), c.edge});
    l.push_back({arc(56, 64, 20, 24, 1.8f, 4.5f), rgb(30, 30, 40)});
    l.push_back({triangle(44, 84, 50, 84, 47, 91), rgb(255, 255, 255)});
    l.push_back({triangle(62, 84, 68, 84, 65, 91), rgb(255, 255, 255)});
    return l;
}

// 80 x 68 pixels.
std::vector<Layer> body(Who who)
{
    const Colours c = coloursOf(who);
    std::vector<Layer> l = {{ellipse(40, 34, 38, 33), c.edge}, {ellipse(40, 34, 34, 29), c.skin}};
    if (who == Who::Tobbel)
    {
        // Dungarees: the bib and trousers over the lower body, two straps
        // and their buttons.
        l.push_back({both(ellipse(40, 34, 38, 33), below(32)), c.clothEdge});
        // Starting 3 pixels lower than the edge colour leaves a dark waistband from y 32 to 35.
        l.push_back({both(ellipse(40, 34, 34, 29), below(35)), c.cloth});
        l.push_back({roundedBox(26, 22, 54, 40, 4), c.clothEdge});
        l.push_back({roundedBox(29, 25, 51, 40, 3), c.cloth});
        l.push_back({bar(18, 8, 28, 26, 5), c.clothEdge});
        l.push_back({bar(62, 8, 52, 26, 5), c.clothEdge});
        l.push_back({disc(30, 27, 3.5f), rgb(250, 220, 90)});
        l.push_back({disc(50, 27, 3.5f), rgb(250, 220, 90)});
        l.push_back({roundedBox(34, 44, 46, 52, 2), c.clothEdge});
        return l;
    }
    l.push_back({ellipse(40, 40, 22, 22), c.belly});
    for (float y : {30.0f, 40.0f, 50.0f})
    {
        l.push_back({bar(28, y, 52, y, 2.5f), c.edge});
    }
    // A bib for the meals.
    l.push_back({triangle(22, 8, 58, 8, 40, 30), c.clothEdge});
    l.push_back({triangle(26, 10, 54, 10, 40, 26), c.cloth});
    return l;
}

// 24 x 52 pixels: the shoulder at the top, the hand at the bottom.
std::vector<Layer> arm(Who who)
{
    const Colours c = coloursOf(who);
    const Rgba hand = who == Who::Tobbel ? rgb(250, 250, 250) : c.skin;
    return {{ellipse(12, 20, 10, 20), c.edge},
            {ellipse(12, 20, 7, 17), c.skin},
            {disc(12, 41, 10), c.edge},
            {disc(12, 41, 7), hand}};
}

// 32 x 48 pixels: the hip at the top, the shoe at the bottom.
std::vector<Layer> leg(Who who)
{
    const Colours c = coloursOf(who);
    const Rgba trousers = who == Who::Tobbel ? c.cloth : c.skin;
    const Rgba trousersEdge = who == Who::Tobbel ? c.clothEdge : c.edge;
    return {{bar(16, 2, 16, 32, 16), trousersEdge},
            {bar(16, 4, 16, 31, 11), trousers},
            {ellipse(16, 38, 15, 9), rgb(30, 25, 25)},
            {ellipse(16, 37, 12, 6), c.shoe},
            {ellipse(11, 35, 4, 2), rgb(255, 255, 255, 90)}};
}

} // namespace

std::vector<Picture> characterParts(Who who)
{
    // The sizes must hold every shape of the matching list. The names matter too: writeParts in
    // CharGen.cpp cuts them at the dot to name the sprite files, and skeletonText refers to head,
    // body, arm and leg by those names.
    return {turnedUpsideDown(paintedPicture("head.png", 112, 100, head(who))),
            turnedUpsideDown(paintedPicture("body.png", 80, 68, body(who))),
            turnedUpsideDown(paintedPicture("arm.png", 24, 52, arm(who))),
            turnedUpsideDown(paintedPicture("leg.png", 32, 48, leg(who)))};
}

} // namespace CharGen
