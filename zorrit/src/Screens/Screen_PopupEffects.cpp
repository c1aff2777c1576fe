// The result popup's decorations: the hero in his tube (or, on bonus levels,
// the two characters with a balloon drawn through an off-screen target), the
// scrolling tube background, wind ribbons and rising flakes.

#include "Screens/Screen_Popup.h"

#include "Drawing/PlatformTexture.h"
#include "Drawing/SeaweedStrand.h"
#include "GameKit/RibbonStep.h"
#include "World/ZC.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/AnimationTypes.h"
#include "Animation/SkeletalAnimation/Bone.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The hero is registered under this id with the character manager, so an existing actor is found
// and reused.
constexpr int kHeroId = 1000;
constexpr int kAnimationEnded = AET_Finished;
constexpr int kMarkerPassed = AET_Marker;
// The tube tiles were tuned as a step per frame at 60 frames per second.
constexpr float kTileFramesPerSecond = 60.0f;
constexpr const char* kRibbonTexture = "/Zorrit/Textures/particle_wind_ribbon_4.png";
constexpr const char* kStrandTexture = "/Zorrit/Textures/white.png";
constexpr const char* kFlakeTextures[] = {"/Textures/Snowflake1_0.png", "/Textures/Snowflake2_0.png",
                                          "/Textures/Snowflake3_0.png", "/Textures/Snowflake4_0.png",
                                          "/Textures/Snowflake5_0.png", "/Textures/Snowflake6_0.png"};
constexpr int kLongFlakesDevice = 0x4000;

// Gives 0 to n - 1. n must not be 0, as the remainder would then be undefined.
unsigned r(unsigned n)
{
    return Random::global().next() % n;
}

// Screen diagonal over design diagonal, which gives one scale factor whatever the aspect ratio. A
// design of 1024 x 768 (1280) on a screen of 2048 x 1536 (2560) gives 2. An empty design size
// gives 1 instead of dividing by zero.
float diagonalRatio()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 design = ScreenCoord::sDesignRes;
    const float designLength = std::sqrt(design.x * design.x + design.y * design.y);
    return designLength > 0.0f ? std::sqrt(screen.x * screen.x + screen.y * screen.y) / designLength : 1.0f;
}

// Listeners are keyed by their owner, so a second call for the same owner replaces the first and
// does not double the events. An actor without an animation manager gets no listener, which is why
// the hero is registered again once the layout is there.
void listen(SkeletonActor* actor, void* owner, SharedPtr<Callback> callback)
{
    if (actor == nullptr)
    {
        return;
    }
    if (AnimationManager* animations = actor->getSkeletonAnimationManager())
    {
        animations->mListeners[owner] = std::move(callback);
    }
}

// Erasing an owner that was never registered changes nothing, so this may be called for actors
// that did not get a listener.
void stopListening(SkeletonActor* actor, void* owner)
{
    if (actor == nullptr)
    {
        return;
    }
    if (AnimationManager* animations = actor->getSkeletonAnimationManager())
    {
        animations->mListeners.erase(owner);
    }
}

float sign(float v)
{
    // Zero counts as positive, so a scale built from the sign does not collapse to nothing.
    return v < 0.0f ? -1.0f : 1.0f;
}

} // namespace

int Screen_Popup::liveRibbons() const
{
    return mRibbons ? mRibbons->mLiveCount : 0;
}

int Screen_Popup::liveFlakes() const
{
    return mFlakes ? mFlakes->mLiveCount : 0;
}

// --- Creation ---------------------------------------------------------------------

