// The sibling hub on its shipped layout and the fixture database: tiles from
// HubInfo rows with counters from stored SQL (a hostile statement changes
// nothing), the second line's room, the storyline rules, scrolling and
// snapping, the demo tile, the messages the hub does not know, the rating
// prompt, and a read-back of a tile.

#include "ZorritMenuFixture.h"

#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_Hub.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Messages/BroadcastManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_Hub;

namespace ZorritHubTest
{
namespace
{

// ID, storyline, title, line 1, line 2, star glyph, item glyph, star SQL 1 and
// 2, item SQL 1 and 2, alert text.
std::string hubRow(int id, int storyline, const std::string& title, const std::string& line1, const std::string& line2,
                   const std::string& star, const std::string& item, const std::string& starSQL1,
                   const std::string& starSQL2, const std::string& itemSQL1, const std::string& itemSQL2,
                   const std::string& alert)
{
    auto q = [](const std::string& s) {
        std::string out = "'";
        for (char c : s)
        {
            out += c == '\'' ? std::string("''") : std::string(1, c);
        }
        return out + "'";
    };
    return "INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1,"
           " TextLine2, StarCharacter, ItemCharacter, StarSQL1, StarSQL2, ItemSQL1, ItemSQL2, TextButton,"
           " AlertText) VALUES (" +
           std::to_string(id) + ", " + std::to_string(storyline) + ", " + q(title) +
           ", 'hub_main.png', 'hub_frame.png', '10 20 30', " + q(line1) + ", " + q(line2) + ", " + q(star) + ", " +
           q(item) + ", " + q(starSQL1) + ", " + q(starSQL2) + ", " + q(itemSQL1) + ", " + q(itemSQL2) +
           ", 'HUB_PLAY', " + q(alert) + ");";
}

class Hub : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        addTexts("L1\tLine one\nL2\t%d levels here\nHUB_PLAY\tPlay\nNEWS\tSomething new\n");
        ASSERT_TRUE(mDb.exec("DELETE FROM HubInfo"));
    }
    Screen_Hub* openHub()
    {
        restart();
        mMessages->sent.clear();
        return open<Screen_Hub>(Zorrit::SID_Hub);
    }
    static void send(int id, PropertyList properties)
    {
        Message message(16, id);
        message.mProperties = properties;
        BroadcastManager::getInstancePtr()->messageTx(message);
    }
    int lastToken(int id) const
    {
        const auto sent = mMessages->withId(id);
        return sent.empty() ? 0 : sent.back().properties["Token"].asInt();
    }
    Vector2 templatePosition(int id, int index) const
    {
        const Widget* templ = widgetOf(id);
        const Widget* tileWidget = widgetOf(Screen_Hub::T_PLAY);
        const Widget* title = widgetOf(Screen_Hub::T_TITLE);
        const float step = (tileWidget->getWorldPosition().y - title->getWorldPosition().y +
                            (tileWidget->getSize().y + title->getSize().y) * 0.5f) *
                           1.05f;
        return templ->getLocalPosition() + Vector2(0.0f, step * static_cast<float>(index));
    }
};

