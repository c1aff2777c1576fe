#include "Graphics/Textures/PVRTCDecoder.h"
#include "Graphics/Textures/TextureFormats.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Kestovar;

namespace
{

// Colour words for one block. Colour A: bit 15 opaque, then R5 G5 B4 in
// bits 14-1; colour B: bit 31 opaque, then R5 G5 B5 in bits 30-16. Bit 0 is the
// modulation mode.
constexpr uint32_t opaqueA(uint32_t r5, uint32_t g5, uint32_t b4)
{
    return 0x8000u | (r5 << 10) | (g5 << 5) | (b4 << 1);
}
constexpr uint32_t opaqueB(uint32_t r5, uint32_t g5, uint32_t b5)
{
    return 0x80000000u | (r5 << 26) | (g5 << 21) | (b5 << 16);
}
// Translucent forms: A3 R4 G4 B3 (A) and A3 R4 G4 B4 (B).
constexpr uint32_t translucentA(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b3)
{
    return (a3 << 12) | (r4 << 8) | (g4 << 4) | (b3 << 1);
}
constexpr uint32_t translucentB(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b4)
{
    return (a3 << 28) | (r4 << 24) | (g4 << 20) | (b4 << 16);
}

struct Block
{
    uint32_t modulation;
    uint32_t colour;
};

// Lays blocks given in raster order out in the file's Morton order.
std::vector<uint8_t> image(uint32_t blocksX, uint32_t blocksY, const std::function<Block(uint32_t, uint32_t)>& at)
{
    std::vector<uint8_t> data(size_t(blocksX) * blocksY * 8);
    for (uint32_t y = 0; y < blocksY; ++y)
    {
        for (uint32_t x = 0; x < blocksX; ++x)
        {
            const Block b = at(x, y);
            uint8_t* p = data.data() + size_t(pvrtcBlockIndex(blocksX, blocksY, x, y)) * 8;
            for (int i = 0; i < 4; ++i)
            {
                p[i] = uint8_t(b.modulation >> (8 * i));
                p[4 + i] = uint8_t(b.colour >> (8 * i));
            }
        }
    }
    return data;
}

std::array<int, 4> pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y)
{
    const uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// 2-bit modulation value v for all 16 pixels of a 4 bpp block.
constexpr uint32_t allPixels(uint32_t v)
{
    uint32_t m = 0;
    for (int i = 0; i < 16; ++i)
    {
        m |= v << (2 * i);
    }
    return m;
}

TEST(PVRTCBlockOrder, IsMortonWithYInTheLowBit)
{
    struct
    {
        uint32_t bx, by, x, y, index;
    } cases[] = {{4, 4, 0, 0, 0},  {4, 4, 0, 1, 1}, {4, 4, 1, 0, 2}, {4, 4, 1, 1, 3}, {4, 4, 0, 2, 4}, {4, 4, 2, 0, 8},
                 {4, 4, 3, 3, 15}, {4, 2, 2, 0, 4}, {4, 2, 3, 1, 7}, {2, 4, 1, 2, 6}, {8, 2, 7, 0, 14}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(pvrtcBlockIndex(c.bx, c.by, c.x, c.y), c.index)
            << c.bx << "x" << c.by << " (" << c.x << "," << c.y << ")";
    }
}

// A uniform 4 bpp image: every block has the same colours and modulation, so
// the colour interpolation is flat and each pixel shows the modulation alone.
struct UniformCase
{
    const char* what;
    uint32_t modulation;
    uint32_t colour;
    uint32_t format;
    std::array<int, 4> expected;
};

void PrintTo(const UniformCase& c, std::ostream* os)
{
    *os << c.what;
}

class PVRTCUniform : public ::testing::TestWithParam<UniformCase>
{
};

TEST_P(PVRTCUniform, DecodesEveryPixelToTheExpectedColour)
{
    const UniformCase& c = GetParam();
    std::vector<uint8_t> data = image(4, 4, [&](uint32_t, uint32_t) { return Block{c.modulation, c.colour}; });
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePVRTC(data.data(), data.size(), 16, 16, c.format, rgba));
    ASSERT_EQ(rgba.size(), 16u * 16u * 4u);
    for (uint32_t y = 0; y < 16; y += 5)
    {
        for (uint32_t x = 0; x < 16; x += 3)
        {
            EXPECT_EQ(pixel(rgba, 16, x, y), c.expected) << c.what << " at " << x << "," << y;
        }
    }
}

constexpr uint32_t kRedBlue = opaqueA(31, 0, 0) | opaqueB(0, 0, 31);

