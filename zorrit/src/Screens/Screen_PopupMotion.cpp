// The sibling result popup's motion: the widgets' intro animations, the
// rotating messages and their fades, and the widgets leaving.

#include "Screens/Screen_Popup.h"

#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Math/MathConstants.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The slide is eased in double precision.
constexpr double kPiDouble = 3.14159265358979323846;
// After a message change the timer runs down from 3.75. The line stays invisible until 3.5 (2.8 +
// 0.7), fades in until 2.8, holds, then fades out from 0.7 to 0.
constexpr float kMessageNextTimer = 3.75f;
constexpr float kMessageFadeInFrom = 2.8f;
constexpr float kMessageFade = 0.7f;

// A component of base minus the integer part of base x f.
Color fadedFrom(const Color& base, float f)
{
    // The product is truncated before the subtraction, so a component of 255 at f 0.5 gives 255 -
    // 127 = 128, where fadedTo gives 127.
    return Color(base.r - static_cast<int>(base.r * f), base.g - static_cast<int>(base.g * f),
                 base.b - static_cast<int>(base.b * f), base.a - static_cast<int>(base.a * f));
}

Color fadedTo(const Color& base, float f)
{
    return Color(static_cast<int>(base.r * f), static_cast<int>(base.g * f), static_cast<int>(base.b * f),
                 static_cast<int>(base.a * f));
}

} // namespace

void Screen_Popup::_updateAnimations(float dt)
{
    for (auto& [w, info] : mAnimations)
    {
        _applyAnimation(w, info, dt);
    }
}

// mTimer runs down through zero: slide and scale play above it, count and bob below it. The test
// uses the value from before this frame's step, so the frame that crosses zero still runs the
// first part with p clamped to its end, and the widget lands exactly on its final pose.
void Screen_Popup::_applyAnimation(Widget* w, AnimationInformation& info, float dt)
{
    const float old = info.mTimer;
    info.mTimer = old - dt;
    const Vector2 halfScreen = ScreenCoord::sScreenSize * 0.5f;
    if (old > 0.0f)
    {
        // A timer still above mDuration gives a quotient over 1, which is clamped, so the widget
        // waits in its starting pose. A zero duration avoids the division and goes straight to the
        // end pose.
        const float quotient = info.mDuration > 0.0f ? info.mTimer / info.mDuration : 0.0f;
        float p = quotient > 0.0f ? std::min(quotient, 1.0f) : 0.0f;
        if (!info.mAnimateIn)
        {
            p = 1.0f - p;
        }
        for (AnimationType type : info.mTypes)
        {
            if (type == AT_SLIDE)
            {
                // Cosine ease: p 1 gives k 1, 0.5 gives 0.5, 0.25 about 0.15. At k 1 the widget is
                // half a screen from its base position per unit of mSlideDirection.
                const auto k = static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(p) * kPiDouble));
                w->setLocalPosition(
                    Vector2(info.mBasePosition.x + (halfScreen.x + Vector2::Zero.x) * info.mSlideDirection.x * k,
                            info.mBasePosition.y + (halfScreen.y + Vector2::Zero.y) * info.mSlideDirection.y * k));
            }
            else if (type == AT_SCALE)
            {
                // The same curve as the slide, written with a sine. With a target of 3, a widget
                // coming in starts at scale 3, passes 2 halfway and ends at 1.
                const float k = 0.5f + 0.5f * std::sin(p * Kestovar::kPi - Kestovar::kPi / 2.0f);
                w->setLocalScale(Vector2::One * ((info.mScaleTarget - 1.0f) * k + 1.0f));
            }
        }
        return;
    }
    const float e = -info.mTimer;
    for (AnimationType type : info.mTypes)
    {
        if (type == AT_COUNT)
        {
            GameKit::showCount(w, GameKit::countedValue(info.mCountTarget, info.mCountRate, e));
        }
        else if (type == AT_BOB)
        {
            // The factor 2 - sin(theta) falls from 3 to 1 over the ramp, so an amplitude of 5
            // swings by up to 15 at first and settles to 5. The outer sine is 0 at e 0, so the bob
            // leaves the base position without a jump.
            const float ramp = info.mBobRampTime > 0.0f ? std::min(e / info.mBobRampTime, 1.0f) : 1.0f;
            const float theta = ramp * Kestovar::kPi - Kestovar::kPi / 2.0f;
            const float y = info.mBasePosition.y +
                            (2.0f - std::sin(theta)) * info.mBobAmplitude.y * std::sin(info.mBobFrequency * e);
            w->setLocalPosition(Vector2(info.mBasePosition.x, y));
        }
    }
}

void Screen_Popup::_updateMessages(float dt)
{
    auto* line = widgetAs<Widget_Label>(W_MESSAGE);
    const auto count = static_cast<unsigned>(mMessages.size());
    // The block runs once for every message still to come, so the dwell is
    // shorter while several remain.
    for (unsigned i = mMessageIndex; i < count; ++i)
    {
        mMessageTimer -= dt;
        const bool keep = mMessageIndex + 1 == count && mKeepLastMessage;
        if (mMessageTimer >= kMessageFadeInFrom)
        {
            const float f = std::clamp((mMessageTimer - kMessageFadeInFrom) / kMessageFade, 0.0f, 1.0f);
            if (line != nullptr)
            {
                line->mTextColor = fadedFrom(mMessageBaseColor, f);
            }
        }
        else if (mMessageTimer <= kMessageFade && !keep)
        {
            const float f = std::clamp(mMessageTimer / kMessageFade, 0.0f, 1.0f);
            if (line != nullptr)
            {
                line->mTextColor = fadedTo(mMessageBaseColor, f);
            }
        }
        // A message with a successor has just been faded to nothing in this same pass, so the text
        // is swapped unseen. Past the last message the index equals count, and later calls skip
        // the loop.
        if (mMessageTimer <= 0.0f)
        {
            ++mMessageIndex;
            if (mMessageIndex >= count)
            {
                break;
            }
            mMessageTimer = kMessageNextTimer;
            if (line != nullptr)
            {
                line->setText(mMessages[mMessageIndex]);
            }
        }
    }
}

void Screen_Popup::_animateWidgetsOut(const Vector2& direction)
{
    mSlidingOut = true;
    mExitCountdown = EXIT_DURATION;
    Widget* tube = widget(W_HERO_TUBE);
    for (auto& [w, entry] : mAnimations)
    {
        entry.mDelay = 0.0f;
        entry.mDuration = 0.75f;
        entry.mTypes = {AT_SLIDE};
        entry.mTimer = 0.75f;
        // Starting from the current place keeps a bobbing or half-arrived widget from jumping,
        // since k is 0 when the exit begins.
        entry.mBasePosition = w->getLocalPosition();
        entry.mAnimateIn = false;
        if (w == tube)
        {
            // Only the tube takes the given direction; the other widgets leave along the
            // mSlideDirection they already have.
            entry.mSlideDirection = direction;
        }
    }
    if (mHero != nullptr)
    {
        if (AnimationManager* animations = mHero->getSkeletonAnimationManager())
        {
            animations->mListeners.erase(static_cast<void*>(this));
        }
    }
}

} // namespace Zorrit
