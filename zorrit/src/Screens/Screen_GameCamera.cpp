// The play screen's camera and interface: the level fit, the camera slider
// and the pull-back into the level, the focus on the hero, the bonus climb,
// the level title, the goal heads, the collectible's flight into its slot,
// the tutorial hint, the hero button and the end caps past the level.

#include "Screens/Screen_Game.h"

#include "Interactive/Door.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Portal.h"
#include "Interactive/WaterBalloon.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenSettings.h"
#include "World/GameState.h"
#include "World/World.h"

#include "GameKit/PlayView.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/SpriteBatch.h"
#include "Math/MathConstants.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Tolerates null, so the result of a widget lookup can be passed straight in when the layout lacks
// that widget.
void show(Widget* w, bool visible)
{
    if (w != nullptr)
    {
        w->mVisible = visible;
    }
}

// Puts one value in all four channels, so fading scales colour and opacity together: 0 is fully
// transparent and 255 is opaque white. The clamp comes before the cast because converting an
// out-of-range float to uint8_t is undefined, and the title fade does pass values below 0 and
// above 255.
Color grey(float alpha)
{
    const auto c = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
    return Color(c, c, c, c);
}

} // namespace

Vector2 Screen_Game::worldToScreen(const Vector2& world) const
{
    return GameKit::worldToScreen(world, mCamera->getPosition(), mCamera->getSize(), ScreenCoord::sScreenSize);
}

Vector2 Screen_Game::screenToWorld(const Vector2& point) const
{
    return GameKit::screenToWorld(point, mCamera->getPosition(), mCamera->getSize(), ScreenCoord::sScreenSize);
}

// Until placeHero has run, the position is derived from the portal, so a world must exist by then.
Vector2 Screen_Game::heroPosition() const
{
    return mHeroPlaced ? mHeroPosition : mWorld->getPortalPosition() + ZC::TOBBEL_OFFSET;
}

// Keeps the stored position and the actor in step. Once this has run, heroPosition stops following
// the portal. Needs mHero to be set.
void Screen_Game::placeHero(const Vector2& at)
{
    mHeroPosition = at;
    mHeroPlaced = true;
    mHero->setPosition(at);
}

// --- The layout --------------------------------------------------------------------

void Screen_Game::_captureHud()
{
    if (Widget* icon = widget(HUD_COLLECTIBLE_ICON))
    {
        mCollectibleBaseSize = icon->mBaseSize;
    }
    if (auto* area = widgetAs<Widget_FingerCatcher>(HUD_PLAY_AREA))
    {
        area->mAcceptsEnteringFingers = false;
    }
    _showLevelTitleTexts();
    mSlider = widgetAs<Widget_Slider>(HUD_SLIDER);
    mSlideIn = false;
    if (mSlider != nullptr)
    {
        // The slider's resting place on screen; _updateCameras slides it between here and a point
        // further left.
        mSliderRest = mSlider->getLocalPosition();
    }
    if (auto* hint = widgetAs<Widget_Label>(HUD_HINT_TEXT))
    {
        ScreenSettings::wrapTextInLabel(hint, 1.5f);
    }
    if (Widget* hand = widget(HUD_HINT_HAND))
    {
        mHintHandRest = hand->getLocalPosition();
    }
    if (Widget* target = widget(HUD_HINT_TARGET))
    {
        // Stands in for the target's position should that widget be absent when the hint hand is
        // animated.
        mHintTargetRest = target->getLocalPosition();
    }
}

void Screen_Game::_showLevelTitleTexts()
{
    if (auto* title = widgetAs<Widget_Label>(HUD_TITLE))
    {
        title->setText(GameSettings::currentLevelTitle());
    }
    if (auto* shorthand = widgetAs<Widget_Label>(HUD_SHORTHAND))
    {
        shorthand->setText(GameSettings::levelShorthand(GameSettings::currentLevelPackIndex,
                                                        GameSettings::currentLevelIndex, GameSettings::currentStoryline,
                                                        GameSettings::currentLevelIsBonus, true));
    }
}

