// The sibling editor's level browser (509) on a real GL context with the
// shipped layout: the listing request, the list built from a listing reply,
// folders, the play/edit choice, opening a level behind the iris, and back.

#include "ZorritFixture.h"
#include "ZorritScreenFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/Screen_EditorLevelSelect.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/Textures/Texture.h"
#include "Messages/BroadcastManager.h"
#include "Screens/Transition_Iris.h"

namespace ZorritTest
{
namespace
{

using Browser = Zorrit::Screen_EditorLevelSelect;
using Zorrit::GameSettings;

// Drives the level browser through launch properties, a listing reply, widget events and the back
// key, then checks its widgets, the shared settings and the screens that follow. Tests call
// open(), feed the listing with answer(), and act on rows numbered from 401, folders first and
// levels after them. Recording screens take the place of the screens the browser leads to, so the
// properties they were pushed with can be read. The level list, the current index and the screen
// stack are static and outlive a test, so they are reset around each one. Screen changes wait for
// an update, which is why a frame comes between an action and a check on the stack.
class EditorLevelSelect : public ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure())
        {
            return;
        }
        GameSettings::mLevelList.clear();
        // -1 stands for no current level. A test that wants a tinted row sets the index before
        // open().
        GameSettings::currentLevelIndex = -1;
        // The browser's own id is not among these, so the browser under test is the real screen
        // while its destinations are recorders.
        mRecording = SharedPtr<Callback>(new Testing::RecordingScreenLoader(
            mJournal, {Zorrit::SID_Editor, Zorrit::SID_Game, Zorrit::SID_WorldSelect, Zorrit::SID_MenuBackground}));
        // The key one below the game loader's puts the recorder ahead of it for ids both could
        // serve. Otherwise a real screen would be built and recorded() would give null.
        ScreenManager::addScreenLoader(mRecording, Zorrit::ScreenLoader::ORDER_KEY - 1);
    }
    void TearDown() override
    {
        // SetUp is undone in reverse: the screens go while their loader is still registered, then
        // the loader, the statics and the base fixture.
        Testing::resetScreenManager();
        ScreenManager::removeScreenLoader(mRecording);
        GameSettings::mLevelList.clear();
        GameSettings::currentLevelIndex = -1;
        ZorritScreens::TearDown();
    }

    // Launches the browser with a folder count and one key per folder: {"World1", "Cave"} gives
    // "FolderSize" 2, "Folder0" and "Folder1". The checks are EXPECTs because a fatal assertion
    // cannot be used in a function that returns a value. The result can therefore be null, and
    // callers must assert on it.
    Browser* open(const std::vector<std::string>& folders = {}, bool editMode = false)
    {
        PropertyList list;
        list.setValueForKey("FolderSize", Property(static_cast<int>(folders.size())));
        for (std::size_t i = 0; i < folders.size(); ++i)
        {
            list.setValueForKey("Folder" + std::to_string(i), Property(folders[i]));
        }
        if (editMode)
        {
            list.setValueForKey("EditMode", Property(1));
        }
        push(Zorrit::SID_EditorLevelSelect, list);
        // The pushed screen is on top of the stack only after this frame, so the cast has to
        // follow it.
        frame();
        auto* browser = dynamic_cast<Browser*>(top());
        EXPECT_NE(browser, nullptr);
        if (browser != nullptr)
        {
            EXPECT_TRUE(browser->mLayoutLoaded);
        }
        return browser;
    }
    // The shell's listing reply.
    void answer(const std::vector<std::string>& entries)
    {
        // Entries are keyed by their position written as text, so two names give "0", "1" and a
        // "count" of 2. Their order matters, because levels get their rows and indices in listing
        // order.
        Message reply(Zorrit::PLATFORM_MESSAGE_CATEGORY, Zorrit::MID_DevFileList);
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            reply.mProperties.setValueForKey(std::to_string(i), Property(entries[i]));
        }
        reply.mProperties.setValueForKey("count", Property(static_cast<int>(entries.size())));
        BroadcastManager::getInstancePtr()->messageTx(reply);
        frame();
    }
    // Gives null both for an unused id and for a widget of another kind, so a test can use it to
    // show that a row does not exist.
    static Widget_PushButton* row(Browser* browser, int id)
    {
        return dynamic_cast<Widget_PushButton*>(browser->getWidgetManager()->getWidget(id));
    }
    static Widget_Toggle* toggle(Browser* browser)
    {
        return dynamic_cast<Widget_Toggle*>(browser->getWidgetManager()->getWidget(Browser::W_PLAY_TOGGLE));
    }
    // The "(none)" turns a missing label into a readable mismatch instead of a null dereference.
    static std::string pathText(Browser* browser)
    {
        auto* label = dynamic_cast<Widget_Label*>(browser->getWidgetManager()->getWidget(Browser::W_PATH));
        return label != nullptr ? label->getText() : "(none)";
    }
    // Null when the screen is not there, and also when it is there but is not a recording one.
    const Testing::RecordingScreen* recorded(unsigned int id) const
    {
        return dynamic_cast<const Testing::RecordingScreen*>(ScreenManager::getScreenWithName(id));
    }

    // Declared before mRecording and so destroyed after it: the loader is built on this journal,
    // which must outlive the fixture's hold on it.
    Testing::Journal mJournal;
    SharedPtr<Callback> mRecording;
};

