// The level select without a pack: the level-file browser the editor returns
// to. It asks the shell for one folder's files, lists sub-folders and files
// as rows, opens a sub-folder by pushing itself with the longer path and
// plays a file.

#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_LevelSelect.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

PropertyList listing(const std::vector<std::string>& names, int token)
{
    PropertyList reply;
    reply.setValueForKey("count", Property(static_cast<int>(names.size())));
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        reply.setValueForKey(std::to_string(i), Property(names[i]));
    }
    if (token != 0)
    {
        reply.setValueForKey("Token", Property(token));
    }
    return reply;
}

} // namespace

namespace BrowserTesting
{

class LevelBrowserTest : public SelectTest
{
protected:
    void SetUp() override
    {
        SelectTest::SetUp();
        GameSettings::currentLevelPackName.clear();
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::currentLevelIndex = -1;
    }

    // Opens the browser on a folder path; returns the token of its request.
    Screen_LevelSelect* browse(const std::vector<std::string>& folders, int& token)
    {
        PropertyList push;
        push.setValueForKey("FolderSize", Property(static_cast<int>(folders.size())));
        for (std::size_t i = 0; i < folders.size(); ++i)
        {
            push.setValueForKey("Folder" + std::to_string(i), Property(folders[i]));
        }
        push.setValueForKey("EditMode", Property(1));
        open(ST_LevelSelect, push);
        const MessageLog::Entry* request = mLog.last(MID_DevListFiles);
        token = request != nullptr ? request->properties["Token"].asInt() : 0;
        return topAs<Screen_LevelSelect>();
    }

    std::string caption(int id) const
    {
        auto* button = dynamic_cast<Widget_PushButton*>(widgetOf(id));
        return button != nullptr ? button->mText : std::string("(none)");
    }
};

} // namespace BrowserTesting

using BrowserTesting::LevelBrowserTest;

// The listing's names: a dot after the first character marks a file; "Levels"
// and the names on the path are no folders; names that could leave the
// folder are skipped.
TEST_F(LevelBrowserTest, TheListingBecomesFolderAndFileRowsByTheListingRules)
{
    int token = 0;
    Screen_LevelSelect* screen = browse({"pack"}, token);
    ASSERT_NE(screen, nullptr);
    const MessageLog::Entry* request = mLog.last(MID_DevListFiles);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->properties["extension"].asString(), "png");
    EXPECT_EQ(request->properties["dir"].asString(), "/Content/Levels/pack");
    EXPECT_NE(token, 0);
    EXPECT_EQ(caption(700), "TEXT");

    const std::vector<std::string> names = {
        "Levels", "pack",         "..", ".",    ".hidden",        "a.b.png", "deep/down/one.png",
        "drafts", "bad;name.png", "",   "x/..", "sp ace-1_2.png",
    };
    // Answers to another request, or to none, are not this screen's.
    broadcast(MID_DevFileList, listing(names, 0));
    broadcast(MID_DevFileList, listing(names, token + 1000));
    EXPECT_TRUE(screen->getSubFolders().empty());

    broadcast(MID_DevFileList, listing(names, token));
    EXPECT_EQ(screen->getSubFolders(), (std::vector<std::string>{".hidden", "drafts"}));
    EXPECT_EQ(GameSettings::mLevelList, (std::vector<std::string>{"/Levels/pack/a.b.png", "/Levels/pack/one.png",
                                                                  "/Levels/pack/sp ace-1_2.png"}));
    const struct
    {
        int id;
        const char* text;
    } rows[] = {{703, ".hidden"}, {704, "drafts"}, {705, "a.b"}, {706, "one"}, {707, "sp ace-1_2"}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(caption(row.id), row.text) << row.id;
        EXPECT_TRUE(shown(row.id)) << row.id;
    }
    EXPECT_EQ(widgetOf(708), nullptr);
    EXPECT_EQ(caption(700), "ICONS");
    EXPECT_TRUE(shown(699));
    const float height = ScreenCoord::sScreenSize.y;
    ASSERT_NE(widgetOf(701), nullptr);
    EXPECT_NEAR(widgetOf(701)->mBaseSize.y, (5 * 0.075f + 0.3f) * height, 1e-3f);

    // The answer is taken once.
    broadcast(MID_DevFileList, listing({"late.png"}, token));
    EXPECT_EQ(GameSettings::mLevelList.size(), 3u);
}

