/*
 * Sends single messages to the shell's controller and checks its return value, the replies it
 * broadcasts and what it leaves in the host's services, the Library files and the databases. The
 * fixture starts a whole shell, then empties the screen stack so that no menu answers in the
 * dispatcher's place. Most tests hand the message to the controller directly and read the replies
 * from a recorder that is emptied before each send. Answers the host gives later wait in a queue,
 * so a test has to drain it before checking them. The screen order and database tests broadcast
 * instead, because there the order of the receivers matters.
 */
#include "AdZoneSettings.h"
#include "ShellTestSupport.h"

#include "GameCenterManager.h"
#include "Screens/PlatformMessages.h"

#include "AtomicFile.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Database/DatabaseManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
namespace fs = std::filesystem;

// Sets the pairs one by one in the order given, so that a request or an expected reply fits into
// one table row. An empty list gives a message without keys.
PropertyList props(std::initializer_list<std::pair<const char*, Property>> entries)
{
    PropertyList list;
    for (const auto& [key, value] : entries)
        list.setValueForKey(key, value);
    return list;
}

// Keeps the log quiet from the fixture's construction to its very end.
struct QuietLog
{
    // The old level is saved in the initialiser, before the body raises the threshold; the other
    // way round the raised level would be saved and later restored. One above Fatal leaves even
    // fatal messages below the threshold.
    QuietLog() : saved(Logger::mMinimalSeverityToLog) { Logger::mMinimalSeverityToLog = Logger::Fatal + 1; }
    ~QuietLog() { Logger::mMinimalSeverityToLog = saved; }
    int saved;
};

