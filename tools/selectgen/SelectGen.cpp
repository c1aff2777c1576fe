// Makes the art of the pack select and the level select: the level buttons
// (by stars earned), the pack icons, tiles and frame, the lock, the star,
// the bubbles and gift particles, the collectibles, and the animated
// sprites (the dated levels' gifts, the treasure chest, the decorations and
// the present over a dated pack), drawn from plain shapes with 4 x 4
// supersampling. The same files come out on every run.
//
//   selectgen --content content
//
// Textures go to <content>/Textures; each sprite goes to <content>/Sprites as
// a ".sprite" file, its ".imagelist" and its atlas picture.

#include "PngWriter.h"
#include "ShapePaint.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace KestovarTools;
using Layers = std::vector<Layer>;

// A picture laid out in a width x height box, painted `scale` times as large
// (pictures that the screens draw larger than their box).
struct Image
{
    std::string name;
    int width;
    int height;
    std::function<Layers()> layers;
    float scale = 1.0f;
};

const Rgba kWhite = rgb(255, 255, 255);
const Rgba kGold = rgb(250, 210, 60);
const Rgba kGoldLight = rgb(255, 245, 190);
const Rgba kEmptyStar = rgb(40, 60, 90, 160);

// A level button: a rounded box with up to three stars along its bottom.
Layers levelButton(int stars, Rgba edge, Rgba fill)
{
    Layers l = panel(128, 128, 26, 7, edge, fill);
    l.push_back({roundedBox(16, 14, 112, 40, 12), rgb(255, 255, 255, 60)});
    for (int i = 0; i < 3; ++i)
    {
        const float cx = 34.0f + 30.0f * static_cast<float>(i);
        const float cy = i == 1 ? 100.0f : 104.0f;
        l.push_back({star(cx, cy, 15, 6.5f), i < stars ? kGold : kEmptyStar});
        if (i < stars)
        {
            l.push_back({star(cx, cy, 7, 3), kGoldLight});
        }
    }
    return l;
}

// A closed level: the box greyed with a padlock.
Layers lockedLevel()
{
    Layers l = panel(128, 128, 26, 7, rgb(60, 70, 90), rgb(120, 135, 160));
    l.push_back({arc(64, 54, 14, 22, -1.6f, 1.6f), rgb(70, 75, 85)});
    l.push_back({roundedBox(38, 56, 90, 100, 8), rgb(70, 75, 85)});
    l.push_back({disc(64, 74, 6), rgb(160, 165, 175)});
    l.push_back({bar(64, 76, 64, 88, 5), rgb(160, 165, 175)});
    return l;
}

// A calendar page for a dated level: a coloured top band with rings and the
// page below.
Layers calendarPage(Rgba band, int frame)
{
    Layers l{{roundedBox(8, 16, 120, 124, 14), rgb(245, 245, 240)},
             {roundedBox(8, 16, 120, 48, 14), band},
             {roundedBox(8, 34, 120, 48, 0), band},
             {disc(40, 18, 7), rgb(80, 80, 90)},
             {disc(88, 18, 7), rgb(80, 80, 90)}};
    for (int i = 0; i < 3; ++i)
    {
        l.push_back({roundedBox(24, 62.0f + 18.0f * i, 104, 70.0f + 18.0f * i, 3), rgb(200, 200, 200)});
    }
    // The wrapping ribbon opens as the frames go on.
    if (frame < 4)
    {
        const float spread = 8.0f * static_cast<float>(frame);
        l.push_back({bar(64 - spread, 16, 64 - spread, 124, 12), rgb(220, 50, 70, 255 - 60 * frame)});
        l.push_back({bar(8, 76 + spread, 120, 76 + spread, 12), rgb(220, 50, 70, 255 - 60 * frame)});
    }
    return l;
}

// A gift box; `open` lifts the lid.
Layers giftBox(Rgba box, Rgba ribbon, float lift)
{
    return {{roundedBox(18, 56, 110, 120, 6), box},  {roundedBox(12, 40 - lift, 116, 60 - lift, 5), box},
            {bar(64, 56, 64, 120, 14), ribbon},      {bar(64, 40 - lift, 64, 60 - lift, 14), ribbon},
            {ellipse(50, 32 - lift, 14, 9), ribbon}, {ellipse(78, 32 - lift, 14, 9), ribbon}};
}

