// Bonus levels, played against the clock: the "3", "2", "1", "GO" countdown
// after the level title, the minutes-and-seconds counter that bounces in the
// last ten seconds, the end of the level when the clock runs out or the
// rules object decides, and the way out of a failed bonus level.

#include "Screens/Screen_WaterTest.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

// The fade-out fills the last 0.15 s before COUNTDOWN_END (1.85 + 1 / FADE_RATE = 2.0), so these
// two times and the rate have to change together.
constexpr float COUNTDOWN_FADE_START = 1.85f;
constexpr float COUNTDOWN_GO = 1.5f;
constexpr float COUNTDOWN_END = 2.0f;
// 1 / 0.15 s: the countdown's fade-out and the counter's fade-in.
constexpr float FADE_RATE = 6.6666665f;

// Writes one level into all four channels, so colour and alpha fade together. `c` has to be within
// 0-255, as the cast to uint8_t would wrap it; a null label is skipped.
void setFade(Widget_Label* label, int c, bool text, bool background)
{
    if (label == nullptr)
    {
        return;
    }
    const Color colour{uint8_t(c), uint8_t(c), uint8_t(c), uint8_t(c)};
    if (text)
    {
        label->mTextColor = colour;
    }
    if (background)
    {
        label->mBGColor = colour;
    }
}

// "m:ss" of a number of whole seconds; nothing left reads "0:00".
std::string clockText(int remaining)
{
    int minutes = 0;
    if (remaining >= 60)
    {
        // Whole minutes, held at 1000 from 60000 s upwards.
        minutes = remaining > 59999 ? 1000 : remaining / 60;
    }
    // The remainder after whole minutes: 125 gives 5 and the text "2:05". Division truncates
    // toward zero, so a negative input gives no positive remainder and keeps "00".
    const int seconds = remaining - 60 * (remaining / 60);
    std::string secondsText = "00";
    if (seconds > 0)
    {
        secondsText = (seconds < 10 ? "0" : "") + StringHelper::intToStr(std::min(seconds, 59));
    }
    return StringHelper::intToStr(minutes) + ":" + secondsText;
}

} // namespace

