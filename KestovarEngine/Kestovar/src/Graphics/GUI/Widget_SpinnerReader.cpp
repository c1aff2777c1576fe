// Reads the layout attributes of Widget_Spinner and Widget_SlideWheel (the layout loader calls it).

#include "Graphics/GUI/Widget_Spinner.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

void Widget_Spinner::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    setTexture(layout._getTextureAttribute("texName"));
}

void Widget_SlideWheel::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    mTexture = layout._getTextureAttribute("texName");
    layout.readIfPresent("uv_scale", mUVScale);
    layout.readIfPresent("warp_uv", mWarp);
    setPadding(layout._parseFloat("paddingL"), layout._parseFloat("paddingR"), layout._parseFloat("paddingT"),
               layout._parseFloat("paddingB"));
}

} // namespace Kestovar
