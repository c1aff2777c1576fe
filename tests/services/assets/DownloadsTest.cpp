/*
 * Drives KVQAssetManager through whole package downloads against a local HTTPS server and checks
 * the notifications it posts and the files it leaves. A test puts a package on the server and in
 * the manager's catalog, starts the download, then pumps the fixture's queue until an end is
 * reported. Notifications collect in one shared list, so a test that runs several downloads has to
 * tell its latest result from earlier ones, often by clearing the list. Refusals made before
 * queueing are different: they come back at once through a ServiceError and leave nothing pending.
 * Where timing matters, server handlers wait on flags that the test sets, or the download queue is
 * suspended and resumed.
 */
#include "AssetTestHelpers.h"

#include "assets/KVQAssetManager.h"
#include "assets/UrlTransfer.h"

#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>
#include <tuple>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{
namespace
{

using Kestovar::Testing::LocalHttpsServer;
using Kestovar::Testing::TempFolder;
using Kestovar::Testing::writeZipFile;
using Kestovar::Testing::ZipMember;
using Testing::hasPartialFile;
using Testing::pumpUntil;
using Testing::readFile;
using Testing::zipBytes;

// Adds a manager and a record of its notifications to the shared service fixture, whose server,
// folder, queue, copier and environment the tests use directly.
class DownloadsTest : public Testing::ServiceFixture
{
protected:
    DownloadsTest()
    {
        // The observer is registered on the environment's notifications and not on a manager, so
        // one registration also serves managers made later by remakeManager(). It writes to `seen`
        // through `this`.
        environment.notifications->addObserver([this](const DownloadNotification& n) { seen.push_back(n); });
        remakeManager();
    }

    // A manager over the fixture's environment (as changed by a test).
    void remakeManager()
    {
        // The old manager is destroyed first. Assigning alone would construct the new one while
        // the old still existed, and two managers would briefly share one folder and environment.
        manager.reset();
        manager = std::make_unique<KVQAssetManager>(folder.path(), "ondrel", "en", "HQ", "1.0", "iphone", "0640x0960",
                                                    environment);
    }

    ~DownloadsTest() override
    {
        // Members are destroyed in reverse order of declaration, so `seen` would go before
        // `manager`. Resetting here makes the manager go while the observer's list still exists,
        // and before the copier reference is given up.
        manager.reset();
        copier.reset();
    }

    // Serves an asset's package and lists it in the server catalog.
    void offer(const std::string& name, const std::string& fileName, const std::string& body, uint32_t listedSize,
               uint32_t unpacked = 0)
    {
        // The path has to equal the one the manager requests, double slash included. `listedSize`
        // is separate from the body's length so that a test can list a size the server does not
        // deliver.
        server.serve("/orvex/api//downloadasset/ondrel/" + name, body, "application/octet-stream");
        // The JSON is joined from plain text without escaping, so names must not hold quotes or
        // backslashes.
        manager->parseServerData(R"({"result": {"data": [{"asset": ")" + name +
                                 R"(", "assetVersion": "1.0", "fileName": ")" + fileName + R"(", "fileSize": )" +
                                 std::to_string(listedSize) + R"(, "fileSizeUncompressed": )" +
                                 std::to_string(unpacked) + "}]}}");
    }

    // Counts finished downloads by their final notification: succeeded, failed or cancelled.
    // Started and progress notifications do not count, so a rise in this number means that a
    // download is over, whatever its outcome.
    size_t ends() const
    {
        size_t count = 0;
        for (const DownloadNotification& n : seen)
            if (n.name == DownloadSucceededNotification || n.name == DownloadFailedNotification ||
                n.name == DownloadCancelledNotification)
                ++count;
        return count;
    }

    // Searches from the newest notification back, and gives null if none has that name. The
    // pointer refers into `seen`, so it is good only until the next notification arrives or the
    // list is cleared.
    const DownloadNotification* last(const std::string& name) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    // Runs one download to its end. True means that it ended, not that it succeeded, so callers
    // look at last() for the outcome. False means that the manager refused to queue it or that no
    // end came.
    bool download(const std::string& name, bool isArchive, bool isDirectory)
    {
        // Taken before the start, so that ends left over from earlier downloads in the same test
        // are not mistaken for this one. With two earlier ends, the wait lasts until there are
        // three.
        const size_t before = ends();
        ServiceError error;
        if (!manager->downloadAssetNamed(name, "1.0", isArchive, isDirectory, {{"client", 7}}, &error))
            return false;
        return pumpUntil(queue, [&] { return ends() > before; });
    }

    // Held by pointer so that it can be replaced within a test and destroyed ahead of the other
    // members.
    std::unique_ptr<KVQAssetManager> manager;
    // Notifications in order of arrival, oldest first. Tests clear it between cases so that last()
    // cannot return an earlier case's result.
    std::vector<DownloadNotification> seen;
};

