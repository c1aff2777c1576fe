#pragma once
// The owner of all named textures: one shared texture per file name, per-name
// texture settings, lazily loaded atlases from ".imagelist" files, and the
// release of textures nobody else holds when memory runs low.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "IO/FileManager.h"

#include <map>
#include <string>
#include <vector>

#include <libxml/tree.h>

namespace Kestovar
{

class XMLDocument;

// What an atlas callback receives. The texture is null when the image list
// could not be read.
struct TextureAtlasLoadedParameters
{
    std::string imageListFileName;
    SharedPtr<Texture> texture;
};

class TextureManager
{
public:
    struct SubTexInfo
    {
        std::string texName;
        TextureData data;
    };

    static const char* const mSupportedExtensions[3];

    static TextureManager* getManager();

    // The texture of that name, created (and, unless deferred, read) when
    // needed. The callback receives the address of a std::string holding a
    // texture file name: at once when the texture is usable, otherwise when
    // its file has been read.
    SharedPtr<Texture> getTexture(const std::string& fileName, SharedPtr<Callback> callback,
                                  FileManager::PlatformPolicy policy, bool defer);

    // Reads the image list once and calls back with TextureAtlasLoadedParameters;
    // at once when it is loaded already. A list that cannot be read answers
    // every waiting callback with a null texture.
    void loadTextureAtlas(const std::string& imageListFileName, SharedPtr<Callback> callback);
    // Forgets a loaded atlas and drops its texture and subtextures from the
    // cache; false when the atlas is not loaded.
    bool unloadTextureAtlas(const std::string& imageListFileName);
    void reloadTextureAtlas(const std::string& imageListFileName, SharedPtr<Callback> callback);

    void loadTextureSettings(const std::string& fileName);
    void setTextureSettings(const std::string& fileName, TextureSettings settings);
    TextureSettings getTextureSettings(const std::string& fileName);

    // Reads one cached texture's file again (downloaded content replaced it).
    // A name that is not cached has nothing to reload: the callback gets the
    // name at once.
    void reloadTextureFromDisk(const std::string& fileName, SharedPtr<Callback> callback);
    void clearTexture(const std::string& fileName);
    // Frees what only the cache holds; textures marked always-in-memory stay
    // unless forced.
    void memoryWarning(bool force);

    // Number of cached entries (textures and subtextures).
    size_t getCacheCount() const { return textures_.size(); }
    // The cached entry of exactly that name, or null.
    SharedPtr<Texture> getCachedTexture(const std::string& fileName) const;

    bool ignoreMemoryWarning = false;

    // Steps of the loaders, called back by the file manager.
    void _loadedTextureAtlas(void* params);
    bool _loadImageList(const XMLDocument& document, xmlNodePtr root, const std::string& imageListFileName);
    void _loadAtlasGotTexture(void* fileName);
    void _loadedTextureSettings(void* params);
    void _unloadTextureAndSubTextures(const std::string& atlasFileName);
    void _clearSubtextureParents();
    void _removeUnusedTextures(bool force);

private:
    TextureManager() = default;

    std::string adjustName(const std::string& fileName) const;
    void finishAtlasCallbacks(const std::string& imageListFileName, const SharedPtr<Texture>& texture);
    void reloadSiblingParents(const std::string& parentFileName, const Texture* except);

    static TextureManager* inst_;

    std::map<std::string, SharedPtr<Texture>> textures_;
    std::map<std::string, TextureSettings> settings_;
    std::map<std::string, std::vector<SubTexInfo>> pendingSubtextures_;
    std::map<std::string, std::string> loadedAtlases_;   // image list -> atlas texture
    std::map<std::string, std::string> atlasImageLists_; // atlas texture -> image list
    std::multimap<std::string, SharedPtr<Callback>> atlasCallbacks_;
};

} // namespace Kestovar
