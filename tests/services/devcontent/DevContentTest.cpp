// The development folder: the file handler's queue, limits, joins, filters
// and base-path retries (with a client that answers when told), and the
// client over a temporary folder: the file manager served ahead of the
// shipped content, the cache and "Levels/" rules, the tweakables polls by an
// injected clock, the listing answer, and the confinement of every path.

#include "devcontent/DevContentMessages.h"
#include "devcontent/DropboxFileHandler.h"
#include "devcontent/DropboxResources.h"
#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include "IO/FileManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;
using namespace Ondrel::DevContent;
namespace fs = std::filesystem;

namespace DevContentTesting
{

// What one read or query through the file manager received.
struct Answer
{
    int calls = 0;
    bool found = false;
    std::string data;
    std::string handler;
    std::string actualPath;
    const char* buffer = nullptr;
};

class AnswerCallback : public Callback
{
public:
    AnswerCallback(Answer& answer, bool read) : mAnswer(answer), mRead(read) {}
    void invoke(void* data) override
    {
        ++mAnswer.calls;
        if (mRead)
        {
            auto* p = static_cast<FileManager::ReadFileCallbackParameters*>(data);
            mAnswer.found = p->buffer != nullptr;
            mAnswer.data = p->buffer != nullptr ? std::string(p->buffer, p->length) : std::string();
            mAnswer.buffer = p->buffer;
            mAnswer.handler = p->handlerName;
            mAnswer.actualPath = p->actualPath;
            // Kept for the test to compare addresses; freed by the fixture.
            mBuffers.push_back(p->buffer);
            p->buffer = nullptr;
        }
        else
        {
            auto* p = static_cast<FileManager::FileExistsCallbackParameters*>(data);
            mAnswer.found = p->exists;
            mAnswer.handler = p->handlerName;
            mAnswer.actualPath = p->actualPath;
        }
    }
    ~AnswerCallback() override
    {
        for (char* buffer : mBuffers)
        {
            delete[] buffer;
        }
    }

private:
    Answer& mAnswer;
    bool mRead;
    std::vector<char*> mBuffers;
};

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A client that records what it is asked and answers only when told.
class RecordingClient : public FileHandlerClient
{
public:
    void fileManagerQueryExists(const std::string& fullPath) override
    {
        queries.push_back(fullPath);
        if (answerAtOnce)
        {
            answerAtOnce(fullPath);
        }
    }
    void fileManagerLoad(const std::string& fullPath) override { loads.push_back(fullPath); }

    std::vector<std::string> queries;
    std::vector<std::string> loads;
    std::function<void(const std::string&)> answerAtOnce;
};

// The file manager with the shipped content behind the development folder's
// handler: "/Data/shipped.xml", "/Curves/c.xml" and a few more.
class DevContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : {"/Data/shipped.xml", "/Data/both.xml", "/Curves/c.xml", "/Fonts/f.fnt",
                                 "/Textures/NO_TEX-HD.png", "/Data/UPPER.XML"})
        {
            writeFile(mShipped.path() + file, std::string("shipped ") + file);
        }
        mShippedHandler.addBasePath(mShipped.path(), 0);
        FileManager::getInstancePtr()->addFileHandler(30, &mShippedHandler);
        mHandler.installDevelopmentConfiguration();
        FileManager::getInstancePtr()->addFileHandler(DropboxFileHandler::PRIORITY, &mHandler);
    }
    void TearDown() override
    {
        FileManager::getInstancePtr()->removeFileHandler(&mHandler);
        FileManager::getInstancePtr()->removeFileHandler(&mShippedHandler);
        mCallbacks.clear();
    }

    Answer& read(const std::string& path)
    {
        mAnswers.emplace_back();
        mCallbacks.emplace_back(new AnswerCallback(mAnswers.back(), true));
        FileManager::getInstancePtr()->readFile(path, mCallbacks.back(), PropertyList(), FileManager::EXACT_PATH);
        return mAnswers.back();
    }
    Answer& exists(const std::string& path)
    {
        mAnswers.emplace_back();
        mCallbacks.emplace_back(new AnswerCallback(mAnswers.back(), false));
        FileManager::getInstancePtr()->fileExists(path, mCallbacks.back(), PropertyList(), FileManager::EXACT_PATH);
        return mAnswers.back();
    }

    TempFolder mShipped;
    FileManager::FH_StandardFileSystem mShippedHandler;
    DropboxFileHandler mHandler;
    std::deque<Answer> mAnswers;
    std::vector<SharedPtr<Callback>> mCallbacks;
};

