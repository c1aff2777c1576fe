/*
 * Works in main memory on pixels of four bytes: red, green, blue and alpha. The grey and
 * premultiply functions change pixels in place, while padRGBA and pack16 copy into a new
 * zero-filled buffer of pw by ph pixels and crop whatever does not fit. Both the 8-bit and the
 * 16-bit route premultiply through premultiplyPixel, and pack16 does so before packPixel reduces
 * the channels.
 */
#include "Graphics/Textures/TexturePixels.h"

#include <algorithm>
#include <cstring>

namespace Kestovar
{

namespace TexturePixels
{

void toGrey(uint8_t* rgba, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4)
    {
        const float grey = float(rgba[0]) * 0.3f + float(rgba[1]) * 0.59f + float(rgba[2]) * 0.11f;
        rgba[0] = rgba[1] = rgba[2] = uint8_t(grey);
    }
}

void toCustomGrey(uint8_t* rgba, size_t pixelCount, float redWeight, float greenWeight, float blueWeight, float factor)
{
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4)
    {
        const float sum = float(rgba[0]) * redWeight + float(rgba[1]) * greenWeight + float(rgba[2]) * blueWeight;
        // The sum loses its fraction before the factor applies: 100.9 with factor 2 gives 200, not
        // 201.
        const float grey = factor * float(int64_t(sum));
        // Clamped before the cast, because converting a float outside the byte range is undefined.
        const uint8_t value = grey < 1.0f ? 0 : grey >= 255.0f ? 255 : uint8_t(grey);
        rgba[0] = rgba[1] = rgba[2] = value;
    }
}

void premultiplyPixel(uint8_t* rgba, float alphaScale, int32_t colorspace)
{
    uint32_t a = rgba[3];
    // Colorspace 3 keeps four alpha bits, so the colours are scaled by those bits alone: alpha 143
    // counts as 128.
    float f = float(colorspace == 3 ? (a & 0xF0u) : a) / 255.0f;
    // Alpha 254 and 255 are exempt from the scale. With alphaScale 0.5, alpha 200 becomes 100 and
    // f about 0.39, so a colour of 200 becomes 78.
    if (alphaScale < 1.0f && a < 254)
    {
        a = uint32_t(float(a) * alphaScale);
        f *= alphaScale;
    }
    for (int c = 0; c < 3; ++c)
    {
        rgba[c] = uint8_t(float(rgba[c]) * f);
    }
    rgba[3] = uint8_t(a);
}

void premultiply(uint8_t* rgba, size_t pixelCount, float alphaScale, int32_t colorspace)
{
    for (size_t i = 0; i < pixelCount; ++i)
    {
        premultiplyPixel(rgba + i * 4, alphaScale, colorspace);
    }
}

std::vector<uint8_t> padRGBA(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t pw, uint32_t ph)
{
    std::vector<uint8_t> out(size_t(pw) * ph * 4, 0);
    const uint32_t rows = std::min(height, ph);
    const size_t rowBytes = size_t(std::min(width, pw)) * 4;
    for (uint32_t y = 0; y < rows; ++y)
    {
        // Copied row by row because the source stride is width and the target stride is pw.
        std::memcpy(out.data() + size_t(y) * pw * 4, rgba + size_t(y) * width * 4, rowBytes);
    }
    return out;
}

uint16_t packPixel(const uint8_t* p, int32_t colorspace)
{
    switch (colorspace)
    {
        case 1: return uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        // The single alpha bit is set from 129 upwards; 128 still packs as 0.
        case 2: return uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | (p[3] > 128 ? 1 : 0));
        case 3: return uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
        default: return 0;
    }
}

std::vector<uint16_t> pack16(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t pw, uint32_t ph,
                             int32_t colorspace, bool premultiplied, float alphaScale)
{
    std::vector<uint16_t> out(size_t(pw) * ph, 0);
    const uint32_t rows = std::min(height, ph);
    const uint32_t cols = std::min(width, pw);
    for (uint32_t y = 0; y < rows; ++y)
    {
        for (uint32_t x = 0; x < cols; ++x)
        {
            uint8_t pixel[4];
            // Premultiplying a copy leaves the caller's pixels unchanged.
            std::memcpy(pixel, rgba + (size_t(y) * width + x) * 4, 4);
            if (premultiplied)
            {
                premultiplyPixel(pixel, alphaScale, colorspace);
            }
            out[size_t(y) * pw + x] = packPixel(pixel, colorspace);
        }
    }
    return out;
}

} // namespace TexturePixels

} // namespace Kestovar
