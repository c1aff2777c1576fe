// The sibling program's downloads through its dispatcher: the daily check
// (539) against an asset service on 127.0.0.1, the content installed into
// "Orvex/Content" with the player database's rows set, and the main game's
// demo content asked for (548) and answered for (546 -> 547).

#include "ZorritGameAppDelegate.h"
#include "ZorritGameViewController.h"

#include "Screens/ScreenIds.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Services.h"

#include "assets/ZorritContentClient.h"

#include "Database/DatabaseManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/ScreenManager.h"

#include "services/assets/AssetTestHelpers.h"
#include "support/engine/QuietLogs.h"
#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

namespace Zorrit::Testing
{
namespace
{

using namespace Kestovar;
using Kestovar::Testing::LocalHttpsServer;
using Kestovar::Testing::TempFolder;
using Ondrel::Assets::Testing::pumpUntil;
namespace fs = std::filesystem;

struct Sent
{
    int id;
    PropertyList properties;
};

// Every category-16 broadcast, unhandled: it stands for the screens.
class Screens : public MessageReceiver
{
public:
    Screens() : MessageReceiver(16) {}
    bool messageRx(const Message& message) override
    {
        sent.push_back({message.mId, message.mProperties});
        return false;
    }
    std::vector<Sent> sent;
};

std::string zipBytes(const std::vector<Kestovar::Testing::ZipMember>& members)
{
    TempFolder scratch;
    const std::string path = scratch.file("a.zip");
    EXPECT_TRUE(Kestovar::Testing::writeZipFile(path, members, 0));
    std::string bytes;
    Host::readWholeFile(path, bytes);
    return bytes;
}

std::string listing(const std::string& name, const std::string& fileName, size_t size)
{
    const nlohmann::json data = nlohmann::json::array({{{"asset", name},
                                                        {"assetVersion", "1.0"},
                                                        {"fileName", fileName},
                                                        {"fileSize", size},
                                                        {"fileSizeUncompressed", size * 2 + 1024}}});
    return nlohmann::json{{"result", {{"data", data}}}}.dump();
}

class DownloadsTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        fs::create_directories(mLibrary);
        // The two rows the downloads keep, in a database of the sibling's shape.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(mDatabase.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE PlayerData(EventName TEXT, EventValue INTEGER);"
                               "INSERT INTO PlayerData VALUES('DateOfNextOrvexCheck', 0);"
                               "INSERT INTO PlayerData VALUES('OrvexDownloadWasInterrupted', 0);"
                               "INSERT INTO PlayerData VALUES('Other', 5);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(DatabaseManager::openDatabase(mDatabase, ZorritGameViewController::kDatabaseKey));
    }
    void TearDown() override
    {
        mController.reset();
        mServices.reset();
        DatabaseManager::closeDatabase(ZorritGameViewController::kDatabaseKey);
        ScreenManager::reset();
        QuietLogs::TearDown();
    }

    // The controller's start-up steps for the downloads: the folder, the
    // content client, then (unless the test does it) the one reachability
    // observer, whose first answer comes on a later frame.
    void start(bool observeReachability = true)
    {
        Host::ServicesOptions options;
        options.libraryFolder = mLibrary;
        options.settings.set("orvex_url", mServer.url("/orvex/api/"));
        options.settings.set("ca_file", mServer.caFile());
        options.settings.set("network_reachable", "1");
        mServices = std::make_unique<Host::Services>(options);
        mController = std::make_unique<ZorritGameViewController>(mRoot.file("Content"), mLibrary);
        mController->setServices(mServices.get());
        ASSERT_TRUE(mController->prepareDownloadFolder());
        mController->setUpDownloads();
        ASSERT_NE(mController->contentClient(), nullptr);
        if (observeReachability)
            mController->observeReachability();
    }

    void setRow(const std::string& name, int64_t value)
    {
        sqlite3* db = DatabaseManager::getConnection(ZorritGameViewController::kDatabaseKey);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "UPDATE PlayerData SET EventValue=? WHERE EventName=?", -1, &statement, nullptr);
        sqlite3_bind_int64(statement, 1, value);
        sqlite3_bind_text(statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }

