// Material editing after the level image was read: the finger's capsule
// clear (and the explosions' wider ones), dried fluid plopped onto the grid,
// object shapes imprinted into it, an algae hider's area, the exposure of
// buried collectibles and the goal room's position.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "World/WorldEffectParticles.h"

#include "GameKit/TerrainCapsule.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Random;
using Kestovar::SoundEffectInstance;
using Kestovar::Vector2;

namespace
{

// Starts a looping sound that is stopped, resumes one that is paused.
void startOrResume(const Kestovar::SharedPtr<SoundEffectInstance>& sound)
{
    // A sound that is already playing is left untouched, so this can be called on every step of a
    // stroke without restarting the loop.
    if (!sound)
    {
        return;
    }
    const int state = sound->getState();
    if (state == SoundEffectInstance::Stopped)
    {
        sound->play(1.0f);
    }
    else if (state == SoundEffectInstance::Paused)
    {
        sound->resume();
    }
}

void pauseIfPlaying(const Kestovar::SharedPtr<SoundEffectInstance>& sound)
{
    if (sound && sound->getState() == SoundEffectInstance::Playing)
    {
        sound->pause();
    }
}

} // namespace

const std::vector<MaterialType>& World::_clearMaterialInCapsule(const Vector2& a, const Vector2& b)
{
    // The finger's stroke is the general clear with the touch radius and the diggable materials,
    // with effects and sounds switched on.
    return _clearMaterialInCapsule(a, b, TOUCH_RADIUS, mDiggableMaterials, false, true, true);
}

const std::vector<MaterialType>& World::_clearMaterialInCapsule(const Vector2& a, const Vector2& b, float radius,
                                                                const std::vector<int>& materials, bool, bool effects,
                                                                bool sounds, bool snap)
{
    // Without snapping, or without a grid to snap to, the points go on unchanged. The full
    // overload deals with the missing grid.
    if (!snap || !mGrid)
    {
        return _clearMaterialInCapsule(a, b, radius, materials, false, effects, sounds);
    }
    // The nearest cell corners.
    const Vector2 half = _halfStep();
    // Moving by half a step, taking the cell's position and moving back rounds to a corner. With
    // cells one unit wide, centred on 0.5, 1.5 and so on, and a half step of 0.5, x = 1.7 becomes
    // 2.2, falls in the cell at 2.5 and ends at 2.0.
    const Vector2 snappedA = mGrid->getCellPos(mGrid->getCellForPos(a + half)) - half;
    const Vector2 snappedB = mGrid->getCellPos(mGrid->getCellForPos(b + half)) - half;
    return _clearMaterialInCapsule(snappedA, snappedB, radius, materials, false, effects, sounds);
}