// Prepares the interface and camera for one attempt at the loaded level. The camera size is
// settled before the focus on the hero, because _focusOnTobbel works from mLevelCameraSize and
// mStartCameraPos.
void Screen_Game::_setUpHud()
{
    World& world = *mWorld;
    const Vector2 screen = ScreenCoord::sScreenSize;
    const bool bonus = world.mIsBonusLevel;

    // 1-2: the title.
    mSideTitle = HUD_SIDE_TITLE_RIGHT;
    if (auto* shorthand = widgetAs<Widget_Label>(HUD_SHORTHAND))
    {
        shorthand->mHAlign = Widget_Label::HA_LEFT;
        // The side of x = 0 on which the hero stands picks the alignment of the shorthand and
        // which of the two side titles will be shown.
        if (mHero != nullptr && heroPosition().x < 0.0f)
        {
            shorthand->mHAlign = Widget_Label::HA_RIGHT;
            mSideTitle = HUD_SIDE_TITLE_LEFT;
        }
    }
    if (Widget* title = widget(HUD_TITLE))
    {
        // Exactly 3.0 marks a title that has not started yet: _updateTitleWidgets compares against
        // this value to reveal the labels, which stay hidden until the camera is at rest.
        mTitleTimer = 3.0f;
        title->setLocalPosition(Vector2(screen.x * 0.5f, title->getLocalPosition().y));
        for (int id : {HUD_TITLE, HUD_SHORTHAND, HUD_SIDE_TITLE_RIGHT, HUD_SIDE_TITLE_LEFT})
        {
            show(widget(id), false);
        }
        _showLevelTitleTexts();
    }

    // 3: the goal heads.
    if (GameState* rules = world.mGameState.get())
    {
        const int total = rules->getNumSecondaryGoalsOfType(-1);
        int slot = 0;
        for (int t = 0; t < 3; ++t)
        {
            // Slots are filled type by type and stop at three. With goal counts of 2, 2 and 1,
            // slots 0 and 1 take the type 0 picture, slot 2 takes type 1, and type 2 gets none.
            const int n = std::min(3, rules->getNumSecondaryGoalsOfType(t));
            for (int k = 0; k < n && slot < 3; ++k, ++slot)
            {
                if (slot < total)
                {
                    if (auto* head = widgetAs<Widget_Label>(HUD_HEAD_FIRST + slot))
                    {
                        head->mBGTexture = mHeadEmpty[size_t(t)];
                    }
                }
            }
        }
    }

    // 4: the collectible slot.
    mFoundCollectible.clear();
    // Stops a flight still running from an earlier attempt, so the icon does not keep moving.
    mCollectibleTimer = 0.0f;
    InteractiveObject* collectible = nullptr;
    // The HUD has a single slot, so the search ends at the first collectible.
    for (InteractiveObject* object : world.mObjects)
    {
        if (object != nullptr && object->mType == IOT_COLLECTIBLE)
        {
            collectible = object;
            break;
        }
    }
    if (collectible == nullptr)
    {
        show(widget(HUD_COLLECTIBLE_SLOT), false);
        show(widget(HUD_COLLECTIBLE_ICON), false);
    }
    else
    {
        if (auto* slot = widgetAs<Widget_Label>(HUD_COLLECTIBLE_SLOT))
        {
            slot->mVisible = true;
            slot->mBGColor = Color::White;
        }
        if (auto* icon = widgetAs<Widget_Label>(HUD_COLLECTIBLE_ICON))
        {
            const int index = GameSettings::getCollectibleTextureIndex(collectible->getName());
            // The collectible's index selects a template widget, counted from id 300, whose
            // picture the icon borrows.
            if (auto* templ = widgetAs<Widget_Label>(HUD_COLLECTIBLE_TEMPLATE + index))
            {
                icon->mBGTexture = templ->mBGTexture;
            }
            // Stays hidden until _collectibleCallback reports the find.
            icon->mVisible = false;
        }
    }

    // 5-6: the level fit.
    mCameraController->restoreOrig();
    const float worldWidth = world.mWorldBounds.mMax.x - world.mWorldBounds.mMin.x;
    const float worldHeight = world.mWorldBounds.mMax.y - world.mWorldBounds.mMin.y;
    // The view grows for a level wider than itself and is left alone otherwise, so a level 64 wide
    // keeps the default width of 64. The controller is initialised after the camera has its new
    // size.
    if (worldWidth > mLevelCameraSize.x)
    {
        mLevelCameraSize = GameKit::widenToLevel(mLevelCameraSize, worldWidth);
        mCamera->setSize(mLevelCameraSize);
        mCameraController->initCamera(mCamera.get());
        const float cellHeight = world.mGrid ? world.mGrid->mCellHeightAbs : 0.0f;
        // How far the view may rise past the level's top before _clipCameraToWorld pulls it back.
        // A view 110 high with cells 0.8 high gives 110 - 96 = 14. Without a grid the allowance is
        // the whole view height.
        mTopAllowance = mLevelCameraSize.y - 120.0f * cellHeight;
    }
    // Scrolling needs at least 5 units of level beyond the view: with a view 96 high, a level of
    // 101 scrolls and one of 100 does not.
    if (worldHeight - mLevelCameraSize.y >= 5.0f)
    {
        if (!bonus)
        {
            mSlideIn = true;
            show(mSlider, true);
        }
        _setSliderFromCamera();
    }
    else
    {
        show(mSlider, false);
        // Without scrolling, the view's lower left corner sits on the level's. A level starting at
        // (-32, -60) under a 64 by 96 view gives a centre of (0, -12), to which later focus moves
        // return.
        mStartCameraPos = Vector2(world.mWorldBounds.mMin.x + mCamera->getSize().x * 0.5f,
                                  world.mWorldBounds.mMin.y + mCamera->getSize().y * 0.5f);
        mCamera->setPosition(mStartCameraPos);
        mCameraController->setMovement(mStartCameraPos, mCamera->getSize());
    }
    // 7-8.
    if (!mPlaying)
    {
        show(mSlider, false);
    }
    show(widget(HUD_HINT_TEXT), false);
    show(widget(HUD_HINT_HAND), false);
    mHeroRiding = false;
    mRidePipe = nullptr;

    // 9: the first level of a pack.
    if (GameSettings::currentLevelIndex == 0 && !bonus)
    {
        // The flashing lights, the zoom on the hero and the ride in belong to the first attempt;
        // the hint below can also appear on a restart, as long as it has not been dismissed.
        if (mFirstAttempt)
        {
            if (!world.mPortals.empty() && !world.mPortals.front()->mDoors.empty())
            {
                world.mPortals.front()->mDoors.front()->flashAllLights(Color(255, 32, 32, 255), Color(128, 0, 0, 255),
                                                                       ZC::NUM_FLASHES_ON_FIRST_LEVEL, false);
            }
            _focusOnTobbel(false);
            _animateZorrit(true, HEAD_RANDOM);
        }
        if (GameSettings::currentLevelPackIndex == 0 && !mHintDismissed)
        {
            show(widget(HUD_HINT_TEXT), true);
            show(widget(HUD_HINT_HAND), true);
            if (auto* text = widgetAs<Widget_Label>(HUD_HINT_TEXT))
            {
                // Visible but fully transparent, so the later fade can raise the hint from nothing
                // without a flash.
                text->mBGColor = grey(0.0f);
                text->mTextColor = grey(0.0f);
            }
            if (auto* hand = widgetAs<Widget_Label>(HUD_HINT_HAND))
            {
                hand->mBGColor = grey(0.0f);
                hand->setLocalPosition(mHintHandRest);
            }
            // Enters the hint cycle at the point where the hand is opaque and still at its resting
            // place, which matches the end of the fade-in.
            mHintTimer = 3.125f;
        }
    }

    // 10: the top limit.
    _updateTopLimit();

    // 11: the bonus level.
    if (bonus)
    {
        if (world.mBonusBalloon != nullptr)
        {
            mCamera->setPosition(Vector2(mCamera->getPosition().x, world.mBonusBalloon->getWorldPosition().y));
        }
        // The camera has just moved, and _clipCameraToWorld reads these edges rather than the
        // camera, so they must be refreshed first.
        mViewMin = mCamera->getPosition() - mCamera->getSize() * 0.5f;
        mViewMax = mCamera->getPosition() + mCamera->getSize() * 0.5f;
        _clipCameraToWorld();
        // The casts give the braced list a single element type: HUD_HEAD_FIRST + 1 is an int, and
        // mixing it with enum values would not compile.
        for (int id : {int(HUD_HERO), int(HUD_HEAD_FIRST), HUD_HEAD_FIRST + 1, HUD_HEAD_FIRST + 2})
        {
            show(widget(id), false);
        }
    }
}

