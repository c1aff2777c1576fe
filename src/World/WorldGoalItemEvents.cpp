// What the world does with a goal item's records: the terrain the teleporting
// and mega kinds cut, the kills of a blast, the star, spiral and splash
// particles, the sounds of a taken particle and of a full or dead item, the
// player's count of killed goal items with its achievement, and the lists a
// finished item leaves.

#include "World/World.h"

#include "Interactive/StarSeed.h"
#include "Progress/PlayerDatabase.h"
#include "World/GameState.h"
#include "World/WorldEffectParticles.h"

#include "Achievements/AchievementManager.h"
#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SoundManager;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::r10001;

namespace
{

constexpr float TWO_PI = 6.2831853f;
constexpr const char* KILL_COUNT_EVENT = "RubberDuckiesKilled";
constexpr const char* KILL_ACHIEVEMENT = "ACH_UGLYDUCKLING";

// Picks the sound and the outward speed of the splash ring, and whether the item leaves its lists.
// Plain is the starting value in the callback, so events other than full and dead end with it.
enum class SplashKind
{
    Plain,
    Full,
    Dead
};

// A star that grows from nothing for `apex` seconds and shrinks to nothing
// over its last `apex` seconds, without gravity.
void addStar(Kestovar::ParticleSet* set, const Vector2& position, const Vector2& previous, float angle, float size,
             float lifetime, float spin, int texture, float apex)
{
    // Accepting null here lets the star helpers pass the world's effect set on without checking it
    // themselves.
    if (set == nullptr)
    {
        return;
    }
    Kestovar::Particle* p = addEffect(*set, position, previous, angle, Vector2(size, size), lifetime, spin, texture);
    if (p == nullptr)
    {
        return;
    }
    p->useGravity = false;
    p->startSize = Vector2::Zero;
    p->endSize = Vector2::Zero;
    p->fadeOutTime = 0.0f;
    p->apexStartTime = apex;
    // Full size lasts from apex to lifetime - apex: a life of 0.3 with apex 0.03 holds it from
    // 0.03 to 0.27. The max keeps the end from falling before the start when the life is short:
    // 0.1 with apex 0.08 gives 0.08 for both.
    p->apexEndTime = std::max(apex, lifetime - apex);
}

Vector2 direction(float radians)
{
    return Vector2(std::cos(radians), std::sin(radians));
}

// Throws a fan of stars centred on the direction opposite to mAngle, with MYSTERY_STARBLAST_ANGLE
// as its full width in degrees. A roll of 5000 cancels the half-width and sends the star straight
// back.
void burstStars(Kestovar::ParticleSet* set, const StarSeedCallbackParameters& r)
{
    // A fractional amount rounds up, so 2.1 gives 3 stars; zero or less gives none.
    const int count = MYSTERY_STARBLAST_AMOUNT > 0.0f ? int(std::ceil(MYSTERY_STARBLAST_AMOUNT)) : 0;
    for (int i = 0; i < count; ++i)
    {
        const float a =
            r.mAngle + (180.0f + MYSTERY_STARBLAST_ANGLE * 0.0001f * r10001() - MYSTERY_STARBLAST_ANGLE / 2.0f) *
                           WorldEffects::kDegreesToRadians;
        float v = MYSTERY_STARBLAST_MINVELOCITY +
                  (MYSTERY_STARBLAST_MAXVELOCITY - MYSTERY_STARBLAST_MINVELOCITY) * 0.0001f * r10001();
        const float size =
            MYSTERY_STARBLAST_MINSIZE + (MYSTERY_STARBLAST_MAXSIZE - MYSTERY_STARBLAST_MINSIZE) * 0.0001f * r10001();
        int texture = 57;
        if (Kestovar::Random::global().next() % 2 == 1)
        {
            // About half of the stars take the other texture and have their speed multiplied by
            // the boost.
            v *= MYSTERY_STARBLAST_YELLOW_BOOST;
            texture = 58;
        }
        const float angle = 0.036f * r10001();
        const float spin = MYSTERY_STARBLAST_MAXROT * 0.0001f * r10001();
        const Vector2 q = r.mPosition + direction(a) * MYSTERY_STARBLAST_STARTRADIUS;
        // Speed is expressed as the gap between the previous and the current position. Placing the
        // previous point v behind along the same direction makes the star fly outward from the
        // start radius.
        addStar(set, q, q - direction(a) * v, angle, size, MYSTERY_STARBLAST_LIFETIME, spin, texture,
                MYSTERY_STARBLAST_APEX);
    }
}

// A point within `radius` of P in a direction of whole radians 0-359.
Vector2 scatter(const Vector2& p, float radius)
{
    const float distance = radius * 0.0001f * r10001();
    const float b = float(Kestovar::Random::global().next() % 360);
    return p + direction(b) * distance;
}

void trailStar(Kestovar::ParticleSet* set, const StarSeedCallbackParameters& r)
{
    // The previous point lies ahead along the item's path, so with a positive ratio the star
    // drifts backward: a move of (2, 0) at ratio 0.1 sends it 0.2 to the left.
    const Vector2 q = scatter(r.mPosition, MYSTERY_SINGLESTAR_SPAWNRADIUS);
    addStar(set, q, q + (r.mEndPosition - r.mPosition) * MYSTERY_SINGLESTAR_SPEEDRATIO, WorldEffects::randomDegree(),
            MYSTERY_SINGLESTAR_SIZE, MYSTERY_SINGLESTAR_LIFETIME, 0.0f, 57, MYSTERY_SINGLESTAR_APEX);
}

void windUpStar(Kestovar::ParticleSet* set, const StarSeedCallbackParameters& r)
{
    const Vector2 q = scatter(r.mPosition, MYSTERY_WARNINGSTAR_SPAWNRADIUS);
    const float angle = WorldEffects::randomDegree();
    const int texture = WorldEffects::coin() ? 58 : 57;
    // The previous point equals the position, so these stars grow and shrink without travelling.
    addStar(set, q, q, angle, MYSTERY_WARNINGSTAR_SIZE, MYSTERY_WARNINGSTAR_LIFETIME, 0.0f, texture,
            MYSTERY_WARNINGSTAR_APEX);
}

void shockwaveStar(Kestovar::ParticleSet* set, const StarSeedCallbackParameters& r)
{
    addStar(set, r.mPosition, r.mPosition, WorldEffects::randomDegree(), MYSTERY_SINGLESTAR_SIZE, 0.3f, 0.0f, 58,
            0.03f);
}

void spiralBlast(Kestovar::ParticleSet* set, const StarSeedCallbackParameters& r)
{
    for (int i = 0; i < 400; ++i)
    {
        // Rolls from 0 to 10000 cover a full turn of directions, and for the values below speeds
        // of 0.05 to 0.75, sizes of 1 to 4 and spins of one turn either way.
        const float c = 0.00062831852f * r10001();
        const float speed = 0.05f + 0.00007f * r10001();
        const float angle = WorldEffects::randomDegree();
        const float size = 1.0f + 0.0003f * r10001();
        // One roll serves both lifetime and apex so that they stay in proportion: 0 gives 0.5 and
        // 0.05, 10000 gives 5 and 0.5. The apex is thus a tenth of the life for each star.
        const float w = r10001();
        const float spin = 0.00125663704f * r10001() - 6.2831854f;
        const int texture = WorldEffects::coin() ? 57 : 58;
        addStar(set, r.mPosition, r.mPosition - direction(c) * speed, angle, size, 0.5f + 0.00045f * w, spin, texture,
                0.05f + 0.000045f * w);
    }
}

void deathPuff(Kestovar::ParticleSet* set, const Vector2& p)
{
    if (set == nullptr)
    {
        return;
    }
    // The previous point lies 0.05 to 0.075 below the position, which makes the puff rise slowly.
    const Vector2 rise(p.x, p.y - 0.075f + 0.0000025f * r10001());
    const float s = 3.0f + 0.0001f * r10001();
    const float lifetime = 1.15f + 0.00001f * r10001();
    // addEffect can return null, in which case the puff is left out and the smaller particles
    // below are still tried.
    if (Kestovar::Particle* puff = addEffect(*set, p, rise, 180.0f, Vector2(s, s), lifetime, 0.0f, 28))
    {
        puff->useGravity = false;
        puff->fadeOutTime = 0.25f;
        puff->endSize = Vector2(2.5f * s, 2.5f * s);
    }
    for (int i = 0; i < 5; ++i)
    {
        const float ux = r10001();
        const float uy = r10001();
        const float size = 1.0f + 0.0001f * r10001();
        const float life = 0.5f + 0.00001f * r10001();
        // The sideways offset runs from -0.15 to 0.15 and the vertical one from -0.25 to 0.125.
        // The pieces therefore scatter both ways but mostly start upward.
        addEffect(*set, p, p + Vector2(0.00003f * ux - 0.15f, 0.0000375f * uy - 0.25f), 180.0f, Vector2(size, size),
                  life, 0.0f, 29);
    }
}

// Chooses group and pitch by outcome and kind of item. The pitch argument matters only for a plain
// splash of the mega kind; the other cases set their own. A plain splash of a kind that is neither
// normal, teleporting nor mega makes no sound.
void splashSound(SplashKind kind, int starType, float pitch)
{
    SoundManager* sounds = SoundManager::getInstancePtr();
    const bool normal = starType == StarSeed::STAR_NORMAL || starType == StarSeed::STAR_TELEPORT;
    switch (kind)
    {
        case SplashKind::Full:
            if (normal)
            {
                sounds->playSoundFromGroup(10, 1.0f, 1.0f);
            }
            else if (starType == StarSeed::STAR_MEGA)
            {
                sounds->playSoundFromGroup(10, 1.0f, 0.625f);
            }
            else
            {
                sounds->playSoundFromGroup(14, 1.0f, 0.75f + 0.00005f * r10001());
            }
            break;
        case SplashKind::Dead:
            if (normal)
            {
                sounds->playSoundFromGroup(11, 1.0f, 1.0f);
            }
            else if (starType == StarSeed::STAR_MEGA)
            {
                // The mega kind picks evenly between entries 3 and 0 of the group, not from the
                // whole group.
                sounds->playSoundSpecific(11, Kestovar::Random::global().next() % 2 == 1 ? 3 : 0, 1.0f, 0.625f);
            }
            else
            {
                sounds->playSoundFromGroup(11, 1.0f, 1.6f);
            }
            break;
        case SplashKind::Plain:
            if (normal)
            {
                sounds->playSoundFromGroup(12, 1.0f, 1.0f);
            }
            else if (starType == StarSeed::STAR_MEGA)
            {
                sounds->playSoundFromGroup(288, 1.0f, pitch);
            }
            break;
    }
}

// One more goal item killed; the fiftieth is worth an achievement.
void countKill()
{
    const Kestovar::SQLParams event{Kestovar::SQLValue(KILL_COUNT_EVENT)};
    Kestovar::DatabaseManager::incrementValue(PlayerDatabase::KEY, PlayerDatabase::PLAYER_DATA, "EventValue",
                                              "EventName = ?", event);
    // Read back after the increment, so the comparison sees the stored total with this kill
    // included. If the query returns no row, nothing is reported.
    Kestovar::DatabaseIterator rows = PlayerDatabase::rows(
        std::string("SELECT EventValue FROM ") + PlayerDatabase::PLAYER_DATA + " WHERE EventName = ?", event);
    while (rows.next())
    {
        // Tests for equality, so the report comes only from the kill that lands on the number and
        // later kills do not repeat it.
        if (rows.getIntAtIndex(0) == RUBBERDUCKYDEATH_ACHIEVEMENT)
        {
            Kestovar::AchievementManager::getInstancePtr()->reportAchievement(KILL_ACHIEVEMENT, 100.0f, true);
        }
    }
}

} // namespace