// The other two overloads end here. The returned reference is to mClearedMaterials, which the next
// call empties, so a caller that needs the list longer has to copy it.
const std::vector<MaterialType>& World::_clearMaterialInCapsule(const Vector2& a, const Vector2& b, float radius,
                                                                const std::vector<int>& materials, bool, bool effects,
                                                                bool sounds)
{
    // This comes before the grid check so that a call without a grid returns an empty list and not
    // the previous result.
    mClearedMaterials.clear();
    if (!mGrid)
    {
        return mClearedMaterials;
    }
    Random& random = Random::global();
    // Fewer crumbs for a fast finger.
    int crumbChance = 10;
    // Strokes up to 10 units long leave the value at 10. A squared length of 200 gives q = 0.5 and
    // int(7.5) = 7, and from 300 on it stays at 5.
    const float q = ((a - b).lengthSquared() - 100.0f) * 0.005f;
    if (q > 0.0f)
    {
        crumbChance = int(10.0f - 5.0f * std::min(q, 1.0f));
    }

    bool rockHit = false;
    const Kestovar::AABB box = GameKit::forEachCellInCapsule(
        *mGrid, a, b, radius, [&](const GridCell& cell, const Vector2& p, const Vector2& axisPoint) {
            // The material is read into a local first, since _clearCell at the end of this lambda
            // sets the cell to empty.
            const int m = mMaterialInfo->at(cell.mX, cell.mY).mMaterial;
            if (std::find(materials.begin(), materials.end(), m) == materials.end())
            {
                return;
            }
            // Each material is listed once, in the order in which it was first met.
            if (std::find(mClearedMaterials.begin(), mClearedMaterials.end(), MaterialType(m)) ==
                mClearedMaterials.end())
            {
                mClearedMaterials.push_back(MaterialType(m));
            }
            // The draw succeeds for one value in crumbChance, so 10 means a chance of one in ten
            // and 5 a chance of one in five.
            if (m == MT_DIRT && effects && mEffectParticles && random.below(crumbChance) < 1)
            {
                // A crumb of soil thrown up and out of the way.
                const float mx = random.range(-0.15f, 0.15f);
                const float my = random.range(0.05f, 0.3f);
                const float angle = float(random.below(360));
                const float size = random.range(0.75f, 1.5f);
                const float lifetime = random.range(0.25f, 0.6f);
                const float spin = random.range(-8.0f, 8.0f);
                const int frame = random.below(17);
                WorldEffects::addEffect(*mEffectParticles, p, p - Vector2(mx, my), angle, Vector2::One * size, lifetime,
                                        spin, frame, 0.5f);
            }
            else if (m == MT_ROCK || m == MT_ROCK_HILIGHT || m == MT_ROCK_SHADOW)
            {
                // Set even when effects are off or no chip is drawn, because the choice of sound
                // below depends on it.
                rockHit = true;
                if (effects && mEffectParticles && random.below(14) < 1)
                {
                    // A chip flying away from the capsule's axis.
                    Vector2 away = p - axisPoint;
                    // A cell on the axis itself has no direction to normalise. Its vector stays
                    // close to zero, and the chip is left with little more than the lift.
                    if (away.lengthSquared() > 1e-8f)
                    {
                        away.normalise();
                    }
                    const Vector2 at = p + away;
                    const float speed = random.range(0.1f, 0.35f);
                    const float lift = random.range(0.0f, 0.2f);
                    const Vector2 motion = away * speed + Vector2(0.0f, lift);
                    const float angle = float(random.below(360));
                    const float size = random.range(1.0f, 2.0f);
                    const float lifetime = random.range(0.4f, 0.8f);
                    const float spin = random.range(-10.0f, 10.0f);
                    // Chip frames begin at 17, right after the range drawn for the crumbs.
                    const int frame = 17 + random.below(6);
                    WorldEffects::addEffect(*mEffectParticles, at, at - motion, angle, Vector2::One * size, lifetime,
                                            spin, frame, 0.5f);
                }
            }
            // Going through _clearCell also removes algae and coal dots and flags the block for
            // redraw.
            _clearCell(cell);
        });
    // Without a valid box there is no area to test, so the looping sounds stay as they are and no
    // collectible is checked.
    if (box.mValid != 1)
    {
        return mClearedMaterials;
    }

    if (sounds && effects)
    {
        // Soil alone plays a single sound for a tap, where both ends are equal, and the loop for a
        // stroke. Once rock is hit the digging loop is neither started nor paused here.
        if (!mClearedMaterials.empty() && !rockHit)
        {
            if (a == b)
            {
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(0, 1.0f, 1.0f);
            }
            else
            {
                startOrResume(mDigLoopSound);
            }
            mDigStarted = true;
        }
        else if (mClearedMaterials.empty())
        {
            // A stroke that cleared nothing silences the digging loop.
            pauseIfPlaying(mDigLoopSound);
        }
        if (rockHit)
        {
            // Each hit on rock sets the timer back to the full 0.25.
            mRockScrapeTimer = 0.25f;
            startOrResume(mRockScrapeSound);
        }
    }

    // Buried collectibles learn how far they are uncovered.
    for (InteractiveObject* object : mObjects)
    {
        // This runs after all cells are cleared, so the check counts the finished hole. The box
        // limits it to objects near the stroke.
        if (object->mType == IOT_COLLECTIBLE && object->mBounds.intersects(box))
        {
            _collectibleIsRevealedCheck(object);
        }
    }
    return mClearedMaterials;
}

