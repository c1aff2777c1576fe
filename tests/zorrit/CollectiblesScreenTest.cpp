// The collectibles gallery screen on its shipped layout and a small
// CollectibleInfo fixture: the tabs and copies it builds, the bonus level a
// complete row opens, a read-back of found and missing items and of the tab
// switch, the presses as a table, and the messages of entering and leaving.

#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_Collectibles.h"
#include "Screens/ZorritPlatformMessages.h"
#include "World/ZC.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Kestovar;
using Zorrit::Screen_Collectibles;

namespace ZorritCollectiblesScreenTest
{
namespace
{

class BannerCount : public Callback
{
public:
    void invoke(void*) override { ++count; }
    int count = 0;
};

std::string fileName(const SharedPtr<Texture>& texture)
{
    if (texture.isNull())
    {
        return std::string();
    }
    const std::string& path = texture->getFileName();
    return path.substr(path.find_last_of('/') + 1);
}

// Within a few steps of filtering on each channel.
bool near(const Testing::Rgba& a, const Testing::Rgba& b)
{
    return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

class CollectiblesScreen : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        // Table order: tab 0 holds a complete row naming A2 (locked, never
        // finished; its third item is new) and a missing item on row 1; tab
        // 1 a new item, a missing one and a missing third naming B1.
        ASSERT_TRUE(mDb.exec("DELETE FROM CollectibleInfo"));
        ASSERT_TRUE(
            mDb.exec("INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, IconTexture, FullTexture, BaseName, "
                     "LevelFile) VALUES "
                     "(1, 1, 1, 0, 'col_icon_shell.png', 'col_full_shell.png', 'SHELL', '/L/a2'), "
                     "(2, 1, 1, 0, 'col_icon_pearl.png', 'col_full_pearl.png', 'PEARL', ''), "
                     "(3, 1, 0, 0, 'col_icon_gear.png', 'col_full_gear.png', 'GEAR', ''), "
                     "(4, 1, 0, 1, 'col_icon_ticket.png', 'col_full_ticket.png', 'TICKET', ''), "
                     "(5, 0, 0, 0, 'col_icon_shell.png', 'x.png', 'FIVE', ''), "
                     "(6, 0, 0, 1, 'col_icon_shell.png', 'x.png', 'SIX', ''), "
                     "(7, 0, 0, 1, 'col_icon_shell.png', 'x.png', 'SEVEN', '/L/b1')"));
        ASSERT_TRUE(mDb.exec("INSERT OR REPLACE INTO Achievements (ID, PercentComplete) VALUES ('ACH_ONE_BONUS', 0)"));
        addTexts("NAME_GEAR\tThe Gear\nPERSONALITY_GEAR\tStubborn\nNAME_SHELL\tThe Shell\nPERSONALITY_SHELL\tQuiet\n"
                 "THIS_LEVEL_LOCKED\tLocked\nFIND_MORE_COLLECTIBLES\tFind more\n");
        mAchievements = AchievementManager::getInstancePtr();
        mAchievements->loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
        mSavedCallback = mAchievements->mNotificationCallback;
        mBanners = new BannerCount();
        mAchievements->mNotificationCallback = SharedPtr<Callback>(mBanners);
    }
    void TearDown() override
    {
        if (mAchievements != nullptr)
        {
            mAchievements->mNotificationCallback = mSavedCallback;
        }
        clearQueue();
        ZorritMenus::TearDown();
    }

