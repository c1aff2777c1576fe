// The popup's way out: the curtains close or the stage slides away while the
// results fade, then the next screen takes over.

#include "Screens/Screen_Popup.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/PlayScreenControls.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

#include "Screens/PopupFades.h"

namespace Ondrel
{

using namespace Kestovar;
using namespace PopupFades;

// --- Leaving ----------------------------------------------------------------

void Screen_Popup::_startLeaving(bool replay)
{
    // Doubles as the guard that handleEvent and startExiting test, so leaving begins once.
    mExiting = true;
    // The fade in _updateLeaving is driven by this clock and must begin at zero.
    mStateTime = 0.0f;
    mState = STATE_LEAVING;
    mReplay = replay;
    // Cleared so that _updateLeaving puts its request to the play screen for this exit.
    mLevelChangeRequested = false;
}

// Leaves as a replay, and does nothing if a button has already begun the exit, so that choice
// stands.
void Screen_Popup::startExiting()
{
    if (mExiting)
    {
        return;
    }
    _startLeaving(true);
}

// Runs in two phases split by mLevelReady. First the results fade for a quarter second, the play
// screen is asked for its level and the popup waits for it to load; then the clock restarts and
// the backdrop fades and the stage slides off to uncover the level.
void Screen_Popup::_updateLeaving(float dt)
{
    const Vector2 s = ScreenCoord::sScreenSize;
    float& t = mStateTime;
    if (mCurtainOnly)
    {
        // A popup reduced to its curtain runs at 0.3 speed and starts at 0.25. That still passes
        // the test below, so the fade runs once, already past its end: a dt of 0.02 gives t =
        // 0.256 and f = 1.024, which puts everything in its final place.
        dt *= 0.3f;
        t = std::max(0.25f, t);
    }
    PlayScreenControls* play = playScreen();
    if (!mLevelReady)
    {
        if (t <= 0.25f)
        {
            t += dt;
            if (mResultMusic.get() != nullptr && GameSettings::musicOn)
            {
                // Silent after a quarter second: at t = 0.1 the volume is 0.6. The lower bound
                // matters because the last step can carry t past 0.25.
                mResultMusic->setVolume(std::max(0.0f, 1.0f - 4.0f * t));
            }
            const float f = 4.0f * t;
            mCharacterColor = inverseFade(f);
            // Falls from 40 to 0 in the same quarter second, passing 24 at t = 0.1.
            mShadowAlpha = std::max(0.0f, 40.0f - 160.0f * t);
            for (int id : {17, 18, 19, 20, 21, 22, int(W_SCORE_HEADING)})
                inverseFadeBackground(id, f);
            for (int id : {8, 9, 10, 11, 12, 13, 14, 15, int(W_TITLE), int(W_CHALLENGE_TEXT), int(W_CHALLENGE_RESULT)})
                inverseFadeText(id, Color::White, f);
            if (mPopupKind == KIND_VEXLEY)
                for (int id = W_VEXLEY_BACKDROP_FIRST; id <= W_VEXLEY_BACKDROP_FIRST + 8; ++id)
                    inverseFadeBackground(id, f);
            // The collectible's picture and glow fade twice as fast as the rest and are gone after
            // an eighth of a second.
            inverseFadeBackground(W_COLLECTIBLE_PICTURE, 8.0f * t);
            inverseFadeBackground(W_COLLECTIBLE_GLOW, 8.0f * t);
            inverseFadeText(W_COLLECTIBLE_NAME, mCollectibleTextColor, f);
            if (mPopupKind == KIND_MYSTERY)
            {
                inverseFadeBackground(W_MYSTERY_COUNT_BACK, f);
                inverseFadeText(W_MYSTERY_COUNT, mMysteryCountColor, f);
                inverseFadeBackground(W_STAR_SWAP, f);
                if (mStarType == 2)
                    for (int i = 0; i < 10; ++i)
                    {
                        inverseFadeBackground(W_MYSTERY_SLOT_FIRST + i, f);
                        inverseFadeBackground(W_MYSTERY_STAR_FIRST + i, f);
                    }
            }
            // Each position is worked out from the stored home and f, not from the last frame, so
            // no error builds up and the homes must stay unchanged during the exit.
            slide(W_REPLAY, mButtonHome[0], Vector2(-0.5f * s.x, mButtonHome[0].y), f);
            slide(W_NEXT, mButtonHome[1], Vector2(1.5f * s.x, mButtonHome[1].y), f);
            slide(W_LEVEL_SELECT, mButtonHome[2], mButtonTarget, f);
            slide(W_COLLECTIBLE_BUTTON, mButtonHome[3], Vector2(1.5f * s.x, mButtonHome[3].y), f);
            if (mChallengeID >= 0)
            {
                slide(W_CHALLENGE_PANEL, mChallengePanelHome, Vector2(-0.5f * s.x, mChallengePanelHome.y), f);
                slide(W_CHALLENGE_LEVEL_SELECT, mChallengeButtonHome, Vector2(1.5f * s.x, mChallengeButtonHome.y), f);
            }
            slide(W_LIKE, mLikeHome, Vector2(mLikeHome.x + s.x, mLikeHome.y), f);
            slide(W_LIKE_LABEL, mLikeLabelHome, Vector2(mLikeLabelHome.x + s.x, mLikeLabelHome.y), f);
            return;
        }
        // From here on t stands still until the level is ready, so each frame comes past this test
        // and then the loading test.
        if (!mLevelChangeRequested)
        {
            // The play screen is asked once; whether it has loaded is read in
            // the frames after, when its own update has seen the request.
            mLevelChangeRequested = true;
            if (play != nullptr)
            {
                if (mReplay)
                    play->replayLevel(false);
                else
                    play->nextLevel(false, false);
            }
            return;
        }
        // A missing play screen counts as loaded, so the popup can't wait here for ever.
        if (play == nullptr || play->finishedLoading())
        {
            if (mResultMusic.get() != nullptr)
            {
                mResultMusic->stop();
            }
            mLevelReady = true;
            // The second phase has its own timing and reads the same clock, so it must start from
            // zero again.
            t = 0.0f;
            if (play != nullptr)
            {
                play->setIsDrawPause(false);
            }
        }
        return;
    }
    t += dt;
    if (t <= 0.25f)
    {
        if (mPopupKind == KIND_ORDINARY)
        {
            // Only an ordinary popup has these backdrops faded, and ten times t clears them within
            // a tenth of a second, well before the stage moves.
            inverseFadeBackground(W_BACKDROP, 10.0f * t);
            inverseFadeBackground(W_BACKDROP_SECOND, 10.0f * t);
        }
        mLightingTint = scaled(mLightingColor, 1.0f - std::min(1.0f, 10.0f * t));
        return;
    }
    // Begins at 0 when t passes 0.25 and reaches 1 at 0.35, so the slide takes a tenth of a
    // second.
    const float x = 10.0f * (t - 0.25f);
    slide(W_STAGE, mStageHome, Vector2(mExitLeft ? -0.75f * s.x : 1.75f * s.x, mStageHome.y), x);
    if (mPopupKind == KIND_MYSTERY)
    {
        // Both parts of the mystery stage share one home and one target, so they move as a single
        // piece, straight to just beyond the screen height.
        const Vector2 away(mMysteryStageHome.x, 1.05f * s.y);
        slide(W_MYSTERY_STAGE, mMysteryStageHome, away, x);
        slide(W_MYSTERY_STAGE_FRONT, mMysteryStageHome, away, x);
    }
}

} // namespace Ondrel