// --- Cameras ----------------------------------------------------------------------------

void Screen_Game::_updateCameras(float dt)
{
    mCamera->update(dt);
    mCameraController->update(dt);
    if (mCameraController->isAnimating())
    {
        _setSliderFromCamera();
    }
    else if (mWorld->mIsBonusLevel)
    {
        const InteractiveObject* balloon = mWorld->mBonusBalloon;
        const Vector2 p = mCamera->getPosition();
        // Without a balloon, a height below the camera is used, so the comparison falls through to
        // the steady climb.
        const float b = balloon != nullptr ? balloon->getWorldPosition().y : p.y - mCamera->getSize().y;
        if (b > p.y)
        {
            mCamera->setPosition(Vector2(p.x, b));
        }
        else
        {
            // The bonus view does not sink: it jumps up to a balloon above its centre and
            // otherwise climbs 6 units per second, about 0.1 in a 1/60 s frame.
            mCamera->setPosition(Vector2(p.x, p.y + 6.0f * dt));
        }
        if (mWorld->mTopMarker != nullptr)
        {
            // The climb ends with the view's top edge 20 units above the marker. For a marker at
            // 200 and a view 96 high, the edge stops at 220 and the centre at 172.
            const float limit = mWorld->mTopMarker->getWorldPosition().y + 20.0f;
            const float top = mCamera->getPosition().y + mCamera->getSize().y * 0.5f;
            if (top > limit)
            {
                mCamera->changePosition(Vector2(0.0f, limit - top));
            }
        }
        if (mWorld->mGameState)
        {
            bool onScreen = false;
            if (balloon != nullptr)
            {
                const Vector2 c = mCamera->getPosition();
                const Vector2 h = mCamera->getSize() * 0.5f;
                const Vector2 q = balloon->getWorldPosition();
                // Tests the balloon's centre against the view after this frame's climb, so a
                // balloon counts as off screen once its centre leaves, even if part of it still
                // shows.
                onScreen = q.x >= c.x - h.x && q.x <= c.x + h.x && q.y >= c.y - h.y && q.y <= c.y + h.y;
            }
            mWorld->mGameState->_notifyPuffkinScreenStatus(const_cast<InteractiveObject*>(balloon), onScreen);
        }
    }
    // These edges predate the pull-back below, which moves the camera without updating them.
    mViewMin = mCamera->getPosition() - mCamera->getSize() * 0.5f;
    mViewMax = mCamera->getPosition() + mCamera->getSize() * 0.5f;
    if (mSlider != nullptr)
    {
        _clipCameraToWorld();
        const float screenWidth = ScreenCoord::sScreenSize.x;
        // A slider that is not wanted parks 0.3 screen widths to the left of its rest. At one
        // screen width per second the trip takes 0.3 s, and the min and max keep it from
        // overshooting.
        const float target = mSlideIn ? mSliderRest.x : mSliderRest.x - 0.3f * screenWidth;
        Vector2 at = mSlider->getLocalPosition();
        const float step = screenWidth * dt;
        at.x = at.x < target ? std::min(target, at.x + step) : std::max(target, at.x - step);
        mSlider->setLocalPosition(at);
    }
}

