/*
 * Reads sizes and positions from layout widgets that may be null, and brings two labels to one
 * text size. The world scale is asked for on each call, so nothing here goes stale.
 */
#include "GameKit/WidgetMeasures.h"

#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/Widget_Label.h"

#include <algorithm>

namespace GameKit
{

using namespace Kestovar;

namespace
{

// Stands for a missing label when the smaller text scale is taken.
constexpr float NO_TEXT_SCALE = 100000.0f;

} // namespace

float worldHeight(const Widget* w)
{
    return w == nullptr ? 0.0f : w->mBaseSize.y * w->getWorldScale().y;
}

float worldWidth(const Widget* w)
{
    return w == nullptr ? 0.0f : w->mBaseSize.x * w->getWorldScale().x;
}

Vector2 localPosition(const Widget* w)
{
    return w == nullptr ? Vector2() : w->getLocalPosition();
}

void shareTextScale(Widget_Label* a, Widget_Label* b)
{
    const float scale = std::min(a != nullptr ? a->mCurrentTextScale : NO_TEXT_SCALE,
                                 b != nullptr ? b->mCurrentTextScale : NO_TEXT_SCALE);
    for (Widget_Label* label : {a, b})
    {
        if (label != nullptr)
        {
            label->mTextScale = scale;
            label->mCurrentTextScale = scale;
            label->_setTextTopLeft();
        }
    }
}

} // namespace GameKit