Layer drop(float cx, float cy, float r, Rgba fill)
{
    const Shape body = disc(cx, cy, r);
    const Shape tip = triangle(cx - r * 0.87f, cy - r * 0.5f, cx + r * 0.87f, cy - r * 0.5f, cx, cy - r * 2.1f);
    return {[body, tip](float x, float y) { return body(x, y) || tip(x, y); }, fill};
}

// The part of a shape inside another.
Shape within(Shape shape, Shape bounds)
{
    return [shape, bounds](float x, float y) { return bounds(x, y) && shape(x, y); };
}

// A pack icon: a round picture in the pack's colours, everything inside its
// rim.
Layers packIcon(Rgba sky, Rgba ground, Rgba accent, int kind)
{
    const Shape face = disc(128, 128, 116);
    Layers l{{disc(128, 128, 124), rgb(30, 40, 60)}, {face, sky}};
    l.push_back({within(ellipse(128, 200, 118, 70), face), ground});
    switch (kind)
    {
        case 0: l.push_back(drop(128, 120, 34, accent)); break;
        case 1: l.push_back({star(128, 118, 52, 22), accent}); break;
        case 2: l.push_back({triangle(128, 60, 70, 170, 186, 170), accent}); break;
        case 3: l.push_back({ellipse(128, 120, 50, 34), accent}); break;
        default: l.push_back({disc(128, 118, 44), accent}); break;
    }
    l.push_back({disc(92, 84, 16), rgb(255, 255, 255, 90)});
    return l;
}

// The tile that leads to the second character's story, drawn larger than
// the pack tiles and without their frame: the character's star over a
// garden inside a round rim, and a ribbon across its foot on which the
// tile's name is written (in dark blue, up to two lines).
Layers vexleyStoryTile()
{
    const Shape face = disc(128, 124, 114);
    Layers l{{disc(128, 124, 122), rgb(30, 60, 40)}, {face, rgb(190, 236, 200)}};
    l.push_back({within(ellipse(70, 196, 110, 60), face), rgb(110, 180, 90)});
    l.push_back({within(ellipse(196, 206, 120, 64), face), rgb(70, 130, 60)});
    l.push_back({star(128, 104, 62, 27), rgb(90, 200, 90)});
    l.push_back({star(128, 104, 38, 16), rgb(160, 235, 150)});
    l.push_back({disc(84, 62, 14), rgb(255, 255, 255, 110)});
    // The ribbon: its folded ends behind, then its face.
    l.push_back({triangle(2, 206, 30, 206, 2, 252), rgb(190, 165, 120)});
    l.push_back({triangle(254, 206, 226, 206, 254, 252), rgb(190, 165, 120)});
    l.push_back({roundedBox(14, 198, 242, 250, 8), rgb(250, 240, 212)});
    l.push_back({roundedBox(14, 198, 242, 203, 3), rgb(255, 250, 235)});
    return l;
}

// The tile that leads back to the first character's story: the drop over
// an open book, in a round rim.
Layers tobbelStoryTile()
{
    const Shape face = disc(128, 128, 116);
    Layers l{{disc(128, 128, 124), rgb(30, 40, 60)}, {face, rgb(150, 205, 250)}};
    l.push_back({within(ellipse(128, 214, 118, 56), face), rgb(120, 80, 50)});
    // The book: two pages and its spine.
    l.push_back({triangle(40, 166, 128, 182, 128, 214), rgb(245, 240, 225)});
    l.push_back({triangle(40, 166, 40, 198, 128, 214), rgb(245, 240, 225)});
    l.push_back({triangle(216, 166, 128, 182, 128, 214), rgb(235, 228, 210)});
    l.push_back({triangle(216, 166, 216, 198, 128, 214), rgb(235, 228, 210)});
    l.push_back({bar(128, 182, 128, 214, 3), rgb(150, 120, 90)});
    l.push_back(drop(128, 120, 32, rgb(60, 140, 240)));
    l.push_back({disc(118, 112, 5), rgb(20, 40, 80)});
    l.push_back({disc(138, 112, 5), rgb(20, 40, 80)});
    l.push_back({disc(92, 84, 16), rgb(255, 255, 255, 90)});
    return l;
}

