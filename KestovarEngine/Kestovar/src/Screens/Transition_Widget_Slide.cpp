/*
 * Slides the widgets of the top screen away one by one, then brings the widgets of the next top
 * screen in. A sweep box travels over the widgets, and a widget whose position it contains starts
 * its own timer, which moves it along the path by small offsets. Setup gathers the first set of
 * widgets; update moves the box, starts timers and advances them, in that order. After TP_Covered
 * it gathers again, because the top screen may have changed. Widget pointers are kept between
 * frames, so they are checked before use.
 */
#include "Screens/Transition_Widget_Slide.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GraphicsGL.h"
#include "Math/MathConstants.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

namespace
{

// 0.5 − 0.5 cos(π v) within (0, 1); 0 at or below 0, 1 at or above 1.
float ease(float v)
{
    if (v <= 0.0f)
    {
        return 0.0f;
    }
    if (v >= 1.0f)
    {
        return 1.0f;
    }
    // Slow at both ends: 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75 gives about 0.854.
    return 0.5f - 0.5f * std::cos(kPi * v);
}

} // namespace

void Transition_Widget_Slide::setup(float duration)
{
    mElapsed = 0.0f;
    mSecondHalf = false;
    mPauseLength = 0.0f;
    mDuration = duration;
    // With -1 the highest id known to the widget manager decides how far the gathering goes.
    mHighestWidgetIndex = -1;
    mScreensInStack = -1;
    mOutPrepared = false;
    mInDirection = Vector2(0.0f, 1.0f);
    mOutDirection = Vector2(0.0f, -1.0f);
    mInPhase = true;
    mStagger = true;
}

void Transition_Widget_Slide::setup(float duration, const PropertyList& properties)
{
    Transition::setup(duration, properties);
    if (const Property* highest = properties.getValueForKey(tk_highestWidgetIndex))
    {
        mHighestWidgetIndex = highest->asInt();
        if (const Property* screens = properties.getValueForKey(tk_numScreensInStack))
        {
            mScreensInStack = screens->asInt();
        }
    }
    if (const Property* direction = properties.getValueForKey(tk_slideDirection))
    {
        const Vector2 v = direction->asVector2();
        mInDirection = v;
        // One key sets both ways: (1, 0) makes the out direction (-1, 0). The separate keys below
        // can still override either.
        mOutDirection = -v;
    }
    // Both keys share one text, so one entry sets both directions.
    if (const Property* in = properties.getValueForKey(tk_slideDirectionIn))
    {
        mInDirection = in->asVector2();
    }
    if (const Property* out = properties.getValueForKey(tk_slideDirectionOut))
    {
        mOutDirection = out->asVector2();
    }
    if (const Property* stagger = properties.getValueForKey(tk_slideStagger))
    {
        mStagger = stagger->asInt() == 1;
    }
    if (const Property* in = properties.getValueForKey(tk_widgetSlideIn))
    {
        mTransitionIn = in->asInt() == 1;
    }
    if (const Property* out = properties.getValueForKey(tk_widgetSlideOut))
    {
        mTransitionOut = out->asInt() == 1;
    }
    if (mTransitionIn)
    {
        // The directions must be final by now, since gathering also computes the start and end
        // positions from them.
        _populateWidgetManagerMap();
    }
    _moveCurrent(mStartPosition);
}

void Transition_Widget_Slide::_populateWidgetManagerMap()
{
    mWidgetTimers.clear();
    mGatheredScreen = nullptr;
    mGatheredManager = nullptr;
    AABB gathered;
    gathered.clear();
    GameScreen* top = ScreenManager::peekTop();
    if (top && top->mWidgetManager)
    {
        WidgetManager* manager = top->mWidgetManager;
        mGatheredScreen = top;
        // The serial identifies this very screen later, when the pointer alone could not.
        mGatheredScreenSerial = ScreenManager::getScreenSerial(top);
        mGatheredManager = manager;
        const int last = std::max(mHighestWidgetIndex, manager->mHighestWidgetId);
        for (int id = 0; id <= last; ++id)
        {
            Widget* widget = manager->getWidget(id);
            // Ids may have gaps, so a null is skipped, and group widgets are not moved themselves.
            if (!widget || widget->mWidgetType == WT_GROUP)
            {
                continue;
            }
            WidgetTimer timer;
            timer.id = id;
            // -1 marks a widget the box has not reached. A time above 0 is running, and 0 is done.
            timer.time = -1.0f;
            mWidgetTimers[widget] = timer;
            // Refreshes the widget's bounds before they are merged, or an old box would distort
            // the path length.
            widget->_updateAABB();
            gathered.expandToInclude(widget->mAABB);
        }
    }
    // Also runs when there is no screen or manager; the path is then based on the screen rectangle
    // alone.
    _setPositionsByDirection(gathered);
}

