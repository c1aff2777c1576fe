// The HUD animations of a level in play: the level-title card with its
// fades, the goal icons, the found item flying to its indicator, the two
// tutorial hints and the challenge button's drop-in.

#include "Screens/Screen_WaterTest.h"

#include "Progress/GameSettings.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Each rate is one over its fade's length, so time multiplied by rate runs from 0 to 1: 0.15 s for
// the title, 0.3 s for a hint coming in, 1.5 s for one going out. A changed length needs its rate
// changed with it.
constexpr float TITLE_FADE = 0.15f;
constexpr float TITLE_FADE_RATE = 6.6666665f;
constexpr float HINT_FADE_IN_RATE = 3.3333333f;
constexpr float HINT_FADE_OUT_RATE = 0.6666667f;
constexpr float HAND_HINT_DELAY = 13.0f;

const Color OPAQUE(255, 255, 255, 255);

// Alpha moves together with the colour channels, so 0 is fully clear and 255 is opaque white. The
// casts wrap outside 0 to 255, so callers must stay in that range.
Color grey(int c)
{
    return Color(uint8_t(c), uint8_t(c), uint8_t(c), uint8_t(c));
}

// 0 at or below 0, 1 at or above 1, eased in and out between.
float ease(float x)
{
    if (x <= 0.0f)
    {
        return 0.0f;
    }
    if (x >= 1.0f)
    {
        return 1.0f;
    }
    return 0.5f - 0.5f * std::cos(Kestovar::kPi * x);
}

// 255 less the fade level of |x|: opaque at 0, clear once |x| reaches 1.
int fadeOut(float x)
{
    return 255 - fadeLevel(std::fabs(x));
}

// A null label is ignored, so callers pass the result of widgetAs straight in, even for widgets a
// layout may lack. The two flags choose whether the text, the background or both take the colour.
void colourLabel(Widget_Label* label, const Color& colour, bool text, bool background)
{
    if (label == nullptr)
    {
        return;
    }
    if (text)
    {
        label->mTextColor = colour;
    }
    if (background)
    {
        label->mBGColor = colour;
    }
}

bool themedBonusPack()
{
    return GameSettings::currentLevelPackName == "LP_BONUS_BOLTWICK";
}

} // namespace

// --- The title card -------------------------------------------------------------