// The controller, the services and the Library folder are new for each test, but the screen
// manager, the text dictionary and the log level are static: a test that changes one of those has
// to put it back.
class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written as b before a, so that the listing test can tell sorted names from names in the
        // order of creation. The text file is there to be filtered out by its extension.
        mShell.root.write("Content/Levels/b.png", "b");
        mShell.root.write("Content/Levels/a.png", "a");
        mShell.root.write("Content/Levels/notes.txt", "c");
        // The recorder comes before the forwarder, so it sees every reply,
        // also those the dispatcher handles itself.
        mRecorder = std::make_unique<MessageRecorder>();
        // The recorder must exist by now and the content files must be written: the start sets up
        // the forwarder, and a recorder made after it would miss the replies the dispatcher
        // handles itself.
        mShell.start();
        // The dispatcher alone: the title screen the start pushed would answer
        // the shell's replies itself.
        ScreenManager::reset();
        // Set a second time, so that the tests run quiet whatever level the start has left behind.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        // Delivers what the start has queued, so that a late answer of the boot does not turn up
        // among the replies of a test's first message.
        mShell.services->queue.drain();
        // Counted last, after the start and the drain, so that the events of both fall below the
        // mark and analyticsLines leaves them out.
        mAnalyticsBefore = readAnalyticsLines().size();
    }

    // The dispatcher's answer to one message; its replies land in the recorder.
    bool send(int id, const PropertyList& properties = PropertyList())
    {
        // Emptied first, so that the recorder holds this message's replies only. Take what is
        // needed from a reply before the next send.
        mRecorder->messages.clear();
        Message message(16, id);
        message.mProperties = properties;
        // Calls the controller without the broadcast manager: the test gets the handled flag, and
        // the request itself is not recorded among the replies.
        return mShell.controller->messageRx(message);
    }

    // Lets every later answer arrive, as the frames that follow would.
    void settle()
    {
        // One drain is not enough where an answer queues a further one, so it repeats until a
        // drain delivers nothing. Work that queued itself again each time would keep this loop
        // from ending.
        while (mShell.services->queue.drain() > 0)
        {
        }
    }

    // The analytics events logged since the start (whose own page views are
    // left out).
    std::vector<nlohmann::json> analyticsLines() const
    {
        std::vector<nlohmann::json> lines = readAnalyticsLines();
        // With 2 lines at the start and 5 now, the first 2 go and the last 3 stay. The minimum
        // keeps the erase within the list should the file have become shorter than it was.
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(mAnalyticsBefore, lines.size())));
        return lines;
    }

    // The log holds one JSON value a line. A file that does not exist yet gives an empty list,
    // while a line that does not parse throws and so fails the test.
    std::vector<nlohmann::json> readAnalyticsLines() const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(mShell.libraryFile("analytics.jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    // The order of these members counts: the log is silenced before the shell is built and
    // restored after it is gone, and the recorder, declared after the shell, is destroyed before
    // it.
    QuietLog mQuiet;
    ShellHarness mShell;
    std::unique_ptr<MessageRecorder> mRecorder;
    size_t mAnalyticsBefore = 0;
};

// Every id's answer (true: handled, no screen sees it) and the reply it
// broadcasts, for a message without keys, from a player of no stored age
// (whom the social network answers no). Offline, the sibling content's
// version check (55) answers at once (56), which becomes the hub's answer. Ids not listed answer false and
// reply nothing.
TEST_F(DispatcherTest, EveryIdAnswersAsTheMessageTableSays)
{
    struct Expected
    {
        // What messageRx returns. A handled message stops at the dispatcher; with false it goes on
        // to the screens, even where a reply was sent, as for 26 and 62.
        bool handled;
        int reply;       // -1: none
        int second = -1; // a reply that follows the first
    };
    const std::map<int, Expected> table = {
        {0, {true, 11}},    {1, {true, 2}},       {3, {true, 4}},    {5, {true, -1}},    {6, {false, -1}},
        {7, {true, 8}},     {9, {true, -1}},      {10, {true, -1}},  {11, {true, -1}},   {12, {false, -1}},
        {13, {false, -1}},  {15, {true, 16}},     {17, {true, 18}},  {19, {true, 20}},   {21, {true, 22}},
        {23, {true, 25}},   {24, {true, -1}},     {26, {false, 27}}, {28, {false, -1}},  {29, {false, -1}},
        {30, {false, -1}},  {31, {true, -1}},     {32, {true, 33}},  {35, {true, -1}},   {36, {true, -1}},
        {37, {true, -1}},   {38, {true, -1}},     {39, {true, -1}},  {40, {true, -1}},   {41, {true, -1}},
        {44, {true, -1}},   {45, {false, -1}},    {46, {true, -1}},  {47, {true, 48}},   {49, {true, -1}},
        {53, {true, 54}},   {55, {true, 56, 54}}, {56, {true, 54}},  {57, {true, -1}},   {59, {false, -1}},
        {62, {false, 63}},  {64, {true, 65}},     {66, {true, -1}},  {67, {true, -1}},   {68, {false, -1}},
        {69, {false, 70}},  {71, {true, 72}},     {74, {true, 72}},  {75, {true, -1}},   {76, {false, -1}},
        {78, {true, -1}},   {79, {true, -1}},     {92, {false, -1}}, {93, {true, 94}},   {97, {true, -1}},
        {99, {true, -1}},   {100, {true, -1}},    {101, {true, -1}}, {103, {true, 104}}, {105, {true, -1}},
        {106, {true, 107}}, {114, {true, 115}},   {123, {true, -1}}, {124, {true, -1}},  {125, {true, -1}},
        {126, {true, -1}},
    };
    // Runs past both ends of the table, so that ids without an entry are tried too. One controller
    // takes all the ids in ascending order, so what an earlier id changes is still in force for
    // the later ones.
    for (int id = -1; id <= 131; ++id)
    {
        SCOPED_TRACE(id);
        auto found = table.find(id);
        // An id missing from the table is expected to be let through without a reply, so a newly
        // handled id fails here until it has its entry.
        const Expected expected = found == table.end() ? Expected{false, -1} : found->second;
        EXPECT_EQ(send(id), expected.handled);
        // The id in the failure text is read only when the check fails, and then the list has a
        // first element. The other two branches compare the whole list: 55 must give 56 and then
        // 54, with nothing before, between or after.
        if (expected.reply < 0)
            EXPECT_TRUE(mRecorder->messages.empty()) << "first reply " << mRecorder->ids().front();
        else if (expected.second < 0)
            EXPECT_EQ(mRecorder->ids(), std::vector<int>{expected.reply});
        else
            EXPECT_EQ(mRecorder->ids(), (std::vector<int>{expected.reply, expected.second}));
    }
    EXPECT_FALSE(send(500));
}

TEST_F(DispatcherTest, AReplyReachesTheTopScreenBeforeTheScreensUnderIt)
{
    // Screens that take the version answer, as the menus do; the title asks
    // while it enters over the main menu, before it is on the stack.
    struct VersionScreen : GameScreen, MessageReceiver
    {
        // The same class serves as both screens; the flag makes only the title ask for the version
        // on its own.
        VersionScreen(unsigned int name, bool asksOnEnter)
            : GameScreen(name), MessageReceiver(16), asksOnEnter(asksOnEnter)
        {
        }
        void enter() override
        {
            // Broadcast from within enter, so the answer comes back while the title is still
            // entering. This is the case where walking the stack alone would find the main menu
            // first.
            if (asksOnEnter)
                BroadcastManager::getInstancePtr()->messageTx(Message(16, MID_VersionQuery));
        }
        void exit() override {}
        void update(float, bool) override {}
        void draw(int) override {}
        // Returning true consumes the answer. That is what makes the test work: if the title takes
        // it, the main menu's label stays empty.
        bool messageRx(const Message& message) override
        {
            if (message.getId() != MID_Version)
                return false;
            label = message.mProperties["version"].asString();
            return true;
        }
        bool asksOnEnter;
        std::string label;
    };
    struct TitleLoader : Callback
    {
        void invoke(void* data) override
        {
            auto* request = static_cast<ScreenLoadRequest*>(data);
            // A request for another screen is left untouched, for other loaders to fill.
            if (request->name == 3)
                request->screen = new VersionScreen(3, true);
        }
    };
    // Held in a variable, because the same pointer is needed at the end to take the loader out
    // again.
    SharedPtr<Callback> loader(new TitleLoader());
    ScreenManager::addScreenLoader(loader, 10);
    auto* mainMenu = new VersionScreen(1, false);
    // Put on the stack directly, so the main menu is there without being loaded or entered and its
    // label can only come from an answer it took.
    ScreenManager::mScreenStack = {mainMenu};
    // The push is only queued; the commit and an update with no time elapsed carry it out, and the
    // title's enter runs on the way.
    ScreenManager::pushScreen(3);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    auto* title = dynamic_cast<VersionScreen*>(ScreenManager::peekTop());
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->label.empty()) << "asked while entering";
    EXPECT_TRUE(mainMenu->label.empty());

    // Cleared so that the next check proves a second answer and does not pass on the one from
    // entering.
    title->label.clear();
    EXPECT_TRUE(send(MID_VersionQuery));
    EXPECT_FALSE(title->label.empty()) << "asked on top";
    EXPECT_TRUE(mainMenu->label.empty());
    // The screen manager is static: a loader or a stack left behind would reach into the next
    // test. Neither screen pointer is used after the reset.
    ScreenManager::removeScreenLoader(loader);
    ScreenManager::reset();
}