INSTANTIATE_TEST_SUITE_P(
    Cases, PVRTCUniform,
    ::testing::Values(
        UniformCase{"all colour A", allPixels(0), kRedBlue, kGLCompressedRGBA_PVRTC_4BPP, {255, 0, 0, 255}},
        UniformCase{"all colour B", allPixels(3), kRedBlue, kGLCompressedRGBA_PVRTC_4BPP, {0, 0, 255, 255}},
        UniformCase{"three eighths B", allPixels(1), kRedBlue, kGLCompressedRGBA_PVRTC_4BPP, {159, 0, 95, 255}},
        UniformCase{"five eighths B", allPixels(2), kRedBlue, kGLCompressedRGBA_PVRTC_4BPP, {95, 0, 159, 255}},
        UniformCase{
            "punch-through half", allPixels(1), kRedBlue | 1u, kGLCompressedRGBA_PVRTC_4BPP, {127, 0, 127, 255}},
        UniformCase{
            "punch-through transparent", allPixels(2), kRedBlue | 1u, kGLCompressedRGBA_PVRTC_4BPP, {127, 0, 127, 0}},
        UniformCase{"translucent A",
                    allPixels(0),
                    translucentA(7, 15, 8, 0) | opaqueB(0, 0, 0),
                    kGLCompressedRGBA_PVRTC_4BPP,
                    {255, 140, 0, 238}},
        UniformCase{"translucent B",
                    allPixels(3),
                    opaqueA(0, 0, 0) | translucentB(3, 0, 15, 1),
                    kGLCompressedRGBA_PVRTC_4BPP,
                    {0, 255, 16, 102}},
        UniformCase{"opaque format ignores alpha",
                    allPixels(0),
                    translucentA(2, 15, 15, 7),
                    kGLCompressedRGB_PVRTC_4BPP,
                    {255, 255, 255, 255}},
        UniformCase{"opaque B, 5-bit to 8-bit",
                    allPixels(3),
                    opaqueA(0, 0, 0) | opaqueB(16, 8, 1),
                    kGLCompressedRGBA_PVRTC_4BPP,
                    {132, 66, 8, 255}}));

TEST(PVRTCInterpolation, BlendsColoursBetweenBlockCentres)
{
    // Black everywhere but block (2, 1), whose colour A is white. The centre
    // pixel of that block is white, the pixel half-way to its right-hand
    // neighbour's centre half white, and the centres of all other blocks black.
    std::vector<uint8_t> data = image(4, 4, [](uint32_t x, uint32_t y) {
        return Block{0, (x == 2 && y == 1) ? opaqueA(31, 31, 15) : opaqueA(0, 0, 0)};
    });
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePVRTC(data.data(), data.size(), 16, 16, kGLCompressedRGB_PVRTC_4BPP, rgba));
    EXPECT_EQ(pixel(rgba, 16, 10, 6), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(rgba, 16, 12, 6), (std::array<int, 4>{127, 127, 127, 255}));
    EXPECT_EQ(pixel(rgba, 16, 10, 8), (std::array<int, 4>{127, 127, 127, 255}));
    EXPECT_EQ(pixel(rgba, 16, 12, 8), (std::array<int, 4>{63, 63, 63, 255}));
    for (uint32_t by = 0; by < 4; ++by)
    {
        for (uint32_t bx = 0; bx < 4; ++bx)
        {
            if (bx == 2 && by == 1)
            {
                continue;
            }
            EXPECT_EQ(pixel(rgba, 16, bx * 4 + 2, by * 4 + 2), (std::array<int, 4>{0, 0, 0, 255})) << bx << "," << by;
        }
    }
}

TEST(PVRTCInterpolation, WrapsAroundTheImageEdges)
{
    // Only block (0, 0) is white; pixel (0, 0) lies half-way between the
    // centres of blocks (0, 0) and (3, 3) diagonally, so a quarter of each of
    // the four corner blocks reaches it.
    std::vector<uint8_t> data = image(4, 4, [](uint32_t x, uint32_t y) {
        return Block{0, (x == 0 && y == 0) ? opaqueA(31, 31, 15) : opaqueA(0, 0, 0)};
    });
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePVRTC(data.data(), data.size(), 16, 16, kGLCompressedRGB_PVRTC_4BPP, rgba));
    EXPECT_EQ(pixel(rgba, 16, 0, 0), (std::array<int, 4>{63, 63, 63, 255}));
    EXPECT_EQ(pixel(rgba, 16, 6, 6)[0], 0);
}