void Screen_WaterTest::_updateTitleCard(float dt)
{
    const float duration = _titleDuration();
    const bool challenge = GameSettings::currentLevelChallengeID >= 0;
    const bool promotion = !GameSettings::promotionSuffix.empty();
    // On a bonus level that is not a mystery level the title outlives the card: it is neither
    // faded nor hidden when the timer runs out.
    const bool titleFades = !mIsBonusLevel || mIsMysteryLevel;
    // The timer counts down from the full duration, so exact equality holds only before the first
    // step has been taken off. _updateHints stores the unchanged result of _titleDuration() for
    // this; a value computed in another way could miss the test, and the widgets would never be
    // shown.
    if (mTitleTimer == duration)
    {
        setVisible(widget(HUD_TITLE), true);
        setVisible(widget(HUD_LEVEL_NUMBER), true);
        setVisible(widget(HUD_TITLE_PANEL_LEFT), false);
        setVisible(widget(HUD_TITLE_PANEL_RIGHT), false);
        setVisible(widget(mTitleWidgetID), true);
        if (mTiltPrompt)
        {
            mTiltPrompt->setVisible(true);
            setVisible(widget(HUD_TILT_TEXT), true);
            if (promotion)
            {
                setVisible(widget(HUD_PROMOTION_PANEL), true);
            }
        }
        // This has to follow the block above that shows the title, since a challenge puts its own
        // text in the title's place.
        if (challenge)
        {
            setVisible(widget(HUD_TITLE), false);
            setVisible(widget(HUD_CHALLENGE_TEXT), true);
        }
    }
    mTitleTimer -= dt;
    if (mTitleTimer <= 0.0f)
    {
        if (titleFades)
        {
            setVisible(widget(HUD_TITLE), false);
        }
        setVisible(widget(HUD_LEVEL_NUMBER), false);
        setVisible(widget(HUD_TITLE_PANEL_LEFT), false);
        setVisible(widget(HUD_TITLE_PANEL_RIGHT), false);
        if (challenge)
        {
            setVisible(widget(HUD_CHALLENGE_TEXT), false);
        }
        if (themedBonusPack())
        {
            setVisible(widget(HUD_THEMED_PANEL), false);
        }
    }

    const float r = mTitleTimer;
    const float opaqueFrom = duration - TITLE_FADE;
    bool fading = true;
    Color colour = Color::White;
    // The timer runs down, so the fade-in lies at its high end. With 0.075 s gone, (r -
    // opaqueFrom) * TITLE_FADE_RATE is 0.5 and the card is halfway in; with 0.075 s left, r *
    // TITLE_FADE_RATE is 0.5 and it is halfway out. In between the colour stays white.
    if (r > opaqueFrom)
    {
        colour = grey(255 - fadeLevel((r - opaqueFrom) * TITLE_FADE_RATE));
    }
    else if (r >= TITLE_FADE)
    {
        fading = false;
    }
    else
    {
        colour = grey(fadeLevel(r * TITLE_FADE_RATE));
    }

    // A title that stays is coloured only during the steady middle part, so the closing fade never
    // reaches it.
    if (!fading || titleFades)
    {
        colourLabel(widgetAs<Widget_Label>(HUD_TITLE), colour, true, true);
    }
    colourLabel(widgetAs<Widget_Label>(HUD_LEVEL_NUMBER), colour, true, false);
    colourLabel(widgetAs<Widget_Label>(mTitleWidgetID), colour, false, true);
    if (mTiltPrompt)
    {
        colourLabel(widgetAs<Widget_Label>(HUD_TILT_TEXT), colour, true, true);
        mTiltPrompt->setColor(colour);
        if (promotion)
        {
            colourLabel(widgetAs<Widget_Label>(HUD_PROMOTION_PANEL), colour, false, true);
        }
    }
    if (challenge)
    {
        colourLabel(widgetAs<Widget_Label>(HUD_CHALLENGE_TEXT), colour, true, true);
    }
    if (themedBonusPack())
    {
        colourLabel(widgetAs<Widget_Label>(HUD_THEMED_PANEL), colour, true, true);
    }
}

// --- Goal icons ---------------------------------------------------------------------

void Screen_WaterTest::_updateGoalIcons(float dt)
{
    (void)dt;
    const GameState* rules = mWorld ? mWorld->mGameState.get() : nullptr;
    if (rules == nullptr)
    {
        return;
    }
    // Slots are clamped to the icon range, so goals beyond GOAL_ICON_COUNT all land on the last
    // icon instead of overwriting an unrelated widget. A kind without a texture leaves its icon as
    // it was.
    auto setIcon = [this](int slot, const std::vector<SharedPtr<Texture>>& textures, int kind) {
        slot = std::clamp(slot, int(HUD_GOAL_ICON_FIRST), HUD_GOAL_ICON_FIRST + GOAL_ICON_COUNT - 1);
        auto* icon = widgetAs<Widget_Label>(slot);
        if (icon != nullptr && kind < int(textures.size()))
        {
            icon->setBGTexture(textures[size_t(kind)]);
        }
    };

    const int successes = rules->getNumSecondaryGoalSuccesses(-1);
    // Icons are repainted only when the count differs from the one last drawn, which makes the
    // call cheap on every frame.
    if (mGoalsFilled != successes)
    {
        // Filled icons from the first slot on, kinds in order.
        int base = 0;
        for (int kind = 0; kind < GOAL_KIND_COUNT; ++kind)
        {
            const int goals = rules->getNumSecondaryGoalsOfType(kind);
            const int filled = rules->getNumSecondaryGoalSuccesses(kind);
            for (int i = 0; i < goals && i < filled; ++i)
            {
                setIcon(HUD_GOAL_ICON_FIRST + base + i, mGoalIconFilledTextures, kind);
            }
            // The step is the number of goals, not of successes, so each kind keeps its own block
            // of slots. With 2 goals of kind 0 and 3 of kind 1, and 1 and 2 of them reached, slots
            // 0, 2 and 3 are filled while slot 1 keeps its look.
            base += goals;
        }
        mGoalsFilled = successes;
    }

    const int failures = rules->getNumSecondaryGoalFailures(-1);
    if (mGoalsFailed != failures)
    {
        // Failed icons from the last used slot back, kinds in reverse order.
        const int last = std::clamp(HUD_GOAL_ICON_FIRST - 1 + rules->getNumSecondaryGoalsOfType(-1),
                                    int(HUD_GOAL_ICON_FIRST), HUD_GOAL_ICON_FIRST + GOAL_ICON_COUNT - 1);
        int offset = 0;
        for (int kind = GOAL_KIND_COUNT - 1; kind >= 0; --kind)
        {
            const int goals = rules->getNumSecondaryGoalsOfType(kind);
            const int failed = rules->getNumSecondaryGoalFailures(kind);
            for (int i = 0; i < goals && i < failed; ++i)
            {
                setIcon(last - offset - i, mGoalIconFailedTextures, kind);
            }
            // The blocks match those of the filled icons but are painted from their far end. With
            // 2 goals of kind 0 and 3 of kind 1, kind 1 fails from slot 4 downwards and kind 0
            // from slot 1, so the two sorts of icon grow towards each other within a block.
            offset += goals;
        }
        mGoalsFailed = failures;
    }
}

