// Reads the layout attributes of Widget_Slider (the layout loader calls it).

#include "Graphics/GUI/Widget_Slider.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

// Takes textures, range, sizes and handle angle from the layout. The widget's own size must
// already be set, because setHandleSize derives the track length from it.
void Widget_Slider::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    layout.readIfPresent("texBGName", mBGTexture);
    layout.readIfPresent("texHandleName", mHandleTexture);
    if (layout.hasAttribute("texStepName"))
    {
        mStepTexture = layout._getTextureAttribute("texStepName");
        // Naming a step texture is what turns the step marks on; there is no separate attribute
        // for it here.
        mShowSteps = true;
    }
    layout.readIfPresent("texLineName", mLineTexture);
    const bool rangeGiven =
        layout.hasAttribute("minSlideVal") || layout.hasAttribute("maxSlideVal") || layout.hasAttribute("slideStep");
    layout.readIfPresent("minSlideVal", mMinValue);
    layout.readIfPresent("maxSlideVal", mMaxValue);
    layout.readIfPresent("slideStep", mSlideStep);
    // Without one of the three range attributes the present step count is left as it is.
    if (rangeGiven)
    {
        // The step marks follow the range and step the layout gives.
        _updateStepCount();
    }
    Vector2 size;
    if (layout._parseSubSize("handleSizeMM", "handleSize", "forceHandleAspect", size))
    {
        setHandleSize(size);
    }
    if (layout._parseSubSize("stepSizeMM", "stepSize", "forceStepAspect", size))
    {
        setStepSize(size);
    }
    if (layout.hasAttribute("handleAngle"))
    {
        // The layout gives degrees while drawing uses radians: 90 becomes about 1.571.
        mHandleAngle = layout._parseFloat("handleAngle") * 0.017453292f;
    }
}

} // namespace Kestovar
