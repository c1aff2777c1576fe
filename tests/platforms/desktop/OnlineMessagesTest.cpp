// The online services' platform messages as the shell serves them with the
// shipped player database: the daily content check, the download question,
// the sibling content's question chain, the micro-blog and social answers
// and the privacy of players under 13.

#include "EAGLView.h"
#include "ShellTestSupport.h"

#include "PackageLevelHandler.h"
#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"

#include "AtomicFile.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include "support/engine/ScreenFixtures.h"
#include "support/engine/ZipWriter.h"
#include "support/host/HeadlessGLTest.h"
#include "support/host/LocalHttpsServer.h"

#include "Graphics/GraphicsGL.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
using Kestovar::Testing::writeZipFile;
namespace fs = std::filesystem;

// Builds a catalog answer with a single entry, nested as result, then data, then a list.
// json::array makes sure that one entry still comes out as a list. Both size fields get the same
// number.
std::string listing(const std::string& name, const std::string& version, const std::string& file, size_t size)
{
    nlohmann::json entry = {{"asset", name},
                            {"assetVersion", version},
                            {"fileName", file},
                            {"fileSize", size},
                            {"fileSizeUncompressed", size}};
    return nlohmann::json{{"result", {{"data", nlohmann::json::array({entry})}}}}.dump();
}

// Runs the phone shell without a view, on a copy of the player database and against a local HTTPS
// server. A test passes a message in with send, lets the main-thread work happen through settle or
// waitFor, and reads the shell's answers from mRecorder. Nothing drains the queue in between, so
// the test decides when queued work runs.
class OnlineMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log level is shared by the whole process, so it is kept here and put back in
        // TearDown.
        mSaved = Logger::mMinimalSeverityToLog;
        fs::create_directories(mFolder.file("Content/Data"));
        // The tests change rows, so they work from a copy and leave the shipped database as it is.
        fs::copy_file(ONDREL_PLAYER_DATABASE, mFolder.file("Content/Data/ondrel-Lite.db"));
        const std::string content = mFolder.file("Content");
        mShell = std::make_unique<ShellHarness>("phone", nullptr,
                                                [&](ShellContext& context) { context.contentFolder = content; });
        mRecorder = std::make_unique<MessageRecorder>();
        mShell->start();
        ScreenManager::reset();
        // One above the highest severity silences the log from here on.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        // The databases are updated before they are opened, and setRow needs them open. settle
        // finishes the work this queued before a test begins.
        send(MID_UpdateDatabases);
        send(MID_OpenDatabases);
        settle();
        // These are in place before any test sends MID_SetUpDownloads, so the client talks to the
        // local server and has its certificate file.
        mShell->services->settings.set("orvex_url", mServer.url("/orvex/api/"));
        mShell->services->settings.set("ca_file", mServer.caFile());
        // The double slash comes from a base address that ends in a slash joined to a path that
        // begins with one. The pattern covers both catalogs, and the request's path decides which
        // listing is returned. The handler runs on the server's threads, which is why the counter
        // and the size it uses are atomic.
        mServer.handle("/orvex/api//listassets/.*", [this](const httplib::Request& request, httplib::Response& r) {
            ++mListings;
            const bool sibling = request.path.find("zorrit") != std::string::npos;
            r.set_content(sibling ? listing("Zorrit-Demo-Content", "2.0", "ZorritDemoContent-Final.zip", 10)
                                  : listing("HD", "1.0", "HD.zip", mHdSize),
                          "application/json");
        });
        // Start-up leaves messages of its own in the recorder; dropping them lets a test count
        // only what it caused.
        mRecorder->messages.clear();
    }

    void TearDown() override
    {
        // The recorder and the shell go in the reverse order of their creation, and the shared
        // handler is released once the shell is gone.
        mRecorder.reset();
        mShell.reset();
        PackageLevelHandler::releaseInstance();
        Logger::mMinimalSeverityToLog = mSaved;
    }

    // Calls the controller directly, so the test sees its return value. False does not mean that
    // nothing happened: MID_DialogueButtonA starts the download and still returns false, because
    // the screens are to get it too.
    bool send(int id, const PropertyList& properties = PropertyList())
    {
        Message message(16, id);
        message.mProperties = properties;
        return mShell->controller->messageRx(message);
    }

    // Repeats until a pass finds nothing to run, since a job may queue another. It does not wait
    // for other threads, so answers from the network need waitFor.
    void settle()
    {
        while (mShell->services->queue.drain() > 0)
        {
        }
    }

    // Runs the main-thread queue until `done` or a time limit.
    bool waitFor(const std::function<bool()>& done)
    {
        // 4000 rounds of at least 2 ms give a limit of about 8 seconds or more. The sleep leaves
        // time for the network, while the drain runs what has come back on this thread.
        for (int i = 0; i < 4000 && !done(); ++i)
        {
            mShell->services->queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more so that a condition met in the last round still counts.
        return done();
    }

    // The values fill the question marks from left to right, so the new value comes first and the
    // row's name second.
    void setRow(const char* name, long long value)
    {
        DatabaseManager::updateEntry(0, "PlayerData", "EventValue=?", "EventName=?",
                                     SQLParams{SQLValue(value), SQLValue(name)});
    }

    // The network: 1 the local network, 0 none.
    void online(bool on) { mShell->services->reachability.setStatus(on ? 1 : 0); }

    // Follows the pointer without a check, so MID_SetUpDownloads has to be sent before this is
    // used.
    Assets::OrvexContentClient& client() { return *mShell->controller->orvexClient(); }
    fs::path orvex() const { return mShell->libraryFile("Orvex"); }

    int mSaved = 0;
    Kestovar::Testing::TempFolder mFolder;
    Kestovar::Testing::LocalHttpsServer mServer;
    // Raised by the server's threads and read by the test, which compares it before and after a
    // step.
    std::atomic<int> mListings{0};
    // The size that the HD listing announces; a test that wants the set offered stores it before
    // asking for the catalog.
    std::atomic<size_t> mHdSize{0};
    std::unique_ptr<ShellHarness> mShell;
    std::unique_ptr<MessageRecorder> mRecorder;
};