// --- The found item ------------------------------------------------------------------

void Screen_WaterTest::_updateCollectibleFlyIn(float dt)
{
    Widget* icon = widget(HUD_FOUND_COLLECTIBLE);
    if (mCollectibleFlyTimer > 0.0f)
    {
        // A squash and stretch where the item was found.
        mCollectibleFlyTimer = std::max(0.0f, mCollectibleFlyTimer - dt);
        // The curve is read from 0 to 1 over the timer's last half second: 0.5 s left gives 0,
        // 0.25 s gives 0.5.
        const float v = evaluateOr(mBounceFadeCurve, 2.0f * (0.5f - mCollectibleFlyTimer));
        const Vector2 size = mCollectibleScreenSize;
        if (icon != nullptr)
        {
            // A curve value of 1 leaves the size alone. At 1.2 the icon is 1.3 times as wide and
            // 0.7 times as high; below 1 it turns narrow and tall.
            icon->setBaseSize(Vector2(size.x * (1.0f + 1.5f * (v - 1.0f)), size.y * (1.0f - 1.5f * (v - 1.0f))));
        }
        // The flight waits here until the bounce is over, so the two timers run one after the
        // other.
        return;
    }
    if (mCollectibleShowTimer <= 0.0f)
    {
        return;
    }
    mCollectibleShowTimer -= dt;
    if (mCollectibleShowTimer <= 0.0f)
    {
        mCollectibleShowTimer = 0.0f;
        setVisible(widget(HUD_COLLECTIBLE_TARGET), false);
    }
    // The factor goes from 1 at the found spot to 0 at the indicator during the last second; at
    // 0.5 s left the icon is halfway in place and size. With more than a second left ease() holds
    // it at 1, so the icon rests first.
    const float k = ease(mCollectibleShowTimer);
    if (icon != nullptr)
    {
        icon->setLocalPosition(mCollectibleTargetPos + (mCollectibleScreenPos - mCollectibleTargetPos) * k);
        icon->setBaseSize(mCollectibleTargetSize + (mCollectibleScreenSize - mCollectibleTargetSize) * k);
    }
    const float x = 2.0f * (mCollectibleShowTimer - 0.5f);
    // The indicator's label fades in the first half of the flight: full at 1 s left, half at 0.75
    // s, clear from 0.5 s on. The clamps keep the input of fadeLevel between 0 and 1.
    const int c = x > 0.0f ? fadeLevel(std::min(1.0f, x)) : 0;
    colourLabel(widgetAs<Widget_Label>(HUD_COLLECTIBLE_TARGET), grey(c), true, true);
}

// --- Hints ------------------------------------------------------------------------------

