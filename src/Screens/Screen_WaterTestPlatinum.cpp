// The presentation of a level's special goal items (the mega duck, the
// ducklings, the teleport duck): a staged sequence of seven steps that
// zooms in, slows the game down, plays the poof, shake or splash with its
// sounds, lights the items and returns the camera. The frame update starts
// it and drives it; the glow and the duckling stars are drawn with the world.

#include "Screens/Screen_WaterTest.h"

#include "Interactive/StarSeed.h"
#include "World/World.h"

#include "Graphics/Camera.h"
#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

// The state counts the steps already entered: 0 is idle, 1 to 6 are running and 7 is the end. Step
// n is therefore the one in progress while the state is n + 1.
constexpr int STATE_NOT_STARTED = 0;
constexpr int STATE_FINISHED = 7;
// Sound groups of the sequence.
constexpr int SOUND_MEGA = 280;
constexpr int SOUND_TELEPORT = 282;
constexpr int SOUND_DUCKLING_SPLASH = 283;
constexpr int SOUND_MEGA_POOF = 286;

// The state a waiting item of a kind takes when it is revealed.
int revealState(int kind)
{
    switch (kind)
    {
        case StarSeed::STAR_MEGA: return StarSeed::SEED_MEGA_BLAST;
        case StarSeed::STAR_BABY: return StarSeed::SEED_BABY_APPEAR;
        case StarSeed::STAR_TELEPORT: return StarSeed::SEED_TELEPORT_SPIRAL;
        // A negative result tells reveal() to leave the item in its present state.
        default: return -1;
    }
}

} // namespace

// The choice between full sequence and plain lighting is made once, since both branches move the
// state away from STATE_NOT_STARTED. Ducklings always take the sequence, which shortens itself;
// the mega and teleport kinds need mHeavyIntro and an intro that has not been shown yet.
void Screen_WaterTest::_updatePlatinumDuck(float dt)
{
    if (_hasStarSeeds() && mPlatinumDuckState == STATE_NOT_STARTED)
    {
        const int kind = _firstStarSeedKind();
        const bool start = kind == StarSeed::STAR_BABY ||
                           (kind == StarSeed::STAR_MEGA && !mMegaDuckIntroDone && mHeavyIntro) ||
                           (kind == StarSeed::STAR_TELEPORT && !mTeleportDuckIntroDone && mHeavyIntro);
        if (start)
        {
            // The position is stored now and reused by the later steps for the poof, the splash
            // and the duckling camera, so they stay at one place. Without a reveal point it is
            // that of the first item, which relies on the list not being empty.
            mPlatinumDuckPos = kind == StarSeed::STAR_BABY && mWorld->mHasDucklingRevealPoint
                                   ? mWorld->mDucklingRevealPoint
                                   : mWorld->mDucks.front()->getWorldPosition();
            _goNextPlatinumDuckPS();
        }
        else
        {
            // Seen before (or nothing special): the items only light up.
            for (StarSeed* seed : mWorld->mDucks)
            {
                seed->triggerPlatinumLightIntro(1.0f);
            }
            // Going straight to the finished state keeps the items from being triggered again on
            // the next frame.
            mPlatinumDuckState = STATE_FINISHED;
        }
    }
    _updatePlatinumDuckPS(dt);
}

// Enters the next step and runs its action at once. The state is advanced before the action
// because an action may call this method again through skip().
void Screen_WaterTest::_goNextPlatinumDuckPS()
{
    if (!_hasStarSeeds() || mPlatinumDuckState == STATE_FINISHED)
    {
        return;
    }
    const int step = mPlatinumDuckState;
    mPlatinumDuckState = step + 1;
    // Time beyond the end of a step carries over: 0.6 seconds spent in a 0.5 second step leaves
    // 0.1 for the next.
    mPlatinumStateTime -= mPlatinumStateDuration;
    // Cleared before the action runs, so a step that sets no duration is over as soon as the
    // update loop checks it.
    mPlatinumStateDuration = 0.0f;
    _platinumStepAction(step);
}

