// The sibling program's dispatcher: the standalone column of the message
// table with its replies, the services each id reaches, leaving from the
// level select or the main menu, the development listing and the ad zones.

#include "ZorritDevContentHandler.h"
#include "ZorritGameMessageForwarder.h"
#include "ZorritGameViewController.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ZorritPlatformMessages.h"

#include "CloudKeyValueStore.h"
#include "Services.h"

#include "Database/DatabaseManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"

#include "support/engine/QuietLogs.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace Zorrit::Testing
{
namespace
{

using namespace Kestovar;
using Kestovar::Testing::RecordingScreen;
using Keys = std::vector<std::pair<std::string, Property>>;

// Builds a message in category 16, the one Screens listens on, so the same request can be passed
// straight to the controller's messageRx or sent through the BroadcastManager.
Message request(int id, const Keys& keys = {})
{
    Message message(16, id);
    for (const auto& [key, value] : keys)
        message.mProperties.setValueForKey(key, value);
    return message;
}

// Reads in binary so the bytes compare exactly. A missing or unreadable file gives an empty
// string, which the callers notice because they compare against text that is not empty.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flattens a property list into "key=value" strings in the list's own iteration order. A
// comparison with an expected vector therefore checks names, values, order and count at once, and
// an extra key fails as surely as a missing one.
std::vector<std::string> lines(const PropertyList& properties)
{
    std::vector<std::string> out;
    for (const auto& [key, value] : properties)
        out.push_back(key + "=" + value.asString());
    return out;
}

// A copy of what one broadcast carried. The properties are held by value, so they can be examined
// after the sender's call has ended.
struct Sent
{
    int id;
    PropertyList properties;
};

// Records every category-16 broadcast that reaches it, unhandled: it stands
// for the screens, which are registered after the shell's forwarder.
class Screens : public MessageReceiver
{
public:
    // Constructing the object is enough to start recording, so where a test creates it decides
    // which broadcasts it hears and where it stands behind a forwarder.
    Screens() : MessageReceiver(16) {}
    bool messageRx(const Message& message) override
    {
        sent.push_back({message.mId, message.mProperties});
        // Returning false leaves the broadcast unconsumed, so the recorder never changes the
        // outcome it is watching.
        return false;
    }
    std::vector<Sent> sent;
};

// Holds the folders and settings that shells are built from. A test makes its own shell when it
// needs one, after adjusting this state, while the process-wide state it touches is put back in
// TearDown.
class DispatcherTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        // These values come back in the 529 rows: URLName 3 opens the review link, URLName 0 opens
        // the social page link, and in Russian URLName 0 opens web_host followed by /zorrit/fb-ru.
        mSettings.set("web_host", "https://zorrit.example");
        // The hosts a link may lead to, separated by commas. Both hosts used by the links here are
        // listed, while elsewhere.example, which one row switches to, is not, so that row opens
        // nothing.
        mSettings.set("link_hosts", "zorrit.example, store.example");
        mSettings.set("store_review_link", "https://store.example/zorrit");
        mSettings.set("social_page_app_link", "https://store.example/app/page");
        mSettings.set("zorrit_ad_zone_level_select", "zone-517");
        mSettings.set("zorrit_ad_zone_pause", "zone-520");
    }
    void TearDown() override
    {
        // The language, the database under key 0 and the screen stack outlive the fixture object.
        // Resetting them here also covers a test that a failed ASSERT ended early, because
        // TearDown still runs then.
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        DatabaseManager::closeDatabase(0);
        ScreenManager::reset();
        QuietLogs::TearDown();
    }

    // A fresh controller on fresh services; `adjust` changes the settings
    // or the services before the request.
    struct Shell
    {
        // Declared before the controller because members are destroyed in reverse order: the
        // controller holds a plain pointer to these services and has to go first.
        std::unique_ptr<Host::Services> services;
        std::unique_ptr<ZorritGameViewController> controller;
    };
    Shell makeShell()
    {
        Host::ServicesOptions options;
        options.libraryFolder = mLibrary;
        // The settings are copied into the options, so a row that changes its own shell's settings
        // leaves mSettings as it was for the next shell.
        options.settings = mSettings;
        Shell shell;
        shell.services = std::make_unique<Host::Services>(options);
        shell.controller = std::make_unique<ZorritGameViewController>(mContent, mLibrary);
        // The controller gets a borrowed pointer. Returning the Shell moves the unique_ptr but not
        // the object it owns, so the pointer stays valid for the caller.
        shell.controller->setServices(shell.services.get());
        Desktop::AppInfo info;
        info.bundleIdentifier = "com.kestovar.zorrit";
        // The 519 replies are built from these fields: plain 1.2 by default, and v1.2 BUILD 77
        // (2026-12-01) when verbose is 1. The buildInfo text appears in neither reply.
        info.bundleVersion = "1.2";
        info.buildNumber = "77";
        info.buildDate = "2026-12-01";
        info.buildInfo = "nightly";
        shell.controller->setAppInfo(info);
        return shell;
    }

    // Has to stay the first of these members, since the initialisers of mContent and mLibrary call
    // it and members are initialised in declaration order.
    Kestovar::Testing::TempFolder mRoot;
    std::string mContent = mRoot.file("Content");
    std::string mLibrary = mRoot.file("Library");
    Host::ServiceSettings mSettings;
};