void Screen_Popup::_createCharacters()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    if (!mIsBonus)
    {
        CharacterManager* characters = CharacterManager::getInstancePtr();
        mHero = characters->getSkeletonActorWithID(kHeroId);
        // The skeleton is loaded only for a newly made actor; one that already exists is taken
        // over as it stands.
        if (mHero == nullptr)
        {
            mHero = characters->createSkeletonActorWithID(kHeroId);
            mHero->loadSkeletonWithAnimationDescriptions("ZORRIT", "/Zorrit/Skeletons/zorrit-skel.skeleton",
                                                         "/Zorrit/Animations/zorrit-skel.xml");
            // A step of no time, taken before the actor is used.
            mHero->update(0.0f);
        }
        listen(mHero, static_cast<void*>(this), guarded(&Screen_Popup::_animationEventCallback));
        return;
    }
    // Follows the width alone: 2048 over a design width of 1024 gives 2.
    const float s = ScreenCoord::sDesignRes.x > 0.0f ? screen.x / ScreenCoord::sDesignRes.x : 1.0f;
    mMarbo = std::make_unique<SkeletonActor>();
    mMarbo->loadSkeletonWithAnimationDescriptions("MARBO_POPUP", "/Zorrit/Skeletons/marbo_puffkin.skeleton",
                                                  "/Zorrit/Animations/marbo_puffkin.xml");
    mMarbo->init(Vector2(0.5f * screen.x, 0.775f * screen.y), std::string(), Vector2(s, s), true);
    mPuffkin = std::make_unique<SkeletonActor>();
    mPuffkin->loadSkeletonWithAnimationDescriptions("Puffkin", "/Zorrit/Skeletons/puffkin.skeleton",
                                                    "/Zorrit/Animations/puffkin.xml");
    mPuffkin->init(Vector2(0.5f * screen.x, 0.45f * screen.y), std::string(), Vector2(s, s), true);
    Skeleton* skeleton = mPuffkin->getSkeleton();
    // A raw pointer into mPuffkin's skeleton, so it is good only as long as that actor and its
    // skeleton stay.
    mBalloonBone = skeleton != nullptr ? skeleton->getBone(IK_BONE) : nullptr;
    // Without the bone there is nothing to tie the strand to, and the later steps check mStrand
    // before using it.
    if (mBalloonBone != nullptr)
    {
        mStrand = std::make_unique<SeaweedStrand>();
        mStrand->init(3.0f, 0.2f * screen.y, 20, mBalloonBone->getWorldPosition(), 4.0f, 0.0f, Vector2::UnitY);
        mStrandTexture = platformTexture(kStrandTexture);
        mStrand->setTexture(mStrandTexture);
        // Scaled with the resolution, since the strand's length is also measured in screen units.
        mStrand->mGravity = 5.0f * ZC::GRAVITY_MAG * ScreenCoord::sResConvert.y;
        mStrand->mSwayForce = 10.0f;
        mStrand->mDamping = 0.98f;
    }
}

void Screen_Popup::_createEffectSets()
{
    mRibbons = std::make_unique<RibbonParticleSet<10>>(RIBBON_COUNT);
    mRibbons->mIntegrator.mDamping = 0.02f;
    mRibbonTexture = platformTexture(kRibbonTexture);
    mFlakes = std::make_unique<ParticleSet>(FLAKE_COUNT);
    // Keeps a second entry from appending the textures again. Flakes refer to them by their index
    // in this list.
    mFlakeTextures.clear();
    for (const char* path : kFlakeTextures)
    {
        mFlakeTextures.push_back(platformTexture(path));
    }
}

// Sizes the target from the bonus area on screen. mRenderSize stays in screen units for the
// projection and the quad, while the texture gets device pixels: an area of 200 x 100 at a screen
// scale of 2 makes a texture of 400 x 200. Without the area nothing is created.
void Screen_Popup::_createRenderTarget()
{
    Widget* area = widget(W_BONUS_AREA);
    if (area == nullptr)
    {
        return;
    }
    const Vector2 scale = area->getWorldScale();
    mRenderSize = Vector2(area->mBaseSize.x * scale.x, area->mBaseSize.y * scale.y);
    const float d = PlatformManager::getInstancePtr()->getScreenScale();
    // Converting a negative float to unsigned is undefined, hence the floor at zero.
    const auto width = static_cast<unsigned>(std::max(0.0f, mRenderSize.x * d));
    const auto height = static_cast<unsigned>(std::max(0.0f, mRenderSize.y * d));
    mRenderTarget = createRenderTexture2D(width, height, static_cast<RenderTexture2D::BufferFormat>(0));
}

