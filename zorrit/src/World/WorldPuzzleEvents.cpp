// What the world does when its puzzle kinds report: star seeds filling,
// dying or being fed, bombs lighting and exploding, switches pressed and
// released, collectibles collected; the check of how far a buried
// collectible is uncovered after digging; and the puzzle kinds' effects of
// each step (smoke, spray, switch pulses) and a converter's puff.

#include "World/World.h"

#include "Screens/Screen_Game.h"

#include "Interactive/Bomb.h"
#include "Interactive/Collectible.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Progress/SiblingDatabase.h"
#include "World/GameState.h"

#include "Database/DatabaseManager.h"
#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

// Makes the callback on first use and returns the same one afterwards, so all objects of a kind
// report through one shared object. Once the slot is filled, the world and handler arguments are
// ignored; a slot must therefore be paired with the same handler at every call.
Kestovar::SharedPtr<Kestovar::Callback> worldCallback(Kestovar::SharedPtr<DetachableCallback<World>>& slot,
                                                      World* world, void (World::*handler)(void*))
{
    if (!slot)
    {
        slot = Kestovar::SharedPtr<DetachableCallback<World>>(new DetachableCallback<World>(world, handler));
    }
    return Kestovar::static_pointer_cast<Kestovar::Callback>(slot);
}

// The PlayerData row that counts the seeds the player has killed.
constexpr const char* kSeedKillsEvent = "RubberDuckiesKilled";

} // namespace