// Runs one request per row on a shell of its own, so what one row does to the services, such as a
// push registration or an opened link, cannot satisfy or spoil another.
TEST_F(DispatcherTest, TheStandaloneColumnWithItsRepliesAndServices)
{
    struct Case
    {
        int id;
        Keys keys;
        std::function<void(Shell&)> state; // before the request
        int reply;                         // -1: no reply
        // The reply's properties in the form lines() gives. They are not looked at when reply is
        // -1.
        std::vector<std::string> replyKeys;
        // The expected return of messageRx, which is separate from whether a reply is sent: 535 is
        // handled without one, while 548 is neither handled nor answered.
        bool handled;
        std::function<void(Shell&)> check; // after the request
    };
    // An empty function tests false, so a row that uses it skips its state or check step.
    const std::function<void(Shell&)> none;
    // Compares the whole list of opened links, so an empty list asserts that nothing was opened.
    // The links are captured by value because the check runs long after this call has returned.
    auto opened = [](std::vector<std::string> links) {
        return [links](Shell& s) { EXPECT_EQ(s.services->links.opened(), links); };
    };
    auto reachable = [](int status) { return [status](Shell& s) { s.services->reachability.setStatus(status); }; };
    const Case cases[] = {
        // Not signed in: no sheet, the game hears 2.
        {1, {}, none, 2, {}, true, none},
        {519, {}, none, 520, {"version=1.2"}, true, none},
        {519, {{"verbose", Property(0)}}, none, 520, {"version=1.2"}, true, none},
        {519, {{"verbose", Property(2)}}, none, 520, {"version=1.2"}, true, none},
        {519, {{"verbose", Property(1)}}, none, 520, {"version=v1.2 BUILD 77 (2026-12-01)"}, true, none},
        {525, {}, none, 527, {}, true, [](Shell& s) { EXPECT_EQ(s.services->push.registrationRequests(), 1); }},
        {525,
         {},
         [](Shell& s) { s.controller->setHasRegisteredForPush(true); },
         527,
         {},
         true,
         [](Shell& s) { EXPECT_EQ(s.services->push.registrationRequests(), 0); }},
        {530,
         {},
         reachable(Host::Reachability::ReachableViaLocalNetwork),
         531,
         {"IsConnected=1", "IsConnectedToWifi=1"},
         true,
         none},
        {530,
         {},
         reachable(Host::Reachability::ReachableViaMobileData),
         531,
         {"IsConnected=1", "IsConnectedToWifi=0"},
         true,
         none},
        {530,
         {},
         reachable(Host::Reachability::NotReachable),
         531,
         {"IsConnected=0", "IsConnectedToWifi=0"},
         true,
         none},
        {546, {}, none, 547, {"exists=0"}, true, none},
        {606, {}, none, 607, {"height=0"}, true, none},
        {606,
         {},
         [](Shell& s) {
             // Unlike the row above, which gets height 0, this one has a network and a level
             // select ad before the question is asked, and the reply carries 53.
             s.services->reachability.setStatus(Host::Reachability::ReachableViaLocalNetwork);
             s.controller->handleShowAdMsg(SID_LevelSelect);
         },
         607,
         {"height=53"},
         true,
         none},
        {614, {}, none, 615, {}, true, none},
        // The rating page, the social page through its application link or
        // in Russian by its web address, and indexes that open nothing.
        {529, {{"URLName", Property(3)}}, none, -1, {}, true, opened({"https://store.example/zorrit"})},
        {529, {{"URLName", Property(0)}}, none, -1, {}, true, opened({"https://store.example/app/page"})},
        {529,
         {{"URLName", Property(0)}},
         [](Shell&) { TextManager::mCurrentLanguage = RUSSIAN; },
         -1,
         {},
         true,
         opened({"https://zorrit.example/zorrit/fb-ru"})},
        {529, {{"URLName", Property(7)}}, none, -1, {}, true, opened({})},
        {529, {{"URLName", Property(-1)}}, none, -1, {}, true, opened({})},
        // A link to a host outside the allow-list never opens.
        {529,
         {{"URLName", Property(3)}},
         [](Shell& s) { s.services->settings.set("store_review_link", "https://elsewhere.example/zorrit"); },
         -1,
         {},
         true,
         opened({})},
        {507, {}, none, 508, {"loggedIn=0"}, true, none},
        {517, {}, none, 518, {"installed=0"}, true, none},
        {584, {}, none, 585, {"iCloudAvailable=0"}, true, none},
        {535, {}, none, -1, {}, true, [](Shell& s) { EXPECT_TRUE(s.controller->gameHasLoaded()); }},
        {548, {{"AssetName", Property("pack")}}, none, -1, {}, false, none},
        {583, {}, none, -1, {}, false, none},
        {604, {}, none, -1, {}, false, none},
        {615, {}, none, -1, {}, true, none},
        {617, {}, none, -1, {}, true, [](Shell& s) { EXPECT_TRUE(s.controller->showInterstitialArmed()); }},
        // Unknown to this shell.
        {2, {}, none, -1, {}, false, none},
        {516, {}, none, -1, {}, false, none},
        {526, {}, none, -1, {}, false, none},
        {618, {}, none, -1, {}, false, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Shell shell = makeShell();
        if (c.state)
            c.state(shell);
        // Recording begins after the state step, so a broadcast caused by that step, for instance
        // by showing the ad, cannot be mistaken for the reply.
        Screens screens;
        // Calls the controller directly instead of broadcasting, because the test needs the return
        // value.
        const bool handled = shell.controller->messageRx(request(c.id, c.keys));
        EXPECT_EQ(handled, c.handled);
        if (c.reply < 0)
        {
            EXPECT_TRUE(screens.sent.empty());
        }
        else
        {
            // Fatal because the next lines index sent[0]. A failure here ends the whole test, not
            // just this row.
            ASSERT_EQ(screens.sent.size(), 1u) << "the reply arrives inside the request's call";
            EXPECT_EQ(screens.sent[0].id, c.reply);
            EXPECT_EQ(lines(screens.sent[0].properties), c.replyKeys);
        }
        if (c.check)
            c.check(shell);
        // The Russian row changes a process-wide language, which the next row would otherwise
        // inherit even though its shell is new.
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
    }
}

// Holds the controller to the shared table in both directions: a listed id must be treated as its
// row says, and an unlisted id in the swept range must be refused.
TEST_F(DispatcherTest, TheSharedTableIsTheStandaloneColumn)
{
    // One shell serves all the rows here, so a reply can depend on what earlier rows did. That is
    // why only the id of the first broadcast is compared, and a missing reply is accepted.
    Shell shell = makeShell();
    for (const Zorrit::PlatformMessageRow& row : Zorrit::PlatformMessageTable::kRows)
    {
        SCOPED_TRACE(row.name);
        Screens screens;
        const bool handled = shell.controller->messageRx(Message(16, row.id));
        // Only Handled expects true. Any other value, Unknown included, expects messageRx to
        // return false.
        const bool expected = row.standalone == ShellHandling::Handled;
        EXPECT_EQ(handled, expected);
        // An unknown id has to be silent as well as refused. A row that is unhandled for another
        // reason is not held to that.
        if (row.standalone == ShellHandling::Unknown)
        {
            EXPECT_TRUE(screens.sent.empty());
        }
        else if (row.reply >= 0 && !screens.sent.empty())
        {
            EXPECT_EQ(screens.sent[0].id, row.reply);
        }
    }
    // Sweeps 497 to 620, both ends included, and skips the ids the table lists, so a case added to
    // the controller without a table row in this range shows up as a failure.
    for (int id = 497; id <= 620; ++id)
    {
        if (Zorrit::PlatformMessageTable::find(id))
            continue;
        EXPECT_FALSE(shell.controller->messageRx(Message(16, id))) << id;
    }
}

TEST_F(DispatcherTest, TheCloudPromptsAnswersSwitchSyncAndReachNoScreen)
{
    // The main game's settings table, where the switch is kept.
    const std::string file = mRoot.file("shared.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The switch starts at 0, so the true expected after the first row can come only from the
    // message.
    sqlite3_exec(db,
                 "CREATE TABLE Settings(Name TEXT PRIMARY KEY, Value INTEGER);"
                 "INSERT INTO Settings VALUES('CloudSync', 0);",
                 nullptr, nullptr, nullptr);
    // The test's own connection is closed before the DatabaseManager opens the same file under key
    // 0, the key TearDown closes.
    sqlite3_close(db);
    ASSERT_TRUE(DatabaseManager::openDatabase(file, 0));

    struct Case
    {
        int id;
        int dialogue;
        bool seenByScreens;
        bool syncAfter;
    };
    // The rows share one database and depend on their order. The second expects sync on because
    // the first switched it on and dialogue 4 leaves it alone; the fourth expects it off because
    // the third switched it off.
    const Case cases[] = {
        {514, 16, false, true},
        {514, 4, true, true}, // the rating prompt's answer is the screens'
        {515, 16, false, false},
        {515, 18, true, false},
    };
    Shell shell = makeShell();
    ZorritGameMessageForwarder forwarder(shell.controller.get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.dialogue));
        Screens screens; // registered after the forwarder, as the screens are
        // Goes through the broadcast rather than messageRx, because the point is whether the
        // forwarder, registered first, stops the message before it gets to the screens.
        BroadcastManager::getInstancePtr()->messageTx(request(c.id, {{"ID", Property(c.dialogue)}}));
        EXPECT_EQ(!screens.sent.empty(), c.seenByScreens);
        EXPECT_EQ(GameSettings::getCloudSyncSetting(), c.syncAfter);
    }
}

