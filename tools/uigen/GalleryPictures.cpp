// The collection galleries' pictures: the achievements' placeholder, strings
// and frame, the closed bonus level, the wall, floor and pillar of the
// galleries, the second character's challenge posters, rating icons, badges
// and check mark, the food items with their outlines, the pyramid's shelves
// and crumbs, and the sixth collectible.

#include "UiImages.h"

#include <cmath>
#include <string>

namespace UiGen
{

using namespace KestovarTools;

namespace
{

using Layers = std::vector<Layer>;

const Rgba kWood = rgb(150, 100, 50);
const Rgba kDarkWood = rgb(100, 64, 30);
const Rgba kGold = rgb(240, 200, 70);

// A duck's head seen from the side, at a centre, scaled from 64 points.
Layers duckHead(float cx, float cy, float s, Rgba body)
{
    return {{disc(cx, cy, 14 * s), body},
            {triangle(cx + 10 * s, cy - 2 * s, cx + 24 * s, cy + 2 * s, cx + 10 * s, cy + 6 * s), rgb(240, 130, 30)},
            {disc(cx + 4 * s, cy - 4 * s, 2.5f * s), rgb(20, 20, 20)}};
}

// A food item as a set of shapes on a 64 x 64 picture.
struct Food
{
    const char* name;
    Layers (*shapes)();
};

Layers apple()
{
    return {{disc(32, 36, 22), rgb(220, 40, 40)}, {bar(32, 14, 36, 4, 3), rgb(90, 60, 30)}};
}
Layers bread()
{
    return {{ellipse(32, 34, 28, 18), rgb(210, 160, 90)}, {ellipse(32, 30, 22, 10), rgb(240, 200, 130)}};
}
Layers cheese()
{
    return {{triangle(6, 50, 58, 50, 58, 16), rgb(250, 210, 70)}, {disc(44, 38, 4), rgb(220, 170, 40)}};
}
Layers carrot()
{
    return {{triangle(20, 14, 44, 14, 32, 60), rgb(240, 130, 30)},
            {bar(26, 14, 20, 4, 3), rgb(60, 160, 60)},
            {bar(38, 14, 44, 4, 3), rgb(60, 160, 60)}};
}
Layers pear()
{
    return {{disc(32, 42, 18), rgb(180, 210, 70)},
            {disc(32, 26, 12), rgb(180, 210, 70)},
            {bar(32, 14, 34, 4, 3), rgb(90, 60, 30)}};
}
Layers rice()
{
    return {{ellipse(32, 44, 26, 12), rgb(80, 120, 200)},
            {ellipse(32, 36, 22, 12), rgb(245, 245, 240)},
            {ellipse(32, 40, 26, 6), rgb(80, 120, 200)}};
}
Layers milk()
{
    return {{roundedBox(18, 20, 46, 58, 3), rgb(245, 245, 250)},
            {triangle(18, 20, 46, 20, 32, 8), rgb(200, 220, 250)},
            {roundedBox(18, 34, 46, 44, 0), rgb(70, 140, 230)}};
}
Layers egg()
{
    return {{ellipse(32, 36, 17, 22), rgb(250, 240, 220)}, {ellipse(28, 28, 5, 7), rgb(255, 255, 255)}};
}
// A roast drumstick: the meat tapers from its round end to the bone, which
// sticks out to the lower right with its two knobs.
Layers drumstick()
{
    return {{bar(38, 38, 50, 50, 6), rgb(245, 235, 215)},
            {disc(49, 55, 4.5f), rgb(245, 235, 215)},
            {disc(55, 49, 4.5f), rgb(245, 235, 215)},
            {disc(26, 26, 17), rgb(190, 110, 50)},
            {triangle(16, 34, 34, 16, 42, 42), rgb(190, 110, 50)},
            {disc(21, 21, 6), rgb(225, 150, 80)}};
}

const Food kFoods[] = {{"food_apple", apple},   {"food_bread", bread}, {"food_cheese", cheese},
                       {"food_carrot", carrot}, {"food_pear", pear},   {"food_rice", rice},
                       {"food_milk", milk},     {"food_egg", egg},     {"food_drumstick", drumstick}};

// The shapes of a food item as a dark outline on a pale shadow: a ring
// around every shape.
Layers outlined(const Layers& shapes)
{
    Layers l;
    for (const Layer& layer : shapes)
    {
        const Shape inside = layer.shape;
        l.push_back({[inside](float x, float y) {
                         for (int dy = -2; dy <= 2; dy += 2)
                         {
                             for (int dx = -2; dx <= 2; dx += 2)
                             {
                                 if (inside(x + static_cast<float>(dx), y + static_cast<float>(dy)))
                                 {
                                     return true;
                                 }
                             }
                         }
                         return false;
                     },
                     rgb(60, 50, 40, 220)});
    }
    for (const Layer& layer : shapes)
    {
        l.push_back({layer.shape, rgb(225, 220, 205, 160)});
    }
    return l;
}

// A rating icon of the second character's bonus levels: a green tile with
// up to three ducks.
Layers ratingIcon(int ducks)
{
    Layers l = panel(128, 128, 24, 6, rgb(30, 80, 40), rgb(110, 190, 110));
    for (int i = 0; i < 3; ++i)
    {
        const float cx = 30.0f + 34.0f * static_cast<float>(i);
        const Layers head = duckHead(cx, 88, 0.9f, i < ducks ? rgb(250, 215, 40) : rgb(60, 110, 70));
        l.insert(l.end(), head.begin(), head.end());
    }
    return l;
}

// A level button of the galleries' own levels: a rounded tile in the
// level's colours under the level's picture.
Layers galleryLevelButton(Rgba edge, Rgba fill, const Layers& picture)
{
    Layers l = panel(128, 128, 24, 6, edge, fill);
    l.push_back({roundedBox(14, 12, 114, 36, 10), rgb(255, 255, 255, 50)});
    l.insert(l.end(), picture.begin(), picture.end());
    return l;
}

const Rgba kWhiteLine = rgb(255, 255, 255);

// A poster of the challenges: a paper sheet in a wooden edge, laid out as
// the screen shows it (some 600 x 420 pixels at phone-hd).
Layers poster(Rgba paper)
{
    return panel(320, 224, 20, 7, rgb(90, 70, 50), paper);
}

} // namespace

std::vector<Image> galleryPictureImages()
{
    std::vector<Image> images;
    auto add = [&images](std::string name, int w, int h, std::function<Layers()> f, float scale = 1.0f) {
        images.push_back({std::move(name), w, h, std::move(f), scale});
    };
    // The achievements: an unearned picture, its frame and the strings it
    // hangs from (a few lengths and colours, one per picture of the
    // shipped list).
    add(
        "ach_null.jpg", 64, 64,
        [] {
            return Layers{{roundedBox(0, 0, 64, 64, 0), rgb(70, 70, 90)},
                          {arc(32, 26, 8, 14, 3.6f, 6.9f), rgb(200, 200, 220)},
                          {bar(32, 34, 32, 42, 6), rgb(200, 200, 220)},
                          {disc(32, 52, 4), rgb(200, 200, 220)}};
        },
        2.5f);
    add("ach_frame.png", 128, 128, [] {
        return Layers{{[](float x, float y) { return x < 14 || x > 114 || y < 14 || y > 114; }, kWood},
                      {[](float x, float y) { return (x < 6 || x > 122 || y < 6 || y > 122); }, kDarkWood},
                      {disc(64, 4, 4), kGold}};
    });
    for (int i = 1; i < 30; ++i)
    {
        const int shade = 120 + (i * 37) % 100;
        add("ach_string_" + std::to_string(i) + ".png", 16, 64, [shade, i] {
            const float sway = static_cast<float>(i % 5) - 2.0f;
            return Layers{{bar(8.0f + sway, 0, 8, 64, 2.5f), rgb(shade, shade - 40, shade - 80)},
                          {disc(8.0f + sway, 3, 3), kGold}};
        });
    }
    add("level_icon_null.png", 128, 128, [] {
        Layers l = panel(128, 128, 24, 6, rgb(50, 50, 60), rgb(120, 120, 135));
        l.push_back({roundedBox(44, 58, 84, 94, 5), rgb(60, 60, 70)});
        l.push_back({arc(64, 58, 12, 18, 3.14159f, 6.28318f), rgb(60, 60, 70)});
        return l;
    });
    // The galleries' room: a tiled wall, the floor under the last row, a
    // plant standing on it and a pillar up the side.
    add("gallery_wall.png", 64, 64, [] {
        return Layers{{roundedBox(0, 0, 64, 64, 0), rgb(226, 210, 180)},
                      {[](float x, float y) {
                           (void)y;
                           return std::fmod(x, 32.0f) < 3.0f;
                       },
                       rgb(210, 192, 160)}};
    });
    add("gallery_floor.png", 256, 64, [] {
        Layers l{{roundedBox(0, 0, 256, 64, 0), kDarkWood}};
        for (int i = 0; i < 8; ++i)
        {
            l.push_back({roundedBox(32.0f * i + 2, 8, 32.0f * i + 30, 60, 2), kWood});
        }
        return l;
    });
    add("gallery_plant.png", 64, 64, [] {
        return Layers{{roundedBox(20, 40, 44, 62, 4), rgb(180, 90, 60)},
                      {ellipse(24, 26, 8, 16), rgb(60, 150, 70)},
                      {ellipse(40, 24, 8, 18), rgb(70, 170, 80)},
                      {ellipse(32, 18, 7, 16), rgb(50, 140, 60)}};
    });
    add("gallery_pillar.png", 32, 128, [] {
        return Layers{{roundedBox(4, 0, 28, 128, 0), rgb(190, 170, 140)},
                      {roundedBox(10, 0, 22, 128, 0), rgb(215, 200, 170)}};
    });
    add("gallery_banner.png", 256, 48, [] { return panel(256, 48, 18, 4, rgb(90, 50, 30), rgb(200, 120, 60)); });
    add(
        "collectible_05.png", 64, 64,
        [] {
            Layers l{{ellipse(32, 36, 26, 22), rgb(250, 170, 120)}};
            for (int i = -2; i <= 2; ++i)
            {
                l.push_back({bar(32, 56, 32.0f + 10.0f * i, 16, 2), rgb(255, 255, 255, 120)});
            }
            return l;
        },
        1.5f);
    // The galleries' own levels, each on a button of its own beside the
    // banner or under the last line: the water slide, the good morning, the
    // ups and downs, the pantry and the mining laser.
    add("gallery_level_waterslide.png", 128, 128, [] {
        Layers motif{{arc(30, 108, 58, 72, 0.0f, 1.57f), rgb(250, 200, 60)},
                     {arc(30, 108, 66, 72, 0.0f, 1.57f), rgb(200, 140, 30)}};
        for (const float x : {58.0f, 76.0f, 94.0f})
        {
            motif.push_back({disc(x, 112 - (x - 58) * 0.9f, 6), rgb(230, 245, 255)});
        }
        return galleryLevelButton(rgb(20, 80, 140), rgb(90, 170, 230), motif);
    });
    add("gallery_level_good_morning.png", 128, 128, [] {
        Layers motif;
        for (int i = 0; i < 8; ++i)
        {
            const float a = -1.4f + 0.4f * static_cast<float>(i);
            motif.push_back(
                {bar(64 + 34 * std::sin(a), 86 - 34 * std::cos(a), 64 + 46 * std::sin(a), 86 - 46 * std::cos(a), 5),
                 rgb(255, 240, 140)});
        }
        motif.push_back({disc(64, 86, 26), rgb(255, 220, 60)});
        motif.push_back({roundedBox(14, 86, 114, 112, 6), rgb(110, 170, 80)});
        return galleryLevelButton(rgb(150, 80, 20), rgb(250, 190, 110), motif);
    });
    add("gallery_level_ups_and_downs.png", 128, 128, [] {
        return galleryLevelButton(rgb(60, 40, 110), rgb(150, 120, 220),
                                  {{bar(22, 90, 46, 40, 8), kWhiteLine},
                                   {bar(46, 40, 72, 90, 8), kWhiteLine},
                                   {bar(72, 90, 96, 44, 8), kWhiteLine},
                                   {triangle(86, 38, 110, 34, 102, 58), kWhiteLine}});
    });
    add("gallery_level_pantry.png", 128, 128, [] {
        const Rgba glass = rgb(240, 240, 250, 220);
        return galleryLevelButton(rgb(110, 60, 20), rgb(220, 160, 90),
                                  {{roundedBox(16, 96, 112, 104, 2), kDarkWood},
                                   {roundedBox(28, 44, 62, 96, 6), glass},
                                   {roundedBox(30, 60, 60, 94, 5), rgb(230, 120, 60)},
                                   {roundedBox(26, 36, 64, 46, 3), rgb(200, 60, 50)},
                                   {roundedBox(70, 58, 102, 96, 6), glass},
                                   {roundedBox(72, 70, 100, 94, 5), rgb(150, 60, 120)},
                                   {roundedBox(68, 50, 104, 60, 3), rgb(60, 120, 60)}});
    });
    add("gallery_level_mining_laser.png", 128, 128, [] {
        return galleryLevelButton(rgb(40, 40, 50), rgb(90, 95, 110),
                                  {{bar(40, 88, 112, 40, 8), rgb(255, 60, 60)},
                                   {bar(40, 88, 112, 40, 3), rgb(255, 220, 220)},
                                   {roundedBox(14, 76, 50, 104, 6), rgb(200, 200, 210)},
                                   {disc(44, 84, 8), rgb(255, 90, 90)},
                                   {star(112, 40, 14, 6), rgb(255, 230, 120)}});
    });
    // The second character's challenges.
    add(
        "vexley_challenge_poster_0.png", 320, 224, [] { return poster(rgb(250, 240, 215)); }, 2.0f);
    add(
        "vexley_challenge_poster_1.png", 320, 224, [] { return poster(rgb(235, 245, 250)); }, 2.0f);
    // The band behind a page's title and behind its status line, on either
    // poster: the text stands on it in white.
    add(
        "vexley_challenge_band.png", 256, 36,
        [] {
            return Layers{{roundedBox(0, 0, 256, 36, 10), rgb(40, 100, 80)},
                          {roundedBox(3, 3, 253, 33, 8), rgb(70, 150, 110)},
                          {roundedBox(8, 5, 248, 11, 3), rgb(255, 255, 255, 50)}};
        },
        2.0f);
    add("Vexley_Level_Icon_0_Ducks.png", 128, 128, [] { return ratingIcon(0); });
    add("Vexley_Level_Icon_1_Duck.png", 128, 128, [] { return ratingIcon(1); });
    add("Vexley_Level_Icon_2_Ducks.png", 128, 128, [] { return ratingIcon(2); });
    add("Vexley_Level_Icon_3_Ducks.png", 128, 128, [] { return ratingIcon(3); });
    add("vexley_badge_challenge_locked.png", 64, 64, [] {
        return Layers{{disc(32, 32, 30), rgb(90, 90, 100)},
                      {roundedBox(20, 30, 44, 50, 3), rgb(50, 50, 60)},
                      {arc(32, 30, 7, 11, 3.14159f, 6.28318f), rgb(50, 50, 60)}};
    });
    add("vexley_badge_challenge_open.png", 64, 64, [] {
        return Layers{{disc(32, 32, 30), rgb(200, 150, 30)}, {star(32, 33, 22, 10), rgb(255, 230, 90)}};
    });
    add("vexley_check.png", 64, 64, [] {
        return Layers{{bar(14, 34, 28, 48, 8), rgb(40, 170, 60)}, {bar(28, 48, 52, 16, 8), rgb(40, 170, 60)}};
    });
    // The food pyramid: each item and its outline, the rows' shelves, the
    // group names' banner and three crumbs.
    for (const Food& food : kFoods)
    {
        add(std::string(food.name) + ".png", 64, 64, food.shapes, 1.75f);
        add(
            std::string(food.name) + "_outline.png", 64, 64, [shapes = food.shapes] { return outlined(shapes()); },
            1.75f);
    }
    add("food_row_0.png", 256, 96, [] { return panel(256, 96, 16, 5, rgb(120, 80, 40), rgb(250, 230, 190)); });
    add("food_row_1.png", 256, 96, [] { return panel(256, 96, 16, 5, rgb(120, 80, 40), rgb(235, 245, 210)); });
    add("food_shelf.png", 256, 16, [] {
        return Layers{{roundedBox(0, 2, 256, 14, 4), kWood}, {roundedBox(0, 2, 256, 6, 2), rgb(190, 140, 80)}};
    });
    add("food_table.png", 256, 64, [] {
        return Layers{{roundedBox(0, 0, 256, 20, 6), kWood},
                      {roundedBox(20, 20, 36, 64, 3), kDarkWood},
                      {roundedBox(220, 20, 236, 64, 3), kDarkWood}};
    });
    const Rgba crumbs[3] = {rgb(230, 180, 90), rgb(120, 190, 90), rgb(230, 110, 90)};
    for (int k = 0; k < 3; ++k)
    {
        add("food_crumb_" + std::to_string(k) + ".png", 32, 32, [c = crumbs[k], k] {
            return Layers{{disc(16, 16, 6.0f + 2.0f * static_cast<float>(k)), c},
                          {disc(13, 13, 2), rgb(255, 255, 255, 160)}};
        });
    }
    return images;
}

} // namespace UiGen
