#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "IO/ContentReader.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <string>
#include <vector>

namespace Kestovar
{

class Widget;

// Reads the attributes of one "Widget" or "WidgetPrototype" element of a
// layout file in the layout's value forms: the shared part of the layout
// loader that every widget kind's own reader (`Widget::_updateFromLayout`,
// beside each kind) uses.
//
// The forms:
// - integer: decimal; `missing` when absent, 0 when present but refused;
// - number: `missing` (0) when absent, 0 when refused (not a finite number);
// - boolean: a true word is true, anything else false (other words logged);
// - RGB / RGBA colour: three integers 0-255 (alpha 255) / four;
// - pair: two numbers;
// - screen coordinate: "rx ry [ox oy]", fractions of the screen plus points;
// - millimetres: "w h", turned into points;
// - aspect ratio: "w:h" (a missing side counts 1) or one number;
// - texture name: looked up as the file's texture path + the name.
// Every refused value is logged with the file, line, element and attribute.
class WidgetLayoutReader
{
public:
    WidgetLayoutReader(const ContentReader& element, const std::string& texturePath);

    ContentReader& content() { return mIn; }

    bool hasAttribute(const char* name) const { return mIn.has(name); }
    std::string _parseString(const char* name) const { return mIn.text(name); }
    int _parseInt(const char* name, int missing = -1);
    float _parseFloat(const char* name, float missing = 0.0f);
    bool _parseBool(const char* name);
    // RGB, or RGBA with `withAlpha`; black when absent or refused.
    Color _parseColor(const char* name, bool withAlpha);
    // (0, 0) when absent or refused.
    Vector2 _parsePair(const char* name);
    // 0 when absent or refused.
    float _parseAspectRatio(const char* name);
    // "rx ry [ox oy]" in points; false when absent ((0, 0) then).
    bool _parseScreenCoordToScreen(const char* name, Vector2& out);
    // "w h" millimetres in points; false when absent ((0, 0) then).
    bool _parseRealWorldToScreen(const char* name, Vector2& out);
    // Base size in points (sizeMM, size, forceAspect / keepAspect, aspectBasis).
    Vector2 _parseSizeToScreen(Widget* existing);
    // Centre in points from the position attributes, with `ownSize` as the
    // widget's size.
    Vector2 _parsePositionToScreen(Widget* parent, const Vector2& ownSize);
    // "sizeMM"-style millimetres, else "size"-style screen coordinates with an
    // optional width-to-height aspect: the handle, step and icon sizes. True
    // when either size attribute is there.
    bool _parseSubSize(const char* mmName, const char* sizeName, const char* aspectName, Vector2& out);
    // Four paddings (left, right, top, bottom) from one "<all>" attribute or
    // from all four sides; 0 each when neither is given whole.
    void _parseFourPaddings(const char* all, const char* left, const char* right, const char* top, const char* bottom,
                            float out[4]);

    // The "if present" forms: the attribute read as above into `out` when
    // it is there (a refused value reads as 0, false or black); true then.
    bool readIfPresent(const char* name, float& out);
    bool readIfPresent(const char* name, bool& out);
    bool readIfPresent(const char* name, Vector2& out);
    bool readIfPresent(const char* name, Color& out, bool withAlpha);
    bool readIfPresent(const char* name, SharedPtr<Texture>& out) const;

    // The value truncated toward zero and kept within int; 0 for NaN.
    static int clampToInt(double value);

    // The texture of that name in the file's texture folder; none for "".
    SharedPtr<Texture> _getTexture(const std::string& name) const;
    SharedPtr<Texture> _getTextureAttribute(const char* name) const { return _getTexture(_parseString(name)); }
    // The values of the attributes `format` names for 0, 1, 2 ... up to the
    // first one missing.
    std::vector<std::string> _getTextureNames(const char* format) const;

private:
    ContentReader mIn;
    std::string mTexturePath;
};

} // namespace Kestovar
