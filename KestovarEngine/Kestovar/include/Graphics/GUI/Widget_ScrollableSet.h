#pragma once

#include "Graphics/GUI/Widget.h"

#include <cstdint>
#include <vector>

namespace Kestovar
{

class Widget_Group;
class Widget_Slider;

// A row of pages (one Widget_Group each) scrolled horizontally, settling on
// a whole page; a flick turns one page; scripted page changes are eased; a
// linked slider shows and sets the page. Owners poll getCurrentIndex. Like
// the scrollable group, it takes a finger only when the finger moves.
class Widget_ScrollableSet : public Widget
{
public:
    Widget_ScrollableSet(int id, Vector2 position, Vector2 size);
    Widget_ScrollableSet& operator=(const Widget_ScrollableSet& other) = default;
    ~Widget_ScrollableSet() override;

    void addGroup(Widget_Group* page);
    void setIndex(int index);
    int getCurrentIndex() const { return mIndex; }
    int getCount() const { return mCount; }
    void dollyTo(int index, float seconds);
    void dollyFromTo(int from, int to, float seconds);
    void setDistanceBetween(float spacing) { mSpacing = spacing; }
    // One step mark per page; needs at least two pages to give the slider a
    // step (with fewer the slider keeps its own).
    void linkSlider(Widget_Slider* slider);
    void sliderMoved(Widget_Slider* slider);
    void _updateSlider();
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
    // Pages and the linked slider being destroyed are forgotten.
    void widgetDestroyed(Widget* widget) override;

    FingerInfo* mFinger = nullptr;
    int32_t mFingerId = -1;
    int32_t mIndex = 0;
    int32_t mStartIndex = 0;
    int32_t mCount = 0;
    float mOffset = 0.0f;
    float mMovement = 0.0f;
    float mSpacing = 0.0f;
    float mReleaseTime = 0.0f;
    float mVelocity = 0.0f;
    float mFriction = 0.9f;
    int32_t mDollyTarget = -1;
    float mDollyTime = -1.0f;
    float mDollyDuration = -1.0f;
    std::vector<Widget_Group*> mGroups;
    std::vector<int32_t> mGroupBaseX;
    Widget_Slider* mLinkedSlider = nullptr;

private:
    int _clampIndex(int index) const;
    // The offset of the last page (0 with one page or none).
    float _lastPageOffset() const { return mSpacing * static_cast<float>(1 - mCount); }
};

} // namespace Kestovar
