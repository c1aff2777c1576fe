// Makes the art of the storyline hub from
// plain shapes: each storyline's tile picture and title banner (a ribbon
// lettered with the story's name in a free bold font), the tile's frame and
// panel, the lock, the alert and play buttons, the swaying backdrops, the
// title bar and its ornaments, the secret button and the drifting particle.
// The same files come out on every run.
//
//   hubgen --content content [--font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf]
//
// Textures go to <content>/Textures, the sibling game's tile banner to
// <content>/Zorrit/Textures.

#include "Lettering.h"
#include "PngWriter.h"
#include "ShapePaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;
using Layers = std::vector<Layer>;

constexpr float PI = 3.14159265f;

struct Image
{
    std::string name;
    int width;
    int height;
    std::function<Layers()> layers;
    std::string lettering = {};      // a name lettered over the middle, or none
    std::string folder = "Textures"; // under the content folder
};

struct Storyline
{
    const char* name;
    const char* title; // the story's name on its ribbon (a character's name)
    Rgba sky;
    Rgba ground;
    Rgba accent;
    int kind;
};

// A tile's main picture: a rounded scene in the storyline's colours with its
// emblem in the middle.
Layers mainPicture(const Storyline& s)
{
    Layers l{{roundedBox(0, 0, 256, 192, 28), rgb(30, 40, 60)}, {roundedBox(6, 6, 250, 186, 24), s.sky}};
    l.push_back({ellipse(128, 190, 150, 60), s.ground});
    switch (s.kind)
    {
        case 0:
            l.push_back({disc(128, 96, 36), s.accent});
            l.push_back({triangle(98, 80, 158, 80, 128, 28), s.accent});
            break;
        case 1: l.push_back({star(128, 92, 52, 22), s.accent}); break;
        case 2: l.push_back({ellipse(128, 96, 56, 38), s.accent}); break;
        default:
            l.push_back({roundedBox(84, 56, 172, 136, 16), s.accent});
            l.push_back({disc(108, 90, 9), rgb(255, 255, 255)});
            l.push_back({disc(148, 90, 9), rgb(255, 255, 255)});
            break;
    }
    l.push_back({disc(60, 50, 14), rgb(255, 255, 255, 90)});
    return l;
}

// A title banner: a ribbon with folded ends in the storyline's accent, on a
// 256 x 64 picture times k.
Layers titleBanner(const Storyline& s, float k = 1.0f)
{
    return {{triangle(0, 16 * k, 40 * k, 16 * k, 20 * k, 40 * k), s.ground},
            {triangle(0, 48 * k, 40 * k, 48 * k, 20 * k, 24 * k), s.ground},
            {triangle(256 * k, 16 * k, 216 * k, 16 * k, 236 * k, 40 * k), s.ground},
            {triangle(256 * k, 48 * k, 216 * k, 48 * k, 236 * k, 24 * k), s.ground},
            {roundedBox(24 * k, 4 * k, 232 * k, 60 * k, 12 * k), s.accent},
            {roundedBox(32 * k, 10 * k, 224 * k, 22 * k, 6 * k), rgb(255, 255, 255, 70)},
            {roundedBox(24 * k, 52 * k, 232 * k, 60 * k, 4 * k), rgb(0, 0, 0, 50)}};
}

