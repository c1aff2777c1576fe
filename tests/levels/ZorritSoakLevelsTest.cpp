// Every level the sibling game ships, left alone for a minute of game time
// and then dug at random for half a minute, from its own content: after
// every step each fluid particle is a finite number and no further outside
// the level than its length (where the world removes it), and no step takes
// more than a small multiple of the run's usual step (a watchdog for steps
// that grow with how far a particle has flown; the figures themselves are
// bench_zorrit_soak's).

#include "SoakZorrit.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"

#include <gtest/gtest.h>

namespace
{

class ZorritSoakLevels : public ::testing::TestWithParam<std::string>
{
protected:
    // The hero outlives the levels.
    void TearDown() override
    {
        Kestovar::CharacterManager::getInstancePtr()->removeSkeletonActorWithID(Zorrit::World::HERO_ACTOR);
    }

    SoakTest::SoakContent mContent{SOAK_CONTENT_DIR, SOAK_BUILT_CONTENT_DIR};
};

TEST_P(ZorritSoakLevels, StaysInPlayIdleAndWhileDug)
{
    SoakTest::expectLevelStaysInPlay(GetParam(), SoakTest::loadZorritLevel,
                                     [](Zorrit::World& world) { return SoakTest::adapt(world); });
}

INSTANTIATE_TEST_SUITE_P(Shipped, ZorritSoakLevels, ::testing::ValuesIn(SoakTest::levelsIn(SOAK_LEVELS_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
