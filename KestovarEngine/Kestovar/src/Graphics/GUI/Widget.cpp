/*
 * Base for the GUI elements: a drawable node with a base size, an orientation, a font and a cached
 * bounding box. The setters for position, scale and base size pass through _updateAABB so that the
 * box follows them. The finger handlers here take no touches and keep none, which leaves touch
 * behaviour to the widgets that want it.
 */
#include "Graphics/GUI/Widget.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/WidgetManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace Kestovar
{

const std::map<std::string, WidgetType> Widget::widgetEnumMap = {
    {"WT_CLASSIC_CONTROLS", WT_CLASSIC_CONTROLS},
    {"WT_PUSH_BUTTON", WT_PUSH_BUTTON},
    {"WT_TIMED_BUTTON", WT_TIMED_BUTTON},
    {"WT_SPINNER", WT_SPINNER},
    {"WT_COLOR_PICKER", WT_COLOR_PICKER},
    {"WT_ICON_LIST", WT_ICON_LIST},
    {"WT_CANVAS", WT_CANVAS},
    {"WT_MANIPULATOR", WT_MANIPULATOR},
    {"WT_TOGGLE", WT_TOGGLE},
    {"WT_SLIDER", WT_SLIDER},
    {"WT_LABEL", WT_LABEL},
    {"WT_PROGRESS_BAR", WT_PROGRESS_BAR},
    {"WT_MOVING_TEXT_BOX", WT_MOVING_TEXT_BOX},
    {"WT_SLIDEWHEEL", WT_SLIDEWHEEL},
    {"WT_SCROLLABLE_SET", WT_SCROLLABLE_SET},
    {"WT_SCROLLABLE_GROUP", WT_SCROLLABLE_GROUP},
    {"WT_GROUP", WT_GROUP},
    {"WT_FINGER_CATCHER", WT_FINGER_CATCHER},
    {"WT_NUMBER_SPINNER", WT_NUMBER_SPINNER},
};

Widget::Widget(int id, unsigned int widgetType, Vector2 position, Vector2 size, WidgetOrientation orientation,
               int layer)
    : DrawableNode(std::to_string(id), -1), mWidgetType(static_cast<WidgetType>(widgetType)), mOrientation(orientation),
      mBaseSize(size)
{
    Widget::setLayer(layer);
    Widget::setLocalPosition(position);
    Widget::setLocalScale(Vector2(1.0f, 1.0f));
}

Widget::~Widget()
{
    // Derived destructors have already run at this point, so the manager may use the pointer to
    // forget the widget but not to reach its derived parts.
    if (mManager)
    {
        mManager->_widgetDestroyed(this);
    }
}

void Widget::setLocalPosition(const Vector2& position)
{
    DrawableNode::setLocalPosition(position);
    _updateAABB();
}

void Widget::setLocalScale(const Vector2& scale)
{
    DrawableNode::setLocalScale(scale);
    _updateAABB();
}

void Widget::applyPositionOffset(const Vector2& offset)
{
    DrawableNode::applyPositionOffset(offset);
    _updateAABB();
}

void Widget::setLayer(int layer)
{
    DrawableNode::setLayer(layer);
    // Layers count from 0, so layer 4 needs a count of 5. The count is only raised here, not
    // lowered when a widget leaves the top layer.
    if (mManager && mManager->mNumLayers <= layer)
    {
        mManager->mNumLayers = layer + 1;
    }
}

void Widget::setBaseSize(Vector2 size)
{
    mBaseSize = size;
    _updateAABB();
}

void Widget::setRotation(float degrees)
{
    const float radians = degrees * 0.017453292f;
    setLocalAngle(radians);
}

void Widget::setFont(const std::string& name)
{
    mFontName = name;
    reloadFont();
}

// FontManager owns the font and deletes it in removeAllFonts or when addFont reuses the name, so
// the pointer has to be fetched again afterwards. An unknown name gives null.
void Widget::reloadFont()
{
    mFont = FontManager::getInstancePtr()->getFont(mFontName);
}

bool Widget::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

// True gives the finger up; a widget that wants to go on following it returns false, as
// AxisDragFinger::moved does.
bool Widget::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return true;
}

bool Widget::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return true;
}

void Widget::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
}

bool Widget::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return true;
}

void Widget::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
}

// Needs an exact match; on failure out keeps its old value.
bool Widget::getWidgetTypeFromString(const std::string& name, WidgetType& out)
{
    auto it = widgetEnumMap.find(name);
    if (it == widgetEnumMap.end())
    {
        return false;
    }
    out = it->second;
    return true;
}

// Reads leading digits only: "12abc" gives 12, while "abc" gives 0 and so cannot be told from "0".
// Values beyond the int range are clamped to its nearest end.
int Widget::getWidgetNameAsInt() const
{
    // Decimal on purpose: layout files write ids like "010" meaning ten.
    const char* name = getName();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(name, &end, 10);
    if (end == name)
    {
        return 0;
    }
    if (value > INT_MAX)
    {
        return INT_MAX;
    }
    if (value < INT_MIN)
    {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

Vector2 Widget::getSize() const
{
    return mBaseSize * getWorldScale();
}

void Widget::_updateAABB()
{
    Vector2 half = getSize() * 0.5f;
    if (mOrientation == WO_Landscape || mOrientation == WO_LandscapeOther)
    {
        // Sideways widgets swap width and height: a 100 x 40 widget at (50, 50) gets the box from
        // (30, 0) to (70, 100). The node's own angle plays no part in the box.
        half = Vector2(half.y, half.x);
    }
    const Vector2 position = getWorldPosition();
    mAABB = AABB(position - half, position + half);
}

float Widget::_getAngle() const
{
    float base;
    switch (mOrientation)
    {
        case WO_PortraitUpsideDown: base = 180.0f; break;
        case WO_Portrait: base = 0.0f; break;
        case WO_Landscape: base = 270.0f; break;
        default: base = 90.0f; break;
    }
    // The orientation's base angle and the node's angle add up in degrees, then at most one turn
    // is folded away: 270 + 180 = 450 becomes 90. Exactly 360 is left as it is.
    float degrees = base + getWorldAngle() * 57.2957763671875f;
    if (degrees > 360.0f)
    {
        degrees -= 360.0f;
    }
    else if (degrees < 0.0f)
    {
        degrees += 360.0f;
    }
    return degrees * 0.017453292f;
}

} // namespace Kestovar
