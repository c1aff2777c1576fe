/*
 * Applies an XML archive description: it has sounds, textures, atlases and streamed tracks
 * refreshed, runs SQL scripts and deletes files. LoadArchiveDescription stores the download folder
 * and starts the read; _xmlFileRead then parses the result and passes it to _handleFiles and after
 * that to _handleDeleteFiles. Each script runs in its own transaction, opened by _handleSQLFile
 * and ended by _sqlScriptRead when the runner reports back. The folder in mUserStoreBasePath is
 * static state that the path checks of all these steps share, so it has to be set before any of
 * them runs.
 */
#include "IO/ZipUtilities.h"

#include "AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

#include <sqlite3.h>

#include "Database/DatabaseManager.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/ContentPath.h"
#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

namespace Kestovar
{

// _handleSQLFile turns away a script that names a database key outside this set.
std::set<int> ZipUtilities::mAllowedDatabaseKeys = {DatabaseManager::MAIN_GAME_DATABASE_KEY,
                                                    DatabaseManager::SIBLING_GAME_DATABASE_KEY};
// Empty until the first LoadArchiveDescription, and while it is empty _confinedPath refuses every
// path.
std::string ZipUtilities::mUserStoreBasePath;

namespace
{

// The engine's own managers: textures and atlases go to the texture manager,
// sounds and streamed tracks to the sound manager.
class EngineTargets : public ZipUtilities::ArchiveTargets
{
public:
    void refreshSound(const std::string& path, bool load, int group) override
    {
        SoundManager::getInstancePtr()->refreshSound(path, load, group);
    }
    void reloadTextureFromDisk(const std::string& path) override
    {
        // The empty pointer means that no completion callback is passed, so nothing here learns
        // when the reload is done.
        TextureManager::getManager()->reloadTextureFromDisk(path, SharedPtr<Callback>());
    }
    void reloadTextureAtlas(const std::string& path) override
    {
        TextureManager::getManager()->reloadTextureAtlas(path, SharedPtr<Callback>());
    }
    void refreshStreamedTrack(const std::string& path, int group) override
    {
        SoundManager::getInstancePtr()->refreshStreamedTrack(path, group);
    }
};

EngineTargets sEngineTargets;

// Completion of one script: remembers which database it ran against.
class ScriptDone : public Callback
{
public:
    explicit ScriptDone(int key) : mKey(key) {}
    // data is the runner's SQLScriptCompletedParameters, handed on untouched. The key is added
    // here because _sqlScriptRead needs it to find the connection again.
    void invoke(void* data) override { ZipUtilities::_sqlScriptRead(mKey, data); }

private:
    int mKey;
};

// "a/b.png" -> "a/b.ver"; a name whose last component has no '.' gets ".ver"
// appended (a '.' in a folder name is not an extension).
std::string versionFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // "a.b/c" has its last dot before the slash and becomes "a.b/c.ver", while "a/b.tar.gz" loses
    // just its last extension and becomes "a/b.tar.ver".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".ver";
    return path.substr(0, dot) + ".ver";
}

// Missing and Failed are kept apart because _handleDeleteFiles acts differently on them: without a
// version file the listed file is deleted, with an unreadable one it is kept.
enum class VersionRead
{
    Missing,
    Read,
    Failed,
};

// Reads a version file where it lies, in the download folder: the file
// handlers may not know that folder, and asking them by full path would take
// their refusal for a missing file.
VersionRead readVersionFile(const std::string& path, std::string& bytes)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Has to come before the test of error, since status() may also set an error code for a path
    // that does not exist.
    if (status.type() == std::filesystem::file_type::not_found)
        return VersionRead::Missing;
    if (error || status.type() != std::filesystem::file_type::regular)
        return VersionRead::Failed;
    // Opened without waiting, and refused unless it is still a regular file.
    return Host::readWholeFile(path, bytes) ? VersionRead::Read : VersionRead::Failed;
}

bool attribute(const XMLDocument::NamedIterator& it, const char* name, Property& out)
{
    return it.getAttribute(name, out);
}

} // namespace

ZipUtilities::ArchiveTargets* ZipUtilities::sTargets = &sEngineTargets;

// Null restores the engine's own managers. The pointer is kept without taking ownership, so the
// object must outlive its use here or be replaced first.
void ZipUtilities::setArchiveTargets(ArchiveTargets* targets)
{
    sTargets = targets ? targets : &sEngineTargets;
}

