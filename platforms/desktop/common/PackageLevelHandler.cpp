/*
 * Keeps packs and levels with their like counts in a SQLite file, behind one shared instance
 * created on first use. JSON records from the network are flattened to text and written by the
 * save methods; the lookups then find a pack by id or name and a level by part of its caption.
 * Every statement goes through a small wrapper that tolerates a closed database, so a store that
 * could not be opened finds nothing and saves nothing. The documents folder has to be set before
 * the first use, since the file path is fixed when the instance is built.
 */
#include "PackageLevelHandler.h"

#include "AtomicFile.h"

#include "Utilities/Logger.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace Ondrel
{

using Kestovar::Logger;

namespace
{

constexpr const char* kLikesChannel = "Likes";

// Neither table has a unique key, so SQLite accepts repeated ids. Keeping one row per level rests
// on the lookup in saveLevel.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS LevelPackage (packageId TEXT, packageName TEXT);"
                                "CREATE TABLE IF NOT EXISTS Level (levelId TEXT, levelName TEXT, packageId TEXT,"
                                " numberOfLikes TEXT, userLikes TEXT);";

// Guards the folder and the instance pointer, not the work done on the instance once it has been
// handed out.
std::mutex gInstanceLock;
std::string gDocumentsFolder;
std::unique_ptr<PackageLevelHandler> gInstance;

// One prepared statement with its values bound in order.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql, std::initializer_list<std::string> values)
    {
        if (!db || sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr) != SQLITE_OK)
        {
            mStatement = nullptr;
            return;
        }
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy each text, which is
        // needed because the list's strings can be gone before the statement is stepped.
        int index = 1;
        for (const std::string& value : values)
            sqlite3_bind_text(mStatement, index++, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // Finalizing null does nothing, so a statement that failed to prepare needs no special case.
    // Statements must end before their connection, as sqlite3_close refuses to close while one is
    // still open.
    ~Statement() { sqlite3_finalize(mStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return mStatement != nullptr; }
    int step() { return mStatement ? sqlite3_step(mStatement) : SQLITE_ERROR; }
    // Valid only after step() returned SQLITE_ROW. An SQL NULL reads as empty text.
    std::string column(int index) const
    {
        const unsigned char* text = sqlite3_column_text(mStatement, index);
        return text ? reinterpret_cast<const char*>(text) : std::string();
    }

private:
    sqlite3_stmt* mStatement = nullptr;
};

} // namespace

PackageLevelHandler::PackageLevelHandler(const std::string& file)
{
    // SQLite opens the file itself and would wait on a named pipe: only a
    // regular file, or none yet, is handed to it.
    std::string refusal;
    bool missing = false;
    const int fd =
        file.empty() ? -1 : Kestovar::Host::openFileForReading(file, refusal, {.followLinks = false}, &missing);
    // The probe's descriptor is closed before SQLite opens the file: on POSIX, closing any
    // descriptor of a file drops the locks the process holds on it.
    if (fd >= 0)
        ::close(fd);
    else if (!file.empty() && !missing)
    {
        Logger::printf(kLikesChannel, Logger::Error, "the likes store is not opened: %s\n", refusal.c_str());
        return;
    }
    sqlite3* db = nullptr;
    char* error = nullptr;
    // The tests run in order, so an empty path never reaches SQLite and the schema is only run on
    // an open connection. IF NOT EXISTS lets the same schema run on every start and leaves
    // existing rows alone.
    if (file.empty() ||
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK)
    {
        // The message is built before the close because sqlite3_errmsg reads from the connection.
        // A failed open usually still returns a handle that must be closed; freeing or closing
        // null does nothing. mDb is left unset here, which marks the store as closed.
        Logger::printf(kLikesChannel, Logger::Error, "Unresolved error %s, %s\n",
                       file.empty() ? "no store file" : file.c_str(),
                       error ? error : (db ? sqlite3_errmsg(db) : "cannot open"));
        sqlite3_free(error);
        sqlite3_close(db);
        return;
    }
    mDb = db;
}

PackageLevelHandler::~PackageLevelHandler()
{
    sqlite3_close(mDb);
}

void PackageLevelHandler::setDocumentsFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gInstanceLock);
    gDocumentsFolder = folder;
}

