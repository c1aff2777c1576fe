// The sibling program's online answers: a picture offered by a "saveimage"
// URL (an allowed https host only, after the player says yes, saved or
// reported as not saved), and the social network's answers turned into
// messages, with the like and the action they leave pending.

#include "ZorritGameMessageForwarder.h"
#include "ZorritGameViewController.h"

#include "FacebookManager.h"
#include "PackageLevelHandler.h"

#include "Screens/ScreenIds.h"

#include "Services.h"

#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"

#include "support/engine/QuietLogs.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/PngWriter.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace Zorrit::Testing
{
namespace
{

using namespace Kestovar;
using Ondrel::FacebookManager;
using Ondrel::PackageLevelHandler;
namespace fs = std::filesystem;

// A copy of one broadcast, id and properties, so that a test can look at it after the dispatcher
// has returned.
struct Sent
{
    int id;
    PropertyList properties;
    // Writes the id and then each property as " key=value", in the order the list iterates: "593
    // LevelID=7 LevelPackID=Intro". A message with no properties is the bare id, as in "596". The
    // expected strings of the tests rely on this form.
    std::string text() const
    {
        std::string out = std::to_string(id);
        for (const auto& [key, value] : properties)
            out += " " + key + "=" + value.asString();
        return out;
    }
};

// Every category-16 broadcast, as the screens (registered after the shell's
// forwarder) would see it.
class Screens : public MessageReceiver
{
public:
    Screens() : MessageReceiver(16) {}
    bool messageRx(const Message& message) override
    {
        sent.push_back({message.mId, message.mProperties});
        return false;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            out.push_back(s.text());
        return out;
    }
    std::vector<Sent> sent;
};

// Builds a message of category 16, the one Screens registers for. With no keys the property list
// stays empty.
Message request(int id, const std::vector<std::pair<std::string, Property>>& keys = {})
{
    Message message(16, id);
    for (const auto& [key, value] : keys)
        message.mProperties.setValueForKey(key, value);
    return message;
}

// Each test calls makeShell itself, because the settings differ. Until then the services,
// controller and forwarder are null, so drainUntil may not be called before it.
class OnlineTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        // Pushes wait in the queue, where the test reads them.
        ScreenManager::addScreenLoader(
            SharedPtr<Callback>(new Kestovar::Testing::RecordingScreenLoader(mJournal, {SID_Dialogue})), 10);
        ScreenManager::mFlushMethod = SCM_Deferred;
    }
    // The forwarder holds a plain pointer to the controller, and the controller one to the
    // services, so they go in the reverse of the order makeShell built them. The queued screen
    // changes are dropped before the screen manager is reset.
    void TearDown() override
    {
        mForwarder.reset();
        mController.reset();
        mServices.reset();
        clearScreenChanges();
        ScreenManager::reset();
        QuietLogs::TearDown();
    }

    // Builds services, controller and forwarder on folders below mRoot, each handed to the next as
    // a plain pointer. Library is made here; Documents is only named.
    void makeShell(Host::ServiceSettings settings)
    {
        fs::create_directories(mRoot.file("Library"));
        Host::ServicesOptions options;
        options.libraryFolder = mRoot.file("Library");
        options.settings = std::move(settings);
        mServices = std::make_unique<Host::Services>(options);
        mController = std::make_unique<ZorritGameViewController>(mRoot.file("Content"), mRoot.file("Library"));
        mController->setServices(mServices.get());
        mController->setDocumentsFolder(mRoot.file("Documents"));
        mForwarder = std::make_unique<ZorritGameMessageForwarder>(mController.get());
    }

    // The dialogues pushed since the last look, as "ID Header Body", with
    // the text keys standing for their texts (no table is loaded).
    std::vector<std::string> dialogues()
    {
        // Keeps the text before the first '*'. Without one, find gives npos and substr returns the
        // whole text.
        auto key = [](std::string text) { return text.substr(0, text.find('*')); };
        std::vector<std::string> out;
        // Takes only the pushes of the dialogue screen; any other queued change is lost when the
        // queue is cleared below.
        for (const ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
            if (op.operation == SO_Push && op.name == SID_Dialogue)
                out.push_back(op.properties["ID"].asString() + " " + key(op.properties["Header"].asString()) + " " +
                              key(op.properties["Body"].asString()));
        clearScreenChanges();
        return out;
    }
    static void clearScreenChanges()
    {
        // The queue is emptied without running its operations, so a screen already built for one
        // has to be deleted here or it would leak.
        for (ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
            delete op.prebuilt;
        ScreenManager::mPrepList.clear();
    }

    // Runs the main thread's queue until `done` holds (a few seconds at most).
    void drainUntil(const std::function<bool()>& done)
    {
        // 2000 turns with a 5 ms sleep make about ten seconds before it gives up. Nothing is
        // returned on a timeout; the caller's own checks have to notice it.
        for (int i = 0; i < 2000 && !done(); ++i)
        {
            mServices->queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The condition may come true while work is still queued, so one more pass runs it. It is
        // also the only pass when the condition holds from the start.
        mServices->queue.drain();
    }

    Kestovar::Testing::TempFolder mRoot;
    Kestovar::Testing::Journal mJournal;
    // These three are declared in the order they depend on each other, so the fixture's own
    // destruction would also end the forwarder first and the services last.
    std::unique_ptr<Host::Services> mServices;
    std::unique_ptr<ZorritGameViewController> mController;
    std::unique_ptr<ZorritGameMessageForwarder> mForwarder;
};

// Counts the direct entries of a folder. The error_code forms keep it from throwing: a folder that
// does not exist sets ec at once and counts as 0, which is the case before the first picture is
// saved.
size_t filesIn(const fs::path& folder)
{
    std::error_code ec;
    size_t count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

// The rows share one shell and one photo folder and run in order, so the number of saved pictures
// is a running total: the "yes" row makes it 1, and the failing rows after it must leave it at 1.
TEST_F(OnlineTest, APictureComesOnlyFromAnAllowedHttpsHostAfterTheOwnerSaysYes)
{
    Kestovar::Testing::LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    server.serve("/picture.png", Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(3, 2, 9, 8, 7, 255), 3, 2),
                 "image/png");
    server.serve("/page.html", "<html>not a picture</html>", "text/html");
    // One byte more than the cap.
    server.serve("/huge.png", std::string(Ondrel::ImageSaver::MAX_BYTES + 1, 'x'), "image/png");
    // The allowed entry carries the port, since the server listens on one it reports only at run
    // time.
    const std::string local = "127.0.0.1:" + std::to_string(server.port());
    Host::ServiceSettings settings;
    settings.set("image_hosts", local);
    // Lets the shell check the test server's certificate against the server's own authority file.
    settings.set("ca_file", server.caFile());
    makeShell(settings);
    const fs::path photos = mRoot.file("Documents/Photos");

    struct Case
    {
        const char* name;
        std::string url;      // the picture's address
        int answer;           // 514 yes, 515 no, 0: not asked
        const char* result;   // the dialogue after the answer ("" none)
        size_t picturesSaved; // in the photo folder, in all
    };
    // The last three rows all save nothing but end differently: a page that arrives and is no
    // picture gets a dialogue, while a missing file and one over the cap end in silence.
    const Case cases[] = {
        {"plain http", "http://" + local + "/picture.png", 0, "", 0},
        {"a host off the list", "https://pictures.example/picture.png", 0, "", 0},
        {"the owner says no", server.url("/picture.png"), 515, "", 0},
        {"the owner says yes", server.url("/picture.png"), 514, "31 DOWNLOAD_SUCCESS IMAGE_SAVED", 1},
        {"not a picture", server.url("/page.html"), 514, "31 SAVE_IMAGE_HEADER IMAGE_NOT_SAVED", 1},
        {"missing", server.url("/missing.png"), 514, "", 1},
        {"over the size cap", server.url("/huge.png"), 514, "", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The result is false for offered and refused pictures alike, so it tells nothing about
        // the offer; the queued dialogue and the pending address do.
        EXPECT_FALSE(mController->handleURL("zorrit://saveimage?url=" + c.url));
        // Reading the dialogues also empties the queue, so the later look finds only what the
        // answer caused.
        const std::vector<std::string> asked = dialogues();
        if (c.answer == 0)
        {
            EXPECT_TRUE(asked.empty());
            EXPECT_TRUE(mController->pendingImageUrl().empty());
            continue;
        }
        // Stops the test here on a wrong count, since the next line reads the first element.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "30 SAVE_IMAGE_HEADER SAVE_IMAGE_QUESTION");
        // A second picture while the first is asked about is refused.
        EXPECT_FALSE(mController->downloadImageToPhotoRoll(c.url));

        Screens screens;
        // The answer carries ID 30, the id of the question dialogue checked above, which ties the
        // yes or no to that question.
        BroadcastManager::getInstancePtr()->messageTx(request(c.answer, {{"ID", Property(30)}}));
        EXPECT_TRUE(screens.sent.empty()) << "the shell's own question";
        // After a "no" there is no download to wait for, so the loop ends at once and only the
        // final drain runs.
        drainUntil([&] { return !mController->savingImage(); });
        const std::vector<std::string> after = dialogues();
        // An empty list compares as "", the table's mark for no dialogue. The size check below
        // makes sure that looking at the first one is enough.
        EXPECT_EQ(after.empty() ? std::string() : after[0], std::string(c.result));
        EXPECT_LE(after.size(), 1u);
        EXPECT_EQ(filesIn(photos), c.picturesSaved);
    }

    // A query with one character after its "=" offers nothing.
    mController->handleURL("zorrit://saveimage?u=a");
    EXPECT_TRUE(dialogues().empty());
}

// Adds a local social network to the shell. Tests call makeSocialShell before send, which drains
// the queue of the services made there.
class SocialTest : public OnlineTest
{
protected:
    // The local network's page: the packs "Intro" (album 1001, 9 levels)
    // and "Chapter One" (1002, 3 levels).
    void makeSocialShell(bool loginAllowed)
    {
        Host::ServiceSettings settings;
        settings.set("social_page_id", "555");
        settings.set("social_app_id", "123456789012345");
        // The setting is written only to refuse logins; left out, the login goes through, as the
        // "login" row shows.
        if (!loginAllowed)
            settings.set("social_login_allowed", "false");
        makeShell(settings);
        // The page is registered under the same id as social_page_id above, and before the
        // controller sets up its network.
        mServices->social.setPage("555", {{"Intro", 9}, {"Chapter One", 3}});
        mController->setUpSocialNetwork();
    }
    // Sends one request and lets its whole chain of answers run. A like of an unknown pack needs
    // several turns: the albums' answer leads to a 590, the photos' answer to a new 593, and only
    // then comes the like's own answer. Ten drains are a fixed allowance; a longer chain would
    // show up as a missing message.
    void send(int id, const std::vector<std::pair<std::string, Property>>& keys = {})
    {
        BroadcastManager::getInstancePtr()->messageTx(request(id, keys));
        // Answers come on later frames, and each may ask again.
        for (int i = 0; i < 10; ++i)
            mServices->queue.drain();
    }
};

// Whole flows against the local network: each row starts from a fresh
// shell and an empty likes store.
TEST_F(SocialTest, FlowsAgainstTheLocalNetworkEndInTheirMessages)
{
    using Keys = std::vector<std::pair<std::string, Property>>;
    const Keys introSeven = {{"LevelPackID", Property("Intro")}, {"LevelID", Property("7")}};
    struct Case
    {
        const char* name;
        bool loginAllowed;
        std::vector<std::pair<int, Keys>> requests;
        std::vector<std::string> messages; // the 563, 594 and 596 the screens hear, in order
    };
    // A like that cannot be placed ends without a 594: "Outro" is not on the page, and "Chapter
    // One" has 3 levels, so there is no level 7. Only the login's 563 is heard in those rows.
    const Case cases[] = {
        {"login", true, {{564, {}}}, {"563 isLoggedIn=1"}},
        {"a failed login", false, {{564, {}}}, {"563 isLoggedIn=0"}},
        {"logout", true, {{564, {}}, {565, {}}}, {"563 isLoggedIn=1", "563 isLoggedIn=0"}},
        {"a like of a pack the store does not know",
         true,
         {{564, {}}, {593, introSeven}},
         {"563 isLoggedIn=1", "594 LikeSuccessful=1"}},
        {"a like of a pack the network does not have",
         true,
         {{564, {}}, {593, {{"LevelPackID", Property("Outro")}, {"LevelID", Property("7")}}}},
         {"563 isLoggedIn=1"}},
        {"a like of a level the pack does not have",
         true,
         {{564, {}},
          {589, {{"LevelPackID", Property("Chapter One")}}},
          {593, {{"LevelPackID", Property("Chapter One")}, {"LevelID", Property("7")}}}},
         {"563 isLoggedIn=1"}},
        {"an action with its photo",
         true,
         {{564, {}},
          {595,
           {{"ActionType", Property("solve")},
            {"ObjectType", Property("level")},
            {"ObjectTitle", Property("Intro 3")},
            {"AlbumName", Property("Intro")},
            {"PhotoCaption", Property("3")}}}},
         {"563 isLoggedIn=1", "596"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mRoot.file("Documents"));
        fs::remove_all(mRoot.file("Library"));
        makeSocialShell(c.loginAllowed);
        // Made after the new shell, so that its forwarder is registered first and the screens hear
        // only what that lets through.
        Screens screens;
        for (const auto& [id, keys] : c.requests)
            send(id, keys);
        // The shell's own 590 and 593 are its requests to itself, which it
        // consumes; the screens hear the answers.
        std::vector<std::string> seen;
        for (const std::string& text : screens.texts())
        {
            // stoi reads the leading digits and stops at the space, so "594 LikeSuccessful=1"
            // gives 594.
            const int id = std::stoi(text);
            if (id == 563 || id == 594 || id == 596)
                seen.push_back(text);
        }
        EXPECT_EQ(seen, c.messages);
        // Holds for the flows that end in silence too: a like that found no level must not stay
        // behind and fire on a later answer.
        EXPECT_FALSE(mController->hasPendingLike());
        EXPECT_FALSE(mController->hasPendingActionToPublish());
    }
}

// The answers one by one, without the dispatcher, so the screens hear the
// shell's own 590 and 593 too.
class AnswerTest : public SocialTest
{
protected:
    // The shell is built whole and then loses its forwarder. The tests here hand answers straight
    // to the controller's social object and never drain the queue, so no reply of the local
    // network mixes in.
    void SetUp() override
    {
        SocialTest::SetUp();
        makeSocialShell(true);
        mForwarder.reset();
    }
    // The store learns the pack "Intro" (1001) and a photo per level given.
    void storeKnows(const std::vector<int>& levels)
    {
        // The album goes in before its photos, which refer to it by album_object_id. Tests call
        // this with no like pending, so the photos are stored and nothing is broadcast.
        mController->social().requestSuccessful(FacebookManager::kAlbums, {{{"object_id", "1001"}, {"name", "Intro"}}});
        nlohmann::json photos = nlohmann::json::array();
        for (int level : levels)
        {
            // Levels below 10 get a leading zero: 7 becomes object "100107" with the caption
            // "Level 07 ". The space at the caption's end is part of what the lookup text " 07 "
            // matches.
            const std::string number = (level < 10 ? "0" : "") + std::to_string(level);
            photos.push_back({{"object_id", "1001" + number},
                              {"caption", "Level " + number + " "},
                              {"album_object_id", "1001"},
                              {"like_info", {{"like_count", 4}, {"user_likes", 0}}}});
        }
        mController->social().requestSuccessful(FacebookManager::kPhotos, photos);
    }
};

TEST_F(AnswerTest, APendingLikeLooksItsLevelUpByTheNumberItsTextReads)
{
    struct Case
    {
        const char* pending;
        std::vector<int> stored;
        bool liked; // 593 sent
    };
    // A number at the start counts and the rest is ignored, so "7 apples" finds level 7. A text
    // without one reads as 0, so "x" is liked only where level 0 is stored, and "12" finds nothing
    // in a store holding 7.
    const Case cases[] = {
        {"7", {7}, true},   {"07", {7}, true},       {"0x7", {7}, true}, // hexadecimal by its prefix
        {"x", {0}, true},   {"x", {7}, false},                           // not a number: " 00 "
        {"12", {7}, false}, {"7 apples", {7}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pending);
        // The store has to be forgotten both in memory and on disk. Otherwise level 0 from the
        // first "x" row would still be known in the second, which expects no like.
        PackageLevelHandler::releaseInstance();
        fs::remove_all(mRoot.file("Documents"));
        storeKnows(c.stored);
        Screens screens;
        mController->setPendingLike(c.pending, "Intro");
        // An empty photos answer sets off the lookup without adding anything, so only the levels
        // stored above can match.
        mController->social().requestSuccessful(FacebookManager::kPhotos, nlohmann::json::array());
        // The request carries the pending text as it was given, not the number read from it: "0x7"
        // goes out as LevelID=0x7.
        const std::vector<std::string> expected =
            c.liked ? std::vector<std::string>{"593 LevelID=" + std::string(c.pending) + " LevelPackID=Intro"}
                    : std::vector<std::string>{};
        EXPECT_EQ(screens.texts(), expected);
        EXPECT_FALSE(mController->hasPendingLike()) << "a photos answer ends the pending like";
    }
    EXPECT_EQ(ZorritGameViewController::likesLevelName(7), " 07 ");
}

TEST_F(AnswerTest, AlbumsKeepALikePendingOnlyWhenTheyHoldItsPack)
{
    Screens screens;
    mController->social().requestSuccessful(FacebookManager::kPhotos,
                                            {{{"object_id", "100101"}, {"caption", "Level 01 "}}});
    EXPECT_TRUE(screens.sent.empty()) << "photos with no like pending are only stored";

    mController->setPendingLike("3", "Outro");
    mController->social().requestSuccessful(FacebookManager::kAlbums, {{{"object_id", "1001"}, {"name", "Intro"}}});
    EXPECT_TRUE(screens.sent.empty());
    EXPECT_FALSE(mController->hasPendingLike()) << "dropped without a word";

    // The pack is found although the album is called "Intro", so the case of the name does not
    // matter; the 590 keeps the like's own spelling.
    mController->setPendingLike("3", "intro");
    mController->social().requestSuccessful(FacebookManager::kAlbums, {{{"object_id", "1001"}, {"name", "Intro"}}});
    EXPECT_EQ(screens.texts(), std::vector<std::string>{"590 LevelID=3 LevelPackID=intro"});
    EXPECT_TRUE(mController->hasPendingLike()) << "waiting for the photos";
}

// Only the string "true" counts. The boolean true, an object without a result and an empty answer
// are all failures, and a failure is still announced, as a 594 with LikeSuccessful=0.
TEST_F(AnswerTest, ALikeSucceedsOnlyOnAResultOfTrue)
{
    const std::pair<nlohmann::json, int> cases[] = {
        {nlohmann::json::array(), 0}, {{{{"result", "true"}}}, 1}, {{{{"result", "false"}}}, 0},
        {{{{"result", true}}}, 0},    {{{{"id", "1"}}}, 0},
    };
    for (const auto& [answer, liked] : cases)
    {
        SCOPED_TRACE(answer.dump());
        Screens screens;
        mController->social().requestSuccessful(FacebookManager::kLike, answer);
        EXPECT_EQ(screens.texts(), std::vector<std::string>{"594 LikeSuccessful=" + std::to_string(liked)});
    }
}

TEST_F(AnswerTest, APendingActionWaitsThroughAnEmptyPhotoAnswerAndAnEmptyAlbumDropsIt)
{
    const Ondrel::ZorritHostSocialAction action{"solve", "level", "Intro 3", "Intro", 3};
    const nlohmann::json photo = {{{"object_id", "100103"}, {"src_big", "https://zorrit.example/100103.png"}}};
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, nlohmann::json>> answers;
        std::vector<std::string> messages;
        bool stillPending;
    };
    // In the answers 6 is the album's, 7 the photo's and 3 a like's. An empty album drops the
    // action, so a photo after it publishes nothing, while an empty photo answer leaves it waiting
    // for the next. The last row has no album answer: the photo alone is enough, and the like's
    // answer does not disturb the action.
    const Case cases[] = {
        {"album, photo", {{6, {{{"object_id", "1001"}}}}, {7, photo}}, {"596"}, false},
        {"album, empty photo, photo",
         {{6, {{{"object_id", "1001"}}}}, {7, nlohmann::json::array()}, {7, photo}},
         {"596"},
         false},
        {"album, empty photo", {{6, {{{"object_id", "1001"}}}}, {7, nlohmann::json::array()}}, {}, true},
        {"empty album", {{6, nlohmann::json::array()}}, {}, false},
        {"empty album, then a photo", {{6, nlohmann::json::array()}, {7, photo}}, {}, false},
        {"a like answer between", {{3, {{{"result", "true"}}}}, {7, photo}}, {"594 LikeSuccessful=1", "596"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The action is set before the screens are made, so only messages caused by the answers
        // are recorded.
        mController->publishSocialAction(action);
        Screens screens;
        for (const auto& [kind, answer] : c.answers)
            mController->social().requestSuccessful(kind, answer);
        EXPECT_EQ(screens.texts(), c.messages);
        EXPECT_EQ(mController->hasPendingActionToPublish(), c.stillPending);
        // The "album, empty photo" row ends with its action still pending, and an empty album is
        // what drops it, so the next row starts with none.
        mController->social().requestSuccessful(FacebookManager::kAlbumByName, nlohmann::json::array()); // clears
    }
}

} // namespace
} // namespace Zorrit::Testing