void World::_playSound(int group)
{
    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

// --- Making and linking ----------------------------------------------------------------

InteractiveObject* World::_createPuzzleObject(const ObjectEntry& entry, const Vector2& size)
{
    const Vector2& at = entry.mPosition;
    // Every kind that reports is wired to its world handler before it is returned, so no report
    // can be lost between making and linking. The fluid converter is given no callback here.
    switch (entry.mKind)
    {
        case KIND_STAR: {
            auto* seed = new StarSeed(at, entry.mAngle, size);
            seed->mStateChangeCallback =
                worldCallback(mStarSeedStateCallback, this, &World::_starSeedStateChangeCallback);
            seed->mStarChangeCallback = worldCallback(mStarChangeCallback, this, &World::_starChangeCallback);
            // The world keeps a second, plain pointer to the seed besides the one it returns.
            mStarSeeds.push_back(seed);
            return seed;
        }
        case KIND_BOMB: {
            auto* bomb = new Bomb(at, entry.mAngle, size);
            bomb->mStateChangeCallback = worldCallback(mBombStateCallback, this, &World::_bombStateChangeCallback);
            return bomb;
        }
        case KIND_SWITCH: {
            auto* s = new Switch(at, entry.mAngle, size);
            s->mStateChangeCallback = worldCallback(mSwitchStateCallback, this, &World::_switchStateChangeCallback);
            return s;
        }
        case KIND_FLUID_CONVERTER: return new FluidConverter(at, entry.mAngle, size);
        case KIND_COLLECTIBLE: {
            auto* c = new Collectible(at, entry.mAngle, size);
            c->mStateChangeCallback = worldCallback(mCollectedCallback, this, &World::_collectibleCollected);
            return c;
        }
        // Null tells the caller that the entry's kind is not one made here.
        default: return nullptr;
    }
}

// Returns true when the link was one of the two puzzle kinds and has been applied, false when it
// is left for others to handle. The object types are tested before each static_cast, since the
// cast itself checks nothing. A switch may drive an object of any type, but a converter link needs
// a spout at one end and a converter at the other.
bool World::_applyPuzzleLink(const ObjectLink& link, InteractiveObject* from, InteractiveObject* to)
{
    if (link.mKind == LINK_OBJECT && from->mType == IOT_SWITCH)
    {
        static_cast<Switch*>(from)->connectObject(to);
        return true;
    }
    if (link.mKind == LINK_CONVERTER && from->mType == IOT_SPOUT && to->mType == IOT_FLUID_CONVERTER)
    {
        auto* converter = static_cast<FluidConverter*>(to);
        // Whatever the converter can turn to counts as a fluid the level can
        // still make.
        mConverterFluids[converter->currentFluidType()] = true;
        // Listed types outside 0 to NUM_FLUID_TYPES - 1 are skipped, because they would index past
        // the fluid flags.
        for (int type : converter->mFluidTypes)
        {
            if (type >= 0 && type < ZC::NUM_FLUID_TYPES)
            {
                mConverterFluids[type] = true;
            }
        }
        static_cast<Spout*>(from)->mFluidConverter = converter;
        return true;
    }
    return false;
}

// Takes an object out of the three containers that _updatePuzzleEffects walks. They hold plain
// pointers, so this must run before the object is deleted, or the next step would read freed
// memory. An object that is in none of them is simply not found.
void World::_forgetPuzzleObject(InteractiveObject* object)
{
    mBurningBombs.erase(std::remove(mBurningBombs.begin(), mBurningBombs.end(), object), mBurningBombs.end());
    mActiveSwitches.erase(std::remove(mActiveSwitches.begin(), mActiveSwitches.end(), object), mActiveSwitches.end());
    for (auto it = mSwitchAnims.begin(); it != mSwitchAnims.end();)
    {
        // The map is keyed by Switch pointers while the object comes as its base type, so the
        // entries are compared one by one. Erasing gives back the following entry, which keeps the
        // walk valid.
        it = it->first == object ? mSwitchAnims.erase(it) : std::next(it);
    }
}

// Passes a blast on to the bombs and seeds near it, measuring from centre to centre. The source is
// skipped so that an exploding bomb does not set itself off again.
void World::_explosionHitsObjects(const Vector2& position, float radius, InteractiveObject* source)
{
    // A seed is reached a cut radius (in cells) beyond the blast.
    const float seedReach = float(RUBBER_RARER_CUT_RADIUS) * mCellSize;
    // Setting off and killing reports to the world, which adds no objects.
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* o = mObjects[i];
        if (o == source || o->mMarkedForRemoval)
        {
            continue;
        }
        const float d = (o->getWorldPosition() - position).length();
        if (o->mType == IOT_BOMB)
        {
            auto* bomb = static_cast<Bomb*>(o);
            // A bomb goes off when its own blast circle overlaps this one: with a radius of 3 here
            // and 2 for the bomb, a distance of 4.9 sets it off and 5 does not.
            if (d < radius + bomb->mBlastRadius)
            {
                bomb->setToExplode(true);
            }
        }
        else if (o->mType == IOT_STAR_SEED)
        {
            auto* seed = static_cast<StarSeed*>(o);
            // A seed that is already dead is left alone, otherwise it could be killed, and counted
            // in the player's data, a second time.
            if (d < radius + seedReach && seed->mState != StarSeed::STATE_DEAD)
            {
                seed->killMe();
            }
        }
    }
    // The source has burnt out and must stop smoking. A source that was never lit is not in the
    // list, and nothing changes.
    mBurningBombs.erase(std::remove(mBurningBombs.begin(), mBurningBombs.end(), source), mBurningBombs.end());
}

// --- Star seeds -----------------------------------------------------------------------

