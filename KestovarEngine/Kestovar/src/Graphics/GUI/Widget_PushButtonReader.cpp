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
    const std::string literal = layout._parseString("textNT");
    if (!literal.empty())
    {
        mText = literal;
    }
    if (layout.hasAttribute("reactOnDown"))
    {
        mReactOnDown = layout._parseBool("reactOnDown");
    }
    if (layout.hasAttribute("angleDegrees"))
    {
        setRotation(layout._parseFloat("angleDegrees"));
    }
    if (layout.hasAttribute("hilightColorRGB"))
    {
        mHilightColor = layout._parseColor("hilightColorRGB", false);
        mTextHilightColor = mHilightColor;
    }
    if (layout.hasAttribute("textColorRGB"))
    {
        mTextColor = layout._parseColor("textColorRGB", false);
    }
    if (layout.hasAttribute("textHilightColorRGB"))
    {
        mTextHilightColor = layout._parseColor("textHilightColorRGB", false);
    }
    if (layout.hasAttribute("disabledColorRGB"))
    {
        mDisabledColor = layout._parseColor("disabledColorRGB", false);
    }
    if (layout.hasAttribute("disabledTextColorRGB"))
    {
        mDisabledTextColor = layout._parseColor("disabledTextColorRGB", false);
    }
    const Vector2 box = getSize();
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
    if (layout.hasAttribute("edgePaddingH"))
    {
        mEdgePaddingH = layout._parseFloat("edgePaddingH");
    }
    else if (layout.hasAttribute("edgePaddingRelativeH"))
    {
        mEdgePaddingH = layout._parseFloat("edgePaddingRelativeH") * box.x;
    }
    if (layout.hasAttribute("edgePaddingV"))
    {
        mEdgePaddingV = layout._parseFloat("edgePaddingV");
    }
    else if (layout.hasAttribute("edgePaddingRelativeV"))
    {
        mEdgePaddingV = layout._parseFloat("edgePaddingRelativeV") * box.y;
    }
    if (layout.hasAttribute("textOffset"))
    {
        mTextOffset = layout._parsePair("textOffset");
    }
    else if (layout.hasAttribute("textOffsetRelative"))
    {
        mTextOffset = layout._parsePair("textOffsetRelative") * box;
    }
    if (layout.hasAttribute("textHilightOffset"))
    {
        mHilightTextOffset = layout._parsePair("textHilightOffset");
    }
    else if (layout.hasAttribute("textHilightOffsetRelative"))
    {
        mHilightTextOffset = layout._parsePair("textHilightOffsetRelative") * box;
    }
    _resizeFont();
}

} // namespace Kestovar