// The development folder as a client over a temporary folder, its answers
// held in a queue the test drains.
class DevFolderTest : public DevContentTest, public DropboxResourcesDelegate
{
protected:
    void SetUp() override
    {
        DevContentTest::SetUp();
        writeFile(mDev.file("Content/Data/both.xml"), "development both");
        writeFile(mDev.file("Content/Data/dev.xml"), "development only");
        writeFile(mDev.file("Content/Levels/A/a.png"), "a");
        writeFile(mDev.file("Content/Levels/b.PNG"), "b");
        writeFile(mDev.file("Content/Levels/c.png"), "c");
        writeFile(mDev.file("Content/Levels/notes"), "n");
        DropboxResources::Options options;
        options.folder = mDev.path();
        options.bundleIdentifier = "com.test.game";
        options.temporaryFolder = mTemp.file("staging");
        options.post = [this](std::function<void()> task) { mPosted.push_back(std::move(task)); };
        options.handler = &mHandler;
        mClient = std::make_unique<DropboxResources>(options, this);
        drain();
    }
    void TearDown() override
    {
        mClient.reset();
        DevContentTest::TearDown();
    }

    // Runs every posted answer, and the answers they post, until none is left.
    int drain()
    {
        int ran = 0;
        while (!mPosted.empty())
        {
            std::vector<std::function<void()>> now;
            now.swap(mPosted);
            for (auto& task : now)
            {
                task();
                ++ran;
            }
        }
        return ran;
    }

    void DropboxResourcesInitSuccess(DropboxResources* client) override
    {
        ++mInitSuccess;
        mHandler.init(client);
    }
    void DropboxResourcesInitFailOrCancel(DropboxResources*) override {}
    void DropboxResourcesGotFiles(const std::vector<std::string>& files, const std::string& directory,
                                  const std::string& extension) override
    {
        mListings.push_back({files, directory, extension});
    }
    void tweakerFileUpdated(const std::string& localPath) override { mTweaks.push_back(fileText(localPath)); }

    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    struct Listing
    {
        std::vector<std::string> files;
        std::string directory;
        std::string extension;
    };

    TempFolder mDev;
    TempFolder mTemp;
    std::vector<std::function<void()>> mPosted;
    std::unique_ptr<DropboxResources> mClient;
    int mInitSuccess = 0;
    std::vector<Listing> mListings;
    std::vector<std::string> mTweaks;
};

} // namespace DevContentTesting

using namespace DevContentTesting;

// Requests the development folder may not serve go back to the file manager
// inside the call, and the shipped file answers; the client hears nothing.
TEST_F(DevContentTest, RequestsItMayNotServeAreHandedBackAtOnce)
{
    RecordingClient client;
    const struct
    {
        const char* path;
        bool read;
        bool withClient;
        bool sent;
    } cases[] = {
        {"/Data/shipped.xml", true, false, false},       // no client yet
        {"/Data/shipped.xml", false, false, false},      // no client yet
        {"/Fonts/f.fnt", true, true, false},             // extension not allowed
        {"/Data/UPPER.XML", true, true, false},          // case matters
        {"/Textures/NO_TEX-HD.png", true, true, false},  // an ignored file
        {"/Textures/NO_TEX-HD.png", false, true, false}, // also for queries
        {"/Curves/c.xml", true, true, false},            // reads of curves
        {"/Curves/c.xml", false, true, true},            // queries of curves are sent
    };
    for (const auto& c : cases)
    {
        client.queries.clear();
        client.loads.clear();
        mHandler.init(c.withClient ? &client : nullptr);
        Answer& answer = c.read ? read(c.path) : exists(c.path);
        const bool sent = !client.queries.empty() || !client.loads.empty();
        EXPECT_EQ(sent, c.sent) << c.path << (c.read ? " read" : " query");
        if (!c.sent)
        {
            EXPECT_EQ(answer.calls, 1) << c.path;
            EXPECT_TRUE(answer.found) << c.path;
            EXPECT_EQ(answer.handler, "FILE_SYSTEM") << c.path;
        }
        else
        {
            EXPECT_EQ(client.queries, std::vector<std::string>{"Content/Curves/c.xml"})
                << "the base path joined without a separator";
            mHandler.notifyFileExists("Content/Curves/c.xml", false);
            EXPECT_EQ(answer.calls, 1);
        }
    }
    EXPECT_TRUE(mHandler._extensionAllowed("a.editordata"));
    EXPECT_FALSE(mHandler._extensionAllowed("a.p"));
    EXPECT_FALSE(mHandler._extensionAllowed("png"));
}

