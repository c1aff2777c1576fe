// An archive's install into the download folder, whole or undone: killed
// while it unpacks and at each of its moves (in a child process) and
// finished or undone by the next start, also when that start is killed too; what cannot be put in place,
// a listing that breaks off and a move that fails leave the folder as it
// was; an undo whose put-back fails keeps both copies for the next start; a
// second install into the folder waits for the first; a cancel stops the
// install before its commit or comes too late; and an archive that touches
// 2,000 installed folders installs under a limit of 1,024 descriptors.

#include "AssetTestHelpers.h"

#include "assets/ArchiveInstall.h"
#include "assets/KVQAssetManager.h"

#include "support/engine/ZipWriter.h"
#include "support/faults/FileCallFaults.h"
#include "support/host/KilledInstalls.h"
#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{
namespace
{

using Kestovar::Host::ConfinedFolder;
using Kestovar::Testing::expectOldOrNew;
using Kestovar::Testing::FileCall;
using Kestovar::Testing::folderTree;
using Kestovar::Testing::installedAfterTheArchive;
using Kestovar::Testing::installedBeforeTheArchive;
using Kestovar::Testing::installedIn;
using Kestovar::Testing::ScopedFileCallHook;
using Kestovar::Testing::setAsideIn;
using Kestovar::Testing::TempFolder;
using Kestovar::Testing::theArchivesMembers;
using Testing::pumpUntil;
using Testing::zipBytes;

using Tree = std::map<std::string, std::string>;
const std::vector<std::string> kNothing;

// Writes `tree` (folderTree's form) below `root`.
void plant(const fs::path& root, const Tree& tree)
{
    for (const auto& [name, bytes] : tree)
    {
        if (bytes == "<folder>")
        {
            fs::create_directories(root / name);
            continue;
        }
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
}

ConfinedFolder opened(const fs::path& root)
{
    std::string error;
    return ConfinedFolder::open(root, error);
}

// Whether a rename or link is a move of an install, not the atomic writer's
// rename of a temporary file into place.
bool isAMove(const FileCall& call)
{
    return !(call.from.starts_with(".") && call.from.find(".tmp-") != std::string::npos);
}

// How the file system takes an installed copy's replacement: the two swap
// names in one step, or (one that cannot swap) the installed copy first gets
// a second name, or moves aside.
struct Replacing
{
    const char* what;
    bool swaps;
    bool links;
    // The names that are empty while the installed copy is moved aside.
    std::vector<std::string> emptyBetweenMoves;
};

const Replacing kReplacing[] = {
    {"names swapped", true, true, {}},
    {"a second name first", false, true, {"Content/Data/folder"}},
    {"moved aside first", false, false, {"Content/Data/folder", "Content/Data/replaced.txt"}},
};

// Refuses what the file system cannot do (0: the call goes on).
int refusedBy(const Replacing& replacing, const FileCall& call)
{
    if (!replacing.swaps && call.kind == FileCall::Rename && (call.flags & RENAME_EXCHANGE) != 0)
        return EINVAL;
    if (!replacing.links && call.kind == FileCall::Link)
        return EPERM;
    return 0;
}

// Runs `work` in a child process whose moves the file system takes as
// `replacing` says, killed before its move `killAt` (from 1), or after it
// with `after`. True when the kill ended it.
bool killedAt(const Replacing& replacing, int killAt, bool after, const std::function<void()>& work)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
    {
        int moves = 0;
        const ScopedFileCallHook hook([&](const FileCall& call) {
            if (const int refused = refusedBy(replacing, call))
                return refused;
            if (!isAMove(call) || ++moves != killAt)
                return 0;
            if (!after)
                Kestovar::Testing::killThisProcess();
            return Kestovar::Testing::kKillAfterTheCall;
        });
        work();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The download folder with what is installed, and the install of the
// archive into it as the downloader makes it.
class InstallTest : public ::testing::Test
{
protected:
    void reset()
    {
        fs::remove_all(folder.file("downloads"));
        plant(downloads(), installedBeforeTheArchive());
    }

    fs::path downloads() const { return folder.file("downloads"); }

    // The archive unpacked into "Kill_TMP" (the process killed half-way with
    // `killWhileUnpacking`), then installed; true when it committed.
    bool install(bool killWhileUnpacking = false) const
    {
        ArchiveInstall install(opened(downloads()));
        std::string error;
        if (!install.lock({}, error) || !install.prepareUnpacked("Kill_TMP", error).isOpen())
            return false;
        int unpacked = 0;
        for (const auto& [name, bytes] : theArchivesMembers())
        {
            if (killWhileUnpacking && ++unpacked == 2)
                Kestovar::Testing::killThisProcess();
            plant(downloads() / "Kill_TMP", {{name, bytes}});
        }
        return install.install("Kill_TMP", "", false, {}, error) && install.commit(error);
    }

    // The next start.
    void start() const { ArchiveInstall::finishUnfinished(opened(downloads())); }

    TempFolder folder;
};

TEST_F(InstallTest, AKillAtAnyMoveLeavesEachFileOldOrNewAndTheNextStartUndoesOrFinishesIt)
{
    for (const Replacing& replacing : kReplacing)
    {
        SCOPED_TRACE(replacing.what);
        // A whole install, its moves counted.
        reset();
        int moves = 0;
        {
            const ScopedFileCallHook hook([&](const FileCall& call) {
                const int refused = refusedBy(replacing, call);
                moves += refused == 0 && isAMove(call);
                return refused;
            });
            ASSERT_TRUE(install());
        }
        EXPECT_EQ(folderTree(downloads()), installedAfterTheArchive());
        // The archive's three moves (and a second name) and the commit.
        ASSERT_GE(moves, 4);

        // Killed while it unpacks: nothing installed has changed, and the
        // next start removes what was unpacked.
        reset();
        ASSERT_TRUE(killedAt(replacing, 0, false, [this] { install(true); }));
        EXPECT_EQ(folderTree(downloads()).count("Kill_TMP"), 1u);
        start();
        EXPECT_EQ(folderTree(downloads()), installedBeforeTheArchive());

        for (int kill = 1; kill <= moves + 1; ++kill)
        {
            const bool afterTheCommit = kill > moves;
            SCOPED_TRACE(afterTheCommit ? "killed after the commit" : "killed at move " + std::to_string(kill));
            reset();
            ASSERT_TRUE(killedAt(replacing, std::min(kill, moves), afterTheCommit, [this] { install(); }));
            expectOldOrNew(folderTree(downloads()), replacing.emptyBetweenMoves);

            // The next start, killed at its first move when it makes one;
            // then the one after it.
            killedAt(replacing, 1, false, [this] { start(); });
            expectOldOrNew(folderTree(downloads()), replacing.emptyBetweenMoves);
            start();
            const Tree tree = folderTree(downloads());
            EXPECT_EQ(installedIn(tree), afterTheCommit ? installedAfterTheArchive() : installedBeforeTheArchive());
            EXPECT_EQ(setAsideIn(tree), kNothing);
        }
    }
}

// A second install into the folder waits for the one under way, so the one
// that fails after the other would have committed undoes only its own moves.
TEST_F(InstallTest, ASecondInstallWaitsSoAFailureNeverUndoesWhatAnotherCommitted)
{
    reset();
    plant(downloads(), {{"A_TMP/Content/Data/replaced.txt", "A's version"}, {"A_TMP/Content/Data/a.txt", "A's own"}});
    plant(downloads(), {{"B_TMP/Content/Data/replaced.txt", "B's version"}, {"B_TMP/Content/Data/z.txt", "B's own"}});

    std::mutex mutex;
    std::condition_variable changed;
    bool bMoving = false, aWaitsOrIsDone = false;
    const auto signal = [&](bool& flag) {
        std::lock_guard lock(mutex);
        flag = true;
        changed.notify_all();
    };
    const auto waitFor = [&](const bool& flag) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return flag; });
    };

