// Every level the main game ships, left alone for a minute of game time and
// then dug at random for half a minute, from its own content: after every
// step each fluid particle is a finite number and no further outside the
// level than its length (where the world removes it), and no step takes
// more than a small multiple of the run's usual step (a watchdog for steps
// that grow with how far a particle has flown; the figures themselves are
// bench_soak's).

#include "SoakOndrel.h"

#include <gtest/gtest.h>

namespace
{

class SoakLevels : public ::testing::TestWithParam<std::string>
{
protected:
    SoakTest::SoakContent mContent{SOAK_CONTENT_DIR, SOAK_BUILT_CONTENT_DIR};
};

TEST_P(SoakLevels, StaysInPlayIdleAndWhileDug)
{
    SoakTest::expectLevelStaysInPlay(GetParam(), SoakTest::loadOndrelLevel,
                                     [](Ondrel::World& world) { return SoakTest::adapt(world); });
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoakLevels, ::testing::ValuesIn(SoakTest::levelsIn(SOAK_LEVELS_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
