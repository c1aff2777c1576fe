// The world's effect particles, painted from plain shapes (tools/common's
// ShapePaint). Particles are tinted and faded when drawn, so most are pale
// or white and soft-edged.

#include "WorldEffects.h"

#include "ShapePaint.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;

// One square picture waiting to be painted. The layers are a function, so the shapes are built
// only when the painting loop calls it.
struct Picture
{
    std::string name;
    int size;
    // Called after the function that made it has moved on, so it must own copies of what it uses.
    std::function<std::vector<Layer>()> layers;
};

// A factor above 1 lightens and one below 1 darkens. Channels stop at 1, so 0.8 times 1.35 gives 1
// and not 1.08, and a strongly lightened colour can shift in hue. Alpha is kept.
Rgba shade(Rgba colour, float factor)
{
    return Rgba{std::min(1.0f, colour.r * factor), std::min(1.0f, colour.g * factor), std::min(1.0f, colour.b * factor),
                colour.a};
}

// A crumb of soil or rock in a 32 x 32 box: a lumpy body with a lit side.
std::vector<Layer> crumb(Rgba body, float radius, int variant)
{
    // The variant only turns the side bump around the body, by 1.3 radians a step. The bump
    // reaches at most 1.2 times the radius from the centre, so a radius up to about 13 stays
    // inside the box; the callers go no higher than 11. The highlight does not turn, so all crumbs
    // are lit from the same side.
    const float a = 1.3f * static_cast<float>(variant);
    return {{ellipse(16, 16, radius, radius * 0.8f), shade(body, 0.65f)},
            {moved(disc(16, 16, radius * 0.7f), radius * 0.5f * std::cos(a), radius * 0.4f * std::sin(a)),
             shade(body, 0.65f)},
            {ellipse(16, 16, radius * 0.8f, radius * 0.6f), body},
            {ellipse(16 - radius * 0.3f, 16 - radius * 0.3f, radius * 0.35f, radius * 0.25f), shade(body, 1.35f)}};
}

// A sharp fragment of rock: a triangle with a lit face.
std::vector<Layer> shard(int variant)
{
    // Turns the whole fragment by 0.9 radians a step; its shape is the same for each variant.
    const float a = 0.9f * static_cast<float>(variant);
    const auto corner = [a](float angle, float r) {
        return std::pair<float, float>{16 + r * std::cos(a + angle), 16 + r * std::sin(a + angle)};
    };
    // The three angles leave gaps of less than half a turn, so the centre lies inside the
    // triangle. The lit face relies on that: it spans the edge from p to q and the centre.
    const auto p = corner(0.0f, 13.0f);
    const auto q = corner(2.3f, 9.0f);
    const auto r = corner(4.1f, 11.0f);
    return {{triangle(p.first, p.second, q.first, q.second, r.first, r.second), rgb(95, 95, 105)},
            {triangle(p.first, p.second, q.first, q.second, 16, 16), rgb(150, 150, 160)}};
}

// A bubble: a pale disc with a bright rim and a highlight.
std::vector<Layer> bubble(int size, Rgba tint)
{
    // The rim's inner radius is c - 4, so the size must be above 8. The tint's own alpha is
    // ignored: the body takes 0.3 and the rim 0.9.
    const float c = static_cast<float>(size) / 2.0f;
    return {{disc(c, c, c - 2), Rgba{tint.r, tint.g, tint.b, 0.3f}},
            {arc(c, c, c - 4, c - 1, 0.0f, 2.0f * PI), Rgba{tint.r, tint.g, tint.b, 0.9f}},
            {disc(c * 0.65f, c * 0.65f, c * 0.22f), rgb(255, 255, 255, 220)}};
}

// A spray of drops.
std::vector<Layer> spray(Rgba tint, int variant)
{
    std::vector<Layer> l;
    for (int i = 0; i < 6; ++i)
    {
        // The drops run along a spiral, each 1.1 radians further round and 2.2 further out than
        // the one before, while they shrink from radius 3.5 to 1.5. The variant turns the whole
        // spiral by half a radian a step. With more than nine drops the radius would fall below
        // zero.
        const float a = 1.1f * static_cast<float>(i) + 0.5f * static_cast<float>(variant);
        const float r = 4.0f + 2.2f * static_cast<float>(i);
        l.push_back({disc(16 + r * std::cos(a), 16 + r * std::sin(a), 3.5f - 0.4f * static_cast<float>(i)), tint});
    }
    return l;
}