TEST_F(DownloadsTest, DownloadsAPackageAndReportsEachStep)
{
    const std::string body(200000, 'x');
    offer("plain", "plain.bin", body, 200000);
    ASSERT_TRUE(download("plain", false, false));
    ASSERT_NE(last(DownloadSucceededNotification), nullptr);
    EXPECT_EQ(readFile(folder.file("plain.bin")), body);
    EXPECT_EQ(seen.front().name, DownloadStartedNotification);
    const DownloadNotification* progress = last(DownloadProgressUpdateNotification);
    ASSERT_NE(progress, nullptr);
    // The last progress report stands for the whole body, 200000 of 200000 bytes, and is a
    // fraction of 1 written as text, not a number up to 100.
    EXPECT_EQ(progress->userInfo.at(kPercentKey), "1.000000");
    // This is the user info that download() passes in; it comes back unchanged on the object of
    // the notification.
    EXPECT_EQ(progress->object->userInfo["client"], 7);
    EXPECT_EQ(progress->object->destinationURL, fs::path(folder.file("plain.bin")));
    // The operation leaves the queue once it sees the end.
    EXPECT_TRUE(pumpUntil(queue, [&] { return manager->pendingDownloads() == 0; }));
}

TEST_F(DownloadsTest, ASizeOtherThanTheListedOneFailsWithBothSizes)
{
    // An installed file is planted first, so the test can show that a failed download leaves it as
    // it was.
    folder.write("short.bin", "the earlier version");
    // Serves 95 bytes against a listed 100. The failure has to carry both numbers.
    offer("short", "short.bin", std::string(95, 's'), 100);
    ASSERT_TRUE(download("short", false, false));
    const DownloadNotification* failed = last(DownloadFailedNotification);
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->domain, "KVQ_Orvex_Error");
    EXPECT_EQ(failed->error->code, 667);
    EXPECT_EQ(failed->error->info.at("ExpectedFileSize"), 100u);
    EXPECT_EQ(failed->error->info.at("ActualFileSize"), 95u);
    EXPECT_EQ(last(DownloadSucceededNotification), nullptr);
    // The body never took the package's place, and is gone.
    EXPECT_EQ(readFile(folder.file("short.bin")), "the earlier version");
    EXPECT_FALSE(hasPartialFile(folder.path(), "short.bin"));

    // A listed size of 0 is never compared.
    offer("unsized", "unsized.bin", "anything", 0);
    ASSERT_TRUE(download("unsized", false, false));
    EXPECT_NE(last(DownloadSucceededNotification), nullptr);

    // But an error page is never taken for the package.
    seen.clear();
    // The entry is listed but nothing is served for it, so the server answers 404. It also lists
    // no size, which leaves the HTTP status as the sign that the reply is not the package.
    manager->parseServerData(
        R"({"result": {"data": [{"asset": "gone", "assetVersion": "1.0", "fileName": "gone.bin"}]}})");
    ASSERT_TRUE(download("gone", false, false));
    // The list was cleared above, so a failure found here belongs to this download and not to the
    // size mismatch before it.
    ASSERT_NE(last(DownloadFailedNotification), nullptr);
    EXPECT_EQ(last(DownloadFailedNotification)->error->code, 404);
}

