// Reads the layout attributes of Widget_PushButton (the layout loader calls it).

#include "Graphics/GUI/Widget_PushButton.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"
#include "Text/TextManager.h"

#include <string>

namespace Kestovar
{

void Widget_PushButton::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    // Testing for the attribute first keeps a texture given to the constructor when the layout
    // names none.
    if (layout.hasAttribute("texNormalName"))
    {
        setNormalTexture(layout._getTextureAttribute("texNormalName"));
    }
    if (layout.hasAttribute("texHilightName"))
    {
        setHilightTexture(layout._getTextureAttribute("texHilightName"));
    }
    const std::string font = layout._parseString("font");
    if (!font.empty())
    {
        setFont(font);
    }
    const std::string text = layout._parseString("text");
    if (!text.empty())
    {
        mText = TextManager::getString(text);
    }
    // This text is used as written, without the TextManager lookup, and replaces the looked-up
    // text if both are given.
    const std::string literal = layout._parseString("textNT");
    if (!literal.empty())
    {
        mText = literal;
    }
    layout.readIfPresent("reactOnDown", mReactOnDown);
    if (layout.hasAttribute("angleDegrees"))
    {
        setRotation(layout._parseFloat("angleDegrees"));
    }
    if (layout.hasAttribute("hilightColorRGB"))
    {
        mHilightColor = layout._parseColor("hilightColorRGB", false);
        // The highlight colour also serves the text, unless textHilightColorRGB is present. That
        // attribute must be read afterwards or it would be overwritten here.
        mTextHilightColor = mHilightColor;
    }
    layout.readIfPresent("textColorRGB", mTextColor, false);
    layout.readIfPresent("textHilightColorRGB", mTextHilightColor, false);
    layout.readIfPresent("disabledColorRGB", mDisabledColor, false);
    layout.readIfPresent("disabledTextColorRGB", mDisabledTextColor, false);
    const Vector2 box = getSize();
    // An absolute padding wins over a relative one. Relative values are fractions of the box: 0.1
    // on a box of 200 by 50 gives 20 across and 5 down.
    if (layout.hasAttribute("edgePadding"))
    {
        mEdgePaddingH = mEdgePaddingV = layout._parseFloat("edgePadding");
    }
    else if (layout.hasAttribute("edgePaddingRelative"))
    {
        const float f = layout._parseFloat("edgePaddingRelative");
        mEdgePaddingH = f * box.x;
        mEdgePaddingV = f * box.y;
    }
    // The settings for a single axis come after the common ones and so override them. The relative
    // form is looked at only if the absolute one was not read; the vertical padding and both text
    // offsets follow the same pattern.
    if (!layout.readIfPresent("edgePaddingH", mEdgePaddingH) && layout.hasAttribute("edgePaddingRelativeH"))
    {
        mEdgePaddingH = layout._parseFloat("edgePaddingRelativeH") * box.x;
    }
    if (!layout.readIfPresent("edgePaddingV", mEdgePaddingV) && layout.hasAttribute("edgePaddingRelativeV"))
    {
        mEdgePaddingV = layout._parseFloat("edgePaddingRelativeV") * box.y;
    }
    if (!layout.readIfPresent("textOffset", mTextOffset) && layout.hasAttribute("textOffsetRelative"))
    {
        // Multiplied per axis, so (0, 0.1) on a box 50 high shifts the text by 5.
        mTextOffset = layout._parsePair("textOffsetRelative") * box;
    }
    if (!layout.readIfPresent("textHilightOffset", mHilightTextOffset) &&
        layout.hasAttribute("textHilightOffsetRelative"))
    {
        mHilightTextOffset = layout._parsePair("textHilightOffsetRelative") * box;
    }
    // Must stay last: font, text and both paddings, all read above, go into the fitted scale.
    _resizeFont();
}

} // namespace Kestovar