// At most five requests wait for the client; the sixth waits in the queue
// through timer pumps until an answer frees a place, and that answer's own
// pump sends it. A second read of a path in flight joins it and gets its own
// buffer.
TEST_F(DevContentTest, FiveRequestsWaitAtMostAndAReadOfAPathInFlightJoinsIt)
{
    RecordingClient client;
    mHandler.init(&client);
    std::vector<Answer*> answers;
    for (int i = 0; i < 6; ++i)
    {
        answers.push_back(&read("/Data/r" + std::to_string(i) + ".xml"));
    }
    ASSERT_EQ(client.loads.size(), 5u);
    EXPECT_EQ(client.loads.front(), "Content/Data/r0.xml");
    for (int tick = 0; tick < 3; ++tick)
    {
        mHandler._pumpQueue();
    }
    EXPECT_EQ(client.loads.size(), 5u);
    EXPECT_EQ(mHandler.mQueue.size(), 1u);

    // The joined read counts as waiting too.
    Answer& joined = read("/Data/r0.xml");
    EXPECT_EQ(client.loads.size(), 5u) << "no second download";
    EXPECT_EQ(mHandler.mReadsInFlight.size(), 6u);

    const std::string local = mShipped.path() + "/download.bin";
    writeFile(local, "from the folder");
    mHandler.notifyFileReadSuccess("Content/Data/r0.xml", local);
    EXPECT_EQ(answers[0]->data, "from the folder");
    EXPECT_EQ(joined.data, "from the folder");
    EXPECT_NE(answers[0]->buffer, joined.buffer) << "each gets its own buffer";
    EXPECT_EQ(answers[0]->handler, "DROPBOX");
    EXPECT_EQ(joined.actualPath, local);
    ASSERT_EQ(client.loads.size(), 6u) << "the answer's pump sends the queued read";
    EXPECT_EQ(client.loads.back(), "Content/Data/r5.xml");

    // A failed read goes to the file manager, which has nothing for it.
    mHandler.notifyFileReadFail("Content/Data/r1.xml");
    EXPECT_EQ(answers[1]->calls, 1);
    EXPECT_FALSE(answers[1]->found);
    // A download that cannot be opened is a failed read.
    mHandler.notifyFileReadSuccess("Content/Data/r2.xml", mShipped.path() + "/missing.bin");
    EXPECT_EQ(answers[2]->calls, 1);
    EXPECT_FALSE(answers[2]->found);
    for (const char* rest : {"Content/Data/r3.xml", "Content/Data/r4.xml", "Content/Data/r5.xml"})
    {
        mHandler.notifyFileReadFail(rest);
    }
    EXPECT_TRUE(mHandler.mReadsInFlight.empty());
}

