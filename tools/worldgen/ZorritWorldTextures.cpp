// The sibling world's own textures: the three material outlines, the
// material fills and rock backdrops (PVR version 2 files with 4-bit PVRTC
// data, which the engine reads and decodes where the driver cannot), the
// orb transition's pieces and the wind ribbon.

#include "WorldEffects.h"

#include "Pvrtc.h"
#include "ShapePaint.h"
#include "ZorritBackdrop.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;

// A value from 0 to 1 that varies smoothly over the blocks and repeats
// across the texture's edges (so the fill tiles).
float noise(uint32_t x, uint32_t y, uint32_t side, int seed)
{
    const float tau = 6.2831853f;
    const float u = float(x) / float(side);
    const float v = float(y) / float(side);
    const float s = float(seed);
    return 0.5f + 0.22f * std::sin(tau * (2.0f * u + s * 0.37f)) * std::cos(tau * (3.0f * v + s * 0.11f)) +
           0.15f * std::sin(tau * (5.0f * u + 4.0f * v + s)) + 0.08f * std::cos(tau * (9.0f * u - 7.0f * v));
}

// A side x side opaque PVRTC image (4 bits per pixel) whose block colours
// run between two colours by the noise; both end points of a block are its
// colour and every pixel's weight is 0, so the decoder's blend of the
// neighbouring blocks gives a soft, seamless texture.
bool writePVR(const std::string& path, uint32_t side, Rgba dark, Rgba light, int seed)
{
    const uint32_t blocks = side / 4;
    std::vector<uint8_t> data(size_t(blocks) * blocks * 8, 0);
    for (uint32_t by = 0; by < blocks; ++by)
    {
        for (uint32_t bx = 0; bx < blocks; ++bx)
        {
            float t = noise(bx, by, blocks, seed);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const auto channel = [t](float a, float b) { return uint32_t(std::lround((a + (b - a) * t) * 31.0f)); };
            const uint32_t r = channel(dark.r, light.r);
            const uint32_t g = channel(dark.g, light.g);
            const uint32_t b = channel(dark.b, light.b);
            // Colour B opaque R5 G5 B5 in the upper half, colour A opaque
            // R5 G5 B4 in the lower half, mode bit clear; every weight 0.
            const uint32_t colourB = 0x8000u | (r << 10) | (g << 5) | b;
            const uint32_t colourA = 0x8000u | (r << 10) | (g << 5) | ((b >> 1) << 1);
            const uint32_t word = (colourB << 16) | colourA;
            const size_t at = size_t(pvrtcBlockIndex(blocks, blocks, bx, by)) * 8;
            for (int i = 0; i < 4; ++i)
            {
                data[at + 4 + size_t(i)] = uint8_t(word >> (8 * i));
            }
        }
    }
    return writePvr4(path, int(side), data);
}

// The rock backdrop and its bright twin for the screens of one file tag:
// one copy spans a level's widest grid, about the screen's width, so `side`
// is at least the widest such screen's pixels.
bool writeRockBackdrops(const std::string& folder, const std::string& tag, int side)
{
    const auto write = [side](const std::string& path, const RgbPicture& picture) {
        if (!writePvr4(path, side, encodePvrtc4(picture)))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    };
    const RgbPicture wall = paintRockBackdrop(side);
    const std::string name = folder + "/materials_rock_backdrop";
    return write(name + tag + ".pvr", wall) && write(name + "-bright" + tag + ".pvr", brightRock(wall));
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

    struct Fill
    {
        const char* name;
        Rgba dark;
        Rgba light;
    };
    const Fill fills[] = {{"materials_dirt.pvr", rgb(105, 72, 40), rgb(150, 108, 62)},
                          {"materials_rock.pvr", rgb(82, 82, 90), rgb(128, 126, 134)},
                          {"materials_ice.pvr", rgb(150, 205, 235), rgb(215, 240, 252)}};
    int seed = 1;
    for (const Fill& f : fills)
    {
        const std::string path = folder + "/" + f.name;
        if (!writePVR(path, 128, f.dark, f.light, seed++))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }

    // The rock backdrops for the phone; the larger screens' are painted at
    // build time (paintZorritLargeTextures).
    if (!writeRockBackdrops(folder, "", 512))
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
    // The high-resolution phone's 640 pixels and the tablet's 768 ("-HD"),
    // the high-resolution tablet's 1536 ("-TabHD").
    return writeRockBackdrops(folder, "-HD", 1024) && writeRockBackdrops(folder, "-TabHD", 2048);
}
