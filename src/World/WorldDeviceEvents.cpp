// What the world does when its bombs, switches and Y-switches report: the
// blast of a bomb (smoke, terrain, push, kills), the switch sound and pulses,
// the Y-switch's plug sound and converter sparkle, and the rules object's
// counts.

#include "World/World.h"

#include "Interactive/Bomb.h"
#include "Interactive/Switch.h"
#include "Interactive/YSwitch.h"
#include "World/GameState.h"
#include "World/WorldEffectParticles.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Sound/SoundEffectInstance.h"

#include <algorithm>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SoundEffectInstance;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::r10001;

// --- Bombs ------------------------------------------------------------------------

void World::_bombStateChangeCallback(void* params)
{
    const auto* record = static_cast<const BombCallbackParameters*>(params);
    Bomb* bomb = record->mObject;
    // Without a game state this is false. A won game only holds back the character's animations;
    // the blast itself still runs in full.
    const bool won = mGameState && mGameState->isGameWon();
    if (record->mState == Bomb::BOMB_LIT)
    {
        // A lit bomb stays in this list until its explosion is reported.
        mBombs.push_back(bomb);
        if (mCharacter != nullptr && !won)
        {
            const std::string current = mCharacter->getCurrentAnimationName();
            // A character already reacting to an explosion is not pulled back into the start
            // animation by another bomb being lit.
            if (current != "BombExplodesStart" && current != "BombExplodesReaction")
            {
                mCharacter->playAnimationFromGroup("BombStart", Kestovar::SkeletonActor::AnimationSoundState(0),
                                                   Kestovar::AnimationPlaybackMode(0), -1, true);
            }
        }
        return;
    }
    if (record->mState != Bomb::BOMB_EXPLODED)
    {
        return;
    }
    if (mBombCallback)
    {
        BombNotificationParameters notice;
        notice.mFromObject = true;
        // The local shared pointer keeps the callback alive during the call, even if the callee
        // replaces or resets mBombCallback.
        const Kestovar::SharedPtr<Kestovar::Callback> callback = mBombCallback;
        callback->invoke(&notice);
    }
    if (!won && mCharacter != nullptr)
    {
        mCharacter->playAnimationFromGroup("BombExplodes", Kestovar::SkeletonActor::AnimationSoundState(0),
                                           Kestovar::AnimationPlaybackMode(0), -1, true);
    }
    auto listed = std::find(mBombs.begin(), mBombs.end(), bomb);
    // The bomb may be absent if it was never reported as lit, and erasing the end iterator would
    // be undefined.
    if (listed != mBombs.end())
    {
        mBombs.erase(listed);
    }
    _emitBombSmoke(record->mPosition);
    // The blast also removes rock and coal. They are added to a copy, because the finger digs with
    // mDiggableMaterials itself and must not gain them.
    std::vector<int> materials = mDiggableMaterials;
    materials.insert(materials.end(), {MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW, MT_COAL});
    if (mGrid)
    {
        // With the same point for both ends the capsule is a circle of the blast radius.
        _clearMaterialInCapsule(record->mPosition, record->mPosition, record->mBlastRadius, materials, false, true,
                                true);
    }
    _applyBombForce(record->mPosition, record->mBlastRadius, record->mBlastPower);
    if (mGameState)
    {
        mGameState->_notifyExplosion(record->mPosition, bomb);
    }
    // This comes last, after the terrain is cleared, the push applied and the game state told. The
    // second radius adds the bomb's own value to the reported one: 10 and 10 give radii of 10 and
    // 20.
    _doKillRadius(bomb->getWorldPosition(), record->mBlastRadius, record->mBlastRadius + bomb->mBlastRadius, bomb);
}