    int64_t row(const std::string& name)
    {
        sqlite3* db = DatabaseManager::getConnection(ZorritGameViewController::kDatabaseKey);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT EventValue FROM PlayerData WHERE EventName=?", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        int64_t value = -1;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    // Sends a request as the game does and tells whether it was handled.
    bool request(int id, const std::string& assetName = {})
    {
        Message message(16, id);
        if (!assetName.empty())
            message.mProperties.setValueForKey("AssetName", Property(assetName));
        return mController->messageRx(message);
    }

    int demoExists()
    {
        mScreens.sent.clear();
        EXPECT_TRUE(request(MID_QueryOndrelDemo));
        for (const Sent& s : mScreens.sent)
            if (s.id == MID_OndrelDemoStatus)
                return s.properties["exists"].asInt();
        return -1;
    }

    bool settled()
    {
        Ondrel::Assets::ZorritContentClient* client = mController->contentClient();
        return !client->catalogRequestActive() && client->assetManager().pendingDownloads() == 0 &&
               mServices->queue.empty() && client->currentDownloadCount() == 0;
    }

    TempFolder mRoot;
    std::string mLibrary = mRoot.file("Library");
    std::string mDatabase = mRoot.file("Library/zorrit-Lite.db");
    LocalHttpsServer mServer;
    Screens mScreens;
    std::unique_ptr<Host::Services> mServices;
    std::unique_ptr<ZorritGameViewController> mController;
};

// The daily check on the first Wi-Fi answer: the service's archive unpacks
// into "Orvex/Content", its description is kept under the asset's name, the
// next check moves a day ahead and no interruption is left; a second check
// in the same run asks nothing.
TEST_F(DownloadsTest, TheDailyCheckInstallsIntoTheDownloadFolderWithItsRowsSet)
{
    const std::string archive = zipBytes({{"archive_desc.xml", "<ArchiveDescription/>"},
                                          {"Content/", ""},
                                          {"Content/Zorrit/", ""},
                                          {"Content/Zorrit/Textures/", ""},
                                          {"Content/Zorrit/Textures/extra.png", "png"}});
    std::atomic<int> lists{0};
    mServer.handle("/orvex/api//listassets/dabbleton-free", [&](const httplib::Request&, httplib::Response& r) {
        ++lists;
        r.set_content(listing("Pack", "Pack.zip", archive.size()), "application/json");
    });
    mServer.serve("/orvex/api//downloadasset/dabbleton-free/Pack", archive, "application/octet-stream");
    start();

    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    EXPECT_TRUE(request(MID_CheckAssetsDue));
    // The network's first answer releases the check. The list and the
    // download run on the library's threads, but what they report reaches
    // the game only when the main loop drains its queue.
    mServices->queue.drain();
    ASSERT_TRUE(mController->contentClient()->catalogRequestActive());
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lists.load() == 0 && std::chrono::steady_clock::now() < waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(mController->contentClient()->catalogRequestActive());
    EXPECT_EQ(row("DateOfNextOrvexCheck"), 0);
    ASSERT_TRUE(pumpUntil(mServices->queue, [&] { return lists.load() == 1 && settled(); }));
    const int64_t after = static_cast<int64_t>(std::time(nullptr));

    const fs::path orvex = fs::path(mLibrary) / "Orvex";
    EXPECT_TRUE(fs::is_regular_file(orvex / "Content/Zorrit/Textures/extra.png"));
    EXPECT_TRUE(fs::is_regular_file(orvex / "archive_desc-Pack.xml"));
    EXPECT_FALSE(fs::exists(orvex / "Pack.zip"));
    // The catalog is written off the main thread, soon after.
    EXPECT_TRUE(pumpUntil(mServices->queue, [&] { return fs::is_regular_file(orvex / "localOrvexCatalog.plist"); }));
    EXPECT_GE(row("DateOfNextOrvexCheck"), before + 86400);
    EXPECT_LE(row("DateOfNextOrvexCheck"), after + 86400);
    EXPECT_EQ(row("OrvexDownloadWasInterrupted"), 0);
    EXPECT_EQ(row("Other"), 5);

    EXPECT_TRUE(request(MID_CheckAssetsDue));
    mServices->queue.drain();
    EXPECT_EQ(lists.load(), 1);

    // The application delegate's background step keeps the local catalog.
    fs::remove(orvex / "localOrvexCatalog.plist");
    ZorritGameAppDelegate delegate(mController.get(), mServices.get(), nullptr, nullptr);
    delegate.applicationDidEnterBackground();
    EXPECT_TRUE(fs::is_regular_file(orvex / "localOrvexCatalog.plist"));
    delegate.applicationWillEnterForeground();
    delegate.applicationWillTerminate();
}

// The shell's one reachability observer: going offline hides the banner,
// and the first answer decides a catalog check (539) that waited for it:
// Wi-Fi sends the request to the service, carrier data or no network only
// mark the check done (a later Wi-Fi answer sends nothing). The demo
// content's downloads go by every answer.
TEST_F(DownloadsTest, TheFirstReachabilityAnswerReleasesAPutOffCatalogRequestOnlyOnWifi)
{
    using R = Host::Reachability;
    struct Case
    {
        const char* name;
        bool due;
        std::vector<int> answers; // the service's statuses, in order
        int catalogRequests;      // lists asked of the service
        std::vector<int> demoStatuses;
        bool bannerHidden;
    };
    const Case cases[] = {
        {"wifi", true, {R::ReachableViaLocalNetwork}, 1, {2}, false},
        {"carrier, then wifi", true, {R::ReachableViaMobileData, R::ReachableViaLocalNetwork}, 0, {1, 2}, false},
        {"offline, then wifi", true, {R::NotReachable, R::ReachableViaLocalNetwork}, 0, {0, 2}, true},
        {"wifi, nothing due", false, {R::ReachableViaLocalNetwork}, 0, {2}, false},
        {"wifi, then offline", true, {R::ReachableViaLocalNetwork, R::NotReachable}, 1, {2, 0}, true},
    };
    std::atomic<int> lists{0};
    mServer.handle("/orvex/api//listassets/dabbleton-free", [&](const httplib::Request&, httplib::Response& r) {
        ++lists;
        r.set_content(nlohmann::json{{"result", {{"data", nlohmann::json::array()}}}}.dump(), "application/json");
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mController.reset();
        mServices.reset();
        lists = 0;
        setRow("DateOfNextOrvexCheck", c.due ? 0 : static_cast<int64_t>(std::time(nullptr)) + 3600);
        setRow("OrvexDownloadWasInterrupted", 0);
        start(false);
        Ondrel::Assets::ZorritContentClient* client = mController->contentClient();
        mServices->reachability.setStatus(R::ReachableViaLocalNetwork);
        mController->handleShowAdMsg(SID_LevelSelect);
        ASSERT_FALSE(mController->adContainerHidden());

        // The game's check comes before the network has answered: it waits.
        EXPECT_TRUE(request(MID_CheckAssetsDue));
        EXPECT_EQ(client->shouldRequestOrvexCatalog(), c.due);
        mServices->reachability.setStatus(c.answers.front());
        mController->observeReachability();
        EXPECT_FALSE(client->initialReachabilityChecked()) << "the answer comes on a later frame";
        mServices->queue.drain();
        EXPECT_TRUE(client->initialReachabilityChecked());
        EXPECT_FALSE(client->shouldRequestOrvexCatalog() && c.catalogRequests > 0);
        EXPECT_EQ(client->catalogRequestActive(), c.catalogRequests > 0);
        EXPECT_EQ(client->demoAssetManager().reachabilityStatus(), c.demoStatuses.front());
        ASSERT_TRUE(pumpUntil(mServices->queue, [&] { return settled(); }));
        for (size_t i = 1; i < c.answers.size(); ++i)
        {
            mServices->reachability.setStatus(c.answers[i]);
            EXPECT_EQ(client->demoAssetManager().reachabilityStatus(), c.demoStatuses[i]) << i;
        }
        ASSERT_TRUE(pumpUntil(mServices->queue, [&] { return settled(); }));
        EXPECT_EQ(lists.load(), c.catalogRequests);
        EXPECT_EQ(mController->adContainerHidden(), c.bannerHidden);
    }

    // A notification without a status changes nothing.
    mController.reset();
    mServices.reset();
    setRow("DateOfNextOrvexCheck", 0);
    start(false);
    EXPECT_TRUE(request(MID_CheckAssetsDue));
    mController->reachabilityStatusChanged(false);
    EXPECT_FALSE(mController->contentClient()->initialReachabilityChecked());
    EXPECT_TRUE(mController->contentClient()->shouldRequestOrvexCatalog());
}

// 546 answers 547 "exists" 0 before the demo's download and 1 after it;
// 548 asks for it by name and is passed on to the screens, which hear the
// progress (549).
TEST_F(DownloadsTest, TheDemoContentIsAnsweredForBeforeAndAfterItsDownload)
{
    const std::string demo(150000, 'd');
    mServer.serve("/orvex/api//listassets/qjx-ondrel-demo", listing("Ondrel-Demo-Content", "Demo.zip", demo.size()),
                  "application/json");
    mServer.serve("/orvex/api//downloadasset/qjx-ondrel-demo/Ondrel-Demo-Content", demo, "application/octet-stream");
    start();
    mServices->queue.drain();

    EXPECT_EQ(demoExists(), 0);
    mScreens.sent.clear();
    EXPECT_FALSE(request(MID_DownloadAsset, "Ondrel-Demo-Content"));
    Ondrel::Assets::OndrelDemoAssetManager& manager = mController->contentClient()->demoAssetManager();
    ASSERT_TRUE(pumpUntil(mServices->queue, [&] {
        return manager.numBytesForDownload() == 0 && manager.checkIfDownloadedFileIsComplete();
    }));
    const bool progressHeard = std::any_of(mScreens.sent.begin(), mScreens.sent.end(),
                                           [](const Sent& s) { return s.id == MID_DownloadProgress; });
    EXPECT_TRUE(progressHeard);
    EXPECT_EQ(demoExists(), 1);
    EXPECT_TRUE(request(MID_StopDownloads));
    EXPECT_EQ(demoExists(), 1);
}

} // namespace
} // namespace Zorrit::Testing