    // B's first move (its replaced.txt) waits until A has come and waits for
    // the folder (or has installed, if nothing made it wait); its second
    // move fails.
    const std::thread::id b = std::this_thread::get_id();
    int bMoves = 0;
    const ScopedFileCallHook hook([&](const FileCall& call) {
        if (std::this_thread::get_id() != b || !isAMove(call))
            return 0;
        if (++bMoves == 1)
        {
            signal(bMoving);
            waitFor(aWaitsOrIsDone);
        }
        return bMoves == 2 ? EIO : 0;
    });
    bool aCommitted = false;
    std::thread a([&] {
        waitFor(bMoving);
        ArchiveInstall install(opened(downloads()));
        std::string error;
        const auto waiting = [&] {
            signal(aWaitsOrIsDone);
            return false;
        };
        aCommitted =
            install.lock(waiting, error) && install.install("A_TMP", "", false, {}, error) && install.commit(error);
        signal(aWaitsOrIsDone);
    });
    {
        ArchiveInstall install(opened(downloads()));
        std::string error;
        ASSERT_TRUE(install.lock({}, error)) << error;
        EXPECT_FALSE(install.install("B_TMP", "", false, {}, error));
        EXPECT_TRUE(install.undo());
    }
    a.join();

    EXPECT_TRUE(aCommitted);
    Tree expected = installedBeforeTheArchive();
    expected["Content/Data/replaced.txt"] = "A's version";
    expected["Content/Data/a.txt"] = "A's own";
    const Tree tree = folderTree(downloads());
    EXPECT_EQ(installedIn(tree), expected);
    EXPECT_EQ(setAsideIn(tree), kNothing);
}

