// Attribute readers of the layout loader: value forms, sizes and positions,
// and the settings of each widget kind.

#include "Graphics/GUI/WidgetHelper.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_ColorPicker.h"
#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_MovingTextBox.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GUI/Widget_Spinner.h"
#include "Graphics/GUI/Widget_TimedButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/XML.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Kestovar
{

namespace
{
// Reads up to `count` numbers separated by white space; returns how many.
int scanFloats(const std::string& text, float* out, int count)
{
    // Entries of out beyond the returned count are left untouched, so callers fill the array with
    // defaults first.
    const char* p = text.c_str();
    int read = 0;
    while (read < count)
    {
        char* end = nullptr;
        // strtof skips leading white space itself. For "10 20 x" with count 4 this stores 10 and
        // 20 and returns 2; for "10,20" it stops at the comma and returns 1.
        const float value = std::strtof(p, &end);
        if (end == p)
        {
            break;
        }
        // Infinities, NaN and numbers too large for a float are stored as 0 but still counted, so
        // the numbers after them keep their places.
        out[read++] = std::isfinite(value) ? value : 0.0f;
        p = end;
    }
    return read;
}

// Converts without the undefined behaviour that a cast has for values outside the int range: NaN
// becomes 0 and large values stop at the limits.
int clampToInt(double value)
{
    // Only NaN differs from itself.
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
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(value);
}

// A ratio that is not finite becomes 0, which the size readers treat as no usable aspect.
float aspectOf(xmlNodePtr element, const char* name)
{
    const float aspect = XML::parseAspectRatio(element, name);
    return std::isfinite(aspect) ? aspect : 0.0f;
}

// "sizeMM"-style millimetres, else "size"-style screen coordinates, with an
// optional width-to-height aspect: the handle, step and icon sizes.
bool parseSubSize(xmlNodePtr element, const char* mmName, const char* sizeName, const char* aspectName, Vector2& out)
{
    // The result tells only whether a size attribute is present, whatever its value. out is
    // written in either case, so callers that want to keep an old size must test the result.
    const bool hasAny = WidgetHelper::hasAttribute(element, mmName) || WidgetHelper::hasAttribute(element, sizeName);
    Vector2 size;
    WidgetHelper::_parseRealWorldToScreen(element, mmName, size);
    // Millimetres win, but "0 0" counts as not given and falls through to the screen size.
    if (size == Vector2(0.0f, 0.0f))
    {
        WidgetHelper::_parseScreenCoordToScreen(element, sizeName, size);
        if (WidgetHelper::hasAttribute(element, aspectName))
        {
            // The aspect applies only to the screen form and keeps the width: a width of 120 with
            // aspect 1.5 gives a height of 80. A ratio of 0 or below leaves the height as it was
            // read.
            const float aspect = aspectOf(element, aspectName);
            if (aspect > 0.0f)
            {
                size.y = size.x / aspect;
            }
        }
    }
    out = size;
    return hasAny;
}

// Four paddings from one "<all>" attribute or from all four sides; false and
// a message when only some sides are given.
void parseFourPaddings(xmlNodePtr element, const char* all, const char* left, const char* right, const char* top,
                       const char* bottom, float out[4])
{
    // These zeros stand when no padding is given and when the set of sides is incomplete.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (WidgetHelper::hasAttribute(element, all))
    {
        // The common attribute wins; the separate sides are then not looked at.
        out[0] = out[1] = out[2] = out[3] = WidgetHelper::_parseFloat(element, all);
        return;
    }
    if (!WidgetHelper::hasAttribute(element, left))
    {
        return;
    }
    if (!WidgetHelper::hasAttribute(element, right) || !WidgetHelper::hasAttribute(element, top) ||
        !WidgetHelper::hasAttribute(element, bottom))
    {
        std::printf("ERROR: To use separate padding for each side, you must assign padding to every side\n");
        return;
    }
    // The order left, right, top, bottom is the one in which callers hand the values to
    // setPadding.
    out[0] = WidgetHelper::_parseFloat(element, left);
    out[1] = WidgetHelper::_parseFloat(element, right);
    out[2] = WidgetHelper::_parseFloat(element, top);
    out[3] = WidgetHelper::_parseFloat(element, bottom);
}
} // namespace

// Looks at presence only, so an attribute with an empty value counts as given. The kind readers
// rely on this to change just the settings that the layout names.
bool WidgetHelper::hasAttribute(xmlNodePtr element, const char* name)
{
    return xmlHasProp(element, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::string WidgetHelper::_parseString(xmlNodePtr element, const char* name)
{
    // The result of getAttributeText is dropped here, so callers that must tell a missing
    // attribute from an empty one use hasAttribute.
    std::string text;
    XML::getAttributeText(element, name, text);
    return text;
}

// The missing value is returned only when the attribute is absent. Text that does not start with a
// number gives 0, and text after the number is ignored: "12px" gives 12 and "3.7" gives 3.
int WidgetHelper::_parseInt(xmlNodePtr element, const char* name, int missing)
{
    std::string text;
    if (!XML::getAttributeText(element, name, text))
    {
        return missing;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
    {
        return 0;
    }
    // strtoll stops at the long long limits and clampToInt then narrows to int, so "3000000000"
    // gives INT_MAX.
    return clampToInt(static_cast<double>(value));
}

// As with _parseInt, an absent attribute gives the missing value and unreadable text gives 0. Only
// the first number counts: "4 8" gives 4.
float WidgetHelper::_parseFloat(xmlNodePtr element, const char* name, float missing)
{
    std::string text;
    if (!XML::getAttributeText(element, name, text))
    {
        return missing;
    }
    float value = 0.0f;
    if (scanFloats(text, &value, 1) != 1)
    {
        return 0.0f;
    }
    return value;
}

bool WidgetHelper::_parseBool(xmlNodePtr element, const char* name)
{
    return XML::parseBool(element, name);
}

Color WidgetHelper::_parseColor(xmlNodePtr element, const char* name, bool withAlpha)
{
    const std::string text = _parseString(element, name);
    return withAlpha ? Color::parseColorFromStringRGBA(text) : Color::parseColorFromString(text);
}

Vector2 WidgetHelper::_parsePair(xmlNodePtr element, const char* name)
{
    // Starting from zero fills in what the text leaves out: "5" gives (5, 0).
    float values[2] = {0.0f, 0.0f};
    scanFloats(_parseString(element, name), values, 2);
    return Vector2(values[0], values[1]);
}

// out is written in both cases, with zero when the attribute is absent; the result only tells
// whether it was there.
bool WidgetHelper::_parseScreenCoordToScreen(xmlNodePtr element, const char* name, Vector2& out)
{
    std::string text;
    if (!XML::getAttributeText(element, name, text))
    {
        out = Vector2(0.0f, 0.0f);
        return false;
    }
    // The first two numbers form one vector of the ScreenCoord and the last two the other. "0.5
    // 0.5" therefore gives (0.5, 0.5) and (0, 0).
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    scanFloats(text, values, 4);
    out = ScreenCoord::toScreen(ScreenCoord(Vector2(values[0], values[1]), Vector2(values[2], values[3])));
    return true;
}

bool WidgetHelper::_parseRealWorldToScreen(xmlNodePtr element, const char* name, Vector2& out)
{
    if (!hasAttribute(element, name))
    {
        out = Vector2(0.0f, 0.0f);
        return false;
    }
    // Each axis has its own factor, so x and y are scaled separately.
    out = _parsePair(element, name) * ScreenCoord::sRealScreenConvert;
    return true;
}

// Tries sizeMM, then size, and corrects only the latter by an aspect. The existing widget may be
// null and is needed for keepAspect alone.
Vector2 WidgetHelper::_parseSizeToScreen(xmlNodePtr element, Widget* existing)
{
    Vector2 mm;
    // A millimetre size is final: the aspect attributes are not applied to it. A sizeMM of "0 0"
    // is treated as not given.
    if (_parseRealWorldToScreen(element, "sizeMM", mm) && mm != Vector2(0.0f, 0.0f))
    {
        return mm;
    }
    Vector2 size;
    _parseScreenCoordToScreen(element, "size", size);
    if (!hasAttribute(element, "forceAspect") && !hasAttribute(element, "keepAspect"))
    {
        return size;
    }
    // Without forceAspect the ratio starts at 1, so keepAspect on a widget that does not exist yet
    // gives a square.
    float aspect = hasAttribute(element, "forceAspect") ? aspectOf(element, "forceAspect") : 1.0f;
    // The current ratio of an existing widget takes precedence over forceAspect; a base size of
    // 200 by 50 gives 4. The height test avoids a division by zero.
    if (_parseBool(element, "keepAspect") && existing != nullptr && existing->mBaseSize.y != 0.0f)
    {
        aspect = existing->mBaseSize.x / existing->mBaseSize.y;
    }
    // Written as a negated comparison so that NaN is rejected as well. The size then stays as it
    // was read.
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
    {
        Logger::printf("Kestovar", Logger::Error, "WidgetHelper - aspect ratio that is not above 0 ignored (line %d)\n",
                       static_cast<int>(xmlGetLineNo(element)));
        return size;
    }
    // The basis names the side that is kept. For a size of (100, 40) and aspect 2, height gives
    // (80, 40), and any other value gives (100, 50).
    const std::string basis = StringHelper::toLower(_parseString(element, "aspectBasis"));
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

// Builds a position in stages: the parent's place with its offsets, which posByParentSize or
// justifyWidgetByParent replaces, then justifyWidget, which replaces either, and last the pos
// offset. ownSize must be final by then, because the line-up and justify forms use it.
Vector2 WidgetHelper::_parsePositionToScreen(xmlNodePtr element, Widget* parent, const Vector2& ownSize)
{
    Vector2 position;
    if (parent != nullptr)
    {
        position = parent->getLocalPosition();
        const Vector2 parentSize = parent->getSize();
        if (_parseBool(element, "parentSizeOffsetX"))
        {
            position.x += parentSize.x;
        }
        if (_parseBool(element, "parentSizeOffsetY"))
        {
            position.y += parentSize.y;
        }
        if (_parseBool(element, "parentLineUpX"))
        {
            // Half of both widths is the distance between two centres whose edges touch. A parent
            // 100 wide and a widget 40 wide are 70 apart.
            position.x += (parentSize.x + ownSize.x) / 2.0f;
        }
        if (_parseBool(element, "parentLineUpY"))
        {
            position.y += (parentSize.y + ownSize.y) / 2.0f;
        }
        // World positions are centres here, so half the size leads back to the corner from which
        // the fractions below are measured.
        const Vector2 topLeft = parent->getWorldPosition() - parentSize / 2.0f;
        if (hasAttribute(element, "posByParentSize"))
        {
            // Places the centre at a fraction of the parent: "0 0" is its top left corner and "0.5
            // 0.5" its middle. The offsets computed above are discarded.
            position = topLeft + _parsePair(element, "posByParentSize") * parentSize;
        }
        else if (hasAttribute(element, "justifyWidgetByParent"))
        {
            const Vector2 j = _parsePair(element, "justifyWidgetByParent");
            // The last term moves the centre inward so that the edges line up. With a parent 200
            // wide and a widget 50 wide, 0 puts the centre at 25, 0.5 at 100 and 1 at 175 from the
            // parent's left edge.
            position = topLeft + j * parentSize + (Vector2(0.5f, 0.5f) - j) * ownSize;
        }
    }
    if (hasAttribute(element, "justifyWidget"))
    {
        const Vector2 j = _parsePair(element, "justifyWidget");
        // The same formula against the whole screen, replacing anything derived from the parent.
        // On a screen 1000 wide, a widget 100 wide with 1 gets its centre at 950.
        position = j * ScreenCoord::sScreenSize + (Vector2(0.5f, 0.5f) - j) * ownSize;
    }
    Vector2 offset;
    // Added to whichever base was chosen above; without pos the offset is zero.
    _parseScreenCoordToScreen(element, "pos", offset);
    return position + offset;
}

SharedPtr<Texture> WidgetHelper::_getTexture(const std::string& name)
{
    // An empty name gives a null texture without asking the texture manager, so that texturePath
    // alone is never requested as a file.
    if (name.empty())
    {
        return SharedPtr<Texture>();
    }
    // texturePath must already belong to the layout being applied; _applyLayout sets it before any
    // element is read.
    return TextureManager::getManager()->getTexture(texturePath + name, SharedPtr<Callback>(),
                                                    FileManager::PLATFORM_TAGGED, false);
}

SharedPtr<Texture> WidgetHelper::_getTextureAttribute(xmlNodePtr element, const char* name)
{
    return _getTexture(_parseString(element, name));
}

// Collects numbered attributes from 0 up to the first gap: with icon0, icon1 and icon3 present,
// only the first two are returned. The format must contain exactly one int conversion.
std::vector<std::string> WidgetHelper::_getTextureNames(xmlNodePtr element, const char* format)
{
    std::vector<std::string> names;
    for (int i = 0;; ++i)
    {
        char attribute[64];
        std::snprintf(attribute, sizeof(attribute), format, i);
        if (!hasAttribute(element, attribute))
        {
            break;
        }
        // An empty value still takes its slot, so the index in the list stays equal to the number
        // in the attribute name.
        names.push_back(_parseString(element, attribute));
    }
    return names;
}

// Changes only what the element names, so values from a prototype or an earlier layout survive.
// The order matters where a general attribute is followed by a specific one.
void WidgetHelper::_updateWidgetPushButton(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* button = static_cast<Widget_PushButton*>(widget);
    if (hasAttribute(element, "texNormalName"))
    {
        button->setNormalTexture(_getTextureAttribute(element, "texNormalName"));
    }
    if (hasAttribute(element, "texHilightName"))
    {
        button->setHilightTexture(_getTextureAttribute(element, "texHilightName"));
    }
    const std::string font = _parseString(element, "font");
    if (!font.empty())
    {
        button->setFont(font);
    }
    const std::string text = _parseString(element, "text");
    if (!text.empty())
    {
        // text is a key looked up in TextManager, while textNT below is used as written and wins
        // when both are given.
        button->mText = TextManager::getString(text);
    }
    const std::string literal = _parseString(element, "textNT");
    if (!literal.empty())
    {
        button->mText = literal;
    }
    if (hasAttribute(element, "reactOnDown"))
    {
        button->mReactOnDown = _parseBool(element, "reactOnDown");
    }
    if (hasAttribute(element, "angleDegrees"))
    {
        button->setRotation(_parseFloat(element, "angleDegrees"));
    }
    if (hasAttribute(element, "hilightColorRGB"))
    {
        // Sets the text highlight as well. textHilightColorRGB is read later so that it can give
        // the text a colour of its own.
        button->mHilightColor = _parseColor(element, "hilightColorRGB", false);
        button->mTextHilightColor = button->mHilightColor;
    }
    if (hasAttribute(element, "textColorRGB"))
    {
        button->mTextColor = _parseColor(element, "textColorRGB", false);
    }
    if (hasAttribute(element, "textHilightColorRGB"))
    {
        button->mTextHilightColor = _parseColor(element, "textHilightColorRGB", false);
    }
    if (hasAttribute(element, "disabledColorRGB"))
    {
        button->mDisabledColor = _parseColor(element, "disabledColorRGB", false);
    }
    if (hasAttribute(element, "disabledTextColorRGB"))
    {
        button->mDisabledTextColor = _parseColor(element, "disabledTextColorRGB", false);
    }
    // The relative values below are fractions of this box, so the button must already have its
    // final size. An edgePaddingRelative of 0.1 on a 200 by 50 button gives 20 across and 5 down.
    const Vector2 box = button->getSize();
    if (hasAttribute(element, "edgePadding"))
    {
        button->mEdgePaddingH = button->mEdgePaddingV = _parseFloat(element, "edgePadding");
    }
    else if (hasAttribute(element, "edgePaddingRelative"))
    {
        const float f = _parseFloat(element, "edgePaddingRelative");
        button->mEdgePaddingH = f * box.x;
        button->mEdgePaddingV = f * box.y;
    }
    // Read after the common padding, so one axis can be overridden while the other keeps the
    // common value. On each axis the absolute form wins over the relative one.
    if (hasAttribute(element, "edgePaddingH"))
    {
        button->mEdgePaddingH = _parseFloat(element, "edgePaddingH");
    }
    else if (hasAttribute(element, "edgePaddingRelativeH"))
    {
        button->mEdgePaddingH = _parseFloat(element, "edgePaddingRelativeH") * box.x;
    }
    if (hasAttribute(element, "edgePaddingV"))
    {
        button->mEdgePaddingV = _parseFloat(element, "edgePaddingV");
    }
    else if (hasAttribute(element, "edgePaddingRelativeV"))
    {
        button->mEdgePaddingV = _parseFloat(element, "edgePaddingRelativeV") * box.y;
    }
    // The absolute offset wins; the relative one is scaled by the width for x and by the height
    // for y.
    if (hasAttribute(element, "textOffset"))
    {
        button->mTextOffset = _parsePair(element, "textOffset");
    }
    else if (hasAttribute(element, "textOffsetRelative"))
    {
        button->mTextOffset = _parsePair(element, "textOffsetRelative") * box;
    }
    if (hasAttribute(element, "textHilightOffset"))
    {
        button->mHilightTextOffset = _parsePair(element, "textHilightOffset");
    }
    else if (hasAttribute(element, "textHilightOffsetRelative"))
    {
        button->mHilightTextOffset = _parsePair(element, "textHilightOffsetRelative") * box;
    }
    // Left to the end so that it sees the final text, font and paddings.
    button->_resizeFont();
}

// These settings are written on each pass, present or not, so an element that refines a timed
// button must repeat them to keep them.
void WidgetHelper::_updateWidgetTimedButton(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* button = static_cast<Widget_TimedButton*>(widget);
    button->setActiveTexture(_getTextureAttribute(element, "texActiveName"));
    button->setInactiveTexture(_getTextureAttribute(element, "texInactiveName"));
    button->mMaxTime = _parseFloat(element, "maxTime");
}

// The texture is set even when texName is absent, so a refining element must name it again.
void WidgetHelper::_updateWidgetSpinner(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    static_cast<Widget_Spinner*>(widget)->setTexture(_getTextureAttribute(element, "texName"));
}

// None of these settings is tested for presence, so values from a prototype or a base layout are
// replaced on each pass.
void WidgetHelper::_updateWidgetColorPicker(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* picker = static_cast<Widget_ColorPicker*>(widget);
    picker->mColumnCount = _parseInt(element, "columnCount", -1);
    picker->_setupColorSwatches();
    picker->mRowCount = _parseInt(element, "rowCount", -1);
    picker->_setupColorSwatches();
    picker->mEdgeAmount = _parseFloat(element, "edgeAmount");
    picker->_setupColorSwatches();
    // The padding is a whole number here, so a fraction is cut: 3.7 becomes 3.
    picker->mEdgePadding = clampToInt(_parseFloat(element, "edgePadding"));
    picker->_setupColorSwatches();
    picker->setBGTexture(_getTextureAttribute(element, "texBGName"));
    picker->setSwatchTexture(_getTextureAttribute(element, "texSwatchName"));
    picker->setSwatchHilightTexture(_getTextureAttribute(element, "texSwatchHilightName"));
    picker->mFireOnUp = _parseBool(element, "fireOnUp");
}

void WidgetHelper::_updateWidgetIconList(xmlNodePtr element, Widget* widget, Widget* parent)
{
    auto* list = static_cast<Widget_IconList*>(widget);
    Vector2 iconSize;
    // The result is ignored: without any size attribute the icon size is zero.
    parseSubSize(element, "iconSizeMM", "iconSize", "forceIconAspect", iconSize);
    const int iconsPerRow = _parseInt(element, "iconsPerRow", -1);
    float listHeight;
    const int heightMM = _parseInt(element, "listHeightMM", -1);
    // A height in millimetres wins when it is 0 or more; a missing one reads as -1 and falls
    // through. listHeight is a fraction of the screen height, so 0.25 on a screen 800 high gives
    // 200.
    if (heightMM >= 0)
    {
        listHeight = static_cast<float>(heightMM) * ScreenCoord::sRealScreenConvert.y;
    }
    else
    {
        listHeight = _parseFloat(element, "listHeight") * ScreenCoord::sScreenSize.y;
    }
    // The icon size stands in for the widget's own size in the justify formulas. The position is
    // set on each pass, with or without pos.
    list->setLocalPosition(_parsePositionToScreen(element, parent, iconSize));
    // A padding that is not given reaches setIconListSizes as -1.
    const int edgePadding = _parseInt(element, "edgePadding", -1);
    const int iconPadding = _parseInt(element, "iconPadding", -1);
    list->setIconListSizes(iconSize, iconsPerRow, clampToInt(std::trunc(listHeight)), edgePadding, iconPadding);
    list->setBGTexture(_getTextureAttribute(element, "texBGName"));
    list->setScrollBarTexture(_getTextureAttribute(element, "texScrollBarName"));
    list->setIconHilightTexture(_getTextureAttribute(element, "texIconHilightName"));
    const std::vector<std::string> icons = _getTextureNames(element, "icon%d");
    for (std::size_t i = 0; i < icons.size(); ++i)
    {
        SharedPtr<Texture> texture = _getTexture(icons[i]);
        // The first texture that cannot be had ends the list, so the icons added are numbered from
        // 0 without gaps.
        if (!texture)
        {
            break;
        }
        list->addIcon(texture, static_cast<int>(i));
    }
}

// An absent attribute leaves the tap limit as the constructor, a prototype or an earlier layout
// set it.
void WidgetHelper::_updateWidgetCanvas(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* canvas = static_cast<Widget_Canvas*>(widget);
    if (hasAttribute(element, "tapDuration"))
    {
        canvas->mTapDuration = _parseFloat(element, "tapDuration");
    }
    if (hasAttribute(element, "tapDistance"))
    {
        canvas->mTapDistance = _parseFloat(element, "tapDistance");
    }
}

void WidgetHelper::_updateWidgetToggle(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* toggle = static_cast<Widget_Toggle*>(widget);
    if (hasAttribute(element, "font"))
    {
        toggle->setFont(_parseString(element, "font"));
    }
    if (hasAttribute(element, "textOn"))
    {
        // Unlike the text of a push button, these strings are used as written and are not looked
        // up in TextManager.
        toggle->mTextOn = _parseString(element, "textOn");
    }
    if (hasAttribute(element, "textOff"))
    {
        toggle->mTextOff = _parseString(element, "textOff");
    }
    if (hasAttribute(element, "texOnName"))
    {
        toggle->setTextureOn(_getTextureAttribute(element, "texOnName"));
    }
    if (hasAttribute(element, "texOffName"))
    {
        toggle->setTextureOff(_getTextureAttribute(element, "texOffName"));
    }
    if (hasAttribute(element, "align"))
    {
        // Only "leftright", in any case, selects 0; every other value selects 1.
        toggle->mTextLayout = StringHelper::toLower(_parseString(element, "align")) == "leftright" ? 0 : 1;
    }
    if (hasAttribute(element, "textColorRGB"))
    {
        toggle->mTextColor = _parseColor(element, "textColorRGB", false);
    }
    if (hasAttribute(element, "textScale"))
    {
        const float scale = _parseFloat(element, "textScale");
        // A scale of 0 would make the text vanish, so it is replaced by 1. Unreadable text parses
        // as 0 and ends up as 1 too.
        toggle->mTextScale = scale == 0.0f ? 1.0f : scale;
    }
    if (hasAttribute(element, "startOn"))
    {
        toggle->mOn = _parseBool(element, "startOn");
    }
}

void WidgetHelper::_updateWidgetSlider(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* slider = static_cast<Widget_Slider*>(widget);
    if (hasAttribute(element, "texBGName"))
    {
        slider->mBGTexture = _getTextureAttribute(element, "texBGName");
    }
    if (hasAttribute(element, "texHandleName"))
    {
        slider->mHandleTexture = _getTextureAttribute(element, "texHandleName");
    }
    if (hasAttribute(element, "texStepName"))
    {
        slider->mStepTexture = _getTextureAttribute(element, "texStepName");
        // Naming a step texture also turns the marks on. Nothing in this method turns them off
        // again.
        slider->mShowSteps = true;
    }
    if (hasAttribute(element, "texLineName"))
    {
        slider->mLineTexture = _getTextureAttribute(element, "texLineName");
    }
    // Remembered so that the step count is worked out once, after minimum, maximum and step all
    // have their new values, and not from a mix of old and new ones.
    const bool rangeGiven = hasAttribute(element, "minSlideVal") || hasAttribute(element, "maxSlideVal") ||
                            hasAttribute(element, "slideStep");
    if (hasAttribute(element, "minSlideVal"))
    {
        slider->mMinValue = _parseFloat(element, "minSlideVal");
    }
    if (hasAttribute(element, "maxSlideVal"))
    {
        slider->mMaxValue = _parseFloat(element, "maxSlideVal");
    }
    if (hasAttribute(element, "slideStep"))
    {
        slider->mSlideStep = _parseFloat(element, "slideStep");
    }
    if (rangeGiven)
    {
        // The step marks follow the range and step the layout gives.
        slider->_updateStepCount();
    }
    Vector2 size;
    // An absent size leaves the slider's current one alone. The variable can serve both calls
    // because parseSubSize overwrites it each time.
    if (parseSubSize(element, "handleSizeMM", "handleSize", "forceHandleAspect", size))
    {
        slider->setHandleSize(size);
    }
    if (parseSubSize(element, "stepSizeMM", "stepSize", "forceStepAspect", size))
    {
        slider->setStepSize(size);
    }
    if (hasAttribute(element, "handleAngle"))
    {
        // The layout gives degrees and the slider keeps radians: the factor is pi / 180, so 90
        // becomes about 1.571.
        slider->mHandleAngle = _parseFloat(element, "handleAngle") * 0.017453292f;
    }
}

void WidgetHelper::_updateWidgetLabel(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* label = static_cast<Widget_Label*>(widget);
    const std::string font = _parseString(element, "font");
    if (!font.empty())
    {
        label->setFont(font);
    }
    const std::string text = _parseString(element, "text");
    if (!text.empty())
    {
        // Looked up in TextManager, while textNT below is taken literally and replaces this text
        // when both are given.
        label->setText(TextManager::getString(text));
    }
    const std::string literal = _parseString(element, "textNT");
    if (!literal.empty())
    {
        label->setText(literal);
    }
    if (hasAttribute(element, "texBGName"))
    {
        label->setBGTexture(_getTextureAttribute(element, "texBGName"));
    }
    const std::string vAlign = StringHelper::toLower(_parseString(element, "valign"));
    if (!vAlign.empty())
    {
        // Any value other than top and bottom means centre. An absent attribute does not get here
        // and leaves the alignment unchanged.
        label->mVAlign = vAlign == "top" ? Widget_Label::VA_TOP
                                         : (vAlign == "bottom" ? Widget_Label::VA_BOTTOM : Widget_Label::VA_CENTER);
        // The text origin depends on the alignment, so it is worked out again after the change.
        label->_setTextTopLeft();
    }
    const std::string hAlign = StringHelper::toLower(_parseString(element, "halign"));
    if (!hAlign.empty())
    {
        label->mHAlign = hAlign == "left" ? Widget_Label::HA_LEFT
                                          : (hAlign == "right" ? Widget_Label::HA_RIGHT : Widget_Label::HA_CENTER);
        label->_setTextTopLeft();
    }
    static const char* const paddingNames[] = {"textPadding", "paddingL", "paddingR", "paddingT",
                                               "paddingB",    "paddingV", "paddingH"};
    bool anyPadding = false;
    // One padding attribute is enough to set all four sides again; with none of them the label
    // keeps its padding.
    for (const char* name : paddingNames)
    {
        anyPadding = anyPadding || hasAttribute(element, name);
    }
    if (anyPadding)
    {
        // Serves as the default for each side that has no attribute of its own. With textPadding
        // 4, paddingL 10 and paddingV 2, the result is left 10, right 4, top 2 and bottom 2.
        const float all = _parseFloat(element, "textPadding", 0.0f);
        float left = _parseFloat(element, "paddingL", all);
        float right = _parseFloat(element, "paddingR", all);
        float top = _parseFloat(element, "paddingT", all);
        float bottom = _parseFloat(element, "paddingB", all);
        // The pair attributes are read last and override both the single sides and the common
        // value.
        if (hasAttribute(element, "paddingV"))
        {
            top = bottom = _parseFloat(element, "paddingV");
        }
        if (hasAttribute(element, "paddingH"))
        {
            left = right = _parseFloat(element, "paddingH");
        }
        label->setPadding(left, right, top, bottom);
    }
    if (hasAttribute(element, "angleDegrees"))
    {
        label->setRotation(_parseFloat(element, "angleDegrees"));
    }
    if (hasAttribute(element, "bgBlendColorRGBA"))
    {
        label->mBGColor = _parseColor(element, "bgBlendColorRGBA", true);
    }
    // tileForceAspect and tileOffset count only together with numTiles; on their own they are
    // ignored.
    if (hasAttribute(element, "numTiles"))
    {
        const Vector2 tiles = _parsePair(element, "numTiles");
        if (hasAttribute(element, "tileForceAspect"))
        {
            label->setTile(tiles, aspectOf(element, "tileForceAspect"));
        }
        else
        {
            label->setTile(tiles);
        }
        if (hasAttribute(element, "tileOffset"))
        {
            label->setTileOffset(_parsePair(element, "tileOffset"));
        }
    }
    if (hasAttribute(element, "textColorRGB"))
    {
        label->mTextColor = _parseColor(element, "textColorRGB", false);
    }
    const float scale = _parseFloat(element, "textScale");
    // 0 means that no scale is set here and the current one stays.
    if (scale != 0.0f)
    {
        label->mTextScale = scale;
        // Both scales are set before the text is measured again, and the origin follows last
        // because it depends on the scaled text.
        label->mCurrentTextScale = scale;
        label->_setTextScale();
        label->_setTextTopLeft();
    }
}

// The texture and the paddings are replaced on each pass, while uv_scale and warp_uv keep their
// values when absent.
void WidgetHelper::_updateWidgetSlideWheel(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* wheel = static_cast<Widget_SlideWheel*>(widget);
    wheel->mTexture = _getTextureAttribute(element, "texName");
    if (hasAttribute(element, "uv_scale"))
    {
        wheel->mUVScale = _parsePair(element, "uv_scale");
    }
    if (hasAttribute(element, "warp_uv"))
    {
        wheel->mWarp = _parseBool(element, "warp_uv");
    }
    wheel->setPadding(_parseFloat(element, "paddingL"), _parseFloat(element, "paddingR"),
                      _parseFloat(element, "paddingT"), _parseFloat(element, "paddingB"));
}

void WidgetHelper::_updateWidgetProgressBar(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* bar = static_cast<Widget_ProgressBar*>(widget);
    // texName0 is the background and texName1 the fill. The list ends at the first gap, so a fill
    // without texName0 is not found; an empty texName0 keeps the slot and leaves the background as
    // it is.
    const std::vector<std::string> names = _getTextureNames(element, "texName%d");
    if (!names.empty())
    {
        SharedPtr<Texture> background = _getTexture(names[0]);
        // A texture that could not be had does not replace the current one.
        if (background)
        {
            bar->setBGTexture(background);
        }
    }
    if (names.size() > 1)
    {
        SharedPtr<Texture> fill = _getTexture(names[1]);
        if (fill)
        {
            bar->setFillTexture(fill);
        }
    }
    float padding[4];
    parseFourPaddings(element, "fillPadding", "fillPaddingL", "fillPaddingR", "fillPaddingT", "fillPaddingB", padding);
    // Set even when the element gives no padding, in which case all sides become 0.
    bar->setPadding(padding[0], padding[1], padding[2], padding[3]);
    // Compared with case, unlike the alignment and direction values of other kinds. Anything else,
    // including an absent attribute, selects FM_CUT, so a refining element must repeat its mode.
    const std::string mode = _parseString(element, "fillMode");
    if (mode == "stretch")
    {
        bar->mFillMode = Widget_ProgressBar::FM_STRETCH;
    }
    else if (mode == "repeat")
    {
        bar->mFillMode = Widget_ProgressBar::FM_REPEAT;
    }
    else
    {
        bar->mFillMode = Widget_ProgressBar::FM_CUT;
    }
    // Falls back to 0.1 when absent, also when a prototype had another step.
    bar->mRepeatStep = _parseFloat(element, "repeatStep", 0.1f);
}

// Most settings here are written on each pass and fall back to defaults when absent; the speed,
// background colour and text scale are kept unless the element gives usable values.
void WidgetHelper::_updateWidgetMovingTextBox(xmlNodePtr element, Widget* widget, Widget* parent)
{
    (void)parent;
    auto* box = static_cast<Widget_MovingTextBox*>(widget);
    box->setBGTexture(_getTextureAttribute(element, "texBGName"));
    const std::string font = _parseString(element, "font");
    box->setFont(font.empty() ? std::string("normal") : font);
    const std::string direction = StringHelper::toLower(_parseString(element, "textMoveDirection"));
    // Text moves left unless one of the other three directions is named, in any case.
    if (direction == "right")
    {
        box->mDirection = Widget_MovingTextBox::TMD_RIGHT;
    }
    else if (direction == "up")
    {
        box->mDirection = Widget_MovingTextBox::TMD_UP;
    }
    else if (direction == "down")
    {
        box->mDirection = Widget_MovingTextBox::TMD_DOWN;
    }
    else
    {
        box->mDirection = Widget_MovingTextBox::TMD_LEFT;
    }
    float padding[4];
    parseFourPaddings(element, "textPadding", "textPaddingL", "textPaddingR", "textPaddingT", "textPaddingB", padding);
    box->setPadding(padding[0], padding[1], padding[2], padding[3]);
    const float speed = _parseFloat(element, "speed");
    // Speeds between -1 and 1 are cut to 0 by the test and ignored, so 0.5 keeps the old speed. An
    // accepted value is stored with its fraction: -1.5 stays -1.5.
    if (std::trunc(speed) != 0.0f)
    {
        box->mSpeed = speed;
    }
    box->mTextColor = _parseColor(element, "textColorRGB", false);
    if (hasAttribute(element, "bgBlendColorRGB"))
    {
        box->mBGColor = _parseColor(element, "bgBlendColorRGB", false);
    }
    const float scale = _parseFloat(element, "textScale");
    // As with labels, a scale of 0 leaves the current one in place.
    if (scale != 0.0f)
    {
        box->mTextScale = scale;
    }
}

} // namespace Kestovar