void ZipUtilities::LoadArchiveDescription(const std::string& descriptionPath, const std::string& userStoreBasePath,
                                          bool deleteDescription, bool runScripts)
{
    // Stored before the read is issued, because _xmlFileRead and the handlers below it compare
    // paths with this folder. There is one value for the whole class, so the latest call decides
    // it for callbacks that run afterwards too.
    mUserStoreBasePath = ContentPath::trimFolder(userStoreBasePath);
    // The callback is a plain function without an object, so both flags travel to it in the user
    // data.
    PropertyList userData;
    userData.setValueForKey("delete_file", Property(deleteDescription ? 1 : 0));
    userData.setValueForKey("run_scripts", Property(runScripts ? 1 : 0));
    FileManager::getInstancePtr()->readFile(descriptionPath, SharedPtr<Callback>(new Callback(&_xmlFileRead)), userData,
                                            FileManager::PLATFORM_TAGGED);
}

// Returns the full path, or an empty string when the path is refused, which callers must test
// before use. A relative path is joined to the download folder; any other must already lie inside
// it.
std::string ZipUtilities::_confinedPath(const std::string& path, bool relative)
{
    // The folder must be absolute. One such as "store" would depend on the working directory, so
    // everything is refused with it.
    if (mUserStoreBasePath.empty() || mUserStoreBasePath[0] != '/')
    {
        Logger::printf(kEngineChannel, Logger::Error, "ZipUtilities - no download folder set; '%s' refused\n",
                       path.c_str());
        return std::string();
    }
    std::string full;
    if (relative)
        full = ContentPath::joinInside(mUserStoreBasePath, path);
    else if (ContentPath::isInsideFolder(path, mUserStoreBasePath))
        full = path;
    // The folder itself is refused as well, with or without a trailing slash, so that no entry can
    // name the whole download folder as its file.
    if (full.empty() || full == mUserStoreBasePath || full == mUserStoreBasePath + "/")
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "ZipUtilities - path '%s' is outside the download folder; refused\n", path.c_str());
        return std::string();
    }
    return full;
}

// A failed deletion is logged and not returned, so callers carry on with their next entry.
void ZipUtilities::_deleteFile(const std::string& path)
{
    if (!FileHelper::deleteFile(path))
    {
        Logger::printf("Kestovar", Logger::Warn, "Delete failed for file at path: %s\n", path.c_str());
        std::fflush(stdout);
    }
}

// Takes over record->buffer and frees it. Without a buffer nothing is handled, and the description
// is not deleted either.
void ZipUtilities::_xmlFileRead(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (!record->buffer)
    {
        Logger::printf(kEngineChannel, Logger::Error, "ZipUtilities - archive description '%s' not found\n",
                       record->path.c_str());
        return;
    }

    {
        XMLDocument document(record->buffer, record->length, "ArchiveDescription");
        // The text is released as soon as the document has been built, and the null marks the
        // buffer as used up for whoever holds the record afterwards.
        delete[] record->buffer;
        record->buffer = nullptr;
        if (document.isLoaded())
        {
            // Files goes before DeleteFiles, so a script that is listed in both is handed to the
            // runner before its file is deleted.
            _handleFiles(document, record->userData["run_scripts"].asInt() != 0);
            _handleDeleteFiles(document);
        }
        else
        {
            Logger::printf(kEngineChannel, Logger::Error, "ZipUtilities - archive description '%s' is not usable\n",
                           record->path.c_str());
        }
    }

    // Runs for an unusable description too, so a damaged one is also removed when delete_file was
    // asked for.
    if (record->userData["delete_file"].asInt() != 0)
    {
        // Only a description that sits in the download folder is removed.
        if (record->handlerName == "FILE_SYSTEM" && ContentPath::isInsideFolder(record->actualPath, mUserStoreBasePath))
            _deleteFile(record->actualPath);
        else
            Logger::printf(kEngineChannel, Logger::Warn,
                           "ZipUtilities - description '%s' is not in the download folder; kept\n",
                           record->actualPath.c_str());
    }
}

// Walks the lists under Files in document order and picks the handler by element name; a name that
// matches none is passed over. A description without Files is valid and does nothing here.
void ZipUtilities::_handleFiles(const XMLDocument& document, bool runScripts)
{
    XMLDocument::Iterator files = document.getIteratorTo("Files");
    if (files.isAtEnd())
        return;
    for (XMLDocument::Iterator list = files.getChildIterator(); !list.isAtEnd(); ++list)
    {
        const std::string name = list.getNodeName();
        if (name == "Sounds")
            _handleSounds(list);
        else if (name == "Textures")
            _handleTextures(list);
        else if (name == "Atlases")
            _handleAtlases(list);
        else if (name == "StreamedTracks")
            _handleStreamedTracks(list);
        else if (name == "SQLScripts" && !runScripts)
        {
            // This branch has to stand before the plain SQLScripts one, which would otherwise run
            // the scripts whatever the flag says.
            Logger::printf(kEngineChannel, Logger::Warn,
                           "ZipUtilities - the description's SQL scripts are not run for downloaded content\n");
        }
        else if (name == "SQLScripts")
        {
            for (auto script = list.getChildNamedIterator("Script"); !script.isAtEnd(); ++script)
            {
                Property key, path;
                if (!attribute(script, "databaseKey", key) || !attribute(script, "path", path))
                {
                    Logger::printf(kEngineChannel, Logger::Error,
                                   "ZipUtilities - Script without databaseKey or path skipped\n");
                    // Skips this script alone; the ones after it still run.
                    continue;
                }
                _handleSQLFile(key.asInt(), path.asString());
            }
        }
    }
}

