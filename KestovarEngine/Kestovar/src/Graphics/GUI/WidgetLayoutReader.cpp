/*
 * Turns the attributes of one layout element into numbers, flags, colours, textures, sizes and
 * positions for widgets. The small typed parsers read single attributes, and the size and position
 * methods combine several of them into screen units. A widget's size has to be worked out before
 * its position, because the position method takes the size as input. An absent attribute gives
 * zero, a caller's default or an untouched output, depending on the method.
 */
#include "Graphics/GUI/WidgetLayoutReader.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace Kestovar
{

WidgetLayoutReader::WidgetLayoutReader(const ContentReader& element, const std::string& texturePath)
    : mIn(element), mTexturePath(texturePath)
{
}

int WidgetLayoutReader::_parseInt(const char* name, int missing)
{
    return mIn.has(name) ? mIn.integer(name, 0) : missing;
}

float WidgetLayoutReader::_parseFloat(const char* name, float missing)
{
    return mIn.has(name) ? mIn.number(name, 0.0f) : missing;
}

bool WidgetLayoutReader::_parseBool(const char* name)
{
    return mIn.flag(name, false);
}

Color WidgetLayoutReader::_parseColor(const char* name, bool withAlpha)
{
    Color colour = mIn.color(name, Color(0, 0, 0, 255));
    // Without withAlpha the result is opaque, even if the attribute's text carried an alpha.
    if (!withAlpha)
    {
        colour.a = 255;
    }
    return colour;
}

Vector2 WidgetLayoutReader::_parsePair(const char* name)
{
    return mIn.vector2(name, Vector2(0.0f, 0.0f));
}

// Returns 0 both for an absent attribute and for a refused text, so callers must test for a ratio
// above 0 before dividing by it.
float WidgetLayoutReader::_parseAspectRatio(const char* name)
{
    std::string text;
    if (!mIn.read(name, text))
    {
        return 0.0f;
    }
    float aspect = 0.0f;
    const ContentText::Refusal why = ContentText::toAspectRatio(text, aspect);
    if (!why.empty())
    {
        mIn.refuse(name, why);
        return 0.0f;
    }
    return aspect;
}

// The result tells whether the attribute is present, not whether it could be read: unreadable text
// still returns true, with out left at zero.
bool WidgetLayoutReader::_parseScreenCoordToScreen(const char* name, Vector2& out)
{
    out = Vector2(0.0f, 0.0f);
    if (!mIn.has(name))
    {
        return false;
    }
    // Three numbers leave the last offset 0.
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (mIn.readFloats(name, values, 2, 4) != 0)
    {
        out = ScreenCoord::toScreen(ScreenCoord(Vector2(values[0], values[1]), Vector2(values[2], values[3])));
    }
    return true;
}

bool WidgetLayoutReader::_parseRealWorldToScreen(const char* name, Vector2& out)
{
    if (!mIn.has(name))
    {
        out = Vector2(0.0f, 0.0f);
        return false;
    }
    out = _parsePair(name) * ScreenCoord::sRealScreenConvert;
    return true;
}

Vector2 WidgetLayoutReader::_parseSizeToScreen(Widget* existing)
{
    Vector2 mm;
    // A sizeMM of zero counts as not given and falls through to size.
    if (_parseRealWorldToScreen("sizeMM", mm) && mm != Vector2(0.0f, 0.0f))
    {
        return mm;
    }
    Vector2 size;
    _parseScreenCoordToScreen("size", size);
    if (!hasAttribute("forceAspect") && !hasAttribute("keepAspect"))
    {
        return size;
    }
    // The ratio is width over height and starts at 1 unless forceAspect gives one. With
    // keepAspect, an existing widget of base size 300 by 100 gives 3, so a width of 150 gets a
    // height of 50.
    float aspect = hasAttribute("forceAspect") ? _parseAspectRatio("forceAspect") : 1.0f;
    if (_parseBool("keepAspect") && existing != nullptr && existing->mBaseSize.y != 0.0f)
    {
        aspect = existing->mBaseSize.x / existing->mBaseSize.y;
    }
    // Written as a negated comparison so that NaN is caught too. A ratio of 0 must not reach the
    // division below.
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
    {
        Logger::printf("Kestovar", Logger::Error, "%s, line %ld: aspect ratio that is not above 0 ignored\n",
                       mIn.file().c_str(), mIn.line());
        return size;
    }
    const std::string basis = StringHelper::toLower(_parseString("aspectBasis"));
    if (basis == "height" || basis == "y")
    {
        size.x = aspect * size.y;
    }
    else
    {
        size.y = size.x / aspect;
    }
    return size;
}

// Builds the position in stages, where a later stage may replace an earlier one: parent offsets
// are summed, posByParentSize or justifyWidgetByParent replaces that sum, and justifyWidget
// replaces them all. The pos offset is added to whatever is left.
Vector2 WidgetLayoutReader::_parsePositionToScreen(Widget* parent, const Vector2& ownSize)
{
    Vector2 position;
    if (parent != nullptr)
    {
        position = parent->getLocalPosition();
        const Vector2 parentSize = parent->getSize();
        if (_parseBool("parentSizeOffsetX"))
        {
            position.x += parentSize.x;
        }
        if (_parseBool("parentSizeOffsetY"))
        {
            position.y += parentSize.y;
        }
        if (_parseBool("parentLineUpX"))
        {
            // Positions are centres, so half of both widths puts the two side by side: a parent
            // 100 wide and a widget 40 wide end up 70 apart, with edges touching.
            position.x += (parentSize.x + ownSize.x) / 2.0f;
        }
        if (_parseBool("parentLineUpY"))
        {
            position.y += (parentSize.y + ownSize.y) / 2.0f;
        }
        const Vector2 topLeft = parent->getWorldPosition() - parentSize / 2.0f;
        if (hasAttribute("posByParentSize"))
        {
            position = topLeft + _parsePair("posByParentSize") * parentSize;
        }
        else if (hasAttribute("justifyWidgetByParent"))
        {
            const Vector2 j = _parsePair("justifyWidgetByParent");
            // The second term keeps the widget inside the edge it is justified to. With j = 0 its
            // centre lies half its own size past the parent's top left, with j = 1 half its size
            // before the opposite edge, and with 0.5 the centres coincide.
            position = topLeft + j * parentSize + (Vector2(0.5f, 0.5f) - j) * ownSize;
        }
    }
    if (hasAttribute("justifyWidget"))
    {
        const Vector2 j = _parsePair("justifyWidget");
        position = j * ScreenCoord::sScreenSize + (Vector2(0.5f, 0.5f) - j) * ownSize;
    }
    Vector2 offset;
    _parseScreenCoordToScreen("pos", offset);
    return position + offset;
}

// Returns whether either size attribute is present, even if out ends up zero. The aspect applies
// only to the fallback size: a width of 120 with ratio 1.5 gets a height of 80.
bool WidgetLayoutReader::_parseSubSize(const char* mmName, const char* sizeName, const char* aspectName, Vector2& out)
{
    const bool hasAny = hasAttribute(mmName) || hasAttribute(sizeName);
    Vector2 size;
    _parseRealWorldToScreen(mmName, size);
    if (size == Vector2(0.0f, 0.0f))
    {
        _parseScreenCoordToScreen(sizeName, size);
        if (hasAttribute(aspectName))
        {
            const float aspect = _parseAspectRatio(aspectName);
            if (aspect > 0.0f)
            {
                size.y = size.x / aspect;
            }
        }
    }
    out = size;
    return hasAny;
}

// Fills out in the order left, right, top, bottom. The common value wins over separate ones, and
// an incomplete set of sides leaves all four at 0.
void WidgetLayoutReader::_parseFourPaddings(const char* all, const char* left, const char* right, const char* top,
                                            const char* bottom, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (hasAttribute(all))
    {
        out[0] = out[1] = out[2] = out[3] = _parseFloat(all);
        return;
    }
    if (!hasAttribute(left))
    {
        return;
    }
    if (!hasAttribute(right) || !hasAttribute(top) || !hasAttribute(bottom))
    {
        Logger::printf("Kestovar", Logger::Warn,
                       "ERROR: To use separate padding for each side, you must assign padding to every side\n");
        return;
    }
    out[0] = _parseFloat(left);
    out[1] = _parseFloat(right);
    out[2] = _parseFloat(top);
    out[3] = _parseFloat(bottom);
}

bool WidgetLayoutReader::readIfPresent(const char* name, float& out)
{
    const bool present = hasAttribute(name);
    // An absent attribute leaves out as it was, so a caller can preset its default.
    out = present ? _parseFloat(name) : out;
    return present;
}

bool WidgetLayoutReader::readIfPresent(const char* name, bool& out)
{
    const bool present = hasAttribute(name);
    out = present ? _parseBool(name) : out;
    return present;
}

bool WidgetLayoutReader::readIfPresent(const char* name, Vector2& out)
{
    const bool present = hasAttribute(name);
    out = present ? _parsePair(name) : out;
    return present;
}

bool WidgetLayoutReader::readIfPresent(const char* name, Color& out, bool withAlpha)
{
    const bool present = hasAttribute(name);
    out = present ? _parseColor(name, withAlpha) : out;
    return present;
}

bool WidgetLayoutReader::readIfPresent(const char* name, SharedPtr<Texture>& out) const
{
    const bool present = hasAttribute(name);
    if (present)
    {
        out = _getTextureAttribute(name);
    }
    return present;
}

// Converting an out-of-range double or NaN to int is undefined in C++, so these cases are settled
// before the cast. NaN gives 0, 3e9 gives INT_MAX, and 2.9 is cut to 2.
int WidgetLayoutReader::clampToInt(double value)
{
    if (!(value == value))
    {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX))
    {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN))
    {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

SharedPtr<Texture> WidgetLayoutReader::_getTexture(const std::string& name) const
{
    if (name.empty())
    {
        return SharedPtr<Texture>();
    }
    return TextureManager::getManager()->getTexture(mTexturePath + name, SharedPtr<Callback>(),
                                                    FileManager::PLATFORM_TAGGED, false);
}

// The format must take exactly one int. Numbering starts at 0 and stops at the first gap, so
// attributes numbered 0, 1 and 3 yield two names.
std::vector<std::string> WidgetLayoutReader::_getTextureNames(const char* format) const
{
    std::vector<std::string> names;
    for (int i = 0;; ++i)
    {
        char attribute[64];
        std::snprintf(attribute, sizeof(attribute), format, i);
        if (!hasAttribute(attribute))
        {
            break;
        }
        names.push_back(_parseString(attribute));
    }
    return names;
}

} // namespace Kestovar
