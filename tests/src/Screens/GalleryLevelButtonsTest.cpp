// The galleries' own level buttons, tapped on the shipped layouts with the
// shipped rows of their levels: the collectibles' three (one of them under
// the content's last line), the challenges' laser, which also reports its
// achievement, and the food pyramid's pantry. Each tap starts its level as a
// secret level.

#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

class GalleryLevelButtonsTest : public Testing::GalleryTest
{
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        // The secret pack and the galleries' levels as the game ships them.
        ASSERT_TRUE(sql(std::string("ATTACH DATABASE '") + ONDREL_SHIPPED_DB +
                        "' AS shipped;"
                        "INSERT INTO LevelPackInfo SELECT * FROM shipped.LevelPackInfo WHERE PackName = 'LP_SECRET';"
                        "INSERT INTO LevelInfo SELECT * FROM shipped.LevelInfo WHERE Filename IN ('/Levels/waterslide',"
                        " '/Levels/LN_GOOD_MORNING', '/Levels/UPS_AND_DOWNS', '/Levels/mining_lazer',"
                        " '/Levels/S3_PANTRY_LEVEL');"
                        "DETACH DATABASE shipped;"));
    }
};

TEST_F(GalleryLevelButtonsTest, EachButtonStartsItsLevel)
{
    const struct Case
    {
        unsigned int screen;
        int scroller;
        int button;
        const char* file;
        const char* name;
        bool laserReport;
    } cases[] = {
        {ST_Collectibles, 401, 296, "/Levels/waterslide", "LN_WATERSLIDE", false},
        {ST_Collectibles, 401, 297, "/Levels/LN_GOOD_MORNING", "LN_GOOD_MORNING", false},
        {ST_Collectibles, 401, 298, "/Levels/UPS_AND_DOWNS", "LN_UPS_AND_DOWNS", false},
        {ST_Challenges, 5001, 11, "/Levels/mining_lazer", "LN_MINING_LASER", true},
        {ST_FoodPyramid, 2001, 299, "/Levels/S3_PANTRY_LEVEL", "LN_PANTRY", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        clearScreens();
        mLog.clear();
        GameSettings::currentLevelName.clear();
        GameSettings::currentLevelPackName.clear();
        open(c.screen);
        // New finds hold every tap until they have bounced in.
        run(4.0f);
        const Widget* button = widget(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->mVisible);
        EXPECT_TRUE(button->mEnabled);
        auto* scroller = dynamic_cast<Widget_ScrollableGroup*>(widget(c.scroller));
        ASSERT_NE(scroller, nullptr);
        scroller->snapTo(c.button);
        frame();
        ASSERT_EQ(queuedPush(ST_WaterTest), nullptr);
        tap(button);

        const PropertyList* play = queuedPush(ST_WaterTest);
        ASSERT_NE(play, nullptr) << "the tap started no level";
        EXPECT_EQ((*play)["Level"].asString(), std::string(c.file) + ".png");
        EXPECT_EQ(GameSettings::currentLevelName, c.name);
        EXPECT_EQ(GameSettings::currentLevelPackName, "LP_SECRET");
        EXPECT_TRUE(GameSettings::currentLevelIsSecret);
        EXPECT_EQ(GameSettings::currentLevelChallengeID, -1);
        EXPECT_EQ(reportsOf("ACH_MINING_LASER"), c.laserReport ? 1 : 0);
    }
    EXPECT_EQ(scalar("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_MINING_LASER'"), "100.0");
}

// The button under the collectibles' last line stands below every line and
// inside the content the gallery scrolls.
TEST_F(GalleryLevelButtonsTest, TheCollectiblesLowerButtonStandsUnderTheLastLine)
{
    open(ST_Collectibles);
    const Widget* lower = widget(297);
    const auto* content = dynamic_cast<const Widget_Group*>(widget(400));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(content, nullptr);
    const float y = lower->getWorldPosition().y;
    for (int id : {119, 59})
    {
        EXPECT_GT(y - 0.5f * lower->getSize().y, widget(id)->getWorldPosition().y) << id;
    }
    EXPECT_LE(y + 0.5f * lower->getSize().y, content->getWorldPosition().y + 0.5f * content->getSize().y + 0.5f);
}

} // namespace