TEST_F(Hub, RowsBuildTilesWithCountersFromStoredSqlAndAHostileRowChangesNothing)
{
    ASSERT_TRUE(mDb.exec(hubRow(1, 1000, "hub_title.png", "L1", "L2", "*", "#", "SELECT 7",
                                "SELECT COUNT(*) FROM LevelInfo", "SELECT COUNT(*) FROM CollectibleInfo", "", "NEWS")));
    ASSERT_TRUE(mDb.exec(hubRow(2, 7, "", "", "L2", "", "", "", "", "", "", "")));
    ASSERT_TRUE(mDb.exec(hubRow(3, 5, "hub_title.png", "L1", "", "*", "#", "SELECT Stars FROM LevelInfo WHERE ID=-5",
                                "SELECT 3", "UPDATE LevelInfo SET Stars=0", "SELECT 4", "")));
    const std::string starsBefore = mDb.scalar("SELECT SUM(Stars) FROM LevelInfo");
    Screen_Hub* hub = openHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->getButtonInfo().size(), 3u);
    EXPECT_EQ(hub->getButtonInfo().at(1).alertText, "NEWS");

    // Ids are template + row ID; an empty title makes no title.
    for (int id : {1001, 1101, 1801, 1901, 2001, 1002, 1102, 1802, 2002, 1903, 2003})
    {
        EXPECT_NE(widgetOf(id), nullptr) << id;
    }
    EXPECT_EQ(widgetOf(1902), nullptr);
    // Only row 1 has an alert button.
    EXPECT_NE(widgetOf(2301), nullptr);
    EXPECT_EQ(widgetOf(2302), nullptr);
    EXPECT_FALSE(shown(Screen_Hub::T_MAIN));
    EXPECT_FALSE(shown(Screen_Hub::W_DEBUG));

    // Row 1: stored counters; an empty second item query gives -1.
    ASSERT_NE(labelOf(1401), nullptr);
    EXPECT_EQ(labelOf(1401)->getText(), "7/" + mDb.scalar("SELECT COUNT(*) FROM LevelInfo"));
    ASSERT_NE(labelOf(1601), nullptr);
    EXPECT_EQ(labelOf(1601)->getText(), mDb.scalar("SELECT COUNT(*) FROM CollectibleInfo") + "/-1");
    EXPECT_EQ(labelOf(1501)->getText(), "*");
    EXPECT_EQ(labelOf(1201)->mTextColor, Color(10, 20, 30, 255));
    EXPECT_EQ(labelOf(1401)->mTextColor, Color(10, 20, 30, 255));

    // Row 2: only the second line; it stays in place and grows by 1.5.
    ASSERT_NE(labelOf(1302), nullptr);
    EXPECT_EQ(labelOf(1202), nullptr);
    EXPECT_NEAR(labelOf(1302)->getLocalScale().y, 2.5f, 1e-4f);
    EXPECT_NEAR(labelOf(1302)->getLocalPosition().y, templatePosition(Screen_Hub::T_LINE_2, 1).y, 0.01f);
    EXPECT_NE(labelOf(1302)->getText().find("levels here"), std::string::npos);

    // Row 3: the hostile item query counts as no row, so no item counter;
    // the lone star counter moves to the middle; its first part is empty.
    EXPECT_EQ(mDb.scalar("SELECT SUM(Stars) FROM LevelInfo"), starsBefore);
    EXPECT_EQ(widgetOf(1603), nullptr);
    EXPECT_EQ(widgetOf(1703), nullptr);
    ASSERT_NE(labelOf(1403), nullptr);
    EXPECT_EQ(labelOf(1403)->getText(), "/3");
    const float middle = (widgetOf(Screen_Hub::T_STAR_COUNT)->getLocalPosition().x +
                          widgetOf(Screen_Hub::T_ITEM_COUNT)->getLocalPosition().x) *
                         0.5f;
    EXPECT_NEAR(labelOf(1403)->getLocalPosition().x, middle, 0.01f);
    // First line and no counters on row 3 would move line 2; row 3 has no
    // second line, row 1 has both and counters: its line stays.
    EXPECT_NEAR(labelOf(1301)->getLocalPosition().y, templatePosition(Screen_Hub::T_LINE_2, 0).y, 0.01f);

    // Read back: the first tile's picture (sky blue) shows on layer 1.
    const Vector2 at = widgetOf(1001)->getWorldPosition();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    hub->draw(1);
    const Testing::Rgba pixel = readSurface().atFromTop(static_cast<int>(at.x), static_cast<int>(at.y) - 20);
    EXPECT_GT(pixel.b, pixel.r) << "the tile's sky";
}

