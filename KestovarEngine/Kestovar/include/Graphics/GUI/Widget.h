#pragma once

#include "SceneGraph/DrawableNode.h"
#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <map>
#include <string>

namespace Kestovar
{

class BitmapFont;
class SpriteBatch;
class WidgetManager;
struct FingerInfo;

// The widget kinds and their names in layout files.
enum WidgetType : int
{
    WT_CLASSIC_CONTROLS = 0,
    WT_PUSH_BUTTON = 1,
    WT_TIMED_BUTTON = 2,
    WT_SPINNER = 3,
    WT_COLOR_PICKER = 4,
    WT_ICON_LIST = 5,
    WT_CANVAS = 6,
    WT_MANIPULATOR = 7, // has a value but no kind
    WT_TOGGLE = 8,
    WT_SLIDER = 9,
    WT_LABEL = 10,
    WT_PROGRESS_BAR = 11,
    WT_MOVING_TEXT_BOX = 12,
    WT_SLIDEWHEEL = 13,
    WT_SCROLLABLE_SET = 14,
    WT_SCROLLABLE_GROUP = 15,
    WT_GROUP = 16,
    WT_FINGER_CATCHER = 17,
    WT_NUMBER_SPINNER = 18,
};

// Which way up a widget is drawn.
enum WidgetOrientation : int
{
    WO_PortraitUpsideDown = 0, // 180 degrees
    WO_Portrait = 1,           // 0 degrees
    WO_Landscape = 2,          // 270 degrees
    WO_LandscapeOther = 3,     // 90 degrees
};

// An on-screen control: a drawable scene node with a kind, a size, an
// orientation, visibility, an enabled state and finger hooks. The node's name
// is the widget's id as decimal text; its tag is the touch priority given by
// WidgetManager::addWidget (lower numbers are offered fingers first).
//
// Finger hooks: acceptNewFingerDown / acceptNewFingerEntered return true to
// take a finger; releaseFingerMoved / Stayed / Left return true to give a held
// finger up; releaseFingerUp and notifyFingerLost say that a held finger is
// gone (lifted, or taken by another widget). The base takes no finger.
class WidgetLayoutReader;

class Widget : public DrawableNode
{
public:
    // What update reports; each kind documents the fields it sets.
    struct WidgetActionRet
    {
        bool valBool = false;
        float valFloat1 = 0.0f;
        float valFloat2 = 0.0f;
        int valInt1 = 0;
        int valInt2 = 0;
    };

    Widget(int id, unsigned int widgetType, Vector2 position, Vector2 size, WidgetOrientation orientation, int layer);
    // Tells the manager, which forgets the widget wherever it was held
    // (fingers, customize grabs) and tells the other widgets (widgetDestroyed).
    ~Widget() override;

    void setLocalPosition(const Vector2& position) override;
    void setLocalScale(const Vector2& scale) override;
    void applyPositionOffset(const Vector2& offset) override;
    // Also raises the manager's layer count to cover the layer.
    void setLayer(int layer) override;
    void draw(SpriteBatch* batch) override { (void)batch; }

    virtual void setBaseSize(Vector2 size);
    virtual void setRotation(float degrees);
    virtual void setEnabled(bool enabled) { mEnabled = enabled; }
    virtual void reset() {}
    virtual void setFont(const std::string& name);
    virtual void reloadFont();
    virtual bool update(float elapsedSeconds, WidgetActionRet& result)
    {
        (void)elapsedSeconds;
        (void)result;
        return false;
    }
    virtual bool acceptNewFingerDown(int touchId, FingerInfo* finger);
    virtual bool acceptNewFingerEntered(int touchId, FingerInfo* finger);
    virtual bool releaseFingerMoved(int touchId, FingerInfo* finger);
    virtual bool releaseFingerStayed(int touchId, FingerInfo* finger);
    virtual void releaseFingerUp(int touchId, FingerInfo* finger);
    virtual bool releaseFingerLeft(int touchId, FingerInfo* finger);
    virtual void notifyFingerLost(int touchId, FingerInfo* finger);

    // Reads this kind's own attributes of a layout element ("Widget" or
    // "WidgetPrototype"); kinds without attributes of their own read none.
    // Each kind's reader lives beside it, in its "...Reader.cpp" file.
    virtual void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
    {
        (void)layout;
        (void)parent;
    }

    // Another widget of the same manager is being destroyed: a widget that
    // keeps pointers to other widgets (groups, scrollers) drops them here.
    virtual void widgetDestroyed(Widget* widget) { (void)widget; }

    // The kind of that name ("WT_LABEL"); false and `out` untouched when the
    // name is not a kind.
    static bool getWidgetTypeFromString(const std::string& name, WidgetType& out);
    static const std::map<std::string, WidgetType> widgetEnumMap;

    // The id: the node name read as a decimal integer ("007" and "7" are 7,
    // "010" is 10); 0 when the name holds no number.
    int getWidgetNameAsInt() const;
    // The base size times the world scale.
    Vector2 getSize() const;
    // Recomputes mAABB around the world position from getSize; the landscape
    // orientations exchange width and height.
    void _updateAABB();
    // The drawing angle in radians: the orientation's base angle plus the
    // world angle, kept within 0-360 degrees.
    float _getAngle() const;

    WidgetType mWidgetType;
    WidgetOrientation mOrientation;
    bool mVisible = true;
    bool mEnabled = true;
    Vector2 mBaseSize;
    AABB mAABB;
    // Customize mode: non-zero snaps the centre, not the edge, to the edges.
    int mSnapCentreToEdge = 0;
    bool mMovable = true;
    // Where a customize drag may put the centre; invalid means the screen.
    AABB mMoveArea;
    WidgetManager* mManager = nullptr;
    std::string mFontName;
    BitmapFont* mFont = nullptr;
    // Added by kinds to their drawing position (the customize jiggle).
    Vector2 mDrawOffset;
};

} // namespace Kestovar