void World::_starSeedStateChangeCallback(void* params)
{
    const auto* record = static_cast<const StarSeed::StarSeedCallbackParameters*>(params);
    const Vector2 at = record->mPosition;
    if (record->mEvent == StarSeed::STATE_FULL)
    {
        _ringBurst(10, 0.8f, at);
        // Seeds that take steam have their own filling sound.
        _playSound(record->mAllowedFluid != FT_STEAM ? 10 : 11);
    }
    else if (record->mEvent == StarSeed::STATE_DEAD)
    {
        Screen_Game::mStarseedDead = true;
        if (mEffectParticles)
        {
            Random& random = Random::global();
            // The modulo gives whole numbers from 0 to 10000, so each factor sets a range. Here
            // the y offset runs from -0.075 to -0.05; the size below runs from 3 to 4 and the life
            // from 1.15 to 1.25.
            const Vector2 previous = at + Vector2(0.0f, -0.075f + float(random.next() % 10001) * 0.0000025f);
            const float s = 3.0f + float(random.next() % 10001) * 0.0001f;
            const float life = 1.15f + float(random.next() % 10001) * 0.00001f;
            int slot = -1;
            if (mEffectParticles->addParticle(1.0f, at, previous, 180.0f, Vector2(s, s), Vector2::Zero, Vector2::Zero,
                                              life, 0.0f, 47, slot))
            {
                // The slot is only usable when addParticle returns true; until then it is -1 and
                // must not index the array.
                auto& puff = mEffectParticles->mParticles[size_t(slot)];
                // The puff swells to two and a half times its size, so from 3 to 7.5 or from 4 to
                // 10.
                puff.endSize = Vector2(2.5f * s, 2.5f * s);
                puff.fadeOutTime = 0.25f;
                puff.useGravity = false;
            }
            // Five smaller particles go with the puff, offset by up to 0.15 to either side and by
            // -0.25 to 0.125 in y. Their result is not checked, since nothing is changed on them
            // afterwards; a failed one only makes the splash thinner.
            for (int i = 0; i < 5; ++i)
            {
                const Vector2 back = at + Vector2(-0.15f + float(random.next() % 10001) * 0.00003f,
                                                  -0.25f + float(random.next() % 10001) * 0.0000375f);
                const float t = 1.0f + float(random.next() % 10001) * 0.0001f;
                const float drop = 0.5f + float(random.next() % 10001) * 0.00001f;
                mEffectParticles->addParticle(1.0f, at, back, 180.0f, Vector2(t, t), Vector2::Zero, Vector2::Zero, drop,
                                              0.0f, 48, slot);
            }
        }
        // The sound and the kill count stand outside the particle test, so a death is heard and
        // counted even when there is no particle system.
        _playSound(12);
        // A fixed name and a bound value: no level text reaches the SQL.
        Kestovar::DatabaseManager::incrementValue(SiblingDatabase::KEY, SiblingDatabase::PLAYER_DATA, "EventValue",
                                                  "EventName=?", {Kestovar::SQLValue(std::string(kSeedKillsEvent))});
    }
    else
    {
        // Any event other than full or dead ends up here and gets a smaller burst.
        _ringBurst(3, 0.5f, at);
        _playSound(13);
    }
}

void World::_starChangeCallback(void* params)
{
    // The rules object counts the stars.
    const auto* record = static_cast<const StarSeed::StarChangeParameters*>(params);
    if (mGameState)
    {
        // The seed's record is repacked into the type the rules object expects. It lives on the
        // stack, so its address is good only during the call.
        GameState::StarChangeParameters change{record->mSeed, record->mStarGained, record->mStarLost};
        mGameState->_starChangeCallback(&change);
    }
}

// --- Bombs ------------------------------------------------------------------------------

void World::_bombStateChangeCallback(void* params)
{
    const auto* record = static_cast<const Bomb::BombCallbackParameters*>(params);
    if (record->mState == Bomb::BOMB_LIT)
    {
        // A bomb that reports being lit twice is entered once; a double entry would give it two
        // chances to smoke in each step.
        if (std::find(mBurningBombs.begin(), mBurningBombs.end(), record->mBomb) == mBurningBombs.end())
        {
            mBurningBombs.push_back(record->mBomb);
        }
    }
    else if (record->mState == Bomb::BOMB_EXPLODED)
    {
        // The bomb is handed on as the source of the explosion. The burning list is not touched
        // here, because _explosionHitsObjects drops the source from it.
        _goExplosion(record->mPosition, record->mRadius, record->mPower, record->mBomb, false, false);
    }
}

// --- Switches ---------------------------------------------------------------------------

