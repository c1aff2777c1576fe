/*
 * Decides what happens to a player's database file by comparing its version with that of the
 * shipped copy, and carries that out. updateDatabaseAt reads both versions with readVersion, then
 * copies the shipped file, runs upgrade steps, sets the player's file aside or leaves it alone. A
 * step runs its script on a work copy, and the script runner reports to an
 * OndrelDatabaseCallbackClass whose error count decides whether the copy replaces the player's
 * file. These calls borrow the database key and close it again, so openUserDatabases belongs after
 * them; a reset leaves its key open.
 */
#include "PlayerDatabases.h"

#include "AtomicFile.h"

#include "Containers/MemberCallback.h"
#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "IO/ZipUtilities.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Utilities/Logger.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Kestovar::Desktop
{

using namespace Kestovar;
namespace fs = std::filesystem;

namespace
{

constexpr const char* kChannel = "Shell";
constexpr const char* kSettingsTable = "Settings";
constexpr const char* kValueColumn = "Value";
// readVersion binds kVersionName to the placeholder. Its log line spells the finished condition
// out by hand, so a change here needs one there too.
constexpr const char* kVersionWhere = "Name=?";
constexpr const char* kVersionName = "DatabaseVersion";

// The error code overload turns a failed look-up into false instead of an exception. A folder
// counts as no file, while a link to a regular file counts as one.
bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// SQLite's side files of a database file; with no connection open they are
// left-overs of a crash and must not meet a different file of that name.
void removeSideFiles(const std::string& path)
{
    std::error_code ec;
    // The results are ignored because a side file that is not there is the usual case.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        fs::remove(path + suffix, ec);
}

void removeWithSideFiles(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    removeSideFiles(path);
}

// The errors an update script may meet when it runs a second time: the
// column or table it adds is already there.
bool alreadyThere(const std::string& message)
{
    // SQLite gives the same generic code for a syntax error, a missing table and a duplicate
    // column, so just the message text tells them apart.
    return message.find("duplicate column name") != std::string::npos ||
           message.find("already exists") != std::string::npos;
}

// SQLite's quick check of the database open under the key: false, with its
// first complaint, when a page or an index is damaged.
bool pagesCheckOut(int key, std::string& complaint)
{
    DatabaseIterator row(key, "PRAGMA quick_check");
    // A sound database answers with the single row "ok". No row at all means the statement itself
    // failed, which readVersion treats like damage.
    if (!row.next())
    {
        complaint = "the check could not run";
        return false;
    }
    complaint = row.getStringAtIndex(0);
    return complaint == "ok";
}

} // namespace

// Overwrites the -1 that runStep put in mErrorCount, so afterwards 0 means a completed script
// without counted errors, and a negative value means that this was not called.
void OndrelDatabaseCallbackClass::databaseCompletedCallback(void* parameters)
{
    const auto* record = static_cast<const SQLScriptCompletedParameters*>(parameters);
    mErrorCount = record->errorCount;
}

// Answers the runner through the record it was given: `expected` marks a failure as harmless and
// `continueScript` says whether the statements after it still run. Both rule sets must set
// `continueScript` on each path.
void OndrelDatabaseCallbackClass::databaseErrorCallback(void* parameters)
{
    auto* error = static_cast<SQLScriptErrorParameters*>(parameters);
    // The search is case-sensitive and looks through the whole statement, so an "alter table" in
    // small letters is not taken for a schema statement. Update scripts have to write these words
    // in capitals.
    const bool schemaStatement =
        error->statement.find("ALTER") != std::string::npos || error->statement.find("CREATE") != std::string::npos;
    if (mSiblingRules)
    {
        // A schema statement meeting the generic error is passed over and the
        // script goes on; any other failure stops the script and is reported.
        if (error->errorCode == SQLITE_ERROR && schemaStatement)
        {
            error->expected = true;
            error->continueScript = true;
            return;
        }
        Logger::printf("ZQJ", Logger::Debug, "Update Script Error -> code: [%i] -> query: [%s] -> desc: [%s] \n",
                       error->errorCode, error->statement.c_str(), error->message.c_str());
        Message analytics(16, 513);
        analytics.mProperties.setValueForKey("Event", Property("game_action"));
        analytics.mProperties.setValueForKey("context", Property("update_script"));
        analytics.mProperties.setValueForKey("action", Property("error"));
        analytics.mProperties.setValueForKey("message", Property(error->message));
        BroadcastManager::getInstancePtr()->messageTx(analytics);
        error->continueScript = false;
        return;
    }
    // The main game's rules are narrower than the sibling's. Adding a column that exists fails
    // with "duplicate column name" and is passed over; the same ALTER on a table that does not
    // exist fails with "no such table" and is reported.
    if (error->errorCode == SQLITE_ERROR && schemaStatement && alreadyThere(error->message))
    {
        error->expected = true;
    }
    if (!error->expected)
    {
        Logger::printf("ZQJ", Logger::Debug, "Update Script Error -> code: [%i] -> query: [%s] -> desc: [%s] \n",
                       error->errorCode, error->statement.c_str(), error->message.c_str());
        Message analytics(16, 11);
        analytics.mProperties.setValueForKey("Event", Property("MiscEvent"));
        analytics.mProperties.setValueForKey("Error", Property("UpdateScript"));
        analytics.mProperties.setValueForKey("ErrorCode", Property(error->errorCode));
        analytics.mProperties.setValueForKey("Query", Property(error->statement));
        analytics.mProperties.setValueForKey("ErrorDescription", Property(error->message));
        BroadcastManager::getInstancePtr()->messageTx(analytics);
    }
    // The main game's script runs to its end even after a real failure, so one run reports each
    // failing statement. Going on does not save the step: runStep throws the work copy away unless
    // the count is 0.
    error->continueScript = true;
}

PlayerDatabases::PlayerDatabases(std::string contentBasePath, std::string userStoreBasePath,
                                 std::string builtContentFolder)
    : mContentBasePath(std::move(contentBasePath)), mUserStoreBasePath(std::move(userStoreBasePath)),
      mBuiltContentFolder(std::move(builtContentFolder))
{
}

// The content folder wins when both places have the file. When neither has it, the path in the
// content folder comes back, so callers still have to check that it exists. Paths are joined as
// they are, so `contentPath` must begin with a slash.
std::string PlayerDatabases::shippedFile(const std::string& contentPath) const
{
    const std::string primary = mContentBasePath + contentPath;
    if (!mBuiltContentFolder.empty() && !fileExists(primary) && fileExists(mBuiltContentFolder + contentPath))
        return mBuiltContentFolder + contentPath;
    return primary;
}

// Folds every failure into -1, which callers test with `< 0`. The key is closed again after a
// successful read, so a connection that is to stay open under it must be opened afterwards.
int PlayerDatabases::readVersion(const std::string& path, int key)
{
    if (!fileExists(path) || !DatabaseManager::openDatabase(path, key))
        return -1;
    std::string complaint;
    // Checked before the version is read, because a damaged file can still yield its version row
    // and would then be upgraded as if it were whole.
    if (!pagesCheckOut(key, complaint))
    {
        Logger::printf(kChannel, Logger::Error, "database %s is damaged: %s\n", path.c_str(), complaint.c_str());
        DatabaseManager::closeDatabase(key);
        return -1;
    }
    Logger::printf(kChannel, Logger::Debug, "select %s, where %s\n", kValueColumn, "Name='DatabaseVersion'");
    int version = -1;
    {
        DatabaseIterator row(key, kValueColumn, kSettingsTable, kVersionWhere, SQLParams{SQLValue(kVersionName)});
        if (row.next())
        {
            version = row.getIntAtIndex(0);
            Logger::printf(kChannel, Logger::Debug, "new val %i\n", version);
        }
    }
    DatabaseManager::closeDatabase(key);
    return version;
}

void PlayerDatabases::openUserDatabases(const std::string& mainUserPath, const std::string& siblingUserPath)
{
    const std::pair<int, const std::string*> files[] = {{kMainKey, &mainUserPath}, {kSiblingKey, &siblingUserPath}};
    for (const auto& [key, path] : files)
    {
        // Closing comes before the look for the file, so a missing file leaves the key closed
        // instead of still serving the database opened earlier.
        DatabaseManager::closeDatabase(key);
        if (!fileExists(*path))
        {
            Logger::printf(kChannel, Logger::Warn, "no player database at %s yet\n", path->c_str());
            continue;
        }
        DatabaseManager::openDatabase(*path, key);
    }
}

// Both files can be read under one key because readVersion closes it in between. Player version 3
// and shipped version 5 give 2; a player file newer than the shipped one gives a negative number,
// for which updateDatabaseAt does nothing.
int PlayerDatabases::getDatabaseUpdateSteps(const std::string& userPath, const std::string& shippedPath, int key)
{
    const int user = readVersion(userPath, key);
    const int shipped = readVersion(shippedPath, key);
    if (user < 0 || shipped < 0)
        return 1;
    return shipped - user;
}

// For version 4 the main key gives "/Data/UpdateScripts/db_update_4_5_lite.sql" and the sibling
// key the same below "/Zorrit". Under the sibling rules the key plays no part, and the name
// becomes "update_db_lite_4_5.sql".
std::string PlayerDatabases::updateScriptPath(int key, int fromVersion) const
{
    if (mSiblingRules)
        return shippedFile("/Zorrit/Data/UpdateScripts/update_db_lite_" + std::to_string(fromVersion) + "_" +
                           std::to_string(fromVersion + 1) + ".sql");
    return shippedFile(std::string(key == kSiblingKey ? "/Zorrit" : "") + "/Data/UpdateScripts/db_update_" +
                       std::to_string(fromVersion) + "_" + std::to_string(fromVersion + 1) + "_lite.sql");
}

std::string PlayerDatabases::archiveDescriptionPath(int key, int fromVersion) const
{
    if (mSiblingRules)
        return shippedFile("/Zorrit/Data/UpdateScripts/orvex_update_lite_" + std::to_string(fromVersion) + "_" +
                           std::to_string(fromVersion + 1) + ".xml");
    return shippedFile(std::string(key == kSiblingKey ? "/Zorrit" : "") + "/Data/UpdateScripts/orvex_update_" +
                       std::to_string(fromVersion) + "_" + std::to_string(fromVersion + 1) + "_lite.xml");
}

std::string PlayerDatabases::upgradeCopyPath(const std::string& userPath)
{
    return userPath + ".upgrade";
}

// The key of `userPath` must be closed by now. The old side files go first, so that a kill between
// the two actions cannot leave the new file beside an old journal, which SQLite would roll back
// into it.
bool PlayerDatabases::copyShipped(const std::string& shippedPath, const std::string& userPath)
{
    std::string error;
    removeSideFiles(userPath);
    if (!Kestovar::Host::copyFileAtomically(shippedPath, userPath, error))
    {
        std::fprintf(stderr, "ERROR!  could not copy bundle database to user folder! {%s}\n", error.c_str());
        return false;
    }
    return true;
}

void PlayerDatabases::moveAside(const std::string& userPath)
{
    std::string aside = userPath + ".unreadable-" + Kestovar::Host::setAsideStamp();
    // A second file set aside under the same stamp gets "-2" at its end, the next "-3", so an
    // earlier one is not overwritten.
    for (int n = 2; fs::exists(aside); ++n)
        aside = userPath + ".unreadable-" + Kestovar::Host::setAsideStamp() + "-" + std::to_string(n);
    std::string error;
    // On failure the file stays where it was and is not recorded; updateDatabaseAt sees it still
    // there and copies nothing over it.
    if (!Kestovar::Host::replaceFile(userPath, aside, error))
    {
        std::fprintf(stderr, "ERROR!  could not move the unreadable database aside: %s\n", error.c_str());
        return;
    }
    std::error_code ec;
    // The journal may hold the pages needed to bring the database back to a consistent state.
    // SQLite finds it by name, so it must carry the new name of its database plus "-journal".
    if (fs::exists(userPath + "-journal", ec) &&
        !Kestovar::Host::replaceFile(userPath + "-journal", aside + "-journal", error))
        std::fprintf(stderr, "ERROR!  could not move the unreadable database's journal aside: %s\n", error.c_str());
    removeSideFiles(userPath);
    Logger::printf(kChannel, Logger::Error, "player database %s could not be read; kept as %s\n", userPath.c_str(),
                   aside.c_str());
    mFilesSetAside.push_back(aside);
}

std::vector<std::string> PlayerDatabases::takeFilesSetAside()
{
    // Hands the list over and leaves an empty one, so a second call reports nothing twice.
    return std::exchange(mFilesSetAside, {});
}

// Takes the file from `fromVersion` to the next version: copy, open, run the script, close, then
// rename. Failures up to the close touch just the work copy, so the caller can stop there and keep
// a usable file.
bool PlayerDatabases::runStep(const std::string& userPath, int key, int fromVersion)
{
    const std::string work = upgradeCopyPath(userPath);
    // An interrupted run can leave a work copy and its journal; that journal would otherwise be
    // applied to the fresh copy.
    removeWithSideFiles(work);
    std::string error;
    if (!Kestovar::Host::copyFileAtomically(userPath, work, error))
    {
        std::fprintf(stderr, "ERROR!  could not copy the player database for its upgrade: %s\n", error.c_str());
        return false;
    }
    if (!DatabaseManager::openDatabase(work, key))
    {
        // The player's file was readable a moment ago: keep it and try the
        // step again at the next start.
        removeWithSideFiles(work);
        return false;
    }

    OndrelDatabaseCallbackClass counter;
    counter.mSiblingRules = mSiblingRules;
    counter.mErrorCount = -1; // stays negative when the runner never completes
    const std::string script = updateScriptPath(key, fromVersion);
    Logger::printf(kChannel, Logger::Debug, "attempting to run update script: %s\n", script.c_str());
    // The callbacks hold a plain pointer to `counter`, which lives on this stack, and its count is
    // read below. The script therefore has to be finished when runSQL returns.
    DatabaseManager::runSQL(key, script,
                            SharedPtr<Callback>(new MemberCallback<OndrelDatabaseCallbackClass>(
                                &counter, &OndrelDatabaseCallbackClass::databaseCompletedCallback)),
                            SharedPtr<Callback>(new MemberCallback<OndrelDatabaseCallbackClass>(
                                &counter, &OndrelDatabaseCallbackClass::databaseErrorCallback)));

    const std::string description = archiveDescriptionPath(key, fromVersion);
    // The description is optional: a step without one just runs its script.
    if (fileExists(description))
        ZipUtilities::LoadArchiveDescription(description, mUserStoreBasePath + "/Orvex/Content", false);

    // Closed before the rename, so that SQLite has finished with the file and no connection goes
    // on writing to it under its new name.
    DatabaseManager::closeDatabase(key);
    // Not equal to 0 covers both counted errors and the -1 of a script that never completed, such
    // as one that could not be read.
    if (counter.mErrorCount != 0)
    {
        Logger::printf(kChannel, Logger::Error, "update of %s from version %d failed; it stays at version %d\n",
                       userPath.c_str(), fromVersion, fromVersion);
        removeWithSideFiles(work);
        return false;
    }
    // A journal of the old file must not be found beside the upgraded one that takes its name.
    removeSideFiles(userPath);
    if (!Kestovar::Host::replaceFile(work, userPath, error))
    {
        std::fprintf(stderr, "ERROR!  could not put the upgraded database in place: %s\n", error.c_str());
        removeWithSideFiles(work);
        return false;
    }
    return true;
}

bool PlayerDatabases::playerFileUsable(const std::string& path, std::string& reason, bool* sideFile)
{
    // SQLite opens its side files by name once the first statement runs: a
    // named pipe there would hold that open for good, and anything else
    // that is no file of its own would be taken for a journal, or removed.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    {
        bool missing = false;
        // The file is opened just to learn whether it can be, and closed at once. The empty suffix
        // tests the database itself first; a missing file passes, since a new player has none.
        const int fd = Kestovar::Host::openFileForReading(path + suffix, reason, {.followLinks = false}, &missing);
        if (fd < 0 && !missing)
        {
            if (sideFile)
                *sideFile = *suffix != '\0';
            return false;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // A missing file may have left a message here, and a true answer comes without a reason.
    reason.clear();
    return true;
}

void PlayerDatabases::updateDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key)
{
    // A run killed while writing the player's file leaves its copy behind.
    Kestovar::Host::removeLeftoverTemporaries(userPath);
    Kestovar::Host::removeLeftoverTemporaries(upgradeCopyPath(userPath));
    // What cannot be opened at all is not a damaged database: it may be the
    // player's progress kept elsewhere. It stays, and nothing takes its place.
    std::string refusal;
    if (!playerFileUsable(userPath, refusal))
    {
        Logger::printf(kChannel, Logger::Error, "player database left as it is: %s\n", refusal.c_str());
        return;
    }
    if (!fileExists(userPath))
    {
        // The copy already has the shipped version, so no step follows.
        copyShipped(shippedPath, userPath);
        return;
    }
    const int user = readVersion(userPath, key);
    const int shipped = readVersion(shippedPath, key);
    if (user >= 0 && shipped >= 0)
    {
        if (!mSiblingRules)
        {
            // One step per start, however far behind the file is: from 3 to a shipped 5, this
            // start reaches 4 and the next one 5. A player's file newer than the shipped one is
            // kept.
            if (shipped > user)
                runStep(userPath, key, user);
            return;
        }
        // From 3 to 5 this runs steps 3 and 4. Versions are counted here and not read again, so
        // each script must raise the DatabaseVersion row itself, or the next start repeats its
        // step.
        for (int version = user; version < shipped; ++version)
        {
            if (!runStep(userPath, key, version))
                break;
        }
        return;
    }
    // Tested before the player's file is moved, so when neither file can be read the player keeps
    // the one there is.
    if (shipped < 0)
    {
        std::fprintf(stderr, "ERROR!  shipped database %s cannot be read; the player's database is kept\n",
                     shippedPath.c_str());
        return;
    }
    moveAside(userPath);
    // If the move failed the file is still in place, and copying would destroy it.
    if (!fileExists(userPath))
        copyShipped(shippedPath, userPath);
}

void PlayerDatabases::resetDatabaseAt(const std::string& userPath, const std::string& shippedPath, int key)
{
    // The file is about to be replaced, and readVersion needs the key for the shipped copy.
    DatabaseManager::closeDatabase(key);
    if (readVersion(shippedPath, key) < 0)
    {
        std::fprintf(stderr, "ERROR!  shipped database %s cannot be read; the player's database is kept\n",
                     shippedPath.c_str());
    }
    else
    {
        copyShipped(shippedPath, userPath);
    }
    // Opens whatever is there now: the fresh copy, or the old file when the reset was refused or
    // the copy failed. With no file the key stays closed.
    if (fileExists(userPath))
        DatabaseManager::openDatabase(userPath, key);
}

} // namespace Kestovar::Desktop