    Screen_Collectibles* openGallery(int tab = 0)
    {
        PropertyList list;
        list.setValueForKey("CurrentTabValue", Property(tab));
        auto* gallery = open<Screen_Collectibles>(Zorrit::SID_Collectibles, list);
        if (gallery != nullptr)
        {
            EXPECT_TRUE(gallery->isBuilt());
        }
        return gallery;
    }
    Widget_PushButton* buttonOf(int id) const { return dynamic_cast<Widget_PushButton*>(widgetOf(id)); }
    std::string scalar(const std::string& sql) const { return mDb.scalar(sql); }
    const PropertyList* pushed(unsigned int id) const
    {
        for (const auto& op : ScreenManager::mPrepList)
        {
            if (op.operation == SO_Push && op.name == id)
            {
                return &op.properties;
            }
        }
        return nullptr;
    }
    static void clearQueue()
    {
        for (auto& op : ScreenManager::mPrepList)
        {
            delete op.prebuilt;
        }
        ScreenManager::mPrepList.clear();
    }
    // The pixel under the middle of a widget.
    Testing::Rgba middleOf(const Testing::PixelImage& image, int id) const
    {
        const Vector2 p = widgetOf(id)->getWorldPosition();
        return image.atFromTop(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    Testing::PixelImage drawn()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        top()->draw(1);
        return readSurface();
    }

    AchievementManager* mAchievements = nullptr;
    SharedPtr<Callback> mSavedCallback;
    BannerCount* mBanners = nullptr;
};

TEST_F(CollectiblesScreen, TheGalleryBuildsTabsItemsMarkersAndOpensACompleteRowsLevelOnce)
{
    Screen_Collectibles* gallery = openGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->getTabCount(), 2);
    EXPECT_NE(widgetOf(701), nullptr);
    EXPECT_NE(widgetOf(702), nullptr);
    EXPECT_EQ(widgetOf(703), nullptr);

    // Item buttons: template + 1 + ID; found items wear their icon, missing
    // ones their tab's placeholder.
    const struct
    {
        int button;
        const char* texture;
    } items[] = {
        {2002, "col_icon_shell.png"},  {3003, "col_icon_pearl.png"}, {4004, "col_icon_gear.png"},
        {2005, "col_icon_ticket.png"}, {2006, "col_locked_0.png"},   {3007, "col_locked_1.png"},
        {4008, "col_locked_1.png"},
    };
    for (const auto& i : items)
    {
        const Widget_PushButton* button = buttonOf(i.button);
        ASSERT_NE(button, nullptr) << i.button;
        EXPECT_EQ(fileName(button->mNormalTexture), i.texture) << i.button;
    }
    // Markers on the new items only; the badge of the other tab shows.
    EXPECT_NE(widgetOf(6004), nullptr);
    EXPECT_NE(widgetOf(6005), nullptr);
    EXPECT_EQ(widgetOf(6002), nullptr);
    EXPECT_TRUE(shown(752));
    EXPECT_FALSE(shown(751));
    // Marker 6004 sits where 6000 sits from 2000, moved to the item's column.
    const Vector2 markerOffset = widgetOf(6000)->getLocalPosition() - widgetOf(2000)->getLocalPosition();
    const Vector2 expected = widgetOf(4004)->getLocalPosition() + markerOffset;
    EXPECT_NEAR(widgetOf(6004)->getLocalPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(widgetOf(6004)->getLocalPosition().y, expected.y, 1e-3f);

    // Chapter titles at each row start; a separator above tab 0's second row.
    for (int id : {1002, 1006, 1005})
    {
        EXPECT_NE(widgetOf(id), nullptr) << id;
    }
    EXPECT_NE(widgetOf(1506), nullptr);
    EXPECT_EQ(widgetOf(1502), nullptr);
    EXPECT_EQ(widgetOf(1505), nullptr);
    EXPECT_GT(widgetOf(2006)->getLocalPosition().y, widgetOf(2002)->getLocalPosition().y);

    // The complete row's button: caption 1 and the not-yet-finished face; the
    // incomplete row's: no caption and the locked face.
    const Widget_PushButton* open = buttonOf(5003);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->mText, "1");
    EXPECT_EQ(fileName(open->mNormalTexture), "bonus_open.png");
    EXPECT_EQ(fileName(open->mHilightTexture), "bonus_open_down.png");
    const Widget_PushButton* locked = buttonOf(5007);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->mText, "");
    EXPECT_EQ(fileName(locked->mNormalTexture), "bonus_locked.png");
    EXPECT_EQ(fileName(locked->mHilightTexture), "bonus_locked.png");

    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Filename='/L/a2'"), "1");
    EXPECT_EQ(scalar("SELECT CAST(PercentComplete AS INTEGER) FROM Achievements WHERE ID='ACH_ONE_BONUS'"), "100");
    EXPECT_EQ(mBanners->count, 1);
    EXPECT_EQ(count(Zorrit::MID_AnalyticsEvent), 1);
    EXPECT_EQ(count(Zorrit::MID_HideAds), 1);

