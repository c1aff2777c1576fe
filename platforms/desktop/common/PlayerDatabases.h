#pragma once

// The player's progress databases: the main game's under database key 0 and
// the sibling game's under key 1000, each a file in the user's Library folder
// with a shipped copy in the content folder. This opens them, copies the
// shipped copy into place, brings an older player file up to the shipped
// version one step at a time, and resets a file to the shipped state.
//
// The player's file is never written in place by an upgrade or a reset:
// - an upgrade step runs on a copy ("<file>.upgrade") that replaces the
//   player's file by a rename only when every statement of the step went
//   through; a failed step leaves the player's file as it was, at the old
//   version, and the step is tried again at the next start;
// - a player file that cannot be read, fails SQLite's quick check (damaged
//   pages) or has no version row, is moved aside ("<file>.unreadable-<time>",
//   kept, never deleted) before the shipped copy takes its place; the shell
//   tells the player once (takeFilesSetAside);
// - a player file that the start will not open at all (a link, a named pipe,
//   a folder, a file it may not read), or one with such a thing at a side
//   file's name ("-journal", "-wal", "-shm"), is left as it is and never
//   replaced: the programs stop at their start with one line naming it
//   (playerFileUsable);
// - a shipped copy that is missing or has no version replaces nothing;
// - copies of a shipped file arrive under a temporary name and are renamed
//   into place, so a kill at any moment leaves a readable file.
//
// Update scripts ("db_update_<u>_<u+1>_lite.sql") and archive descriptions
// ("orvex_update_<u>_<u+1>_lite.xml") of a step are read from the shipped
// content's "Data/UpdateScripts" ("Zorrit/Data/UpdateScripts" for the
// sibling game) only: downloaded files never run against the player's data.
//
// The sibling game's own program follows its own rules (useSiblingRules):
// - its steps are "update_db_lite_<u>_<u+1>.sql" and
//   "orvex_update_lite_<u>_<u+1>.xml" in "Zorrit/Data/UpdateScripts";
// - every step up to the shipped version runs at one start, each on its own
//   work copy renamed into place, so a failed step leaves the player's file
//   at the last version that went through;
// - a failing statement stops its script, unless it is a schema statement
//   ("ALTER" or "CREATE") failing with SQLite's generic error, which is
//   passed over; the first other failure is reported once (message 513,
//   "update_script") and ends the upgrade;
// - a missing script ends the upgrade at its version.

#include <string>
#include <vector>

namespace Kestovar::Desktop
{

// Receives the script runner's callbacks for one step: counts the failing
// statements that matter, reports each to analytics.
class OndrelDatabaseCallbackClass
{
public:
    void databaseCompletedCallback(void* parameters);
    void databaseErrorCallback(void* parameters);

    int mErrorCount = 0;
    // The sibling program's classification and report.
    bool mSiblingRules = false;
};

class PlayerDatabases
{
public:
    static constexpr int kMainKey = 0;
    static constexpr int kSiblingKey = 1000;
    // The player files' names in the Library folder.
    static constexpr const char* kMainFile = "ondrel-Lite.db";
    static constexpr const char* kSiblingFile = "zorrit-Lite.db";

    // `contentBasePath`: the shipped content folder (where the update scripts
    // live); `userStoreBasePath`: the Library folder. `builtContentFolder`,
    // when not empty, holds shipped content made at build time and is looked
    // in after the content folder.
    PlayerDatabases(std::string contentBasePath, std::string userStoreBasePath, std::string builtContentFolder = {});

    // The shipped file at a content path ("/Data/ondrel-Lite.db"): in the
    // content folder, else in the built content folder when it is there.
    std::string shippedFile(const std::string& contentPath) const;

    // Closes key 0 and opens the main player file under it, then the same for
    // key 1000 and the sibling file.
    void openUserDatabases(const std::string& mainUserPath, const std::string& siblingUserPath);

    // Steps from the player file to the shipped file: shipped minus player
    // version, or 1 when either has no version.
    int getDatabaseUpdateSteps(const std::string& userPath, const std::string& shippedPath, int key);

    // Copies the shipped file into place when the player has none, replaces
    // an unversioned player file, or runs one version step.
    void updateDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key);

    // Starts again from the shipped file, leaving the key open on the fresh
    // copy. A missing or unversioned shipped file leaves the player's file.
    void resetDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key);

    // Whether the player's file at `path` can be opened: true when it is a
    // regular file that opens, or when there is none yet; false, with the
    // reason naming the file, for anything else (a link, which the database
    // layer never follows, a named pipe, a folder, a file it may not read).
    // The same holds for SQLite's side files beside it ("-journal", "-wal",
    // "-shm"): each is missing or a regular file that opens; `sideFile`, when
    // given, tells whether the refusal is of one of them.
    static bool playerFileUsable(const std::string& path, std::string& reason, bool* sideFile = nullptr);

    // The 'DatabaseVersion' row of a file, opened and closed under `key`; -1
    // when the file cannot be opened, fails the quick check or has no such
    // row.
    static int readVersion(const std::string& path, int key);

    // Follow the sibling program's rules (above) from now on.
    void useSiblingRules() { mSiblingRules = true; }

    // The player files moved aside since the last call (where they are now),
    // so the player is told once.
    std::vector<std::string> takeFilesSetAside();

    // Paths of one step's files.
    std::string updateScriptPath(int key, int fromVersion) const;
    std::string archiveDescriptionPath(int key, int fromVersion) const;

    // The work copy of an upgrade beside the player's file.
    static std::string upgradeCopyPath(const std::string& userPath);

private:
    bool copyShipped(const std::string& shippedPath, const std::string& userPath);
    // True when the step went through and its copy replaced the player's file.
    bool runStep(const std::string& userPath, int key, int fromVersion);
    void moveAside(const std::string& userPath);

    std::string mContentBasePath;
    std::string mUserStoreBasePath;
    std::string mBuiltContentFolder;
    std::vector<std::string> mFilesSetAside;
    bool mSiblingRules = false;
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