// At the root: the request, then the rows of the listing. Names with a "."
// are levels, whatever the extension; "Levels" and names that are paths are
// left out.
TEST_F(EditorLevelSelect, TheRootListsItsFoldersThenItsLevelsFrom401)
{
    Browser* browser = open();
    ASSERT_NE(browser, nullptr);
    const auto requests = mMessages->withId(Zorrit::MID_ListDevFiles);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].properties["dir"].asString(), "/Content/Zorrit/Levels");
    // The extension is only part of the request. The reply is not filtered by it, as notes.txt
    // below is still taken as a level.
    EXPECT_EQ(requests[0].properties["extension"].asString(), "png");
    const auto views = mMessages->withId(Zorrit::MID_AnalyticsEvent);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].properties["location"].asString(), "screen_editor_level_select");
    EXPECT_EQ(pathText(browser), "All levels") << "the layout's text stays at the root";
    ASSERT_NE(toggle(browser), nullptr);
    EXPECT_TRUE(toggle(browser)->mOn) << "the layout starts on play";
    // The view switch stays disabled until a listing has arrived; it is checked again as enabled
    // further down.
    EXPECT_FALSE(browser->getWidgetManager()->getWidget(Browser::W_VIEW)->mEnabled);

    answer({"World1", "Levels", "intro.png", "notes.txt", "../up.png", "/etc/passwd.png", "World1/deep.png", "..",
            "sub\\x.png"});
    EXPECT_EQ(browser->mSubFolders, std::vector<std::string>{"World1"});
    // Stored level paths start at "/Zorrit", without the "/Content" that the request's directory
    // carries.
    EXPECT_EQ(GameSettings::mLevelList,
              (std::vector<std::string>{"/Zorrit/Levels/intro.png", "/Zorrit/Levels/notes.txt"}));
    // Row ids run on from folders to levels: one folder takes 401, so the two levels get 402 and
    // 403. The level colour is read from a throwaway button, so the check is that level rows keep
    // the widget's default, whatever that is.
    const struct
    {
        int id;
        const char* text;
        Color colour;
    } rows[] = {
        {401, "World1", Color(173, 212, 243, 255)},
        {402, "intro", Widget_PushButton(0, Vector2(), Vector2()).mTextColor},
        {403, "notes", Widget_PushButton(0, Vector2(), Vector2()).mTextColor},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.id);
        Widget_PushButton* button = row(browser, r.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->mText, r.text);
        EXPECT_EQ(button->mTextColor, r.colour);
        EXPECT_TRUE(button->mVisible);
    }
    EXPECT_EQ(row(browser, 404), nullptr);
    // A second listing (not asked for) changes nothing.
    answer({"Other", "more.png"});
    EXPECT_EQ(browser->mSubFolders, std::vector<std::string>{"World1"});
    EXPECT_EQ(GameSettings::mLevelList.size(), 2u);
    EXPECT_EQ(row(browser, 404), nullptr);
    EXPECT_NE(browser->getWidgetManager()->getWidget(Browser::W_SCROLLER), nullptr);
    EXPECT_TRUE(browser->mTextView);
    EXPECT_TRUE(browser->getWidgetManager()->getWidget(Browser::W_VIEW)->mEnabled);
    // The icon list already exists while the rows show. Switching views only changes visibility,
    // which is why row 402 can still be looked up after the switch.
    auto* icons = dynamic_cast<Widget_IconList*>(browser->getWidgetManager()->getWidget(Browser::W_ICONS));
    ASSERT_NE(icons, nullptr);
    EXPECT_FALSE(icons->mVisible);

    // The view switch shows the icons and names the other view.
    browser->handleEvent(Browser::W_VIEW, Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(icons->mVisible);
    EXPECT_FALSE(row(browser, 402)->mVisible);
    EXPECT_EQ(row(browser, Browser::W_VIEW)->mText, "TEXT");
    browser->handleEvent(Browser::W_VIEW, Widget::WidgetActionRet(), nullptr);
    EXPECT_FALSE(icons->mVisible);
    EXPECT_EQ(row(browser, Browser::W_VIEW)->mText, "ICONS");
}