// Derives the path from a box holding all gathered widgets and the screen. For a 480 by 320 box at
// the origin the centre is (240, 160), and direction (0, 1) puts the start at (240, 480), where
// the sweep box just touches the area. The box parameter is a copy, so the caller's stays as it
// was.
void Transition_Widget_Slide::_setPositionsByDirection(AABB box)
{
    box.expandToInclude(AABB(Vector2(), ScreenCoord::sScreenSize));
    const Vector2 extent = box.mMax - box.mMin;
    mCentrePosition = box.getCenter();
    mStartPosition = mCentrePosition + extent * mInDirection;
    mEndPosition = mCentrePosition + extent * mOutDirection;
    mCurrentPosition = mInPhase ? mStartPosition : mCentrePosition;
    mSweepBox = AABB(mCurrentPosition - extent * 0.5f, mCurrentPosition + extent * 0.5f);
}

void Transition_Widget_Slide::_moveCurrent(const Vector2& position)
{
    // Shifts the box by the same step as the position instead of centring it again, so a box that
    // was set off-centre keeps its offset.
    const Vector2 delta = position - mCurrentPosition;
    mSweepBox.mMin += delta;
    mSweepBox.mMax += delta;
    mCurrentPosition = position;
}

void Transition_Widget_Slide::_forgetVanishedWidgets()
{
    if (mWidgetTimers.empty())
    {
        return;
    }
    // The screen may have left the stack and taken its widgets with it (a
    // new screen may even sit at its address): only the very screen still on
    // the stack, with the same manager, is asked for them.
    const bool screenThere = mGatheredScreenSerial != 0 &&
                             ScreenManager::getScreenSerial(mGatheredScreen) == mGatheredScreenSerial &&
                             mGatheredScreen->mWidgetManager == mGatheredManager;
    // If the screen is gone, the entries are dropped without calling into a widget, since the
    // pointers may be dangling.
    if (!screenThere)
    {
        mWidgetTimers.clear();
        return;
    }
    for (auto it = mWidgetTimers.begin(); it != mWidgetTimers.end();)
    {
        // Compares addresses only; the stored widget is not dereferenced, as it may have been
        // deleted or replaced under the same id.
        if (mGatheredManager->getWidget(it->second.id) != it->first)
        {
            it = mWidgetTimers.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void Transition_Widget_Slide::_findWidgetsInAABB()
{
    _forgetVanishedWidgets();
    // A staggered widget takes a quarter of the duration. The box also needs a quarter for its
    // sweep, so a widget caught at the end of it can still finish by the half. Without stagger
    // each move takes half the duration.
    const float span = mDuration * (mStagger ? 0.25f : 0.5f);
    for (auto& entry : mWidgetTimers)
    {
        // Comparing a float for equality works here because -1 is only ever assigned. Running
        // timers stop at 0, so a widget is not started twice.
        if (entry.second.time == -1.0f && mSweepBox.contains(entry.first->getWorldPosition()))
        {
            entry.second.time = span;
        }
    }
}

// Timers count down, so a widget runs from the far end of the path back to its near end: from
// centre to start in the first half, from end to centre in the second. Since it moves by
// differences, it keeps its own place in the layout.
void Transition_Widget_Slide::_updateWidgetManagers(float elapsedSeconds)
{
    _forgetVanishedWidgets();
    const float span = mDuration * (mStagger ? 0.25f : 0.5f);
    const Vector2 from = mInPhase ? mStartPosition : mCentrePosition;
    const Vector2 to = mInPhase ? mCentrePosition : mEndPosition;
    auto pathAt = [&](float time) { return from + (to - from) * ease(span > 0.0f ? time / span : 0.0f); };
    for (auto& entry : mWidgetTimers)
    {
        float& time = entry.second.time;
        if (time <= 0.0f)
        {
            continue;
        }
        // Example with span 0.5, start y 480 and centre y 160: at time 0.5 the path is at 160.
        // After 0.125 seconds the time is 0.375, the path is at about 206.9, and the widget moves
        // by about 46.9.
        const Vector2 before = pathAt(time);
        // Stopping at 0 makes the last step end exactly on the path's end, however long the frame.
        time = std::max(0.0f, time - elapsedSeconds);
        const Vector2 after = pathAt(time);
        entry.first->applyPositionOffset(after - before);
    }
}

void Transition_Widget_Slide::_offsetWidgetManagers(const Vector2& offset)
{
    _forgetVanishedWidgets();
    for (auto& entry : mWidgetTimers)
    {
        entry.first->applyPositionOffset(offset);
    }
}

unsigned int Transition_Widget_Slide::update(float elapsedSeconds)
{
    mElapsed += elapsedSeconds;
    const float quarter = mDuration * 0.25f;
    const float half = mDuration * 0.5f;

    if (!mSecondHalf)
    {
        if (mElapsed < half)
        {
            if (mTransitionIn)
            {
                _moveCurrent(mStartPosition +
                             (mCentrePosition - mStartPosition) * ease(quarter > 0.0f ? mElapsed / quarter : 1.0f));
                // Text waits for the first quarter: with a duration of 2 it fades in from 0.5 to 1
                // second.
                const float t = quarter > 0.0f ? std::clamp((mElapsed - quarter) / quarter, 0.0f, 1.0f) : 1.0f;
                mFontDrawColor = _lerpColor(mFontStartColor, mFontColor, t);
                _findWidgetsInAABB();
                _updateWidgetManagers(elapsedSeconds);
            }
            return TP_In;
        }
        // Puts the box over the whole area, so widgets not caught so far start now.
        _moveCurrent(mCentrePosition);
        _findWidgetsInAABB();
        _updateWidgetManagers(elapsedSeconds);
        // Reports TP_In once more past the half, so TP_Covered comes one update later.
        if (!mCoverShown)
        {
            mCoverShown = true;
            return TP_In;
        }
        // Must be cleared before the next gathering, which uses it to choose where the sweep
        // starts, and which path the timers follow.
        mInPhase = false;
        mSecondHalf = true;
        return TP_Covered;
    }

    if (mElapsed >= mDuration + mPauseLength)
    {
        if (mTransitionOut)
        {
            _moveCurrent(mEndPosition);
            _findWidgetsInAABB();
            _updateWidgetManagers(elapsedSeconds);
        }
        return TP_Finished;
    }

    if (mTransitionOut)
    {
        // Runs once, on the first update after TP_Covered that is not yet past the end.
        if (!mOutPrepared)
        {
            // The new top screen's widgets, pushed out to where they come in from.
            _populateWidgetManagerMap();
            if (!mStagger)
            {
                // Replaces the centred box with one of screen size whose lowest corner is at the
                // end position; later moves keep that shift.
                mSweepBox = AABB(mEndPosition, mEndPosition + ScreenCoord::sScreenSize);
            }
            // Needs the new widgets and the new end position, so it follows the gathering. The
            // timers later undo exactly this offset, which returns the widgets to their layout.
            _offsetWidgetManagers(mEndPosition - mCentrePosition);
            mOutPrepared = true;
        }
        // Negative during the pause, which ease turns into 0: with duration 2 and pause 0.5, 1.25
        // seconds gives -0.5 and the box waits at the centre.
        const float ratio = quarter > 0.0f ? (mElapsed - half - mPauseLength) / quarter : 1.0f;
        _moveCurrent(mCentrePosition + (mEndPosition - mCentrePosition) * ease(ratio));
        mFontDrawColor = _lerpColor(mFontColor, mFontStartColor, std::clamp(ratio, 0.0f, 1.0f));
        _findWidgetsInAABB();
        _updateWidgetManagers(elapsedSeconds);
    }
    return TP_Out;
}

void Transition_Widget_Slide::draw()
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    _setScreenProjection();
    // Text is all that is drawn here, since the widgets themselves were moved.
    _drawFont();
    mSpriteBatch.flush();
}

} // namespace Kestovar