// A backdrop: horizontal bands from top to bottom colour, with bubbles.
Layers backdrop(int w, int h, Rgba top, Rgba bottom)
{
    Layers l;
    const int bands = 16;
    for (int i = 0; i < bands; ++i)
    {
        const float f = static_cast<float>(i) / (bands - 1);
        auto mix = [f](float a, float b) { return a * (1 - f) + b * f; };
        l.push_back({roundedBox(0, h * static_cast<float>(i) / bands, static_cast<float>(w),
                                h * static_cast<float>(i + 1) / bands + 1, 0),
                     Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 1.0f}});
    }
    for (int i = 0; i < 9; ++i)
    {
        const float x = static_cast<float>((i * 97) % w);
        const float y = static_cast<float>((i * 151) % h);
        l.push_back({arc(x, y, 3.0f + i % 3 * 2, 5.0f + i % 3 * 2, 0, 2 * PI), rgb(255, 255, 255, 70)});
    }
    return l;
}

Layers bubble(Rgba rim, Rgba shine)
{
    return {{arc(32, 32, 24, 30, 0, 2 * PI), rim},
            {disc(32, 32, 24), Rgba{rim.r, rim.g, rim.b, 50.0f / 255.0f}},
            {disc(22, 22, 6), shine}};
}

std::vector<Image> textures()
{
    std::vector<Image> images;
    auto add = [&images](std::string name, int w, int h, std::function<Layers()> f, float scale = 1.0f) {
        images.push_back({std::move(name), w, h, std::move(f), scale});
    };
    // Level buttons by stars earned, and the closed one.
    for (int s = 0; s <= 3; ++s)
    {
        add("level_icon_" + std::to_string(s) + ".png", 128, 128,
            [s] { return levelButton(s, rgb(20, 80, 140), rgb(70, 160, 230)); });
        add("Boltwick_UI_level_icon_" + std::to_string(s) + ".png", 128, 128,
            [s] { return levelButton(s, rgb(110, 60, 20), rgb(220, 150, 60)); });
    }
    add("level_icon_locked.png", 128, 128, lockedLevel);
    // Calendar faces of dated levels.
    const Rgba bands[3] = {rgb(220, 60, 70), rgb(60, 150, 90), rgb(70, 110, 210)};
    for (int k = 0; k < 3; ++k)
    {
        add("calendar_0" + std::to_string(k + 1) + "_0.png", 128, 128,
            [band = bands[k]] { return calendarPage(band, 4); });
    }
    // Pack tiles and the screens' furniture.
    // The pack tiles' frame: a porthole's thick ring, whose inner edge lies
    // inside the tile's square picture and whose outer edge lies beyond the
    // square's corners, so the square (a locked pack's water) shows round.
    add(
        "pack_frame.png", 256, 256,
        [] {
            Layers l{{arc(128, 128, 84, 127, 0, 2 * PI), rgb(120, 90, 40)},
                     {arc(128, 128, 90, 123, 0, 2 * PI), rgb(240, 220, 160)},
                     {arc(128, 128, 90, 96, 0, 2 * PI), rgb(200, 170, 100)}};
            for (int i = 0; i < 8; ++i)
            {
                const float a = static_cast<float>(i) * PI / 4.0f + PI / 8.0f;
                l.push_back({disc(128 + 109 * std::sin(a), 128 - 109 * std::cos(a), 5), rgb(170, 135, 70)});
            }
            return l;
        },
        1.5f);
    // The packs' icons, shown in the tiles' square (at phone-hd some 260
    // pixels): each one's sky, ground, accent and accent's shape.
    constexpr float kIcon = 1.25f;
    const struct
    {
        const char* name;
        Rgba sky;
        Rgba ground;
        Rgba accent;
        int kind;
    } icons[] = {
        {"pack_icon_one.png", rgb(120, 190, 250), rgb(120, 80, 50), rgb(60, 140, 240), 0},
        {"pack_icon_two.png", rgb(250, 200, 140), rgb(90, 70, 60), rgb(230, 90, 40), 2},
        {"pack_icon_three.png", rgb(170, 235, 170), rgb(80, 110, 60), rgb(60, 160, 60), 3},
        {"pack_icon_winter.png", rgb(215, 235, 255), rgb(245, 250, 255), rgb(120, 170, 230), 1},
        {"pack_icon_seasonal.png", rgb(255, 210, 230), rgb(150, 70, 110), rgb(230, 80, 140), 0},
        {"pack_icon_bonus.png", rgb(250, 240, 160), rgb(130, 100, 60), kGold, 1},
        {"pack_icon_secret.png", rgb(60, 60, 80), rgb(30, 30, 40), rgb(150, 150, 170), 4},
        {"pack_icon_vexley.png", rgb(170, 230, 170), rgb(70, 110, 60), rgb(90, 200, 90), 3},
        {"pack_icon_mystery.png", rgb(150, 120, 220), rgb(60, 40, 90), rgb(220, 200, 255), 1},
        {"pack_icon_coming_soon.png", rgb(200, 200, 210), rgb(140, 140, 150), kWhite, 4},
    };
    for (const auto& icon : icons)
    {
        add(
            icon.name, 256, 256, [icon] { return packIcon(icon.sky, icon.ground, icon.accent, icon.kind); }, kIcon);
    }
    // The storylines' tiles: the second character's, drawn at 1.2 times the
    // frame (some 450 pixels at phone-hd), and the way back.
    add("pack_icon_vexley_story.png", 256, 256, vexleyStoryTile, 1.875f);
    add("pack_icon_tobbel_story.png", 256, 256, tobbelStoryTile, kIcon);
    add("pack_tile_one.jpg", 256, 384, [] { return backdrop(256, 384, rgb(90, 170, 230), rgb(20, 60, 120)); });
    add("pack_tile_two.jpg", 256, 384, [] { return backdrop(256, 384, rgb(240, 170, 110), rgb(110, 50, 30)); });
    add("pack_tile_three.jpg", 256, 384, [] { return backdrop(256, 384, rgb(130, 210, 140), rgb(20, 80, 40)); });
    add("pack_tile_winter.jpg", 256, 384, [] { return backdrop(256, 384, rgb(220, 235, 250), rgb(70, 100, 150)); });
    add("pack_tile_vexley.jpg", 256, 384, [] { return backdrop(256, 384, rgb(150, 220, 150), rgb(30, 90, 50)); });
    add("pack_tile_mystery.jpg", 256, 384, [] { return backdrop(256, 384, rgb(140, 110, 210), rgb(40, 20, 80)); });
    // Every pack tile has its lighting, which the level select and the
    // result popup draw over it; so has the grey look's magenta tile.
    add("tile_magenta.jpg", 256, 384, [] { return backdrop(256, 384, rgb(230, 110, 200), rgb(90, 20, 80)); });
    for (const char* tile : {"pack_tile_one", "pack_tile_two", "pack_tile_three", "pack_tile_winter",
                             "pack_tile_vexley", "pack_tile_mystery", "tile_magenta"})
    {
        add(std::string(tile) + "_lighting.png", 64, 64, [] {
            return Layers{{roundedBox(0, 0, 64, 64, 0), rgb(255, 255, 255)}, {disc(32, 0, 40), rgb(255, 250, 235)}};
        });
    }
    // The bath and its water as the grey look lists them.
    add("UI_Tub.png", 256, 128, [] {
        return Layers{{roundedBox(8, 24, 248, 120, 40), rgb(120, 130, 150)},
                      {roundedBox(16, 30, 240, 112, 34), rgb(245, 245, 250)},
                      {roundedBox(0, 16, 256, 34, 9), rgb(200, 205, 215)}};
    });
    add("ZQJ_UI_water_light.png", 128, 64, [] { return backdrop(128, 64, rgb(150, 210, 255), rgb(90, 170, 240)); });
    add("ZQJ_UI_water_dark.png", 128, 64, [] { return backdrop(128, 64, rgb(40, 100, 190), rgb(10, 40, 110)); });
    // The banners over a storyline's pack tile, behind and in front of its
    // name, and the slide mask of the second storyline's transition.
    const std::pair<const char*, Rgba> banners[] = {{"Boltwick_UI_world_banner", rgb(220, 150, 60)},
                                                    {"brisko_world_banner", rgb(90, 190, 200)}};
    for (const auto& [banner, colour] : banners)
    {
        add(std::string(banner) + "_back.png", 256, 96, [colour = colour] {
            return Layers{{roundedBox(0, 24, 256, 84, 10), Rgba{colour.r * 0.6f, colour.g * 0.6f, colour.b * 0.6f, 1}},
                          {triangle(0, 24, 24, 54, 0, 84), rgb(0, 0, 0, 0)}};
        });
        add(std::string(banner) + "_front.png", 256, 96, [colour = colour] {
            return Layers{{roundedBox(16, 8, 240, 72, 12), colour},
                          {roundedBox(24, 14, 232, 30, 8), rgb(255, 255, 255, 70)}};
        });
    }
    add("vexley_transition.jpg", 256, 256, [] {
        Layers l;
        for (int i = 0; i < 32; ++i)
        {
            const int v = i * 255 / 31;
            l.push_back(
                {roundedBox(static_cast<float>(i * 8), 0, static_cast<float>(i * 8 + 9), 256, 0), rgb(v, v, v)});
        }
        return l;
    });
    add("world_select_backdrop.png", 256, 384, [] { return backdrop(256, 384, rgb(110, 200, 240), rgb(10, 50, 110)); });
    add("world_select_waves.png", 128, 64, [] {
        Layers l;
        for (int i = 0; i < 5; ++i)
        {
            l.push_back({arc(static_cast<float>(i * 32), 48, 20, 24, -1.3f, 1.3f), rgb(255, 255, 255, 60)});
        }
        return l;
    });
    add("level_select_backdrop.png", 256, 384, [] { return backdrop(256, 384, rgb(90, 170, 230), rgb(20, 60, 120)); });
    add("Lock_button_body.png", 128, 96, [] {
        return Layers{{roundedBox(4, 4, 124, 92, 14), rgb(120, 80, 20)},
                      {roundedBox(12, 12, 116, 84, 10), rgb(230, 180, 60)},
                      {disc(64, 40, 12), rgb(80, 50, 10)},
                      {bar(64, 44, 64, 70, 9), rgb(80, 50, 10)}};
    });
    add("Lock_button_top.png", 128, 128, [] {
        return Layers{{arc(64, 80, 30, 44, -1.6f, 1.6f), rgb(120, 120, 130)},
                      {roundedBox(20, 80, 34, 124, 3), rgb(120, 120, 130)},
                      {roundedBox(94, 80, 108, 124, 3), rgb(120, 120, 130)}};
    });
    // A locked pack's face, tinted by the pack's colour and drawn three times
    // across the tile (each copy a third of the tile wide and the tile high)
    // while it drifts sideways: water with ripples that run on from one
    // copy into the next.
    add("lock_gray_water.png", 128, 256, [] {
        Layers l{{roundedBox(0, 0, 128, 256, 0), rgb(190, 190, 200, 230)},
                 {roundedBox(0, 0, 128, 56, 0), rgb(225, 225, 235, 230)}};
        for (int i = 0; i < 7; ++i)
        {
            const float x = static_cast<float>((i * 53) % 128);
            const float y = 80.0f + static_cast<float>(i * 23 % 150);
            for (const float copy : {x - 128.0f, x, x + 128.0f})
            {
                l.push_back({within(ellipse(copy, y, 22, 7), [y](float, float py) { return py < y; }),
                             rgb(255, 255, 255, 120)});
            }
        }
        return l;
    });
    add("star_small.png", 64, 64, [] {
        return Layers{{star(32, 34, 30, 13), kGold}, {star(32, 34, 14, 6), kGoldLight}};
    });
    add("vexley_new_badge.png", 64, 64, [] {
        return Layers{{star(32, 32, 31, 20), rgb(230, 40, 40)}, {disc(32, 32, 16), rgb(255, 240, 120)}};
    });
    add("Bubble_0.png", 64, 64, [] { return bubble(rgb(200, 235, 255, 220), rgb(255, 255, 255, 230)); });
    add("Bubble_1.png", 64, 64, [] { return bubble(rgb(160, 210, 250, 200), rgb(255, 255, 255, 200)); });
    add("particles_poison_bubble.png", 64, 64, [] { return bubble(rgb(150, 230, 120, 220), rgb(240, 255, 220, 230)); });
    add("particles_poison_outline.png", 64, 64, [] { return bubble(rgb(90, 180, 70, 220), rgb(220, 255, 200, 200)); });
    add("gift_particle_yellow_01.png", 32, 32, [] { return Layers{{star(16, 17, 15, 6), kGold}}; });
    add("gift_particle_yellow_02.png", 32, 32, [] { return Layers{{disc(16, 16, 8), kGold}}; });
    add("gift_particle_purple_01.png", 32, 32, [] { return Layers{{star(16, 17, 15, 6), rgb(180, 90, 230)}}; });
    add("gift_particle_purple_02.png", 32, 32, [] { return Layers{{roundedBox(8, 8, 24, 24, 3), rgb(180, 90, 230)}}; });
    add("Object_Starburst_White.png", 128, 128, [] {
        Layers l;
        for (int i = 0; i < 12; ++i)
        {
            const float a = static_cast<float>(i) * PI / 6.0f;
            l.push_back({triangle(64, 64, 64 + 62 * std::sin(a - 0.1f), 64 - 62 * std::cos(a - 0.1f),
                                  64 + 62 * std::sin(a + 0.1f), 64 - 62 * std::cos(a + 0.1f)),
                         rgb(255, 255, 255, 150)});
        }
        return l;
    });
    const Rgba shells[5] = {rgb(240, 150, 170), rgb(250, 200, 90), rgb(130, 200, 240), rgb(170, 230, 140),
                            rgb(210, 160, 240)};
    for (int k = 0; k < 5; ++k)
    {
        add(
            "collectible_0" + std::to_string(k) + ".png", 64, 64,
            [shell = shells[k]] {
                Layers l{{ellipse(32, 36, 26, 22), shell}};
                for (int i = -2; i <= 2; ++i)
                {
                    l.push_back({bar(32, 56, 32.0f + 10.0f * i, 16, 2), rgb(255, 255, 255, 120)});
                }
                return l;
            },
            1.5f);
    }
    add("world_calendar_promo_3.png", 256, 256, [] { return calendarPage(rgb(220, 60, 70), 4); });
    add(
        "share_microblog.png", 64, 64,
        [] {
            return Layers{{disc(32, 32, 30), rgb(40, 150, 230)},
                          {ellipse(34, 34, 14, 10), kWhite},
                          {triangle(20, 30, 26, 22, 28, 34), kWhite}};
        },
        1.25f);
    add(
        "share_social.png", 64, 64,
        [] {
            return Layers{{disc(32, 32, 30), rgb(60, 90, 170)},
                          {bar(36, 16, 36, 50, 7), kWhite},
                          {bar(28, 30, 44, 30, 5), kWhite}};
        },
        1.25f);
    add(
        "select_trophy.png", 64, 64,
        [] {
            return Layers{{disc(32, 32, 30), rgb(120, 80, 20)},
                          {roundedBox(20, 14, 44, 36, 8), kGold},
                          {bar(32, 36, 32, 46, 5), kGold},
                          {roundedBox(22, 44, 42, 50, 2), kGold}};
        },
        1.5f);
    add(
        "select_shell.png", 64, 64,
        [] {
            return Layers{{disc(32, 32, 30), rgb(20, 80, 140)}, {ellipse(32, 34, 18, 15), rgb(240, 150, 170)}};
        },
        1.5f);
    // The second character's pack select: its challenges (a rosette with
    // three ticks) and its food pyramid (an apple).
    add(
        "select_challenges.png", 64, 64,
        [] {
            Layers l{{disc(32, 32, 30), rgb(40, 120, 60)},
                     {star(32, 28, 20, 14), kGold},
                     {disc(32, 28, 11), rgb(250, 240, 200)}};
            for (int i = 0; i < 3; ++i)
            {
                const float x = 20.0f + 12.0f * static_cast<float>(i);
                l.push_back({bar(x - 3, 50, x, 53, 2), kWhite});
                l.push_back({bar(x, 53, x + 5, 45, 2), kWhite});
            }
            return l;
        },
        1.5f);
    add(
        "select_food.png", 64, 64,
        [] {
            return Layers{{disc(32, 32, 30), rgb(150, 60, 30)},
                          {disc(25, 36, 13), rgb(230, 50, 50)},
                          {disc(39, 36, 13), rgb(230, 50, 50)},
                          {ellipse(32, 44, 14, 9), rgb(230, 50, 50)},
                          {bar(32, 24, 34, 14, 3), rgb(110, 70, 30)},
                          {ellipse(40, 17, 7, 4), rgb(90, 180, 70)},
                          {ellipse(24, 31, 4, 6), rgb(255, 160, 160, 180)}};
        },
        1.5f);
    return images;
}

