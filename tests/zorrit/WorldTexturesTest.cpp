// The sibling world's tool-made textures as the engine reads them: the fills
// and backdrops are PVR version 2 files of 4-bit PVRTC data that decode to
// opaque pictures in their colour ranges, and the outlines, orb pieces and
// wind ribbon are there.

#include "Graphics/Textures/PVRTCDecoder.h"
#include "Graphics/Textures/TextureFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(ZorritWorldTextures, FillsAndBackdropsArePvrFilesTheEngineDecodes)
{
    struct Case
    {
        const char* name;
        int darkest; // lowest red, green or blue the tool paints (5-bit steps)
        int brightest;
    };
    const Case cases[] = {{"materials_dirt.pvr", 40, 150},
                          {"materials_rock.pvr", 82, 134},
                          {"materials_ice.pvr", 150, 252},
                          {"materials_rock_backdrop.pvr", 24, 62},
                          {"materials_rock_backdrop-bright.pvr", 64, 130}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = readFile(kFolder + c.name);
        uint32_t width = 0, height = 0, format = 0, dataSize = 0;
        const char* whyNot = nullptr;
        const uint8_t* data = Kestovar::loadPVR(bytes.data(), bytes.size(), width, height, format, dataSize, &whyNot);
        ASSERT_NE(data, nullptr) << whyNot;
        EXPECT_EQ(width, 128u);
        EXPECT_EQ(height, 128u);
        EXPECT_EQ(format, Kestovar::kGLCompressedRGB_PVRTC_4BPP);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(Kestovar::decodePVRTC(data, bytes.size() - Kestovar::kPVRHeaderSize, width, height, format, rgba));
        ASSERT_EQ(rgba.size(), size_t(width) * height * 4);
        int low = 255;
        int high = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
        {
            EXPECT_EQ(rgba[i + 3], 255);
            low = std::min({low, int(rgba[i]), int(rgba[i + 1]), int(rgba[i + 2])});
            high = std::max({high, int(rgba[i]), int(rgba[i + 1]), int(rgba[i + 2])});
        }
        EXPECT_GE(low, c.darkest - 9);
        EXPECT_LE(high, c.brightest + 9);
        EXPECT_GT(high, low); // not one flat colour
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
