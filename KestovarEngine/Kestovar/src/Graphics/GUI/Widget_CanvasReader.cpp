// Reads the layout attributes of Widget_Canvas (the layout loader calls it).

#include "Graphics/GUI/Widget_Canvas.h"

#include "Graphics/GUI/WidgetLayoutReader.h"

namespace Kestovar
{

void Widget_Canvas::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    layout.readIfPresent("tapDuration", mTapDuration);
    layout.readIfPresent("tapDistance", mTapDistance);
}

} // namespace Kestovar
