/*
 * Checks that an archive install killed at any of its counted calls leaves each file whole, and
 * that the next start tidies up. Folder trees are maps from relative path to contents, with
 * "<folder>" marking a directory, so states are compared as plain maps. killAnInstallAtEachCall
 * first counts the calls of an undisturbed install, then kills one fresh copy of the prepared
 * folder for each call and compares the result with the trees before and after the archive. The
 * set-aside names are split off first, because they may exist after a kill but not after a
 * completed start.
 */
#include "support/host/KilledInstalls.h"

#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Kestovar::Testing
{

namespace fs = std::filesystem;

std::map<std::string, std::string> installedBeforeTheArchive()
{
    return {
        {"Content", "<folder>"},
        {"Content/Data", "<folder>"},
        {"Content/Data/folder", "an installed file where the archive brings a folder"},
        {"Content/Data/kept.txt", "installed, kept"},
        {"Content/Data/replaced.txt", "the installed version"},
    };
}

std::vector<std::pair<std::string, std::string>> theArchivesMembers()
{
    return {
        {"Content/Data/added.txt", "added by the archive"},
        {"Content/Data/folder/inner.txt", "in the archive's folder"},
        {"Content/Data/replaced.txt", "the archive's version"},
    };
}

std::map<std::string, std::string> installedAfterTheArchive()
{
    std::map<std::string, std::string> after = installedBeforeTheArchive();
    for (const auto& [name, bytes] : theArchivesMembers())
        after[name] = bytes;
    // The archive lists files only, so the folder that replaces the installed file has to be
    // entered by hand; its inner.txt came in with the loop.
    after["Content/Data/folder"] = "<folder>";
    return after;
}

bool isSetAside(const std::string& name)
{
    const std::string first = name.substr(0, name.find('/'));
    const std::string last = fs::path(name).filename().string();
    // The first two tests look at the top-level component and so cover everything beneath it:
    // "Pack_TMP/a/b.txt" is set aside, "Content/Pack_TMP" is not. The last looks at the final
    // component at any depth, such as "Content/Data/.added.txt.tmp-1".
    return first == ".unfinished-install" || (first.size() > 4 && first.ends_with("_TMP")) ||
           (last.starts_with(".") && last.find(".tmp-") != std::string::npos);
}

std::vector<std::string> setAsideIn(const std::map<std::string, std::string>& tree)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree)
        if (isSetAside(name))
            names.push_back(name);
    return names;
}

std::map<std::string, std::string> installedIn(std::map<std::string, std::string> tree)
{
    std::erase_if(
        tree, [](const auto& entry) { return isSetAside(entry.first) || entry.first == "localOrvexCatalog.plist"; });
    return tree;
}

void expectOldOrNew(const std::map<std::string, std::string>& tree, const std::vector<std::string>& mayBeMissing)
{
    const std::map<std::string, std::string> before = installedBeforeTheArchive();
    const std::map<std::string, std::string> after = installedAfterTheArchive();
    const std::map<std::string, std::string> installed = installedIn(tree);
    const auto held = [](const std::map<std::string, std::string>& in, const std::string& name) {
        const auto found = in.find(name);
        return found == in.end() ? std::string("<nothing>") : found->second;
    };
    // The union of all three trees, so that a file missing from the install and a file that
    // belongs to neither state are both checked. Only the names matter here; insert keeps the
    // first value for a duplicate.
    std::map<std::string, std::string> names = before;
    names.insert(after.begin(), after.end());
    names.insert(installed.begin(), installed.end());
    for (const auto& [name, ignored] : names)
    {
        const std::string now = held(installed, name);
        if (now == "<nothing>" && std::find(mayBeMissing.begin(), mayBeMissing.end(), name) != mayBeMissing.end())
            continue;
        // An absent name reads as "<nothing>" on either side. added.txt may therefore be missing,
        // as it was before the archive, while a stray file fails because both states say
        // "<nothing>".
        EXPECT_TRUE(now == held(before, name) || now == held(after, name))
            << name << " holds " << now << ", neither what it held before nor what the archive brings";
    }
}