// Inside a folder: the request names it, the label shows the path, the
// folder itself is not offered again, a name starting with "." and holding
// no other "." is a folder, and the current level is tinted.
TEST_F(EditorLevelSelect, InsideAFolderTheListLeavesOutTheFolderAndTintsTheCurrentLevel)
{
    // The index counts levels only. With one folder listed ahead of them, level 1 is row 401 + 1 +
    // 1 = 403.
    GameSettings::currentLevelIndex = 1;
    Browser* browser = open({"World1", "Cave"}, true);
    ASSERT_NE(browser, nullptr);
    const auto requests = mMessages->withId(Zorrit::MID_ListDevFiles);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].properties["dir"].asString(), "/Content/Zorrit/Levels/World1/Cave");
    EXPECT_EQ(pathText(browser), "World1/Cave/");
    EXPECT_FALSE(toggle(browser)->mOn) << "edit mode turns the play toggle off";

    // The name left out here, "World1", is the outer folder of the path World1/Cave, not the
    // innermost one.
    answer({"World1", ".hidden", "a.png", "b.png"});
    EXPECT_EQ(browser->mSubFolders, std::vector<std::string>{".hidden"});
    EXPECT_EQ(GameSettings::mLevelList,
              (std::vector<std::string>{"/Zorrit/Levels/World1/Cave/a.png", "/Zorrit/Levels/World1/Cave/b.png"}));
    EXPECT_EQ(row(browser, 403)->mText, "b");
    EXPECT_EQ(row(browser, 403)->mTextColor, Color(243, 219, 173, 255));
    // Row 402 is level 0, so this shows that the tint stays on the current level.
    EXPECT_NE(row(browser, 402)->mTextColor, Color(243, 219, 173, 255));
}

// Launch folders that would take the listing out of the levels folder are
// dropped: the browser lists the root.
TEST_F(EditorLevelSelect, RefusedLaunchFoldersListTheRoot)
{
    // Each bad name follows a good "World1", yet mFolders must end up empty: one refused folder
    // drops the whole path, not just itself.
    for (const char* folder : {"..", "a/b", "/etc", "", "."})
    {
        SCOPED_TRACE(folder);
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        frame();
        // Without this, requests from earlier passes would add up and the count of one would fail
        // from the second pass on.
        mMessages->sent.clear();
        Browser* browser = open({"World1", folder});
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->mFolders.empty());
        const auto requests = mMessages->withId(Zorrit::MID_ListDevFiles);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].properties["dir"].asString(), "/Content/Zorrit/Levels");
    }
}