// A folder row pushes the browser with the longer path, in edit mode unless
// toggle 99 is on.
TEST_F(LevelBrowserTest, AFolderRowOpensTheFolder)
{
    for (bool toggleOn : {false, true})
    {
        SCOPED_TRACE(toggleOn ? "toggle on" : "toggle off");
        int token = 0;
        Screen_LevelSelect* screen = browse({"pack"}, token);
        ASSERT_NE(screen, nullptr);
        broadcast(MID_DevFileList, listing({"drafts", "a.png"}, token));
        auto* toggle = dynamic_cast<Widget_Toggle*>(widgetOf(99));
        ASSERT_NE(toggle, nullptr);
        toggle->mOn = toggleOn;
        GameSettings::currentLevelIndex = 4;
        screen->handleEvent(703, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(GameSettings::currentLevelIndex, -1);
        const PropertyList* pushed = queuedPush(ST_LevelSelect);
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ((*pushed)["FolderSize"].asInt(), 2);
        EXPECT_EQ((*pushed)["Folder0"].asString(), "pack");
        EXPECT_EQ((*pushed)["Folder1"].asString(), "drafts");
        EXPECT_EQ(pushed->keyExists("EditMode"), !toggleOn);
        frame();
        auto* next = topAs<Screen_LevelSelect>();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->getFolderPath(), (std::vector<std::string>{"pack", "drafts"}));
        EXPECT_EQ(mLog.last(MID_DevListFiles)->properties["dir"].asString(), "/Content/Levels/pack/drafts");
        clearScreens();
    }
}

// A file row plays the file picked: a file of the levels table through its
// row, as its pack plays it; a level maker's own file, which has no row, on
// its own outside any pack. Both start the play screen on the image itself.
TEST_F(LevelBrowserTest, AFileRowPlaysTheFilePicked)
{
    useRows("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, Storyline) VALUES (1, 'LP_A', 1, 0);"
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked) VALUES"
            " (100, 'A1', '/Levels/a_01', 'LP_A', 1), (101, 'A2', '/Levels/a_02', 'LP_A', 1);");
    const struct
    {
        const char* file;
        const char* pack;
        const char* name;
        int index;
    } cases[] = {
        {"a_02.png", "LP_A", "A2", 1},
        {"basin.png", "", "basin", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        int token = 0;
        Screen_LevelSelect* screen = browse({}, token);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(mLog.last(MID_DevListFiles)->properties["dir"].asString(), "/Content/Levels");
        broadcast(MID_DevFileList, listing({"drafts", c.file}, token));
        screen->handleEvent(704, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(GameSettings::currentLevelIndex, 0);
        EXPECT_EQ(GameSettings::mLevelList[0], std::string("/Levels/") + c.file);
        frame();
        const PropertyList* play = queuedPush(ST_WaterTest);
        ASSERT_NE(play, nullptr) << "the file was not played";
        EXPECT_EQ((*play)["Level"].asString(), std::string("/Levels/") + c.file);
        EXPECT_EQ(GameSettings::currentLevelPackName, c.pack);
        EXPECT_EQ(GameSettings::currentLevelName, c.name);
        EXPECT_EQ(GameSettings::currentLevelIndex, c.index);
        ScreenManager::mPrepList.clear();
        clearScreens();
        GameSettings::currentLevelPackName.clear();
        GameSettings::currentLevelIndex = -1;
    }
}

// No id is handled past 1703: a listing keeps its first 1001 rows.
TEST_F(LevelBrowserTest, AListingKeepsItsFirst1001Rows)
{
    int token = 0;
    Screen_LevelSelect* screen = browse({}, token);
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> names = {"folder"};
    for (int i = 0; i < 1200; ++i)
    {
        names.push_back("level" + std::to_string(i) + ".png");
    }
    {
        ScopedQuietLogs quiet;
        broadcast(MID_DevFileList, listing(names, token));
    }
    EXPECT_EQ(screen->getSubFolders().size(), 1u);
    EXPECT_EQ(GameSettings::mLevelList.size(), 1000u);
    EXPECT_EQ(caption(1703), "level999");
    EXPECT_EQ(widgetOf(1704), nullptr);
}
