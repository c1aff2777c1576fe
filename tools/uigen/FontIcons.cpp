// The icons the game's fonts show inline in texts, drawn at the two text
// sizes the fonts use (34 and 22 pixels high), and the placeholder picture.
// Each is painted in a box of exactly the glyph's size, so the glyph's
// rectangle is the whole file.

#include "UiImages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace UiGen
{

using namespace KestovarTools;

namespace
{

const Rgba kWhite = rgb(255, 255, 255);

// A ring from `from` to `to` radians clockwise from the top, where `to` may go
// past a full turn (the stroke then crosses the top).
Shape turn(float cx, float cy, float inner, float outer, float from, float to)
{
    if (to <= 2.0f * PI)
        return arc(cx, cy, inner, outer, from, to);
    const Shape first = arc(cx, cy, inner, outer, from, 2.0f * PI);
    const Shape second = arc(cx, cy, inner, outer, 0.0f, to - 2.0f * PI);
    return [first, second](float x, float y) { return first(x, y) || second(x, y); };
}
const Rgba kInk = rgb(30, 30, 40);

// A duck's profile filling a w x h box, facing right.
std::vector<Layer> duck(float w, float h, Rgba body)
{
    const float s = std::min(h / 34.0f, w / 39.0f);
    const float x = (w - 39.0f * s) / 2.0f;
    const float y = h - 34.0f * s;
    return {{ellipse(x + 17 * s, y + 24 * s, 15 * s, 9 * s), body},
            {disc(x + 26 * s, y + 11 * s, 8 * s), body},
            {triangle(x + 32 * s, y + 9 * s, x + 39 * s, y + 13 * s, x + 32 * s, y + 15 * s), rgb(240, 120, 30)},
            {disc(x + 28 * s, y + 9 * s, 1.8f * s), kInk}};
}

// A seashell, the collectibles' mark.
std::vector<Layer> shell(float w, float h)
{
    std::vector<Layer> l{{ellipse(w / 2, h * 0.55f, w * 0.48f, h * 0.4f), rgb(240, 150, 170)}};
    for (int i = -2; i <= 2; ++i)
        l.push_back(
            {bar(w / 2, h * 0.92f, w / 2 + w * 0.2f * i, h * 0.22f, std::max(1.0f, h / 17)), rgb(255, 255, 255, 150)});
    return l;
}

// An apple, the food's mark.
std::vector<Layer> apple(float w, float h)
{
    return {{disc(w / 2, h * 0.6f, std::min(w, h) * 0.42f), rgb(220, 40, 40)},
            {bar(w / 2, h * 0.28f, w * 0.58f, h * 0.05f, std::max(1.5f, w / 12)), rgb(90, 60, 30)},
            {ellipse(w * 0.7f, h * 0.15f, w * 0.15f, h * 0.07f), rgb(80, 170, 60)}};
}

// A gear in a 60 x 60 box (the settings' mark).
std::vector<Layer> gear()
{
    std::vector<Layer> l;
    for (int i = 0; i < 8; ++i)
    {
        const float a = static_cast<float>(i) * PI / 4.0f;
        l.push_back({bar(30 + 14 * std::sin(a), 30 - 14 * std::cos(a), 30 + 27 * std::sin(a), 30 - 27 * std::cos(a), 9),
                     kWhite});
    }
    l.push_back({disc(30, 30, 20), kWhite});
    l.push_back({disc(30, 30, 8), rgb(110, 110, 120)});
    return l;
}

// A world (the language's mark) in a 42 x 42 box.
std::vector<Layer> globe()
{
    return {{disc(21, 21, 20), rgb(50, 120, 210)},
            {ellipse(15, 15, 8, 6), rgb(90, 180, 80)},
            {ellipse(27, 28, 7, 8), rgb(90, 180, 80)},
            {arc(21, 21, 18, 20, 0.0f, 2.0f * PI), kWhite},
            {bar(2, 21, 40, 21, 1.5f), rgb(255, 255, 255, 160)},
            {bar(21, 2, 21, 40, 1.5f), rgb(255, 255, 255, 160)}};
}

// More games: three dots in a ring, in a 60 x 60 box.
std::vector<Layer> more()
{
    return {{disc(30, 30, 27), kWhite},
            {disc(30, 30, 22), rgb(60, 140, 220)},
            {disc(18, 30, 4.5f), kWhite},
            {disc(30, 30, 4.5f), kWhite},
            {disc(42, 30, 4.5f), kWhite}};
}

// A speech bubble, the micro-blog's mark, in a w x h box; outlined adds a
// dark rim under it for the outlined font.
std::vector<Layer> bubbleMark(float w, float h, bool outlined)
{
    const float s = h / 36.0f;
    const auto shapes = [&](float grow) {
        return std::vector<Shape>{ellipse(w / 2, 15 * s, 20 * s + grow, 13 * s + grow),
                                  triangle(w / 2 - 10 * s - grow, 22 * s, w / 2 - 2 * s + grow, 24 * s,
                                           w / 2 - 14 * s - grow, 34 * s + grow)};
    };
    std::vector<Layer> l;
    if (outlined)
    {
        for (const Shape& shape : shapes(2.0f * s))
            l.push_back({shape, kInk});
    }
    for (const Shape& shape : shapes(0.0f))
        l.push_back({shape, kWhite});
    return l;
}

// The social network's mark: two people on a blue tile, in a square box.
std::vector<Layer> socialMark(float size)
{
    const float u = size / 36.0f;
    return {{roundedBox(0, 0, size, size, 6 * u), rgb(60, 90, 170)},
            {disc(13 * u, 13 * u, 5 * u), rgb(200, 215, 245)},
            {ellipse(13 * u, 28 * u, 8 * u, 7 * u), rgb(200, 215, 245)},
            {disc(23 * u, 14 * u, 5.5f * u), kWhite},
            {ellipse(23 * u, 29 * u, 9 * u, 7.5f * u), kWhite},
            {roundedBox(0, 31 * u, size, size, 0), rgb(60, 90, 170)}};
}

// Currency signs in white, each in its glyph box.
std::vector<Layer> dollar(float w, float h)
{
    const float t = std::max(2.0f, w / 6);
    return {{turn(w / 2, h * 0.34f, w * 0.28f - t / 2, w * 0.28f + t / 2, 3.14f, 7.48f), kWhite},
            {turn(w / 2, h * 0.66f, w * 0.28f - t / 2, w * 0.28f + t / 2, 0.0f, 4.34f), kWhite},
            {bar(w / 2, h * 0.04f, w / 2, h * 0.96f, t * 0.7f), kWhite}};
}

std::vector<Layer> euro(float w, float h)
{
    const float t = std::max(2.0f, w / 7);
    return {{turn(w * 0.58f, h / 2, h * 0.38f - t / 2, h * 0.38f + t / 2, 2.24f, 7.18f), kWhite},
            {bar(w * 0.05f, h * 0.43f, w * 0.68f, h * 0.43f, t * 0.7f), kWhite},
            {bar(w * 0.05f, h * 0.58f, w * 0.62f, h * 0.58f, t * 0.7f), kWhite}};
}

std::vector<Layer> yen(float w, float h)
{
    const float t = std::max(2.0f, w / 7);
    return {{bar(w * 0.1f, h * 0.05f, w / 2, h * 0.5f, t), kWhite},
            {bar(w * 0.9f, h * 0.05f, w / 2, h * 0.5f, t), kWhite},
            {bar(w / 2, h * 0.5f, w / 2, h * 0.97f, t), kWhite},
            {bar(w * 0.2f, h * 0.6f, w * 0.8f, h * 0.6f, t * 0.7f), kWhite},
            {bar(w * 0.2f, h * 0.77f, w * 0.8f, h * 0.77f, t * 0.7f), kWhite}};
}

std::vector<Layer> pound(float w, float h)
{
    const float t = std::max(2.0f, w / 6);
    return {{turn(w * 0.62f, h * 0.3f, w * 0.28f - t / 2, w * 0.28f + t / 2, 4.71f, 8.28f), kWhite},
            {bar(w * 0.34f, h * 0.3f, w * 0.34f, h * 0.9f, t), kWhite},
            {bar(w * 0.1f, h * 0.55f, w * 0.7f, h * 0.55f, t * 0.7f), kWhite},
            {bar(w * 0.1f, h * 0.92f, w * 0.92f, h * 0.92f, t), kWhite}};
}

// The copyright sign: a ring around a "C".
std::vector<Layer> copyright(float w, float h)
{
    const float r = std::min(w, h) / 2;
    return {{arc(w / 2, h / 2, r - 2.5f, r - 0.5f, 0.0f, 2.0f * PI), kWhite},
            {turn(w / 2, h / 2, r * 0.4f, r * 0.4f + 2.5f, 2.4f, 7.0f), kWhite}};
}

} // namespace

std::vector<Image> fontIconImages()
{
    std::vector<Image> images;
    const auto add = [&images](std::string name, int w, int h, std::function<std::vector<Layer>()> layers) {
        images.push_back({std::move(name), w, h, std::move(layers)});
    };
    // name stem, text size -> box: the large and the small icon of each duck.
    const struct
    {
        const char* large;
        const char* small;
        int largeWidth, smallWidth;
        Rgba body;
    } ducks[] = {
        {"duck-34.png", "duck-22.png", 39, 27, rgb(250, 210, 40)},
        {"vexley_duck-34.png", "vexley_duck-22.png", 39, 27, rgb(120, 200, 90)},
        {"mystery_duck-34.png", "mystery_duck-22.png", 28, 18, rgb(170, 110, 220)},
        {"Ducks2_boltwick_34.png", "Ducks2_boltwick_22.png", 39, 27, rgb(170, 170, 185)},
    };
    for (const auto& d : ducks)
    {
        add(d.large, d.largeWidth, 34, [d] { return duck(static_cast<float>(d.largeWidth), 34, d.body); });
        add(d.small, d.smallWidth, 22, [d] { return duck(static_cast<float>(d.smallWidth), 22, d.body); });
    }
    add("collectible-34.png", 24, 34, [] { return shell(24, 34); });
    add("collectible-22.png", 15, 22, [] { return shell(15, 22); });
    add("food-34.png", 28, 34, [] { return apple(28, 34); });
    add("food-22.png", 18, 22, [] { return apple(18, 22); });
    add("gear-34.png", 60, 60, gear);
    add("more_norvane-34.png", 60, 60, more);
    add("globe-34.png", 42, 42, globe);
    add("twitter_char_white.png", 50, 36, [] { return bubbleMark(50, 36, false); });
    add("twitter_char_white-22.png", 40, 29, [] { return bubbleMark(40, 29, false); });
    add("twitter_char_white_outlined.png", 50, 36, [] { return bubbleMark(50, 36, true); });
    add("twitter_char_white_outlined-22.png", 40, 29, [] { return bubbleMark(40, 29, true); });
    add("facebook_char.png", 36, 36, [] { return socialMark(36); });
    add("facebook_char-22.png", 29, 29, [] { return socialMark(29); });
    add("currency_dollar-34.png", 18, 26, [] { return dollar(18, 26); });
    add("currency_dollar-22.png", 14, 20, [] { return dollar(14, 20); });
    add("currency_euro-34.png", 22, 27, [] { return euro(22, 27); });
    add("currency_euro-22.png", 19, 22, [] { return euro(19, 22); });
    add("currency_yen-34.png", 22, 27, [] { return yen(22, 27); });
    add("currency_yen-22.png", 16, 20, [] { return yen(16, 20); });
    add("currency_pound-34.png", 19, 27, [] { return pound(19, 27); });
    add("currency_pound-22.png", 14, 20, [] { return pound(14, 20); });
    add("circle-c.png", 29, 28, [] { return copyright(29, 28); });
    return images;
}

Image placeholderImage()
{
    return {
        "NO_TEX.png", 32, 32, [] {
            std::vector<Layer> l{{roundedBox(0, 0, 32, 32, 0), rgb(20, 20, 20)}};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if ((x + y) % 2 == 0)
                        l.push_back({roundedBox(8.0f * x, 8.0f * y, 8.0f * x + 8, 8.0f * y + 8, 0), rgb(255, 0, 255)});
            return l;
        }};
}

} // namespace UiGen
