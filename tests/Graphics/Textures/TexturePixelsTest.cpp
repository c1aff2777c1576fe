/*
 * Checks pixel arithmetic on the CPU with values that can be worked out by hand: premultiplying by
 * alpha, packing into 16-bit layouts, padding and turning to grey. No GL context is involved. The
 * colorspace arguments are plain numbers; in these tables 1 packs as 565, 2 as 5551 and 3 as 4444,
 * while 0 is not a 16-bit layout. Fractions are cut off, not rounded, and the expected values
 * depend on it.
 */
#include "Graphics/Textures/TexturePixels.h"

#include <gtest/gtest.h>

#include <array>

using namespace Kestovar;

namespace
{

using Pixel = std::array<uint8_t, 4>;

struct PremultiplyCase
{
    const char* what;
    Pixel in;
    float alphaScale;
    int32_t colorspace;
    Pixel out;
};

TEST(TexturePixels, Premultiplication)
{
    const PremultiplyCase cases[] = {
        {"half alpha", {200, 100, 50, 128}, 1.0f, 0, {100, 50, 25, 128}},
        {"half alpha, alpha scale 0.5", {200, 100, 50, 128}, 0.5f, 0, {50, 25, 12, 64}},
        {"alpha 254 is never scaled", {200, 100, 50, 254}, 0.5f, 0, {199, 99, 49, 254}},
        {"alpha 255 is never scaled", {200, 100, 50, 255}, 0.5f, 0, {200, 100, 50, 255}},
        {"transparent", {200, 100, 50, 0}, 1.0f, 0, {0, 0, 0, 0}},
        {"4444 uses the alpha's top four bits", {200, 200, 200, 0x8F}, 1.0f, 3, {100, 100, 100, 0x8F}},
        {"alpha scale above 1 changes nothing more", {200, 100, 50, 128}, 2.0f, 0, {100, 50, 25, 128}},
    };
    for (const auto& c : cases)
    {
        Pixel p = c.in;
        // Each colour becomes colour * alpha / 255: 200 * 128 / 255 = 100.4 gives 100. A scale of
        // 0.5 first halves alpha to 64, so 200 gives 50. For 4444, alpha 0x8F counts as 0x80,
        // again giving 100, while the stored alpha stays 0x8F.
        TexturePixels::premultiplyPixel(p.data(), c.alphaScale, c.colorspace);
        EXPECT_EQ(p, c.out) << c.what;
    }
}

TEST(TexturePixels, SixteenBitPacking)
{
    struct
    {
        const char* what;
        Pixel in;
        int32_t colorspace;
        uint16_t out;
    } cases[] = {
        {"5551 magenta, alpha above 128", {255, 0, 255, 200}, 2, 0xF83F},
        {"5551 alpha 128 is clear", {255, 0, 255, 128}, 2, 0xF83E},
        {"565 white", {255, 255, 255, 0}, 1, 0xFFFF},
        {"565 channels", {0x10, 0x20, 0x40, 255}, 1, (0x02 << 11) | (0x08 << 5) | 0x08},
        {"4444 channels", {0x12, 0x34, 0x56, 0x78}, 3, 0x1357},
        {"not a 16-bit layout", {255, 255, 255, 255}, 0, 0},
    };
    for (const auto& c : cases)
    {
        // 565 keeps the top 5, 6 and 5 bits, so 0x10, 0x20, 0x40 become 0x02, 0x08, 0x08. In 5551
        // alpha is the lowest bit, set for 200 but not for 128.
        EXPECT_EQ(TexturePixels::packPixel(c.in.data(), c.colorspace), c.out) << c.what;
    }
}

TEST(TexturePixels, PackPadsAndPremultipliesWhenAsked)
{
    // 3 x 1 image packed into 4 x 2: the fourth column and the second row stay 0.
    const uint8_t image[] = {255, 0, 255, 200, 200, 100, 50, 128, 255, 255, 255, 255};
    std::vector<uint16_t> plain = TexturePixels::pack16(image, 3, 1, 4, 2, 3, false, 1.0f);
    EXPECT_EQ(plain, (std::vector<uint16_t>{0xF0FC, 0xC638, 0xFFFF, 0, 0, 0, 0, 0}));
    // Premultiplied 4444: (200,100,50,128) -> alpha nibble 8 -> f = 128/255.
    std::vector<uint16_t> pre = TexturePixels::pack16(image, 3, 1, 4, 2, 3, true, 1.0f);
    // Premultiplying gives (100, 50, 25, 128), whose top nibbles are 6, 3, 1 and 8.
    EXPECT_EQ(pre[1], 0x6318);
    EXPECT_EQ(pre[2], 0xFFFF);
    // The source pixels are left as they were.
    EXPECT_EQ(image[4], 200);
}

TEST(TexturePixels, PaddingAddsTransparentBlack)
{
    std::vector<uint8_t> image(100 * 60 * 4, 0xAB);
    std::vector<uint8_t> padded = TexturePixels::padRGBA(image.data(), 100, 60, 128, 64);
    ASSERT_EQ(padded.size(), 128u * 64u * 4u);
    // Reads the alpha byte, stepping by the padded row width of 128 rather than the image's 100.
    auto at = [&](int x, int y) { return padded[(size_t(y) * 128 + x) * 4 + 3]; };
    EXPECT_EQ(at(0, 0), 0xAB);
    EXPECT_EQ(at(99, 59), 0xAB);
    EXPECT_EQ(at(100, 0), 0);
    EXPECT_EQ(at(127, 59), 0);
    EXPECT_EQ(at(0, 60), 0);
    EXPECT_EQ(at(127, 63), 0);
}

TEST(TexturePixels, GreyConversions)
{
    Pixel p = {100, 200, 50, 77};
    TexturePixels::toGrey(p.data(), 1);
    // 100 * 0.3 + 200 * 0.59 + 50 * 0.11 = 153.5
    EXPECT_EQ(p, (Pixel{153, 153, 153, 77}));

    struct
    {
        const char* what;
        Pixel in;
        float r, g, b, factor;
        uint8_t out;
    } cases[] = {{"weights and factor", {100, 200, 50, 9}, 0.5f, 0.25f, 0.0f, 2.0f, 200},
                 {"clamped above", {255, 255, 255, 9}, 1.0f, 1.0f, 1.0f, 1.0f, 255},
                 {"below one is black", {1, 0, 0, 9}, 0.9f, 0.0f, 0.0f, 1.0f, 0},
                 {"negative factor is black", {100, 100, 100, 9}, 1.0f, 0.0f, 0.0f, -1.0f, 0}};
    for (const auto& c : cases)
    {
        Pixel q = c.in;
        // The first case gives (100 * 0.5 + 200 * 0.25) * 2 = 200. Results are clamped to 0..255,
        // and alpha keeps its 9.
        TexturePixels::toCustomGrey(q.data(), 1, c.r, c.g, c.b, c.factor);
        EXPECT_EQ(q, (Pixel{c.out, c.out, c.out, 9})) << c.what;
    }
}

} // namespace