// Handles one record from a goal item, which must be a StarSeedCallbackParameters. The switch
// first does the event's own work, such as stars, a blast or a cut, and sets the splash values. If
// the record asks for effects, the shared tail then draws the ring, plays the sound, counts a kill
// and takes a finished item off the lists.
void World::_starSeedStateChangeCallback(void* params)
{
    const auto& r = *static_cast<const StarSeedCallbackParameters*>(params);
    StarSeed* seed = r.mSeed;
    Kestovar::ParticleSet* effects = mEffectParticles.get();
    int count = 3;
    int texture = 30;
    SplashKind kind = SplashKind::Plain;

    switch (r.mEvent)
    {
        case StarSeed::SEED_EVENT_BURST: burstStars(effects, r); break;
        case StarSeed::SEED_EVENT_TRAIL: trailStar(effects, r); break;
        case StarSeed::SEED_EVENT_WINDUP: windUpStar(effects, r); break;
        case StarSeed::SEED_EVENT_SHOCKWAVE: shockwaveStar(effects, r); break;
        case StarSeed::SEED_EVENT_SPIRAL_BLAST: spiralBlast(effects, r); break;
        case StarSeed::SEED_EVENT_POOF: makeMysteryPoof(r.mPosition, r.mSize); break;
        case StarSeed::SEED_FULL:
            count = 10;
            kind = SplashKind::Full;
            break;
        case StarSeed::SEED_DEAD:
            deathPuff(effects, r.mPosition);
            // Turns the ring off, because deathPuff has already made the particles for this event.
            count = 0;
            texture = 29;
            kind = SplashKind::Dead;
            break;
        case StarSeed::SEED_MEGA_INTRO:
        case StarSeed::SEED_MEGA_BLAST: {
            if (mBombCallback)
            {
                // The bomb listeners are told before the terrain is cut and before anything is
                // killed.
                BombNotificationParameters bomb;
                bomb.mFromObject = true;
                mBombCallback->invoke(&bomb);
            }
            // A copy, so the blast can add rock, algae and coal without making them diggable for
            // fingers.
            std::vector<int> materials = mDiggableMaterials;
            materials.insert(materials.end(), {MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW, MT_ALGAE, MT_COAL});
            // The same point at both ends makes the capsule a circle of radius mRadius.
            _clearMaterialInCapsule(r.mPosition, r.mPosition, r.mRadius, materials, true, true, false, true);
            _doKillRadius(r.mPosition, r.mRadius, 2.0f * r.mRadius, seed);
            if (mGameState)
            {
                mGameState->_notifyExplosion(r.mPosition, nullptr);
            }
            _applyBombForce(r.mPosition, r.mRadius, r.mPower);
            break;
        }
        default: {
            // A taken particle, a gulp, or the teleporting kind's cuts.
            if (seed == nullptr || seed->mStarType != StarSeed::STAR_TELEPORT || !(r.mRadius > 0.0f) ||
                seed->mWaypoints.empty())
            {
                // Ordinary particle takes stop here and go straight on to the splash. The radius
                // test is written as a negated comparison so that NaN is turned away along with
                // zero and negative values.
                break;
            }
            // Wraps from the last waypoint to the first: with 4 waypoints index 3 leads to 0, and
            // an index of -1 also gives 0. The test for an empty list above is what keeps the
            // modulo from dividing by zero.
            const size_t next = size_t(seed->mWaypointIndex + 1) % seed->mWaypoints.size();
            const Vector2 destination = seed->mWaypoints[next].mPosition;
            std::vector<int> materials = mDiggableMaterials;
            if (r.mCutsRock)
            {
                materials.insert(materials.end(), {MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW});
            }
            if (r.mEvent == StarSeed::SEED_EVENT_MOVE_CUT)
            {
                // While moving, the item cuts along the stretch it covers and kills around its
                // start. The other events only clear a circle at the next waypoint and kill
                // nothing.
                _clearMaterialInCapsule(r.mPosition, r.mEndPosition, r.mRadius, materials, false, true, true);
                _doKillRadius(r.mPosition, r.mRadius, r.mRadius, seed);
            }
            else
            {
                _clearMaterialInCapsule(destination, destination, r.mRadius, materials, false, true, false);
            }
            break;
        }
    }

    // Only what follows depends on this flag. The stars, the death puff and the cuts above have
    // already happened, but without it a dead item is not counted and a finished one stays on its
    // lists.
    if (!r.mShowEffects)
    {
        return;
    }
    if (effects != nullptr && count > 0)
    {
        const float speed = kind == SplashKind::Full ? 0.8f : 0.5f;
        for (int i = 0; i < count; ++i)
        {
            // Spreads the ring evenly, starting to the right: 10 particles are 36 degrees apart, 3
            // are 120 degrees apart.
            const float t = TWO_PI * float(i) / float(count);
            addEffect(*effects, r.mPosition, r.mPosition - direction(t) * speed, 180.0f, Vector2(2.5f, 2.5f), 0.6f,
                      0.0f, texture);
        }
    }
    // A record without an item sounds like the normal kind.
    const int starType = seed != nullptr ? seed->mStarType : StarSeed::STAR_NORMAL;
    splashSound(kind, starType, r.mPitch);
    if (kind == SplashKind::Dead)
    {
        countKill();
    }
    // A full or dead item leaves these two lists at once, while mDucks keeps it until the object
    // itself is forgotten. A null item is simply not found.
    if (kind != SplashKind::Plain)
    {
        for (std::vector<StarSeed*>* list : {&mContaminatedDucks, &mSpecialDucks})
        {
            auto found = std::find(list->begin(), list->end(), seed);
            if (found != list->end())
            {
                list->erase(found);
            }
        }
    }
}

// Takes the first entry of mDucks. Without one it returns zero, which a caller cannot tell from an
// item at the origin.
Kestovar::Vector2 World::getPlatinumDuckPosition() const
{
    return mDucks.empty() ? Kestovar::Vector2::Zero : mDucks.front()->getWorldPosition();
}

} // namespace Ondrel