TEST_F(DownloadsTest, UnpacksArchivesIntoTheirFolderOrBesideThePackage)
{
    // The two files hold 3 bytes each, 6 in all, which is well within the 100 unpacked bytes
    // listed for the packages below.
    const std::string zip = zipBytes({{"levels/", ""}, {"levels/one.txt", "one"}, {"readme.txt", "new"}}, 6);
    const uint32_t size = static_cast<uint32_t>(zip.size());

    // A folder of its own, new.
    offer("pack", "pack.zip", zip, size, 100);
    ASSERT_TRUE(download("pack", true, true));
    ASSERT_NE(last(DownloadSucceededNotification), nullptr);
    EXPECT_EQ(readFile(folder.file("pack/levels/one.txt")), "one");
    EXPECT_EQ(readFile(folder.file("pack/readme.txt")), "new");
    EXPECT_FALSE(fs::exists(folder.file("pack.zip")));
    // Neither the package nor the folder with the _TMP suffix may remain once the content is in
    // place.
    EXPECT_FALSE(fs::exists(folder.file("pack_TMP")));

    // The folder exists: merged, replacing files of the same path.
    folder.write("merge/readme.txt", "old");
    folder.write("merge/kept.txt", "kept");
    offer("merge", "merge.zip", zip, size, 100);
    ASSERT_TRUE(download("merge", true, true));
    EXPECT_EQ(readFile(folder.file("merge/readme.txt")), "new");
    EXPECT_EQ(readFile(folder.file("merge/kept.txt")), "kept");
    EXPECT_EQ(readFile(folder.file("merge/levels/one.txt")), "one");

    // Not a folder of its own: merged into the folder that holds the package.
    folder.write("readme.txt", "old");
    // With isDirectory false no "flat" folder is made: the members go straight into the download
    // folder, where the planted readme.txt is replaced.
    offer("flat", "flat.zip", zip, size, 100);
    ASSERT_TRUE(download("flat", true, false));
    EXPECT_EQ(readFile(folder.file("readme.txt")), "new");
    EXPECT_EQ(readFile(folder.file("levels/one.txt")), "one");
    EXPECT_FALSE(fs::exists(folder.file("flat.zip")));
    EXPECT_FALSE(fs::exists(folder.file("flat_TMP")));
    for (const auto& [name, bytes] : Kestovar::Testing::folderTree(folder.path()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << ": nothing set aside stays";
    // Checks one file from a folder of its own and one merged beside its package: neither may
    // carry an execute bit for owner, group or others.
    for (const char* file : {"pack/readme.txt", "levels/one.txt"})
        EXPECT_EQ(fs::status(folder.file(file)).permissions() &
                      (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
                  fs::perms::none)
            << file;
}

// Each archive has to be refused as a whole with code 668, leaving neither its own folder nor a
// _TMP folder behind.
TEST_F(DownloadsTest, RefusesMembersThatWouldLandOutsideAndFails)
{
    // One archive to refuse. The name becomes part of the asset, package and folder names, as in
    // "bad-dots" and "bad-dots.zip", so the cases do not meet on disk.
    struct Case
    {
        const char* name;
        std::vector<ZipMember> members;
    };
    // The "dots" archive starts with a good member, to show that one bad member keeps the good
    // ones out too. In "inner-dots" the path goes into "a", back out, and then one step above the
    // archive's root, so looking only at how a path begins would miss it.
    const Case cases[] = {
        {"dots", {{"ok.txt", "fine"}, {"../escaped.txt", "bad"}}},
        {"inner-dots", {{"a/../../escaped.txt", "bad"}}},
        {"absolute", {{"/tmp/escaped.txt", "bad"}}},
        {"link", {{"link", "/etc/passwd", true}, {"link2", "..", true}}},
        {"bomb", {{"big.txt", std::string(5000, 'z')}}}, // unpacks beyond the listed 100 bytes
    };
    for (const Case& c : cases)
    {
        const std::string zip = zipBytes(c.members, 6);
        const std::string name = std::string("bad-") + c.name;
        // The package size is listed correctly, so the size comparison passes and the refusal has
        // to come from the unpacking. For "bomb" that means 5000 bytes against the 100 listed.
        offer(name, name + ".zip", zip, static_cast<uint32_t>(zip.size()), 100);
        ASSERT_TRUE(download(name, true, true)) << c.name;
        const DownloadNotification* failed = last(DownloadFailedNotification);
        ASSERT_NE(failed, nullptr) << c.name;
        ASSERT_TRUE(failed->error);
        EXPECT_EQ(failed->error->code, 668) << c.name;
        EXPECT_EQ(failed->object->sourceURL, manager->downloadAssetURL(name, "1.0"));
        EXPECT_FALSE(fs::exists(folder.file(name))) << c.name;
        EXPECT_FALSE(fs::exists(folder.file(name + "_TMP"))) << c.name;
        // Without this, last() in the next case could find this case's failure.
        seen.clear();
    }
    EXPECT_FALSE(fs::exists(fs::path(folder.path()).parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
}

// A download that cannot be installed whole fails and changes nothing that
// was installed: a body that is no zip (over a zip, over a file without an
// extension, in a folder below), a good archive under a name that is not a
// zip's, and an archive one of whose files cannot be put in place (a link in
// the way), whose earlier moves are undone.
TEST_F(DownloadsTest, ADownloadThatCannotBeInstalledWhollyChangesNothingInstalled)
{
    // Where the planted link of the last case points. It has to stay empty, since a file here
    // would mean that something was written through the link.
    TempFolder outside;
    // Both paths are also in the good archive, so a partly finished install would show up as
    // changed bytes.
    folder.write("readme.txt", "old readme");
    folder.write("levels/one.txt", "old one");
    const std::string good = zipBytes({{"levels/", ""}, {"levels/one.txt", "one"}, {"readme.txt", "new"}}, 6);
    const std::string notAZip(good.size(), 'n');
    // One download that has to fail. `plant` puts the installed file in place just before the case
    // runs. What earlier cases planted stays in the folder.
    struct Case
    {
        const char* what;
        const char* fileName;
        // Held by reference: the strings above must outlive the table.
        const std::string& body;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"not a zip, over a zip", "A.zip", notAZip, [&] { folder.write("A.zip", "installed A"); }},
        {"not a zip, over a file without an extension", "A", notAZip, [&] { folder.write("A", "installed A"); }},
        {"not a zip, in a folder below", "Content/Levels/L.zip", notAZip,
         [&] { folder.write("Content/Levels/L.zip", "installed L"); }},
        {"a good archive under a name without an extension", "B", good, [&] { folder.write("B", "installed B"); }},
        {"a good archive under another kind of name", "B.rar", good, [&] { folder.write("B.rar", "installed B"); }},
        {"a good archive one of whose files has a link in its place", "C.zip", good,
         [&] {
             folder.write("C.zip", "installed C");
             fs::remove(folder.file("readme.txt"));
             // The link's target does not exist, so a check that follows links would report that
             // nothing is in the way. The link itself has to be noticed.
             fs::create_symlink(outside.file("readme.txt"), folder.file("readme.txt"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.plant();
        // Taken after planting, so that the installed file, and in the last case the link, belong
        // to the state that must be kept.
        const auto before = Kestovar::Testing::folderTree(folder.path());
        const std::string name = std::string("asset-") + c.fileName;
        // The listed size is the body's real one and 1000 unpacked bytes are more than the good
        // archive's 6, so neither limit can be what makes the case fail.
        offer(name, c.fileName, c.body, static_cast<uint32_t>(c.body.size()), 1000);
        // An archive without a folder of its own merges into the folder holding the package, which
        // is why readme.txt and levels/one.txt are at stake here.
        ASSERT_TRUE(download(name, true, false));
        const DownloadNotification* failed = last(DownloadFailedNotification);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->error->code, 668);
        EXPECT_EQ(last(DownloadSucceededNotification), nullptr);
        EXPECT_EQ(Kestovar::Testing::folderTree(folder.path()), before)
            << "every installed file keeps its bytes, and no file is left beside them";
        EXPECT_TRUE(fs::is_empty(outside.path()));
        seen.clear();
    }
}

TEST_F(DownloadsTest, WifiOnlyDownloadsFailAtOnceOnACarrierNetwork)
{
    offer("wifi", "wifi.bin", "data", 4);
    // Stands for the carrier network, which the manager's initial mode does not accept for
    // downloads. The refusal arrives as a failed notification, not through the ServiceError, so
    // download() still returns true.
    status = 1;
    ASSERT_TRUE(download("wifi", false, false));
    const DownloadNotification* failed = last(DownloadFailedNotification);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error->code, 400);
    EXPECT_EQ(failed->error->description, "Network not reachable");
    EXPECT_FALSE(fs::exists(folder.file("wifi.bin")));

    // The same asset now goes through on the same network status: the earlier failure does not
    // block another try.
    manager->setNetworkReachabilityMode(0); // any network
    ASSERT_TRUE(download("wifi", false, false));
    EXPECT_NE(last(DownloadSucceededNotification), nullptr);
    status = 0;
    ASSERT_TRUE(download("wifi", false, false));
    EXPECT_EQ(last(DownloadFailedNotification)->error->code, 400);
}

TEST_F(DownloadsTest, CancellingDuringASlowReplyDeletesThePartialFileAndLeavesOtherTransfers)
{
    // The server's handlers wait for this (see stallingReply).
    const auto release = std::make_shared<std::atomic<bool>>(false);
    // A failed ASSERT returns from the test early, before the line that sets the flag. This guard
    // covers that path, so the waiting handlers are let go there too.
    const Testing::ReleaseAtEnd releaseAtEnd{release};
    server.handle("/orvex/api//downloadasset/ondrel/slow", Testing::stallingReply(release));
    manager->parseServerData(
        R"({"result": {"data": [{"asset": "slow", "assetVersion": "1.0", "fileName": "slow.bin", "fileSize": 1000}]}})");
    // Another client's transfer on the same copier.
    struct Other : EasyURLCopyNotifyProtocol
    {
        void downloadCompleteWithObject(const std::string&, const std::string&, const std::string& b, int) override
        {
            body = b;
        }
        std::string body;
    };
    // Captures the shared pointer by value, so the flag stays alive for as long as the handler may
    // still poll it.
    server.handle("/other", [release](const httplib::Request&, httplib::Response& response) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        response.set_content("other", "text/plain");
    });
    auto other = std::make_shared<Other>();
    // Started before the manager's download, so it is already under way on the shared copier when
    // stopAllDownloads() runs.
    copier->startDownloading(server.url("/other"), folder.write("other.bin", ""), other, {}, true);

    // Calls the manager directly, because download() would wait for an end that this stalled reply
    // does not reach on its own.
    ASSERT_TRUE(manager->downloadAssetNamed("slow", "1.0", false, false, {}));
    // A progress notification shows that part of the body has arrived, so there is a partial file
    // for the cancel to delete.
    ASSERT_TRUE(pumpUntil(queue, [&] { return last(DownloadProgressUpdateNotification) != nullptr; }));
    // The body arrives beside the package, which it replaces only when complete.
    EXPECT_TRUE(hasPartialFile(folder.path(), "slow.bin"));
    EXPECT_FALSE(fs::exists(folder.file("slow.bin")));
    manager->stopAllDownloads();
    ASSERT_TRUE(pumpUntil(queue, [&] { return ends() == 1; }));
    EXPECT_NE(last(DownloadCancelledNotification), nullptr);
    EXPECT_FALSE(hasPartialFile(folder.path(), "slow.bin"));
    EXPECT_FALSE(fs::exists(folder.file("slow.bin")));
    *release = true;
    // The other request was still waiting on the flag during the cancel. Getting its full body now
    // proves that stopping the manager's downloads did not touch it.
    ASSERT_TRUE(pumpUntil(queue, [&] { return other->body == "other"; }));
}

TEST_F(DownloadsTest, ADownloadCancelledBeforeItStartsStillReportsItsCancel)
{
    offer("queued", "queued.bin", "data", 4);
    folder.write("queued.bin", "earlier version");
    // Suspending keeps the operation from starting, so the cancel meets a download that has sent
    // no request.
    manager->suspendDownloadQueue();
    ASSERT_TRUE(manager->downloadAssetNamed("queued", "1.0", false, false, {}));
    EXPECT_EQ(manager->pendingDownloads(), 1);
    manager->stopAllDownloads();
    ASSERT_TRUE(pumpUntil(queue, [&] { return ends() == 1; }));
    EXPECT_NE(last(DownloadCancelledNotification), nullptr);
    EXPECT_EQ(readFile(folder.file("queued.bin")), "earlier version");
    // Resumed only after the checks, which shows that the cancel is reported even while the queue
    // is suspended.
    manager->resumeDownloadQueue();
}

TEST_F(DownloadsTest, RunsTwoDownloadsAtOnceByDefault)
{
    EXPECT_EQ(manager->maxParallelDownloads(), 2);
    // `running` counts the handlers now inside a reply, and `most` keeps the highest count seen.
    // They are atomic because the server runs handlers on its own threads.
    std::atomic<int> running{0}, most{0};
    std::atomic<bool> release{false};
    for (const char* name : {"p1", "p2", "p3"})
    {
        server.handle(std::string("/orvex/api//downloadasset/ondrel/") + name,
                      [&](const httplib::Request&, httplib::Response& response) {
                          const int now = ++running;
                          int seenMost = most;
                          // Raises `most` to `now` unless it is already as high. A failed exchange
                          // reloads `seenMost`, so the loop compares again with the value another
                          // handler stored: with `now` 1 and a stored 2, it stops and leaves the
                          // 2.
                          while (now > seenMost && !most.compare_exchange_weak(seenMost, now))
                          {
                          }
                          while (!release)
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                          --running;
                          response.set_content("data", "application/octet-stream");
                      });
        manager->parseServerData(std::string(R"({"result": {"data": [{"asset": ")") + name +
                                 R"(", "assetVersion": "1.0", "fileName": ")" + name + R"(.bin", "fileSize": 4}]}})");
        ASSERT_TRUE(manager->downloadAssetNamed(name, "1.0", false, false, {}));
    }
    ASSERT_TRUE(pumpUntil(queue, [&] { return running == 2; }));
    // Gives a third download time to reach the server. Without the pause the check for 2 could
    // pass merely because it ran too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(most.load(), 2);
    // Two are held in their handlers and one waits its turn; pending counts both kinds.
    EXPECT_EQ(manager->pendingDownloads(), 3);
    // The flag stays set, so the third download's handler passes straight through when its turn
    // comes.
    release = true;
    ASSERT_TRUE(pumpUntil(queue, [&] { return ends() == 3; }));
}

TEST_F(DownloadsTest, ADownloadOnlyEverReplacesTheOneFileItsEntryNames)
{
    // Installed content, the saved catalog and a folder of an earlier archive.
    folder.write("Content/Zorrit/Data/kept.xml", "<installed/>");
    folder.write("localOrvexCatalog.plist", "catalog");
    folder.write("pack/readme.txt", "unpacked");
    // Names that lead to a folder instead of a file: existing folders with or without a closing
    // slash, and forms such as "a/..", which steps into "a" and back out to the download folder
    // itself.
    const std::string refused[] = {"Content/", ".", "Content", "./", "Content/Zorrit/", "pack", "a/..", ""};
    for (size_t i = 0; i < std::size(refused); ++i)
    {
        const std::string name = "x" + std::to_string(i);
        manager->parseServerData(R"({"result": {"data": [{"asset": ")" + name +
                                 R"(", "assetVersion": "1.0", "fileName": ")" + refused[i] + R"(", "fileSize": 1}]}})");
        ServiceError error;
        EXPECT_FALSE(manager->downloadAssetNamed(name, "1.0", false, false, {}, &error)) << refused[i];
        // The refusal comes at once, before anything is queued, so the pending count below stays
        // 0.
        EXPECT_EQ(error.code, 704) << refused[i];
    }
    EXPECT_EQ(manager->pendingDownloads(), 0);
    EXPECT_EQ(readFile(folder.file("Content/Zorrit/Data/kept.xml")), "<installed/>");
    EXPECT_EQ(readFile(folder.file("localOrvexCatalog.plist")), "catalog");
    EXPECT_EQ(readFile(folder.file("pack/readme.txt")), "unpacked");

    // A folder that appears in the package's place after queueing is kept too.
    offer("late", "late.bin", "late", 4);
    // Holds the queue so that the name is still free when the download is accepted, and a folder
    // can take it before the operation runs.
    manager->suspendDownloadQueue();
    ASSERT_TRUE(manager->downloadAssetNamed("late", "1.0", false, false, {}));
    folder.write("late.bin/inside.txt", "kept");
    manager->resumeDownloadQueue();
    ASSERT_TRUE(pumpUntil(queue, [&] { return ends() == 1; }));
    ASSERT_NE(last(DownloadFailedNotification), nullptr);
    // A different code from the 704 above: here the entry was accepted and the failure comes from
    // the running download.
    EXPECT_EQ(last(DownloadFailedNotification)->error->code, 666);
    EXPECT_EQ(readFile(folder.file("late.bin/inside.txt")), "kept");
}