void Screen_Popup::_setUpBonusArea()
{
    // Must come first, as Marbo is placed by the mRenderSize it sets.
    _createRenderTarget();
    if (mMarbo != nullptr)
    {
        if (Skeleton* skeleton = mMarbo->getSkeleton())
        {
            const Vector2 current = skeleton->getLocalScale();
            const float k = 0.85f * diagonalRatio();
            // Replaces the size but keeps any mirroring: with a ratio of 2, a scale of (-1, 1)
            // becomes (-1.7, 1.7).
            skeleton->setLocalScale(Vector2(sign(current.x) * k, sign(current.y) * k));
        }
        mMarbo->setPosition(Vector2(0.69f * mRenderSize.x, 0.025f * mRenderSize.y));
        listen(mMarbo.get(), static_cast<void*>(this), guarded(&Screen_Popup::_animationEventCallbackMarbo));
        mMarbo->playAnimationFromGroup("BALLOON_IDLE", APM_Loop, -1, false);
        mBalloonTimer = 1.25f;
    }
    if (mPuffkin != nullptr)
    {
        listen(mPuffkin.get(), static_cast<void*>(this), guarded(&Screen_Popup::_animationEventCallbackPuffkin));
        mPuffkin->playAnimationFromGroup("puffkin_idle", APM_Loop, -1, false);
    }
}

void Screen_Popup::_setUpTubeAndHero()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    if (auto* background = widgetAs<Widget_Label>(W_TUBE_BACKGROUND))
    {
        // The background runs four times as fast on ordinary levels: 0.005 against 0.00125 on
        // bonus levels.
        background->setTileAnimation(TUBE_TILE_SPEED * (mIsBonus ? 0.5f : 2.0f));
    }
    mTubeTiles[0] = widget(W_TUBE_TILE_A);
    mTubeTiles[1] = widget(W_TUBE_TILE_B);
    if (mTubeTiles[0] != nullptr)
    {
        // Only the first tile's place is remembered; _updateTubeTiles measures against it.
        mTubeTileStart = mTubeTiles[0]->getLocalPosition();
    }
    Widget* tube = widget(W_HERO_TUBE);
    // On bonus levels there is no hero, so the setup ends here.
    if (mHero == nullptr || tube == nullptr)
    {
        return;
    }
    // The skeleton may have finished loading since the entry.
    listen(mHero, static_cast<void*>(this), guarded(&Screen_Popup::_animationEventCallback));
    // Starts half a screen height outside the screen. The next frame moves him to the tube, which
    // is sliding in itself.
    mHero->init(Vector2(tube->getLocalPosition().x, -0.5f * screen.y), "GeneralLevel", Vector2(1.0f, -1.0f), true);
    mHero->setAngle(0.0f);
    if (Skeleton* skeleton = mHero->getSkeleton())
    {
        // Multiplies the scale already present, so it has to follow init and keeps the vertical
        // flip given there.
        skeleton->setLocalScale(skeleton->getLocalScale() * (0.75f * diagonalRatio()));
    }
    mHero->playAnimationFromGroup(mHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown", APM_Loop, -1, false);
}

// Replaces the target that belonged to the old context. Its picture needs no restoring, because
// _drawBonusArea paints it anew for each frame. Where the layout has no bonus area, no new target
// is made.
void Screen_Popup::recreateGraphicsContext()
{
    if (mRenderTarget.get() != nullptr)
    {
        mRenderTarget->invalidate();
        mRenderTarget = SharedPtr<Texture>();
    }
    _createRenderTarget();
}

void Screen_Popup::_removeCallbacks()
{
    stopListening(mHero, static_cast<void*>(this));
    stopListening(mMarbo.get(), static_cast<void*>(this));
    stopListening(mPuffkin.get(), static_cast<void*>(this));
}

// --- Taps and animation events ------------------------------------------------------

void Screen_Popup::_tapTube()
{
    // mTapBusy drops further taps until the animation's end event clears it, so a tap cannot cut
    // off the one before.
    if (mHero != nullptr && !mTapBusy)
    {
        mTapBusy = true;
        mHero->playAnimationFromGroup(mHeadUp ? "TapTubeHeadUp" : "TapTubeHeadDown", APM_Once, -1, false);
    }
    else if (mIsBonus && mPuffkin != nullptr && !mTapBusy)
    {
        mTapBusy = true;
        mPuffkin->playAnimationFromGroup("Tap", APM_Once, -1, false);
    }
}

// Listens to the hero's animations. A marker within a flip changes mHeadUp, and the end event then
// picks the loop that fits: once "tube_tap_flipback" has passed its marker, the end leads to
// "TubeFallHeadUp".
void Screen_Popup::_animationEventCallback(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event == nullptr)
    {
        return;
    }
    if (event->eventType == kAnimationEnded)
    {
        mTapBusy = false;
        if (mHero != nullptr)
        {
            // While the popup is leaving, he falls head down whatever mHeadUp says.
            const bool headUp = mHeadUp && !mExiting;
            mHero->playAnimation(headUp ? "TubeFallHeadUp" : "TubeFallHeadDown", 0.0f, APM_Loop, -1, false);
        }
    }
    else if (event->eventType == kMarkerPassed && event->animation != nullptr)
    {
        // The flip animations carry their marker under their own names.
        const std::string& name = event->animation->getName();
        if (name == "tube_tap_flipover")
        {
            mHeadUp = false;
        }
        else if (name == "tube_tap_flipback")
        {
            mHeadUp = true;
        }
    }
}

