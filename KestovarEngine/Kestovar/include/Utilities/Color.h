#pragma once

#include <cstdint>
#include <string_view>

namespace Kestovar
{

// Four 8-bit channels, red, green, blue, alpha; 255 is full intensity and
// full opacity.
struct Color
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    // Opaque black.
    constexpr Color() = default;
    // Each channel clamped to 0-255.
    constexpr Color(int red, int green, int blue, int alpha)
        : r(clampChannel(red)), g(clampChannel(green)), b(clampChannel(blue)), a(clampChannel(alpha))
    {
    }
    // Each channel is value x 255 truncated toward zero, then clamped to 0-255
    // (0.999 gives 254, 0.5 gives 127).
    Color(float red, float green, float blue, float alpha);

    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color White;
    static const Color Black;
    static const Color Cyan;
    static const Color Yellow;
    static const Color Magenta;
    static const Color Grey;
    static const Color Purple;

    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    // Opaque colour from hue in degrees (any value; it wraps around the
    // circle), saturation 0-1 and value 0-1.
    static Color fromHSV(float hue, float saturation, float value);

    // Palette entry nearest in red, green and blue (alpha ignored). An exact
    // match ends the walk; of equal distances the earlier entry wins. The
    // chosen entry's index goes to `index`; with an empty palette the result
    // is opaque black and `index` is left alone.
    static Color getClosestColor(const Color& colour, int& index, const Color* palette, int count);

    // "r g b" as integers, each clamped, alpha 255. Channels the text does not
    // hold stay 0.
    static Color parseColorFromString(std::string_view text);
    // "r g b a" as integers, each clamped. Missing colour channels stay 0,
    // a missing alpha stays 255.
    static Color parseColorFromStringRGBA(std::string_view text);

    static constexpr uint8_t clampChannel(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
};

inline constexpr Color Color::Red{255, 0, 0, 255};
inline constexpr Color Color::Green{0, 255, 0, 255};
inline constexpr Color Color::Blue{0, 0, 255, 255};
inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::Cyan{0, 255, 255, 255};
inline constexpr Color Color::Yellow{255, 255, 0, 255};
inline constexpr Color Color::Magenta{255, 0, 255, 255};
inline constexpr Color Color::Grey{128, 128, 128, 255};
inline constexpr Color Color::Purple{155, 0, 255, 255};

} // namespace Kestovar