// Works from mViewMin and mViewMax, so the caller must have set them from the current camera. It
// stays out of the way while the controller moves the camera, or the two would fight.
void Screen_Game::_clipCameraToWorld()
{
    if (mCameraController->isAnimating() || !mWorld)
    {
        return;
    }
    const AABB& bounds = mWorld->mWorldBounds;
    if (mViewMin.x < bounds.mMin.x)
    {
        // Corrects half the overshoot per call, which eases the view back. If the view is wider
        // than the level, both sides apply and centre it: overshoots of 4 left and 2 right move it
        // 2 - 1 = 1, leaving 3 on each side.
        mCamera->changePosition(Vector2((bounds.mMin.x - mViewMin.x) * 0.5f, 0.0f));
    }
    if (mViewMax.x > bounds.mMax.x)
    {
        mCamera->changePosition(Vector2(-(mViewMax.x - bounds.mMax.x) * 0.5f, 0.0f));
    }
    const bool sliderVisible = mSlider != nullptr && mSlider->mVisible;
    // The gap is signed: positive raises the camera from below the level, negative lowers it. A
    // limit of 100 with the view's top at 106 gives -6. The slider is updated afterwards so that
    // it agrees with the corrected camera.
    const auto pullBack = [&](float gap) {
        bool halfway = false;
        const float move = GameKit::pullBackMove(gap, halfway);
        if (halfway && sliderVisible)
        {
            mCamera->clearAnimations();
        }
        mCamera->changePosition(Vector2(0.0f, move));
        _setSliderFromCamera();
    };
    if (mViewMin.y < bounds.mMin.y)
    {
        pullBack(bounds.mMin.y - mViewMin.y);
    }
    const float top = bounds.mMax.y + mTopAllowance;
    if (mViewMax.y > top)
    {
        pullBack(top - mViewMax.y);
    }
}

