#pragma once

#include "Graphics/GUI/Widget.h"

#include <cstdint>

namespace Kestovar
{

class Widget_Group;

// Pans one Widget_Group inside its own box, on one or both axes, with
// inertia, a rubber-band overscroll and eased scripted moves. It does not
// take a finger that goes down on it (so the content's buttons can take the
// tap); it takes it when the finger moves (acceptNewFingerEntered), so add it
// with a lower priority number than its content. Reports nothing.
class Widget_ScrollableGroup : public Widget
{
public:
    Widget_ScrollableGroup(int id, Vector2 position, Vector2 size);
    Widget_ScrollableGroup& operator=(const Widget_ScrollableGroup& other) = default;
    ~Widget_ScrollableGroup() override;

    void init();
    void setGroup(Widget_Group* group);
    Widget_Group* getGroup() const { return mGroup; }
    void setDirectionMask(Vector2 mask) { mDirectionMask = mask; }
    // Brings the member as near to the centre as the bounds allow; an id that
    // is not a member is ignored.
    void snapTo(int widgetId);
    // (0, -1) shows the top of the group, (0, 1) the bottom, (0, 0) the middle.
    void snapTo(Vector2 relative);
    void dollyTo(int widgetId, float seconds);
    void dollyTo(Vector2 relative, float seconds);
    bool _widgetPositionToOffset(int widgetId, Vector2& offset) const;
    Vector2 _relativePositionToOffset(const Vector2& relative) const;
    void _dollyFromTo(Vector2 from, Vector2 to, float seconds);
    Vector2 _clampInBounds(const Vector2& offset) const;
    void _updateFinger(bool first);

    void draw(SpriteBatch* batch) override { (void)batch; }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;
    void widgetDestroyed(Widget* widget) override;

    FingerInfo* mFinger = nullptr;
    int32_t mFingerId = -1;
    Widget_Group* mGroup = nullptr;
    Vector2 mGroupSize;
    Vector2 mMaxOffset;
    Vector2 mMinOffset;
    Vector2 mOffset;
    Vector2 mMovement;
    Vector2 mBasePosition;
    Vector2 mVelocity;
    float mFriction = 0.9f;
    Vector2 mDirectionMask{1.0f, 1.0f};
    float mDollyTime = -1.0f;
    float mDollyDuration = 0.0f;
    Vector2 mDollyStart;
    Vector2 mDollyEnd;
    int32_t mOverscroll = 200;
};

// The spring toward a bound shared by the scrolling widgets: halfway while
// more than 3 whole points away, then onto the bound.
float scrollSpringToward(float offset, float bound);

} // namespace Kestovar