// A ring that fades outwards.
std::vector<Layer> ring(int size, Rgba colour)
{
    // A wide faint ring lies under a narrower one in full colour. For size 64 the faint one spans
    // radii 22.4 to 31 and the strong one about 25 to 28.8, so a pale edge shows on both sides.
    const float c = static_cast<float>(size) / 2.0f;
    return {{arc(c, c, c * 0.7f, c - 1, 0.0f, 2.0f * PI), Rgba{colour.r, colour.g, colour.b, colour.a * 0.4f}},
            {arc(c, c, c * 0.78f, c * 0.9f, 0.0f, 2.0f * PI), colour}};
}

// A converter's icon: a round badge in the fluid's colour with a drop; the
// second frame is lit.
std::vector<Layer> converterIcon(Rgba fluid, bool lit)
{
    // The drop is a disc with a triangle on top whose base sinks into it. Both frames share this
    // geometry and differ only in the rim and fluid colours, so switching between them does not
    // move the icon.
    std::vector<Layer> l{{disc(32, 32, 30), lit ? rgb(255, 240, 160) : rgb(60, 60, 70)},
                         {disc(32, 32, 25), lit ? shade(fluid, 1.25f) : fluid},
                         {disc(32, 38, 12), rgb(255, 255, 255, 230)},
                         {triangle(32, 14, 22, 34, 42, 34), rgb(255, 255, 255, 230)}};
    return l;
}

// A six-armed snowflake.
std::vector<Layer> snowflake()
{
    std::vector<Layer> l;
    for (int i = 0; i < 6; ++i)
    {
        // Sixty degrees an arm, the first along the negative y axis.
        const float a = static_cast<float>(i) * PI / 3.0f;
        const float x = 32 + 28 * std::sin(a);
        const float y = 32 - 28 * std::cos(a);
        l.push_back({bar(32, 32, x, y, 4), rgb(235, 245, 255)});
        // The two barbs start on the arm at radius 17 and end at radius 24, 0.35 radians to either
        // side of it.
        l.push_back({bar(32 + 17 * std::sin(a), 32 - 17 * std::cos(a), 32 + 24 * std::sin(a + 0.35f),
                         32 - 24 * std::cos(a + 0.35f), 3),
                     rgb(235, 245, 255)});
        l.push_back({bar(32 + 17 * std::sin(a), 32 - 17 * std::cos(a), 32 + 24 * std::sin(a - 0.35f),
                         32 - 24 * std::cos(a - 0.35f), 3),
                     rgb(235, 245, 255)});
    }
    // Added last so that it covers the place where the six arms meet.
    l.push_back({disc(32, 32, 5), rgb(255, 255, 255)});
    return l;
}

// A four-pointed sparkle.
std::vector<Layer> sparkle(int size, Rgba colour)
{
    const float c = static_cast<float>(size) / 2.0f;
    const float w = c * 0.14f;
    // The glow goes in first so that the points lie over it. Each of the four triangles has its
    // base through the centre, 2w wide, and its tip one pixel from the edge: for size 32, w is
    // 2.24 and the tips stand at 1 and 31.
    std::vector<Layer> l = softGlow(c, c, c * 0.8f, Rgba{colour.r, colour.g, colour.b, 0.5f}, 4);
    l.push_back({triangle(c, 1, c + w, c, c - w, c), colour});
    l.push_back({triangle(c, 2 * c - 1, c - w, c, c + w, c), colour});
    l.push_back({triangle(1, c, c, c - w, c, c + w), colour});
    l.push_back({triangle(2 * c - 1, c, c, c + w, c, c - w), colour});
    return l;
}

// A duck's profile in a 64 x 64 box.
std::vector<Layer> duck(Rgba body)
{
    return {{ellipse(28, 42, 22, 14), body},
            {disc(42, 22, 11), body},
            {triangle(51, 19, 62, 24, 51, 28), rgb(150, 120, 40)},
            {disc(45, 19, 2.5f), rgb(20, 30, 20)}};
}

// A glowing coal: a dark lump with a hot core.
std::vector<Layer> coal(int variant)
{
    // The lump's radius cycles through 11, 10 and 9 and the glow's through 7 and 8, so coals 0 to
    // 4 differ in size as well as in the angle of their bump.
    std::vector<Layer> l = crumb(rgb(50, 40, 38), 11.0f - static_cast<float>(variant % 3), variant);
    const std::vector<Layer> heat = softGlow(16, 17, 7.0f + static_cast<float>(variant % 2), rgb(255, 120, 30, 230), 4);
    // The glow must follow the lump's layers, or the dark body would cover it.
    l.insert(l.end(), heat.begin(), heat.end());
    return l;
}

