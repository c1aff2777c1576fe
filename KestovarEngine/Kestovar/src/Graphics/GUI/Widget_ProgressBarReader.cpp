// Reads the layout attributes of Widget_ProgressBar (the layout loader calls it).

#include "Graphics/GUI/Widget_ProgressBar.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"

#include <string>
#include <vector>

namespace Kestovar
{

void Widget_ProgressBar::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    // The order of the names matters: the first is the background and the second the fill.
    const std::vector<std::string> names = layout._getTextureNames("texName%d");
    if (!names.empty())
    {
        SharedPtr<Texture> background = layout._getTexture(names[0]);
        // A texture that could not be obtained leaves the present one in place.
        if (background)
        {
            setBGTexture(background);
        }
    }
    if (names.size() > 1)
    {
        SharedPtr<Texture> fill = layout._getTexture(names[1]);
        if (fill)
        {
            setFillTexture(fill);
        }
    }
    float padding[4];
    layout._parseFourPaddings("fillPadding", "fillPaddingL", "fillPaddingR", "fillPaddingT", "fillPaddingB", padding);
    // Replaces any padding given to the constructor. The offsets are computed from the current
    // size, so the size has to be set before this call.
    setPadding(padding[0], padding[1], padding[2], padding[3]);
    // The comparison is case-sensitive: "Repeat", like a missing or unknown mode, selects FM_CUT.
    const std::string mode = layout._parseString("fillMode");
    if (mode == "stretch")
    {
        mFillMode = Widget_ProgressBar::FM_STRETCH;
    }
    else if (mode == "repeat")
    {
        mFillMode = Widget_ProgressBar::FM_REPEAT;
    }
    else
    {
        mFillMode = Widget_ProgressBar::FM_CUT;
    }
    mRepeatStep = layout._parseFloat("repeatStep", 0.1f);
}

} // namespace Kestovar
