// What the play screen's load stages and HUD read of the level's goals and
// objects.

#include "Screens/Screen_WaterTest.h"

#include "Interactive/InteractiveObject.h"
#include "Interactive/StarSeed.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"

namespace Ondrel
{

using namespace Kestovar;

int Screen_WaterTest::_goalCountOfKind(int kind) const
{
    // Without a world or game state there are no goals to count, so callers get 0 and need no null
    // checks of their own.
    return mWorld && mWorld->mGameState ? mWorld->mGameState->getNumSecondaryGoalsOfType(kind) : 0;
}

bool Screen_WaterTest::_hasStarSeeds() const
{
    return mWorld && !mWorld->mDucks.empty();
}

int Screen_WaterTest::_firstStarSeedKind() const
{
    // The emptiness check has to come first, because front() on an empty list is undefined.
    return _hasStarSeeds() ? mWorld->mDucks.front()->mStarType : 0;
}

// One STAR_BABY seed anywhere in the list decides the kind for the whole level. Without one the
// first seed's kind stands for all, so a mixed level reports whatever comes first in mDucks.
int Screen_WaterTest::_starSeedKindOfLevel() const
{
    if (!_hasStarSeeds())
    {
        return 0;
    }
    for (const StarSeed* seed : mWorld->mDucks)
    {
        if (seed->mStarType == StarSeed::STAR_BABY)
        {
            return StarSeed::STAR_BABY;
        }
    }
    return mWorld->mDucks.front()->mStarType;
}

bool Screen_WaterTest::_levelHasCollectible() const
{
    if (!mWorld)
    {
        return false;
    }
    for (const InteractiveObject* object : mWorld->mObjects)
    {
        if (object->mType == IOT_COLLECTIBLE)
        {
            return true;
        }
    }
    return false;
}

// Positions come in mDucks order, as they are at the time of the call. Without a world the list is
// empty.
std::vector<Vector2> Screen_WaterTest::_starSeedPositions() const
{
    std::vector<Vector2> positions;
    if (mWorld)
    {
        for (const StarSeed* seed : mWorld->mDucks)
        {
            positions.push_back(seed->getWorldPosition());
        }
    }
    return positions;
}

bool Screen_WaterTest::_isLevelWon() const
{
    return mWorld && mWorld->mGameState && mWorld->mGameState->isGameWon();
}

// The position is written only when the result is true. On false the caller's variable keeps its
// old value, so the result has to be checked first.
bool Screen_WaterTest::_actorPosition(const SkeletonActor* actor, Vector2& position)
{
    if (actor == nullptr || actor->getSkeleton() == nullptr)
    {
        return false;
    }
    position = actor->getSkeleton()->getWorldPosition();
    return true;
}

} // namespace Ondrel