// With a cloud folder the store is there: 584 says so, and 604 empties the
// four records whatever the sync switch says (the serializer holds nothing,
// so each becomes empty), passing the request on.
TEST_F(DispatcherTest, WithACloudFolderTheStoreIsAvailableAndAClearEmptiesItsRecords)
{
    // A second store on the same folder, playing another device: it seeds the records first and
    // later reads back what the controller's store left there.
    Host::CloudKeyValueStore other(mRoot.file("cloud"));
    for (const char* key : {"LevelInfo", "LevelPackInfo", "CollectibleInfo", "AchievementInfo"})
        other.setString(key, "X1:1;");
    ASSERT_TRUE(other.synchronize());

    Shell shell = makeShell();
    // The folder is set before availability is worked out, which is what the next call does; the
    // assertion after it confirms that the folder was found.
    shell.controller->setCloudFolder(mRoot.file("cloud"));
    shell.controller->initiCloudAvailability();
    ASSERT_TRUE(shell.controller->iCloudAvailable());
    ZorritGameMessageForwarder forwarder(shell.controller.get());
    Screens screens;
    BroadcastManager::getInstancePtr()->messageTx(request(584));
    ASSERT_FALSE(screens.sent.empty());
    EXPECT_EQ(screens.sent.back().id, 585);
    // The value is 1 here, against 0 in the standalone table, where no cloud folder is set.
    EXPECT_EQ(screens.sent.back().properties["iCloudAvailable"].asInt(), 1);

    // Drops the answer to 584 so that the count below covers 604 alone.
    screens.sent.clear();
    BroadcastManager::getInstancePtr()->messageTx(request(604));
    // The single message is the request itself: 604 has no reply, and the controller leaves it
    // unhandled even though it acts on it.
    ASSERT_EQ(screens.sent.size(), 1u) << "passed on";
    // The other store has to look at the folder again before it can see the emptied records.
    other.poll();
    for (const char* key : {"LevelInfo", "LevelPackInfo", "CollectibleInfo", "AchievementInfo"})
    {
        // A marker that is not empty, so a getString that fails and leaves the value untouched
        // cannot pass for an empty record. The keys must still exist, with nothing in them.
        std::string value = "<none>";
        EXPECT_TRUE(other.getString(key, value));
        EXPECT_EQ(value, "") << key;
    }
}

