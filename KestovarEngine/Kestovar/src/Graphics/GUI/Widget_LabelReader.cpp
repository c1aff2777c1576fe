// Reads the layout attributes of Widget_Label (the layout loader calls it).

#include "Graphics/GUI/Widget_Label.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <string>

namespace Kestovar
{

// Applies only the attributes that are present, so the constructor's values stand for the rest.
// The order matters: the font comes before the text, because setText measures with it, and the
// tiling comes before its offset.
void Widget_Label::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    const std::string font = layout._parseString("font");
    if (!font.empty())
    {
        setFont(font);
    }
    const std::string text = layout._parseString("text");
    if (!text.empty())
    {
        setText(TextManager::getString(text));
    }
    // Literal text, used without the TextManager lookup; it replaces the looked-up text when both
    // are given.
    const std::string literal = layout._parseString("textNT");
    if (!literal.empty())
    {
        setText(literal);
    }
    if (layout.hasAttribute("texBGName"))
    {
        setBGTexture(layout._getTextureAttribute("texBGName"));
    }
    const std::string vAlign = StringHelper::toLower(layout._parseString("valign"));
    if (!vAlign.empty())
    {
        // Any value other than top or bottom, misspelt ones included, means centre.
        mVAlign = vAlign == "top" ? Widget_Label::VA_TOP
                                  : (vAlign == "bottom" ? Widget_Label::VA_BOTTOM : Widget_Label::VA_CENTER);
        _setTextTopLeft();
    }
    const std::string hAlign = StringHelper::toLower(layout._parseString("halign"));
    if (!hAlign.empty())
    {
        mHAlign = hAlign == "left" ? Widget_Label::HA_LEFT
                                   : (hAlign == "right" ? Widget_Label::HA_RIGHT : Widget_Label::HA_CENTER);
        _setTextTopLeft();
    }
    static const char* const paddingNames[] = {"textPadding", "paddingL", "paddingR", "paddingT",
                                               "paddingB",    "paddingV", "paddingH"};
    bool anyPadding = false;
    for (const char* name : paddingNames)
    {
        anyPadding = anyPadding || layout.hasAttribute(name);
    }
    // With no padding attribute at all, the existing padding stays; otherwise all four sides are
    // set, and sides not named become textPadding or 0.
    if (anyPadding)
    {
        const float all = layout._parseFloat("textPadding", 0.0f);
        float left = layout._parseFloat("paddingL", all);
        float right = layout._parseFloat("paddingR", all);
        float top = layout._parseFloat("paddingT", all);
        float bottom = layout._parseFloat("paddingB", all);
        // The paired attributes are read last and override single sides. With textPadding 0.1,
        // paddingL 0.2 and paddingH 0.05, left and right become 0.05 while top and bottom stay
        // 0.1.
        if (layout.hasAttribute("paddingV"))
        {
            top = bottom = layout._parseFloat("paddingV");
        }
        if (layout.hasAttribute("paddingH"))
        {
            left = right = layout._parseFloat("paddingH");
        }
        setPadding(left, right, top, bottom);
    }
    if (layout.hasAttribute("angleDegrees"))
    {
        setRotation(layout._parseFloat("angleDegrees"));
    }
    layout.readIfPresent("bgBlendColorRGBA", mBGColor, true);
    if (layout.hasAttribute("numTiles"))
    {
        const Vector2 tiles = layout._parsePair("numTiles");
        if (layout.hasAttribute("tileForceAspect"))
        {
            setTile(tiles, layout._parseAspectRatio("tileForceAspect"));
        }
        else
        {
            setTile(tiles);
        }
        if (layout.hasAttribute("tileOffset"))
        {
            // Has to follow setTile, which puts the rect back to the texture's own position.
            setTileOffset(layout._parsePair("tileOffset"));
        }
    }
    layout.readIfPresent("textColorRGB", mTextColor, false);
    const float scale = layout._parseFloat("textScale");
    // Zero counts as not given and leaves the scale as it was.
    if (scale != 0.0f)
    {
        mTextScale = scale;
        // Reset to the requested scale before fitting, because _setTextScale leaves the value
        // untouched when the text fits.
        mCurrentTextScale = scale;
        _setTextScale();
        _setTextTopLeft();
    }
}

} // namespace Kestovar
