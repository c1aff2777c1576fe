/*
 * Builds a table of the layout's widgets and scrolls the backgrounds of some labels in timed
 * bursts. enter() requests the layout, and the load callback fills mScrollTable by widget id.
 * animate() sets one direction, duration and easing for the whole table, while each entry counts
 * down its own remaining time in update(). A burst requested while the table is empty is held in
 * the same fields, with mPending set, until the callback starts it.
 */
#include "Screens/Screen_MenuBackground.h"

#include "Screens/ScreenIds.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

constexpr int FIRST_SCROLLED = 10;
constexpr int LAST_SCROLLED = 19;
constexpr float SCROLLED_FACTOR = 2.0f;
constexpr float FIXED_FACTOR = 0.5f;

// Maps a 0 to 1 fraction to an angle from 0 to a quarter circle, so 0.5 gives pi/4. The clamping
// keeps the sine and cosine in burstSpeed() within 0 to 1.
float quarterTurn(float u)
{
    if (u <= 0.0f)
    {
        return 0.0f;
    }
    if (u >= 1.0f)
    {
        return Kestovar::kPi / 2.0f;
    }
    return u * Kestovar::kPi / 2.0f;
}

} // namespace

Screen_MenuBackground::Screen_MenuBackground() : OndrelScreen(SID_MenuBackground), MessageReceiver(16) {}

Screen_MenuBackground::~Screen_MenuBackground() = default;

void Screen_MenuBackground::enter()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    if (!sound->isMusicPlaying())
    {
        sound->playMusicFromGroup(MUSIC_GROUP, false);
    }
    loadLayout(LAYOUT, &Screen_MenuBackground::_finishedLoadingWidgets);
}

void Screen_MenuBackground::exit() {}

void Screen_MenuBackground::_finishedLoadingWidgets(void* data)
{
    const bool loaded = data != nullptr && *static_cast<bool*>(data);
    if (!loaded)
    {
        return;
    }
    // The highest id is included, and unused ids in between are skipped. After a failed load the
    // table stays empty, so a burst stays pending.
    for (int id = 0; id <= mWidgetMgr->mHighestWidgetId; ++id)
    {
        Widget* widget = mWidgetMgr->getWidget(id);
        if (widget == nullptr)
        {
            continue;
        }
        Entry entry;
        if (id >= FIRST_SCROLLED && id <= LAST_SCROLLED)
        {
            entry.kind = SCROLLED;
            entry.factor = SCROLLED_FACTOR;
        }
        else
        {
            // Widgets above the scrolled band, and any below it, stay still.
            entry.kind = FIXED;
            entry.factor = FIXED_FACTOR;
        }
        mScrollTable[widget] = entry;
    }
    if (mPending)
    {
        // Cleared before the call because animate() sets it again if the table is still empty.
        mPending = false;
        animate(mDirection, mDuration, mWholeEase);
    }
}

void Screen_MenuBackground::loadPropertyList(const PropertyList& properties)
{
    const Property* direction = properties.getValueForKey("AnimateDirection");
    const Property* duration = properties.getValueForKey("AnimateDuration");
    // Both keys are needed, and a burst already waiting for the layout is not replaced.
    if (direction != nullptr && duration != nullptr && !mPending)
    {
        animate(direction->asVector2(), duration->asFloat(), true);
    }
}

void Screen_MenuBackground::animate(const Vector2& direction, float duration, bool wholeEase)
{
    if (mScrollTable.empty())
    {
        mPending = true;
    }
    else
    {
        for (auto& [widget, entry] : mScrollTable)
        {
            (void)widget;
            entry.timeLeft = duration;
        }
    }
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A direction of (3, 4) becomes (0.6, 0.8). A near-zero one is kept as it is to avoid dividing
    // by zero.
    mDirection = length > 1e-8f ? Vector2(direction.x / length, direction.y / length) : direction;
    mDuration = duration;
    mWholeEase = wholeEase;
}

// For a duration of 2 without wholeEase, the speed is 0 at 2 seconds left, about 0.71 at 1.5, 1 at
// 1 and about 0.71 at 0.5. With wholeEase it is 1 at 2 seconds left and about 0.71 at 1.
float Screen_MenuBackground::burstSpeed(float timeLeft, float duration, bool wholeEase)
{
    const float half = duration * 0.5f;
    if (timeLeft > half && !wholeEase)
    {
        // The first half: from still to full speed.
        return std::cos(quarterTurn(half > 0.0f ? (timeLeft - half) / half : 1.0f));
    }
    const float span = wholeEase ? duration : half;
    return std::sin(quarterTurn(span > 0.0f ? timeLeft / span : 0.0f));
}

void Screen_MenuBackground::update(float elapsedSeconds, bool)
{
    mWidgetMgr->update(elapsedSeconds);
    for (auto& [widget, entry] : mScrollTable)
    {
        if (entry.timeLeft <= 0.0f)
        {
            continue;
        }
        // The time is reduced before the speed is taken, so the frame that ends a burst has speed
        // 0 and adds no movement.
        entry.timeLeft = std::max(0.0f, entry.timeLeft - elapsedSeconds);
        const float speed = burstSpeed(entry.timeLeft, mDuration, mWholeEase);
        if (entry.kind != SCROLLED)
        {
            continue;
        }
        if (auto* label = dynamic_cast<Widget_Label*>(widget))
        {
            // At full speed a frame of 0.02 seconds moves a scrolled label by 0.04 along the unit
            // direction.
            const float step = speed * elapsedSeconds * entry.factor;
            const Vector2 offset = label->mBGTexRect.position;
            label->setTileOffset(Vector2(offset.x + mDirection.x * step, offset.y + mDirection.y * step));
        }
    }
}

void Screen_MenuBackground::draw(int layer)
{
    // The backdrop draws on the world layer, beneath every menu.
    if (layer == 1)
    {
        return;
    }
    renderWidgets();
}

void Screen_MenuBackground::backKeyPressed()
{
    // The backdrop is never left by the back key.
    mLeaving = true;
}

bool Screen_MenuBackground::messageRx(const Message&)
{
    return false;
}

} // namespace Zorrit