TEST_F(DispatcherTest, LeavingFromAPageReachesTheMainMenuAndFromTheMenuEndsTheProgram)
{
    struct Case
    {
        // Screen ids from bottom to top, in the order they are pushed, so back() is the screen on
        // top.
        std::vector<unsigned int> stack;
        bool quits;
    };
    // A dialogue on top does not decide the outcome; the screen beneath it does. Level select
    // under a dialogue goes to the main menu, while the main menu under a dialogue quits.
    const Case cases[] = {
        {{SID_LevelSelect}, false},
        {{SID_MainMenu, SID_LevelSelect}, false},
        {{SID_AnimationTest}, false},
        {{SID_LevelSelect, SID_Dialogue}, false},
        {{SID_MainMenu, SID_Dialogue}, true}, // the main menu's quit question
        {{SID_MainMenu}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(RecordingScreen::letterFor(c.stack.back()));
        Kestovar::Testing::Journal journal;
        // Knows all four ids used in the rows and makes a RecordingScreen for them, which the
        // static_cast further down relies on.
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new Kestovar::Testing::RecordingScreenLoader(
                                           journal, {SID_LevelSelect, SID_MainMenu, SID_Dialogue, SID_AnimationTest})),
                                       10);
        for (unsigned int screen : c.stack)
            ScreenManager::pushScreen(screen);
        // The pushes are committed and one frame of zero length is run, so message 598 meets a
        // settled stack.
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        Shell shell = makeShell();
        ZorritGameMessageForwarder forwarder(shell.controller.get());
        BroadcastManager::getInstancePtr()->messageTx(Message(16, 598));
        // The quit flag is already readable when the broadcast returns, whereas the change of
        // screen waits for the next frame.
        EXPECT_EQ(shell.controller->quitRequested(), c.quits);
        // Nothing leaves inside the sender's own call.
        EXPECT_EQ(ScreenManager::mScreenStack.size(), c.stack.size());
        // The controller's frame step runs before the screen update, as the pending change shows
        // on the stack only after both.
        shell.controller->frame().beforeUpdate(0.0f);
        ScreenManager::update(0.0f);
        ASSERT_FALSE(ScreenManager::mScreenStack.empty());
        if (c.quits)
        {
            // Quitting only raises the flag. The stack stays as it was, with any dialogue still on
            // it.
            EXPECT_EQ(ScreenManager::mScreenStack.size(), c.stack.size());
        }
        else
        {
            // Exactly one screen remains even when a main menu was already under the level select,
            // so the old menu is replaced, not joined by a second one.
            ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
            EXPECT_EQ(ScreenManager::peekTop()->mName, SID_MainMenu);
            // Shown at once: the game has booted already.
            auto* menu = static_cast<RecordingScreen*>(ScreenManager::peekTop());
            EXPECT_FALSE(menu->mProperties.keyExists("FirstLoad"));
        }
        // Empties the stack while this row's journal is still in scope, and lets the next row
        // start with no screens.
        ScreenManager::reset();
    }
}