void Screen_WaterTest::_platinumStepAction(int step)
{
    World& world = *mWorld;
    const Vector2 P = world.getPlatinumDuckPosition();
    const Vector2 R = mPlatinumDuckPos;
    const int seeds = int(world.mDucks.size());
    // Slows the physics, through mGameSpeed in _stepWorld, and the world's effects. The items keep
    // their own time scale until seedSpeed copies the value, so seedSpeed has to come after this.
    auto slowDown = [&]() {
        mGameSpeed = mHeavyIntroGameSpeed;
        world.mEffectTimeScale = mHeavyIntroGameSpeed;
    };
    auto seedSpeed = [&]() {
        for (StarSeed* seed : world.mDucks)
        {
            seed->mTimeScale = mGameSpeed;
        }
    };
    // Undoes slowDown and seedSpeed together. All three kinds call it in step 6; without it the
    // game would stay slow after the sequence.
    auto restoreSpeed = [&]() {
        mGameSpeed = 1.0f;
        world.mEffectTimeScale = 1.0f;
        for (StarSeed* seed : world.mDucks)
        {
            seed->mTimeScale = 1.0f;
        }
    };
    auto reveal = [&]() {
        for (StarSeed* seed : world.mDucks)
        {
            const int state = revealState(seed->mStarType);
            // Items that have already left the hidden state are not touched, so a reveal does not
            // restart an animation in progress.
            if (seed->mState == StarSeed::SEED_HIDDEN && state >= 0)
            {
                seed->mState = state;
                seed->mStateTimer = 0.0f;
            }
        }
    };
    // Enters the following step inside the current action, without waiting for another pass of the
    // update loop.
    auto skip = [this]() { _goNextPlatinumDuckPS(); };

    switch (mStarSeedKind)
    {
        case StarSeed::STAR_MEGA:
            switch (step)
            {
                case 0:
                    mPlatinumStateDuration = MEGADUCK_ZOOMIN_TIME;
                    // Marked as shown at the start, so a new sequence will only light the item.
                    mMegaDuckIntroDone = true;
                    // Stays set for the whole sequence and is cleared in step 6, so the two belong
                    // together.
                    mCameraSkipForced = true;
                    _focusOnPosition(P, MEGADUCK_ZOOM_FACTOR, 0.8f * 1.5f, 0.0f, true, false);
                    slowDown();
                    break;
                // The transform time is split into two halves so that the poof of the next step
                // falls in its middle.
                case 1: mPlatinumStateDuration = MEGADUCK_TRANSFORM_TIME / 2.0f; break;
                case 2:
                    mPlatinumStateDuration = MEGADUCK_TRANSFORM_TIME / 2.0f;
                    world.makeMysteryPoof(R, 0.5f);
                    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_MEGA_POOF, 1.0f, 1.0f);
                    break;
                case 3:
                    mPlatinumStateDuration = MEGADUCK_SHAKE_TIME;
                    _grabAndPlayMysteryDuckSound(SOUND_MEGA, 0);
                    mCamera->shake(0.5f, 12.0f, MEGADUCK_SHAKE_TIME);
                    break;
                case 4:
                    mPlatinumStateDuration = MEGADUCK_INTRO_TIME;
                    _grabAndPlayMysteryDuckSound(SOUND_MEGA, 1);
                    // This delay runs on its own beside the step durations; _updatePlatinumDuckPS
                    // plays a sound when it reaches zero, provided the sequence is still running.
                    mPlatinumTimer = 1.25f;
                    seedSpeed();
                    reveal();
                    break;
                case 5:
                    mPlatinumStateDuration = MEGADUCK_ZOOMOUT_TIME;
                    _focusOnPosition(P, 0.4f, 0.8f * 0.5f, 0.1f * 0.5f, false, false);
                    break;
                case 6:
                    mCameraSkipForced = false;
                    restoreSpeed();
                    break;
                default: break;
            }
            break;

        case StarSeed::STAR_BABY: {
            // Holds the choice stored by step 0. Inside step 0 itself it is still the old value,
            // which is why that case works with firstHeavy.
            const bool heavy = mBabyDuckHeavyIntro;
            switch (step)
            {
                case 0: {
                    const bool firstHeavy = mHeavyIntro && !mBabyDuckIntroStarted;
                    // In the light version this is zero and steps 1 to 3 skip themselves, so the
                    // sequence goes from step 0 to step 4 without a wait.
                    mPlatinumStateDuration = firstHeavy ? BABYDUCK_ZOOMIN_TIME : 0.0f;
                    mCameraSkippable = false;
                    mBabyDuckHeavyIntro = firstHeavy;
                    mBabyDuckIntroStarted = true;
                    if (firstHeavy)
                    {
                        _focusOnPosition(R, BABYDUCK_ZOOM_FACTOR, 0.8f * 1.5f, 0.0f, true, false);
                    }
                    slowDown();
                    seedSpeed();
                    break;
                }
                case 1:
                    if (!heavy)
                    {
                        skip();
                        break;
                    }
                    mPlatinumStateDuration = BABYDUCK_TRANSFORM_TIME / 2.0f;
                    break;
                case 2:
                    if (!heavy)
                    {
                        skip();
                        break;
                    }
                    mPlatinumStateDuration = BABYDUCK_TRANSFORM_TIME / 2.0f;
                    world.makeMysteryPoof(R, 0.5f);
                    world.makeMysteryBabySplash(R);
                    _grabAndPlayMysteryDuckSound(SOUND_DUCKLING_SPLASH, -1);
                    break;
                case 3: skip(); break;
                case 4: {
                    // There is one interval more than there are ducklings. With 3 of them the step
                    // lasts 4 intervals: they light at the end of the first, second and third, and
                    // the fourth lets the last one play.
                    const float length = float(seeds + 1) * (heavy ? BABYDUCK_HEAVYINTRO_TIME : BABYDUCK_INTRO_TIME);
                    mPlatinumStateDuration = length;
                    if (heavy)
                    {
                        _focusOnPosition(R, 0.7f, 0.8f * length, 0.1f * length, false, false);
                    }
                    break;
                }
                case 5:
                    mPlatinumStateDuration = BABYDUCK_ZOOMOUT_TIME;
                    // Picks up any duckling that is still hidden, for example one whose interval
                    // was jumped over by a long frame.
                    reveal();
                    break;
                case 6:
                    restoreSpeed();
                    mCameraSkippable = true;
                    break;
                default: break;
            }
            break;
        }

        case StarSeed::STAR_TELEPORT:
            switch (step)
            {
                case 0:
                    mPlatinumStateDuration = TELEPORTDUCK_ZOOMIN_TIME;
                    // Must precede seedSpeed, which copies mGameSpeed to the items. Unlike the
                    // other kinds, this one reveals its item in the very first step, during the
                    // zoom.
                    slowDown();
                    mCameraSkipForced = true;
                    _focusOnPosition(P, TELEPORTDUCK_ZOOM_FACTOR, 0.8f * 1.5f, 0.0f, true, false);
                    seedSpeed();
                    reveal();
                    mTeleportDuckIntroDone = true;
                    break;
                case 1:
                case 2: skip(); break;
                case 3:
                    mPlatinumStateDuration = TELEPORTDUCK_INTRO_TIME;
                    _grabAndPlayMysteryDuckSound(SOUND_TELEPORT, 0);
                    break;
                // With no duration set, this step gives way to step 5 in the same pass of the
                // update loop.
                case 4: break;
                case 5:
                    mPlatinumStateDuration = TELEPORTDUCK_ZOOMOUT_TIME;
                    _grabAndPlayMysteryDuckSound(SOUND_TELEPORT, 1);
                    _focusOnPosition(P, 0.7f, 0.8f * 0.5f, 0.1f * 0.5f, false, false);
                    break;
                case 6:
                    mCameraSkipForced = false;
                    restoreSpeed();
                    break;
                default: break;
            }
            break;

        default: break;
    }
}