void killAnInstallAtEachCall(const KilledInstallRuns& runs)
{
    TempFolder rounds;
    // Each round works in its own copy, so what one kill leaves behind can't affect the next.
    const auto copyOfThePrepared = [&](int round) {
        const fs::path data = rounds.file("round-" + std::to_string(round));
        fs::copy(runs.prepared, data, fs::copy_options::recursive);
        return data;
    };
    const auto start = [&](const fs::path& data, const std::string& environment, int frames) {
        GameRun run = runs.game;
        run.dataDir = data.string();
        run.environment = environment;
        run.frames = frames;
        return run.run();
    };
    const auto downloadFolder = [](const fs::path& data) { return folderTree(data / "Library/Orvex"); };
    // GameRun puts the environment on the shell line as written, so the library's path needs its
    // own quotes.
    const std::string shim =
        "LD_PRELOAD=" + shellQuoted(runs.killAtCall) + " KILL_AT_CALL_FOLDER=/Library/Orvex KILL_AT_CALL_LOG=1";

    // A whole install, its calls counted.
    runs.failDownloads(false);
    fs::path data = copyOfThePrepared(0);
    // The runs that must see an install through get twice the frames.
    const CommandRun whole = start(data, shim, runs.game.frames * 2);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    int calls = 0;
    // Each logged call prints this marker once, and their number sets the range of the kill loop.
    for (size_t at = whole.output.find("kill-at-call: call "); at != std::string::npos;
         at = whole.output.find("kill-at-call: call ", at + 1))
        ++calls;
    EXPECT_EQ(installedIn(downloadFolder(data)), installedAfterTheArchive()) << whole.output;
    EXPECT_EQ(setAsideIn(downloadFolder(data)), std::vector<std::string>()) << whole.output;
    // The archive's three moves and the commit, at the least.
    ASSERT_GE(calls, 4) << whole.output;

    // With 5 calls counted, rounds 1 to 5 pass their own number as KILL_AT_CALL, and round 6
    // passes 5 again together with KILL_AFTER_CALL=1.
    for (int kill = 1; kill <= calls + 1; ++kill)
    {
        const bool afterTheLast = kill > calls;
        SCOPED_TRACE(afterTheLast ? "killed after the last call" : "killed at call " + std::to_string(kill));
        data = copyOfThePrepared(kill);
        // The previous round left the downloads failing, and there must be an archive to install
        // for the kill to be reached.
        runs.failDownloads(false);
        // Only the kill ends this run: its frames are a bound.
        const CommandRun killed = start(data,
                                        shim + " KILL_AT_CALL=" + std::to_string(afterTheLast ? calls : kill) +
                                            (afterTheLast ? " KILL_AFTER_CALL=1" : ""),
                                        runs.game.frames * 4);
        // Without the kill, the checks below would judge an ordinary run. The ASSERT macros return
        // from this function, so a failure here also skips the remaining rounds.
        ASSERT_NE(killed.output.find("kill-at-call: killing"), std::string::npos) << killed.output;
        EXPECT_NE(killed.exitCode, 0) << killed.output;
        expectOldOrNew(downloadFolder(data));

        runs.failDownloads(true);
        // Read before the start, so that the comparison sees only the requests made by the starts
        // that follow.
        const int asked = runs.downloadsAsked();
        const CommandRun failing = start(data, "", runs.game.frames);
        ASSERT_EQ(failing.exitCode, 0) << failing.output;
        EXPECT_GT(runs.downloadsAsked(), asked) << "the interrupted download is asked for again\n" << failing.output;
        // With the download failing, this start can't bring the archive's files again, so the tree
        // shows what it made of the interrupted install: rolled back, or kept when the last call
        // was already done.
        EXPECT_EQ(installedIn(downloadFolder(data)),
                  afterTheLast ? installedAfterTheArchive() : installedBeforeTheArchive())
            << failing.output;
        EXPECT_EQ(setAsideIn(downloadFolder(data)), std::vector<std::string>()) << failing.output;

        // Undone, the folder is where the whole install above started; the
        // finished one is installed over once more.
        if (!afterTheLast)
            continue;
        runs.failDownloads(false);
        const CommandRun succeeding = start(data, "", runs.game.frames * 2);
        ASSERT_EQ(succeeding.exitCode, 0) << succeeding.output;
        // The failing start has already asked at least once, so the count must now be at least two
        // above `asked`: from 3, at least 5.
        EXPECT_GT(runs.downloadsAsked(), asked + 1) << succeeding.output;
        EXPECT_EQ(installedIn(downloadFolder(data)), installedAfterTheArchive()) << succeeding.output;
        EXPECT_EQ(setAsideIn(downloadFolder(data)), std::vector<std::string>()) << succeeding.output;
    }
}

} // namespace Kestovar::Testing