void Screen_WaterTest::_updateHints(float dt)
{
    if (mFocusHoldTimer > 0.0f)
    {
        // The camera holds on Tobbel; when it lets go the title card starts.
        mFocusHoldTimer -= dt;
        if (mFocusHoldTimer > 0.0f)
        {
            return;
        }
        // Any value not above zero keeps this branch from running again, so the card is started
        // once per hold.
        mFocusHoldTimer = -1.0f;
        auto* title = widgetAs<Widget_Label>(HUD_TITLE);
        if (title == nullptr)
        {
            return;
        }
        // This must be exactly _titleDuration(), because _updateTitleCard recognises its first
        // frame by comparing for equality.
        mTitleTimer = _titleDuration();
        if (mTiltPrompt)
        {
            colourLabel(widgetAs<Widget_Label>(HUD_TILT_TEXT), OPAQUE, true, true);
            setVisible(widget(HUD_TILT_TEXT), true);
            if (!GameSettings::promotionSuffix.empty())
            {
                colourLabel(widgetAs<Widget_Label>(HUD_PROMOTION_PANEL), OPAQUE, false, true);
                setVisible(widget(HUD_PROMOTION_PANEL), true);
            }
            mTiltPrompt->setVisible(true);
        }
        const int index = GameSettings::currentLevelIndex;
        title->setText(GameSettings::currentLevelTitle());
        if (auto* number = widgetAs<Widget_Label>(HUD_LEVEL_NUMBER))
        {
            number->setText(GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, index,
                                                         GameSettings::currentStoryline,
                                                         GameSettings::currentLevelIsBonus, true));
        }
        return;
    }
    // The cut hint holds back until the title card's timer has run out, so the two are not on
    // screen together.
    if (!mFirstCutTutorial || mTitleTimer > 0.0f)
    {
        return;
    }

    auto* hand = widgetAs<Widget_Label>(HUD_HAND_HINT);
    auto* text = widgetAs<Widget_Label>(HUD_CUT_HINT);
    mHintTimer += dt;
    // Once mHintTime has started to grow, the clock runs at four times its speed, so the rest of
    // the hand's cycle passes quickly.
    if (mHintTime != 0.0f)
    {
        mHintTimer += 3.0f * dt;
    }
    // One cycle lasts 4.5 s, from -0.75 to 3.75, and repeats until mHintShown is set. After that
    // the tutorial ends only when the cycle is over and mHintTime is past 1.5, the point at which
    // the text is fully clear.
    if (mHintTimer > 3.75f)
    {
        if (!mHintShown)
        {
            mHintTimer = -0.75f;
        }
        else if (mHintTime > 1.5f)
        {
            mFirstCutTutorial = false;
            setVisible(hand, false);
            setVisible(text, false);
            return;
        }
    }
    const float t = mHintTimer;
    if (t < -0.45f)
    {
        // From -0.75 to -0.45 the argument climbs from -1 to 0, and fadeOut takes its absolute
        // value, so the hand goes from clear to opaque. At -0.6 it is halfway.
        const Color c = grey(fadeOut((t + 0.45f) * HINT_FADE_IN_RATE));
        colourLabel(hand, c, false, true);
        // The text fades in with the hand only on the first cycle. The flag is dropped once that
        // fade is over, and on later cycles the text stays opaque while the hand alone comes and
        // goes.
        if (mHintWaiting)
        {
            colourLabel(text, c, true, true);
        }
    }
    else if (t <= 1.5f)
    {
        if (mHintWaiting)
        {
            mHintWaiting = false;
        }
        else
        {
            colourLabel(hand, OPAQUE, false, true);
            colourLabel(text, OPAQUE, true, true);
        }
    }
    else
    {
        colourLabel(hand, grey(fadeOut((t - 1.5f) * HINT_FADE_OUT_RATE)), false, true);
    }
    setVisible(hand, true);
    setVisible(text, true);
    // This comes after the phases above so that its colour for the text replaces theirs. mHintTime
    // grows by 4 a second and the text is clear at 1.5, which takes about 0.375 s.
    if (mHintShown)
    {
        mHintTime += 4.0f * dt;
        colourLabel(text, grey(fadeOut(mHintTime * HINT_FADE_OUT_RATE)), true, true);
    }
    else if (hand != nullptr)
    {
        const Vector2 screen = ScreenCoord::sScreenSize;
        // The hand slides from 25% to 65% of the screen height while t goes from 0 to 3; at 1.5 it
        // is at 45%. Below 0 ease() keeps it at the top, so it fades in standing still.
        hand->setLocalPosition(Vector2::Zero + Vector2(screen.x * 0.65f, screen.y * (0.25f + 0.4f * ease(t / 3.0f))));
    }
}