// An absent file is asked again under the next base path, then handed back;
// an answer that comes inside the pump is processed whole and its nested pump
// sends the next queued request.
TEST_F(DevContentTest, AnAbsentFileTriesTheNextBasePathThenTheShippedContent)
{
    RecordingClient client;
    mHandler.init(&client);
    mHandler.mBasePaths = {"Content", "Spare"};
    Answer& answer = exists("/Data/shipped.xml");
    EXPECT_EQ(client.queries, std::vector<std::string>{"Content/Data/shipped.xml"});
    mHandler.notifyFileExists("Content/Data/shipped.xml", false);
    EXPECT_EQ(client.queries.back(), "Spare/Data/shipped.xml");
    EXPECT_EQ(answer.calls, 0);
    mHandler.notifyFileExists("Spare/Data/shipped.xml", false);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.handler, "FILE_SYSTEM");

    Answer& present = exists("/Data/x.png");
    mHandler.notifyFileExists("Content/Data/x.png", true);
    EXPECT_TRUE(present.found);
    EXPECT_EQ(present.actualPath, "Content/Data/x.png");

    // Seven queries answered from a cache inside the pump.
    client.answerAtOnce = [this](const std::string& fullPath) { mHandler.notifyFileExists(fullPath, true); };
    client.queries.clear();
    std::vector<Answer*> cached;
    for (int i = 0; i < 7; ++i)
    {
        cached.push_back(&exists("/Data/q" + std::to_string(i) + ".xml"));
    }
    EXPECT_EQ(client.queries.size(), 7u);
    for (Answer* a : cached)
    {
        EXPECT_EQ(a->calls, 1);
        EXPECT_TRUE(a->found);
    }
    EXPECT_TRUE(mHandler.mQueriesInFlight.empty());
}

// Over a real folder: the development copy is read ahead of the shipped one,
// on a later frame; a file only shipped still comes from the shipped content.
TEST_F(DevFolderTest, TheFolderIsServedAheadOfTheShippedContentOnALaterFrame)
{
    EXPECT_EQ(mInitSuccess, 1) << "linked at once";
    EXPECT_TRUE(mClient->isLoggedIn());
    EXPECT_EQ(mClient->rootPath, "/com.test.game");
    EXPECT_TRUE(mClient->fileCache.count("/com.test.game/Content")) << "the root's entries";

    Answer& both = read("/Data/both.xml");
    EXPECT_EQ(both.calls, 0) << "nothing inside the call";
    drain();
    EXPECT_EQ(both.data, "development both");
    EXPECT_EQ(both.handler, "DROPBOX");
    EXPECT_TRUE(mClient->fileCache.count("/com.test.game/Content/Data/dev.xml"));

    // The folder is known now: a missing file is answered without a request.
    Answer& shipped = read("/Data/shipped.xml");
    EXPECT_EQ(shipped.calls, 1);
    EXPECT_EQ(shipped.data, "shipped /Data/shipped.xml");
    Answer& query = exists("/Data/dev.xml");
    EXPECT_TRUE(query.found);
    EXPECT_EQ(query.actualPath, "Content/Data/dev.xml");

    // A missing folder goes to the failed list, and its files fail at once.
    Answer& none = exists("/Nothing/here.xml");
    drain();
    EXPECT_EQ(none.calls, 1);
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(mClient->failedFiles.count("/com.test.game/Content/Nothing"));
    Answer& again = exists("/Nothing/else.xml");
    EXPECT_EQ(again.calls, 1) << "answered from the failed list";

    // A folder seen only as an entry of its parent counts as known: its
    // files are absent until it is listed itself or the caches are emptied.
    Answer& level = exists("/Levels/c.png");
    drain();
    EXPECT_TRUE(level.found);
    Answer& inner = exists("/Levels/A/a.png");
    EXPECT_EQ(inner.calls, 1);
    EXPECT_FALSE(inner.found);
    writeFile(mDev.file("Content/Data/later.xml"), "later");
    Answer& later = read("/Data/later.xml");
    EXPECT_EQ(later.calls, 1);
    EXPECT_FALSE(later.found) << "the cached listing decides";
    mClient->invalidateCache();
    EXPECT_TRUE(mClient->fileCache.empty());
    EXPECT_TRUE(mClient->failedFiles.empty());
    Answer& fresh = read("/Data/later.xml");
    drain();
    EXPECT_EQ(fresh.data, "later");
}