// 2,000 installed folders, each given a file by the archive, under a limit of
// 1,024 open descriptors: the install holds a few at a time.
TEST_F(InstallTest, AnArchiveTouching2000InstalledFoldersInstallsUnder1024Descriptors)
{
    constexpr int kFolders = 2000;
    fs::create_directories(downloads());
    for (int i = 0; i < kFolders; ++i)
    {
        const std::string name = "Content/F" + std::to_string(i);
        fs::create_directories(downloads() / name);
        plant(downloads(), {{"Many_TMP/" + name + "/new.txt", std::to_string(i)}});
    }

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{std::min<rlim_t>(limit.rlim_cur, 1024), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    bool installed = false;
    std::string error;
    {
        ArchiveInstall install(opened(downloads()));
        installed =
            install.lock({}, error) && install.install("Many_TMP", "", false, {}, error) && install.commit(error);
    }
    ::setrlimit(RLIMIT_NOFILE, &limit);

    ASSERT_TRUE(installed) << error;
    const Tree tree = folderTree(downloads());
    for (int i = 0; i < kFolders; ++i)
    {
        const std::string name = "Content/F" + std::to_string(i) + "/new.txt";
        ASSERT_EQ(tree.count(name), 1u) << name;
        EXPECT_EQ(tree.at(name), std::to_string(i)) << name;
    }
    EXPECT_EQ(setAsideIn(tree), kNothing);
}

// The asset service and a manager downloading into the fixture's folder, as
// the downloads' tests have them.
class InstallDownloadTest : public Testing::ServiceFixture
{
protected:
    InstallDownloadTest()
    {
        environment.notifications->addObserver([this](const DownloadNotification& n) {
            if (n.name == DownloadSucceededNotification || n.name == DownloadFailedNotification ||
                n.name == DownloadCancelledNotification)
                ends.push_back(n);
        });
        manager = std::make_unique<KVQAssetManager>(folder.path(), "ondrel", "en", "HQ", "1.0", "iphone", "0640x0960",
                                                    environment);
    }

    ~InstallDownloadTest() override
    {
        manager.reset();
        copier.reset();
    }

    // Downloads `archive` as the asset `name` ("NAME.zip", merged into the
    // folder); the notification it ended with.
    std::string download(const std::string& name, const std::string& archive,
                         std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        server.serve("/orvex/api//downloadasset/ondrel/" + name, archive, "application/octet-stream");
        manager->parseServerData(Testing::listing({{name, "1.0", name + ".zip", archive.size()}}));
        const size_t before = ends.size();
        if (!manager->downloadAssetNamed(name, "1.0", true, false, {}))
            return "not queued";
        if (!pumpUntil(
                queue, [&] { return ends.size() > before; }, limit))
            return "no end";
        last = ends.back();
        return last.name;
    }

    Tree tree() const { return folderTree(folder.path()); }

    std::unique_ptr<KVQAssetManager> manager;
    std::vector<DownloadNotification> ends;
    DownloadNotification last;
};

std::string theArchive()
{
    return Kestovar::Testing::zipOfFiles(theArchivesMembers());
}

// Whether a call is an install's move out of an unpacked folder (not the
// unpacking's own writes into it).
bool fromTheUnpacked(const FileCall& call)
{
    return isAMove(call) && FileCall::folderPath(call.fromFolder).find("_TMP") != std::string::npos;
}

TEST_F(InstallDownloadTest, WhatCannotBePutInPlaceFailsTheDownloadAndChangesNothingInstalled)
{
    struct Case
    {
        const char* what;
        Tree installed; // besides installedBeforeTheArchive()
        std::vector<std::pair<std::string, std::string>> members;
        // Arms the case's fault, if it has one, while what it returns lives.
        std::function<std::shared_ptr<void>()> fault;
    };
    const Case cases[] = {
        {"a file of the archive over an installed folder",
         {{"Content/Data/sub", "<folder>"}, {"Content/Data/sub/inside.txt", "installed"}},
         {{"Content/Data/added.txt", "added"}, {"Content/Data/sub", "a file where a folder is installed"}},
         [] { return std::shared_ptr<void>(); }},
        {"a file of the archive where an install keeps its plan",
         {},
         {{"Content/Data/added.txt", "added"}, {".unfinished-install/plan", "not a plan"}},
         [] { return std::shared_ptr<void>(); }},
        {"the unpacked folder's listing breaking off part-way",
         {},
         theArchivesMembers(),
         [] {
             auto listed = std::make_shared<int>(0);
             return std::shared_ptr<void>(new Kestovar::Testing::ScopedListingHook([listed](int folder) {
                 // ".", ".." and the three names come one a call: the fourth fails.
                 return FileCall::folderPath(folder).ends_with("_TMP/Content/Data") && ++*listed == 4 ? EIO : 0;
             }));
         }},
        {"a move failing after one was made",
         {},
         theArchivesMembers(),
         [] {
             auto moves = std::make_shared<int>(0);
             return std::shared_ptr<void>(new ScopedFileCallHook(
                 [moves](const FileCall& call) { return fromTheUnpacked(call) && ++*moves == 2 ? EIO : 0; }));
         }},
    };
    int asset = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        Tree installed = installedBeforeTheArchive();
        installed.insert(c.installed.begin(), c.installed.end());
        plant(folder.path(), installed);
        const std::string archive = Kestovar::Testing::zipOfFiles(c.members);
        {
            const auto fault = c.fault();
            EXPECT_EQ(download("Broken" + std::to_string(++asset), archive), DownloadFailedNotification);
        }
        EXPECT_EQ(last.error ? last.error->code : 0, 668);
        EXPECT_EQ(tree(), installed) << "every installed file keeps its bytes and nothing is left beside them";
    }
}