TEST_F(Hub, StorylineRulesScrollingAndTheDemoTile)
{
    ASSERT_TRUE(mDb.exec(hubRow(1, 1000, "", "L1", "", "", "", "", "", "", "", "NEWS")));
    ASSERT_TRUE(mDb.exec(hubRow(2, 7, "", "L1", "", "", "", "", "", "", "", "")));
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET Stars=0"));

    // Two tiles do not scroll.
    Screen_Hub* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(widgetOf(Screen_Hub::W_SCROLLER)->mEnabled);
    // Without a star in storyline 1000 only the other storylines' play
    // buttons are disabled.
    EXPECT_TRUE(widgetOf(2001)->mEnabled);
    EXPECT_FALSE(widgetOf(2002)->mEnabled);

    ASSERT_TRUE(mDb.exec(hubRow(80, -1, "", "L1", "", "", "", "", "", "", "", "NEWS")));
    ASSERT_TRUE(mDb.exec(hubRow(3, 7, "", "L1", "", "", "", "", "", "", "", "")));
    const struct
    {
        int storyline;
        bool atTop;
    } snaps[] = {{1000, true}, {7, false}, {42, true}};
    float topOffset = 0.0f;
    for (const auto& c : snaps)
    {
        GameSettings::currentStoryline = c.storyline;
        hub = openHub();
        ASSERT_NE(hub, nullptr);
        auto* scroller = dynamic_cast<Widget_ScrollableGroup*>(widgetOf(Screen_Hub::W_SCROLLER));
        ASSERT_NE(scroller, nullptr);
        EXPECT_TRUE(scroller->mEnabled) << "four tiles scroll";
        if (c.storyline == 1000)
        {
            topOffset = scroller->mOffset.y;
        }
        EXPECT_EQ(scroller->mOffset.y == topOffset, c.atTop) << c.storyline;
    }

    // The demo tile asks for the main game and opens no door; its alert
    // stays.
    GameSettings::currentStoryline = 1000;
    hub = openHub();
    ASSERT_NE(hub, nullptr);
    hub->handleEvent(1080, Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ(mMessages->withId(546).size(), 1u);
    EXPECT_FALSE(hub->isDoorOpening());
    EXPECT_EQ(mDb.scalar("SELECT AlertText FROM HubInfo WHERE ID=80"), "NEWS");
    // An answer without the hub's token does nothing.
    PropertyList exists;
    exists.setValueForKey("exists", Property(1));
    send(547, exists);
    frame();
    EXPECT_EQ(top(), hub);

    // The storyline-1000 tile clears its alert, opens the door and, with no
    // star yet, plays the first pack instead of the world select.
    hub->handleEvent(1001, Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(hub->isDoorOpening());
    EXPECT_EQ(mDb.scalar("SELECT AlertText FROM HubInfo WHERE ID=1"), "");
    hub->handleEvent(1002, Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ(GameSettings::currentStoryline, 1000) << "events wait while the door opens";
    run(3.0f);
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_ONE");
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_WorldSelect), nullptr);
}

TEST_F(Hub, UnknownMessagesResetTheStorylineAndTheRatePromptWaitsForItsOwnAnswer)
{
    ASSERT_TRUE(mDb.exec(hubRow(1, 1000, "", "L1", "", "", "", "", "", "", "", "")));
    ASSERT_TRUE(mDb.exec("UPDATE PlayerData SET EventValue=1 WHERE EventName='RateMePromptEligible'"));
    ASSERT_TRUE(mDb.exec("UPDATE PlayerData SET EventValue=12 WHERE EventName='RateMePromptNumToPrompt'"));
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET TimesFinished=0"));
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET TimesFinished=15 WHERE Name='A1'"));
    Screen_Hub* hub = openHub();
    ASSERT_NE(hub, nullptr);

    GameSettings::currentStoryline = 7;
    Message other(16, 598);
    EXPECT_FALSE(hub->messageRx(other));
    EXPECT_EQ(GameSettings::currentStoryline, 1000);

    ASSERT_EQ(mMessages->withId(530).size(), 1u);
    PropertyList foreign;
    foreign.setValueForKey("IsConnected", Property(1));
    send(531, foreign);
    frame();
    EXPECT_EQ(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"), "12");

    PropertyList answer = foreign;
    answer.setValueForKey("Token", Property(lastToken(530)));
    send(531, answer);
    frame();
    EXPECT_EQ(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"), "25");
    auto* dialogue = dynamic_cast<Zorrit::Screen_Dialogue*>(top());
    ASSERT_NE(dialogue, nullptr);
    // A yes without the prompt's token does nothing; the player's yes opens
    // the store page.
    PropertyList yes;
    yes.setValueForKey("ID", Property(4));
    send(514, yes);
    EXPECT_TRUE(mMessages->withId(529).empty());
    EXPECT_EQ(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "1");
    Widget::WidgetActionRet result;
    dialogue->handleEvent(300, result, nullptr);
    run(1.5f);
    const auto urls = mMessages->withId(529);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].properties["URLName"].asInt(), 3);
    EXPECT_EQ(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "0");
}

} // namespace
} // namespace ZorritHubTest
