#pragma once

// Applies an archive description: the XML file that comes with downloaded content
// and says which sounds, textures, atlases and streamed tracks to reload, which
// SQL scripts to run and which files to delete.
//
// Descriptions are outside input. Every file they name for deletion or streaming
// stays inside the download folder given to LoadArchiveDescription; scripts run
// only against the databases in the allowed set, inside one transaction that is
// rolled back when any statement fails, and may neither end that transaction nor
// attach other database files.

#include <set>
#include <string>

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "IO/XML.h"

namespace Kestovar
{

class ZipUtilities
{
public:
    // Where the reload requests go. By default textures and atlases go to the
    // texture manager; sounds and streamed tracks are logged and dropped until the
    // sound manager is hooked into the default targets. Tests install their own.
    class ArchiveTargets
    {
    public:
        virtual ~ArchiveTargets() = default;
        // group -1 means all groups.
        virtual void refreshSound(const std::string& path, bool load, int group) = 0;
        virtual void reloadTextureFromDisk(const std::string& path) = 0;
        virtual void reloadTextureAtlas(const std::string& path) = 0;
        virtual void refreshStreamedTrack(const std::string& path, int group) = 0;
    };

    // Not owned; null restores the engine's own targets.
    static void setArchiveTargets(ArchiveTargets* targets);

    // `runScripts` false: the description's SQL scripts are skipped (logged),
    // for descriptions that arrive with downloaded content.
    static void LoadArchiveDescription(const std::string& descriptionPath, const std::string& userStoreBasePath,
                                       bool deleteDescription, bool runScripts = true);

    // Database keys a description's scripts may run against (the two games' own
    // databases by default).
    static std::set<int> mAllowedDatabaseKeys;
    static std::string mUserStoreBasePath;

    // The description's read callback, the version decision (given a version
    // file read from the download folder, or none) and the scripts' completion.
    static void _xmlFileRead(void* parameters);
    static void _fileReadCallback(void* parameters);
    static void _sqlScriptRead(int databaseKey, void* parameters);

private:
    static void _handleFiles(const XMLDocument& document, bool runScripts);
    static void _handleSounds(const XMLDocument::Iterator& list);
    static void _handleTextures(const XMLDocument::Iterator& list);
    static void _handleAtlases(const XMLDocument::Iterator& list);
    static void _handleStreamedTracks(const XMLDocument::Iterator& list);
    static void _handleSQLFile(int databaseKey, const std::string& path);
    static void _handleDeleteFiles(const XMLDocument& document);

    // The full host path for a description's "path", or empty when it would leave
    // the download folder.
    static std::string _confinedPath(const std::string& path, bool relative);
    static void _deleteFile(const std::string& path);

    static ArchiveTargets* sTargets;
};

} // namespace Kestovar
