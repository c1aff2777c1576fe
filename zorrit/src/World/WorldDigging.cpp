// Digging: the touch queue, and clearing material inside a capsule with its
// dust, rock chips and digging sound.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"

#include "GameKit/TerrainCapsule.h"

#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::SoundEffectInstance;
using Kestovar::Vector2;

namespace
{

// An effect particle of the digging: mass 0.5, at rest apart from its first
// step, spinning 30-59 degrees a second either way.
void addDigParticle(Kestovar::ParticleSet& set, Random& random, const Vector2& position, const Vector2& previous,
                    float size, float lifetime, int texture)
{
    const float angle = float(random.next() % 360);
    float spin = float(30 + random.next() % 30) * Kestovar::kPi / 180.0f;
    if (random.next() % 2 == 0)
    {
        spin = -spin;
    }
    int slot = -1;
    set.addParticle(0.5f, position, previous, angle, Vector2(size, size), Vector2::Zero, Vector2::Zero, lifetime, spin,
                    texture, slot);
}

} // namespace

// Touches are only queued here; preUpdate drains the queue in order. The first field of an event
// is its kind: 0 for down, 1 for moved, 2 for up.
void World::handleTouchDown(int finger, const Vector2& p)
{
    mTouchEvents.push_back(TouchEvent{0, finger, p, p});
}

// preUpdate tests ownership at the first point and digs from the second point to the first, so a
// has to be the newer position and b the older one.
void World::handleTouchMoved(int finger, const Vector2& a, const Vector2& b)
{
    mTouchEvents.push_back(TouchEvent{1, finger, a, b});
}

void World::handleTouchUp(int finger, const Vector2& p)
{
    mTouchEvents.push_back(TouchEvent{2, finger, p, p});
}

// Returns the distinct materials cleared, in the order they were met, so a caller can ask what a
// stroke dug without counting cells. Cells of materials not listed in the argument stay as they
// are, and without a grid the result is empty.
std::vector<int> World::_clearMaterialInCapsule(const Vector2& p0, const Vector2& p1, float radius,
                                                const std::vector<int>& materials, bool, bool effects)
{
    std::vector<int> cleared;
    cleared.reserve(4);
    if (!mGrid)
    {
        return cleared;
    }
    Random& random = Random::global();
    // A long stroke in one step throws up more dust.
    const float strokeSqr = (p1 - p0).lengthSquared();
    int dustChance = 10;
    if (strokeSqr > 100.0f)
    {
        // Beyond a stroke of 10 units the one-in-dustChance odds rise: a squared length of 200
        // gives int(10 - 5 * 0.5) = 7, and from 300 on it stays at 5, so the modulo below has no
        // zero divisor.
        dustChance = int(10.0f - 5.0f * std::min(1.0f, (strokeSqr - 100.0f) * 0.005f));
    }
    const bool particles = effects && mEffectParticles != nullptr;
    GameKit::forEachCellInCapsule(*mGrid, p0, p1, radius, [&](const GridCell& cell, const Vector2& c, const Vector2&) {
        const int m = mMaterialGrid->at(cell.mX, cell.mY).mMaterial;
        if (std::find(materials.begin(), materials.end(), m) == materials.end())
        {
            return;
        }
        if (std::find(cleared.begin(), cleared.end(), m) == cleared.end())
        {
            cleared.push_back(m);
        }
        _flagCellForRedraw(cell);
        if (m == MT_ICE)
        {
            // postUpdate picks its ice sparkles from this map, so a cell dug out must leave it or
            // it would go on sparkling.
            mFrozenCells.erase(cell);
        }
        else if (m == MT_ROCK)
        {
            if (random.next() % 14 < 1 && particles)
            {
                Vector2 away = c - p0;
                if (away.lengthSquared() > 1e-8f)
                {
                    away.normalise();
                }
                const float s = 3.0f + float(random.next() % 10001) * 0.00005f;
                const float life = 0.25f + float(random.next() % 10001) * 0.000075f;
                // The particle moves on from its previous position, so placing that one unit
                // beyond c sends the chip back towards p0.
                addDigParticle(*mEffectParticles, random, c, c + away, s, life, 13 + random.next() % 10);
            }
        }
        else if (m == MT_DIRT)
        {
            if (random.next() % dustChance < 1 && particles)
            {
                // Again an offset of the previous position: 0.045 to 0.075 below c, so the dust
                // starts upwards, with up to 0.1 sideways either way.
                const Vector2 drift(-0.1f + float(random.next() % 10001) * 0.00002f,
                                    -0.075f + float(random.next() % 10001) * 0.000003f);
                const float s = 2.0f + float(random.next() % 10001) * 0.00005f;
                const float life = 0.25f + float(random.next() % 10001) * 0.000075f;
                addDigParticle(*mEffectParticles, random, c, c + drift, s, life, random.next() % 13);
            }
        }
        _clearCell(cell);
    });

    if (effects)
    {
        if (!cleared.empty())
        {
            // Equal ends mean a finger just set down, which gets a single sound; a real stroke
            // keeps the digging loop running instead, resumed if it was paused.
            if (p0 == p1)
            {
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(0, 1.0f, 1.0f);
            }
            else if (mDigSound)
            {
                const int state = mDigSound->getState();
                if (state == SoundEffectInstance::Stopped)
                {
                    mDigSound->play(1.0f);
                }
                else if (state == SoundEffectInstance::Paused)
                {
                    mDigSound->resume();
                }
            }
            mIsDigging = true;
        }
        else if (mDigSound && mDigSound->getState() == SoundEffectInstance::Playing)
        {
            // The stroke found nothing to clear, so the loop is silenced until a later stroke
            // clears something again.
            mDigSound->pause();
        }
    }
    // Buried collectibles whose box meets the capsule's range learn how far
    // they are uncovered.
    const Kestovar::AABB range(Vector2(std::min(p0.x, p1.x) - radius, std::min(p0.y, p1.y) - radius),
                               Vector2(std::max(p0.x, p1.x) + radius, std::max(p0.y, p1.y) + radius));
    // Runs after the cells are cleared, so the check can see the new gaps, and also when effects
    // is false.
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* o = mObjects[i];
        if (o->mType == IOT_COLLECTIBLE && o->mAABB.mMin.x <= range.mMax.x && range.mMin.x <= o->mAABB.mMax.x &&
            o->mAABB.mMin.y <= range.mMax.y && range.mMin.y <= o->mAABB.mMax.y)
        {
            _collectibleIsRevealedCheck(o);
        }
    }
    return cleared;
}

} // namespace Zorrit