// Fills the empty cells of the 3x3 square around (x, y), then those of the surrounding ring that
// have material just beyond them. This closes gaps one cell wide between the new patch and the
// terrain.
void World::_plopOntoGrid3x3(MaterialType material, int x, int y)
{
    if (!mGrid)
    {
        return;
    }
    const int columns = mGrid->mCellsX;
    const int rows = mGrid->mCellsY;
    const auto empty = [&](int cx, int cy) {
        return isInsideGrid(cx, cy) && mMaterialInfo->at(cx, cy).mMaterial == MT_EMPTY;
    };
    // A position outside the grid counts as neither empty nor solid, so the border never supports
    // a fill.
    const auto solid = [&](int cx, int cy) { return isInsideGrid(cx, cy) && !empty(cx, cy); };
    const auto fill = [&](int cx, int cy) {
        mMaterialInfo->at(cx, cy).mMaterial = material;
        _flagCellForRedraw(GridCell{cx, cy});
    };
    // Fills (cx, cy) when it is empty and one of its supports is not.
    const auto fillSupported = [&](int cx, int cy, int sx1, int sy1, int sx2 = -1, int sy2 = -1) {
        // A negative sx2 means that there is no second support.
        if (empty(cx, cy) && (solid(sx1, sy1) || (sx2 >= 0 && solid(sx2, sy2))))
        {
            fill(cx, cy);
        }
    };

    for (int cx = std::max(0, x - 1); cx <= std::min(columns - 1, x + 1); ++cx)
    {
        for (int cy = std::max(0, y - 1); cy <= std::min(rows - 1, y + 1); ++cy)
        {
            if (empty(cx, cy))
            {
                fill(cx, cy);
            }
        }
    }

    // These guards keep the supports three cells away inside the grid. With 10 rows, y may be at
    // most 6 for down, as y + 3 is then the last row, 9.
    const bool up = y > 2;
    const bool down = y < rows - 3;
    const bool left = x > 2;
    const bool right = x < columns - 3;
    if (up)
    {
        fillSupported(x, y - 2, x, y - 3);
    }
    if (down)
    {
        fillSupported(x, y + 2, x, y + 3);
    }
    if (left)
    {
        fillSupported(x - 2, y, x - 3, y);
    }
    if (right)
    {
        fillSupported(x + 2, y, x + 3, y);
    }
    if (left && up)
    {
        fillSupported(x - 2, y - 1, x - 3, y - 1);
        // A corner of the ring may rest on either of two neighbours. All supports lie outside the
        // 5x5 area, so cells filled by this call never support one another and the order of the
        // fills does not matter.
        fillSupported(x - 2, y - 2, x - 3, y - 2, x - 2, y - 3);
        fillSupported(x - 1, y - 2, x - 1, y - 3);
    }
    if (right && up)
    {
        fillSupported(x + 2, y - 1, x + 3, y - 1);
        fillSupported(x + 2, y - 2, x + 3, y - 2, x + 2, y - 3);
        fillSupported(x + 1, y - 2, x + 1, y - 3);
    }
    if (right && down)
    {
        fillSupported(x + 2, y + 1, x + 3, y + 1);
        fillSupported(x + 2, y + 2, x + 3, y + 2, x + 2, y + 3);
        fillSupported(x + 1, y + 2, x + 1, y + 3);
    }
    if (left && down)
    {
        fillSupported(x - 2, y + 1, x - 3, y + 1);
        fillSupported(x - 2, y + 2, x - 3, y + 2, x - 2, y + 3);
        fillSupported(x - 1, y + 2, x - 1, y + 3);
    }
}

void World::_fillMaterialGridUsingObjectShape(InteractiveObject* object, MaterialType material, bool overwrite)
{
    if (!mGrid || object == nullptr || !object->mBounds.mValid)
    {
        return;
    }
    // Rows from the bottom of the box upward, columns left to right.
    const GridCell low = mGrid->getCellForPos(object->mBounds.mMin);
    const GridCell high = mGrid->getCellForPos(object->mBounds.mMax);
    // Row numbers grow downward while world y grows upward, so the box's minimum has the larger
    // row and the loop counts down.
    for (int y = low.mY; y >= high.mY; --y)
    {
        for (int x = low.mX; x <= high.mX; ++x)
        {
            MaterialInfo& info = mMaterialInfo->at(x, y);
            // Only cells whose position lies inside the object's shape are changed, and occupied
            // ones only with overwrite.
            if ((info.mMaterial != MT_EMPTY && !overwrite) || !object->contains(mGrid->getCellPos(GridCell{x, y})))
            {
                continue;
            }
            // The cell may have been algae or coal, and its decoration must not outlast that
            // material.
            mAlgaeDots.erase(GridCell{x, y});
            mCoalDots.erase(GridCell{x, y});
            info.mMaterial = material;
            info.mContactCount = 0;
        }
    }
}

