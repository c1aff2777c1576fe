// The steps of the play screen's frame that belong to the level's end, the
// HUD animations, the bonus level's timer and the special goal-item
// sequence. The frame update (Screen_WaterTestLoop.cpp) calls each at its
// place in the frame; until a step is drawn up it does nothing.

#include "Screens/Screen_WaterTest.h"

namespace Ondrel
{

void Screen_WaterTest::_updateTitleCard(float dt)
{
    (void)dt;
}

bool Screen_WaterTest::_updateBonusLevel(float dt)
{
    (void)dt;
    return false;
}

void Screen_WaterTest::_updateLevelEnd(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_updateGoalIcons(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_updateCollectibleFlyIn(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_updateHints(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_updateHandHint(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_updateChallengeButton(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_updatePlatinumDuck(float dt)
{
    (void)dt;
}

void Screen_WaterTest::_goNextPlatinumDuckPS() {}

void Screen_WaterTest::_updatePlatinumDuckPS(float dt)
{
    (void)dt;
}

} // namespace Ondrel
