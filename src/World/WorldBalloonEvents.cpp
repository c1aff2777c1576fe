// What the world does when a water balloon reports: a pop plays the pop
// sounds by what it held, throws a burst of droplets and pours the contents
// into the fluids; filling on a spout drives the fill loop sound; letting go
// of a spout plays its sound.

#include "World/World.h"

#include "World/GameState.h"

#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "World/WorldEffectParticles.h"

#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::between;
using WorldEffects::randomDegree;
using WorldEffects::randomSpin;

namespace
{

// The pop sounds come in three sizes by particle count.
int sizeClass(int count)
{
    // Counts up to 10 give 0, counts from 11 to 25 give 1 and larger ones give 2. An empty balloon
    // also lands in class 0.
    return count < 11 ? 0 : (count < 26 ? 1 : 2);
}

} // namespace

// One handler takes the balloon reports and branches on mReason. The six pop reasons share one
// path, and a reason without a case does nothing.
void World::_waterBalloonCallback(void* params)
{
    const auto* record = static_cast<const WaterBalloonCallbackParameters*>(params);
    WaterBalloon* balloon = record->mBalloon;
    if (balloon == nullptr)
    {
        return;
    }
    Kestovar::SoundManager* sounds = Kestovar::SoundManager::getInstancePtr();
    switch (record->mReason)
    {
        case WBCR_TAPPED:
        case WBCR_STRETCHED:
        case WBCR_LAVA:
        case WBCR_KILL_RADIUS:
        case WBCR_TERRAIN:
        case WBCR_OBJECT: {
            // The counts are taken before balloon->pop runs below, so neither the sounds nor the
            // burst depend on what pop leaves in the balloon.
            const int n = int(record->mContents.size());
            const int mud = balloon->numParticlesOfFluidType(FT_MUD);
            const int steam = balloon->numParticlesOfFluidType(FT_STEAM);
            // This variable is reused for the whole content, then the steam, then the rest, and
            // its last value sets the spread of the burst. With 30 particles of which 20 are steam
            // it goes 2, 1, 0, so the spread is 1.0.
            int size = sizeClass(n);
            sounds->playSoundSpecific(203, size, mud > 0 ? 0.25f : 1.0f);
            if (balloon->containsFluidType(FT_STEAM))
            {
                size = sizeClass(steam);
                sounds->playSoundSpecific(205, size, 1.0f);
            }
            // A balloon holding nothing but steam skips this sound, and size then keeps the class
            // of the steam.
            if (n > 0 && steam != n)
            {
                size = sizeClass(n - steam);
                sounds->playSoundSpecific(204, size, mud > 0 ? 0.5f : 1.0f);
                if (mud > 0)
                {
                    sounds->playSoundFromGroup(82, 1.0f, 1.0f);
                }
            }
            _emitBalloonBurst(balloon->getWorldPosition(), size == 2 ? 2.0f : 1.0f);
            balloon->pop(mFluids.get());
            if (mGameState)
            {
                mGameState->_notifyBalloonPop(balloon, record->mReason);
            }
            break;
        }
        case WBCR_FILLED_ON_SPOUT: {
            // mBalloonSoundFlag is true while the liquid loop is selected and false for steam. The
            // loop is swapped only when the kind of fluid changes, so repeated reports of the same
            // kind leave it alone.
            if (record->mFluidType == FT_STEAM && mBalloonSoundFlag)
            {
                // The old loop has to be paused before the pointer is replaced, because later
                // calls through mBalloonLoopSound reach only the new one.
                if (mBalloonLoopSound)
                {
                    mBalloonLoopSound->pause();
                }
                mBalloonLoopSound = mBalloonSteamSound;
                mBalloonSoundFlag = false;
            }
            else if (record->mFluidType != FT_STEAM && !mBalloonSoundFlag)
            {
                if (mBalloonLoopSound)
                {
                    mBalloonLoopSound->pause();
                }
                mBalloonLoopSound = mBalloonLiquidSound;
                mBalloonSoundFlag = true;
            }
            // Each fill report sets the timer back to 0.75 instead of adding to it.
            mBalloonLoopTimer = 0.75f;
            if (mBalloonLoopSound)
            {
                // The pitch rises with the fill: an interpolation value of 0.5 gives 1.5.
                mBalloonLoopSound->setPitch(1.0f + balloon->getCapacityInterpVal());
            }
            if (WorldEffects::coin() && balloon->mSpout != nullptr)
            {
                _emitBalloonDroplet(balloon->mSpout->getWorldPosition());
            }
            break;
        }
        case WBCR_DETACHED: sounds->playSoundFromGroup(200, 1.0f, 1.0f); break;
        default: break;
    }
}

void World::_emitBalloonBurst(const Vector2& position, float spread)
{
    if (!mEffectParticles)
    {
        return;
    }
    for (int i = 0; i < 10; ++i)
    {
        // One droplet in five is a small fleck of the droplet texture.
        const bool fleck = i % 5 == 0;
        // Each draw has its own statement, which fixes the order of the random numbers. As
        // arguments of one call their order would be left to the compiler.
        const float dx = between(-0.2f, 0.2f);
        const float dy = between(-0.2f, 0.2f);
        // The offset is at most 0.2 per axis, or 0.4 with a spread of 2.0.
        const Vector2 second = position + Vector2(dx, dy) * spread;
        const float size = fleck ? between(0.5f, 0.75f) : between(2.0f, 3.0f);
        const float lifetime = between(0.75f, 1.0f);
        const float spin = randomSpin(30, 30);
        // Larger droplets take texture 54 or 55. A fleck makes no draw here.
        const int texture = fleck ? 30 : 54 + int(Kestovar::Random::global().next() % 2);
        Kestovar::Particle* p = addEffect(*mEffectParticles, position, second, randomDegree(), Vector2(size, size),
                                          lifetime, spin, texture);
        // No particle may come back, so the shrinking to half size is set only on a real one.
        if (p != nullptr)
        {
            p->endSize = Vector2(size, size) * 0.5f;
        }
    }
}

void World::_emitBalloonDroplet(const Vector2& position)
{
    if (!mEffectParticles)
    {
        return;
    }
    const float dx = between(-0.1f, 0.1f);
    const float dy = between(-0.1f, 0.1f);
    const float size = between(0.75f, 1.25f);
    const float lifetime = between(0.75f, 1.25f);
    addEffect(*mEffectParticles, position, position + Vector2(dx, dy), randomDegree(), Vector2(size, size), lifetime,
              randomSpin(30, 30), 30);
}

} // namespace Ondrel