// 2 bpp blocks of 8 x 4 pixels, A black, B white everywhere.
constexpr uint32_t kBlackWhite = opaqueA(0, 0, 0) | opaqueB(31, 31, 31);

// Checkerboard modulation: the 16 stored values (pixels with x + y even, row by
// row) are 3 (all B) on rows 0 and 2 and 0 (all A) on rows 1 and 3.
constexpr uint32_t checkerboardRows()
{
    uint32_t m = 0;
    for (int i = 0; i < 16; ++i)
    {
        const int row = i / 4;
        m |= uint32_t(row % 2 == 0 ? 3 : 0) << (2 * i);
    }
    return m;
}

struct TwoBppCase
{
    const char* what;
    uint32_t modulation;
    uint32_t colour;
    int stored;   // value at pixel (0, 0), a stored pixel
    int averaged; // value at pixel (1, 0), filled from its neighbours
};

void PrintTo(const TwoBppCase& c, std::ostream* os)
{
    *os << c.what;
}

class PVRTC2bpp : public ::testing::TestWithParam<TwoBppCase>
{
};

TEST_P(PVRTC2bpp, ModulationModes)
{
    const TwoBppCase& c = GetParam();
    std::vector<uint8_t> data = image(2, 2, [&](uint32_t, uint32_t) { return Block{c.modulation, c.colour}; });
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePVRTC(data.data(), data.size(), 16, 8, kGLCompressedRGBA_PVRTC_2BPP, rgba));
    ASSERT_EQ(rgba.size(), 16u * 8u * 4u);
    EXPECT_EQ(pixel(rgba, 16, 0, 0)[0], c.stored) << c.what;
    EXPECT_EQ(pixel(rgba, 16, 1, 0)[0], c.averaged) << c.what;
    EXPECT_EQ(pixel(rgba, 16, 1, 0)[3], 255) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PVRTC2bpp,
                         ::testing::Values(
                             // One bit a pixel: bit 0 (pixel 0) clear, bit 1 (pixel 1) set.
                             TwoBppCase{"direct", 0xFFFFFFFEu, kBlackWhite, 0, 255},
                             // Averaged from four neighbours: two white (left, right), two black.
                             TwoBppCase{"four neighbours", checkerboardRows() & ~1u, kBlackWhite | 1u, 255, 127},
                             // Bit 0 set, bit 20 clear: left and right only, both white.
                             TwoBppCase{"horizontal", checkerboardRows() & ~(1u << 20), kBlackWhite | 1u, 255, 255},
                             // Bit 0 and bit 20 set: above and below only, both black.
                             TwoBppCase{"vertical", checkerboardRows(), kBlackWhite | 1u, 255, 0}));

TEST(PVRTCSmallImages, AreCutFromTheTwoBlockMinimum)
{
    std::vector<uint8_t> data = image(2, 2, [](uint32_t, uint32_t) { return Block{allPixels(3), kRedBlue}; });
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePVRTC(data.data(), data.size(), 4, 2, kGLCompressedRGBA_PVRTC_4BPP, rgba));
    ASSERT_EQ(rgba.size(), 4u * 2u * 4u);
    EXPECT_EQ(pixel(rgba, 4, 3, 1), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(PVRTCRefusal, BadSizesFormatsAndShortData)
{
    std::vector<uint8_t> data(512, 0);
    std::vector<uint8_t> rgba{1, 2, 3};
    struct
    {
        const char* what;
        size_t length;
        uint32_t width, height, format;
    } cases[] = {{"width not a power of two", 512, 12, 16, kGLCompressedRGBA_PVRTC_4BPP},
                 {"height not a power of two", 512, 16, 12, kGLCompressedRGBA_PVRTC_4BPP},
                 {"zero size", 512, 0, 16, kGLCompressedRGBA_PVRTC_4BPP},
                 {"not a PVRTC format", 512, 16, 16, 0x1908},
                 {"data shorter than the top level", 127, 16, 16, kGLCompressedRGBA_PVRTC_4BPP},
                 {"2 bpp needs half as much, but not less", 63, 16, 16, kGLCompressedRGBA_PVRTC_2BPP}};
    for (const auto& c : cases)
    {
        EXPECT_FALSE(decodePVRTC(data.data(), c.length, c.width, c.height, c.format, rgba)) << c.what;
        EXPECT_EQ(rgba.size(), 3u) << c.what;
    }
    EXPECT_FALSE(decodePVRTC(nullptr, 512, 16, 16, kGLCompressedRGBA_PVRTC_4BPP, rgba));
}

} // namespace