// A sound is refreshed whether or not it has a reload attribute, which only sets the load flag:
// absent or 0 gives false, other numbers true.
void ZipUtilities::_handleSounds(const XMLDocument::Iterator& list)
{
    for (auto sound = list.getChildNamedIterator("Sound"); !sound.isAtEnd(); ++sound)
    {
        Property path, reload;
        if (!attribute(sound, "path", path))
            continue;
        const bool load = attribute(sound, "reload", reload) && reload.asInt() != 0;
        sTargets->refreshSound(path.asString(), load, -1);
    }
}

// Here reload must be present and not 0, so a texture without the attribute is left alone, unlike
// an atlas.
void ZipUtilities::_handleTextures(const XMLDocument::Iterator& list)
{
    for (auto texture = list.getChildNamedIterator("Texture"); !texture.isAtEnd(); ++texture)
    {
        Property path, reload;
        if (!attribute(texture, "reload", reload) || reload.asInt() == 0 || !attribute(texture, "path", path))
            continue;
        sTargets->reloadTextureFromDisk(path.asString());
    }
}

// Reloading is the default for atlases: a missing attribute reloads, and only an explicit 0
// prevents it.
void ZipUtilities::_handleAtlases(const XMLDocument::Iterator& list)
{
    for (auto atlas = list.getChildNamedIterator("Atlas"); !atlas.isAtEnd(); ++atlas)
    {
        Property path, reload;
        if (!attribute(atlas, "path", path))
            continue;
        if (attribute(atlas, "reload", reload) && reload.asInt() == 0)
            continue;
        sTargets->reloadTextureAtlas(path.asString());
    }
}

void ZipUtilities::_handleStreamedTracks(const XMLDocument::Iterator& list)
{
    for (auto track = list.getChildNamedIterator("Track"); !track.isAtEnd(); ++track)
    {
        Property path;
        if (!attribute(track, "path", path))
            continue;
        // The sound manager gets the full path under the download folder, not the path as it
        // stands in the description.
        const std::string full = _confinedPath(path.asString(), true);
        if (full.empty())
            continue;
        sTargets->refreshStreamedTrack(full, -1);
    }
}

// Opens a transaction and starts the script inside it. The transaction is left open on return from
// the checks below, and ScriptDone is what leads to its commit or rollback, so the callback must
// not be dropped.
void ZipUtilities::_handleSQLFile(int databaseKey, const std::string& path)
{
    if (mAllowedDatabaseKeys.count(databaseKey) == 0)
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "ZipUtilities - script '%s' names database %d, which it may not use\n", path.c_str(),
                       databaseKey);
        return;
    }
    sqlite3* db = DatabaseManager::getConnection(databaseKey);
    if (!db)
    {
        Logger::printf(kEngineChannel, Logger::Error, "ZipUtilities - database %d is not open; script '%s' not run\n",
                       databaseKey, path.c_str());
        return;
    }
    // Autocommit is off while a transaction is open. Starting a script then would mix its changes
    // with the ones already pending, so it is turned away, as is a second script for a database
    // whose first has not finished. BEGIN IMMEDIATE takes the write lock at once, so a locked
    // database fails here and not halfway through the script.
    if (!sqlite3_get_autocommit(db) || !DatabaseManager::queryDatabase(databaseKey, "BEGIN IMMEDIATE"))
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "ZipUtilities - cannot start a transaction on database %d; script '%s' not run\n", databaseKey,
                       path.c_str());
        return;
    }
    // The script runner refuses statements that would end this transaction or
    // attach other files.
    DatabaseManager::runSQL(databaseKey, path, SharedPtr<Callback>(new ScriptDone(databaseKey)), SharedPtr<Callback>());
}

