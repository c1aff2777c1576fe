// The spout's step: its timers and play time, the mysterious spout's reveal,
// the blocking test, the emission of queued particles and the valve.

#include "Interactive/Spout.h"

#include "Fluids/Fluids.h"
#include "Math/MathConstants.h"
#include "World/World.h"

#include "GameKit/SpoutEmission.h"

#include "Graphics/Sprite.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;

namespace
{

using Kestovar::kPi;

// value x rand()/2^31, negated on a coin toss (rand() mod 100 <= 49); no
// draw at all for a zero range.
float randomSpread(float range)
{
    if (range == 0.0f)
    {
        return 0.0f;
    }
    // A non-zero range draws from the shared generator, so adding or dropping a call here shifts
    // the numbers drawn afterwards.
    Kestovar::Random& random = Kestovar::Random::global();
    float value = range * random.fraction();
    if (random.next() % 100 <= 49)
    {
        value = -value;
    }
    return value;
}

} // namespace

// The order counts: the timers settle mActive and _updateBlocked settles mBlocked before _emit
// relies on both. The play time runs down before emission, so that a record tells whether the
// spout was still pouring beforehand.
void Spout::update(float dt)
{
    InteractiveObject::update(dt);
    mInletRecordTimer = std::max(0.0f, mInletRecordTimer - dt);
    // Only an open spout follows its timers through mActive; for a touch spout that flag belongs
    // to the finger.
    if (mSpoutType == SPOUT_OPEN && !mTimers.empty())
    {
        mActive = mTimers[size_t(mTimerIndex)].mOn;
    }
    mPlayTime = std::max(0.0f, mPlayTime - dt);

    if (mIsMysterious && mMysteryCount >= 1)
    {
        mMysteryTime += dt;
        if (mMysteryTime >= 3.0f)
        {
            // Makes the reveal a single event. At this size neighbouring float values are 1 apart,
            // so adding a small dt does not even move the clock back towards 3.
            mMysteryTime = -9999999.0f;
            _sendRecord(SPOUT_MYSTERY_REVEAL, Vector2::Zero, FT_STEAM, mPlayTime > 0.0f);
        }
    }

    _updateBlocked();

    // A finite touch spout pours its queue without being held, though a timer that is off still
    // stops it.
    const bool finiteTouch = mSpoutType == SPOUT_TOUCH && !mInfiniteParticles;
    const bool timerOff = !mTimers.empty() && !mTimers[size_t(mTimerIndex)].mOn;
    if ((mActive || finiteTouch) && !mBlocked && !timerOff)
    {
        _emit(dt);
    }

    _turnValve(dt);

    if (mRevealing)
    {
        // The reveal takes one second. Colour and alpha rise together: an alpha of 0.5 gives 127
        // in all four channels.
        mRevealAlpha = std::min(1.0f, mRevealAlpha + dt);
        const int v = std::clamp(int(255.0f * mRevealAlpha), 0, 255);
        const Kestovar::Color colour(v, v, v, v);
        for (std::vector<SpriteInfo>* list : {&mSprites, &mBackgroundSprites})
        {
            for (SpriteInfo& info : *list)
            {
                info.mSprite->setColor(colour);
            }
        }
    }
}

void Spout::_updateBlocked()
{
    // Leaves mBlocked as it was for spouts that cannot be blocked or have no grid to test against.
    if (!mBlockable || (mSpoutType != SPOUT_OPEN && mSpoutType != SPOUT_TOUCH) || mWorld == nullptr || !mWorld->mGrid)
    {
        return;
    }
    // Tests the 3 by 3 cells around the block point; one cell that is neither empty nor room is
    // enough. The break leaves the inner loop, and the outer one ends through its own !mBlocked
    // test.
    mBlocked = false;
    const Vector2 block = getWorldBlockPosition(0.0f);
    const Grid& grid = *mWorld->mGrid;
    for (int row = -1; row <= 1 && !mBlocked; ++row)
    {
        for (int column = -1; column <= 1; ++column)
        {
            const Vector2 at = block + Vector2(float(column) * grid.mCellWidth, float(row) * grid.mCellHeight);
            const int material = mWorld->getMaterialForPosition(at);
            if (material != MT_EMPTY && material != MT_ROOM)
            {
                mBlocked = true;
                break;
            }
        }
    }
}