// An install that fails after a move, and whose undo cannot put the earlier
// copy back: the new copy stays at the name and the earlier one set aside,
// one line says so, and the next start puts it back.
TEST_F(InstallDownloadTest, AnUndoWhosePutBackFailsKeepsBothCopiesForTheNextStart)
{
    for (const Replacing& replacing : {kReplacing[0], kReplacing[2]})
    {
        SCOPED_TRACE(replacing.what);
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        plant(folder.path(), installedBeforeTheArchive());
        // The archive's moves: added.txt, the folder, replaced.txt. The
        // last fails, and so does every try to put the folder's earlier file
        // back.
        std::atomic<bool> failed{false};
        std::string output;
        {
            const ScopedFileCallHook hook([&](const FileCall& call) {
                if (const int refused = refusedBy(replacing, call))
                    return refused;
                if (fromTheUnpacked(call) && call.to == "replaced.txt")
                {
                    failed = true;
                    return EIO;
                }
                return failed && call.to == "folder" &&
                               FileCall::folderPath(call.toFolder).find("_TMP") == std::string::npos
                           ? EIO
                           : 0;
            });
            testing::internal::CaptureStderr();
            const std::string ended = download(std::string("Kill") + (replacing.swaps ? "1" : "2"), theArchive());
            output = testing::internal::GetCapturedStderr();
            EXPECT_EQ(ended, DownloadFailedNotification) << output;
        }
        const Tree kept = tree();
        EXPECT_EQ(kept.at("Content/Data/folder"), "<folder>") << "the new copy stays at its name";
        EXPECT_EQ(kept.at("Content/Data/folder/inner.txt"), "in the archive's folder");
        size_t earlierCopies = 0;
        for (const std::string& name : setAsideIn(kept))
            earlierCopies += kept.at(name) == installedBeforeTheArchive().at("Content/Data/folder");
        EXPECT_EQ(earlierCopies, 1u) << "the earlier copy stays set aside";
        EXPECT_EQ(kept.at("Content/Data/replaced.txt"), "the installed version");
        EXPECT_EQ(kept.count("Content/Data/added.txt"), 0u);
        size_t lines = 0;
        for (size_t at = output.find("cannot put back"); at != std::string::npos;
             at = output.find("cannot put back", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << output;
        EXPECT_NE(output.find("Content/Data/folder"), std::string::npos) << output;

        ArchiveInstall::finishUnfinished(opened(folder.path()));
        EXPECT_EQ(installedIn(tree()), installedBeforeTheArchive());
        EXPECT_EQ(setAsideIn(tree()), kNothing);
    }
}

// A cancel that comes during the moves stops the install and undoes it; one
// that comes at the commit is too late, and the download is done.
TEST_F(InstallDownloadTest, ACancelDuringTheMovesUndoesTheInstallAndOneAtTheCommitComesTooLate)
{
    struct Case
    {
        const char* what;
        std::function<bool(const FileCall&)> at;
        const char* ends;
        Tree installed;
    };
    const Case cases[] = {
        {"at the first move", fromTheUnpacked, DownloadCancelledNotification, installedBeforeTheArchive()},
        {"at the commit", [](const FileCall& call) { return call.to == "committed"; }, DownloadSucceededNotification,
         installedAfterTheArchive()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        plant(folder.path(), installedBeforeTheArchive());
        std::atomic<bool> cancelled{false};
        {
            const ScopedFileCallHook hook([&](const FileCall& call) {
                if (!cancelled && c.at(call))
                {
                    cancelled = true;
                    manager->stopAllDownloads();
                }
                return 0;
            });
            EXPECT_EQ(
                download(std::string("Cancel") + (c.ends == DownloadCancelledNotification ? "1" : "2"), theArchive()),
                c.ends);
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(tree(), c.installed);
    }
}

} // namespace
} // namespace Ondrel::Assets
