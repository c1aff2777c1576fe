#pragma once

#include "Graphics/GUI/Widget.h"

namespace Kestovar
{

// What happened to a finger, as the widget manager reports it.
enum FocusEvent
{
    FE_FINGER_DOWN = 0,    // a widget took a new finger
    FE_FINGER_ENTERED = 1, // a widget took a finger that moved onto it
    FE_FINGER_LEFT = 2,    // a widget gave up a finger that left its box
    FE_FINGER_MOVED = 3,   // a widget gave up a finger that moved inside its box
    FE_FINGER_STAYED = 4,  // a widget gave up a finger that stayed inside its box
    FE_FINGER_UP = 5,      // the finger was lifted from a widget, or replaced
    FE_FINGER_LOST = 6,    // a widget lost its finger to another widget
};

// Hears what the widgets of a manager report; screens implement it.
class WidgetManagerEventHandler
{
public:
    // A widget's update returned true; `result` holds what it set.
    virtual void handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
    {
        (void)widgetId;
        (void)result;
        (void)widget;
    }
    virtual void handleFocus(Widget* widget, FocusEvent event)
    {
        (void)widget;
        (void)event;
    }

protected:
    ~WidgetManagerEventHandler() = default;
};

} // namespace Kestovar