// A sprite: named animations over frames painted into one atlas row.
struct SpriteAnim
{
    std::string name;
    std::string mode;
    float fps;
    std::vector<std::function<Layers()>> frames;
};

struct SpriteDef
{
    std::string name;
    int frameSize;
    std::vector<SpriteAnim> animations;
};

bool writeSprite(const std::string& folder, const SpriteDef& def)
{
    int count = 0;
    for (const SpriteAnim& a : def.animations)
    {
        count += static_cast<int>(a.frames.size());
    }
    const int w = def.frameSize * count;
    const int h = def.frameSize;
    std::vector<uint8_t> atlas(static_cast<std::size_t>(w) * h * 4, 0);
    std::ofstream list(folder + "/" + def.name + ".imagelist");
    std::ofstream sprite(folder + "/" + def.name + ".sprite");
    list << "<?xml version=\"1.0\"?>\n<!-- Made by tools/selectgen. -->\n<ImageList imgSize=\"" << w << " " << h
         << "\" file=\"/Sprites/" << def.name << ".png\" textureBasePath=\"" << def.name << "/\" drawScale=\"1\">\n";
    sprite << "<?xml version=\"1.0\"?>\n<!-- Made by tools/selectgen. -->\n<Sprite>\n";
    int slot = 0;
    for (const SpriteAnim& a : def.animations)
    {
        sprite << "  <Animation name=\"" << a.name << "\" playbackMode=\"" << a.mode << "\" fps=\"" << a.fps
               << "\" loopCount=\"" << (a.mode == "loop" ? -1 : 0) << "\" textureBasePath=\"" << def.name
               << "/\" atlas=\"/Sprites/" << def.name << ".imagelist\">\n";
        for (std::size_t f = 0; f < a.frames.size(); ++f, ++slot)
        {
            const std::vector<uint8_t> pixels = paintPixels(def.frameSize, def.frameSize, a.frames[f]());
            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < def.frameSize; ++x)
                {
                    for (int c = 0; c < 4; ++c)
                    {
                        atlas[(static_cast<std::size_t>(y) * w + slot * def.frameSize + x) * 4 + c] =
                            pixels[(static_cast<std::size_t>(y) * def.frameSize + x) * 4 + c];
                    }
                }
            }
            const std::string frame = a.name.substr(0, a.name.find(' ')) + std::to_string(f) + ".png";
            list << "  <Image name=\"" << frame << "\" rect=\"" << slot * def.frameSize << " 0 " << def.frameSize << " "
                 << def.frameSize << "\" offset=\"0 0\"/>\n";
            sprite << "    <Frame name=\"" << frame << "\"/>\n";
        }
        sprite << "  </Animation>\n";
    }
    list << "</ImageList>\n";
    sprite << "</Sprite>\n";
    return writePngRgba(folder + "/" + def.name + ".png", w, h, atlas) && list.good() && sprite.good();
}

