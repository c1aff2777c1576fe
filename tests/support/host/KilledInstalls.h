#pragma once

// What the tests of an archive install across kills share, the library's and
// both games' programs': the download folder before the install, the archive
// it installs and the folder after it; what of a folder an install sets
// aside while it runs; and, for a game program, its download killed at each
// rename and link of the install with the two starts after each kill.

#include "support/host/GameRun.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing
{

// The download folder an install starts from, by relative path in
// folderTree's form: an installed file the archive replaces, one where it
// brings a folder, and one it leaves.
std::map<std::string, std::string> installedBeforeTheArchive();
// The archive's files, merged into the download folder: one new, a folder
// over an installed file, and a newer version of an installed file.
std::vector<std::pair<std::string, std::string>> theArchivesMembers();
// The download folder once the archive is installed.
std::map<std::string, std::string> installedAfterTheArchive();

// Whether a name of a download folder's tree is one an install or a download
// sets aside while it runs: the unpacked folder ("*_TMP"), the install's
// plan and set-aside copies (".unfinished-install"), a download's hidden
// body (".NAME.tmp-...").
bool isSetAside(const std::string& name);
// The names of `tree` that are set aside.
std::vector<std::string> setAsideIn(const std::map<std::string, std::string>& tree);
// `tree` without what is set aside and without the saved catalog: what is
// installed.
std::map<std::string, std::string> installedIn(std::map<std::string, std::string> tree);

// Checks (as test failures) that each installed name of `tree` holds what it
// held before the archive or what the archive brings, whole: never
// something else, and never nothing where both have something, unless the
// name is in `mayBeMissing`.
void expectOldOrNew(const std::map<std::string, std::string>& tree, const std::vector<std::string>& mayBeMissing = {});

// A game program whose service lists the archive above: one start installs
// it whole, counting the renames and links of its install (the kill-at-call
// library); then the install is killed before each of them and after the
// last, each kill followed by a start whose download fails, and the last by
// one whose download succeeds too (after an undone install the folder is as
// the whole install found it).
struct KilledInstallRuns
{
    // The program's run (program, arguments, frames enough for the catalog
    // and a download; a start that installs gets twice as many); its data
    // folder and environment are set for each start.
    GameRun game;
    // A data folder after a first start, with the service's settings, the
    // check due and installedBeforeTheArchive() in Library/Orvex; each kill
    // starts from a copy of it.
    std::filesystem::path prepared;
    // The kill-at-call library.
    std::string killAtCall;
    // Has the service fail its downloads (true) or answer with the archive.
    std::function<void(bool fail)> failDownloads;
    // How many downloads the service has been asked for so far.
    std::function<int()> downloadsAsked;
};

// After each kill, every installed file holds its bytes from before or from
// the archive; after the start whose download fails, the folder is as
// before (killed after the install's commit: as after), the download having
// been asked for again; after the one whose download succeeds, as after; and
// nothing set aside is left after a start.
void killAnInstallAtEachCall(const KilledInstallRuns& runs);

} // namespace Kestovar::Testing