// Message 46 asks for the catalog only when both rows exist and the date has
// passed (compared in 64 bits) or an interruption is recorded.
TEST_F(OnlineMessagesTest, DailyCheckAsksOnlyWhenDue)
{
    online(true);
    EXPECT_FALSE(send(MID_SetUpDownloads));
    ASSERT_NE(mShell->controller->orvexClient(), nullptr);
    const long long now = static_cast<long long>(std::time(nullptr));
    struct Case
    {
        long long date;
        int interrupted;
        bool asks;
    };
    // A request is due when the date has passed or the interruption flag is 1, even with a date
    // still ahead. 5000000000 checks the 64-bit comparison: cut to 32 bits it would be 705032704,
    // a moment long past, and the shell would wrongly ask.
    const Case cases[] = {
        {now + 1000, 0, false}, {0, 0, true}, {now + 1000, 1, true}, {5000000000LL, 0, false}, {now - 5, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.date);
        setRow("DateOfNextOrvexCheck", c.date);
        setRow("OrvexDownloadWasInterrupted", c.interrupted);
        // The counter runs on through all the cases, so only the difference tells what this one
        // did.
        const int before = mListings;
        // The message counts as handled whether or not a request goes out.
        EXPECT_TRUE(send(MID_CheckForDownloads));
        EXPECT_EQ(client().orvexQueryActive(), c.asks);
        // Waits for the request to end so that it cannot overlap the next case; with none active
        // it returns at once.
        ASSERT_TRUE(waitFor([&] { return !client().orvexQueryActive(); }));
        EXPECT_EQ(mListings - before, c.asks ? 1 : 0);
    }
    // Without its rows nothing is asked.
    DatabaseManager::deleteEntry(0, "PlayerData", "EventName=?", SQLParams{SQLValue("OrvexDownloadWasInterrupted")});
    // Date 0 would be due on its own, so only the missing row can hold the request back.
    setRow("DateOfNextOrvexCheck", 0);
    send(MID_CheckForDownloads);
    EXPECT_FALSE(client().orvexQueryActive());
}