// Works in two passes: first the empty cells inside the hider's shape, then the nearest empty
// cells around its centre until the hider's count is reached.
void World::_addAlgaeHiderAlgaeDots(InteractiveObject* hider)
{
    if (!mGrid || hider == nullptr || !hider->mBounds.mValid)
    {
        return;
    }
    const auto makeAlgae = [&](const GridCell& cell) {
        MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
        info.mMaterial = MT_ALGAE;
        info.mContactCount = 0;
        _addAlgaeDot(cell);
    };
    int count = 0;
    const GridCell low = mGrid->getCellForPos(hider->mBounds.mMin);
    const GridCell high = mGrid->getCellForPos(hider->mBounds.mMax);
    for (int y = low.mY; y >= high.mY; --y)
    {
        for (int x = low.mX; x <= high.mX; ++x)
        {
            const GridCell cell{x, y};
            if (mMaterialInfo->at(x, y).mMaterial != MT_EMPTY || !hider->contains(mGrid->getCellPos(cell)))
            {
                continue;
            }
            // The hider is asked before the cell is changed, so a refused cell stays empty.
            if (!hider->addAlgae(cell))
            {
                break; // the rest of this row stays as it is
            }
            makeAlgae(cell);
            ++count;
        }
    }
    const GridCell centre = mGrid->getCellForPos(hider->mBounds.getCenter());
    // Every cell found here becomes algae before the next search, so the same one is not found
    // again. The loop ends early when the search hands back the centre or the hider refuses a
    // cell.
    while (count < hider->getAlgaeCount())
    {
        const GridCell cell = _getClosestGridCell(centre, 20, MT_EMPTY);
        if (cell == centre || !hider->addAlgae(cell))
        {
            break;
        }
        makeAlgae(cell);
        ++count;
    }
}

void World::_collectibleIsRevealedCheck(InteractiveObject* collectible)
{
    if (!mGrid || collectible == nullptr)
    {
        return;
    }
    const Kestovar::AABB& bounds = collectible->mBounds;
    // The smallest x with the largest y is the top left corner, so rows and columns both count
    // upward from here.
    const GridCell topLeft = mGrid->getCellForPos(Vector2(bounds.mMin.x, bounds.mMax.y));
    const GridCell bottomRight = mGrid->getCellForPos(Vector2(bounds.mMax.x, bounds.mMin.y));
    int inside = 0;
    int open = 0;
    for (int y = topLeft.mY; y <= bottomRight.mY; ++y)
    {
        for (int x = topLeft.mX; x <= bottomRight.mX; ++x)
        {
            if (!collectible->contains(mGrid->getCellPos(GridCell{x, y})))
            {
                continue;
            }
            ++inside;
            // Only empty cells count as open; algae and coal still cover the collectible.
            if (mMaterialInfo->at(x, y).mMaterial == MT_EMPTY)
            {
                ++open;
            }
        }
    }
    // With 12 cells inside, 12 open ones give 2, 5 give 1 and none gives 0. If no cell lies
    // inside, both counts are 0 and the result is 2.
    collectible->setExposed(open == inside ? 2 : (open > 0 ? 1 : 0));
}

// The position is the anchor for the spout and the character, which are placed at fixed offsets
// from it and so have to move along.
void World::setRoomPosition(const Vector2& position)
{
    mRoomPosition = position;
    for (InteractiveObject* object : mObjects)
    {
        // Building a string compares the names by their text and not by pointer. The loop does not
        // stop at a match, so every object of that name is moved.
        if (std::string(object->getName()) == "TOBBEL_SPOUT")
        {
            object->setLocalPosition(mRoomPosition + TOBBEL_SPOUT_OFFSET);
        }
    }
    if (mCharacter != nullptr)
    {
        mCharacter->setPosition(mRoomPosition + TOBBEL_OFFSET);
    }
}

} // namespace Ondrel
