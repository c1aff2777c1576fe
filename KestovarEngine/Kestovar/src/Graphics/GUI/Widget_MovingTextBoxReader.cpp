// Reads the layout attributes of Widget_MovingTextBox (the layout loader calls it).

#include "Graphics/GUI/Widget_MovingTextBox.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <string>

namespace Kestovar
{

// Attributes that are missing or unusable fall back case by case: some get a fixed default here,
// others leave the member as it was.
void Widget_MovingTextBox::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    setBGTexture(layout._getTextureAttribute("texBGName"));
    const std::string font = layout._parseString("font");
    setFont(font.empty() ? std::string("normal") : font);
    // Lower-casing makes "Right" and "RIGHT" equal to "right". Any other text, including none,
    // ends in the last branch and moves left.
    const std::string direction = StringHelper::toLower(layout._parseString("textMoveDirection"));
    if (direction == "right")
    {
        mDirection = Widget_MovingTextBox::TMD_RIGHT;
    }
    else if (direction == "up")
    {
        mDirection = Widget_MovingTextBox::TMD_UP;
    }
    else if (direction == "down")
    {
        mDirection = Widget_MovingTextBox::TMD_DOWN;
    }
    else
    {
        mDirection = Widget_MovingTextBox::TMD_LEFT;
    }
    float padding[4];
    layout._parseFourPaddings("textPadding", "textPaddingL", "textPaddingR", "textPaddingT", "textPaddingB", padding);
    setPadding(padding[0], padding[1], padding[2], padding[3]);
    const float speed = layout._parseFloat("speed");
    // Truncation is used just for the test. A speed of 0.5 truncates to 0 and leaves mSpeed alone,
    // while 1.5 passes and is stored as 1.5, not 1.
    if (std::trunc(speed) != 0.0f)
    {
        mSpeed = speed;
    }
    mTextColor = layout._parseColor("textColorRGB", false);
    layout.readIfPresent("bgBlendColorRGB", mBGColor, false);
    const float scale = layout._parseFloat("textScale");
    // A scale of exactly 0 would make the text vanish, so it leaves mTextScale unchanged.
    if (scale != 0.0f)
    {
        mTextScale = scale;
    }
}

} // namespace Kestovar
