// The sibling world's tool-made textures as the engine reads them: the fills
// and backdrops are PVR version 2 files of 4-bit PVRTC data that decode to
// opaque pictures of their material's colour, made at the phone's size and
// repeating across their edges (the world lays them side by side); and the
// outlines, orb pieces and wind ribbon are there.

#include "Graphics/Textures/PVRTCDecoder.h"
#include "Graphics/Textures/TextureFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const std::string kFolder = std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Textures/";

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ZorritWorldTextures, FillsAndBackdropsArePvrFilesTheEngineDecodesAndTheyRepeat)
{
    struct Case
    {
        const char* name;
        int red, green, blue; // the picture's mean colour
    };
    // Brown dirt, grey stone, pale blue ice, the dark wall and the same wall
    // lit through the water.
    const Case cases[] = {{"materials_dirt.pvr", 121, 85, 48},
                          {"materials_stone_small.pvr", 103, 102, 110},
                          {"materials_ice.pvr", 182, 223, 243},
                          {"materials_rock_backdrop.pvr", 44, 34, 33},
                          {"materials_rock_backdrop-bright.pvr", 102, 84, 87}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = readFile(kFolder + c.name);
        uint32_t width = 0, height = 0, format = 0, dataSize = 0;
        const char* whyNot = nullptr;
        const uint8_t* data = Kestovar::loadPVR(bytes.data(), bytes.size(), width, height, format, dataSize, &whyNot);
        ASSERT_NE(data, nullptr) << whyNot;
        // One copy spans a level's widest grid, the phone's 320 pixels.
        EXPECT_EQ(width, 512u);
        EXPECT_EQ(height, 512u);
        EXPECT_EQ(format, Kestovar::kGLCompressedRGB_PVRTC_4BPP);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(Kestovar::decodePVRTC(data, bytes.size() - Kestovar::kPVRHeaderSize, width, height, format, rgba));
        ASSERT_EQ(rgba.size(), size_t(width) * height * 4);
        const auto at = [&](uint32_t x, uint32_t y, int k) {
            return int(rgba[(size_t(y) * width + x) * 4 + size_t(k)]);
        };
        double sum[3] = {0, 0, 0};
        double inside = 0.0, acrossX = 0.0, acrossY = 0.0;
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                EXPECT_EQ(at(x, y, 3), 255);
                for (int k = 0; k < 3; ++k)
                {
                    sum[k] += at(x, y, k);
                    inside += x + 1 < width ? std::abs(at(x, y, k) - at(x + 1, y, k)) : 0;
                    acrossX += x + 1 == width ? std::abs(at(x, y, k) - at(0, y, k)) : 0;
                    acrossY += y + 1 == height ? std::abs(at(x, y, k) - at(x, 0, k)) : 0;
                }
            }
        }
        const double pixels = double(width) * height;
        EXPECT_NEAR(sum[0] / pixels, c.red, 12.0);
        EXPECT_NEAR(sum[1] / pixels, c.green, 12.0);
        EXPECT_NEAR(sum[2] / pixels, c.blue, 12.0);
        // Across an edge the picture runs on as it does between any two
        // neighbouring pixels: no seam where copies meet.
        const double step = inside / (double(width - 1) * height * 3);
        EXPECT_LE(acrossX / (height * 3.0), 2.0 * step + 1.0);
        EXPECT_LE(acrossY / (width * 3.0), 2.0 * step + 1.0);
    }
}

TEST(ZorritWorldTextures, OutlinesOrbPiecesAndWindRibbonArePresent)
{
    for (const char* name : {"material_outline_dirt.png", "material_outline_rock.png", "material_outline_ice.png",
                             "ui_orb_icon_secret.png", "ui_orb_top.png", "ui_orb_bottom.png", "ui_orb_arm.png",
                             "ui_orb_arm_top_2_left.png", "ui_orb_arm_bottom_2_left.png", "particle_wind_ribbon_4.png"})
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(kFolder + name)) << name;
    }
}

} // namespace
