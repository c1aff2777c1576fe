/*
 * Turns text maps into PNG level images in a temporary folder and serves that folder through the
 * global file manager, so that a world can load them by content path. A map passes from text to
 * RGBA pixels to PNG bytes to a file, and the path addLevel returns is what loadLevel takes. A
 * load's outcome comes back through a callback that shares a heap record with loadLevel.
 */
#include "support/game/LevelFolder.h"

#include "LevelTextMap.h"
#include "support/host/PngWriter.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace Kestovar::Testing
{

using Kestovar::FileManager;

LevelFolder::LevelFolder(int priority)
{
    mHandler.addBasePath(mFolder.path(), 0);
    FileManager::getInstancePtr()->addFileHandler(priority, &mHandler);
}

LevelFolder::~LevelFolder()
{
    // The manager was given a pointer to a member, so the handler has to be taken out before the
    // members are destroyed.
    FileManager::getInstancePtr()->removeFileHandler(&mHandler);
}

std::string LevelFolder::addLevel(const std::string& name, const std::string& textMap,
                                  const std::optional<std::string>& objects)
{
    Ondrel::LevelTextMap::Image image;
    std::string error;
    // A map that fails to parse throws before anything is written, so no half-made level appears
    // in the folder.
    if (!Ondrel::LevelTextMap::parse(textMap, image, error))
    {
        throw std::runtime_error("level map \"" + name + "\": " + error);
    }
    const std::string path = "/Levels/" + name + ".png";
    addFile(path, Kestovar::Testing::encodePNG(image.rgba, image.width, image.height));
    if (objects)
    {
        addFile("/Levels/" + name + ".xml", *objects);
    }
    return path;
}

std::string LevelFolder::addLevelFromFile(const std::string& name, const std::string& mapFile,
                                          const std::optional<std::string>& objects)
{
    std::ifstream in(mapFile, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("cannot read level map " + mapFile);
    }
    std::stringstream text;
    text << in.rdbuf();
    return addLevel(name, text.str(), objects);
}

void LevelFolder::addFile(const std::string& contentPath, const std::string& bytes)
{
    mFolder.write(contentPath, bytes);
}

std::unique_ptr<Ondrel::World> makeWorld(int maxWidthCells)
{
    return std::make_unique<Ondrel::World>(0.8f, maxWidthCells);
}

namespace
{

// Keeps what the done callback reported, also when it arrives after the
// caller has stopped waiting.
class LoadRecorder : public Kestovar::Callback
{
public:
    explicit LoadRecorder(std::shared_ptr<LevelLoad> load) : mLoad(std::move(load)) {}
    void invoke(void* params) override
    {
        const auto* result = static_cast<const Ondrel::World::LevelLoadedParameters*>(params);
        ++mLoad->mCalls;
        mLoad->mSuccess = result != nullptr && result->mSuccess;
        mLoad->mError = result != nullptr ? result->mError : "no record";
        mLoad->mObjectsUnreadable = result != nullptr && result->mObjectsUnreadable;
    }

private:
    std::shared_ptr<LevelLoad> mLoad;
};

} // namespace

LevelLoad loadLevel(Ondrel::World& world, const std::string& imagePath)
{
    auto load = std::make_shared<LevelLoad>();
    world.loadLevel(imagePath, Kestovar::SharedPtr<Kestovar::Callback>(new LoadRecorder(load)));
    // This copies the record as it stands, so a callback that has not come by now leaves mCalls at
    // 0 and mSuccess false for the caller.
    return *load;
}

} // namespace Kestovar::Testing