// The merge is a static function of its three arguments, so no shell or folder is needed.
TEST_F(DispatcherTest, ListingsMergeCloudNamesThenLocalFilesNumberedOn)
{
    struct Case
    {
        std::vector<std::string> cloud;
        std::vector<std::string> local;
        std::vector<std::string> listing;
    };
    const Case cases[] = {
        {{}, {}, {"count=0"}},
        // Case-insensitive order; a capital A before a small b.
        {{"b.png", "Cherry.png", "Apple.png"}, {}, {"0=Apple.png", "1=b.png", "2=Cherry.png", "count=3"}},
        // A local file is left out only for the same last path component;
        // names differing in case both appear; other extensions never do.
        {{"/Levels/one.png"},
         {"one.png", "One.png", "two.png", "notes.txt", "three.PNG"},
         {"0=/Levels/one.png", "1=One.png", "2=two.png", "count=3"}},
    };
    for (const Case& c : cases)
    {
        // In the last row the cloud name keeps its whole path as entry 0, the local one.png is
        // dropped as its duplicate, notes.txt and three.PNG fail the case-sensitive extension, and
        // the other two become entries 1 and 2.
        const PropertyList listing = ZorritGameViewController::mergeFileListing(c.cloud, c.local, "png");
        EXPECT_EQ(lines(listing), c.listing);
    }
}

