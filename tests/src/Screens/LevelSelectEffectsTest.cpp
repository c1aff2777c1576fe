// What the level select plays for what opened on a visit: the gifts of dated
// levels unwrapping one after another and the buttons growing out of them,
// and the bonus level rising out of the treasure chest.

#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_LevelSelect.h"
#include "World/GameConstants.h"

#include "Graphics/GUI/Widget_PushButton.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

class LevelSelectEffectsTest : public SelectTest
{
protected:
    Screen_LevelSelect* openPack(const std::string& pack)
    {
        GameSettings::currentLevelPackName = pack;
        GameSettings::currentLevelPackIndex = 0;
        open(ST_LevelSelect);
        return topAs<Screen_LevelSelect>();
    }

    Widget_PushButton* button(int row) const { return dynamic_cast<Widget_PushButton*>(widgetOf(10 + row)); }
};

TEST_F(LevelSelectEffectsTest, GiftsUnwrapOneAfterAnotherAndTheChainEndsWithEveryButtonGrownBack)
{
    // Three dated levels whose day has come, after an open one. The test's
    // sound manager has no track in the unwrap group, so each unwrap also
    // shows that an empty group is skipped rather than divided by.
    useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, Storyline) VALUES (1, 'LP_D', 1, 0);"
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, Type, StartDate) VALUES"
            " (100, 'D0', '/Levels/d_0', 'LP_D', 1, 0, NULL),"
            " (101, 'D1', '/Levels/d_1', 'LP_D', 0, 2, '2020-01-01'),"
            " (102, 'D2', '/Levels/d_2', 'LP_D', 0, 2, '2021-01-01'),"
            " (103, 'D3', '/Levels/d_3', 'LP_D', 0, 2, NULL);");
    auto* screen = openPack("LP_D");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getGiftCount(), 3u);
    const Vector2 full = button(0)->mBaseSize;
    for (int row = 1; row <= 3; ++row)
    {
        EXPECT_EQ(button(row)->mBaseSize, Vector2(0.0f, 0.0f)) << row;
    }

    // Nothing before the entry transition has finished and 0.25 s passed.
    run(0.5f);
    EXPECT_EQ(screen->getUnlockIndex(), -1);
    screen->notifyTransitionPhaseChange(4);
    run(0.2f);
    EXPECT_EQ(screen->getUnlockIndex(), -1);
    run(0.1f);
    EXPECT_EQ(screen->getUnlockIndex(), 0);
    EXPECT_GE(screen->liveParticles(), 6) << "the unwrap's burst";

    // Strictly one after another: a button stays shut until its own gift has
    // unwrapped.
    int lastIndex = 0;
    for (int i = 0; i < 600 && screen->getGiftCount() > 0; ++i)
    {
        frame();
        const int index = screen->getUnlockIndex();
        EXPECT_LE(index - lastIndex, 1);
        lastIndex = index;
        for (int row = index + 2; row <= 3; ++row)
        {
            EXPECT_EQ(button(row)->mBaseSize, Vector2(0.0f, 0.0f)) << row;
        }
    }
    EXPECT_EQ(screen->getGiftCount(), 0u) << "the chain ended and freed its gifts";
    EXPECT_EQ(lastIndex, 3);
    for (int row = 1; row <= 3; ++row)
    {
        EXPECT_NEAR(button(row)->mBaseSize.x, full.x, 0.01f) << row;
        EXPECT_NEAR(button(row)->mBaseSize.y, full.y, 0.01f) << row;
    }
}

TEST_F(LevelSelectEffectsTest, TheLostLevelsBonusRisesOutOfTheChestOnTheVisitItIsEarned)
{
    GameSettings::currentStoryline = OndrelConstants::ST_LOSTLEVELS;
    useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, Storyline) VALUES (201, 'LP_LOST', 1, 2);"
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, IsBonus) VALUES"
            " (100, 'L0', '/Levels/l_0', 'LP_LOST', 3, 1, 0),"
            " (190, 'L_BONUS', '/Levels/l_bonus', 'LP_LOST', 0, 0, 1);");
    auto* screen = openPack("LP_LOST");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mDb->scalar("SELECT Unlocked FROM LevelInfo WHERE Name='L_BONUS'"), "1");
    EXPECT_EQ(screen->getBonusButtonId(), 11);
    EXPECT_FALSE(shown(11)) << "inside the closed chest";
    EXPECT_GE(screen->liveParticles(), 20) << "the chest's bubbles";
    const Vector2 inside = widgetOf(3023)->getLocalPosition();
    const Vector2 place = widgetOf(3024)->getLocalPosition();
    // The lid's marker shows the button inside the chest; it then rises for
    // a second to its place.
    run(0.45f);
    EXPECT_TRUE(shown(11));
    run(1.2f);
    EXPECT_NEAR(widgetOf(11)->getLocalPosition().y, place.y, 0.01f);
    EXPECT_NE(inside.y, place.y);

    // A later visit finds the chest open and the button in place at once.
    clearScreens();
    screen = openPack("LP_LOST");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shown(11));
    EXPECT_NEAR(widgetOf(11)->getLocalPosition().y, place.y, 0.01f);
}

} // namespace
