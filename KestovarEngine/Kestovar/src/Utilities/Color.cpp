/*
 * Builds colours from float channels, HSV values and text, and finds the nearest entry of a
 * palette. Float input passes through one clamping conversion to 8 bits, which the HSV path
 * shares, while parsed text supplies integer channels.
 */
#include "Utilities/Color.h"

#include "IO/ContentText.h"

#include <cmath>
#include <string>

namespace Kestovar
{

namespace
{

// The negated test also catches NaN, which fails every comparison. Fractions are cut off, not
// rounded: 0.5 becomes 127.5 and then 127.
uint8_t channelFromFloat(float value)
{
    const float scaled = value * 255.0f;
    // Clamp before converting so that huge or non-finite values stay defined.
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    if (scaled >= 255.0f)
    {
        return 255;
    }
    return static_cast<uint8_t>(static_cast<int>(scaled));
}

} // namespace

Color::Color(float red, float green, float blue, float alpha)
    : r(channelFromFloat(red)), g(channelFromFloat(green)), b(channelFromFloat(blue)), a(channelFromFloat(alpha))
{
}

Color Color::fromHSV(float hue, float saturation, float value)
{
    if (saturation == 0.0f)
    {
        return Color(value, value, value, 1.0f);
    }

    // Hue is an angle: 360 is red again, as are -360 and 720.
    hue = std::isfinite(hue) ? std::fmod(hue, 360.0f) : 0.0f;

    const float h = hue * 0.016666668f;
    // floor, unlike a cast, keeps f between 0 and 1 for negative hues: -30 gives h = -0.5, fl = -1
    // and f = 0.5, in sector 5.
    const float fl = std::floor(h);
    const float f = h - fl;
    // Rounding can carry a hue just below 360 up to sector 6, which is
    // sector 0 again; negative hues count back from sector 5.
    int sector = static_cast<int>(fl) % 6;
    if (sector < 0)
    {
        sector += 6;
    }

    // Hue 120 at full saturation and value gives sector 2 with f = 0, so p = 0 and t = 0, which is
    // pure green.
    const float p = (1.0f - saturation) * value;
    const float q = (1.0f - f * saturation) * value;
    const float t = ((f - 1.0f) * saturation + 1.0f) * value;

    switch (sector)
    {
        case 0: return Color(value, t, p, 1.0f);
        case 1: return Color(q, value, p, 1.0f);
        case 2: return Color(p, value, t, 1.0f);
        case 3: return Color(p, q, value, 1.0f);
        case 4: return Color(t, p, value, 1.0f);
        default: return Color(value, p, q, 1.0f);
    }
}

// Compares squared RGB distances and ignores alpha. On a tie the earlier entry wins. With a null
// or empty palette, index is left untouched, so the caller should set it beforehand.
Color Color::getClosestColor(const Color& colour, int& index, const Color* palette, int count)
{
    Color result;
    if (palette == nullptr)
    {
        return result;
    }
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
    // accepted.
    float best = 200000.0f;
    for (int i = 0; i < count; ++i)
    {
        const Color& entry = palette[i];
        const float dr = static_cast<float>(colour.r) - static_cast<float>(entry.r);
        const float dg = static_cast<float>(colour.g) - static_cast<float>(entry.g);
        const float db = static_cast<float>(colour.b) - static_cast<float>(entry.b);
        const float dist = dr * dr + dg * dg + db * db;
        if (dist == 0.0f)
        {
            index = i;
            return entry;
        }
        if (dist < best)
        {
            best = dist;
            result = entry;
            index = i;
        }
    }
    return result;
}

Color Color::parseColorFromString(std::string_view text)
{
    int v[3] = {0, 0, 0};
    ContentText::scanInts(text, v, 3);
    return Color(v[0], v[1], v[2], 255);
}

Color Color::parseColorFromStringRGBA(std::string_view text)
{
    // Alpha starts opaque and stays so unless a fourth value is scanned.
    int v[4] = {0, 0, 0, 255};
    ContentText::scanInts(text, v, 4);
    return Color(v[0], v[1], v[2], v[3]);
}

} // namespace Kestovar
