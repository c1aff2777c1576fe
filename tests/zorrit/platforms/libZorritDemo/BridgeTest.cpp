// The launcher's column of the sibling message table: what each id does,
// its reply (sent inside the request's own call) and whether it is handled.

#include "LauncherFixture.h"

#include "Screens/ScreenLoader.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Containers/MemberCallback.h"

#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "support/engine/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ZorritDemoTest
{

using namespace Kestovar;
using Ondrel::ZorritDemoManager;
using Zorrit::ShellHandling;

namespace
{

using Keys = std::vector<std::pair<std::string, Property>>;

// Builds a category-16 message, the category the launcher's requests and replies share. A test
// hands it straight to messageRx instead of broadcasting it, so a Recorder sees the launcher's
// answer but not the question.
Message request(int id, const Keys& keys)
{
    Message message(16, id);
    for (const auto& [key, value] : keys)
        message.mProperties.setValueForKey(key, value);
    return message;
}

// "key=value" lines of a property list, in key order.
std::vector<std::string> lines(const PropertyList& properties)
{
    // The result keeps the order in which the list is walked, and the expected replies are written
    // in that order. Capitals sort before small letters, so "Event=game_action" stands ahead of
    // "action=unlocked".
    std::vector<std::string> out;
    for (const auto& [key, value] : properties)
        out.push_back(key + "=" + value.asString());
    return out;
}

using BridgeTest = LauncherTest;

// Runs one request per table row against a fresh host and launcher, then compares three things:
// the return value, the host's journal and the broadcast reply. A new id belongs here as one or
// more rows, one for each host state that changes its outcome.
TEST_F(BridgeTest, EachIdOfTheLaunchersColumnWithItsReplyAndItsHostCalls)
{
    struct Case
    {
        int id;
        Keys keys;
        std::function<void(RecordingHost&)> state; // the host's state, when not the default
        int reply;                                 // -1: no reply
        std::vector<std::string> replyKeys;
        bool handled;
        // Compared as a whole and in order, so an empty journal claims that no recorded service
        // was called. The host's const questions leave no line, so a row cannot show that they
        // were asked.
        Journal calls;
    };
    // An empty function marks a row that keeps the host's defaults. The loop tests it before the
    // call, because calling an empty std::function throws.
    const std::function<void(RecordingHost&)> none;
    // Some rows differ in one host setting to pin a choice. With the default bundle identifier
    // ACH_FIRST_DROP is reported as "Kestovar.ondrel.ACH_FIRST_DROP", while "org.zorrit" gives the
    // prefix "Zorrit.". Connection 0, 1 and 2 answer 530 with the flag pairs 0/0, 1/0 and 1/1. For
    // likes, level 7 of Amorine is known as photo-7, while level 8 has no photo, so the pack's
    // photos are fetched instead.
    const Case cases[] = {
        {0,
         {{"ach_gamecenterid", Property("ACH_FIRST_DROP")}, {"ach_percent", Property(100.0f)}},
         none,
         513,
         {"Event=game_action", "action=unlocked", "context=achievement", "type=ACH_FIRST_DROP"},
         true,
         {"report Kestovar.ondrel.ACH_FIRST_DROP 100"}},
        {0,
         {{"ach_gamecenterid", Property("ACH_A")}, {"ach_percent", Property(50.0f)}},
         [](RecordingHost& h) { h.info.bundleIdentifier = "org.zorrit"; },
         513,
         {"Event=game_action", "action=unlocked", "context=achievement", "type=ACH_A"},
         true,
         {"report Zorrit.ACH_A 50"}},
        {1, {}, none, 2, {}, true, {}},
        {1, {}, [](RecordingHost& h) { h.authenticated = true; }, -1, {}, true, {"show achievements"}},
        {513,
         {{"Event", Property("page_view")}, {"location", Property("screen_credits")}},
         none,
         -1,
         {},
         true,
         {"analytics page_view device_id=NULL location=screen_credits player_id=NULL"}},
        {513, {{"location", Property("screen_credits")}}, none, -1, {}, true, {}},
        {519, {}, none, 520, {"version=1.2"}, true, {}},
        {519, {{"verbose", Property(1)}}, none, 520, {"version=v1.2 BUILD 77 (2026-12-01)"}, true, {}},
        {519, {{"verbose", Property(2)}}, none, 520, {"version=1.2"}, true, {}},
        {521, {}, none, 522, {"buildInfo=nightly", "version=1.2"}, true, {}},
        {521,
         {{"verbose", Property(1)}},
         none,
         522,
         {"buildInfo=nightly", "version=Version: 1.2 - PCL: 77\n2026-12-01"},
         true,
         {}},
        {523, {}, none, 524, {}, true, {"authenticate"}},
        {525, {}, none, 527, {}, true, {"register push 6"}},
        {525, {}, [](RecordingHost& h) { h.pushRegistered = true; }, 527, {}, true, {}},
        {526, {}, none, -1, {}, true, {"unregister push"}},
        {530, {}, [](RecordingHost& h) { h.connection = 0; }, 531, {"IsConnected=0", "IsConnectedToWifi=0"}, true, {}},
        {530, {}, none, 531, {"IsConnected=1", "IsConnectedToWifi=0"}, true, {}},
        {530, {}, [](RecordingHost& h) { h.connection = 2; }, 531, {"IsConnected=1", "IsConnectedToWifi=1"}, true, {}},
        {533, {{"ScreenName", Property(520)}}, none, -1, {}, true, {"show ad 520"}},
        {534, {}, none, -1, {}, true, {"hide ad"}},
        {553, {}, none, 554, {"isAvailable=1"}, false, {}},
        {553, {}, [](RecordingHost& h) { h.twitter = false; }, 554, {"isAvailable=0"}, false, {}},
        {559,
         {{"message", Property("Wet!")}, {"capture_screen", Property(1)}},
         none,
         -1,
         {},
         false,
         {"micro-blog Wet! +screen"}},
        {559, {{"message", Property("Wet!")}}, [](RecordingHost& h) { h.twitter = false; }, -1, {}, false, {}},
        {560, {}, none, 561, {"isAvailable=1"}, false, {}},
        {562, {}, none, 563, {"isLoggedIn=0"}, true, {}},
        {564, {}, none, -1, {}, true, {"login"}},
        {564, {}, [](RecordingHost& h) { h.loggedIn = true; }, 563, {"isLoggedIn=1"}, true, {}},
        {565, {}, none, -1, {}, true, {}},
        {565, {}, [](RecordingHost& h) { h.loggedIn = true; }, -1, {}, true, {"logout"}},
        {567,
         {{"message", Property("Look")}},
         [](RecordingHost& h) { h.loggedIn = true; },
         -1,
         {},
         false,
         {"feed Look"}},
        {567, {{"message", Property("Look")}}, none, -1, {}, false, {}},
        // Likes: requests without their keys end without a reply.
        {589, {}, none, -1, {}, true, {}},
        {590, {{"LevelPackID", Property("Amorine")}}, none, -1, {}, true, {}},
        {591, {{"LevelID", Property(7)}}, none, -1, {}, true, {}},
        {593, {{"LevelPackID", Property("Amorine")}}, none, -1, {}, true, {}},
        {595, {{"ActionType", Property("a")}, {"ObjectType", Property("o")}}, none, -1, {}, true, {}},
        {589, {{"LevelPackID", Property("Unknown")}}, none, -1, {}, true, {"fetch albums"}},
        {589, {{"LevelPackID", Property("Amorine")}}, none, -1, {}, true, {}},
        {589, {{"LevelPackID", Property("Empty")}}, none, -1, {}, true, {"fetch photos pack-2"}},
        {590,
         {{"LevelPackID", Property("Amorine")}, {"LevelID", Property(7)}},
         none,
         -1,
         {},
         true,
         {"get likes photo-7"}},
        {590,
         {{"LevelPackID", Property("Amorine")}, {"LevelID", Property(8)}},
         none,
         -1,
         {},
         true,
         {"fetch photos pack-1"}},
        {591,
         {{"LevelPackID", Property("Amorine")}, {"LevelID", Property(7)}},
         none,
         592,
         {"NumberLikes=12", "UserLikes=1"},
         true,
         {"get likes photo-7"}},
        {593, {{"LevelPackID", Property("Amorine")}, {"LevelID", Property(7)}}, none, -1, {}, true, {"like photo-7"}},
        {593,
         {{"LevelPackID", Property("Unknown")}, {"LevelID", Property("3")}},
         none,
         -1,
         {},
         true,
         {"pending like Unknown/3", "fetch albums"}},
        {595,
         {{"ActionType", Property("solve")},
          {"ObjectType", Property("level")},
          {"ObjectTitle", Property("One")},
          {"AlbumName", Property("Amorine")},
          {"PhotoCaption", Property(4)}},
         none,
         -1,
         {},
         true,
         {"action solve Amorine 4"}},
        {606, {}, none, 607, {"height=0"}, true, {}},
        {606, {}, [](RecordingHost& h) { h.banner.hidden = false; }, 607, {"height=50"}, true, {}},
        {606,
         {},
         [](RecordingHost& h) {
             // Both flags are false while the height stays 50, and the reply is still 0. The row
             // before clears just the hidden flag and gets 50, so a banner has to satisfy both
             // flags before its height counts.
             h.banner = {false, false, 50.0f};
         },
         607,
         {"height=0"},
         true,
         {}},
        {617, {}, none, -1, {}, true, {"interstitial"}},
        // Served here as the sibling game's own program serves them.
        {528, {}, none, -1, {}, false, {"reset sibling database"}},
        // Ids the launcher does not know.
        {2, {}, none, -1, {}, false, {}},
        {516, {}, none, -1, {}, false, {}},
        {600, {}, none, -1, {}, false, {}},
        {618, {}, none, -1, {}, false, {}},
    };
    for (const Case& c : cases)
    {
        // A new host per row keeps one row's journal and settings out of the next. It is declared
        // before the launcher that is given its address, so it is destroyed after it.
        RecordingHost host;
        if (c.state)
            c.state(host);
        ZorritDemoManager launcher("ondrel-Lite.db", setup());
        launcher.setDelegate(&host);
        // It has to exist before the request is made, because replies are broadcast during that
        // call and are not repeated for later listeners.
        Recorder recorder;
        const bool handled = launcher.messageRx(request(c.id, c.keys));
        SCOPED_TRACE(c.id);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(host.calls, c.calls);
        // Rows without a reply stop here, since the checks below read the first recorded message.
        if (c.reply < 0)
        {
            EXPECT_TRUE(recorder.sent.empty());
            continue;
        }
        // An assertion rather than an expectation, because the next lines index the vector. A
        // failure here ends the whole test, so later rows are not run.
        ASSERT_EQ(recorder.sent.size(), 1u) << "the reply arrives inside the request's call";
        EXPECT_EQ(recorder.sent[0].id, c.reply);
        EXPECT_EQ(lines(recorder.sent[0].properties), c.replyKeys);
    }
}

// Holds the launcher to the table it shares with the sibling game. Each row's handled, unhandled
// or unknown mark must match what messageRx does, and the ids between the rows must be refused.
// Changing one side without the other fails here.
TEST_F(BridgeTest, TheSharedTableIsTheLaunchersColumn)
{
    // The launcher's own start and stop steps have tests of their own.
    const int ownSteps[] = {598, 601, 603, 605};
    for (const Zorrit::PlatformMessageRow& row : Zorrit::PlatformMessageTable::kRows)
    {
        // These ids start or stop things, so a bare message would do more than answer a request.
        // 598 alone queues a transition and a screen.
        if (std::find(std::begin(ownSteps), std::end(ownSteps), row.id) != std::end(ownSteps))
            continue;
        RecordingHost host;
        ZorritDemoManager launcher("ondrel-Lite.db", setup());
        launcher.setDelegate(&host);
        Recorder recorder;
        // The message carries no properties, so this checks whether an id is recognised and not
        // what it does with its keys.
        const bool handled = launcher.messageRx(Message(16, row.id));
        SCOPED_TRACE(row.name);
        EXPECT_EQ(handled, row.launcher == ShellHandling::Handled);
        if (row.launcher == ShellHandling::Unknown)
        {
            // An unknown id has to leave no trace at all: no broadcast and no host call.
            EXPECT_TRUE(recorder.sent.empty());
            EXPECT_TRUE(host.calls.empty());
        }
        else if (row.reply >= 0 && !recorder.sent.empty())
        {
            // A request that lacks its keys may end in silence, as 591 does in the case table. The
            // reply id is therefore compared when one was sent, and silence is accepted.
            EXPECT_EQ(recorder.sent[0].id, row.reply);
        }
    }
    // Every id of the sibling numbering that no row names is unknown.
    for (int id = 497; id <= 620; ++id)
    {
        // Ids that have a row were covered above. The range covers the numbering from 497 to 620,
        // gaps included.
        if (Zorrit::PlatformMessageTable::find(id))
            continue;
        // No host is attached here, so an unknown id has to be turned away without needing one.
        ZorritDemoManager launcher("ondrel-Lite.db", setup());
        EXPECT_FALSE(launcher.messageRx(Message(16, id))) << id;
    }
}

// Checks what 598 queues without running a frame: one transition plus a push that still waits in
// the prep list. The screen's own behaviour after that push is tested with HandOverScreen.
TEST_F(BridgeTest, LeavingFadesToTheHandOverScreenThatUnloads)
{
    // The callback registered next holds a pointer to this object, so it must be alive whenever
    // the screen manager looks up a screen by name.
    Zorrit::ScreenLoader screens;
    ScreenManager::addScreenLoader(
        SharedPtr<Callback>(new MemberCallback<Zorrit::ScreenLoader>(&screens, &Zorrit::ScreenLoader::screenFromName)),
        Zorrit::ScreenLoader::ORDER_KEY);
    ZorritDemoManager launcher("ondrel-Lite.db", setup());
    EXPECT_TRUE(launcher.messageRx(Message(16, 598)));
    ASSERT_EQ(ScreenManager::mTransitions.size(), 1u);
    // These two times decide how long the old screen stays in view. The frame counts expected in
    // the hand-over screen's own test depend on them.
    EXPECT_FLOAT_EQ(ScreenManager::mTransitions[0]->mDuration, 0.5f);
    EXPECT_FLOAT_EQ(ScreenManager::mTransitions[0]->mPauseLength, 0.1f);
    // Guards the back() calls below, which are undefined on an empty list.
    ASSERT_FALSE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(ScreenManager::mPrepList.back().operation, SO_Push);
    EXPECT_EQ(ScreenManager::mPrepList.back().name, ZorritDemoManager::HAND_OVER_SCREEN);
    // The hand-over screen unloads the game when this property is set. Pushed without it, the
    // screen runs its course but never sends 605, so losing the property here would leave the
    // sibling game loaded.
    const Property* unload = ScreenManager::mPrepList.back().properties.getValueForKey("UnloadCharacters");
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(unload->asInt(), 1);
}

} // namespace
} // namespace ZorritDemoTest
