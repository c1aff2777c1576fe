// The main game's soak in figures (tests/levels/SoakBenchmark.h): each
// shipped level, from its own content, a minute of game time idle and half a
// minute dug at random, as `ctest -L soak` runs it. Run with
// --benchmark_filter=<level> for one level.
//
// Goal: no level's worst step more than a few times its median; a step's
// time never grows with how far a particle has flown.

#include "levels/SoakBenchmark.h"
#include "levels/SoakOndrel.h"

namespace
{

const SoakTest::SoakBenchmarks sLevels("BM_Soak", "/Levels", SoakTest::loadOndrelLevel,
                                       [](Ondrel::World& world) { return SoakTest::adapt(world); });

} // namespace
