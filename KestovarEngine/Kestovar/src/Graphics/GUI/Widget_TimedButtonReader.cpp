// Reads the layout attributes of Widget_TimedButton (the layout loader calls it).

#include "Graphics/GUI/Widget_TimedButton.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

void Widget_TimedButton::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    setActiveTexture(layout._getTextureAttribute("texActiveName"));
    setInactiveTexture(layout._getTextureAttribute("texInactiveName"));
    mMaxTime = layout._parseFloat("maxTime");
}

} // namespace Kestovar