void World::_emitBombSmoke(const Vector2& position)
{
    if (!mEffectParticles)
    {
        return;
    }
    for (int i = 0; i < 5; ++i)
    {
        // A draw of 0 gives an offset of -5, 5000 gives none and 10000 gives 5.
        const float dx = 0.001f * r10001() - 5.0f;
        const float dy = 0.001f * r10001() - 5.0f;
        const Vector2 at = position + Vector2(dx, dy);
        const float size = 2.0f + 0.0004f * r10001();
        const float angle = WorldEffects::randomDegree();
        Kestovar::Particle* p = addEffect(*mEffectParticles, at, at, angle, Vector2(size, size), 0.5f, 0.0f, 32, 0.1f);
        if (p == nullptr)
        {
            continue;
        }
        p->useGravity = false;
        // The puff grows from its small starting size: a draw of 10000 ends at 20, and the same
        // draw below gives a fade of 0.5, as long as the lifetime passed above.
        const float end = 18.0f + 0.0002f * r10001();
        p->endSize = Vector2(end, end);
        p->fadeOutTime = 0.15f + 0.000035f * r10001();
    }
}

// --- Switches ------------------------------------------------------------------------

void World::_switchStateChangeCallback(void* params)
{
    const auto* record = static_cast<const SwitchCallbackParameters*>(params);
    Switch* lever = record->mSwitch;
    if (record->mReason == Switch::SWITCH_ENGAGED)
    {
        // All switches share this one sound, so it is left alone when it is already playing.
        if (mSwitchSound)
        {
            const int state = mSwitchSound->getState();
            if (state == SoundEffectInstance::Stopped)
            {
                mSwitchSound->play(1.0f);
            }
            else if (state == SoundEffectInstance::Paused)
            {
                mSwitchSound->resume();
            }
        }
        // Each switch is listed once even if it reports engaged repeatedly, because the list
        // becoming empty is what ends the sound.
        if (std::find(mSwitches.begin(), mSwitches.end(), lever) == mSwitches.end())
        {
            mSwitches.push_back(lever);
        }
        if (lever->mSwitchType == Switch::SWITCH_FLIP)
        {
            // Assigning a fresh record restarts the animation state even when the switch already
            // has an entry.
            mSwitchAnims[lever] = SwitchAnimInfo();
        }
    }
    else if (record->mReason == Switch::SWITCH_RELEASED)
    {
        // A switch may be released without having been seen engaged.
        mSwitches.erase(std::remove(mSwitches.begin(), mSwitches.end(), lever), mSwitches.end());
        // The sound pauses only when the last engaged switch is released. The next one to engage
        // then resumes it.
        if (mSwitches.empty() && mSwitchSound && mSwitchSound->getState() == SoundEffectInstance::Playing)
        {
            mSwitchSound->pause();
        }
    }
    // Every report is passed on, whatever its reason, and only after the list above is up to date.
    if (mGameState)
    {
        mGameState->_switchChangeCallback(params);
    }
}

// --- Y-switches ----------------------------------------------------------------------

void World::_ySwitchStateChangeCallback(void* params)
{
    // Reports that arrive while objects are still loading are dropped whole, so they make no sound
    // or particles.
    if (mPendingObjectLoads > 0)
    {
        return;
    }
    const auto* record = static_cast<const YSwitchCallbackParameters*>(params);
    if (record->mReason == YSwitch::YSWITCH_PLUG_BUBBLE || record->mReason == YSwitch::YSWITCH_PLUG_WOBBLE)
    {
        // The longer time wins: with 0.8 left, a plug time of 0.3 changes nothing.
        mYSwitchLoopTimer = std::max(mYSwitchLoopTimer, record->mPlugTime);
    }
    if (record->mReason == YSwitch::YSWITCH_ROUTED && record->mConverter != nullptr)
    {
        _spawnConverterParticle(record->mConverter);
    }
    // A bubble both extends the timer above and emits a droplet, while a wobble only extends the
    // timer.
    if (record->mReason == YSwitch::YSWITCH_PLUG_BUBBLE)
    {
        _emitDroplet(record->mPosition);
    }
}

void World::_ySwitchSwitchedCallback(void* params)
{
    if (mGameState)
    {
        mGameState->_ySwitchFlipped(params);
    }
}

} // namespace Ondrel