// Runs one phase per frame: leave request, title card, countdown, then clock. mBonusTime serves
// the countdown first and the clock afterwards, which is why the countdown has to zero it before
// handing over. Only the leave request returns true, since it has replaced the screens and the
// rest of the frame must not run.
bool Screen_WaterTest::_updateBonusLevel(float dt)
{
    if (mLeaveLevel)
    {
        _leaveBonusLevel();
        return true;
    }
    if (mTitleTimer > 0.0f)
    {
        return false;
    }

    if (mWaitingForTilt)
    {
        mBonusTime += dt;
        const float t = mBonusTime;
        auto* countdown = widgetAs<Widget_Label>(HUD_TITLE);
        if (t >= COUNTDOWN_FADE_START)
        {
            const int c = 255 - fadeLevel((t - COUNTDOWN_FADE_START) * FADE_RATE);
            setFade(countdown, c, true, true);
        }
        if (countdown != nullptr)
        {
            // The digit changes every half second: 3 from 0 s, 2 from 0.5 s, 1 from 1.0 s. From
            // 1.5 s the formula gives 0, which the branch below replaces with "GO" in the same
            // frame.
            countdown->setText(StringHelper::intToStr(3 - int(std::floor(2.0f * t))));
        }
        if (t >= COUNTDOWN_END)
        {
            // The clock starts in the next frame.
            mBonusTime = 0.0f;
            mBonusPulseTime = 0.0f;
            mWaitingForTilt = false;
            if (countdown != nullptr)
            {
                countdown->mVisible = false;
            }
        }
        else if (t >= COUNTDOWN_GO && countdown != nullptr)
        {
            countdown->setText(TextManager::getString("GO"));
        }
        return false;
    }

    if (mEndTimer != 0.0f)
    {
        // The level is decided: the clock stands.
        return false;
    }
    const float previous = mBonusTime;
    mBonusTime += dt;
    // Elapsed time is floored first, so the display changes on whole seconds: with a 60 s limit,
    // 0.5 s elapsed still gives 60 and 1.0 s gives 59.
    const int remaining = int(float(mBonusTimer) - std::floor(mBonusTime));
    const int before = int(float(mBonusTimer) - std::floor(previous));
    mBonusPulseTime += dt;

    auto* counter = widgetAs<Widget_Label>(HUD_BONUS_COUNTER);
    auto* panel = widgetAs<Widget_Label>(HUD_TITLE_PANEL_RIGHT);
    if (counter != nullptr)
    {
        counter->mTextScale = evaluateOr(mBounceFadeCurve, mBonusPulseTime) * mBonusCounterTextScale;
        counter->_setTextTopLeft();
        counter->setText(clockText(remaining));
    }
    if (mBonusTime <= 0.15f)
    {
        const int c = fadeLevel(mBonusTime * FADE_RATE);
        setFade(counter, c, true, false);
        setFade(panel, c, false, true);
    }
    // The exact comparison holds in the clock's first frame because the countdown left mBonusTime
    // at exactly zero.
    if (mBonusTime == dt)
    {
        if (counter != nullptr)
        {
            counter->mVisible = true;
        }
        if (panel != nullptr)
        {
            panel->mVisible = true;
        }
    }
    // Comparing with the previous frame's value catches the one frame in which the second changes.
    // The counter's scale is already set by now, so the bounce starts in the next frame.
    if (remaining <= 10 && remaining < before)
    {
        // The counter bounces at each of the last ten seconds.
        mBonusPulseTime = 0.0f;
    }

    GameState* rules = mWorld ? mWorld->mGameState.get() : nullptr;
    const int filled = rules != nullptr ? rules->getNumSecondaryGoalSuccesses(-1) : 0;
    bool decided = true;
    // The limit is -1, not 0, so "0:00" stays up for a full second: a 60 s level ends at 61 s.
    // This test comes before the rules object's verdicts and takes precedence when both fall in
    // one frame.
    if (float(mBonusTimer) - std::floor(mBonusTime) <= -1.0f)
    {
        // Time is up: a goal filled wins, none fails at once.
        SoundManager::getInstancePtr()->stopMusic();
        if (filled > 0)
        {
            mLevelOver = true;
        }
        else
        {
            mLevelFailed = true;
            mShowResult = true;
        }
    }
    else if (rules != nullptr && rules->isGameWon())
    {
        // Even a won verdict fails the level when no goal was filled; one or two filled goals
        // finish it without either flag.
        if (filled == 3)
        {
            mAllGoalsFilled = true;
        }
        else if (filled == 0)
        {
            mLevelFailed = true;
        }
        mLevelOver = true;
    }
    else if (rules != nullptr && rules->isGameOver())
    {
        if (filled == 0)
        {
            mLevelFailed = true;
        }
        mLevelOver = true;
        const bool secondStoryline = GameSettings::currentStoryline == ST_VEXLEY && !GameSettings::currentLevelIsBonus;
        // A non-zero end timer also stops the clock from the next frame on, through the check
        // above.
        mEndTimer = secondStoryline ? 2.55f : 1.95f;
    }
    else
    {
        decided = false;
    }
    if (decided)
    {
        // The result gets the clock's time, without the countdown, and the level's limit as par
        // time.
        mLevelTime = mBonusTime;
        mParTime = float(mBonusTimer);
    }
    return false;
}

// Commits the visit's progress before the screens are popped, then queues the next screen and
// starts the fade to it last.
void Screen_WaterTest::_leaveBonusLevel()
{
    mIsPaused = true;
    preloadLevel(true);
    ScreenManager::popAllScreens();
    unsigned int next = ST_Collectibles;
    // The first match decides: the named level goes before the secret flag, and that before the
    // storyline, so a secret level of ST_VEXLEY leads to the main menu.
    if (GameSettings::currentLevelName == "LN_PR3")
    {
        next = ST_Credits;
    }
    else if (GameSettings::currentLevelIsSecret)
    {
        next = ST_MainMenu;
    }
    else if (GameSettings::currentStoryline == ST_VEXLEY)
    {
        next = ST_Challenges;
    }
    ScreenManager::pushScreen(next);
    PropertyList fade;
    fade.setValueForKey(Transition::tk_pauseLength, Property(DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, DEFAULT_TRANSITION_FADE_LENGTH, fade);
}

} // namespace Ondrel