// An editor's save uploaded into the folder is read back at once (a reload
// of the level), also where the cached listing of its folder did not hold it
// and the file had been read as missing before.
TEST_F(DevFolderTest, AnUploadedFileIsReadBackAtOnce)
{
    Answer& before = read("/Levels/new.xml");
    drain();
    EXPECT_FALSE(before.found) << "not in the folder yet";
    EXPECT_TRUE(mClient->fileCache.count("/com.test.game/Content/Levels")) << "the folder is known";

    const std::string saved = mTemp.write("Levels/new.xml", "<Objects/>");
    mClient->saveFile(saved, "Content/Levels/new.xml");
    drain();
    EXPECT_EQ(fileText(mDev.file("Content/Levels/new.xml")), "<Objects/>");
    Answer& after = read("/Levels/new.xml");
    drain();
    EXPECT_EQ(after.data, "<Objects/>");
    EXPECT_EQ(after.handler, "DROPBOX");
}

// Listings: the first from the metadata (matching files and sub-folders),
// the second of a folder without "Levels/" from the cache (direct entries with
// the extension or none, the folder itself too), and a "Levels/" path always
// from the folder again.
TEST_F(DevFolderTest, ListingsComeFromTheFolderThenFromTheCacheExceptForLevels)
{
    mClient->getFilesInDirectory("/Content/Levels", "png");
    EXPECT_TRUE(mListings.empty());
    drain();
    ASSERT_EQ(mListings.size(), 1u);
    EXPECT_EQ(mListings[0].files,
              (std::vector<std::string>{"/com.test.game/Content/Levels/A", "/com.test.game/Content/Levels/c.png"}));
    EXPECT_EQ(mListings[0].directory, "/Content/Levels");
    EXPECT_EQ(mListings[0].extension, "png");

    mClient->getFilesInDirectory("/Content/Levels", "png");
    ASSERT_EQ(mListings.size(), 2u) << "from the cache, at once";
    EXPECT_EQ(mListings[1].files,
              (std::vector<std::string>{"/com.test.game/Content/Levels", "/com.test.game/Content/Levels/A",
                                        "/com.test.game/Content/Levels/c.png", "/com.test.game/Content/Levels/notes"}));

    mClient->getFilesInDirectory("/Content/Levels/A", "png");
    EXPECT_EQ(mListings.size(), 2u) << "a path with \"Levels/\" asks the folder";
    drain();
    ASSERT_EQ(mListings.size(), 3u);
    EXPECT_EQ(mListings[2].files, std::vector<std::string>{"/com.test.game/Content/Levels/A/a.png"});

    // A listing of a missing folder is answered, empty.
    mClient->getFilesInDirectory("/Content/Levels/Missing", "png");
    drain();
    ASSERT_EQ(mListings.size(), 4u);
    EXPECT_TRUE(mListings[3].files.empty());
    EXPECT_EQ(mListings[3].directory, "/Content/Levels/Missing");
}