// The inverse of _setCameraFromSlider; both must use the same lo and hi, or the view would jump
// when a finger takes the slider. With lo 10 and hi 110, a camera at 35 gives 0.25.
void Screen_Game::_setSliderFromCamera()
{
    // While a finger holds the slider, the slider leads and the camera follows, so its value is
    // not overwritten.
    if (mSlider != nullptr && mSlider->mFinger == nullptr && mWorld)
    {
        const AABB& bounds = mWorld->mWorldBounds;
        const float m = ZC::CAMERA_SCROLL_EXTRA_BUFFER * mCamera->getSize().y;
        const float lo = bounds.mMin.y + m;
        const float hi = bounds.mMax.y - m;
        // A scroll range of zero would divide by zero; the slider then keeps its value.
        if (hi != lo)
        {
            mSlider->setValue((mCamera->getPosition().y - lo) / (hi - lo));
        }
    }
    // Runs even without a slider, because the steam ceiling depends on where the camera is.
    _updateTopLimit();
}

void Screen_Game::_setCameraFromSlider()
{
    if (mSlider == nullptr || !mWorld)
    {
        return;
    }
    // A camera animation still in progress would compete with the position the player is setting.
    mCamera->clearAnimations();
    const AABB& bounds = mWorld->mWorldBounds;
    const float m = ZC::CAMERA_SCROLL_EXTRA_BUFFER * mCamera->getSize().y;
    const float lo = bounds.mMin.y + m;
    const float hi = bounds.mMax.y - m;
    mCamera->setPosition(Vector2(mStartCameraPos.x, lo + mSlider->getValue() * (hi - lo)));
    _updateTopLimit();
}

// With the top edge shown, the world is open and the steam ceiling is the level's top. Otherwise
// the ceiling is the higher of the view's top and the level's: a camera at 70 with a view 96 high
// and a level top of 100 gives 118. It therefore has to be refreshed after camera moves.
void Screen_Game::_updateTopLimit()
{
    if (!mWorld)
    {
        return;
    }
    const float maxY = mWorld->mWorldBounds.mMax.y;
    if (mShowTopEdge)
    {
        mWorld->mOpenTop = true;
        mWorld->mSteamCeiling = maxY;
    }
    else
    {
        mWorld->mOpenTop = false;
        mWorld->mSteamCeiling = std::max(mCamera->getPosition().y + mCamera->getSize().y * 0.5f, maxY);
    }
}

// With hold, the view zooms in on the portal and stays. Without it, the view starts there, waits,
// and pulls back to the level.
void Screen_Game::_focusOnTobbel(bool hold)
{
    if (mHero == nullptr || !mWorld || mWorld->mIsBonusLevel)
    {
        return;
    }
    const float d = ZC::TOBBEL_FOCUS_ZOOM_DURATION;
    if (hold)
    {
        _focusOnPosition(mWorld->getPortalPosition(), ZC::TOBBEL_FOCUS_ZOOM_FACTOR, d, 0.0f, true);
        return;
    }
    const AABB& bounds = mWorld->mWorldBounds;
    // Levels that scroll by more than 5 units get the longer wait before the pull-back.
    const float wait = bounds.mMax.y - bounds.mMin.y - mLevelCameraSize.y > 5.0f ? 6.0f * d : 3.0f * d;
    // Falls half a d before the pull-back ends. For d = 1 in a tall level, the wait is 6, the move
    // ends at 11 and this timer at 10.5; the title then waits for the camera to stop.
    mDelayedTitleTimer = wait + 4.5f * d;
    _focusOnPosition(mWorld->getPortalPosition(), ZC::TOBBEL_FOCUS_ZOOM_FACTOR, 5.0f * d, wait, false);
}

void Screen_Game::_focusOnPosition(Vector2 p, float zoom, float moveDuration, float wait, bool hold)
{
    const Vector2 size = mLevelCameraSize * zoom;
    if (mWorld)
    {
        // The zoomed view is smaller than the level view, so the centre is adjusted for that size
        // to keep a portal near the border from showing what lies outside.
        p = GameKit::keepViewInLevel(p, size, mWorld->mWorldBounds);
    }
    mCameraController->clearQueue();
    if (hold)
    {
        // No return movement is queued, so the view remains on the spot.
        mCameraController->queueMovement(p, size, moveDuration, 0.0f, 0.0f, false);
        mHoldFocus = true;
        return;
    }
    mCameraController->setMovement(p, size);
    if (wait > 0.0f)
    {
        // A movement to the place and size the camera already has serves as a pause before the
        // return.
        mCameraController->queueMovement(p, size, wait, 0.0f, 0.0f, false);
    }
    mCameraController->queueMovement(mStartCameraPos, mLevelCameraSize, moveDuration, 0.0f, 0.0f, false);
}