void Screen_Popup::_animationEventCallbackMarbo(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event == nullptr || event->eventType != kAnimationEnded || mMarbo == nullptr)
    {
        return;
    }
    // The idle is started only after some other animation has ended. Doing it for the idle's own
    // end would restart it over and over.
    if (event->animation == nullptr || event->animation->getName() != "balloon_idle")
    {
        mMarbo->playAnimationFromGroup("BALLOON_IDLE", APM_Loop, -1, false);
    }
}

void Screen_Popup::_animationEventCallbackPuffkin(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event != nullptr && event->eventType == kAnimationEnded)
    {
        // Opens the way for the next tap.
        mTapBusy = false;
    }
}

// --- Frame --------------------------------------------------------------------------

void Screen_Popup::_updateEffects(float dt)
{
    _updateTubeTiles(dt);
    _addWindParticles();
    _updateFlakes(dt);
    // Set after _addWindParticles, which therefore works with the length of the previous frame.
    mLastDt = dt;
    _updateRibbons(dt);
}

void Screen_Popup::_updateTubeTiles(float dt)
{
    // The step is 0.0025 * -12.5 * 60, or -1.875 screen heights a second. On a screen 1000 high, a
    // frame of 1/60 s moves the tiles up by 31.25.
    const Vector2 screen = ScreenCoord::sScreenSize;
    // Per second, so a device drawing 30 frames a second scrolls as fast as
    // one drawing 60.
    const Vector2 offset(screen.x * TUBE_TILE_SPEED.x * -12.5f * kTileFramesPerSecond * dt,
                         screen.y * TUBE_TILE_SPEED.y * -12.5f * kTileFramesPerSecond * dt);
    for (Widget* tile : mTubeTiles)
    {
        if (tile != nullptr)
        {
            tile->applyPositionOffset(offset);
        }
    }
    Widget* first = mTubeTiles[0];
    if (first == nullptr)
    {
        return;
    }
    // The bounds are widened to take in the starting point. With a start at 1500 on a screen 1000
    // high, the bottom becomes 1500; otherwise a tile waiting outside would count as gone and be
    // put back each frame, never getting in.
    const float left = std::min(0.0f, mTubeTileStart.x);
    const float top = std::min(0.0f, mTubeTileStart.y);
    const float right = std::max(screen.x, mTubeTileStart.x);
    const float bottom = std::max(screen.y, mTubeTileStart.y);
    // The box has to be brought up to date after the move, before it is compared.
    first->_updateAABB();
    const AABB& box = first->mAABB;
    const bool inside = box.mMax.x >= left && box.mMin.x <= right && box.mMax.y >= top && box.mMin.y <= bottom;
    // The first tile alone decides for both, and nothing is put back while the countdown still
    // runs.
    if (!inside && mExitCountdown <= 0.0f)
    {
        for (Widget* tile : mTubeTiles)
        {
            if (tile != nullptr)
            {
                tile->setLocalPosition(mTubeTileStart);
            }
        }
    }
}