// Four areas sit side by side under one root: the shipped Content, the development folder Dev, the
// Library that uploads come from, and Outside, which neither listings nor uploads may touch.
TEST_F(DispatcherTest, ListingsAndUploadsStayInsideTheirRoots)
{
    mRoot.write("Content/Zorrit/Levels/shipped.png", "x");
    mRoot.write("Content/Zorrit/Levels/other.xml", "x");
    mRoot.write("Dev/Content/Zorrit/Levels/dev.png", "x");
    // Differs from dev.png in the case of its extension and must not appear in a png listing.
    mRoot.write("Dev/Content/Zorrit/Levels/dev.PNG", "x");
    mRoot.write("Dev/Content/Zorrit/Levels/World1/deep.png", "x");
    // A sub-folder with a dot in its name, which the listings leave out while World1 is shown.
    mRoot.write("Dev/Content/Zorrit/Levels/odd.folder/deep.png", "x");
    // Lies in Dev but above Dev/Content, so a listing of /Content/.. would show it if the parent
    // step were followed.
    mRoot.write("Dev/secret.png", "x");
    mRoot.write("Library/Zorrit/Levels/mine.png", "mine");
    mRoot.write("Outside/theirs.png", "theirs");
    Shell shell = makeShell();
    shell.controller->setDevContentFolder(mRoot.file("Dev"));

    struct Listing
    {
        const char* dir;
        const char* extension;
        std::vector<std::string> listing;
    };
    // Development entries come first and shipped files are numbered on after them: dev.png and
    // World1 take 0 and 1, shipped.png takes 2. The leading /Content may be left out. The txt row
    // lists nothing, not even World1.
    const Listing listings[] = {
        // Sub-folders are listed by name, beside the files.
        {"/Content/Zorrit/Levels", "png", {"0=dev.png", "1=World1", "2=shipped.png", "count=3"}},
        {"/Content/Zorrit/Levels/World1", "png", {"0=deep.png", "count=1"}},
        {"/Zorrit/Levels", "xml", {"0=World1", "1=other.xml", "count=2"}},
        {"/Content/../..", "png", {"count=0"}},
        {"/Content/Zorrit/../../Outside", "png", {"count=0"}},
        {"/Content/..", "png", {"count=0"}},
        {"/Content/Zorrit/Levels", "txt", {"count=0"}},
    };
    for (const Listing& l : listings)
    {
        SCOPED_TRACE(l.dir);
        Screens screens;
        // A refused folder is still a handled request with a 504 reply, whose count is 0, so the
        // sender always gets an answer.
        EXPECT_TRUE(shell.controller->messageRx(
            request(503, {{"extension", Property(l.extension)}, {"dir", Property(l.dir)}})));
        ASSERT_EQ(screens.sent.size(), 1u);
        EXPECT_EQ(screens.sent[0].id, 504);
        EXPECT_EQ(lines(screens.sent[0].properties), l.listing);
    }

    struct Upload
    {
        std::string src;
        // Taken relative to the development folder, unlike src, which is a full path.
        const char* dest;
        bool copied;
    };
    // The third source starts with the Library path but resolves to Outside, so comparing prefixes
    // alone would let it through. Content/../../escaped.png climbs from Dev/Content to the root,
    // the same place as ../escaped.png.
    const Upload uploads[] = {
        {mRoot.file("Library/Zorrit/Levels/mine.png"), "Content/Zorrit/Levels/mine.png", true},
        {mRoot.file("Outside/theirs.png"), "Content/Zorrit/Levels/theirs.png", false},
        {mRoot.file("Library/../Outside/theirs.png"), "Content/Zorrit/Levels/theirs2.png", false},
        {mRoot.file("Library/Zorrit/Levels/mine.png"), "../escaped.png", false},
        {mRoot.file("Library/Zorrit/Levels/mine.png"), "Content/../../escaped.png", false},
        {mRoot.file("Library/Zorrit/Levels/mine.png"), "/tmp/escaped.png", false},
    };
    for (const Upload& u : uploads)
    {
        SCOPED_TRACE(u.dest);
        // Request 505 is handled whether or not the file is copied, so the outcome is read from
        // the direct call below.
        EXPECT_TRUE(shell.controller->messageRx(request(505, {{"src", Property(u.src)}, {"dest", Property(u.dest)}})));
        EXPECT_EQ(shell.controller->uploadDevFile(u.src, u.dest), u.copied);
    }
    // Looks at the disk as well, since a false return alone would not prove that nothing was
    // written.
    EXPECT_TRUE(std::filesystem::exists(mRoot.file("Dev/Content/Zorrit/Levels/mine.png")));
    EXPECT_FALSE(std::filesystem::exists(mRoot.file("Dev/Content/Zorrit/Levels/theirs.png")));
    EXPECT_FALSE(std::filesystem::exists(mRoot.file("escaped.png")));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escaped.png"));

    // A folder of the development folder that is a link leading out of it is
    // not written through.
    std::filesystem::create_directory_symlink(mRoot.file("Outside"), mRoot.file("Dev/Content/Linked"));
    // This destination has no parent steps and reads as inside Content; only following the link
    // shows that it ends in Outside.
    EXPECT_FALSE(
        shell.controller->uploadDevFile(mRoot.file("Library/Zorrit/Levels/mine.png"), "Content/Linked/escaped.png"));
    EXPECT_FALSE(std::filesystem::exists(mRoot.file("Outside/escaped.png")));

    // An upload replaces the older file by a rename, never writing into it:
    // a second name of the old file still holds the old bytes, and no
    // temporary file stays behind.
    std::filesystem::create_hard_link(mRoot.file("Dev/Content/Zorrit/Levels/mine.png"), mRoot.file("Dev/old.png"));
    // Changes the source so the two versions can be told apart. Writing into the existing target
    // would also change old.png, which shares its data, and the check for the old bytes would
    // fail.
    mRoot.write("Library/Zorrit/Levels/mine.png", "mine, edited");
    EXPECT_TRUE(shell.controller->uploadDevFile(mRoot.file("Library/Zorrit/Levels/mine.png"),
                                                "Content/Zorrit/Levels/mine.png"));
    EXPECT_EQ(fileText(mRoot.file("Dev/Content/Zorrit/Levels/mine.png")), "mine, edited");
    EXPECT_EQ(fileText(mRoot.file("Dev/old.png")), "mine");
    for (const auto& entry : std::filesystem::directory_iterator(mRoot.file("Dev/Content/Zorrit/Levels")))
    {
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    }

    // What the folder may serve in place of the game's content.
    for (auto [name, served] :
         {std::pair{"/Zorrit/Levels/dev.png", true}, std::pair{"/Zorrit/Data/SN_Game.xml", true},
          std::pair{"/Zorrit/Textures/NO_TEX.png", false}, std::pair{"/Zorrit/Textures/NO_TEX-HD.png", false},
          std::pair{"/Zorrit/Textures/NO_TEX-Tab.png", false}, std::pair{"/Zorrit/Textures/menu_logo.png", false},
          std::pair{"/Zorrit/Curves/plunkrig.bin", false}})
        EXPECT_EQ(ZorritDevContentHandler::serves(name), served) << name;
}

} // namespace
} // namespace Zorrit::Testing
