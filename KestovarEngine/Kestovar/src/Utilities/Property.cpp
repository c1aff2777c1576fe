/*
 * Keeps a value as text together with a type tag. Each setter replaces both at once, and the
 * readers parse the text again on every call. A reader parses text tagged with its own type or
 * TYPE_STRING; for other tags it returns its default. Floats keep six significant digits, so
 * 0.1234567 is stored as 0.123457.
 */
#include "Utilities/Property.h"

#include "IO/ContentText.h"

#include <cstdio>

namespace Kestovar
{

namespace
{

// General notation with 6 significant digits, as a text stream writes a
// double with its default settings.
void appendFloat(std::string& out, float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    out += buffer;
}

} // namespace

void Property::setValue(const std::string& value)
{
    mType = TYPE_STRING;
    mValue = value;
}

void Property::setValue(const char* value)
{
    mType = TYPE_STRING;
    // A std::string must not be assigned a null pointer, so null is stored as empty text.
    mValue = value != nullptr ? value : "";
}

void Property::setValue(int value)
{
    mType = TYPE_INT;
    mValue = std::to_string(value);
}

void Property::setValue(float value)
{
    mType = TYPE_FLOAT;
    // appendFloat only appends, so the previous value has to be cleared first.
    mValue.clear();
    appendFloat(mValue, value);
}

void Property::setValue(const Vector2& value)
{
    mType = TYPE_VECTOR2;
    mValue.clear();
    appendFloat(mValue, value.x);
    mValue += ' ';
    appendFloat(mValue, value.y);
}

void Property::setValue(const Rect& value)
{
    mType = TYPE_RECT;
    mValue.clear();
    appendFloat(mValue, value.position.x);
    mValue += ' ';
    appendFloat(mValue, value.position.y);
    mValue += ' ';
    appendFloat(mValue, value.size.x);
    mValue += ' ';
    appendFloat(mValue, value.size.y);
}

void Property::setValue(const Color& value)
{
    mType = TYPE_COLOR;
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d %d %d %d", value.r, value.g, value.b, value.a);
    mValue = buffer;
}

int Property::asInt() const
{
    // There is no conversion between number types: a property set to 2.5f has the tag TYPE_FLOAT
    // and reads as 0 here.
    int v = 0;
    if (mType == TYPE_STRING || mType == TYPE_INT)
    {
        ContentText::scanInts(mValue, &v, 1);
    }
    return v;
}

float Property::asFloat() const
{
    float v = 0.0f;
    if (mType == TYPE_STRING || mType == TYPE_FLOAT)
    {
        ContentText::scanFloats(mValue, &v, 1);
    }
    return v;
}

Vector2 Property::asVector2() const
{
    float v[2] = {Vector2::Zero.x, Vector2::Zero.y};
    if (mType == TYPE_STRING || mType == TYPE_VECTOR2)
    {
        ContentText::scanFloats(mValue, v, 2);
    }
    return {v[0], v[1]};
}

Rect Property::asRect() const
{
    float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (mType == TYPE_STRING || mType == TYPE_RECT)
    {
        ContentText::scanFloats(mValue, v, 4);
    }
    return {v[0], v[1], v[2], v[3]};
}

Color Property::asColor() const
{
    if (mType != TYPE_STRING && mType != TYPE_COLOR)
    {
        return Color::White;
    }
    // Channels missing from the text keep 255, so "10 20" reads as 10, 20, 255, 255.
    int v[4] = {255, 255, 255, 255};
    ContentText::scanInts(mValue, v, 4);
    return Color(v[0], v[1], v[2], v[3]);
}

} // namespace Kestovar