void World::_switchStateChangeCallback(void* params)
{
    const auto* record = static_cast<const Switch::SwitchCallbackParameters*>(params);
    Switch* s = record->mSwitch;
    if (record->mCode == Switch::CODE_PRESSED)
    {
        if (mSwitchSound)
        {
            // One sound serves all switches. A press starts it when stopped or resumes it when
            // paused, and leaves it alone when another switch already has it playing.
            const int state = mSwitchSound->getState();
            if (state == Kestovar::SoundEffectInstance::Stopped)
            {
                mSwitchSound->play(1.0f);
            }
            else if (state == Kestovar::SoundEffectInstance::Paused)
            {
                mSwitchSound->resume();
            }
        }
        if (std::find(mActiveSwitches.begin(), mActiveSwitches.end(), s) == mActiveSwitches.end())
        {
            mActiveSwitches.push_back(s);
        }
        if (s->mSwitchType == Switch::SWITCH_FLIP)
        {
            // Assigning a fresh record restarts the pulses when the switch is pressed again before
            // the earlier ones have run out.
            mSwitchAnims[s] = SwitchAnim{};
        }
    }
    else if (record->mCode == Switch::CODE_RELEASED)
    {
        mActiveSwitches.erase(std::remove(mActiveSwitches.begin(), mActiveSwitches.end(), s), mActiveSwitches.end());
        // The sound is paused only when the last active switch is released: with two on, the first
        // release leaves it playing. Pausing lets the next press resume it.
        if (mActiveSwitches.empty() && mSwitchSound &&
            mSwitchSound->getState() == Kestovar::SoundEffectInstance::Playing)
        {
            mSwitchSound->pause();
        }
    }
    // The rules object hears of every report, whatever its code, and only after the list of active
    // switches is up to date.
    if (mGameState)
    {
        GameState::SwitchChangeParameters change{s};
        mGameState->_switchChangeCallback(&change);
    }
}

// --- Collectibles -------------------------------------------------------------------------

void World::_collectibleCollected(void* params)
{
    const Collectible* c = static_cast<const Collectible::CollectedParameters*>(params)->mCollectible;
    // The flash and its position are set first and do not depend on anyone listening for the
    // collection.
    mCollectibleFlash = 2;
    mCollectiblePos = c->getWorldPosition();
    if (mCollectibleCallback)
    {
        CollectibleCollectedParameters record{c->mCollectibleID, c->getWorldPosition(), c->getSpriteWorldSize(),
                                              c->mColor};
        mCollectibleCallback->invoke(&record);
    }
}

void World::_collectibleIsRevealedCheck(InteractiveObject* object)
{
    auto* collectible = dynamic_cast<Collectible*>(object);
    if (collectible == nullptr)
    {
        return;
    }
    // The exposure is worked out over the collectible's bounding box, with this test telling which
    // points belong to its shape. The shape index that contains asks for is not used.
    collectible->setExposed(_exposureOfShape(collectible->mAABB, [collectible](const Vector2& centre) {
        int shape = -1;
        return collectible->contains(centre, shape);
    }));
}

// The smoke and spray are drawn by chance once per call, so their amount follows the number of
// steps, while the switch pulses are timed by dt.
void World::_updatePuzzleEffects(float dt)
{
    if (mEffectParticles)
    {
        Random& random = Random::global();
        // Lit bombs smoke, rising fast; switches that are on spray.
        for (Bomb* bomb : mBurningBombs)
        {
            if (random.next() % 3 != 0)
            {
                continue;
            }
            const Vector2 p = bomb->getWorldPosition();
            const Vector2 previous = p + Vector2(-0.25f + float(random.next() % 10001) * 0.00005f, -0.35f);
            const float angle = float(random.next() % 360);
            const float s = 3.0f + float(random.next() % 10001) * 0.0001f;
            const float life = 0.5f + float(random.next() % 10001) * 0.00001f;
            // The spin is 90 to 179 degrees turned into radians, reversed half of the time,
            // whereas the angle above stays in degrees.
            float spin = float(90 + random.next() % 90) * Kestovar::kPi / 180.0f;
            if (random.next() % 2 == 0)
            {
                spin = -spin;
            }
            int slot = -1;
            mEffectParticles->addParticle(1.0f, p, previous, angle, Vector2(s, s), Vector2::Zero, Vector2::Zero, life,
                                          spin, 36, slot);
        }
        for (Switch* on : mActiveSwitches)
        {
            if (random.next() % 3 == 0)
            {
                _sprayParticle(on->getWorldPosition(), 36);
            }
        }
    }

    // A flip switch turned on pulses three times, a third of a second apart,
    // at itself and at the objects it drives.
    for (auto it = mSwitchAnims.begin(); it != mSwitchAnims.end();)
    {
        // The timing runs even without a particle system, so the entries still expire and do not
        // pile up in the map.
        SwitchAnim& anim = it->second;
        if (anim.mCount < 3)
        {
            anim.mTimer += dt;
            if (anim.mTimer > float(anim.mCount) / 3.0f)
            {
                // Counting from zero with steps of 0.1, pulses come at 0.1, 0.4 and 0.7, leaving
                // the count at 1, 2 and 3. Taking the count from the timer means a long step skips
                // pulses: a first step of 0.5 gives one pulse and a count of 2.
                anim.mCount = int(anim.mTimer * 3.0f) + 1;
                _switchPulse(it->first->getWorldPosition());
                for (InteractiveObject* object : it->first->mConnectedObjects)
                {
                    if (object->mPulse)
                    {
                        _switchPulse(object->getWorldPosition());
                    }
                }
            }
        }
        it = anim.mCount >= 3 ? mSwitchAnims.erase(it) : std::next(it);
    }
}