// The parameter points to one byte, nonzero for a strong shake; null counts as strong. Camera
// movements are ended and the queue emptied first, so an unfinished focus is cut short. The weak
// shake halves all three values.
void Screen_Game::_bombCallback(void* params)
{
    const bool strong = params == nullptr || *static_cast<const unsigned char*>(params) != 0;
    mCameraController->endMovement(true);
    mCameraController->clearQueue();
    if (strong)
    {
        mCamera->shake(0.35f, 3.0f, 0.4f);
    }
    else
    {
        mCamera->shake(0.175f, 1.5f, 0.2f);
    }
}

// --- Title, heads, collectible, hint --------------------------------------------------------

void Screen_Game::_updateTitleWidgets(float dt)
{
    if (mTitleTimer <= 0.0f || mCameraController->isAnimating())
    {
        return;
    }
    // Exact float comparison works here because 3.0 is assigned as such and not altered until the
    // subtraction below, so this block runs once per showing.
    if (mTitleTimer == 3.0f)
    {
        show(widget(HUD_TITLE), true);
        show(widget(HUD_SHORTHAND), true);
        show(widget(mSideTitle), true);
        show(widget(mSideTitle == HUD_SIDE_TITLE_RIGHT ? HUD_SIDE_TITLE_LEFT : HUD_SIDE_TITLE_RIGHT), false);
    }
    mTitleTimer -= dt;
    // Fades in over the first 0.15 s and out over the last: 2.925 left gives 0.5, and 0.06 left
    // gives 0.4. In between the quotient exceeds 1, and grey clamps it to full.
    const float f = (mTitleTimer > 2.85f ? 3.0f - mTitleTimer : mTitleTimer) / 0.15f;
    const Color c = grey(255.0f * f);
    // Walks the whole id range from 110 to 131; ids without a label yield null and are skipped.
    for (int id = HUD_TITLE; id <= HUD_SIDE_TITLE_LEFT; ++id)
    {
        if (auto* label = widgetAs<Widget_Label>(id))
        {
            label->mTextColor = c;
            if (label->mBGTexture)
            {
                label->mBGColor = c;
            }
        }
    }
    if (mTitleTimer <= 0.0f)
    {
        for (int id = HUD_TITLE; id <= HUD_SIDE_TITLE_LEFT; ++id)
        {
            show(widget(id), false);
        }
        // The hint's fade starts when the title has gone, so the two do not overlap.
        mHintFadeTimer = 0.25f;
    }
}

void Screen_Game::_updateStarCounter()
{
    GameState* rules = mWorld->mGameState.get();
    if (rules == nullptr)
    {
        return;
    }
    const int total = std::min(3, rules->getNumSecondaryGoalsOfType(-1));
    const int successes = rules->getNumSecondaryGoalSuccesses(-1);
    const int failures = rules->getNumSecondaryGoalFailures(-1);
    // Pictures are replaced when a count changes. Successes fill from slot 0 upwards and failures
    // from slot 2 downwards, so with three goals, two successes and one failure give full, full,
    // skull.
    if (successes != mSuccessesShown)
    {
        for (int i = 0; i < total; ++i)
        {
            auto* head = widgetAs<Widget_Label>(HUD_HEAD_FIRST + i);
            if (head != nullptr && i < std::min(successes, 3))
            {
                head->mBGTexture = mHeadFull[0];
            }
        }
        mSuccessesShown = successes;
    }
    if (failures != mFailuresShown)
    {
        for (int i = 0; i < total; ++i)
        {
            auto* head = widgetAs<Widget_Label>(HUD_HEAD_FIRST + 2 - i);
            if (head != nullptr && i < std::min(failures, 3))
            {
                head->mBGTexture = mHeadSkull[0];
            }
        }
        mFailuresShown = failures;
    }
    // Refreshed on each call that finds rules, whether or not a picture changed.
    mStars = std::min(3, successes);
    mFailures = std::min(3, failures);
}

void Screen_Game::_collectibleCallback(void* params)
{
    const auto* record = static_cast<const World::CollectibleCollectedParameters*>(params);
    if (record == nullptr)
    {
        return;
    }
    Logger::printf("QJX", Logger::Info, "Collectible %s found\n", record->mCollectibleID.c_str());
    mFoundCollectible = record->mCollectibleID;
    // Converted to screen space once, at the moment of the find, so the flight's start does not
    // drift when the camera moves.
    mCollectibleStartPos = worldToScreen(record->mPosition);
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 camera = mCamera->getSize();
    // Scales world size to screen size: 4 units in a view 64 wide on a screen 640 wide become 40.
    // The height also changes sign.
    mCollectibleStartSize = Vector2(record->mSize.x / camera.x * screen.x, -(record->mSize.y / camera.y * screen.y));
    if (auto* icon = widgetAs<Widget_Label>(HUD_COLLECTIBLE_ICON))
    {
        icon->mVisible = true;
        icon->mBGColor = record->mColor;
    }
    mCollectibleTimer = 2.0f;
}