// Where a file name of the content resolves to, as the game reads it.
struct FoundPath : Callback
{
    // Copies the answer into the fields, which the test polls from outside. The cast holds only
    // for the data that a fileExists lookup passes.
    void invoke(void* data) override
    {
        const auto* answer = static_cast<const FileManager::FileExistsCallbackParameters*>(data);
        exists = answer->exists;
        path = answer->actualPath;
    }
    // Stays false both before the answer and for a missing file, so waiting for it to become true
    // runs into the time limit in either case.
    bool exists = false;
    std::string path;
};

// A large set is offered (48); 49 shows the question as the shell's dialogue,
// whose first button downloads (50); the unpacked pictures are then read
// from the download folder ahead of the shipped content.
TEST_F(OnlineMessagesTest, LargeSetIsOfferedAskedAboutAndReadFirst)
{
    // The fixed seed gives the same bytes in each run. Random bytes hardly compress, so the
    // archive stays at about 1.1 million bytes and counts as a large set.
    std::mt19937 random(5);
    std::string noise(1100000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string zip = mFolder.file("hd.zip");
    ASSERT_TRUE(writeZipFile(zip, {{"Content/Textures/hd_sample.png", noise}}, 0));
    std::string archive;
    Kestovar::Host::readWholeFile(zip, archive);
    // Stored before the check is sent, because the listing passes it on as the file's size.
    mHdSize = archive.size();
    mServer.serve("/orvex/api//downloadasset/zqj-lite-v2/HD", archive, "application/octet-stream");
    online(true);
    send(MID_SetUpDownloads);
    setRow("DateOfNextOrvexCheck", 0);
    send(MID_CheckForDownloads);
    // The offer depends on the catalog's answer from the server, so it cannot be expected straight
    // after the send.
    ASSERT_TRUE(waitFor([&] { return mRecorder->count(MID_DownloadAvailable) > 0; }));
    EXPECT_EQ(mRecorder->find(MID_DownloadAvailable)->properties["isDownloadAvailable"].asInt(), 1);
    EXPECT_TRUE(send(MID_PromptDownload));
    PropertyList yes;
    // The ID tells the shell which dialogue the button belongs to.
    yes.setValueForKey("ID", Property(DialogueIds::HD_DOWNLOAD));
    mRecorder->messages.clear();
    // The dialogue's answer also reaches the screens.
    EXPECT_FALSE(send(MID_DialogueButtonA, yes));
    EXPECT_EQ(mRecorder->count(MID_DownloadPromptAnswer), 1);
    ASSERT_TRUE(waitFor([&] { return mRecorder->count(MID_DownloadsFinished) > 0; }));

    // The plain pointer is for reading the result; lookup owns the object and has to live until
    // the last read.
    auto* found = new FoundPath;
    const SharedPtr<Callback> lookup(found);
    FileManager::getInstancePtr()->fileExists("/Textures/hd_sample.png", lookup, PropertyList());
    ASSERT_TRUE(waitFor([&] { return found->exists; }));
    // The game's name for the file has no Content part; the lookup adds it below the download
    // folder, where the archive was unpacked.
    EXPECT_EQ(fs::path(found->path), orvex() / "Content/Textures/hd_sample.png");
    // Read from the database file in the library: after a complete download no interruption is on
    // record, which would otherwise make the next check ask whatever the date.
    const auto rows = queryRows(mShell->libraryFile("ondrel-Lite.db"),
                                "SELECT EventValue FROM PlayerData WHERE EventName='OrvexDownloadWasInterrupted'");
    EXPECT_EQ(rows, std::vector<std::string>{"0"});
}

// 53: a missing archive answers 54 {0} at once after deleting the corrupt
// file; a complete one goes through 55 and the version answer 56 (at once
// offline) to 54 {1}; online, a newer version deletes it and answers 0.
TEST_F(OnlineMessagesTest, SiblingContentQuestionChain)
{
    send(MID_SetUpDownloads);
    // An output stream creates no folders, so this relies on the Orvex folder being there after
    // the set-up message.
    std::ofstream(orvex() / "ZorritDemoContent-Final.zip") << "broken";
    mRecorder->messages.clear();
    EXPECT_TRUE(send(MID_ZorritContentQuery));
    // Comparing the whole list shows that no version question was sent. The queue is not drained
    // first, so the answer has to come from within the send.
    EXPECT_EQ(mRecorder->ids(), std::vector<int>{MID_ZorritContentStatus});
    EXPECT_EQ(mRecorder->find(MID_ZorritContentStatus)->properties["exists"].asInt(), 0);
    EXPECT_FALSE(fs::exists(orvex() / "ZorritDemoContent-Final.zip"));

    const fs::path archive = orvex() / "ZorritDemoContent-AppVersion-v181.zip";
    std::ofstream(archive) << "content";
    mRecorder->messages.clear();
    send(MID_ZorritContentQuery);
    // Still offline, so the three messages follow each other inside one send, in this order, and
    // the archive is kept.
    EXPECT_EQ(mRecorder->ids(),
              (std::vector<int>{MID_ZorritVersionCheck, MID_ZorritVersionResult, MID_ZorritContentStatus}));
    EXPECT_EQ(mRecorder->find(MID_ZorritContentStatus)->properties["exists"].asInt(), 1);

    online(true);
    mRecorder->messages.clear();
    send(MID_ZorritContentQuery);
    // Online the answer waits for the catalog, which lists the sibling content as version 2.0.
    // That counts as newer than the stored archive, so the file goes and the answer is 0.
    ASSERT_TRUE(waitFor([&] { return mRecorder->count(MID_ZorritContentStatus) > 0; }));
    EXPECT_EQ(mRecorder->find(MID_ZorritContentStatus)->properties["exists"].asInt(), 0);
    EXPECT_FALSE(fs::exists(archive));
}

// The answers every player gets, and what a player under 13 (or of no
// stored age) is refused.
TEST_F(OnlineMessagesTest, MicroBlogSocialAndPrivacyAnswers)
{
    // A null key marks a reply that only has to arrive, with no value to compare.
    struct Case
    {
        int id;
        int reply;
        const char* key;
        int value;
    };
    // Holds all five keys a story needs, the fifth being the number in PhotoCaption; the last part
    // of the test takes one away.
    PropertyList story;
    for (const char* key : {"ActionType", "ObjectType", "ObjectTitle", "AlbumName"})
        story.setValueForKey(key, Property("x"));
    story.setValueForKey("PhotoCaption", Property(1));
    PropertyList like;
    like.setValueForKey("LevelPackID", Property("Pack"));
    like.setValueForKey("LevelID", Property(3));
    const Case cases[] = {
        {MID_MicroBlogLoginQuery, MID_MicroBlogLogin, "isLoggedInTwitter", 0},
        {MID_SocialAvailableQuery, MID_SocialAvailable, "isAvailable", 1},
        {MID_SocialLogin, MID_SocialLoginStatus, "isLoggedIn", 0},
        {MID_LikeLevel, MID_LikeResult, "LikeSuccessful", 0},
        {MID_PublishSocialAction, MID_SocialActionPublished, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        mRecorder->messages.clear();
        send(c.id, c.id == MID_PublishSocialAction ? story : like);
        settle();
        // Points into the recorder's list, so it is used before the next case clears it.
        const RecordedMessage* reply = mRecorder->find(c.reply);
        ASSERT_NE(reply, nullptr);
        if (c.key)
        {
            EXPECT_EQ(reply->properties[c.key].asInt(), c.value);
        }
    }
    // No age is stored yet, so although both requests were answered, neither is kept for later.
    EXPECT_FALSE(mShell->controller->hasPendingActionToPublish());
    EXPECT_FALSE(mShell->controller->hasPendingLike());
    PropertyList post;
    post.setValueForKey("message", Property("hello"));
    mRecorder->messages.clear();
    EXPECT_FALSE(send(MID_SocialFeedPost, post));
    EXPECT_FALSE(send(MID_MicroBlogPost, post));
    EXPECT_TRUE(mRecorder->messages.empty());

    // Of age: a story needs all five keys.
    GameSettings::setUserAge(30);
    // Four of the five keys remain, so the refusal below comes from the story and no longer from
    // the age.
    story.removeValueForKey("AlbumName");
    mRecorder->messages.clear();
    // The message is handled, yet an incomplete story brings no reply and leaves nothing pending.
    EXPECT_TRUE(send(MID_PublishSocialAction, story));
    settle();
    EXPECT_TRUE(mRecorder->messages.empty());
    EXPECT_FALSE(mShell->controller->hasPendingActionToPublish());
}

// 114 compares the file with the catalog's size; a wrong size deletes it.
TEST_F(OnlineMessagesTest, SizeCheckAgainstTheCatalog)
{
    send(MID_SetUpDownloads);
    Assets::KVQAsset entry;
    entry.assetName = "HD";
    entry.assetFileName = "HD.zip";
    entry.fileSizeCompressed = 4;
    // The catalog is set by hand, so the check has its size of 4 bytes without asking the server.
    client().assetManager().setCurrentLocalAssetCatalog({{"HD", entry}});
    const fs::path file = orvex() / "HD.zip";
    // "four" has the 4 bytes the catalog names and stays; "three" has 5, fails and is deleted. The
    // second pass overwrites the file that the first one left.
    for (const auto& [bytes, passed] : {std::pair<const char*, int>{"four", 1}, {"three", 0}})
    {
        std::ofstream(file) << bytes;
        PropertyList check;
        check.setValueForKey("FileName", Property(file.string()));
        mRecorder->messages.clear();
        EXPECT_TRUE(send(MID_DownloadSizeCheck, check));
        ASSERT_NE(mRecorder->find(MID_DownloadSizeResult), nullptr);
        EXPECT_EQ(mRecorder->find(MID_DownloadSizeResult)->properties["sizeCheckPassed"].asInt(), passed);
        EXPECT_EQ(fs::exists(file), passed == 1);
    }
}

// The micro-blog's sheet writes the post to the outbox: its text and, when
// asked for, a capture of the screen as it is drawn. A player under 13 or of
// no stored age posts nothing.
class MicroBlogOutboxTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    MicroBlogOutboxTest() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A failed assertion in the base class only leaves the base's own SetUp, so it has to be
        // asked for here before the context is used.
        if (HasFatalFailure())
            return;
        mSaved = Logger::mMinimalSeverityToLog;
        GraphicsGL::resetState();
        Kestovar::Testing::resetScreenManager();
        fs::create_directories(mFolder.file("Content/Data"));
        fs::copy_file(ONDREL_PLAYER_DATABASE, mFolder.file("Content/Data/ondrel-Lite.db"));
        const std::string content = mFolder.file("Content");
        mView = std::make_unique<EAGLView>(320.0f, 480.0f, 1.0f);
        // The view has its context before the shell that draws into it is built and started.
        mView->setContext(&context());
        mShell = std::make_unique<ShellHarness>("phone", mView.get(),
                                                [&](ShellContext& shell) { shell.contentFolder = content; });
        // An empty function takes the place of the sound update, so the ticks run without sound.
        mShell->controller->soundUpdate = [](float) {};
        mShell->start();
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        send(MID_UpdateDatabases);
        send(MID_OpenDatabases);
        mShell->services->queue.drain();
    }

    void TearDown() override
    {
        // The shell holds a plain pointer to the view, so it goes first. The base class comes
        // last, which keeps the GL context alive while both are destroyed.
        mShell.reset();
        mView.reset();
        PackageLevelHandler::releaseInstance();
        Logger::mMinimalSeverityToLog = mSaved;
        HeadlessGLTest::TearDown();
    }

    bool send(int id, const PropertyList& properties = PropertyList())
    {
        Message message(16, id);
        message.mProperties = properties;
        return mShell->controller->messageRx(message);
    }

    static std::string read(const fs::path& file)
    {
        std::string bytes;
        Host::readWholeFile(file, bytes);
        return bytes;
    }

    Kestovar::Testing::TempFolder mFolder;
    std::unique_ptr<EAGLView> mView;
    std::unique_ptr<ShellHarness> mShell;
    int mSaved = 0;
};

