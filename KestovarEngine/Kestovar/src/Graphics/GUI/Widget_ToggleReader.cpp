// Reads the layout attributes of Widget_Toggle (the layout loader calls it).

#include "Graphics/GUI/Widget_Toggle.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

// Attributes missing from the layout leave the current values in place. Textures go through the
// setters because those also refresh the source rectangles that draw uses.
void Widget_Toggle::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    if (layout.hasAttribute("font"))
    {
        setFont(layout._parseString("font"));
    }
    if (layout.hasAttribute("textOn"))
    {
        mTextOn = layout._parseString("textOn");
    }
    if (layout.hasAttribute("textOff"))
    {
        mTextOff = layout._parseString("textOff");
    }
    if (layout.hasAttribute("texOnName"))
    {
        setTextureOn(layout._getTextureAttribute("texOnName"));
    }
    if (layout.hasAttribute("texOffName"))
    {
        setTextureOff(layout._getTextureAttribute("texOffName"));
    }
    if (layout.hasAttribute("align"))
    {
        // Case is ignored, so LeftRight works too; any other text, including a misspelling, gives
        // the stacked layout.
        mTextLayout = StringHelper::toLower(layout._parseString("align")) == "leftright" ? TL_EITHER_SIDE : TL_STACKED;
    }
    layout.readIfPresent("textColorRGB", mTextColor, false);
    if (layout.hasAttribute("textScale"))
    {
        const float scale = layout._parseFloat("textScale");
        // A scale of 0 would shrink the text to nothing, so it counts as 1.
        mTextScale = scale == 0.0f ? 1.0f : scale;
    }
    // Sets the state without mChanged, so update does not report the starting value.
    layout.readIfPresent("startOn", mOn);
}

} // namespace Kestovar