// Lists the pictures without painting them. The lambdas run after this function has returned, so
// they capture by value; a reference to a loop variable or to a local would dangle by then.
std::vector<Picture> pictures()
{
    std::vector<Picture> p;
    const auto add = [&p](std::string name, int size, std::function<std::vector<Layer>()> layers) {
        p.push_back({std::move(name), size, std::move(layers)});
    };
    // Crumbs of dug soil, in sizes and shades of dirt.
    for (int n = 1; n <= 17; ++n)
    {
        // Tone repeats every 5 numbers and the radius every 6, so no two of the 17 crumbs share
        // both. Number 1 has tone 2 and radius 6, which gives the colour 150, 100, 56.
        const int tone = (n * 7) % 5;
        add("DIG_" + std::to_string(n) + ".png", 32, [n, tone] {
            return crumb(rgb(130 + 10 * tone, 88 + 6 * tone, 48 + 4 * tone), 5.0f + static_cast<float>(n % 6), n);
        });
    }
    for (int n = 1; n <= 6; ++n)
        add("EXPLODE_FRAG_" + std::to_string(n) + ".png", 32, [n] { return shard(n); });
    add("EXPLODE_BLAST.png", 128, [] {
        std::vector<Layer> l = softGlow(64, 64, 62, rgb(255, 150, 40, 230), 8);
        // The pale core is appended after the orange glow, so it stays visible in the middle.
        const std::vector<Layer> core = softGlow(64, 64, 34, rgb(255, 245, 190, 255), 5);
        l.insert(l.end(), core.begin(), core.end());
        return l;
    });
    add("Bubble_MURKY.png", 32, [] { return bubble(32, rgb(150, 170, 90)); });
    add("Bubble_SLUDGE.png", 32, [] { return bubble(32, rgb(140, 100, 60)); });
    add("bubble_mud.png", 32, [] { return bubble(32, rgb(120, 85, 50)); });
    // The offset passes 5, 6 and 7 to puff, while the murky steam below passes 2, so none of these
    // pictures uses the same number.
    for (int n = 1; n <= 3; ++n)
        add("STEAM_" + std::to_string(n) + ".png", 64, [n] { return puff(64, rgb(250, 252, 255, 190), n + 4); });
    add("STEAM_MURKY.png", 64, [] { return puff(64, rgb(180, 200, 140, 190), 2); });
    add("SPRAY_MURKY.png", 32, [] { return spray(rgb(150, 175, 90, 230), 0); });
    add("SPRAY_SLUDGE.png", 32, [] { return spray(rgb(130, 95, 55, 230), 1); });
    add("EXIT.png", 64, [] { return softGlow(32, 32, 30, rgb(255, 255, 255, 200), 6); });
    add("Pulse_Pulse.png", 64, [] { return ring(64, rgb(255, 255, 255, 230)); });
    const struct
    {
        const char* kind;
        Rgba colour;
    } converters[] = {{"water", rgb(60, 140, 230)},
                      {"poison", rgb(120, 190, 60)},
                      {"ooze", rgb(150, 90, 170)},
                      {"steam", rgb(190, 200, 210)},
                      {"mud", rgb(140, 95, 55)}};
    // The lambda copies c, the whole table entry, because the table is gone when the picture is
    // painted. Frame 0 is the unlit icon and frame 1 the lit one.
    for (const auto& c : converters)
    {
        for (int frame = 0; frame <= 1; ++frame)
            add(std::string("converter_") + c.kind + "_" + std::to_string(frame) + ".png", 64,
                [c, frame] { return converterIcon(c.colour, frame == 1); });
    }
    add("ember_0.png", 32, [] { return softGlow(16, 16, 14, rgb(255, 140, 40, 255), 5); });
    add("ember_1.png", 32, [] { return softGlow(16, 16, 10, rgb(255, 80, 30, 255), 4); });
    for (int n = 0; n <= 2; ++n)
        add("frost_" + std::to_string(n) + ".png", 32, [n] {
            std::vector<Layer> l;
            for (int i = 0; i < 3 + n; ++i)
            {
                // Each spike is a wedge from the centre to one corner at radius 14 and another at
                // radius 11, half a radian further round.
                const float a = 2.1f * static_cast<float>(i + n);
                l.push_back({triangle(16, 16, 16 + 14 * std::cos(a), 16 + 14 * std::sin(a),
                                      16 + 11 * std::cos(a + 0.5f), 16 + 11 * std::sin(a + 0.5f)),
                             rgb(210, 235, 255, 220)});
            }
            return l;
        });
    add("frost_glow.png", 64, [] { return softGlow(32, 32, 30, rgb(170, 215, 255, 200), 6); });
    add("frost_snowflake.png", 64, snowflake);
    add("frost_sparkle.png", 32, [] { return sparkle(32, rgb(235, 248, 255)); });
    add("poison_duck_0.png", 64, [] { return duck(rgb(120, 180, 70)); });
    add("poison_duck_1.png", 64, [] { return duck(rgb(90, 140, 50)); });
    add("gift_particle_red_01.png", 32, [] { return std::vector<Layer>{{star(16, 17, 15, 6), rgb(220, 50, 50)}}; });
    add("gift_particle_red_02.png", 32, [] { return std::vector<Layer>{{disc(16, 16, 8), rgb(220, 50, 50)}}; });
    for (int n = 0; n <= 4; ++n)
        add("coal_" + std::to_string(n) + ".png", 32, [n] { return coal(n); });
    return p;
}

} // namespace