// A chosen level opens on the next update: every screen popped, the editor
// (toggle off) or the play screen (on) pushed with the level, the view and
// the folders, behind a 0.5 s iris pausing 0.1 s.
TEST_F(EditorLevelSelect, AChosenLevelOpensInTheEditorOrThePlayScreenBehindTheIris)
{
    const struct
    {
        bool play;
        bool byIcon;
        unsigned int screen;
    } cases[] = {
        {false, false, Zorrit::SID_Editor}, {true, false, Zorrit::SID_Game}, {false, true, Zorrit::SID_Editor}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.screen) + (c.byIcon ? " by icon" : " by row"));
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        frame();
        GameSettings::currentLevelIndex = -1;
        Browser* browser = open({"World1"});
        ASSERT_NE(browser, nullptr);
        answer({"Deeper", "a.png", "b.png"});
        // The flag is set directly, with no toggle event, so the browser has to read it when a
        // level is chosen or opened.
        toggle(browser)->mOn = c.play;
        if (c.byIcon)
        {
            Widget::WidgetActionRet action;
            // An icon reports an index among the levels, not a widget id. With "Deeper" at 401 and
            // a.png at 402, index 1 and row 403 both mean b.png.
            action.valInt1 = 1;
            browser->handleEvent(Browser::W_ICONS, action, nullptr);
        }
        else
        {
            browser->handleEvent(403, Widget::WidgetActionRet(), nullptr);
        }
        // The index changes at once, while the screen change is only marked as pending until the
        // next update.
        EXPECT_EQ(GameSettings::currentLevelIndex, 1);
        EXPECT_TRUE(browser->mOpenPending);
        EXPECT_EQ(recorded(c.screen), nullptr) << "nothing before the next update";
        frame();
        ASSERT_EQ(ScreenManager::mTransitions.size(), 1u);
        auto* iris = dynamic_cast<Transition_Iris*>(ScreenManager::mTransitions[0]);
        ASSERT_NE(iris, nullptr);
        EXPECT_FLOAT_EQ(iris->mDuration, 0.5f);
        EXPECT_FLOAT_EQ(iris->mPauseLength, 0.1f);
        ASSERT_TRUE(iris->mBladeTexture);
        EXPECT_EQ(iris->mBladeTexture->getFileName(), "/Zorrit/Textures/ui_iris.png");
        // One second outlasts the 0.5 s iris and its 0.1 s pause, so the screens have been swapped
        // before the checks.
        run(1.0f);
        const Testing::RecordingScreen* opened = recorded(c.screen);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_EditorLevelSelect), nullptr);
        const PropertyList& keys = opened->mProperties;
        EXPECT_EQ(keys["Level"].asString(), "/Zorrit/Levels/World1/b.png");
        EXPECT_EQ(keys["CameraSize"].asVector2(), Vector2(64.0f, 96.0f));
        EXPECT_EQ(keys["CameraPos"].asVector2(), Vector2(0.0f, 0.0f));
        // The folders are handed on under the same keys that open() builds for the browser.
        EXPECT_EQ(keys["FolderSize"].asInt(), 1);
        EXPECT_EQ(keys["Folder0"].asString(), "World1");
        // Absent even in the cases with the toggle off: the choice of screen already says which
        // mode was meant.
        EXPECT_FALSE(keys.keyExists("EditMode"));
        // The name is reset to the text "NULL", not to an empty string.
        EXPECT_EQ(GameSettings::currentLevelName, "NULL");
        EXPECT_FALSE(GameSettings::currentLevelIsBonus);
    }
}

// Into a folder and back out: a new browser one folder deeper or higher,
// "EditMode" carried only while the toggle is off; back from the root goes
// to the world select; a second back does nothing.
TEST_F(EditorLevelSelect, FoldersOpenNewBrowsersCarryingEditModeWhileTheToggleIsOff)
{
    for (bool play : {false, true})
    {
        SCOPED_TRACE(play ? "toggle on" : "toggle off");
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        frame();
        Browser* browser = open({"World1"});
        ASSERT_NE(browser, nullptr);
        answer({"Cave", "a.png"});
        toggle(browser)->mOn = play;
        // The index refers to the list of the folder being left, so entering another folder must
        // reset it. Starting from 0 makes that reset visible.
        GameSettings::currentLevelIndex = 0;
        browser->handleEvent(401, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(GameSettings::currentLevelIndex, -1);
        frame();
        auto* deeper = dynamic_cast<Browser*>(top());
        ASSERT_NE(deeper, nullptr);
        EXPECT_EQ(deeper->mFolders, (std::vector<std::string>{"World1", "Cave"}));
        EXPECT_EQ(deeper->mEditMode, !play);
        EXPECT_EQ(toggle(deeper)->mOn, play);

        // Back: one folder up, with the same rule.
        toggle(deeper)->mOn = play;
        // Both presses come before a frame, while the first change is still waiting, so the
        // browser has to remember that it is already leaving.
        deeper->backKeyPressed();
        deeper->backKeyPressed();
        frame();
        auto* higher = dynamic_cast<Browser*>(top());
        ASSERT_NE(higher, nullptr);
        EXPECT_EQ(higher->mFolders, std::vector<std::string>{"World1"});
        EXPECT_EQ(higher->mEditMode, !play);
    }
    // From the root, back leaves the browser for the world select.
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    frame();
    Browser* root = open();
    ASSERT_NE(root, nullptr);
    root->backKeyPressed();
    // This step is given time rather than a single frame, so that a transition to the world select
    // can finish before the stack is checked.
    run(2.0f);
    EXPECT_NE(recorded(Zorrit::SID_WorldSelect), nullptr);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_EditorLevelSelect), nullptr);
}

} // namespace
} // namespace ZorritTest