std::vector<Image> textures()
{
    std::vector<Image> images;
    auto add = [&images](std::string name, int w, int h, std::function<Layers()> f) {
        images.push_back({std::move(name), w, h, std::move(f), {}});
    };

    const Storyline storylines[] = {
        {"tobbel", "Tobbel", rgb(120, 190, 250), rgb(120, 80, 50), rgb(60, 140, 240), 0},
        {"vexley", "Vexley", rgb(170, 230, 170), rgb(70, 110, 60), rgb(90, 200, 90), 1},
        {"mystery", "Mystery", rgb(150, 120, 220), rgb(60, 40, 90), rgb(220, 200, 255), 2},
        {"zorrit", "Zorrit", rgb(250, 200, 140), rgb(110, 70, 40), rgb(240, 120, 40), 3},
    };
    for (const Storyline& s : storylines)
    {
        add(std::string("hub_main_") + s.name + ".png", 256, 192, [s] { return mainPicture(s); });
        add(std::string("hub_title_") + s.name + ".png", 256, 64, [s] { return titleBanner(s); });
        images.back().lettering = s.title;
    }
    // The sibling game's own hub tile: a gold ribbon with the hero's name,
    // drawn at twice the size for the high-resolution screens.
    const Storyline sibling{"sibling", "Zorrit", rgb(250, 200, 140), rgb(150, 105, 30), rgb(232, 192, 80), 3};
    add("hub_title.png", 512, 128, [sibling] { return titleBanner(sibling, 2.0f); });
    images.back().lettering = sibling.title;
    images.back().folder = "Zorrit/Textures";
    add("hub_frame.png", 256, 192, [] {
        const Rgba edge = rgb(240, 220, 160);
        return Layers{{bar(14, 7, 242, 7, 14), edge},
                      {bar(14, 185, 242, 185, 14), edge},
                      {bar(7, 14, 7, 178, 14), edge},
                      {bar(249, 14, 249, 178, 14), edge}};
    });
    add("hub_panel.png", 256, 128, [] { return panel(256, 128, 24, 6, rgb(20, 60, 100), rgb(40, 100, 160, 220)); });
    add("hub_lock.png", 128, 128, [] {
        return Layers{{arc(64, 48, 18, 28, -PI, 0), rgb(70, 75, 85)},
                      {roundedBox(28, 48, 100, 112, 10), rgb(70, 75, 85)},
                      {disc(64, 72, 9), rgb(170, 175, 185)},
                      {bar(64, 76, 64, 96, 6), rgb(170, 175, 185)}};
    });
    add("hub_alert.png", 64, 64, [] {
        return Layers{{disc(32, 32, 30), rgb(220, 40, 50)},
                      {disc(32, 32, 25), rgb(250, 80, 80)},
                      {bar(32, 14, 32, 38, 7), rgb(255, 255, 255)},
                      {disc(32, 49, 4.5f), rgb(255, 255, 255)}};
    });
    // Shown some 230 x 58 pixels at phone-hd.
    add("hub_play.png", 240, 80, [] { return panel(240, 80, 35, 6, rgb(30, 110, 40), rgb(80, 190, 80)); });
    add("hub_backdrop_back.png", 256, 256, [] {
        Layers l{{roundedBox(0, 0, 256, 256, 0), rgb(20, 70, 120)}};
        for (int i = 0; i < 6; ++i)
        {
            const float y = 20.0f + 42.0f * static_cast<float>(i);
            l.push_back({bar(0, y, 256, y + 10, 6), rgb(30, 90, 150)});
        }
        return l;
    });
    add("hub_backdrop_front.png", 256, 128, [] {
        Layers l;
        for (int i = 0; i < 8; ++i)
        {
            const float x = 16.0f + 32.0f * static_cast<float>(i);
            l.push_back({ellipse(x, 128, 14, 60 + 10 * (i % 3)), rgb(40, 130, 90, 200)});
        }
        return l;
    });
    add("hub_title_bar.png", 256, 64, [] { return panel(256, 64, 20, 5, rgb(120, 80, 30), rgb(230, 180, 80)); });
    add("hub_ornament.png", 64, 64, [] { return Layers{{star(32, 32, 30, 13), rgb(250, 210, 60)}}; });
    add("hub_secret.png", 64, 64, [] {
        return Layers{{ellipse(32, 36, 22, 16), rgb(250, 220, 30)},
                      {disc(46, 22, 11), rgb(250, 220, 30)},
                      {triangle(54, 20, 64, 24, 54, 28), rgb(240, 130, 20)},
                      {disc(48, 19, 2.5f), rgb(20, 20, 20)}};
    });
    add("ZQJ_UI_particle.png", 32, 32, [] { return softGlow(16, 16, 15, rgb(255, 255, 255), 5); });
    return images;
}

} // namespace

// The ribbon's lettering: white letters with a dark border inside the
// ribbon's middle, laid over the painted ribbon (its sizes are those of a
// 64-pixel-high ribbon, scaled with it).
bool paintLettered(const std::string& path, const Image& image, const std::string& font)
{
    std::vector<uint8_t> rgba = paintPixels(image.width, image.height, image.layers());
    const int k = image.height / 64;
    const int kInset = 36 * k; // the ribbon's folded ends
    Lettering style{image.name, image.lettering, image.width - 2 * kInset, image.height, 34 * k, 3 * k};
    style.flatFill = true;
    style.fill = rgb(255, 255, 255);
    const Picture letters = letteredLogo(font, style);
    if (letters.rgba.empty())
    {
        return false;
    }
    for (int y = 0; y < letters.height; ++y)
    {
        for (int x = 0; x < letters.width; ++x)
        {
            const uint8_t* top = &letters.rgba[(static_cast<std::size_t>(y) * letters.width + x) * 4];
            uint8_t* under = &rgba[(static_cast<std::size_t>(y) * image.width + x + kInset) * 4];
            const float a = top[3] / 255.0f;
            const float b = under[3] / 255.0f;
            const float out = a + b * (1.0f - a);
            for (int c = 0; c < 3; ++c)
            {
                const float v = out > 0.0f ? (top[c] * a + under[c] * b * (1.0f - a)) / out : 0.0f;
                under[c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
            under[3] = static_cast<uint8_t>(std::lround(out * 255.0f));
        }
    }
    return writePngRgba(path, image.width, image.height, rgba);
}

int main(int argc, char** argv)
{
    std::string content;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--content")
        {
            content = argv[i + 1];
        }
        else if (std::string(argv[i]) == "--font")
        {
            font = argv[i + 1];
        }
    }
    if (content.empty())
    {
        std::fprintf(stderr, "usage: hubgen --content <folder> [--font FILE]\n");
        return 2;
    }
    for (const Image& image : textures())
    {
        const std::string path = content + "/" + image.folder + "/" + image.name;
        const bool written = image.lettering.empty() ? paint(path, image.width, image.height, image.layers())
                                                     : paintLettered(path, image, font);
        if (!written)
        {
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