    // A second visit finds the level open: nothing is written or reported.
    ScreenManager::popScreen(true);
    ScreenManager::commitScreenChanges();
    frame();
    ASSERT_NE(openGallery(), nullptr);
    EXPECT_EQ(mBanners->count, 1);
    EXPECT_EQ(buttonOf(5003)->mText, "1");
}

TEST_F(CollectiblesScreen, FoundAndMissingItemsAreDrawnApartAndATabShowsOnlyItsOwn)
{
    Screen_Collectibles* gallery = openGallery();
    ASSERT_NE(gallery, nullptr);
    run(0.3f);
    const Testing::PixelImage image = drawn();
    // Each picture has a disc of its own colour in its middle.
    EXPECT_TRUE(near(middleOf(image, 2002), (Testing::Rgba{235, 150, 170, 255}))) << middleOf(image, 2002);
    EXPECT_TRUE(near(middleOf(image, 4004), (Testing::Rgba{200, 160, 60, 255}))) << middleOf(image, 4004);
    EXPECT_TRUE(near(middleOf(image, 2006), (Testing::Rgba{70, 70, 80, 255}))) << middleOf(image, 2006);
    // The complete row's button shows the green face of a level not yet
    // finished (beside its caption) and the caption "1" in white over the
    // middle.
    const Vector2 bonus = widgetOf(5003)->getWorldPosition();
    const Testing::Rgba face = image.atFromTop(static_cast<int>(bonus.x) - 19, static_cast<int>(bonus.y));
    EXPECT_TRUE(near(face, (Testing::Rgba{80, 170, 80, 255}))) << face;
    EXPECT_EQ(middleOf(image, 5003), (Testing::Rgba{255, 255, 255, 255}));

    // Tab 1 stands where tab 0 stood: its new ticket replaces the shell.
    gallery->handleEvent(702, Widget::WidgetActionRet(), widgetOf(702));
    EXPECT_FALSE(shown(752));
    run(0.1f);
    const Testing::PixelImage second = drawn();
    EXPECT_TRUE(near(middleOf(second, 2005), (Testing::Rgba{90, 170, 230, 255}))) << middleOf(second, 2005);
    EXPECT_TRUE(near(middleOf(second, 3007), (Testing::Rgba{60, 80, 70, 255}))) << middleOf(second, 3007);
}

TEST_F(CollectiblesScreen, PressesJiggleOpenTheDialogueMarkViewedAndPlay)
{
    Screen_Collectibles* gallery = openGallery();
    ASSERT_NE(gallery, nullptr);
    const struct
    {
        int button;
        bool jiggles;
        const char* header; // the dialogue's header; null when none opens
        const char* body;
        const char* image; // null when the dialogue has none
        const char* level; // the level played; null when none
    } cases[] = {
        {2006, true, nullptr, nullptr, nullptr, nullptr},                                    // a missing item
        {4004, true, "The Gear", "Stubborn", "/Zorrit/Textures/col_full_gear.png", nullptr}, // new
        {2002, true, "The Shell", "Quiet", "/Zorrit/Textures/col_full_shell.png", nullptr},  // seen
        {5007, true, "Locked", "Find more", nullptr, nullptr},                               // a locked bonus level
        {5003, false, nullptr, nullptr, nullptr, "A2"},                                      // an open bonus level
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        Zorrit::GameSettings::currentLevelName.clear();
        gallery->handleEvent(c.button, Widget::WidgetActionRet(), widgetOf(c.button));
        EXPECT_EQ(gallery->jiggleLeft(c.button) > 0.0f, c.jiggles);
        const PropertyList* dialogue = pushed(Zorrit::SID_Dialogue);
        ASSERT_EQ(dialogue != nullptr, c.header != nullptr);
        if (dialogue != nullptr)
        {
            EXPECT_EQ(dialogue->getValueForKey("DialogueType")->asInt(), 0);
            EXPECT_EQ(dialogue->getValueForKey("Header")->asString(), c.header);
            EXPECT_EQ(dialogue->getValueForKey("Body")->asString(), c.body);
            const Property* image = dialogue->getValueForKey("Image");
            EXPECT_EQ(image != nullptr ? image->asString() : std::string(), c.image ? c.image : "");
        }
        EXPECT_EQ(Zorrit::GameSettings::currentLevelName, c.level ? c.level : "");
        clearQueue();
    }
    // The new item's press wrote HasViewed and moved its marker off screen;
    // the others wrote nothing.
    EXPECT_EQ(scalar("SELECT group_concat(ID) FROM CollectibleInfo WHERE HasViewed=1"), "1,2,3");
    EXPECT_EQ(widgetOf(6004)->getLocalPosition(), Vector2::Zero - ScreenCoord::sScreenSize);
    EXPECT_NE(widgetOf(6005)->getLocalPosition(), Vector2::Zero - ScreenCoord::sScreenSize);
}