// With no folder set, the instance is built on an empty path and stays closed, and setting the
// folder later does not reopen it. Only releaseInstance followed by another call builds a new one.
PackageLevelHandler& PackageLevelHandler::getInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceLock);
    if (!gInstance)
    {
        std::string file;
        if (!gDocumentsFolder.empty())
        {
            std::error_code ec;
            // The error code keeps a failure from throwing; a folder that could not be made shows
            // up as a failed open instead.
            std::filesystem::create_directories(gDocumentsFolder, ec);
            file = (std::filesystem::path(gDocumentsFolder) / FILE_NAME).string();
        }
        gInstance = std::make_unique<PackageLevelHandler>(file);
    }
    return *gInstance;
}

// Destroys the instance and closes its database, so references obtained from getInstance must not
// be used afterwards. The folder is kept, and the next getInstance opens the store again.
void PackageLevelHandler::releaseInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceLock);
    gInstance.reset();
}

// Booleans become "1" or "0", the form resetUserLikes compares with. Null, arrays and objects give
// empty text.
std::string PackageLevelHandler::text(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        // Whole floats are written without a fraction, so 12.0 is stored as "12" while 1.5 stays
        // "1.5". Below 1e15 the value fits a long long and converts exactly; larger ones keep the
        // JSON form.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return std::to_string(static_cast<long long>(number));
        return value.dump();
    }
    return {};
}

namespace
{

std::string field(const nlohmann::json& record, const char* key)
{
    // Checking the type and key first matters because a const JSON value must not be indexed by a
    // missing key. A record that is null or no object therefore yields empty text.
    return record.is_object() && record.contains(key) ? PackageLevelHandler::text(record[key]) : std::string();
}

} // namespace

// Succeeds only when the first step finishes the statement, so it suits statements that return no
// rows. The failure text is used as a format and must hold exactly one %s for the SQLite message;
// null keeps a failure silent.
bool PackageLevelHandler::execute(const char* sql, std::initializer_list<std::string> values, const char* failure) const
{
    Statement statement(mDb, sql, values);
    if (statement.ok() && statement.step() == SQLITE_DONE)
        return true;
    if (failure)
        Logger::printf(kLikesChannel, Logger::Error, failure, sqlite3_errmsg(mDb));
    return false;
}

void PackageLevelHandler::saveLevelPackages(const nlohmann::json& albums)
{
    // An empty list returns before the delete, so the packs already stored survive it;
    // clearLevelPackages is the way to empty the table.
    if (!mDb || !albums.is_array() || albums.empty())
        return;
    // The delete and the inserts share one transaction, so other connections see the old list or
    // the new one, and the file is synced once rather than per row.
    sqlite3_exec(mDb, "BEGIN", nullptr, nullptr, nullptr);
    execute("DELETE FROM LevelPackage", {}, "Error deleting - error:%s\n");
    for (const nlohmann::json& album : albums)
    {
        const std::string id = field(album, "object_id");
        const std::string name = field(album, "name");
        Logger::printf(kLikesChannel, Logger::Debug, "SAVE LevelPack ID: %s\n", id.c_str());
        Logger::printf(kLikesChannel, Logger::Debug, "SAVE LevelPack NAME: %s\n", name.c_str());
        execute("INSERT INTO LevelPackage (packageId, packageName) VALUES (?, ?)", {id, name}, nullptr);
    }
    sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr);
}

void PackageLevelHandler::clearLevelPackages()
{
    if (mDb)
        execute("DELETE FROM LevelPackage", {}, "Error deleting - error:%s\n");
}

void PackageLevelHandler::saveLevel(const nlohmann::json& photo)
{
    if (!mDb || !photo.is_object())
        return;
    const std::string id = field(photo, "object_id");
    // Without "like_info" this is JSON null, from which field reads empty text for both counts.
    const nlohmann::json likeInfo = photo.contains("like_info") ? photo["like_info"] : nlohmann::json();
    // A known level gets only its like values refreshed; its name and pack stay as first saved.
    if (existLevelIDWithLevelId(id))
    {
        updateLevelInfo(likeInfo, id);
        return;
    }
    const std::string name = field(photo, "caption");
    const std::string pack = field(photo, "album_object_id");
    const std::string count = field(likeInfo, "like_count");
    const std::string likes = field(likeInfo, "user_likes");
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE Level ID: %s\n", id.c_str());
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE Level NAME: %s\n", name.c_str());
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE Pack ID: %s\n", pack.c_str());
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE Number of Likes: %s\n", count.c_str());
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE User Likes: %s\n", likes.c_str());
    execute("INSERT INTO Level (levelId, levelName, packageId, numberOfLikes, userLikes) VALUES (?, ?, ?, ?, ?)",
            {id, name, pack, count, likes}, nullptr);
}

