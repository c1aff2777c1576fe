// The popup's frame: the curtain moves, the result sequence and the mystery
// effects. Its way out, particles and input stand beside it.

#include "Screens/Screen_Popup.h"

#include "Math/MathConstants.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/PlayScreenControls.h"
#include "Screens/PopupFades.h"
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

namespace Ondrel
{

using namespace Kestovar;
using namespace PopupFades;

namespace
{

using Kestovar::kPi;

} // namespace

// --- Helpers ----------------------------------------------------------------

Widget_Label* Screen_Popup::label(int id) const
{
    return widgetAs<Widget_Label>(id);
}

// Only moves the widget and does not show it, so callers pair it with show(). The ratio may run
// below 0 or past 1, since ease() clamps it, and an id without a widget is passed over.
void Screen_Popup::slide(int id, const Vector2& from, const Vector2& to, float x)
{
    if (Widget* w = widget(id))
    {
        w->setLocalPosition(from + (to - from) * ease(x));
    }
}

void Screen_Popup::show(int id, bool visible)
{
    if (Widget* w = widget(id))
    {
        w->mVisible = visible;
    }
}

void Screen_Popup::fadeBackground(int id, float x)
{
    if (Widget_Label* l = label(id))
    {
        l->mBGColor = greyFade(x);
    }
}

void Screen_Popup::fadeText(int id, float x)
{
    if (Widget_Label* l = label(id))
    {
        l->mTextColor = greyFade(x);
    }
}

void Screen_Popup::inverseFadeBackground(int id, float x)
{
    if (Widget_Label* l = label(id))
    {
        l->mBGColor = inverseFade(x);
    }
}

// At x = 0 the text has the full colour `from`, and at x = 1 that colour scaled to nothing. Values
// outside this range are clamped.
void Screen_Popup::inverseFadeText(int id, const Color& from, float x)
{
    if (Widget_Label* l = label(id))
    {
        l->mTextColor = scaled(from, 1.0f - std::clamp(x, 0.0f, 1.0f));
    }
}

float Screen_Popup::ease(float x) const
{
    return evaluateOr(mEaseInOutCurve, std::clamp(x, 0.0f, 1.0f));
}

// Unlike ease(), this hands x to the curve unclamped, so the callers cap their time ratio at 1
// themselves.
float Screen_Popup::bounce(float x) const
{
    return evaluateOr(mBounceFadeCurve, x);
}

// --- Curtains ---------------------------------------------------------------

// Starts the curtains moving: closing (phase 1, from open) or opening
// (phase -1, from closed). The ordinary curtain's track is set anew unless it
// goes on where it stood; the second character's single cloth closes to
// `vexleyClosedX` of the screen's width.
void Screen_Popup::_startCurtains(float duration, int phase, bool setOrdinaryTrack, float vexleyClosedX,
                                  int vexleySound)
{
    const Vector2 s = ScreenCoord::sScreenSize;
    for (CurtainTrack& track : mCurtainTracks)
    {
        // A track's time is 0 when open and 1 when closed. It starts at the end the curtain
        // leaves, and the sign of the phase then carries it to the other one.
        track.mTime = phase > 0 ? 0.0f : 1.0f;
    }
    // The duration is divided by and must be above zero. With 0.5 s the rate is 2 per second, so a
    // step of 1/30 s moves a track by 1/15 of its way.
    mCurtainRate = 1.0f / duration;
    SoundManager* sound = SoundManager::getInstancePtr();
    if (mPopupKind == KIND_MYSTERY)
    {
        // Both tracks run together here. Their open and closed positions are left as they stand,
        // and no sound is started.
        mCurtainTracks[0].mPhase = phase;
        mCurtainTracks[1].mPhase = phase;
    }
    else if (mPopupKind == KIND_ORDINARY)
    {
        if (setOrdinaryTrack)
        {
            mCurtainTracks[0].mOpenPos = Vector2(1.2f * s.x, 0.0f);
            mCurtainTracks[0].mClosedPos = Vector2(-0.2f * s.x, 0.0f);
        }
        mCurtainTracks[0].mPhase = phase;
        sound->playSoundFromGroup(120, 1.0f, 1.0f);
    }
    else
    {
        mCurtainTracks[0].mOpenPos = Vector2(1.5f * s.x, 0.5f * s.y);
        mCurtainTracks[0].mClosedPos = Vector2(vexleyClosedX * s.x, 0.5f * s.y);
        mCurtainTracks[0].mPhase = phase;
        sound->playSoundFromGroup(vexleySound, 1.0f, 1.0f);
    }
}

void Screen_Popup::_transitionEnter(float duration)
{
    _startCurtains(duration, 1, true, 0.5f, 240);
}

void Screen_Popup::_transitionExit(float duration)
{
    _startCurtains(duration, -1, true, 0.5f, 241);
}

// Opens without touching the ordinary curtain's positions. For the second character the panels
// start from 0.75 and 0.25 of the width, not both from the middle.
void Screen_Popup::_transitionExitLeft(float duration)
{
    _startCurtains(duration, -1, false, 0.75f, 241);
}

// Advances the curtain by one fixed step: first the track times, then the cloths placed from them,
// and last the check for the end of the move. A track in phase 0 keeps its time.
void Screen_Popup::_transitionUpdate(float step)
{
    const int count = mPopupKind == KIND_VEXLEY ? 1 : mCurtainCount;
    for (int i = 0; i < count; ++i)
    {
        CurtainTrack& track = mCurtainTracks[i];
        const float sum = track.mTime + mCurtainRate * step * static_cast<float>(track.mPhase);
        // The clamp lands on exactly 0 or 1, and the end test at the bottom relies on this when it
        // compares with those values.
        track.mTime = sum <= 0.0f ? 0.0f : std::min(1.0f, sum);
    }
    const CurtainTrack& first = mCurtainTracks[0];
    if (mPopupKind != KIND_VEXLEY)
    {
        if (first.mPhase != 0)
        {
            for (int i = 0; i < mCurtainCount; ++i)
            {
                const CurtainTrack& track = mCurtainTracks[i];
                mCurtains[i].setTopLeftPosition(track.mOpenPos + (track.mClosedPos - track.mOpenPos) * track.mTime,
                                                track.mOpenSpacing +
                                                    (track.mClosedSpacing - track.mOpenSpacing) * track.mTime);
            }
        }
        // The cloths are updated in every step, also when the curtain rests, while their top edge
        // is only set anew during a move.
        for (int i = 0; i < mCurtainCount; ++i)
        {
            mCurtains[i].update(step);
        }
    }
    else if (first.mPhase != 0)
    {
        // The cosine makes closing start slowly and end fast: at half time the panels have covered
        // only about 0.29 of the way. Opening runs the same path backwards, so it starts fast and
        // settles slowly.
        const float e = 1.0f - std::cos(first.mTime * kPi / 2.0f);
        const Vector2 p = first.mOpenPos + (first.mClosedPos - first.mOpenPos) * e;
        const float w = ScreenCoord::sScreenSize.x;
        Widget* right = widget(W_VEXLEY_PANEL_FIRST + 2);
        Widget* left = widget(W_VEXLEY_PANEL_FIRST);
        if (right != nullptr && left != nullptr)
        {
            right->setLocalPosition(p);
            // The left panel mirrors the right one about the middle of the screen, so one track
            // drives both.
            left->setLocalPosition(Vector2(w - p.x, p.y));
            if (Widget* leftEdge = widget(W_VEXLEY_PANEL_FIRST + 1))
            {
                // Two centres stand half of both widths apart when the pieces just touch. Taking 1
                // off makes them overlap a little so that no gap shows: widths of 400 and 40 give
                // 219. The right side overlaps by 2.
                const float offset = (left->mBaseSize.x + leftEdge->mBaseSize.x) / 2.0f - 1.0f;
                leftEdge->setLocalPosition(Vector2(left->getLocalPosition().x - offset, left->getLocalPosition().y));
            }
            if (Widget* rightEdge = widget(W_VEXLEY_PANEL_FIRST + 3))
            {
                const float offset = (right->mBaseSize.x + rightEdge->mBaseSize.x) / 2.0f - 2.0f;
                rightEdge->setLocalPosition(Vector2(p.x + offset, p.y));
            }
        }
    }
    // The first track speaks for all of them. It has already moved in this step, so a curtain that
    // has just begun to close from 0 is not taken for finished.
    if (first.mTime == 0.0f || first.mTime == 1.0f)
    {
        // The phase is still 1 only in the step that completes the closing. It is cleared right
        // after, so the thud and the dust come once per closing and not while the curtain rests.
        if (first.mPhase == 1 && mPopupKind == KIND_VEXLEY)
        {
            SoundManager::getInstancePtr()->playSoundFromGroup(242, 1.0f, 1.0f);
            _addDustPuffs(20);
        }
        for (CurtainTrack& track : mCurtainTracks)
        {
            track.mPhase = 0;
        }
    }
}

// --- The frame ----------------------------------------------------------------

void Screen_Popup::update(float dt, bool isTop)
{
    (void)isTop;
    // A disabled popup still runs while it lies under the mystery reveal. Otherwise nothing below,
    // curtain and timers included, moves on.
    if (!mUpdateEnabled && !underMysteryReveal())
    {
        return;
    }
    if (mCurtainOnly && mExiting)
    {
        mCurtainDuration = 0.5f;
    }
    mTotalTime += dt;
    // The ad request is held back until no notification is active, and the flag is then cleared so
    // that it goes out once.
    if (mAchievementShown && !NotificationSingleton::getInstancePtr()->hasActiveNotification())
    {
        PropertyList ad;
        ad.setValueForKey("ScreenName", Property(static_cast<int>(ST_Popup)));
        sendMessage(MID_ShowAd, ad);
        mAchievementShown = false;
    }
    mWidgetMgr->update(dt);
    if (mCharacter != nullptr)
    {
        mCharacter->update(dt);
    }
    // The curtain moves in fixed steps of 1/30 s of real time, so it takes
    // its duration whatever the frame rate.
    mCurtainClock += dt;
    // What is left over stays in the clock for the next frame. A frame of 0.08 s runs two steps
    // and keeps about 0.013 s, and at 60 frames per second a step falls on roughly every second
    // frame.
    while (mCurtainClock >= CURTAIN_STEP)
    {
        mCurtainClock -= CURTAIN_STEP;
        _transitionUpdate(CURTAIN_STEP);
    }
    // This comes after the curtain steps so that a curtain which came to rest in this frame is
    // already seen as resting.
    _handBack(dt);

    mDustParticles->updateParticles(dt);
    // The chance is drawn once per update, one in mSparkleOneIn or mDustOneIn, so both limits must
    // be above zero. New particles are added after their set was updated and first move in the
    // next frame.
    if (!mExiting && mState >= 2)
    {
        if (mPopupKind == KIND_MYSTERY && Random::global().below(mSparkleOneIn) == 0)
        {
            _addStageSparkle();
        }
        else if (mPopupKind == KIND_ORDINARY && Random::global().below(mDustOneIn) == 0)
        {
            _addSteamPuff();
        }
    }
    mSparkleParticles->updateParticles(dt);

    _updateState(dt);

    // A negative value means the count has not begun; _updateState sets it to 0 on entering
    // STATE_SCORE. It then climbs by 13 per update and stops at the total, so 1000 points take 77
    // updates.
    if (mShownScore >= 0)
    {
        mShownScore = std::min(mShownScore + 13, mTotalScore);
        GameKit::showCount(label(W_TOTAL_VALUE), mShownScore);
    }

    if (mExiting)
    {
        _updateLeaving(dt);
    }

    // An id of -1 stands for no collectible. The turn is a fixed amount per update and does not
    // depend on dt.
    if (mCollectibleID != -1 && mState != STATE_WAITING)
    {
        if (Widget* glow = widget(W_COLLECTIBLE_GLOW))
        {
            mGlowAngle += 0.5f;
            glow->setRotation(mGlowAngle);
        }
    }

    if (mPlayChallengeLevelRequested)
    {
        // Clearing the flag before the work makes one request start one level at most, even when
        // the index below turns out to be out of range.
        mPlayChallengeLevelRequested = false;
        std::vector<std::string> files;
        const std::string& pack = GameSettings::currentLevelPackName;
        // Without a pack the level list in memory is used. With one, the file names are read in
        // the order of ID, because the current level index is a place in that order.
        if (pack.empty())
        {
            files = GameSettings::mLevelList;
        }
        else
        {
            DatabaseIterator rows = PlayerDatabase::rows(
                "SELECT Filename FROM LevelInfo WHERE PackName=? ORDER BY ID ASC, IsBonus ASC", {SQLValue(pack)});
            while (rows.next())
            {
                files.push_back(rows.getStringAtIndex(0));
            }
        }
        const int index = GameSettings::currentLevelIndex;
        if (index >= 0 && index < static_cast<int>(files.size()))
        {
            GameSettings::goPlayLevel(files[static_cast<std::size_t>(index)], -1, {0, 3, 2, 3});
        }
    }
}

// Gives the screen back to the next level in two stages: it waits for the level and sets the
// curtain opening, then waits for the curtain to rest and removes the popup. update() calls it
// every frame, and it does nothing until mLevelReady is set.
void Screen_Popup::_handBack(float dt)
{
    if (!mLevelReady)
    {
        return;
    }
    PlayScreenControls* play = playScreen();
    if (!mCurtainOpening)
    {
        // No play screen counts as finished loading, so the popup cannot wait for ever on one that
        // is gone. The quarter second is measured on the current state's clock.
        if ((play == nullptr || play->finishedLoading()) && mStateTime > 0.25f)
        {
            if (mExitLeft)
                _transitionExitLeft(mCurtainDuration);
            else
                _transitionExit(mCurtainDuration);
            mCurtainOpening = true;
        }
        return;
    }
    // The time bound does two jobs. While it is not reached the pause after the curtain goes on,
    // and once it has been passed this return keeps the screens from being popped a second time.
    if (mCurtainTracks[0].mPhase != 0 || mCloseTime > 0.55f)
    {
        return;
    }
    mCloseTime += dt;
    if (mCloseTime > 0.55f)
    {
        // The popup goes first, then one more screen if the mystery show is still on the stack.
        // Both removals are carried out by the single commit that follows.
        ScreenManager::popScreen(false);
        if (ScreenManager::getScreenWithName(ST_MysteryShow) != nullptr)
        {
            ScreenManager::popScreen(false);
        }
        ScreenManager::commitScreenChanges();
    }
}

// Runs the result sequence: curtain, stars, score, buttons, then the collectible if there is one,
// and the shown state. Each state animates from its own time and hands on once that time is up.
// States without a case, such as waiting, do nothing here.
void Screen_Popup::_updateState(float dt)
{
    const Vector2 s = ScreenCoord::sScreenSize;
    // A reference, so setting t to 0 on a change of state resets the member itself.
    float& t = mStateTime;
    switch (mState)
    {
        case STATE_CURTAIN_IN: {
            if (mPopupKind == KIND_MYSTERY)
            {
                show(W_MYSTERY_STAGE);
                show(W_MYSTERY_STAGE_FRONT);
                const Vector2 from(mMysteryStageHome.x, 1.05f * s.y);
                slide(W_MYSTERY_STAGE, from, mMysteryStageHome, t / 0.3f);
                slide(W_MYSTERY_STAGE_FRONT, from, mMysteryStageHome, t / 0.3f);
            }
            else if (mPopupKind == KIND_ORDINARY)
            {
                show(W_STAGE);
                slide(W_STAGE, Vector2(1.75f * s.x, mStageHome.y), mStageHome, t / 0.15f);
            }
            // The clock stands still while the curtain moves. Until then t stays where it was, so
            // the stage waits at the start of its slide and the music does not grow louder.
            if (mCurtainTracks[0].mPhase == 0)
            {
                t += dt;
            }
            if (GameSettings::musicOn && mResultMusic.get() != nullptr)
            {
                mResultMusic->setVolume(std::min(1.0f, t / 0.3f));
            }
            if (t >= 0.3f)
            {
                _enterStars();
            }
            break;
        }
        case STATE_STARS: {
            t += dt;
            const float f = std::min(1.0f, t / 0.15f);
            mLightingTint = scaled(mLightingColor, f);
            if (mPopupKind == KIND_ORDINARY)
            {
                for (int id : {W_BACKDROP, W_BACKDROP_SECOND})
                {
                    fadeBackground(id, t / 0.15f);
                    show(id);
                }
            }
            else if (mPopupKind == KIND_VEXLEY)
            {
                for (int id = W_VEXLEY_BACKDROP_FIRST; id <= W_VEXLEY_BACKDROP_FIRST + 8; ++id)
                {
                    fadeBackground(id, t / 0.15f);
                    show(id);
                }
            }
            mCharacterColor = greyFade(t / 0.15f);
            mShadowAlpha = 40.0f * f;
            // A mystery of star type 2 shows a row of ten stars with its own slots and count. The
            // other popups use the common row of three.
            const bool tenStars = mPopupKind == KIND_MYSTERY && mStarType == 2;
            if (t <= 0.15f)
            {
                if (tenStars)
                {
                    for (int id = W_MYSTERY_SLOT_FIRST; id < W_MYSTERY_SLOT_FIRST + 10; ++id)
                    {
                        fadeBackground(id, t / 0.15f);
                        show(id);
                    }
                }
                else
                {
                    for (int id = W_STAR_SLOT_FIRST; id < W_STAR_SLOT_FIRST + 3; ++id)
                    {
                        fadeBackground(id, t / 0.15f);
                        show(id);
                    }
                }
            }
            const int stars = tenStars ? mMysteryStars : mStars;
            const int first = tenStars ? W_MYSTERY_STAR_FIRST : W_STAR_FIRST;
            // The stars grow one after another, each for 0.15 s: the third has its turn from 0.30
            // to 0.45 s. The bound keeps a larger count from running past the widgets of the row.
            for (int i = 0; i < stars && i < (tenStars ? 10 : 3); ++i)
            {
                if (Widget* star = widget(first + i))
                {
                    const float e = evaluateOr(mEaseInOutCurve, std::clamp((t - 0.15f * i) / 0.15f, 0.0f, 1.0f));
                    star->setBaseSize(Vector2(mStarIconSize.x * e, mStarIconSize.y * e));
                    star->mVisible = true;
                }
            }
            fadeText(W_TITLE, t / 0.15f);
            show(W_TITLE);
            // The state lasts as long as its stars need, 0.15 s for each, but at least 0.15 s so
            // that the title and backdrops can fade in even without stars. Seven mystery stars
            // take 1.05 s, and from twelve on the length stays at 1.8 s.
            float length = 0.15f;
            if (tenStars)
                length = mMysteryStars < 2 ? 0.15f : (mMysteryStars >= 12 ? 1.8f : 0.15f * mMysteryStars);
            else if (mStars == 2)
                length = 0.3f;
            else if (mStars >= 3)
                length = 0.45f;
            if (t >= length)
            {
                mState = STATE_SCORE;
                t = 0.0f;
                // Moving from a negative value to 0 is what starts the running total in update().
                mShownScore = 0;
            }
            break;
        }
        case STATE_SCORE: {
            t += dt;
            // The third row is left out for bonus levels and for the second character, so neither
            // its caption nor its value is shown.
            const bool skipFluid = mIsBonusLevel || mPopupKind == KIND_VEXLEY;
            for (int i = 0; i < 3; ++i)
            {
                if (i == 2 && skipFluid)
                    continue;
                // Each row starts 0.375 s after the one before. The ratio is negative until a
                // row's turn comes; for the third row it goes from 0 to 1 between 0.75 and 1.125
                // s.
                const float x = (t - 0.375f * i) / 0.375f;
                fadeText(W_CAPTION_FIRST + i, x);
                fadeText(W_VALUE_FIRST + i, x);
                show(W_CAPTION_FIRST + i);
                show(W_VALUE_FIRST + i);
            }
            // The casts give all elements the type int. A braced list of enumerators and ints
            // mixed has no single type that the loop could deduce.
            for (int id : {int(W_SCORE_HEADING), W_CAPTION_FIRST + 3, int(W_TOTAL_VALUE)})
            {
                fadeText(id, t / 0.375f);
                show(id);
            }
            if (mPopupKind == KIND_MYSTERY)
            {
                fadeBackground(W_MYSTERY_COUNT_BACK, t / 0.375f);
                if (Widget_Label* count = label(W_MYSTERY_COUNT))
                {
                    count->mTextColor = scaled(mMysteryCountColor, t / 0.375f);
                }
                show(W_MYSTERY_COUNT_BACK);
                show(W_MYSTERY_COUNT);
            }
            // A mystery moves on as soon as its heading, total and count have faded in. The other
            // kinds stay for the rows, which end at 1.125 s, and a short rest.
            if (t >= (mPopupKind == KIND_MYSTERY ? 0.375f : 1.5f))
            {
                mState = STATE_BUTTONS;
                t = 0.0f;
            }
            break;
        }
        case STATE_BUTTONS: {
            t += dt;
            const float x = t / 0.25f;
            slide(W_REPLAY, Vector2(-0.5f * s.x, mButtonHome[0].y), mButtonHome[0], x);
            slide(W_NEXT, Vector2(1.5f * s.x, mButtonHome[1].y), mButtonHome[1], x);
            slide(W_LEVEL_SELECT, Vector2(mButtonHome[2].x, 1.5f * s.y), mButtonHome[2], x);
            if (mChallengeID >= 0)
            {
                fadeText(W_CHALLENGE_TEXT, x);
                fadeText(W_CHALLENGE_RESULT, x);
                show(W_CHALLENGE_TEXT);
                show(W_CHALLENGE_RESULT);
                show(W_CHALLENGE_LEVEL_SELECT);
            }
            if (mShowLike)
            {
                slide(W_LIKE, Vector2(mLikeHome.x + s.x, mLikeHome.y), mLikeHome, x);
                slide(W_LIKE_LABEL, Vector2(mLikeLabelHome.x + s.x, mLikeLabelHome.y), mLikeLabelHome, x);
                // Someone who already likes the page sees only the label, not the button.
                show(W_LIKE, !mUserLikes);
                show(W_LIKE_LABEL);
            }
            show(W_REPLAY);
            show(W_NEXT);
            show(W_LEVEL_SELECT, !(GameSettings::currentLevelIsBonus || GameSettings::currentLevelIsSecret));
            if (t >= 0.25f)
            {
                // The first way goes through the collectible's own state, whose end calls
                // _enterShown(). The second enters the shown state here, so the first-frame flag
                // and the publishing must be seen to in this place as well.
                t = 0.0f;
                if (mCollectibleID != -1)
                {
                    mState = STATE_COLLECTIBLE;
                }
                else
                {
                    mState = STATE_SHOWN;
                    mStateFirstFrame = true;
                    _publishLevelResultsToFacebook();
                }
            }
            break;
        }
        case STATE_COLLECTIBLE: {
            t += dt;
            const Widget* replay = widget(W_REPLAY);
            const float replayX = replay != nullptr ? replay->getLocalPosition().x : mButtonHome[0].x;
            // Level select slides sideways to the replay button's place while the collectible's
            // button comes in from the right. Both take half a second, as the ratio is 2t.
            if (Widget* select = widget(W_LEVEL_SELECT))
            {
                const float x = ease(2.0f * t);
                select->setLocalPosition(
                    Vector2(mButtonHome[2].x + (replayX - mButtonHome[2].x) * x, mButtonHome[2].y));
            }
            slide(W_COLLECTIBLE_BUTTON, Vector2(1.5f * s.x, mButtonHome[3].y), mButtonHome[3], 2.0f * t);
            show(W_COLLECTIBLE_BUTTON);
            // The picture waits for the first quarter second and then fades in over the second
            // one: at t = 0.375 the ratio is 0.5.
            const float reveal = t >= 0.25f ? ease(4.0f * t - 1.0f) : ease(0.0f);
            fadeBackground(W_COLLECTIBLE_PICTURE, reveal);
            fadeBackground(W_COLLECTIBLE_GLOW, reveal);
            show(W_COLLECTIBLE_PICTURE);
            show(W_COLLECTIBLE_GLOW);
            show(W_COLLECTIBLE_NAME);
            if (t >= 0.5f)
            {
                _enterShown();
            }
            break;
        }
        case STATE_SHOWN: {
            t += dt;
            if (mPopupKind == KIND_MYSTERY)
            {
                _updateMysteryEffects(dt);
            }
            // Cleared only after the effects have run, so that exactly one update sees the first
            // frame and bursts and new texts are made once.
            mStateFirstFrame = false;
            break;
        }
        default: break;
    }
}

// Called when the curtain has rested for 0.3 s. It resets the clock, tells the play screen to
// pause its drawing and sets the character going for the rest of the popup.
void Screen_Popup::_enterStars()
{
    const Vector2 s = ScreenCoord::sScreenSize;
    mState = STATE_STARS;
    mStateTime = 0.0f;
    if (PlayScreenControls* play = playScreen())
    {
        play->setIsDrawPause(true);
    }
    const bool storylineOne = GameSettings::currentStoryline == OndrelConstants::ST_VEXLEY;
    if (mCharacter != nullptr)
    {
        // The size follows the screen's diagonal, so the character keeps its proportion on any
        // display. A screen of 1024 by 768 has a diagonal of 1280 and gives a scale of about 3.88.
        const float scale = 0.0030335169f * std::sqrt(s.x * s.x + s.y * s.y);
        mCharacter->init(Vector2(0.5f * s.x, 0.91f * s.y), "LevelResults", Vector2(scale, scale), true);
        if (storylineOne)
            mCharacter->playAnimationFromGroup("WinChew", SkeletonActorCueTarget::AnimationSoundState(1), APM_Loop, -1,
                                               true);
        else if (mPopupKind == KIND_ORDINARY)
            mCharacter->playAnimationFromGroup("Win", SkeletonActorCueTarget::AnimationSoundState(1), APM_Loop, -1,
                                               true);
        else
            mCharacter->playAnimation("TouchChuckleCycle", SkeletonActorCueTarget::AnimationSoundState(1), 1.0f,
                                      APM_Loop, -1, true);
    }
    // The sound is left out when there is no character or the popup is ordinary, but the first
    // test lets the Vexley storyline have it in either case. It is delivered to _gotSE instead of
    // being returned.
    const bool quiet = !storylineOne && (mCharacter == nullptr || mPopupKind == KIND_ORDINARY);
    if (GameSettings::musicOn && !quiet)
    {
        SoundManager::getInstancePtr()->newSoundSpecific(243, 0, guarded(&Screen_Popup::_gotSE), PropertyList());
    }
}

void Screen_Popup::_enterShown()
{
    mState = STATE_SHOWN;
    mStateTime = 0.0f;
    mStateFirstFrame = true;
    if (Widget* select = widget(W_LEVEL_SELECT))
    {
        // The button has moved during the collectible state, so its home is set to where it now
        // stands. Later moves that use the home then start without a jump.
        mButtonHome[2].x = select->getLocalPosition().x;
        mButtonTarget = Vector2(-0.5f * ScreenCoord::sScreenSize.x, select->getLocalPosition().y);
    }
    if (mCollectibleAlert)
    {
        PropertyList alert;
        alert.setValueForKey("DialogueType", Property(0));
        alert.setValueForKey("Header", Property(TextManager::getString("COLLECTIBLE_ALERT")));
        alert.setValueForKey("Body", Property(TextManager::getString("COLLECTIBLE_ALERT_EXPLANATION")));
        pushDialogue(alert);
    }
    _publishLevelResultsToFacebook();
}

// Runs in each update of the shown state of a mystery. It swaps the old stars for a new one,
// raises the mystery star count and moves the spotlight, each part under its own condition and all
// timed from the state's clock.
void Screen_Popup::_updateMysteryEffects(float dt)
{
    const float t = mStateTime;
    const Vector2 s = ScreenCoord::sScreenSize;
    if (mStars == 1 && (mStarType == 1 || mStarType == 2))
    {
        if (mStateFirstFrame)
        {
            show(W_STAR_SWAP);
        }
        if (t < 0.5f)
        {
            const float a = 2.0f * t;
            // At the very start the old stars keep their full colour; from then on they fade out
            // over half a second while the new star fades in.
            const Color old = a <= 0.0f ? Color::White : inverseFade(a);
            fadeBackground(W_STAR_SWAP, a);
            std::vector<int> ids;
            if (mStarType == 1)
                ids = {W_STAR_SLOT_FIRST, W_STAR_FIRST};
            else
                for (int i = 0; i < 10; ++i)
                {
                    ids.push_back(W_MYSTERY_SLOT_FIRST + i);
                    ids.push_back(W_MYSTERY_STAR_FIRST + i);
                }
            for (int id : ids)
            {
                if (Widget_Label* l = label(id))
                    l->mBGColor = old;
            }
            // The burst is made in the first frame only: 30 particles at the single star, or 5 at
            // each of the ten, which makes 50 when all ten are there.
            if (mStateFirstFrame)
            {
                if (mStarType == 1)
                {
                    if (const Widget* star = widget(W_STAR_FIRST))
                        _addMysteryParticles(star->getWorldPosition(), 30);
                }
                else
                {
                    for (int i = 0; i < 10; ++i)
                        if (const Widget* star = widget(W_MYSTERY_STAR_FIRST + i))
                            _addMysteryParticles(star->getWorldPosition(), 5);
                }
            }
        }
        if (t < 1.25f)
        {
            if (Widget* swap = widget(W_STAR_SWAP))
            {
                const float c = bounce(std::min(1.0f, 0.8f * t));
                // Width and height change by opposite amounts, so the star squashes and stretches.
                // A bounce value of 1.2 gives 1.1 by 0.9, and the resting value 1 gives the normal
                // shape. The factor 0.8 spreads the curve over 1.25 s.
                const Vector2 target(1.0f + 0.5f * (c - 1.0f), 1.0f - 0.5f * (c - 1.0f));
                // Only the difference from the present scale is passed on, so the changes of
                // successive frames do not pile up.
                swap->applyScaleOffset(target - swap->getLocalScale());
            }
        }
        else
        {
            if (mStarType == 1)
            {
                show(W_STAR_SLOT_FIRST, false);
                show(W_STAR_FIRST, false);
            }
            else
            {
                for (int i = 0; i < 10; ++i)
                {
                    show(W_MYSTERY_SLOT_FIRST + i, false);
                    show(W_MYSTERY_STAR_FIRST + i, false);
                }
            }
        }
    }
    if (mHasNewStars || (mIsMysteryLevel && mStars == 1))
    {
        Widget_Label* count = label(W_MYSTERY_COUNT);
        if (mStateFirstFrame)
        {
            // The label shows one more than mTotalMysteryStars, so that member must hold the count
            // from before this star.
            if (count != nullptr)
                count->setText(std::to_string(mTotalMysteryStars + 1));
            show(W_MYSTERY_PLUS_ONE);
        }
        if (t < 1.25f && count != nullptr)
        {
            // The text's scale is kept in two fields, and its corner depends on it. All three are
            // renewed together so that the number stays in place while it bounces.
            count->mTextScale = mMysteryCountScale * bounce(std::min(1.0f, 0.8f * t));
            count->mCurrentTextScale = count->mTextScale;
            count->_setTextTopLeft();
        }
        if (Widget_Label* plus = label(W_MYSTERY_PLUS_ONE))
        {
            // The plus one rises by a tenth of the screen height over 2 s, quickly at first: after
            // 1 s it has done about 0.71 of the way. It fades during the second second and is then
            // hidden.
            const float rise = std::sin(std::min(1.0f, t / 2.0f) * kPi / 2.0f);
            plus->setLocalPosition(mMysteryCountHome - Vector2(0.0f, 0.1f * s.y * rise));
            if (t >= 1.0f)
                plus->mTextColor = scaled(mMysteryCountColor, 1.0f - std::min(1.0f, t - 1.0f));
            if (t >= 2.0f)
                plus->mVisible = false;
        }
    }
    if (mStars == 1)
    {
        mSpotlightTime += dt;
        const float T = mSpotlightTime;
        // The strength k grows smoothly from 0 to 1 over the first 5 s, so the light leaves its
        // base place gently. After 2.5 s k is 0.5 and q is 1.25. The doubled angle for the height
        // makes the path a figure of eight.
        const float k = T <= 0.0f ? 0.0f : 0.5f + 0.5f * std::sin(std::min(1.0f, 0.2f * T) * kPi - kPi / 2.0f);
        const float q = k * T;
        mSpotlightPos = mSpotlightBasePos + Vector2(0.125f * s.x * std::sin(q), 0.025f * s.y * std::sin(2.0f * q));
    }
    else if (!mCurtainOnly)
    {
        if (!mSpotlightSoundPlayed)
        {
            mSpotlightSoundPlayed = true;
            SoundManager::getInstancePtr()->playSoundFromGroup(11, 1.0f, 1.0f);
        }
        mSpotlightTime += dt;
        // Without the star the light shrinks to nothing within a second. The bounce on top of it
        // stretches one side while it narrows the other, and the flag above keeps the sound to a
        // single play.
        const float f = std::cos(std::min(1.0f, mSpotlightTime) * kPi / 2.0f);
        const float c = bounce(std::min(1.0f, t));
        mSpotlightSize = Vector2(f * mSpotlightBaseSize.x * (1.0f + 0.5f * (c - 1.0f)),
                                 f * mSpotlightBaseSize.y * (1.0f - 0.5f * (c - 1.0f)));
    }
}

} // namespace Ondrel