TEST_F(DispatcherTest, AYesToTheQuitQuestionEndsTheProgram)
{
    struct Case
    {
        const char* what;
        int answer;
        int dialogue;
        bool quits;
    };
    // The rows share one controller, and the one that quits comes last, so the two before it are
    // checked while no quit has been asked for. They show that both the button and the dialogue's
    // id have to match.
    const Case cases[] = {
        {"no to the quit question", MID_DialogueButtonB, 7, false},
        {"yes to another question", MID_DialogueButtonA, 6, false},
        {"yes to the quit question", MID_DialogueButtonA, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Unhandled even when it ends the program, since the screen that showed the dialogue needs
        // the answer too.
        EXPECT_FALSE(send(c.answer, props({{"ID", Property(c.dialogue)}}))) << "the screens still see the answer";
        EXPECT_EQ(mShell.controller->quitRequested(), c.quits);
    }
}

TEST_F(DispatcherTest, RepliesCarryTheirValues)
{
    struct Case
    {
        int id;
        PropertyList request;
        bool handled;
        int reply;
        // The complete set of keys the reply may carry, not a selection.
        PropertyList values;
    };
    // Several ids come more than once because a key changes the answer: the long version text
    // needs "verbose" to be exactly 1, since 2 gives the same "1.2" as no key; a "Token" comes
    // back unchanged; and 12 and 13 are handled for ID 16, while 12 is let through for ID 3.
    const Case cases[] = {
        {7, {}, true, 8, props({{"loggedIn", Property(0)}})},
        {15, {}, true, 16, props({{"installed", Property(0)}})},
        {17, {}, true, 18, props({{"version", Property("1.2")}})},
        {17, props({{"verbose", Property(1)}}), true, 18,
         props({{"version", Property("v1.2 BUILD 345 (May 4 2012)")}})},
        {17, props({{"verbose", Property(2)}}), true, 18, props({{"version", Property("1.2")}})},
        {19, props({{"verbose", Property(1)}}), true, 20,
         props({{"buildInfo", Property("test build")}, {"version", Property("Version: 1.2 - PCL: 345\nMay 4 2012")}})},
        {19, {}, true, 20, props({{"buildInfo", Property("test build")}, {"version", Property("1.2")}})},
        {32, {}, true, 33, props({{"IsConnected", Property(0)}})},
        {47, {}, true, 48, props({{"isDownloadAvailable", Property(0)}})},
        {53, {}, true, 54, props({{"exists", Property(0)}})},
        {53, props({{"Token", Property(7)}}), true, 54, props({{"exists", Property(0)}, {"Token", Property(7)}})},
        {56, props({{"isLatestVersion", Property(1)}}), true, 54, props({{"exists", Property(1)}})},
        {56, props({{"isLatestVersion", Property(0)}}), true, 54, props({{"exists", Property(0)}})},
        {62, {}, false, 63, props({{"isAvailable", Property(1)}})},
        {64, {}, true, 65, props({{"isLoggedInTwitter", Property(0)}})},
        {69, {}, false, 70, props({{"isAvailable", Property(1)}})},
        {71, {}, true, 72, props({{"isLoggedIn", Property(0)}})},
        {93, {}, true, 94, props({{"iCloudAvailable", Property(0)}})},
        {12, props({{"ID", Property(16)}}), true, -1, {}},
        {13, props({{"ID", Property(16)}}), true, -1, {}},
        {12, props({{"ID", Property(3)}}), false, -1, {}},
        // A level the likes store does not know yet is fetched; the game asks again.
        {101, props({{"LevelPackID", Property("pack1")}, {"LevelID", Property(3)}}), true, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(send(c.id, c.request), c.handled);
        if (c.reply < 0)
        {
            // A row with reply -1 demands silence; there is nothing further to compare.
            EXPECT_TRUE(mRecorder->messages.empty());
            continue;
        }
        const RecordedMessage* reply = mRecorder->find(c.reply);
        ASSERT_NE(reply, nullptr);
        // Compared as text, so a number and its written form count as equal: an expected 0 also
        // matches "0".
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(reply->properties[key].asString(), value.asString()) << key;
        // Together with the loop above this rules out extra keys, which the loop would not notice.
        EXPECT_EQ(reply->properties.size(), c.values.size());
    }
}

// The social network is the host's local one: the login, a level's likes and
// the stories posted, kept in the Library folder.
TEST_F(DispatcherTest, AchievementReachesTheGameCentreAndOneAnalyticsEvent)
{
    EXPECT_TRUE(send(MID_AchievementUnlocked, props({{"ach_gamecenterid", Property("ach_first_drop")},
                                                     {"ach_percent", Property(40.0f)},
                                                     {"ach_identifier", Property("FIRST_DROP")}})));
    // The unlock shows up as a broadcast analytics event. The recorder sees it first, and the
    // dispatcher then receives it like any other and writes it to the log, which is checked next.
    ASSERT_EQ(mRecorder->ids(), std::vector<int>{MID_AnalyticsEvent});
    EXPECT_EQ(mRecorder->messages[0].properties["Achievement"].asString(), "ach_first_drop");

    std::vector<nlohmann::json> lines = analyticsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "AchievementEvent");
    // Only the achievement's id was given; the two ids that are not known are filled in as the
    // text "NULL" instead of being left out.
    EXPECT_EQ(lines[0]["context"],
              nlohmann::json({{"Achievement", "ach_first_drop"}, {"device_id", "NULL"}, {"player_id", "NULL"}}));

    // Reported before the player was authenticated: kept, and sent once the
    // authentication has come back.
    const std::string identifier = "Kestovar.ondrel.ach_first_drop";
    // Shows that nothing was sent early. The store uses the id with the bundle's prefix in front,
    // so the short id would not be found.
    EXPECT_EQ(mShell.services->gameCentre.storedAchievements().count(identifier), 0u);
    EXPECT_TRUE(send(MID_AuthenticatePlayer));
    // The authentication comes back through the queue, and the kept achievement is sent only after
    // that, so the queue has to run until it is empty.
    settle();
    EXPECT_TRUE(mShell.controller->getGameCenterManager()->IsPlayerAuthenticated());
    EXPECT_DOUBLE_EQ(mShell.services->gameCentre.storedAchievements().at(identifier), 40.0);

    send(MID_AchievementUnlocked,
         props({{"ach_gamecenterid", Property("ach_first_drop")}, {"ach_percent", Property(100.0f)}}));
    settle();
    EXPECT_DOUBLE_EQ(mShell.services->gameCentre.storedAchievements().at(identifier), 100.0);
    // The second report raised the same achievement from 40 to 100 and did not add another to the
    // manager's cache.
    EXPECT_EQ(mShell.controller->getGameCenterManager()->achievements().size(), 1u) << "one cached object";

    // With the player known, the achievement sheet is asked for, not refused.
    EXPECT_TRUE(send(MID_ShowAchievements));
    EXPECT_TRUE(mRecorder->messages.empty());
}

TEST_F(DispatcherTest, AnalyticsEventContextFollowsKeyOrder)
{
    // Four keys go in and two come out in the context: "Event" becomes the event's name, and "bad"
    // is dropped because its bytes are not valid UTF-8. The number 1 is written as the text "1".
    EXPECT_TRUE(send(MID_AnalyticsEvent, props({{"Event", Property("level_end")},
                                                {"A", Property(1)},
                                                {"player_id", Property("p")},
                                                {"bad", Property(std::string("\xff\xfe"))}})));
    EXPECT_TRUE(send(MID_AnalyticsEvent, props({{"Level", Property(3)}})));
    const std::vector<nlohmann::json> lines = analyticsLines();
    ASSERT_EQ(lines.size(), 1u) << "an event without \"Event\" is dropped";
    EXPECT_EQ(lines[0]["event"], "level_end");
    // The given player_id is kept; only the missing device_id gets "NULL".
    EXPECT_EQ(lines[0]["context"], nlohmann::json({{"A", "1"}, {"device_id", "NULL"}, {"player_id", "p"}}));
}

TEST_F(DispatcherTest, LinksAdsIdleTimerAndPush)
{
    Host::Services& services = *mShell.services;
    // A number with no address behind it opens nothing. The requests after it must leave exactly
    // the three addresses below, in this order.
    send(MID_OpenLink, props({{"URLName", Property(8)}}));
    EXPECT_TRUE(services.links.opened().empty());
    send(MID_OpenLink);
    send(MID_OpenLink, props({{"URLName", Property(6)}}));
    send(MID_OpenVideoLink);
    send(MID_OpenInAppLink, props({{"URLName", Property(2)}}));
    EXPECT_EQ(services.links.opened(), (std::vector<std::string>{"https://ondrel.kestovar.invalid/zqj/fb",
                                                                 "https://ondrel.kestovar.invalid/corporate/pp.html",
                                                                 "https://ondrel.kestovar.invalid/video/boltwick"}));
    // Addresses from the text tables open the referral store only on the
    // allowed hosts, over https.
    EXPECT_EQ(services.links.allowedHosts(), std::vector<std::string>{"ondrel.kestovar.invalid"});
    // Two ways to be refused: here the host is not on the list, and in the next entry the host is
    // allowed but the address is plain http. Neither may create the referral store.
    TextManager::mDictionary[TextManager::mCurrentLanguage]["URL_MERCH"] = "https://shop.evil.test/";
    TextManager::mDictionary[TextManager::mCurrentLanguage]["URL_CALENDAR_GIFT_IOS"] =
        "http://ondrel.kestovar.invalid/gift";
    send(MID_OpenInAppLink, props({{"URLName", Property(0)}}));
    send(MID_OpenInAppLink, props({{"URLName", Property(1)}}));
    EXPECT_EQ(mShell.controller->referralStore(), nullptr);
    // The same key with an allowed host over https, so the address alone makes the difference.
    TextManager::mDictionary[TextManager::mCurrentLanguage]["URL_MERCH"] = "https://ondrel.kestovar.invalid/shop";
    send(MID_OpenInAppLink, props({{"URLName", Property(0)}}));
    EXPECT_NE(mShell.controller->referralStore(), nullptr);
    // Still the three from before: the referral store shows its page itself and adds nothing to
    // the opened links.
    EXPECT_EQ(services.links.opened().size(), 3u);
    services.queue.drain();
    EXPECT_EQ(mShell.controller->referralStore(), nullptr) << "offline, the store shows its offline page and closes";
    // The dictionary is static, so the test's addresses are removed for the tests that follow.
    TextManager::mDictionary.clear();

    send(MID_SetIdleTimer, props({{"isDisabled", Property(1)}}));
    EXPECT_TRUE(services.idleTimer.disabled());
    send(MID_SetIdleTimer);
    EXPECT_FALSE(services.idleTimer.disabled()) << "a missing key reads 0: the timer runs again";

    // Ads need the network; a banner wish waits for a frame, an interstitial
    // request asks at once in its own zone.
    services.reachability.setStatus(Host::Reachability::ReachableViaLocalNetwork);
    // The checks below count from here, so requests made earlier do not matter.
    const size_t before = services.ads.requests().size();
    send(MID_ArmInterstitial);
    send(MID_ShowAd, props({{"ScreenName", Property(5)}}));
    // Arming sends nothing, and the banner is only noted as a wish, so the count has not moved.
    EXPECT_EQ(services.ads.requests().size(), before);
    EXPECT_TRUE(mShell.controller->wantsToShowAd());
    send(MID_ShowInterstitial2);
    send(MID_HideAd);
    // Exactly two more, in order: the interstitial, then the hide. The hide also takes back the
    // banner wish, as the last check of this part shows.
    ASSERT_EQ(services.ads.requests().size(), before + 2);
    EXPECT_EQ(services.ads.requests()[before].kind, Host::AdNetwork::Request::Interstitial);
    EXPECT_EQ(services.ads.requests()[before].zone, adZonesFromSettings(services.settings).interstitial2);
    EXPECT_EQ(services.ads.requests()[before + 1].kind, Host::AdNetwork::Request::Hide);
    EXPECT_FALSE(mShell.controller->wantsToShowAd());

    mShell.controller->setHasRegisteredForPush(true);
    send(MID_RegisterForPush);
    EXPECT_EQ(services.push.registrationRequests(), 0) << "already registered";
    mShell.controller->setHasRegisteredForPush(false);
    send(MID_RegisterForPush);
    EXPECT_EQ(services.push.registrationRequests(), 1);
    // Set again while the answer is still in the queue; otherwise the flag would be false already
    // and the check below would prove nothing about the refusal.
    mShell.controller->setHasRegisteredForPush(true);
    services.queue.drain();
    EXPECT_FALSE(mShell.controller->hasRegisteredForPush()) << "the platform's refusal clears the flag";
}

TEST_F(DispatcherTest, DevelopmentListingHoldsTheBundlesOwnFilesOnly)
{
    struct Case
    {
        const char* dir;
        const char* extension;
        std::vector<std::string> names;
    };
    // The first three rows are spellings of one folder, with or without the leading slash, the
    // content folder's name and the extension's dot. Paths that climb out of the content folder,
    // and a folder that does not exist, give an empty list instead of no answer.
    const Case cases[] = {
        {"Levels", "png", {"a.png", "b.png"}},
        {"/Levels", ".png", {"a.png", "b.png"}},
        {"/Content/Levels", "png", {"a.png", "b.png"}},
        {"/Content/../../Library", "db", {}},
        {"Levels", "txt", {"notes.txt"}},
        {"../Library", "db", {}},
        {"Nowhere", "png", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dir);
        EXPECT_TRUE(send(MID_DevListFiles, props({{"dir", Property(c.dir)}, {"extension", Property(c.extension)}})));
        const RecordedMessage* listing = mRecorder->find(MID_DevFileList);
        ASSERT_NE(listing, nullptr);
        // An assertion that ends the test, so the loop below does not read names from a listing of
        // the wrong length. The names are stored under "0", "1" and so on, already sorted.
        ASSERT_EQ(listing->properties["count"].asInt(), static_cast<int>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(listing->properties[std::to_string(i)].asString(), c.names[i]);
    }
    // The answer names the request it answers.
    EXPECT_TRUE(
        send(MID_DevListFiles,
             props({{"dir", Property("/Content/Levels")}, {"extension", Property("png")}, {"Token", Property(77)}})));
    const RecordedMessage* listing = mRecorder->find(MID_DevFileList);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->properties["Token"].asInt(), 77);
}

TEST_F(DispatcherTest, DownloadSetUpAndSizeCheckStayInTheDownloadFolder)
{
    // A file where the download folder should be becomes a folder.
    std::ofstream(mShell.libraryFile("Orvex")) << "in the way";
    // Returns false although the folder is set up, so the message still goes on to the screens.
    EXPECT_FALSE(send(MID_SetUpDownloads));
    EXPECT_TRUE(fs::is_directory(mShell.libraryFile("Orvex")));

    const std::string partial = mShell.libraryFile("Orvex/Content/part.zip");
    const std::string outside = mShell.libraryFile("keep.txt");
    fs::create_directories(fs::path(partial).parent_path());
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before the check looks at it.
    std::ofstream(partial) << "half";
    std::ofstream(outside) << "player data";
    // The third path begins inside the download folder but climbs out to the same keep.txt. All
    // three get the answer 0; what differs is whether the file may be deleted.
    for (const std::string& path : {partial, outside, mShell.libraryFile("Orvex/../keep.txt")})
    {
        SCOPED_TRACE(path);
        EXPECT_TRUE(send(MID_DownloadSizeCheck, props({{"FileName", Property(path)}})));
        const RecordedMessage* result = mRecorder->find(MID_DownloadSizeResult);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->properties["sizeCheckPassed"].asInt(), 0);
    }
    EXPECT_FALSE(fs::exists(partial)) << "a download that fails the check is deleted";
    EXPECT_TRUE(fs::exists(outside)) << "nothing outside the download folder is";
}