void Screen_WaterTest::_updateHandHint(float dt)
{
    if (!mHandHintActive)
    {
        return;
    }
    auto* hand = widgetAs<Widget_Label>(HUD_HAND_HINT);
    mHandHintTime += dt;
    // The shared mHintTimer only starts to move after the delay, so the hand's cycle begins with
    // its fade-in, not somewhere in the middle. _updateHints uses the same timer and the same hand
    // widget.
    if (mHandHintTime >= HAND_HINT_DELAY)
    {
        mHintTimer += dt;
        setVisible(hand, true);
    }
    // Once mHandHintDone is set the timer is no longer wound back. It runs on past 3.75, where the
    // fade-out that began at 3.45 is complete, and the hand stays clear.
    if (mHintTimer > 3.75f && !mHandHintDone)
    {
        mHintTimer = -0.75f;
    }
    const float t = mHintTimer;
    if (t < -0.45f)
    {
        colourLabel(hand, grey(fadeOut((t + 0.45f) * HINT_FADE_IN_RATE)), false, true);
    }
    else if (t <= 3.45f)
    {
        colourLabel(hand, OPAQUE, false, true);
    }
    else
    {
        colourLabel(hand, grey(fadeOut((t - 3.45f) * HINT_FADE_IN_RATE)), false, true);
    }
    if (!mHandHintDone && hand != nullptr)
    {
        const Widget* slider = widget(HUD_CAMERA_SLIDER);
        const Vector2 from = slider != nullptr ? slider->getLocalPosition() : Vector2::Zero;
        const Vector2 screen = ScreenCoord::sScreenSize;
        // The swing is centred on the slider: from 15% of the screen height below its y value to
        // 15% above it, level with it at t = 1.5. Without a slider the origin takes its place.
        hand->setLocalPosition(Vector2::Zero + Vector2(from.x + screen.x * 0.075f,
                                                       from.y - screen.y * 0.15f + screen.y * 0.3f * ease(t / 3.0f)));
    }
}

// --- The challenge button ---------------------------------------------------------------

void Screen_WaterTest::_updateChallengeButton(float dt)
{
    // A negative ID means that no challenge of that sort is on offer. At 1 the drop is finished
    // and the button is left where it landed.
    if ((mChallengeAvailable < 0 && mMysteryChallengeAvailable < 0) || mChallengeButtonAnim >= 1.0f)
    {
        return;
    }
    mChallengeButtonAnim = std::min(1.0f, mChallengeButtonAnim + dt);
    auto* button = widgetAs<Widget_PushButton>(HUD_CHALLENGE_BUTTON);
    if (mMysteryChallengeAvailable >= 0 && button != nullptr)
    {
        if (const auto* look = widgetAs<Widget_PushButton>(HUD_CHALLENGE_LOOK_MYSTERY))
        {
            button->setNormalTexture(look->mNormalTexture);
            button->_applyTile();
        }
    }
    if (button != nullptr)
    {
        // A second at the start, then the drop along the bounce curve.
        const float v = evaluateOr(mBrickBounceCurve, std::clamp(mChallengeButtonAnim, 0.0f, 1.0f));
        // _armChallengeButton sets the animation to -1, and the clamp holds the curve's input at 0
        // for the first second; the next second goes from 0 to 1. A curve value of 0 is the start,
        // 1 the resting place, and values above 1 overshoot it.
        button->setLocalPosition(mChallengeButtonStart + (mChallengeButtonPos - mChallengeButtonStart) * v);
    }
}

} // namespace Ondrel