void World::_switchPulse(const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    // The pulse starts 10 cells wide and grows to 30, so it keeps its proportion to the level's
    // grid. Both positions passed are the same, and gravity is off.
    const float c = 10.0f * mCellSize;
    int slot = -1;
    if (mEffectParticles->addParticle(1.0f, at, at, 0.0f, Vector2(c, c), Vector2::Zero, Vector2::Zero, 1.25f, 0.0f, 50,
                                      slot))
    {
        auto& pulse = mEffectParticles->mParticles[size_t(slot)];
        pulse.useGravity = false;
        pulse.endSize = Vector2(3.0f * c, 3.0f * c);
    }
}

// Takes any object, null included, and does nothing unless it is a converter.
void World::_converterPuff(const InteractiveObject* object)
{
    if (!mEffectParticles || object == nullptr || object->mType != IOT_FLUID_CONVERTER)
    {
        return;
    }
    const auto* converter = static_cast<const FluidConverter*>(object);
    // A converter with a list of fluids puffs only while it is set to water; one with an empty
    // list puffs whatever its current fluid.
    if (!converter->mFluidTypes.empty() && converter->currentFluidType() != FT_WATER)
    {
        return;
    }
    Random& random = Random::global();
    const Vector2 p = converter->getWorldPosition();
    const float u = -0.1f + float(random.next() % 10001) * 0.00002f;
    const float v = -0.1f + float(random.next() % 10001) * 0.00002f;
    // Turns the image to match the random offset, in degrees: an offset along positive x gives 90,
    // one along positive y gives 180. A zero offset is harmless, as atan2 then returns 0.
    const float angle = std::atan2(v, u) * 180.0f / Kestovar::kPi + 90.0f;
    const float s = 1.0f + float(random.next() % 10001) * 0.000075f;
    const float life = 1.0f + float(random.next() % 10001) * 0.00005f;
    int slot = -1;
    if (mEffectParticles->addParticle(1.0f, p, p + Vector2(u, v), angle, Vector2(s, s), Vector2::Zero, Vector2::Zero,
                                      life, 0.0f, 36, slot))
    {
        mEffectParticles->mParticles[size_t(slot)].useGravity = false;
    }
}

// Adds one small spinning particle with the given texture, offset by up to 0.1 on each axis. Its
// size and life each run from 0.75 to 1.25, and it spins at 30 to 59 degrees, converted to
// radians, in either direction.
void World::_sprayParticle(const Vector2& at, int texture)
{
    if (!mEffectParticles)
    {
        return;
    }
    Random& random = Random::global();
    const Vector2 previous =
        at + Vector2(-0.1f + float(random.next() % 10001) * 0.00002f, -0.1f + float(random.next() % 10001) * 0.00002f);
    const float angle = float(random.next() % 360);
    const float s = 0.75f + float(random.next() % 10001) * 0.00005f;
    const float life = 0.75f + float(random.next() % 10001) * 0.00005f;
    float spin = float(30 + random.next() % 30) * Kestovar::kPi / 180.0f;
    if (random.next() % 2 == 0)
    {
        spin = -spin;
    }
    int slot = -1;
    mEffectParticles->addParticle(1.0f, at, previous, angle, Vector2(s, s), Vector2::Zero, Vector2::Zero, life, spin,
                                  texture, slot);
}

} // namespace Zorrit