TEST_F(DownloadsTest, ABodyBeyondItsListedSizeIsCutOffWhileItArrives)
{
    // 300 MiB against a listing of 1,000 bytes, with its length announced or not.
    constexpr size_t kServed = size_t(300) << 20;
    // 300 MiB is exactly 4800 of these 64 KiB chunks, so the last one ends at the announced length
    // and does not run over it.
    const std::string chunk(64 * 1024, 'z');
    std::atomic<size_t> sent{0};
    std::atomic<bool> announce{true};
    server.handle("/orvex/api//downloadasset/ondrel/huge", [&](const httplib::Request&, httplib::Response& response) {
        // httplib calls the provider after the handler has returned, so the lambdas below hold a
        // copy of this one. What it refers to, `sent` and `chunk`, belongs to the test and
        // outlives the handler.
        const auto provide = [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= kServed)
            {
                // A chunked reply has no announced length, so this is what marks its end.
                sink.done();
                return true;
            }
            // Counted before the write, so `sent` also includes a chunk whose write fails. The
            // failed write returns false, which ends the reply.
            sent += chunk.size();
            return sink.write(chunk.data(), chunk.size());
        };
        if (announce)
            response.set_content_provider(
                kServed, "application/octet-stream",
                [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
        else
            response.set_chunked_content_provider("application/octet-stream", provide);
    });
    manager->parseServerData(
        R"({"result": {"data": [{"asset": "huge", "assetVersion": "1.0", "fileName": "huge.bin", "fileSize": 1000}]}})");
    // Computed from the same listed size of 1000, so the limit reported in the error can be
    // compared with the exact value.
    const TransferLimits limits = downloadLimits(1000);
    for (const bool announced : {true, false})
    {
        // Set before the download starts, since the handler reads it when the request arrives.
        announce = announced;
        sent = 0;
        seen.clear();
        ASSERT_TRUE(download("huge", false, false)) << announced;
        const DownloadNotification* failed = last(DownloadFailedNotification);
        ASSERT_NE(failed, nullptr) << announced;
        EXPECT_EQ(failed->error->code, kBodyTooLargeCode) << announced;
        EXPECT_EQ(failed->error->info.at("Limit"), limits.maxBodyBytes);
        // Stopped long before the end (what the sockets hold is all that went).
        EXPECT_LT(sent.load(), size_t(32) << 20) << announced;
        EXPECT_FALSE(fs::exists(folder.file("huge.bin"))) << announced;
        EXPECT_FALSE(hasPartialFile(folder.path(), "huge.bin")) << announced;
    }
}

TEST_F(DownloadsTest, ATrickleEndsAtTheWholeTransferTimeAndAnUnlistedArchiveAtTheFixedCap)
{
    environment.minimumDownloadSeconds = 1;
    environment.unlistedUnpackCap = 1000;
    // The fixture's constructor built its manager before these two values were changed, so a new
    // one is made.
    remakeManager();

    // One byte every tenth of a second never stalls, but the time runs out:
    // a listing of one byte leaves the 4 seconds that 64 KiB take at 16 KiB/s.
    EXPECT_EQ(downloadLimits(1, 1).totalSeconds, 4);
    std::atomic<bool> stop{false};
    server.handle(
        "/orvex/api//downloadasset/ondrel/trickle", [&](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
                // Ten bytes a second come to about 40 in the 4 seconds allowed: steady progress,
                // but a transfer that would go on until the time limit.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !stop && sink.write("t", 1);
            });
        });
    manager->parseServerData(
        R"({"result": {"data": [{"asset": "trickle", "assetVersion": "1.0", "fileName": "t.bin", "fileSize": 1}]}})");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(download("trickle", false, false));
    // Lets a provider that is still looping return false and finish. It reads this local by
    // reference, so it should stop before the test returns.
    stop = true;
    ASSERT_NE(last(DownloadFailedNotification), nullptr);
    EXPECT_EQ(last(DownloadFailedNotification)->error->code, 28); // libcurl's time-out
    // Far above the 4 seconds allowed, to leave room for a slow machine while still showing that
    // the transfer did not run on.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));

    // Without a listed unpacked size an archive still unpacks to no more than the cap.
    for (const auto& [name, bytes, fails] : {std::tuple{"small", 900, false}, std::tuple{"bomb", 5000, true}})
    {
        const std::string zip = zipBytes({{"inside.bin", std::string(bytes, 'b')}}, 9);
        // An unpacked size of 0 means that none is listed, so the cap of 1000 applies: 900 bytes
        // fit and 5000 do not. The package size itself is listed correctly.
        offer(name, std::string(name) + ".zip", zip, static_cast<uint32_t>(zip.size()), 0);
        seen.clear();
        ASSERT_TRUE(download(name, true, true)) << name;
        if (fails)
        {
            ASSERT_NE(last(DownloadFailedNotification), nullptr) << name;
            EXPECT_EQ(last(DownloadFailedNotification)->error->code, 668) << name;
        }
        else
        {
            EXPECT_NE(last(DownloadSucceededNotification), nullptr) << name;
        }
        // Checks both outcomes in one line: the file exists exactly when the archive was within
        // the cap.
        EXPECT_EQ(fs::exists(folder.file(std::string(name) + "/inside.bin")), !fails) << name;
    }
}