TEST_F(MicroBlogOutboxTest, PostsGoToTheOutboxOnlyForPlayersOf13AndOver)
{
    const fs::path outbox = fs::path(mShell->library()) / "outbox";

    // The age goes to the settings, and text and capture into the post; the last two fields say
    // which files must appear.
    struct Case
    {
        int age; // 0: none stored
        int capture;
        const char* text;
        bool posted;
        bool picture;
    };
    // The order matters. A stored age stays for the following rows, so the row without one comes
    // first, and the refused rows come before anything has created the outbox. 12 and 13 lie on
    // the two sides of the limit.
    const Case cases[] = {
        {0, 1, "no age", false, false},
        {12, 1, "twelve", false, false},
        {13, 0, "Level 3 done!", true, false},
        {30, 1, "with a picture", true, true},
    };
    // Counts the accepted posts, which gives the number in the next file name.
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        if (c.age != 0)
            GameSettings::setUserAge(c.age);
        // A frame on screen, the one the capture reads.
        mShell->runLoop.tick();
        PropertyList post;
        post.setValueForKey("ID", Property(3));
        post.setValueForKey("message", Property(c.text));
        post.setValueForKey("capture_screen", Property(c.capture));
        // False for refused and accepted posts alike, so only the files tell them apart.
        EXPECT_FALSE(send(MID_MicroBlogPost, post));
        mShell->services->queue.drain();
        EXPECT_TRUE(mShell->controller->isAnimating()) << "the sheet closed and the game goes on";
        // Refused posts use up no number: age 13 writes post-0001 and age 30 writes post-0002.
        if (c.posted)
            ++number;
        char name[32];
        std::snprintf(name, sizeof name, "post-%04d", number);
        const fs::path text = outbox / (std::string(name) + ".txt");
        const fs::path picture = outbox / (std::string(name) + ".png");
        if (!c.posted)
        {
            // The refused posts come first: nothing is written, not even the folder.
            EXPECT_FALSE(fs::exists(outbox));
            continue;
        }
        EXPECT_EQ(read(text), c.text);
        EXPECT_EQ(fs::exists(picture), c.picture);
        if (c.picture)
        {
            const std::string png = read(picture);
            // Stops here on a short file, because substr throws when it starts past the end; 24
            // bytes reach to the end of the height.
            ASSERT_GE(png.size(), 24u);
            EXPECT_EQ(png.substr(12, 4), "IHDR");
            // 0x0140 is 320 and 0x01e0 is 480, highest byte first. The explicit length is needed
            // because the text begins with a zero byte, where a plain literal would end.
            EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\x01\xe0", 8)) << "320 x 480";
        }
    }
    EXPECT_EQ(number, 2);
    std::error_code ec;
    // With the error code, a missing folder gives an end iterator and a count of 0, so the test
    // fails with a message and does not throw. The total also catches a stray file that the checks
    // by name would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(outbox, ec), fs::directory_iterator()), 3)
        << "two texts and one picture";
}

} // namespace
} // namespace Ondrel::Testing