void Screen_Game::_updateCollectibleAnimation(float dt)
{
    if (mCollectibleTimer <= 0.0f)
    {
        return;
    }
    mCollectibleTimer -= dt;
    // The last step runs on with the timer at exactly 0, so the icon lands precisely in its slot.
    // The slot is hidden by then, but its position is still used.
    if (mCollectibleTimer <= 0.0f)
    {
        mCollectibleTimer = 0.0f;
        show(widget(HUD_COLLECTIBLE_SLOT), false);
    }
    // Runs from 1 to 0 in the first half second, while the timer falls from 2 to 1.5, and fades
    // the slot out: 1.75 gives 0.5.
    float a = std::min(1.0f, 2.0f * (mCollectibleTimer - 1.5f));
    a = a > 0.0f ? a : 0.0f;
    const float u = mCollectibleTimer * 2.0f / 3.0f;
    const float angle = u <= 0.0f ? 0.0f : (u >= 1.0f ? Kestovar::kPi * 0.5f : u * Kestovar::kPi * 0.5f);
    // k is 1 at the starting point and 0 in the slot. It stays 1 until the timer reaches 1.5, then
    // drops quickly and slows on arrival: at 0.75 the angle is a quarter of pi and k about 0.29.
    const float k = 1.0f - std::cos(angle);
    auto* slot = widgetAs<Widget_Label>(HUD_COLLECTIBLE_SLOT);
    if (slot != nullptr)
    {
        slot->mBGColor = grey(255.0f * a);
    }
    Widget* icon = widget(HUD_COLLECTIBLE_ICON);
    if (icon == nullptr || slot == nullptr)
    {
        return;
    }
    if (mBounceCurveLoaded && mBounceCurve)
    {
        const float v = mBounceCurve->evaluate(1.0f - a);
        // A curve value of 1 means no distortion. Otherwise width and height change by opposite
        // amounts, which squashes and stretches the icon before it sets off.
        const float j = (v - 1.0f) * 2.0f * ZC::JIGGLE_CURVE_FACTOR;
        icon->setLocalScale(Vector2(1.0f + j, 1.0f - j));
    }
    const Vector2 home = slot->getLocalPosition();
    icon->setLocalPosition(home + (mCollectibleStartPos - home) * k);
    icon->setBaseSize(mCollectibleBaseSize + (mCollectibleStartSize - mCollectibleBaseSize) * k);
}

// The button has to follow both hero and camera, so place and size are computed afresh. A width of
// 5 cells of 0.5 units, in a view 64 wide on a screen 640 wide, comes to 25.
void Screen_Game::_updateTobbelButtonPlacement()
{
    Widget* button = widget(HUD_HERO);
    if (button == nullptr || !mWorld || !mWorld->mGrid)
    {
        return;
    }
    const Vector2 at = mHero != nullptr ? heroPosition() : mWorld->getPortalPosition();
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 camera = mCamera->getSize();
    button->setLocalPosition(worldToScreen(at));
    button->setBaseSize(
        Vector2(ZC::PORTAL_TOUCH_SIZE_IN_GRID_CELLS.x * mWorld->mGrid->mCellWidthAbs / camera.x * screen.x,
                ZC::PORTAL_TOUCH_SIZE_IN_GRID_CELLS.y * mWorld->mGrid->mCellHeightAbs / camera.y * screen.y));
}

void Screen_Game::_dismissHintOnceDug()
{
    // Digging in progress is enough; the stroke need not have produced a cut yet.
    if (mHintDismissed || !mWorld || (!mWorld->mIsDigging && mWorld->mCutCount == 0))
    {
        return;
    }
    mHintDismissed = true;
    // A zero hint timer makes _updateSpecialAnimations return early, so a title that ends later
    // and sets the fade timer again cannot bring the hint back.
    mHintTimer = 0.0f;
    mHintFadeTimer = 0.0f;
    show(widget(HUD_HINT_TEXT), false);
    show(widget(HUD_HINT_HAND), false);
}

