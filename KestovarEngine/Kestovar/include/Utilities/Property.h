#pragma once

#include "Utilities/Color.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Kestovar
{

// A loosely typed value: whatever it holds is kept as text, with a tag that
// says which type the text was made from. Values read from files arrive as
// text with the string tag and are parsed on demand by the typed getters;
// a getter never converts between two numeric tags (an integer property read
// as a float gives 0).
class Property
{
public:
    enum Type
    {
        TYPE_STRING = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_VECTOR2 = 3,
        TYPE_RECT = 4,
        TYPE_COLOR = 5,
    };

    Property() = default;
    Property(const std::string& value) { setValue(value); }
    Property(const char* value) { setValue(value); }
    Property(int value) { setValue(value); }
    Property(float value) { setValue(value); }
    Property(const Vector2& value) { setValue(value); }
    Property(const Rect& value) { setValue(value); }
    Property(const Color& value) { setValue(value); }

    // Floats are written with at most 6 significant digits in general
    // notation (0.5, 1, 1.23457e+06, 1e-05); vectors and rectangles as their
    // floats separated by single blanks; colours as four integers 0-255.
    void setValue(const std::string& value);
    void setValue(const char* value);
    void setValue(int value);
    void setValue(float value);
    void setValue(const Vector2& value);
    void setValue(const Rect& value);
    void setValue(const Color& value);

    int getType() const { return mType; }

    const std::string& asString() const { return mValue; }
    // String or integer tag: the leading integer of the text (beyond the
    // range of int it saturates); otherwise 0.
    int asInt() const;
    // String or float tag: the leading number of the text; otherwise 0.
    float asFloat() const;
    // String or Vector2 tag: "x y"; components that cannot be read stay 0.
    Vector2 asVector2() const;
    // String or Rect tag: "x y width height"; components that cannot be read
    // keep the starting rectangle's (0, 0, 1, 1).
    Rect asRect() const;
    // String or Color tag: "r g b a", each clamped to 0-255; channels that
    // cannot be read stay 255. Any other tag gives white.
    Color asColor() const;

private:
    int mType = TYPE_STRING;
    std::string mValue;
};

} // namespace Kestovar
