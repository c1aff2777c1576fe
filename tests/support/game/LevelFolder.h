#pragma once

#include "World/World.h"
#include "support/host/TempFolder.h"

#include "IO/FileManager.h"

#include <memory>
#include <optional>
#include <string>

namespace Kestovar::Testing
{

// A temporary content folder, served through the file manager while it
// lives, into which tests and benchmarks write levels made from text maps
// (tools/levelgen/README.md has the format).
class LevelFolder
{
public:
    explicit LevelFolder(int priority = 20);
    ~LevelFolder();
    LevelFolder(const LevelFolder&) = delete;
    LevelFolder& operator=(const LevelFolder&) = delete;

    // Writes "/Levels/<name>.png" made from the text map and, when given,
    // "/Levels/<name>.xml" holding `objects`. Returns the image's content
    // path. A bad map throws std::runtime_error with the reader's message.
    std::string addLevel(const std::string& name, const std::string& textMap,
                         const std::optional<std::string>& objects = std::nullopt);
    // The same with the map read from a file (a path on disk).
    std::string addLevelFromFile(const std::string& name, const std::string& mapFile,
                                 const std::optional<std::string>& objects = std::nullopt);
    // Writes any file at a content path ("/Levels/x.xml").
    void addFile(const std::string& contentPath, const std::string& bytes);

    const TempFolder& folder() const { return mFolder; }

private:
    TempFolder mFolder;
    Kestovar::FileManager::FH_StandardFileSystem mHandler;
};

// The outcome of a load: whether the done callback came, how often, and
// what it reported.
struct LevelLoad
{
    int mCalls = 0;
    bool mSuccess = false;
    std::string mError;
    // The objects file was there but could not be used: a broken level.
    bool mObjectsUnreadable = false;
};

// A world as the play screen makes it: cell size 0.8 and at most
// `maxWidthCells` columns.
std::unique_ptr<Ondrel::World> makeWorld(int maxWidthCells = 90);

// Loads the level into the world (objects file: the image path with ".xml")
// and reports what the done callback said once the call returned.
LevelLoad loadLevel(Ondrel::World& world, const std::string& imagePath);

} // namespace Kestovar::Testing