// Ends the transaction of _handleSQLFile: COMMIT if the script had no errors, otherwise ROLLBACK.
// The script file is deleted only after a successful commit, so a failed one stays on disk.
void ZipUtilities::_sqlScriptRead(int databaseKey, void* parameters)
{
    auto* record = static_cast<SQLScriptCompletedParameters*>(parameters);
    bool committed = false;
    // Looked up again by key, since the connection may have been closed in the meantime; the
    // script then counts as failed.
    sqlite3* db = DatabaseManager::getConnection(databaseKey);
    if (db)
    {
        // SQLite can roll a transaction back by itself after some errors. Autocommit is then on
        // again, there is nothing left to end, and committed stays false.
        if (!sqlite3_get_autocommit(db))
        {
            if (record->errorCount == 0)
                committed = DatabaseManager::queryDatabase(databaseKey, "COMMIT");
            // Also reached when COMMIT itself fails, for example on a busy database, which would
            // leave the transaction open and block the next script.
            if (!committed)
                DatabaseManager::queryDatabase(databaseKey, "ROLLBACK");
        }
    }
    if (!committed)
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "ZipUtilities - script '%s' failed with %d error(s); database %d left unchanged\n",
                       record->path.c_str(), record->errorCount, databaseKey);
        return;
    }
    if (ContentPath::isInsideFolder(record->actualPath, mUserStoreBasePath))
        _deleteFile(record->actualPath);
    else
        Logger::printf(kEngineChannel, Logger::Warn, "ZipUtilities - script '%s' is not in the download folder; kept\n",
                       record->actualPath.c_str());
}

// Deletes each listed file, at once if the entry has no version, otherwise depending on the
// version file beside it. A refused or incomplete entry is skipped and the rest go on.
void ZipUtilities::_handleDeleteFiles(const XMLDocument& document)
{
    XMLDocument::Iterator deleteFiles = document.getIteratorTo("DeleteFiles");
    if (deleteFiles.isAtEnd())
        return;
    for (auto entry = deleteFiles.getChildNamedIterator("DeleteFile"); !entry.isAtEnd(); ++entry)
    {
        Property path, relative, version;
        if (!attribute(entry, "path", path))
            continue;
        // The presence of the relative attribute decides, not its value, so relative="0" also
        // counts as relative.
        const std::string full = _confinedPath(path.asString(), attribute(entry, "relative", relative));
        if (full.empty())
            continue;
        if (!attribute(entry, "version", version))
        {
            _deleteFile(full);
            continue;
        }
        // The file is inside the download folder, and so is its version file.
        const std::string versionPath = versionFileName(full);
        std::string bytes;
        const VersionRead read = readVersionFile(versionPath, bytes);
        // Without a readable number there is nothing to compare, so the file is kept.
        if (read == VersionRead::Failed)
        {
            Logger::printf(kEngineChannel, Logger::Error,
                           "ZipUtilities - version file '%s' cannot be read; '%s' kept\n", versionPath.c_str(),
                           full.c_str());
            continue;
        }
        PropertyList userData;
        userData.setValueForKey("file_path", Property(full));
        userData.setValueForKey("version", Property(version.asString()));
        userData.setValueForKey("delete_file", Property(1));
        char* buffer = nullptr;
        if (read == VersionRead::Read)
        {
            // Allocated with new[] because _fileReadCallback frees it with delete[]. The extra
            // byte is not counted in the length passed on.
            buffer = new char[bytes.size() + 1];
            bytes.copy(buffer, bytes.size());
        }
        // Shaped like a finished FileManager read, so the callback needs no second form. A null
        // buffer stands for a missing version file. The record lives on the stack, which is enough
        // because the callback is called directly.
        FileManager::ReadFileCallbackParameters params{
            versionPath, buffer, buffer ? bytes.size() : 0, versionPath, buffer ? "FILE_SYSTEM" : "NOT_FOUND",
            userData};
        _fileReadCallback(&params);
    }
}

// Frees the buffer and deletes the file unless a valid version number speaks against it. With no
// version file, or one that does not parse or lacks a number, remove stays true.
void ZipUtilities::_fileReadCallback(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    const PropertyList& userData = record->userData;
    bool remove = true;
    if (record->buffer && userData.keyExists("delete_file"))
    {
        XMLDocument document(record->buffer, record->length, "Version");
        Property number;
        // Deletes only files older than the requested version: number 3 against version 5 is
        // deleted, while 5 against 5 is kept.
        if (document.isLoaded() && document.getRootIterator().getAttribute("number", number) &&
            userData.keyExists("version"))
            remove = number.asInt() < userData["version"].asInt();
    }
    delete[] record->buffer;
    record->buffer = nullptr;
    if (userData.keyExists("delete_file") && remove)
        _deleteFile(userData["file_path"].asString());
}

} // namespace Kestovar