void PackageLevelHandler::updateLevelInfo(const nlohmann::json& likeInfo, const std::string& levelId)
{
    if (!mDb)
        return;
    const std::string count = field(likeInfo, "like_count");
    const std::string likes = field(likeInfo, "user_likes");
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE Level ID: %s\n", levelId.c_str());
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE Number of Likes: %s\n", count.c_str());
    Logger::printf(kLikesChannel, Logger::Debug, "SAVE User Likes: %s\n", likes.c_str());
    // Values are bound in the order of the question marks, so the id comes last. An id that
    // matches no row changes nothing and still counts as success.
    execute("UPDATE Level SET numberOfLikes = ?, userLikes = ? WHERE levelId = ?", {count, likes, levelId},
            "Error deleting - error:%s\n");
}

void PackageLevelHandler::resetUserLikes()
{
    if (mDb)
        execute("UPDATE Level SET userLikes = '0' WHERE userLikes <> '0'", {}, "Error deleting - error:%s\n");
}

std::optional<std::string> PackageLevelHandler::getLevelPackageIDWithIdOrName(const std::string& idOrName) const
{
    // ?1 appears twice but takes one bound value. lower() folds ASCII letters only by default, so
    // other letters must match in case. The ordering makes the pick repeatable when several packs
    // match, and it compares text: "10" comes before "9".
    Statement statement(mDb,
                        "SELECT packageId FROM LevelPackage WHERE packageId = ?1 OR lower(packageName) = lower(?1)"
                        " ORDER BY packageId LIMIT 1",
                        {idOrName});
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    const std::string id = statement.column(0);
    Logger::printf(kLikesChannel, Logger::Debug, "packageID: %s\n", id.c_str());
    return id;
}

bool PackageLevelHandler::existLevelsWithLevelPackageId(const std::string& packageId) const
{
    Statement statement(mDb, "SELECT 1 FROM Level WHERE packageId = ? LIMIT 1", {packageId});
    return statement.step() == SQLITE_ROW;
}

bool PackageLevelHandler::existLevelIDWithLevelId(const std::string& levelId) const
{
    Statement statement(mDb, "SELECT 1 FROM Level WHERE levelId = ? LIMIT 1", {levelId});
    // A closed store makes step() return SQLITE_ERROR, which reads here as not found.
    return statement.step() == SQLITE_ROW;
}

std::optional<std::string> PackageLevelHandler::getLevelIDWithLevelName(const std::string& levelName,
                                                                        const std::string& packageId) const
{
    std::optional<Level> level = getLevelObjectWithLevelName(levelName, packageId);
    if (!level)
        return std::nullopt;
    Logger::printf(kLikesChannel, Logger::Debug, "levelID: %s\n", level->levelId.c_str());
    return level->levelId;
}

std::optional<PackageLevelHandler::Level>
PackageLevelHandler::getLevelObjectWithLevelName(const std::string& levelName, const std::string& packageId) const
{
    // The caption holds the name; the empty name would match every caption.
    if (levelName.empty())
        return std::nullopt;
    // The bound values follow the SQL, pack first, not the parameter order. instr searches for
    // plain text, so % and _ have no special meaning as they would with LIKE. Spaces count too: "
    // 07 " is found in "Pack 07 b" but not in "Pack 107 b".
    Statement statement(mDb,
                        "SELECT levelId, levelName, packageId, numberOfLikes, userLikes FROM Level"
                        " WHERE packageId = ? AND instr(lower(levelName), lower(?)) > 0 ORDER BY levelId LIMIT 1",
                        {packageId, levelName});
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    // The column numbers follow the SELECT list, and their order must also match the members of
    // Level.
    return Level{statement.column(0), statement.column(1), statement.column(2), statement.column(3),
                 statement.column(4)};
}

} // namespace Ondrel