std::vector<SpriteDef> sprites()
{
    std::vector<SpriteDef> defs;
    const Rgba bands[3] = {rgb(220, 60, 70), rgb(60, 150, 90), rgb(70, 110, 210)};
    for (int k = 0; k < 3; ++k)
    {
        SpriteAnim open{"Open", "once", 8.0f, {}};
        for (int f = 0; f < 5; ++f)
        {
            open.frames.push_back([band = bands[k], f] { return calendarPage(band, f); });
        }
        defs.push_back({"calendar_0" + std::to_string(k + 1), 128, {open}});
    }
    const Rgba boxes[4][2] = {{rgb(240, 140, 40), rgb(250, 230, 90)},
                              {rgb(210, 40, 50), rgb(250, 220, 90)},
                              {rgb(50, 100, 220), rgb(250, 250, 250)},
                              {rgb(50, 170, 80), rgb(240, 70, 70)}};
    const char* giftNames[4] = {"Gift_Orange", "Gift_Red", "Gift_Blue", "Gift_Green"};
    for (int k = 0; k < 4; ++k)
    {
        SpriteAnim idle{"Idle", "loop", 4.0f, {}};
        for (int f = 0; f < 4; ++f)
        {
            idle.frames.push_back([box = boxes[k][0], ribbon = boxes[k][1], f] {
                return giftBox(box, ribbon, f == 1 ? 3.0f : (f == 2 ? 5.0f : 0.0f));
            });
        }
        defs.push_back({giftNames[k], 128, {idle}});
    }
    SpriteAnim hanging{"Idle", "loop", 3.0f, {}};
    for (int f = 0; f < 4; ++f)
    {
        hanging.frames.push_back([f] {
            Layers l{{bar(0, 10, 256, 18, 3), rgb(90, 60, 30)}};
            for (int i = 0; i < 5; ++i)
            {
                const float x = 24.0f + 52.0f * i + ((i + f) % 2 == 0 ? 3.0f : -3.0f);
                l.push_back({bar(24.0f + 52.0f * i, 14, x, 58, 2), rgb(90, 60, 30)});
                l.push_back({star(x, 70, 11, 5), i % 2 == 0 ? kGold : rgb(240, 90, 110)});
            }
            return l;
        });
    }
    defs.push_back({"hanging_decorations", 256, {hanging}});

    auto chest = [](float lidAngle, bool lid) {
        const Rgba wood = rgb(140, 90, 40);
        const Rgba band = rgb(230, 190, 70);
        if (!lid)
        {
            return Layers{{roundedBox(14, 64, 114, 120, 8), wood},
                          {bar(14, 90, 114, 90, 8), band},
                          {roundedBox(56, 76, 72, 96, 3), band}};
        }
        const float rise = 40.0f * lidAngle;
        return Layers{{roundedBox(14, 36 - rise, 114, 64 - rise * 0.5f, 12), wood},
                      {bar(14, 58 - rise * 0.5f, 114, 58 - rise * 0.5f, 6), band}};
    };
    for (bool lid : {true, false})
    {
        SpriteAnim open{"Open", "once", 12.0f, {}};
        for (int f = 0; f < 8; ++f)
        {
            open.frames.push_back([chest, lid, f] { return chest(static_cast<float>(f) / 7.0f, lid); });
        }
        SpriteAnim opened{"Opened", "once", 12.0f, {[chest, lid] { return chest(1.0f, lid); }}};
        SpriteAnim closed{"Closed", "once", 12.0f, {[chest, lid] { return chest(0.0f, lid); }}};
        defs.push_back({lid ? "ChestLid" : "ChestBody", 128, {closed, open, opened}});
    }

    SpriteAnim present{"Open", "once", 8.0f, {}};
    for (int f = 0; f < 6; ++f)
    {
        present.frames.push_back([f] { return giftBox(rgb(220, 60, 70), rgb(250, 230, 90), 8.0f * f); });
    }
    defs.push_back({"world_calendar_promo", 128, {present}});
    return defs;
}

} // namespace

int main(int argc, char** argv)
{
    std::string content;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--content")
        {
            content = argv[i + 1];
        }
    }
    if (content.empty())
    {
        std::fprintf(stderr, "usage: selectgen --content <folder>\n");
        return 2;
    }
    for (const Image& image : textures())
    {
        const std::string path = content + "/Textures/" + image.name;
        if (!paint(path, image.width, image.height, image.layers(), image.scale))
        {
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    for (const SpriteDef& def : sprites())
    {
        if (!writeSprite(content + "/Sprites", def))
        {
            return 1;
        }
        std::printf("%s/Sprites/%s.sprite\n", content.c_str(), def.name.c_str());
    }
    return 0;
}