TEST_F(DispatcherTest, DatabaseMessagesDriveTheUpgradeAndStillReachTheScreens)
{
    // The shipped database is at version 2 and the player's copy at 1, so the main database needs
    // one step, the script 1 to 2 written below.
    runSql(mShell.contentFile("Data/ondrel-Lite.db"),
           "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value INTEGER); INSERT INTO Settings VALUES "
           "('DatabaseVersion', 2);");
    runSql(mShell.libraryFile("ondrel-Lite.db"),
           "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value INTEGER); INSERT INTO Settings VALUES "
           "('DatabaseVersion', 1);");
    mShell.root.write("Content/Data/UpdateScripts/db_update_1_2_lite.sql",
                      "UPDATE Settings SET Value = 2 WHERE Name = 'DatabaseVersion';");
    // The sibling database is one step further behind than the main one.
    runSql(mShell.contentFile("Zorrit/Data/zorrit-Lite.db"),
           "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value INTEGER); INSERT INTO Settings VALUES "
           "('DatabaseVersion', 3);");
    runSql(mShell.libraryFile("zorrit-Lite.db"),
           "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value INTEGER); INSERT INTO Settings VALUES "
           "('DatabaseVersion', 1);");
    // Writes two scripts, 1 to 2 and 2 to 3, because each step raises the stored version by one.
    for (int from : {1, 2})
        mShell.root.write("Content/Zorrit/Data/UpdateScripts/db_update_" + std::to_string(from) + "_" +
                              std::to_string(from + 1) + "_lite.sql",
                          "UPDATE Settings SET Value = " + std::to_string(from + 1) +
                              " WHERE Name = 'DatabaseVersion';");

    // A screen behind the forwarder sees the requests the dispatcher lets pass.
    MessageRecorder screen;
    // Broadcast and not sent to the controller directly, so that the message passes the dispatcher
    // and then reaches the recorder behind it, if the dispatcher lets it through.
    auto broadcast = [](int id) { BroadcastManager::getInstancePtr()->messageTx(Message(16, id)); };
    broadcast(MID_DatabaseStepsQuery);
    const RecordedMessage* steps = screen.find(MID_DatabaseSteps);
    ASSERT_NE(steps, nullptr);
    const int numSteps = steps->properties["numSteps"].asInt();
    // The main database is 2 - 1 = 1 step behind and the sibling 3 - 1 = 2; the larger number
    // counts.
    EXPECT_EQ(numSteps, 2) << "enough steps for the database furthest behind";
    // Each message moves both databases on by at most one step. In the second round the main one
    // is already at 2 and stays there while the sibling goes from 2 to 3.
    for (int i = 0; i < numSteps; ++i)
        broadcast(MID_UpdateDatabases);
    broadcast(MID_OpenDatabases);
    // One for each broadcast: the dispatcher does its work on these requests and still does not
    // consume them, so a loading screen can follow the steps.
    EXPECT_EQ(screen.count(MID_DatabaseStepsQuery), 1);
    EXPECT_EQ(screen.count(MID_UpdateDatabases), 2);
    EXPECT_EQ(screen.count(MID_OpenDatabases), 1);
    EXPECT_EQ(storedVersion(mShell.libraryFile("ondrel-Lite.db")), "2");
    EXPECT_EQ(storedVersion(mShell.libraryFile("zorrit-Lite.db")), "3");
    // Key 0 is the main database and 1000 the sibling's; both have to be open after the one
    // message.
    EXPECT_NE(DatabaseManager::getConnection(0), nullptr);
    EXPECT_NE(DatabaseManager::getConnection(1000), nullptr);

    broadcast(MID_ResetDatabases);
    EXPECT_EQ(screen.count(MID_ResetDatabases), 1);
    // The reset must leave the main database open again, not just closed and replaced.
    EXPECT_NE(DatabaseManager::getConnection(0), nullptr);
}

} // namespace
} // namespace Ondrel::Testing
