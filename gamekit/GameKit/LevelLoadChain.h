#pragma once

// The load chain both games' worlds run: the level image is read and decoded
// without a graphics context, the objects file is read, and the owner hears
// exactly once whether the level loaded. The world builds its grid from the
// decoded pixels, reads its own objects file format and clears its own state;
// this base keeps the paths, the pending reads and the report.
//
// `W` is the world deriving from it. It provides:
//   void _startLevelLoad();  // clears what the last level left, then calls
//                            // _readLevelImage with its image folders
//   void createGridFromFileDataCallback(void* params); // a LevelImagePixels
//   void loadLevelMetaFileCallback(void* params);      // FileManager::ReadFileCallbackParameters
//   void _discardLevel();  // drops everything built, after a failed load

#include "GameKit/ContentRoots.h"
#include "GameKit/DetachableCallback.h"
#include "GameKit/LevelLimits.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Textures/ImageFile.h"
#include "IO/FileManager.h"
#include "Utilities/Color.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace GameKit
{

// The decoded level image: 8-bit RGBA pixels, pixel (x, y) at
// x + y * mRowLength, row 0 at the top.
struct LevelImagePixels
{
    int mWidth = 0;
    int mHeight = 0;
    int mRowLength = 0;
    const Kestovar::Color* mPixels = nullptr;
};

// What the load-done callback receives. mSuccess is false when the level
// image could not be used (nothing was built); mError also names what went
// wrong in a level that did load (a missing objects file).
// mObjectsUnreadable: an objects file was there but could not be read or is
// not one, so the level stands without the objects it holds.
template <class W>
struct LevelLoadedParameters
{
    W* mWorld = nullptr;
    bool mSuccess = false;
    std::string mError;
    bool mObjectsUnreadable = false;
};

template <class W>
class LevelLoadChain
{
public:
    using LevelLoadedParameters = GameKit::LevelLoadedParameters<W>;
    using LevelImagePixels = GameKit::LevelImagePixels;

    LevelLoadChain() = default;
    LevelLoadChain(const LevelLoadChain&) = delete;
    LevelLoadChain& operator=(const LevelLoadChain&) = delete;

    // A read still on its way no longer reaches the world.
    ~LevelLoadChain()
    {
        for (auto* pending : {&mImageReadCallback, &mMetaReadCallback, &mMetaExistsCallback})
        {
            if (*pending)
            {
                (*pending)->detach();
            }
        }
    }

    // Loads the level image and the objects file of the same name with the
    // extension ".xml".
    void loadLevel(const std::string& imagePath, Kestovar::SharedPtr<Kestovar::Callback> done)
    {
        loadLevel(imagePath, Kestovar::StringHelper::changeExtension(imagePath, ".xml"), done);
    }

    // Loads a level; `done` is invoked exactly once with a
    // LevelLoadedParameters record when the level has loaded or failed,
    // possibly before loadLevel returns. Paths are content paths: a path
    // with "..", a backslash or no leading '/' is refused, and so is an image
    // outside the folders the world reads level images from.
    void loadLevel(const std::string& imagePath, const std::string& objectsPath,
                   Kestovar::SharedPtr<Kestovar::Callback> done)
    {
        _beginLevelLoad(imagePath, objectsPath, done);
        self()._startLevelLoad();
    }

    // Starts a load: a load still waiting for a file is abandoned, the paths
    // and the done callback are kept and the random source is seeded, so a
    // level run is the same for the same seed and input.
    void _beginLevelLoad(const std::string& imagePath, const std::string& objectsPath,
                         Kestovar::SharedPtr<Kestovar::Callback> done)
    {
        for (auto* pending : {&mImageReadCallback, &mMetaReadCallback, &mMetaExistsCallback})
        {
            if (*pending)
            {
                (*pending)->detach();
                *pending = Kestovar::SharedPtr<DetachableCallback<W>>();
            }
        }
        mLevelImagePath = imagePath;
        mMetaFilePath = objectsPath;
        mLoadedCallback = done;
        mLoadReported = false;
        mLoadError.clear();
        mObjectsUnreadable = false;
        Kestovar::Random::global().setSeed(mRandomSeed);
    }

    // Refuses an image outside `imageRoots` or an objects file outside the
    // content, else reads the image.
    void _readLevelImage(std::initializer_list<const char*> imageRoots)
    {
        if (!ContentRoots::checkPath(mLevelImagePath, imageRoots, "level image"))
        {
            _failLevelLoad("refused level image path \"" + mLevelImagePath + "\"");
            return;
        }
        if (!ContentRoots::isContentPath(mMetaFilePath))
        {
            Kestovar::Logger::printf(kLoadChannel, Kestovar::Logger::Error, "Refused level objects file path \"%s\"\n",
                                     mMetaFilePath.c_str());
            _failLevelLoad("refused level objects file path \"" + mMetaFilePath + "\"");
            return;
        }
        createGridFromFile(mLevelImagePath);
    }

    void createGridFromFile(const std::string& path)
    {
        // The pixels are decoded here rather than through a texture, so a
        // level loads without a graphics context.
        mImageReadCallback = _readRequest(&W::_levelImageFileRead);
        Kestovar::FileManager::getInstancePtr()->readFile(
            path, Kestovar::static_pointer_cast<Kestovar::Callback>(mImageReadCallback), Kestovar::PropertyList(),
            Kestovar::FileManager::EXACT_PATH);
    }

    // The level image file's read callback: the header is checked before
    // anything is decoded (a PNG or a JPEG of 1 to MAX_LEVEL_SIDE_CELLS
    // pixels a side), then the world builds from the pixels.
    void _levelImageFileRead(void* params)
    {
        auto* read = static_cast<Kestovar::FileManager::ReadFileCallbackParameters*>(params);
        mImageReadCallback = Kestovar::SharedPtr<DetachableCallback<W>>();
        if (read->buffer == nullptr)
        {
            _failLevelLoad("level image \"" + read->path + "\" not found");
            return;
        }
        std::vector<uint8_t> rgba;
        uint32_t width = 0;
        uint32_t height = 0;
        std::string why;
        const bool decoded = Kestovar::decodeImageFile(reinterpret_cast<const uint8_t*>(read->buffer), read->length,
                                                       uint32_t(MAX_LEVEL_SIDE_CELLS), rgba, width, height, why);
        delete[] read->buffer;
        read->buffer = nullptr;
        if (!decoded)
        {
            _failLevelLoad("level image \"" + read->path + "\" refused: " + why);
            return;
        }
        std::vector<Kestovar::Color> pixels(size_t(width) * size_t(height));
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] =
                Kestovar::Color(int(rgba[i * 4]), int(rgba[i * 4 + 1]), int(rgba[i * 4 + 2]), int(rgba[i * 4 + 3]));
        }
        rgba = std::vector<uint8_t>();

        LevelImagePixels image;
        image.mWidth = int(width);
        image.mHeight = int(height);
        image.mRowLength = int(width);
        image.mPixels = pixels.data();
        self().createGridFromFileDataCallback(&image);
    }

    void loadLevelMetaFile()
    {
        mMetaReadCallback = _readRequest(&W::_levelObjectsFileRead);
        Kestovar::FileManager::getInstancePtr()->readFile(
            mMetaFilePath, Kestovar::static_pointer_cast<Kestovar::Callback>(mMetaReadCallback),
            Kestovar::PropertyList(), Kestovar::FileManager::EXACT_PATH);
    }

    // The objects file's read callback. A file that was read goes to the
    // world at once. Nothing read is either no objects file at all (a level
    // without objects) or one that is there and cannot be read (a folder,
    // no permission): the file manager is asked which before the world
    // hears, since the second is a broken level that no editor may save over.
    void _levelObjectsFileRead(void* params)
    {
        auto* read = static_cast<Kestovar::FileManager::ReadFileCallbackParameters*>(params);
        mMetaReadCallback = Kestovar::SharedPtr<DetachableCallback<W>>();
        if (read->buffer != nullptr)
        {
            self().loadLevelMetaFileCallback(params);
            return;
        }
        mMetaExistsCallback =
            Kestovar::SharedPtr<DetachableCallback<W>>(new DetachableCallback<W>(&self(), &W::_levelObjectsFileFound));
        Kestovar::FileManager::getInstancePtr()->fileExists(
            mMetaFilePath, Kestovar::static_pointer_cast<Kestovar::Callback>(mMetaExistsCallback),
            Kestovar::PropertyList(), Kestovar::FileManager::EXACT_PATH);
    }

    void _levelObjectsFileFound(void* params)
    {
        const auto* found = static_cast<Kestovar::FileManager::FileExistsCallbackParameters*>(params);
        mMetaExistsCallback = Kestovar::SharedPtr<DetachableCallback<W>>();
        if (found->exists)
        {
            mObjectsUnreadable = true;
            mLoadError = "level objects file \"" + mMetaFilePath + "\" cannot be read";
        }
        const Kestovar::PropertyList none;
        Kestovar::FileManager::ReadFileCallbackParameters nothing{mMetaFilePath, nullptr,       0,
                                                                  std::string(), std::string(), none};
        self().loadLevelMetaFileCallback(&nothing);
    }

    // For the world's objects callback when the objects file gave it nothing
    // it can use: `read` says whether bytes were read (and were no objects
    // document). Both that and a file that could not be read leave the level
    // broken; no file at all is a level without objects.
    void _objectsFileUnusable(bool read)
    {
        if (read)
        {
            mObjectsUnreadable = true;
            mLoadError = "level objects file \"" + mMetaFilePath + "\" is not an \"Objects\" XML document";
        }
        else if (!mObjectsUnreadable)
        {
            mLoadError = "level objects file \"" + mMetaFilePath + "\" not found";
        }
    }

    // Reports the level loaded, once; the owner may delete or reload the
    // world from inside its callback.
    void _reportLevelLoaded()
    {
        mLoadReported = true;
        LevelLoadedParameters result;
        result.mWorld = &self();
        result.mSuccess = true;
        result.mError = mLoadError;
        result.mObjectsUnreadable = mObjectsUnreadable;
        _invokeDone(result);
    }

    // Ends a load that cannot go on: logs, drops what was built (nothing of
    // an earlier level stays to be played or drawn) and reports failure
    // once.
    void _failLevelLoad(const std::string& reason)
    {
        Kestovar::Logger::printf(kLoadChannel, Kestovar::Logger::Error, "World: %s; the level is not loaded\n",
                                 reason.c_str());
        mLoadError = reason;
        self()._discardLevel();
        if (mLoadReported)
        {
            return;
        }
        mLoadReported = true;
        LevelLoadedParameters result;
        result.mWorld = &self();
        result.mSuccess = false;
        result.mError = reason;
        _invokeDone(result);
    }

    // --- Data ----------------------------------------------------------------

    std::string mLevelImagePath;
    std::string mMetaFilePath;
    Kestovar::SharedPtr<Kestovar::Callback> mLoadedCallback;
    // Seed of the random source, set again by every load.
    uint64_t mRandomSeed = 1;
    // The load has reported to its done callback.
    bool mLoadReported = true;
    std::string mLoadError;
    // The last load's objects file was there but could not be used.
    bool mObjectsUnreadable = false;
    Kestovar::SharedPtr<DetachableCallback<W>> mImageReadCallback;
    Kestovar::SharedPtr<DetachableCallback<W>> mMetaReadCallback;
    // Asks whether an objects file that gave nothing is there at all.
    Kestovar::SharedPtr<DetachableCallback<W>> mMetaExistsCallback;

    static constexpr const char* kLoadChannel = "ZQJ";

private:
    W& self() { return static_cast<W&>(*this); }

    // A file read answered on `method`; an answer that arrives after the
    // request was abandoned frees the buffer it hands over.
    Kestovar::SharedPtr<DetachableCallback<W>> _readRequest(typename DetachableCallback<W>::Method method)
    {
        return Kestovar::SharedPtr<DetachableCallback<W>>(
            new DetachableCallback<W>(&self(), method, &LevelLoadChain::_freeReadBuffer));
    }

    static void _freeReadBuffer(void* params)
    {
        auto* read = static_cast<Kestovar::FileManager::ReadFileCallbackParameters*>(params);
        delete[] read->buffer;
        read->buffer = nullptr;
    }

    void _invokeDone(LevelLoadedParameters& result)
    {
        const Kestovar::SharedPtr<Kestovar::Callback> done = mLoadedCallback;
        mLoadedCallback = Kestovar::SharedPtr<Kestovar::Callback>();
        if (done)
        {
            done->invoke(&result);
        }
    }
};

} // namespace GameKit