void Screen_Game::_updateSpecialAnimations(float dt)
{
    _dismissHintOnceDug();
    if (mDelayedTitleTimer > 0.0f)
    {
        mDelayedTitleTimer -= dt;
        if (mDelayedTitleTimer <= 0.0f)
        {
            mDelayedTitleTimer = -1.0f;
            if (widget(HUD_TITLE) != nullptr)
            {
                mTitleTimer = 3.0f;
                _showLevelTitleTexts();
            }
        }
        // The hint stands still while a delayed title is pending.
        return;
    }
    // The hint has to be armed by _setUpHud, and more than 5 s of play must have passed; until
    // then its fade timer is left untouched.
    if (mHintTimer <= 0.0f || mPlayTime <= 5.0f)
    {
        return;
    }
    auto* text = widgetAs<Widget_Label>(HUD_HINT_TEXT);
    auto* hand = widgetAs<Widget_Label>(HUD_HINT_HAND);
    if (mHintFadeTimer > 0.0f)
    {
        mHintFadeTimer -= dt;
        // With 0.125 s left, a is 0.5. It falls towards 0, so it is inverted to fade the hint in,
        // and used as it is after a win to fade it out.
        float a = std::min(1.0f, 4.0f * mHintFadeTimer);
        a = a > 0.0f ? a : 0.0f;
        if (!mWon)
        {
            a = 1.0f - a;
        }
        for (Widget_Label* w : {hand, text})
        {
            if (w != nullptr)
            {
                w->mBGColor = grey(255.0f * a);
            }
        }
        if (text != nullptr)
        {
            text->mTextColor = grey(255.0f * a);
        }
        return;
    }
    if (mTitleTimer > 0.0f || mWon)
    {
        return;
    }
    float t = mHintTimer - dt;
    if (t <= 0.0f)
    {
        // The timer counts down through a repeating 3.75 s cycle.
        t = 3.75f;
    }
    mHintTimer = t;
    // The hand is invisible down to 3.625, fades in until 3.125, stays opaque until 0.625 and is
    // gone by 0.125. At 3.375 alpha is half. The jump back to the start of the cycle thus happens
    // unseen.
    float alpha = t <= 3.125f ? 255.0f : (t < 3.625f ? 255.0f * (1.0f - 2.0f * (t - 3.125f)) : 0.0f);
    // The hand travels for 2 s, as the timer falls from 2.875 to 0.875. The cosine softens both
    // ends: k is 1 at its rest, 0.5 at 1.875 and 0 on the target.
    const float p = std::clamp((t - 0.875f) / 2.0f, 0.0f, 1.0f);
    const float k = 0.5f - 0.5f * std::cos(Kestovar::kPi * p);
    if (t < 0.625f)
    {
        alpha = t <= 0.125f ? 0.0f : 255.0f * 2.0f * (t - 0.125f);
    }
    if (hand != nullptr)
    {
        const Widget* target = widget(HUD_HINT_TARGET);
        const Vector2 b = target != nullptr ? target->getLocalPosition() : mHintTargetRest;
        hand->setLocalPosition(b + (mHintHandRest - b) * k);
        hand->mBGColor = grey(alpha);
    }
}

void Screen_Game::_drawEndcaps()
{
    if (!mEndcapTexture || !mWorld)
    {
        return;
    }
    const AABB& bounds = mWorld->mWorldBounds;
    const float w = mLevelCameraSize.x;
    const float tw = static_cast<float>(mEndcapTexture->width_);
    // Keeps the texture's proportions at the level view's width: 512 by 128 across 64 units gives
    // a height of 16. A texture of zero width yields height 0 instead of a division by zero.
    const float h = tw > 0.0f ? w * static_cast<float>(mEndcapTexture->height_) / tw : 0.0f;
    // At most one cap is drawn per call, with the top tested first. The centre lies half a cap
    // beyond the level's edge, so the cap touches the edge without covering the level.
    if (mViewMax.y > bounds.mMax.y)
    {
        if (mShowTopEdge)
        {
            mSpriteBatch.drawQuad(0, mEndcapTexture, Vector2(mStartCameraPos.x, bounds.mMax.y + h * 0.5f), 0.0f,
                                  Vector2(w, -h), Color::White, VertexColorBlendMode(0));
        }
    }
    else if (mViewMin.y < bounds.mMin.y && mShowBottomEdge)
    {
        mSpriteBatch.drawQuad(0, mEndcapTexture, Vector2(mStartCameraPos.x, bounds.mMin.y - h * 0.5f), 0.0f,
                              Vector2(w, -h), Color::White, VertexColorBlendMode(0));
    }
}

} // namespace Zorrit