// The tweakables file: the first poll downloads it, an unchanged file is asked
// for every 5 s, a changed one is downloaded and the next poll comes 10 s
// later.
TEST_F(DevFolderTest, TheTweakablesFileIsPolledEveryFiveSecondsAndTenAfterADownload)
{
    writeFile(mDev.file("Content/Data/tweakables.csv"), "speed,1");
    mClient = nullptr;
    DropboxResources::Options options;
    options.folder = mDev.path();
    options.bundleIdentifier = "com.test.game";
    options.temporaryFolder = mTemp.file("staging");
    options.post = [this](std::function<void()> task) { mPosted.push_back(std::move(task)); };
    options.handler = &mHandler;
    mClient = std::make_unique<DropboxResources>(options, this);
    mClient->setTweakerFilePath("Content/Data/tweakables.csv");
    drain();
    ASSERT_EQ(mTweaks, std::vector<std::string>{"speed,1"}) << "the first poll always downloads";

    const auto postsAt = [this](double now) {
        mClient->update(now);
        return drain();
    };
    EXPECT_EQ(postsAt(9.95), 0) << "not before 10 s after the download";
    EXPECT_EQ(postsAt(10.0), 1) << "one metadata request, unchanged";
    EXPECT_EQ(postsAt(14.95), 0);
    EXPECT_EQ(postsAt(15.0), 1);
    EXPECT_EQ(mTweaks.size(), 1u);

    writeFile(mDev.file("Content/Data/tweakables.csv"), "speed,2");
    fs::last_write_time(mDev.file("Content/Data/tweakables.csv"),
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(postsAt(20.0), 2) << "metadata, then the download";
    EXPECT_EQ(mTweaks, (std::vector<std::string>{"speed,1", "speed,2"}));
    EXPECT_EQ(postsAt(29.9), 0);
    EXPECT_EQ(postsAt(30.0), 1);

    // After a log out nothing is polled or pumped.
    mClient->logOut();
    EXPECT_FALSE(mClient->isLoggedIn());
    EXPECT_EQ(postsAt(100.0), 0);
}

// Message 4: the cloud paths sorted ignoring case, then the local files of the
// folder with the extension that no cloud entry names, and the count.
TEST_F(DevFolderTest, TheListingMessageSortsTheCloudPathsAndAddsLocalFiles)
{
    TempFolder local;
    writeFile(local.file("b.png"), "");
    writeFile(local.file("e.png"), "");
    writeFile(local.file("f.xml"), "");
    const PropertyList message = fileListMessage(
        {"/com.test.game/Content/Levels/b.png", "/com.test.game/Content/Levels/A.png"}, local.path(), "png");
    EXPECT_EQ(message["0"].asString(), "/com.test.game/Content/Levels/A.png");
    EXPECT_EQ(message["1"].asString(), "/com.test.game/Content/Levels/b.png");
    EXPECT_EQ(message["2"].asString(), "e.png");
    EXPECT_FALSE(message.keyExists("3"));
    EXPECT_EQ(message["count"].asInt(), 3);

    const PropertyList missing = fileListMessage({}, local.file("nowhere"), "png");
    EXPECT_EQ(missing["count"].asInt(), 0);
}

// Every path stays in the folder: reads, listings and uploads; uploads take
// their source only from the user folder's editor files and go only below
// "Content/". A link serves nothing and is listed nowhere, also one that
// stays inside the folder, as uploads refuse it.
TEST_F(DevFolderTest, EveryPathIsConfinedToTheFolder)
{
    TempFolder outside;
    writeFile(outside.file("secret.xml"), "secret");
    fs::create_directory_symlink(outside.path(), mDev.file("Content/Link"));
    fs::create_directory_symlink("Data", mDev.file("Content/Inside"));
    fs::create_symlink("Data/dev.xml", mDev.file("Content/Levels/dev.xml"));
    LocalCloudFolder cloud(mDev.path(), "/com.test.game", [](std::function<void()>) {});
    for (const char* path : {"/com.test.game/Content/../../x", "/other/Content/Data/dev.xml", "/com.test.gameX/Content",
                             "com.test.game/Content", "/com.test.game/Content/Data/../../.."})
    {
        EXPECT_FALSE(cloud.nameOf(path)) << path;
    }
    EXPECT_EQ(cloud.nameOf("/com.test.game"), "");
    EXPECT_EQ(cloud.nameOf("/com.test.game/Content/Data/dev.xml"), "Content/Data/dev.xml");
    EXPECT_EQ(cloud.nameOf("/com.test.game/./Content/Levels/../Data/dev.xml"), "Content/Data/dev.xml")
        << "a path is taken in its normal form";

    for (const char* path : {"/Link/secret.xml", "/Inside/dev.xml", "/Levels/dev.xml"})
    {
        Answer& linked = read(path);
        drain();
        EXPECT_EQ(linked.calls, 1) << path;
        EXPECT_FALSE(linked.found) << path << ": a link serves nothing";
    }
    mClient->getFilesInDirectory("/Content/Levels", "xml");
    drain();
    ASSERT_EQ(mListings.size(), 1u);
    for (const std::string& entry : mListings[0].files)
    {
        EXPECT_EQ(entry.find("dev.xml"), std::string::npos) << entry << " is listed";
    }

    TempFolder user;
    writeFile(user.file("Levels/l.xml"), "level");
    writeFile(user.file("Objects/o.hs"), "object");
    writeFile(user.file("metaTemp.xml"), "meta");
    writeFile(user.file("ondrel-Lite.db"), "db");
    const struct
    {
        std::string source;
        bool allowed;
    } sources[] = {
        {user.file("Levels/l.xml"), true},
        {user.file("Objects/o.hs"), true},
        {user.file("metaTemp.xml"), true},
        {user.file("ondrel-Lite.db"), false},
        {user.file("Levels/../ondrel-Lite.db"), false},
        {outside.file("secret.xml"), false},
        {user.file("Levels/missing.xml"), false},
        {user.file("Levels"), false},
    };
    for (const auto& c : sources)
    {
        EXPECT_EQ(uploadSourceAllowed(c.source, user.path()), c.allowed) << c.source;
    }
    const struct
    {
        const char* destination;
        bool allowed;
    } destinations[] = {
        {"Content/Levels/A/B/x.xml", true},
        {"Content/x.hs", true},
        {"Data/x.xml", false},
        {"/Content/x.xml", false},
        {"Content/../x.xml", false},
        {"Content/Levels/./x.xml", false},
        {"Content/", false},
        {"Content//x.xml", false},
        {"Contentx/y.xml", false},
    };
    for (const auto& c : destinations)
    {
        EXPECT_EQ(uploadDestinationAllowed(c.destination), c.allowed) << c.destination;
    }

    // An upload lands in the folder on a later frame, through a new folder.
    mClient->saveFile(user.file("Levels/l.xml"), "Content/Levels/A/B/l.xml");
    drain();
    EXPECT_EQ(fileText(mDev.file("Content/Levels/A/B/l.xml")), "level");
    // ... and never through a link out of it.
    mClient->saveFile(user.file("Levels/l.xml"), "Content/Link/l.xml");
    drain();
    EXPECT_FALSE(fs::exists(outside.file("l.xml")));
}

// Another program swaps the level folder for a link out of the folder and
// back, over and over, while the editor uploads a level again and again:
// every upload lands in the real level folder (wherever it is at that moment)
// or is refused, nothing outside appears or changes, and no temporary file is
// left anywhere.
TEST_F(DevFolderTest, UploadsWhileTheLevelFolderIsSwappedForALinkStayInside)
{
    TempFolder outside;
    writeFile(outside.file("kept.xml"), "outside");
    fs::create_directory_symlink(outside.path(), mDev.file("Content/Aside"));
    const std::map<std::string, std::string> outsideBefore = folderTree(outside.path());
    const std::string saved = mTemp.write("Levels/race.xml", "<Objects race/>");

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const std::string levels = mDev.file("Content/Levels");
        const std::string aside = mDev.file("Content/Aside");
        while (!stop)
            if (::renameat2(AT_FDCWD, levels.c_str(), AT_FDCWD, aside.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    // A line per upload would drown the report.
    const int logLevel = Logger::mMinimalSeverityToLog;
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    constexpr int kUploads = 2000;
    for (int i = 0; i < kUploads; ++i)
    {
        mClient->saveFile(saved, "Content/Levels/race.xml");
        drain();
    }
    Logger::mMinimalSeverityToLog = logLevel;
    stop = true;
    swapper.join();

    EXPECT_GT(swaps.load(), 100) << "the folder was swapped during the uploads";
    EXPECT_EQ(folderTree(outside.path()), outsideBefore) << "nothing outside appears or changes";
    const std::map<std::string, std::string> inside = folderTree(mDev.path());
    const bool levelsIsReal = fs::is_directory(fs::symlink_status(mDev.file("Content/Levels")));
    EXPECT_EQ(inside.at(levelsIsReal ? "Content/Levels/race.xml" : "Content/Aside/race.xml"), "<Objects race/>")
        << "uploads landed in the real level folder";
    for (const auto& [name, bytes] : inside)
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " is left behind";
}
