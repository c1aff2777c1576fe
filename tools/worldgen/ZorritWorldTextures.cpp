// The sibling world's own textures: the three material outlines, the
// material fills and rock backdrops (PVR version 2 files with 4-bit PVRTC
// data, which the engine reads and decodes where the driver cannot; the
// phone's here, the larger screens' painted by the build), the orb
// transition's pieces and the wind ribbon.

#include "WorldEffects.h"

#include "Pvrtc.h"
#include "ShapePaint.h"
#include "ZorritGround.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;

// The ground pictures are painted this large and halved for the smaller
// screens.
constexpr int kPaintedSide = 2048;

struct Size
{
    const char* tag; // the file tag of the screens the size is for
    int side;
};

// Writes `picture` (painted at kPaintedSide) as `name` at each of the sizes,
// largest first, halving it on the way down.
bool writeSizes(const std::string& folder, const std::string& name, RgbPicture picture, const std::vector<Size>& sizes)
{
    for (const Size& size : sizes)
    {
        while (picture.side > size.side)
        {
            picture = halved(picture);
        }
        const std::string path = folder + "/" + name + size.tag + ".pvr";
        if (!writePvr4(path, size.side, encodePvrtc4(picture)))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    return true;
}

// The ground at the sizes asked: the three fills (dirt, stone, ice) and the
// rock backdrop with the brighter twin the fluids show. One copy of each
// spans a level's widest grid, about the screen's width, so a size is at
// least the widest screen of its tag's pixels.
bool writeGround(const std::string& folder, const std::vector<Size>& sizes)
{
    const RgbPicture wall = paintRockBackdrop(kPaintedSide);
    return writeSizes(folder, "materials_dirt", paintDirt(kPaintedSide), sizes) &&
           writeSizes(folder, "materials_stone_small", paintStone(kPaintedSide), sizes) &&
           writeSizes(folder, "materials_ice", paintIce(kPaintedSide), sizes) &&
           writeSizes(folder, "materials_rock_backdrop", wall, sizes) &&
           writeSizes(folder, "materials_rock_backdrop-bright", brightRock(wall), sizes);
}

// An orb half: a dome with a rim and a lit band, the flat side down (top)
// or up (bottom).
std::vector<Layer> orbHalf(bool top)
{
    const float y = top ? 40.0f : 24.0f;
    const Shape half = [top](float x, float py) {
        const float dx = x - 32.0f;
        const float dy = py - (top ? 40.0f : 24.0f);
        return dx * dx + dy * dy <= 30.0f * 30.0f && (top ? py <= 40.0f : py >= 24.0f);
    };
    const Shape inner = [top](float x, float py) {
        const float dx = x - 32.0f;
        const float dy = py - (top ? 40.0f : 24.0f);
        return dx * dx + dy * dy <= 25.0f * 25.0f && (top ? py <= 38.0f : py >= 26.0f);
    };
    return {{half, rgb(40, 60, 90)},
            {inner, rgb(70, 130, 190)},
            {ellipse(26, top ? y - 14 : y + 10, 10, 5), rgb(200, 230, 255, 170)}};
}

} // namespace

bool paintZorritWorldTextures(const std::string& folder)
{
    struct Outline
    {
        const char* name;
        Rgba colour;
    };
    const Outline outlines[] = {{"material_outline_dirt.png", rgb(92, 64, 36)},
                                {"material_outline_rock.png", rgb(58, 58, 66)},
                                {"material_outline_ice.png", rgb(175, 228, 248)}};
    for (const Outline& o : outlines)
    {
        const std::string path = folder + "/" + o.name;
        if (!paint(path, 16, 16, {{roundedBox(0, 0, 16, 16, 0), o.colour}}))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }

    // The ground for the phone; the larger screens' is painted at build
    // time (paintZorritLargeTextures).
    if (!writeGround(folder, {{"", 512}}))
    {
        return false;
    }

    struct Piece
    {
        const char* name;
        int width;
        int height;
        std::vector<Layer> layers;
    };
    const Piece pieces[] = {
        {"ui_orb_top.png", 64, 64, orbHalf(true)},
        {"ui_orb_bottom.png", 64, 64, orbHalf(false)},
        {"ui_orb_icon_secret.png",
         42,
         50,
         {{disc(21, 25, 19), rgb(250, 210, 80)},
          {disc(21, 25, 13), rgb(255, 245, 200)},
          {star(21, 25, 10, 4), rgb(230, 150, 30)}}},
        {"ui_orb_arm.png",
         104,
         22,
         {{roundedBox(0, 4, 104, 18, 6), rgb(40, 60, 90)}, {roundedBox(3, 7, 101, 15, 4), rgb(90, 140, 190)}}},
        {"ui_orb_arm_top_2_left.png",
         80,
         11,
         {{roundedBox(0, 0, 80, 11, 4), rgb(40, 60, 90)}, {roundedBox(2, 2, 78, 7, 3), rgb(110, 160, 205)}}},
        {"ui_orb_arm_bottom_2_left.png",
         80,
         11,
         {{roundedBox(0, 0, 80, 11, 4), rgb(40, 60, 90)}, {roundedBox(2, 4, 78, 9, 3), rgb(80, 125, 175)}}},
        {"particle_wind_ribbon_4.png",
         64,
         16,
         {{roundedBox(0, 5, 64, 11, 3), rgb(255, 255, 255, 90)},
          {roundedBox(0, 7, 64, 9, 1), rgb(255, 255, 255, 200)}}},
    };
    for (const Piece& p : pieces)
    {
        const std::string path = folder + "/" + p.name;
        if (!paint(path, p.width, p.height, p.layers))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    return true;
}

bool paintZorritLargeTextures(const std::string& folder)
{
    // The high-resolution tablet's 1536 pixels ("-TabHD"), the
    // high-resolution phone's 640 and the tablet's 768 ("-HD").
    return writeGround(folder, {{"-TabHD", 2048}, {"-HD", 1024}});
}
