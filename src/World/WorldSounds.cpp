// The world's looping sounds, driven by timers: a part of the world that
// wants a sound heard sets its timer, and each step here keeps the sound
// playing while the timer runs and pauses it once the timer is out.

#include "World/World.h"

#include "GameKit/LoopTimer.h"

#include "Sound/SoundEffectInstance.h"

#include <algorithm>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::SoundEffectInstance;

using GameKit::isLoopPlaying;
using GameKit::pauseLoopIfPlaying;
using GameKit::runLoopTimer;
using GameKit::startOrResumeLoop;

// Call once per step: it uses up the timers set by the fluid reactions and others, and clears the
// count of dried particles.
void World::_updateSounds(float step)
{
    for (size_t i = 0; i < mLoopSounds.size() && i < mLoopSoundTimers.size(); ++i)
    {
        // runLoopTimer stands first in the condition so that the timer runs even for a sound
        // without a pitch entry.
        if (runLoopTimer(mLoopSounds[i], mLoopSoundTimers[i], step) && i < mLoopSoundPitches.size())
        {
            mLoopSounds[i]->setPitch(mLoopSoundPitches[i]);
        }
    }
    for (size_t i = 0; i < mReactionSounds.size() && i < mReactionSoundTimers.size(); ++i)
    {
        runLoopTimer(mReactionSounds[i], mReactionSoundTimers[i], step);
    }
    for (size_t i = 0; i < mSpoutSounds.size() && i < mSpoutSoundTimers.size(); ++i)
    {
        runLoopTimer(mSpoutSounds[i], mSpoutSoundTimers[i], step);
    }
    if (runLoopTimer(mSteamHissSound, mSteamHissTimer, step))
    {
        mSteamHissSound->setVolume(1.0f);
    }
    runLoopTimer(mBalloonLoopSound, mBalloonLoopTimer, step);
    runLoopTimer(mSpoutLoopSound, mSpoutLoopTimer, step);

    // Fans (entry 0) and drains (entry 1): idle at -1, spinning up while some
    // are on, running down to idle once none is.
    for (size_t k = 0; k < mFanSoundTimers.size() && k < mFanSounds.size() && k < mFanSoundStates.size(); ++k)
    {
        float& timer = mFanSoundTimers[k];
        const SharedPtr<SoundEffectInstance>& sound = mFanSounds[k];
        // An exact comparison works because -1 is only compared after being assigned as such, not
        // reached by counting.
        if (timer == -1.0f)
        {
            pauseLoopIfPlaying(sound);
            continue;
        }
        // The timer is 0 at full speed and FAN_ACTIVATE_LENGTH at rest: it counts up while none is
        // on and down while some are.
        if (mFanSoundStates[k] == 0)
        {
            if (timer < FAN_ACTIVATE_LENGTH)
            {
                timer += step;
            }
            if (timer >= FAN_ACTIVATE_LENGTH)
            {
                timer = -1.0f;
            }
        }
        else if (timer > 0.0f)
        {
            timer -= step;
        }
        // Tested after the timer has moved, so a missing sound does not stop the timer.
        if (!sound)
        {
            continue;
        }
        startOrResumeLoop(sound);
        // Entry 0 is handled first, so the drains see the fan timer already updated for this step.
        const float fanTimer = mFanSoundTimers[0];
        if (k == 0)
        {
            // A quarter of the way from full speed to rest gives 0.75.
            sound->setVolume(std::clamp(1.0f - fanTimer / FAN_ACTIVATE_LENGTH, 0.0f, 1.0f));
        }
        else
        {
            // The drains give way to the fans: 0.4 while the fans run at full speed, rising to 1
            // as they stop.
            sound->setVolume(fanTimer != -1.0f ? 0.4f + 0.6f * fanTimer / FAN_ACTIVATE_LENGTH : 1.0f);
        }
    }

    runLoopTimer(mYSwitchLoopSound, mYSwitchLoopTimer, step);

    // Plops of drying mud: a burst when many dry at once, else a rising loop.
    if (mPlopBurstHold > 0.0f)
    {
        mPlopBurstHold -= step;
    }
    // Stores this step's count, then resets it so that the next step starts from zero.
    mPlopHistory.push(mDriedParticleCount);
    mDriedParticleCount = 0;
    int sum = 0;
    // Walks the ring buffer backwards from the newest entry. With a capacity of 4 and the head at
    // 1 the order is 1, 0, 3, 2.
    for (int i = 0, at = mPlopHistory.mHead; i < mPlopHistory.mCount; ++i)
    {
        sum += mPlopHistory.mData[at];
        at = at == 0 ? mPlopHistory.mCapacity - 1 : at - 1;
    }
    const float average = mPlopHistory.mCount > 0 ? float(sum) / float(mPlopHistory.mCount) : 0.0f;
    if (average >= 5.0f)
    {
        pauseLoopIfPlaying(mPlopLoopSound);
        mPlopLoopTimer = 0.0f;
        // Started only from the stopped state, so steady drying does not restart the burst on
        // every step.
        if (mPlopBurstSound && mPlopBurstSound->getState() == SoundEffectInstance::Stopped)
        {
            mPlopBurstSound->play(1.0f);
        }
        mPlopBurstHold = 1.0f - step;
        mPlopPitch = 1.0f;
    }
    else
    {
        if (average > 0.0f)
        {
            // Lifts the timer to at least 0.4, which carries the loop over short gaps between
            // drying particles.
            mPlopLoopTimer = std::max(mPlopLoopTimer, 0.4f);
        }
        if (mPlopBurstHold > 0.0f)
        {
            mPlopBurstHold -= step;
            mPlopLoopTimer = 0.0f;
            pauseLoopIfPlaying(mPlopLoopSound);
            mPlopPitch = 1.0f;
        }
        else if (mPlopLoopTimer > 0.0f)
        {
            mPlopLoopTimer -= step;
            // Climbs from 1 by 0.001 per step, reaching 5 after about 4000 steps; a pause in the
            // plops resets it to 1.
            mPlopPitch = std::min(5.0f, mPlopPitch + 0.001f);
            if (mPlopLoopTimer > 0.0f)
            {
                startOrResumeLoop(mPlopLoopSound);
            }
            else
            {
                pauseLoopIfPlaying(mPlopLoopSound);
            }
            if (mPlopLoopSound)
            {
                mPlopLoopSound->setPitch(mPlopPitch);
            }
        }
        else
        {
            pauseLoopIfPlaying(mPlopLoopSound);
            mPlopPitch = 1.0f;
        }
    }

    if (mRockScrapeTimer > 0.0f)
    {
        mRockScrapeTimer -= step;
        if (mRockScrapeSound)
        {
            // Below 0.25 the scrape fades out with its timer: 0.1 left gives a volume of 0.4. This
            // method does not start the sound.
            mRockScrapeSound->setVolume(std::max(0.0f, 4.0f * mRockScrapeTimer));
        }
    }
    else
    {
        pauseLoopIfPlaying(mRockScrapeSound);
    }
}

} // namespace Ondrel