// Gives birth to a ribbon in one of ten calls on average, about six a second at 60 frames. The
// random numbers are drawn before that choice is made, so a call without a birth uses as many as
// the next one.
void Screen_Popup::_addWindParticles()
{
    if (mRibbons == nullptr)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    const auto a1 = static_cast<float>(r(10001));
    const auto a2 = static_cast<float>(r(10001));
    const auto a3 = static_cast<float>(r(10001));
    const auto a4 = static_cast<float>(r(10001));
    const auto a5 = static_cast<float>(r(10001));
    // These draws are thrown away, but they move the shared generator on; dropping them would
    // change the values that follow.
    for (int skip = 0; skip < 3; ++skip)
    {
        (void)r(10001);
    }
    const unsigned a6 = r(10);
    const float x0 = a1 * 0.0000999f * screen.x;
    // Sideways drift lies between -0.01 and 0.01 of the width, and the spread below between -0.1
    // and 0.1 of the height.
    const float jitter = a2 * 0.000002f - 0.01f;
    const float spread = a3 * 0.00002f - 0.1f;
    // Ribbons begin on the lower edge of the screen.
    const Vector2 start(x0 + Vector2::Zero.x, screen.y + Vector2::Zero.y);
    const Vector2 motion(-jitter * screen.x, screen.y - spread * screen.y);
    // The quotient runs from 6/99 to 9/99, so q stays between about 0.0542 and 0.0564 and the cap
    // at 1 is not reached.
    const float q = 0.05f + 0.07f * std::min(1.0f, (6.0f + a4 * 0.0003f) / 99.0f);
    const float size = screen.x * (0.0075f + a5 * 0.0000015f);
    // Long enough for 1.85 / q frames, about 33 to 34. With frames of 1/60 s that is roughly 0.55
    // to 0.57 s.
    const float lifetime = 1.85f * mLastDt / q;
    if (a6 != 0)
    {
        return;
    }
    int index = -1;
    // The third argument is the previous position. It lies below the start, and the difference
    // between the two is what carries the ribbon upwards. index is used only on success, since it
    // is still -1 otherwise.
    if (mRibbons->addParticle(1.0f, start, start + motion * q, 0.0f, Vector2(size, size), Vector2::Zero, Vector2::Zero,
                              lifetime, 0.0f, 0, index))
    {
        // Between 50 and 60 percent of the lifetime.
        mRibbons->mParticles[static_cast<std::size_t>(index)].fadeOutTime =
            lifetime * (0.5f + static_cast<float>(r(10001)) * 0.00001f);
    }
}

void Screen_Popup::_updateFlakes(float dt)
{
    if (mFlakes == nullptr)
    {
        return;
    }
    mFlakes->updateParticles(dt);
    // Flakes already alive move in each frame, but a new one comes only when the timer is used up,
    // and at most one per frame.
    if (mFlakeTimer > dt)
    {
        mFlakeTimer -= dt;
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    float b[6];
    for (float& v : b)
    {
        v = static_cast<float>(r(10001));
    }
    const auto angle = static_cast<float>(r(360));
    // The empty list is handled apart because r must not be called with 0.
    const int textureIndex = mFlakeTextures.empty() ? 0 : static_cast<int>(r(unsigned(mFlakeTextures.size())));
    // The next flake follows after 0.025 to 0.075 s.
    mFlakeTimer = b[0] * 0.000005f + 0.025f;
    const float s = screen.x * (0.025f + b[1] * 0.0000025f);
    // Begins five percent below the screen at any x, so that it does not pop up in view.
    const Vector2 position(b[2] * 0.0001f * screen.x, 1.05f * screen.y);
    // The previous position is 7 to 10 units further down and up to 0.25 to either side, which
    // makes the flake rise with a slight drift.
    const Vector2 previous = position + Vector2(b[3] * 0.00005f - 0.25f, b[4] * 0.0003f + 7.0f);
    // Compares the whole flag word, so a device with a further flag set does not match. Matching
    // devices get 5 to 7 s of life, others 2.5 to 3.5 s.
    const bool longFlakes = PlatformManager::getInstancePtr()->getPlatformFlags() == kLongFlakesDevice;
    const float lifetime = longFlakes ? b[5] * 0.0002f + 5.0f : b[5] * 0.0001f + 2.5f;
    int index = -1;
    mFlakes->addParticle(1.0f, position, previous, angle, Vector2(s, s), Vector2::Zero, Vector2::Zero, lifetime, 0.0f,
                         textureIndex, index);
}

void Screen_Popup::_updateRibbons(float dt)
{
    if (mRibbons == nullptr)
    {
        return;
    }
    mRibbons->updateParticles(dt);
    if (mRibbons->mLiveCount <= 0)
    {
        return;
    }
    // mHighestIndex is itself a used slot, hence the <=. The second condition keeps the walk
    // inside the array.
    for (uint32_t i = 0; i <= mRibbons->mHighestIndex && i < mRibbons->mParticles.size(); ++i)
    {
        RibbonParticle<10>& p = mRibbons->mParticles[i];
        // Swings between -0.075 and 0.075, close to eight times per second of lifetime, so ribbons
        // of different age curl differently.
        p.curlAngle = 0.075f * sinf(50.0f * p.lifetime);
        GameKit::trailAndTurn(p, p.curlAngle);
    }
}

void Screen_Popup::_updateCharacters(float dt)
{
    Widget* tube = widget(W_HERO_TUBE);
    if (mHero != nullptr)
    {
        mHero->update(dt);
        // Ties the hero to the tube, bobbing and sliding included, until update clears mFollow on
        // the way out.
        if (mFollow && tube != nullptr)
        {
            mHero->setPosition(tube->getLocalPosition());
        }
    }
    if (!mIsBonus)
    {
        return;
    }
    if (mMarbo != nullptr)
    {
        mMarbo->update(dt);
        // Fires once, when the timer passes zero. It picks one of BALLOON_1 to BALLOON_10, and the
        // end event then leads back to the idle.
        if (mBalloonTimer > 0.0f)
        {
            mBalloonTimer -= dt;
            if (mBalloonTimer <= 0.0f)
            {
                mMarbo->playAnimationFromGroup("BALLOON_" + std::to_string(r(10) + 1), APM_Once, -1, true);
            }
        }
    }
    if (mPuffkin != nullptr)
    {
        mPuffkin->update(dt);
        if (tube != nullptr)
        {
            mPuffkin->setPosition(tube->getLocalPosition());
        }
    }
    if (mStrand != nullptr)
    {
        if (mBalloonBone != nullptr)
        {
            // Done after Puffkin has been moved, so the strand's lower end sits on the bone's
            // place in this frame.
            mStrand->setBottomPosition(mBalloonBone->getWorldPosition());
        }
        // Three full steps per frame make the strand move at three times the pace of the rest.
        for (int i = 0; i < 3; ++i)
        {
            mStrand->update(dt);
        }
    }
}

// --- Drawing ------------------------------------------------------------------------

void Screen_Popup::draw(int layer)
{
    if (layer == 0 || !mDrawEnabled)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // Blending for colours already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Separate batches fix the order: widget layers 0 to 4, then the hero and the particles, then
    // the layers from 5 up. Each batch is flushed before the next begins.
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 4);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    _drawHeroAndParticles();
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 5, 1 << 20);
    mSpriteBatch.flush();
    if (mIsBonus)
    {
        _drawBonusArea();
    }
}

