#pragma once

#include "Screens/Transition.h"
#include "Utilities/AABB.h"

#include <map>

namespace Kestovar
{

class GameScreen;
class Widget;
class WidgetManager;

// Number 5: a sweep box crosses the screen and every widget of the top screen
// it reaches slides off, one after another ("slideDirection", a vector;
// default downwards, (0, 1)); after the change the new top screen's widgets
// slide in the same way from the other side. Only the caption is drawn; the
// widgets are drawn by their screens. "slideStagger" 0 moves them all alike.
class Transition_Widget_Slide : public Transition
{
public:
    // A gathered widget: its id (to find it again) and its travel timer:
    // -1 not yet reached by the sweep, above 0 the travel time left, 0 done.
    struct WidgetTimer
    {
        int id = 0;
        float time = -1.0f;
    };

    Transition_Widget_Slide() = default;

    void setup(float duration) override;
    void setup(float duration, const PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    bool mInPhase = true;
    bool mOutPrepared = false;
    Vector2 mStartPosition;
    Vector2 mCentrePosition;
    Vector2 mEndPosition;
    Vector2 mInDirection{0.0f, 1.0f};
    Vector2 mOutDirection{0.0f, -1.0f};
    Vector2 mCurrentPosition;
    AABB mSweepBox;
    int mHighestWidgetIndex = -1;
    int mScreensInStack = -1;
    bool mStagger = true;
    std::map<Widget*, WidgetTimer> mWidgetTimers;

private:
    void _populateWidgetManagerMap();
    void _setPositionsByDirection(AABB box);
    void _findWidgetsInAABB();
    void _updateWidgetManagers(float elapsedSeconds);
    void _offsetWidgetManagers(const Vector2& offset);
    // Moves the current position and the sweep box with it.
    void _moveCurrent(const Vector2& position);
    // Drops the gathered widgets that no longer exist: all of them when
    // their screen left the stack or changed its manager.
    void _forgetVanishedWidgets();

    // Where the gathered widgets came from, to tell whether they still exist.
    GameScreen* mGatheredScreen = nullptr;
    unsigned int mGatheredScreenSerial = 0;
    WidgetManager* mGatheredManager = nullptr;
};

} // namespace Kestovar