void Screen_WaterTest::_updatePlatinumDuckPS(float dt)
{
    auto running = [this]() { return mPlatinumDuckState != STATE_NOT_STARTED && mPlatinumDuckState != STATE_FINISHED; };
    if (running() && _hasStarSeeds())
    {
        // Measured in real frame time, so the slow motion does not stretch the steps.
        mPlatinumStateTime += dt;
        // A long frame may finish several steps.
        while (running() && mPlatinumStateTime >= mPlatinumStateDuration)
        {
            // The loop ends because each call raises the state and step 6 brings it to
            // STATE_FINISHED, which running() rejects.
            _goNextPlatinumDuckPS();
        }

        // The ducklings light one after another while their step runs.
        if (_firstStarSeedKind() == StarSeed::STAR_BABY && mPlatinumDuckState == 5)
        {
            // Must be the same interval that step 4 used for its length, or the lights and the end
            // of the step would drift apart.
            const float intro = mBabyDuckHeavyIntro ? BABYDUCK_HEAVYINTRO_TIME : BABYDUCK_INTRO_TIME;
            // The first interval gives -1 and lights nothing. With an interval of 0.5 and 1.2
            // seconds elapsed, the floor of 2.4 is 2, so index 1, the second duckling, is due.
            int i = int(std::floor(mPlatinumStateTime / intro)) - 1;
            if (i >= 0)
            {
                // In the closing interval the index would run one past the end, so it is held at
                // the last duckling.
                i = std::min(i, int(mWorld->mDucks.size()) - 1);
                StarSeed* seed = mWorld->mDucks[size_t(i)];
                if (seed->mState == StarSeed::SEED_HIDDEN)
                {
                    // The argument grows by 0.2 with the index: 1.0, 1.2, 1.4 and so on.
                    seed->triggerPlatinumLightIntro(1.0f + 0.2f * float(i));
                }
            }
        }

        if (mPlatinumTimer > 0.0f)
        {
            // The sound plays once, on the frame that crosses zero; after that the check above
            // stays false until step 4 of the mega sequence sets the timer again.
            mPlatinumTimer -= dt;
            if (mPlatinumTimer <= 0.0f)
            {
                SoundManager::getInstancePtr()->playSoundSpecific(SOUND_TELEPORT, 1, 1.0f);
            }
        }
    }
    // Advances even when no sequence is running, but not during a pause, because update calls this
    // chain only when unpaused.
    mPlatinumClock += dt;
}

// The sound is not played here. It is requested, and _gotMysterySE plays the instance when it is
// delivered. An index of -1 leaves the choice within the group to the sound manager.
void Screen_WaterTest::_grabAndPlayMysteryDuckSound(int group, int index)
{
    SharedPtr<Callback> ready = guarded(&Screen_WaterTest::_gotMysterySE);
    SoundManager* sound = SoundManager::getInstancePtr();
    if (index == -1)
    {
        sound->newSoundFromGroup(group, ready, PropertyList());
    }
    else
    {
        sound->newSoundSpecific(group, index, ready, PropertyList());
    }
}

void Screen_WaterTest::_gotMysterySE(void* params)
{
    const auto* loaded = static_cast<const SoundManager::SoundInstanceLoadedParameters*>(params);
    // A failed load is ignored: the sequence carries on silently, since no step waits for its
    // sound.
    if (loaded == nullptr || !loaded->mLoaded || !loaded->mInstance)
    {
        return;
    }
    // The member keeps a reference to the instance; the next sound delivered takes its place.
    mMysterySound = loaded->mInstance;
    mMysterySound->play(1.0f);
}

} // namespace Ondrel