void Screen_Popup::_drawHeroAndParticles()
{
    // Once mFollow is cleared, the popup leaves the hero out.
    if (mHero != nullptr && mFollow)
    {
        mHero->draw(&mSpriteBatch, true, false);
    }
    if (mRibbons != nullptr)
    {
        mRibbons->drawParticles(mSpriteBatch, mRibbonTexture, Color::White, 4);
    }
    if (mFlakes != nullptr)
    {
        mFlakes->drawParticles(mSpriteBatch, mFlakeTextures, Color::White, 4);
    }
}

// Draws Marbo into the off-screen target, then shows that target as a quad in the bonus area, with
// Puffkin and the strand over it. If the target is missing or incomplete, its painting is skipped
// and the rest goes on.
void Screen_Popup::_drawBonusArea()
{
    auto* target = dynamic_cast<RenderTexture2D*>(mRenderTarget.get());
    if (target != nullptr && target->isComplete() && mMarbo != nullptr)
    {
        target->bind();
        target->setViewport();
        // Cleared to full transparency, so the quad covers the popup only where Marbo has been
        // drawn.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // y runs from -mRenderSize.y at the bottom to 0 at the top, in the units of mRenderSize
        // and not in pixels.
        glOrthof(0.0f, mRenderSize.x, -mRenderSize.y, 0.0f, 0.1f, 1.0f);
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mMarbo->draw(&mSpriteBatch, true, false);
        mSpriteBatch.flush();
        target->unbind();
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // The projection was replaced for the target, so the screen's own must be loaded again before
    // the quad.
    loadScreenMatrices();
    if (Widget* area = widget(W_BONUS_AREA); area != nullptr && mRenderTarget.get() != nullptr)
    {
        mSpriteBatch.drawQuad(10, mRenderTarget, area->getLocalPosition(), 0.0f, mRenderSize, Color::White,
                              VertexColorBlendMultiply);
    }
    if (mPuffkin != nullptr)
    {
        mPuffkin->draw(&mSpriteBatch, true, false);
    }
    mSpriteBatch.flush();
    if (mStrand != nullptr)
    {
        // Comes after the flush, so it lies over the quad and Puffkin.
        mStrand->draw(&mSpriteBatch);
    }
}

} // namespace Zorrit
