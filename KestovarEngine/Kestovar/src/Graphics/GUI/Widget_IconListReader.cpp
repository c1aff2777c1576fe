// Reads the layout attributes of Widget_IconList (the layout loader calls it).

#include "Graphics/GUI/Widget_IconList.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"

#include <cmath>
#include <string>
#include <vector>

namespace Kestovar
{

// Sizes are applied before the icons are added, because addIcon computes the scroll limit from
// them. The icon size is also needed earlier, to work out the position.
void Widget_IconList::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    Vector2 iconSize;
    layout._parseSubSize("iconSizeMM", "iconSize", "forceIconAspect", iconSize);
    const int iconsPerRow = layout._parseInt("iconsPerRow", -1);
    float listHeight;
    const int heightMM = layout._parseInt("listHeightMM", -1);
    // A height in millimetres wins over listHeight, which is a fraction of the screen height. The
    // default of -1 selects the fraction.
    if (heightMM >= 0)
    {
        listHeight = static_cast<float>(heightMM) * ScreenCoord::sRealScreenConvert.y;
    }
    else
    {
        listHeight = layout._parseFloat("listHeight") * ScreenCoord::sScreenSize.y;
    }
    setLocalPosition(layout._parsePositionToScreen(parent, iconSize));
    const int edgePadding = layout._parseInt("edgePadding", -1);
    const int iconPadding = layout._parseInt("iconPadding", -1);
    setIconListSizes(iconSize, iconsPerRow, WidgetLayoutReader::clampToInt(std::trunc(listHeight)), edgePadding,
                     iconPadding);
    setBGTexture(layout._getTextureAttribute("texBGName"));
    setScrollBarTexture(layout._getTextureAttribute("texScrollBarName"));
    setIconHilightTexture(layout._getTextureAttribute("texIconHilightName"));
    const std::vector<std::string> icons = layout._getTextureNames("icon%d");
    for (std::size_t i = 0; i < icons.size(); ++i)
    {
        SharedPtr<Texture> texture = layout._getTexture(icons[i]);
        // Stops at the first icon without a texture, so the ids form an unbroken run from 0: if
        // the third one fails, only 0 and 1 are added, even if later ones would load.
        if (!texture)
        {
            break;
        }
        addIcon(texture, static_cast<int>(i));
    }
}

} // namespace Kestovar