TEST_F(DownloadsTest, ServerDataThatCannotBeDownloadedIsAnError)
{
    ServiceError error;
    EXPECT_FALSE(manager->downloadAssetNamed("unknown", "1.0", false, false, {}, &error));
    // 703 is for an asset or version that has no catalog entry; 704 below is for an entry whose
    // file name is absent or cannot be used.
    EXPECT_EQ(error.code, 703);
    manager->parseServerData(
        R"({"result": {"data": [{"asset": "nofile", "assetVersion": "1.0"},
                                {"asset": "escape", "assetVersion": "1.0", "fileName": "../../x.bin"}]}})");
    for (const char* name : {"nofile", "escape"})
    {
        // Cleared so that the code left by the previous name cannot satisfy the check for this
        // one.
        error = {};
        EXPECT_FALSE(manager->downloadAssetNamed(name, "1.0", false, false, {}, &error)) << name;
        EXPECT_EQ(error.code, 704) << name;
    }
    // A version the server never listed.
    EXPECT_FALSE(manager->downloadAssetNamed("nofile", "9.0", false, false, {}, &error));
    // The error still held 704 from the loop, so a 703 here must have been set by this call.
    EXPECT_EQ(error.code, 703);
    EXPECT_EQ(manager->pendingDownloads(), 0);
}

} // namespace
} // namespace Ondrel::Assets