void Spout::_emit(float dt)
{
    const int owed = GameKit::takeWholeParticles(mEmitAccumulator, float(mParticlesPerSecond), dt);
    int emitted = 0;
    while (!mQueue.empty() && emitted < owed && mSpoutType != SPOUT_INLET)
    {
        const float a = getWorldAngle() + mExpulsionAngle;
        const float r = randomSpread(mExpulsionAngleVariation);
        float s = randomSpread(mOffsetVariation);
        // A sprinkler replaces the random offset with fixed positions visited in turn.
        if (mSprinklerWidth != 0.0f && mSprinklerSteps > 0)
        {
            // With width 10 and 5 steps, dividing by 4 gives -5, -2.5, 0, 2.5 and 5, reaching both
            // edges. The legacy form divides by 5 and gives -5, -3, -1, 1 and 3. The lower bound
            // of 1 covers a single step, where the divisor would be 0.
            const int d = std::max(1, mLegacySprinkler ? mSprinklerSteps : mSprinklerSteps - 1);
            s = mSprinklerWidth * (float(mSprinklerStep) / float(d) - 0.5f);
            mSprinklerStep = (mSprinklerStep + 1) % mSprinklerSteps;
        }
        const Vector2 mouth = getWorldMouthPosition(0.0f);
        // The shift runs at right angles to the pouring direction, so it spreads particles across
        // the mouth rather than along the stream.
        const Vector2 p = mouth + Vector2(-std::sin(a), std::cos(a)) * s;
        QueuedParticle& front = mQueue.front();
        // Taken before mPlayTime is renewed below, or the record would always say the spout had
        // been pouring.
        const bool wasPlaying = mPlayTime > 0.0f;

        // A balloon on the mouth is filled directly, without creating a particle in the fluid.
        if (mBalloon != nullptr)
        {
            int fluid = front.mFluidType;
            float dryness = front.mDryness;
            if (mConverter != nullptr)
            {
                _converterOutput(fluid, dryness);
            }
            _sendRecord(SPOUT_EMITTED, mouth, fluid, wasPlaying);
            mBalloon->addFluidParticles(fluid, dryness, 1);
        }
        else
        {
            if (mFluids == nullptr)
            {
                break;
            }
            _pushAwayRecent(p);
            int fluid = front.mFluidType;
            if (mConverter != nullptr)
            {
                float dryness = 0.0f;
                _converterOutput(fluid, dryness);
                front.mDryness = dryness;
            }
            if (fluid < 0 || fluid >= NUM_FLUID_TYPES)
            {
                // Nothing can be poured of an unknown fluid.
                mQueue.pop_front();
                // Not counted as emitted, so the next entry is tried at once; the removal keeps
                // the loop finite.
                continue;
            }
            const FluidDescription& description = FluidDescriptions[fluid];
            const float dryness = mParticleDryness >= 0.0f ? mParticleDryness : front.mDryness;
            // The speed is expressed as the gap between the two positions: at speed 60 and a dt of
            // 0.02 the previous point lies 1.2 behind p.
            const Vector2 previous = p - Vector2(std::cos(a + r), std::sin(a + r)) * (dt * mParticleSpeed);
            const int slot =
                mFluids->addParticle(fluid, description.mMass, p, previous, description.mStartTemperature, dryness);
            // The fluid took no particle. The entry stays at the front of the queue for a later
            // step.
            if (slot < 0)
            {
                break;
            }
            mRecentParticles.push(mFluids->makeHandle(fluid, slot));
            _sendRecord(SPOUT_EMITTED, mouth, fluid, wasPlaying);
            mPlayTime = SPOUT_PLAY_LENGTH;
        }
        emitted += 1;
        if (!mInfiniteParticles && !mQueue.empty())
        {
            // Goes by the queued fluid, not by what a converter made of it.
            if (mQueue.front().mFluidType == FT_WATER)
            {
                mWaterRemaining -= 1;
            }
            mQueue.pop_front();
        }
    }
}

// Dereferences mFluids, so the caller must have checked it, as _emit does.
void Spout::_pushAwayRecent(const Vector2& p)
{
    GameKit::clearSpoutMouth(*mFluids, mRecentParticles.mData, mRecentParticles.mCount, p, H_DISTANCE_SQR);
}

void Spout::_turnValve(float dt)
{
    if (mValveIndex < 0 || size_t(mValveIndex) >= mSprites.size())
    {
        return;
    }
    Kestovar::Sprite* valve = mSprites[size_t(mValveIndex)].mSprite;
    const float target = mActive ? kPi : 0.0f;
    const float angle = valve->getLocalAngle();
    // Half a turn takes one second. The min and max below stop the valve exactly at its target
    // instead of letting it swing past and back.
    const float step = kPi * dt;
    if (angle < target)
    {
        valve->setLocalAngle(std::min(target, angle + step));
    }
    else if (angle > target)
    {
        valve->setLocalAngle(std::max(target, angle - step));
    }
}

} // namespace Ondrel