TEST_F(CollectiblesScreen, TabsBackAndLeaving)
{
    Screen_Collectibles* gallery = openGallery(1);
    ASSERT_NE(gallery, nullptr);
    // Opened on tab 1: its page is live, and tab 0's new item shows its
    // badge.
    EXPECT_TRUE(widgetOf(902)->mVisible);
    EXPECT_FALSE(widgetOf(901)->mVisible);
    EXPECT_TRUE(shown(751));
    EXPECT_FALSE(shown(752));
    gallery->handleEvent(701, Widget::WidgetActionRet(), widgetOf(701));
    EXPECT_TRUE(widgetOf(901)->mVisible);
    EXPECT_FALSE(widgetOf(902)->mVisible);
    EXPECT_FALSE(shown(751));

    // Back from a level's menu clears the flag and starts the close; leaving
    // sends 533 naming the gallery.
    Zorrit::GameSettings::game2collectible = true;
    gallery->handleEvent(150, Widget::WidgetActionRet(), widgetOf(150));
    EXPECT_FALSE(Zorrit::GameSettings::game2collectible);
    EXPECT_TRUE(gallery->isClosing());
    run(0.6f);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_Collectibles), nullptr);
    const auto shows = mMessages->withId(Zorrit::MID_ShowAds);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].properties.getValueForKey("ScreenName")->asInt(), 503);
}

TEST_F(CollectiblesScreen, TheScrollGroupOpensTheGalleryOnTheTabItCarriesAndBackClosesBoth)
{
    PropertyList list;
    list.setValueForKey("NextScreen", Property(static_cast<int>(Zorrit::SID_Collectibles)));
    list.setValueForKey("BonusLevelType", Property(1));
    ASSERT_NE(open<Zorrit::Screen_ScrollGroup>(Zorrit::SID_ScrollGroup, list), nullptr);
    run(0.5f);
    auto* gallery = dynamic_cast<Screen_Collectibles*>(top());
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->isBuilt());
    EXPECT_EQ(gallery->getSelectedTab(), 1);
    EXPECT_TRUE(widgetOf(902)->mVisible);
    EXPECT_FALSE(gallery->getBorrowedWidgets().empty());

    backKey();
    run(1.0f);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_Collectibles), nullptr);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_ScrollGroup), nullptr);
}

TEST_F(CollectiblesScreen, TabCountsAreBoundedAndATabOutsideThemIsNotShown)
{
    const struct
    {
        const char* rows; // extra rows after the fixture's are removed; null keeps them
        int tab;
        int tabs;
        int shownTab;
    } cases[] = {
        {nullptr, 5, 2, 1},                                                   // a tab past the last
        {"", 0, 0, -1},                                                       // an empty table
        {"(1, 1, 1, 0, 'S'), (2, 1, 1, 3, 'T'), (3, 1, 1, 4, 'U')", 0, 2, 0}, // three types
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tab);
        if (c.rows != nullptr)
        {
            ASSERT_TRUE(mDb.exec("DELETE FROM CollectibleInfo"));
            if (*c.rows != '\0')
            {
                ASSERT_TRUE(mDb.exec("INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, BaseName) VALUES " +
                                     std::string(c.rows)));
            }
        }
        Screen_Collectibles* gallery = openGallery(c.tab);
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->getTabCount(), c.tabs);
        EXPECT_EQ(widgetOf(701 + c.tabs), nullptr);
        for (int t = 0; t < c.tabs; ++t)
        {
            EXPECT_EQ(widgetOf(901 + t)->mVisible, t == c.shownTab) << t;
        }
        restart();
    }
}

} // namespace
} // namespace ZorritCollectiblesScreenTest