// Stops at the first picture that cannot be painted and returns false; those painted before it
// stay in the folder. A name is printed only after its file was painted.
bool paintWorldEffects(const std::string& folder)
{
    for (const Picture& picture : pictures())
    {
        const std::string path = folder + "/" + picture.name;
        if (!paint(path, picture.size, picture.size, picture.layers()))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    // The wind ribbon: a soft horizontal band, opaque in its middle row.
    std::vector<Layer> band;
    // The strips are nested, the first over rows 2 to 14 and the second over 4 to 12, so the
    // translucent white builds up towards the middle.
    for (int i = 0; i < 4; ++i)
        band.push_back({roundedBox(0, 2.0f + 2.0f * i, 64, 14.0f - 2.0f * i, 0), rgb(255, 255, 255, 70)});
    const std::string ribbon = folder + "/particle_wind_ribbon_4.png";
    // Painted apart from the list because it is 64 x 16, and a Picture has a single size for both
    // sides.
    if (!paint(ribbon, 64, 16, band))
    {
        return false;
    }
    std::printf("%s\n", ribbon.c_str());
    return true;
}

bool paintZorritBubbles(const std::string& folder)
{
    // This local list hides the function pictures() above, so the loop at the end paints only what
    // is added here.
    std::vector<Picture> pictures;
    const auto add = [&pictures](std::string name, int size, std::function<std::vector<Layer>()> layers) {
        pictures.push_back({std::move(name), size, std::move(layers)});
    };
    for (int n = 1; n <= 3; ++n)
    {
        // Sizes 24, 32 and 40. The lambda copies the size, which ends with this pass of the loop.
        const int size = 16 + 8 * n;
        add("part_water_bubble_" + std::to_string(n) + ".png", size,
            [size] { return bubble(size, rgb(190, 235, 245)); });
    }
    for (int n = 1; n <= 4; ++n)
    {
        add("part_steam_" + std::to_string(n) + ".png", 64, [n] { return puff(64, rgb(235, 240, 245, 150), n); });
    }
    // The neutral ooze's set skips the number 3.
    const int sludge[] = {1, 2, 4, 5, 6};
    // The file number comes from the table but the size from the position: n = 2 writes number 4
    // at size 28. The loop's bound must match the table's length.
    for (int n = 0; n < 5; ++n)
    {
        const int size = 20 + 4 * n;
        add("part_sludge_bubble_" + std::to_string(sludge[n]) + ".png", size,
            [size] { return bubble(size, rgb(150, 110, 200)); });
    }
    for (int n = 1; n <= 5; ++n)
    {
        // A cold and a hot bubble with the same number share a size, from 24 to 40, and differ
        // only in tint.
        const int size = 20 + 4 * n;
        add("part_cold_bubble_" + std::to_string(n) + ".png", size,
            [size] { return bubble(size, rgb(110, 170, 255)); });
        add("part_hot_bubble_" + std::to_string(n) + ".png", size, [size] { return bubble(size, rgb(255, 170, 40)); });
    }
    for (const Picture& picture : pictures)
    {
        const std::string path = folder + "/" + picture.name;
        if (!paint(path, picture.size, picture.size, picture.layers()))
        {
            // As in paintWorldEffects, the first failure ends the run and leaves the earlier files
            // in place.
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    return true;
}
