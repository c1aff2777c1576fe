// The play screen's final load step, run once both the world and the HUD
// layout are in: the level number and title card, the goal icons, the view
// fitted to the level, the hints of a first play, the HUD's buttons for the
// level, and the message that the level is ready.

#include "Screens/Screen_WaterTest.h"

#include "GameKit/PlayView.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/Sprite.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

// x = a fraction of the screen width, y kept.
void centreAt(Widget* widget, float fraction)
{
    // Callers pass the result of a lookup directly, so a layout without this widget is simply
    // skipped.
    if (widget != nullptr)
    {
        const Vector2 position = widget->getLocalPosition();
        widget->setLocalPosition(Vector2(Vector2::Zero.x + fraction * ScreenCoord::sScreenSize.x, position.y));
    }
}

void centreAt(Sprite* sprite, float fraction)
{
    if (sprite != nullptr)
    {
        const Vector2 position = sprite->getLocalPosition();
        sprite->setLocalPosition(Vector2(Vector2::Zero.x + fraction * ScreenCoord::sScreenSize.x, position.y));
    }
}

} // namespace

// The order matters: the view is fitted before the hints, the character below the level and the
// ceiling, which all use mCameraPos or mCameraSize, and the ready message goes out last. Without a
// world only the flags at the top are set and no message is sent.
void Screen_WaterTest::_finalLoadStep()
{
    mLevelReady = true;
    mLoadFinished = true;
    mGameSpeed = 1.0f;
    GameSettings::AllowDeviceRotation = 1;
    if (!mWorld)
    {
        return;
    }
    World& world = *mWorld;
    const PropertyList& level = world.mLevelProperties;
    const Vector2 screen = ScreenCoord::sScreenSize;
    // True only for level index 0, not a bonus level, with a play count of exactly 1. It drops the
    // title card and starts the first hints.
    const bool firstPlay = GameSettings::currentLevelIndex == 0 && !mIsBonusLevel && mPendingTimesPlayed == 1;
    const bool challenge = GameSettings::currentLevelChallengeID >= 0;

    // The level number stands on the side away from the character.
    auto* number = widgetAs<Widget_Label>(HUD_LEVEL_NUMBER);
    mTitleWidgetID = HUD_TITLE_PANEL_LEFT;
    if (number != nullptr)
    {
        number->mHAlign = Widget_Label::HA_LEFT;
    }
    Vector2 tobbel;
    // A character at negative x sends the number and its panel to the right; a missing one leaves
    // both on the left.
    if (_actorPosition(mTobbel, tobbel) && tobbel.x < 0.0f)
    {
        if (number != nullptr)
        {
            number->mHAlign = Widget_Label::HA_RIGHT;
        }
        mTitleWidgetID = HUD_TITLE_PANEL_RIGHT;
    }
    if (number != nullptr)
    {
        number->_setTextTopLeft();
    }

    auto* title = widgetAs<Widget_Label>(HUD_TITLE);
    if (!firstPlay && title != nullptr)
    {
        // The card stays twice as long, 4 instead of 2, for a promotion bonus and on the first
        // play of a challenge. While the timer runs, taps on the character are ignored.
        if (mPromotionBonus)
        {
            mTitleTimer = 4.0f;
        }
        else
        {
            mTitleTimer = challenge && mPendingTimesPlayed == 1 ? 4.0f : 2.0f;
        }
        centreAt(title, 0.5f);
        centreAt(widget(HUD_CHALLENGE_TEXT), 0.5f);
        // The card is only prepared here, so all its parts start hidden.
        for (int id : {HUD_TITLE, HUD_LEVEL_NUMBER, HUD_TITLE_PANEL_LEFT, HUD_TITLE_PANEL_RIGHT})
        {
            setVisible(widget(id), false);
        }
        if (mTiltPrompt)
        {
            auto* tiltText = widgetAs<Widget_Label>(HUD_TILT_TEXT);
            if (tiltText != nullptr)
            {
                tiltText->mTextColor = Color::White;
                tiltText->mBGColor = Color::White;
                tiltText->mVisible = false;
            }
            if (auto* panel = widgetAs<Widget_Label>(HUD_PROMOTION_PANEL))
            {
                panel->mBGColor = Color::White;
            }
            setVisible(widget(HUD_PROMOTION_PANEL), false);
            mTiltPrompt->setVisible(false);
            centreAt(mTiltPrompt.get(), 0.5f);
            centreAt(tiltText, 0.5f);
        }
        title->setText(GameSettings::currentLevelTitle());
        if (number != nullptr)
        {
            number->setText(
                GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                             GameSettings::currentStoryline, GameSettings::currentLevelIsBonus, true));
        }
    }

    // Goal icons: one per goal, kinds in order, at most ten.
    int total = 0;
    int counts[GOAL_KIND_COUNT] = {};
    // Counted in full before any icon is filled, as the total also decides how many icons are
    // shown.
    for (int kind = 0; kind < GOAL_KIND_COUNT; ++kind)
    {
        counts[kind] = _goalCountOfKind(kind);
        total += counts[kind];
    }
    int index = 0;
    for (int kind = 0; kind < GOAL_KIND_COUNT; ++kind)
    {
        // `index` runs on through all kinds: with two goals of kind 0 and one of kind 1, icons 0
        // and 1 take the first texture and icon 2 the second.
        for (int i = 0; i < counts[kind]; ++i, ++index)
        {
            auto* icon = widgetAs<Widget_Label>(HUD_GOAL_ICON_FIRST + index);
            // Goals beyond the last icon are passed over before the stored positions and scales
            // are read with this index.
            if (index >= total || index >= GOAL_ICON_COUNT || icon == nullptr)
            {
                continue;
            }
            icon->setLocalPosition(mGoalIconPositions[size_t(index)]);
            icon->setLocalScale(mGoalIconScales[size_t(index)]);
            const SharedPtr<Texture>& texture = mGoalIconEmptyTextures[size_t(kind)];
            icon->setBGTexture(texture);
            const float height = icon->mBaseSize.y;
            // The layout's height is kept and the width follows the texture: 64 by 128 at height
            // 40 gives 20. Without a usable texture the icon becomes square.
            const float aspect =
                texture && texture->height_ > 0 ? float(texture->width_) / float(texture->height_) : 1.0f;
            icon->setBaseSize(Vector2(aspect * height, height));
        }
    }
    const int shown = std::min(total, GOAL_ICON_COUNT);
    for (int i = 0; i < GOAL_ICON_COUNT; ++i)
    {
        setVisible(widget(HUD_GOAL_ICON_FIRST + i), i < shown);
    }

    // The mystery storyline's icon layouts.
    mMysteryDuckKind = GameSettings::currentStoryline == ST_MYSTERY ? _firstStarSeedKind() : 0;
    if (mMysteryDuckKind == 1)
    {
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            if (Widget* icon = widget(HUD_GOAL_ICON_FIRST + i))
            {
                icon->setLocalScale(Vector2::One);
            }
        }
    }
    else if (mMysteryDuckKind == 2)
    {
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            if (Widget* icon = widget(HUD_GOAL_ICON_FIRST + i))
            {
                icon->setLocalScale(Vector2::One * 0.6f);
            }
        }
        // Rows of five. Every icon from the second on is placed from its left neighbour or from
        // the one five before it, so the loop must run upwards: icon 7 hangs below icon 2, which
        // was placed from icon 1. The scales are set in a loop of their own beforehand.
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            Widget* icon = widget(HUD_GOAL_ICON_FIRST + i);
            if (icon == nullptr)
            {
                continue;
            }
            if (i == 0)
            {
                icon->setLocalPosition(icon->getLocalPosition() - icon->getSize() * 0.5f);
            }
            else if (i < 5)
            {
                if (const Widget* left = widget(HUD_GOAL_ICON_FIRST + i - 1))
                {
                    icon->setLocalPosition(left->getLocalPosition() + Vector2(1.1f * left->getSize().x, 0.0f));
                }
            }
            else if (const Widget* above = widget(HUD_GOAL_ICON_FIRST + i - 5))
            {
                icon->setLocalPosition(above->getLocalPosition() + Vector2(0.0f, 1.1f * above->getSize().y));
            }
        }
    }

    if (const Widget* target = widget(HUD_COLLECTIBLE_TARGET))
    {
        // The place and size towards which a found collectible flies.
        mCollectibleTargetPos = target->getLocalPosition();
        mCollectibleTargetSize = target->getSize();
    }
    setVisible(widget(HUD_FOUND_COLLECTIBLE), false);

    // Fit the camera to the level.
    mCameraController->restoreOrig();
    const AABB& bounds = world.mLevelBounds;
    const float worldWidth = bounds.mMax.x - bounds.mMin.x;
    const float worldHeight = bounds.mMax.y - bounds.mMin.y;
    const float cellHeight = world.mGrid ? world.mGrid->mCellHeightAbs : 0.0f;
    // The view only ever grows here; a level narrower than the view leaves it unchanged.
    if (worldWidth > mCameraSize.x && mCameraSize.x > 0.0f)
    {
        mCameraSize = GameKit::widenToLevel(mCameraSize, worldWidth);
        mCamera->setSize(mCameraSize);
        // The controller's home takes the new size too, so later loads start
        // from it.
        mCameraController->initCamera(mCamera.get());
        // What the widened view's height has over 120 cells. It raises the upper camera limit
        // below and in _clipCameraToWorld: a height of 130 with cells of 1 allows 10 more.
        mCameraAllowance = Vector2(0.0f, mCameraSize.y - 120.0f * cellHeight);
    }

    // With less than 5 units to scroll the view is fixed to the level's lower left corner and the
    // slider is hidden: a level of 103 under a view of 100 leaves only 3.
    if (worldHeight - mCameraSize.y < 5.0f)
    {
        setVisible(mCameraSlider, false);
        mCameraPos = Vector2(bounds.mMin.x + mCameraSize.x * 0.5f, bounds.mMin.y + mCameraSize.y * 0.5f);
        mCamera->setPosition(mCameraPos);
        mCameraController->setMovement(mCameraPos, mCameraSize);
    }
    else
    {
        // Replaces the 0.5 set above for levels with a slider: on a screen 1000 wide the centre
        // moves from 500 to 550.
        centreAt(title, 0.55f);
        centreAt(widget(HUD_CHALLENGE_TEXT), 0.55f);
        centreAt(mTiltPrompt.get(), 0.55f);
        centreAt(widget(HUD_TILT_TEXT), 0.55f);

        const bool skipPan = level.keyExists("SkipPan") && level["SkipPan"].asInt() == 1;
        const bool reversePan = level.keyExists("ReversePan") && level["ReversePan"].asInt() == 1;
        // The level may set its own pan; without the keys it lasts 5 after a wait of 1.
        const float panDuration = level.keyExists("PanDuration") ? level["PanDuration"].asFloat() : 5.0f;
        const float panPreWait = level.keyExists("PanPreWait") ? level["PanPreWait"].asFloat() : 1.0f;
        const float x = bounds.mMin.x + mCameraSize.x * 0.5f;
        // Camera centres at which the view's edge meets the level's: a level from 0 to 300 and a
        // view of 100 give 50 and 250, the upper one raised by the allowance.
        const float low = bounds.mMin.y + mCameraSize.y * 0.5f;
        const float high = bounds.mMax.y - mCameraSize.y * 0.5f + mCameraAllowance.y;
        const bool tutorialLevel = GameSettings::currentLevelName == "LN_LITE_YOU_NEED_A_NEW_PLUMBER" &&
                                   GameSettings::currentStoryline == ST_TOBBEL;

        // The pan belongs to the first plays and can be switched off by the level or by
        // mSkipIntro. The tutorial level pans each time, but after the first plays without the
        // wait.
        if ((mPendingTimesPlayed < 2 && !skipPan && !mSkipIntro) || tutorialLevel)
        {
            mCameraController->clearQueue();
            const Vector2 from(x, reversePan ? high : low);
            const Vector2 to(x, reversePan ? low : high);
            // The resting view is already the end of the pan, although the camera starts at the
            // other end. A timed focus returns to this point.
            mCameraPos = to;
            mCameraController->setMovement(from, mCameraSize);
            mCameraController->queueMovement(to, mCameraSize, panDuration, mPendingTimesPlayed < 2 ? panPreWait : 0.0f,
                                             0.0f, false);
            mIntroPanStarted = true;
            if (tutorialLevel)
            {
                mHandHintActive = true;
                mHandHintDone = false;
                mHandHintTime = 0.0f;
                if (widget(HUD_HAND_HINT) == nullptr)
                {
                    _buildHandHint();
                }
                if (auto* hand = widgetAs<Widget_Label>(HUD_HAND_HINT))
                {
                    hand->mBGColor = Color(0, 0, 0, 0);
                    hand->mVisible = true;
                }
                mHintTimer = -0.75f;
            }
            else
            {
                mHandHintActive = false;
                setVisible(widget(HUD_HAND_HINT), false);
            }
        }
        else
        {
            mHandHintActive = false;
            setVisible(widget(HUD_HAND_HINT), false);
            // Without the pan the camera goes straight to where the pan would have ended.
            mCameraPos = Vector2(x, reversePan ? low : high);
            mCamera->setPosition(mCameraPos);
        }
        mSliderActive = true;
        if (mCameraSlider != nullptr)
        {
            mCameraSlider->mVisible = true;
            // Needs the camera's position set above, as the knob is computed from it.
            _setSliderFromCamera();
        }
    }

    if (mIsPlayable != 1)
    {
        setVisible(mCameraSlider, false);
    }
    // Both hints start out hidden on every load, whatever was made visible above; the timers and
    // flags of the hand hint keep their values.
    mFirstCutTutorial = false;
    setVisible(widget(HUD_HAND_HINT), false);
    setVisible(widget(HUD_CUT_HINT), false);

    if (firstPlay)
    {
        if (mTobbel != nullptr)
        {
            const bool vexley = GameSettings::currentStoryline == ST_VEXLEY;
            mTobbel->playAnimation(vexley ? "IdleHungry" : "IdleTurnNob", 0.0f, AnimationPlaybackMode(0), -1, true);
            mIdleAnimTimer = TOBBEL_FOCUS_ZOOM_DURATION * (vexley ? 3.25f : 2.5f);
            // Takes the place of a pan queued above: _focusOnPosition empties the queue, jumps to
            // the room and then travels to mCameraPos, which is why that had to be set first.
            _focusOnTobbel(false);
        }
        // The cutting hint is for the first pack of this storyline alone. mFirstCutTutorial also
        // stops fingers from hurrying the camera.
        if (GameSettings::currentLevelPackIndex == 0 && GameSettings::currentStoryline == ST_TOBBEL)
        {
            _buildFirstCutHint();
            mFirstCutTutorial = true;
            mHintShown = false;
            mHintWaiting = true;
            mHintTimer = -0.75f;
        }
    }

    setVisible(widget(HUD_BONUS_COUNTER), false);

    // While paused, or without star seeds, the kind keeps its earlier value.
    if (!mIsPaused && _hasStarSeeds())
    {
        mStarSeedKind = _starSeedKindOfLevel();
    }

    const bool collectible = _levelHasCollectible();
    if (auto* indicator = widgetAs<Widget_Label>(HUD_COLLECTIBLE_TARGET))
    {
        if (collectible)
        {
            indicator->mBGColor = Color::White;
            indicator->mTextColor = Color::White;
        }
        indicator->mVisible = collectible;
    }

    const bool sliderVisible = mCameraSlider != nullptr && mCameraSlider->mVisible;
    // Only a level that scrolls can show the ground below it, where _drawEndcaps draws this actor.
    if (sliderVisible && !mIsBonusLevel && GameSettings::currentStoryline != ST_VEXLEY)
    {
        if (mVexley == nullptr && !mCameFromEditor)
        {
            CharacterManager* characters = CharacterManager::getInstancePtr();
            // An actor already registered under ID 1 is used again; the skeleton is loaded only
            // when a new one is created.
            mVexley = characters->getSkeletonActorWithID(1);
            if (mVexley == nullptr)
            {
                mVexley = characters->createSkeletonActorWithID(1);
                mVexley->loadSkeletonWithAnimationDescriptions("VEXLEY", "/Skeletons/vexley.skeleton",
                                                               "/Animations/Vexley.xml");
            }
        }
        if (mCameFromEditor)
        {
            // With a null pointer _drawEndcaps draws the ground alone.
            mVexley = nullptr;
        }
        else if (mVexley != nullptr)
        {
            // Starts half a view below the level's bottom, on every load and so also for an actor
            // taken over from before. _drawEndcaps moves it to the ground when that comes into
            // view.
            mVexley->init(Vector2(mCameraPos.x, bounds.mMin.y - mCameraSize.y * 0.5f), "BelowTobbel",
                          Vector2(0.09f, 0.09f), false);
        }
        mVexleyVisible = false;
        mVexleyReacted = false;
    }
    else
    {
        mVexley = nullptr;
    }

    // Particles leaving the top: at once with a shown top edge, otherwise
    // only above the view.
    world.mCeilingOpen = mShowTopEdge;
    // The same rule as in _updateTopEscapeLine, needed here because that runs only once the camera
    // or slider moves. With a level top of 100, a view top of 90 gives 100 and one of 110 gives
    // 110.
    world.mCeilingHeight =
        mShowTopEdge ? bounds.mMax.y : std::max(mCamera->getPosition().y + mCamera->getSize().y * 0.5f, bounds.mMax.y);

    if (mIsBonusLevel)
    {
        if (Widget* button = widget(HUD_CHARACTER_BUTTON))
        {
            // A hundred screen widths to the side, the button can be neither seen nor touched.
            button->setLocalPosition(Vector2(Vector2::Zero.x + 100.0f * screen.x, Vector2::Zero.y));
        }
    }
    if (mPerformanceTest)
    {
        ScreenManager::pushScreen(ST_PerformanceTest);
    }
    // Sent last, so a receiver finds the camera, the HUD and the hints in their final state.
    sendMessage(MID_LevelReady);
}

} // namespace Ondrel
