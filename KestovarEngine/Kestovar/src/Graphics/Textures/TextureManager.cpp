/*
 * Caches textures by file name and their settings by the name without extension, and loads,
 * reloads and drops them on request. An atlas arrives in steps linked by callbacks: its image list
 * is read and parsed, the atlas texture is created without its pixels, the subtextures are made
 * from the parsed rectangles, and the waiting callers are told. Subtextures enter the cache
 * without a handle on their atlas, which lets the atlas be dropped when memory is short and loaded
 * again when one of them is requested. Settings carry reloadNeeded and applyNeeded flags, which
 * getTexture acts on at the next request.
 */
#include "Graphics/Textures/TextureManager.h"

#include "Containers/MemberCallback.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Subtexture.h"
#include "Graphics/Textures/Texture2D.h"
#include "IO/ContentReader.h"
#include "IO/XML.h"
#include "TextureSettingsFile.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace Kestovar
{

namespace
{

// The callback receives a pointer to a local string, so it must copy the name if it needs it after
// returning.
void callWithName(const SharedPtr<Callback>& callback, const std::string& name)
{
    if (callback)
    {
        std::string text = name;
        callback->invoke(&text);
    }
}

// Checks the type before the cast and gives null for an empty handle or another kind of texture,
// so callers can test the result alone.
Subtexture* asSubtexture(const SharedPtr<Texture>& texture)
{
    return texture && texture->getType() == TextureTypeSubtexture ? static_cast<Subtexture*>(texture.get()) : nullptr;
}

} // namespace

TextureManager* TextureManager::inst_ = nullptr;
const char* const TextureManager::mSupportedExtensions[3] = {".png", ".jpg", ".pvr"};

TextureManager* TextureManager::getManager()
{
    if (inst_ == nullptr)
    {
        inst_ = new TextureManager();
    }
    return inst_;
}

// Names ending in a supported extension pass unchanged. Others take the extension stored in their
// settings, which is kept without its dot: "button.tex" with "png" becomes "button.png". Without
// such a setting the name stays as requested.
std::string TextureManager::adjustName(const std::string& fileName) const
{
    const std::string extension = StringHelper::getExtension(fileName);
    for (const char* supported : mSupportedExtensions)
    {
        if (extension == supported)
        {
            return fileName;
        }
    }
    const std::string base = StringHelper::removeExtension(fileName);
    auto it = settings_.find(base);
    if (it == settings_.end() || it->second.uncompressedExt.empty())
    {
        return fileName;
    }
    return base + "." + it->second.uncompressedExt;
}

// Looks for the exact key without adjusting the name or loading anything; a miss gives an empty
// handle.
SharedPtr<Texture> TextureManager::getCachedTexture(const std::string& fileName) const
{
    auto it = textures_.find(fileName);
    return it == textures_.end() ? SharedPtr<Texture>() : it->second;
}

// Reloads the parent for the other cached subtextures of one atlas. The caller passes as except
// the one it has reloaded itself, since that one carries the caller's callback.
void TextureManager::reloadSiblingParents(const std::string& parentFileName, const Texture* except)
{
    // Copied first: fetching a parent may change the cache.
    std::vector<SharedPtr<Texture>> siblings;
    for (const auto& entry : textures_)
    {
        Subtexture* sub = asSubtexture(entry.second);
        if (sub && sub != except && sub->parentFileName_ == parentFileName)
        {
            siblings.push_back(entry.second);
        }
    }
    for (const SharedPtr<Texture>& sibling : siblings)
    {
        static_cast<Subtexture*>(sibling.get())->reloadParent(SharedPtr<Callback>());
    }
}

// Returns the cached texture or creates it, then settles any reload or settings change pending for
// the name. With defer set, a new texture is created and announced through the callback without
// reading its file; a later call without defer does the reading.
SharedPtr<Texture> TextureManager::getTexture(const std::string& requested, SharedPtr<Callback> callback,
                                              FileManager::PlatformPolicy policy, bool defer)
{
    const std::string base = StringHelper::removeExtension(requested);
    const std::string name = adjustName(requested);
    auto settingsIt = settings_.find(base);
    const bool haveSettings = settingsIt != settings_.end();

    auto cached = textures_.find(name);
    if (cached == textures_.end())
    {
        SharedPtr<Texture> texture;
        if (!haveSettings)
        {
            // An entry with default settings is stored even for an unknown name, because the
            // deferred path below needs somewhere to set its flag.
            settingsIt = settings_.emplace(base, TextureSettings()).first;
            texture = createTexture2D(name);
        }
        else
        {
            // The new texture is created with these settings, so no earlier change is left to
            // carry out.
            settingsIt->second.reloadNeeded = false;
            settingsIt->second.applyNeeded = false;
            texture = createTexture2D(name, settingsIt->second);
        }
        // Cached before loading starts, so a request for the same name made during the load finds
        // this object instead of creating another.
        textures_[name] = texture;
        if (!defer)
        {
            static_cast<Texture2D*>(texture.get())->loadFromFile(callback, policy);
        }
        else
        {
            // Remembers that the pixels are still unread, which sends the next call without defer
            // into the reload branch below.
            settingsIt->second.reloadNeeded = true;
            callWithName(callback, name);
        }
        return texture;
    }

    SharedPtr<Texture> texture = cached->second;
    // A subtexture's pixels belong to its atlas, so reloads and settings changes are carried out
    // on the parent.
    if (Subtexture* sub = asSubtexture(texture))
    {
        if (sub->parentNotLoaded())
        {
            // Only the requested subtexture passes the callback on; its siblings are reloaded
            // without one, so the caller is not told once for each of them.
            sub->reloadParent(callback);
            reloadSiblingParents(sub->parentFileName_, sub);
        }
        else if (!haveSettings)
        {
            callWithName(callback, name);
        }
        else if (settingsIt->second.reloadNeeded)
        {
            settingsIt->second.reloadNeeded = false;
            // Copied because the nested getTexture works on settings_ too and may add an entry for
            // the parent.
            const TextureSettings settings = settingsIt->second;
            SharedPtr<Texture> parent =
                getTexture(sub->parentFileName_, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
            // The settings stored under the subtexture's name now govern the whole atlas, and so
            // every other image in it.
            parent->settings_ = settings;
            parent->_applySettings();
            parent->reload(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED);
            sub->reloadParent(callback);
            reloadSiblingParents(sub->parentFileName_, sub);
        }
        else if (settingsIt->second.applyNeeded)
        {
            // A change of this kind needs no file read, so the callback is called before
            // returning.
            settingsIt->second.applyNeeded = false;
            const TextureSettings settings = settingsIt->second;
            SharedPtr<Texture> parent =
                getTexture(sub->parentFileName_, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
            parent->settings_ = settings;
            parent->_applySettings();
            parent->_applySettings();
            callWithName(callback, name);
        }
        else
        {
            callWithName(callback, name);
        }
        return texture;
    }

    // A pending reload goes before a pending settings change. Under defer it stays pending, and
    // the flag is kept for a later call.
    if (haveSettings && settingsIt->second.reloadNeeded && !defer)
    {
        settingsIt->second.reloadNeeded = false;
        texture->settings_ = settingsIt->second;
        texture->_applySettings();
        texture->reload(callback, policy);
    }
    else if (haveSettings && settingsIt->second.applyNeeded)
    {
        settingsIt->second.applyNeeded = false;
        texture->settings_ = settingsIt->second;
        texture->_applySettings();
        texture->_applySettings();
        callWithName(callback, name);
    }
    else
    {
        callWithName(callback, name);
    }
    return texture;
}

// A list that is already loaded answers at once, one that is being read only queues the callback,
// and any other starts a read. Callers asking for the same list during a read therefore share it.
void TextureManager::loadTextureAtlas(const std::string& imageList, SharedPtr<Callback> callback)
{
    auto loaded = loadedAtlases_.find(imageList);
    if (loaded != loadedAtlases_.end())
    {
        if (callback)
        {
            TextureAtlasLoadedParameters params{
                imageList, getTexture(loaded->second, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false)};
            callback->invoke(&params);
        }
        return;
    }
    // Counted before the insertion, or the first caller would see its own entry and never start
    // the read. Null callbacks are queued as well, since an entry is what marks the read as
    // running.
    const bool readRunning = atlasCallbacks_.count(imageList) > 0;
    atlasCallbacks_.emplace(imageList, callback);
    if (readRunning)
    {
        return;
    }
    PropertyList userData;
    // Sends the requested name along with the read, because the waiting callbacks are filed under
    // it and the path that was read may differ.
    userData.setValueForKey("imagelist", Property(imageList));
    SharedPtr<Callback> onRead(new MemberCallback<TextureManager>(this, &TextureManager::_loadedTextureAtlas));
    FileManager::getInstancePtr()->readFile(imageList, onRead, userData, FileManager::PLATFORM_TAGGED);
}

// Tells everyone waiting for a list and forgets them. An empty texture means that the atlas
// failed.
void TextureManager::finishAtlasCallbacks(const std::string& imageList, const SharedPtr<Texture>& texture)
{
    std::vector<SharedPtr<Callback>> waiting;
    auto range = atlasCallbacks_.equal_range(imageList);
    for (auto it = range.first; it != range.second; ++it)
    {
        waiting.push_back(it->second);
    }
    // Removed before any callback runs, so a callback that requests the same list again adds a new
    // entry that is not erased here.
    atlasCallbacks_.erase(range.first, range.second);
    for (const SharedPtr<Callback>& callback : waiting)
    {
        if (callback)
        {
            TextureAtlasLoadedParameters params{imageList, texture};
            callback->invoke(&params);
        }
    }
}

void TextureManager::_loadedTextureAtlas(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    // Takes ownership of the buffer, so it is freed on every way out.
    std::unique_ptr<char[]> buffer(params->buffer);
    // The name the list was asked for; the waiting callbacks are kept under it.
    std::string imageList = params->userData["imagelist"].asString();
    if (imageList.empty())
    {
        imageList = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(params->path);
    }
    if (!buffer)
    {
        Logger::printf(kEngineChannel, Logger::Error, "image list '%s' not found\n", imageList.c_str());
        finishAtlasCallbacks(imageList, SharedPtr<Texture>());
        return;
    }
    XMLDocument document(buffer.get(), params->length, "ImageList");
    buffer.reset();
    // Only failure ends the wait here. After success, _loadAtlasGotTexture calls the waiting
    // callbacks.
    if (!document.isLoaded() || !_loadImageList(document, document.getRootNode(), imageList))
    {
        Logger::printf(kEngineChannel, Logger::Error, "image list '%s' (%s) could not be read\n", imageList.c_str(),
                       params->actualPath.c_str());
        finishAtlasCallbacks(imageList, SharedPtr<Texture>());
    }
}

// Reads the atlas's own values first and gives up if any is bad, then collects its images. A bad
// image is skipped without failing the list.
bool TextureManager::_loadImageList(const XMLDocument& document, xmlNodePtr root, const std::string& imageList)
{
    (void)document;
    ContentReader list(imageList, root);
    std::string file, basePath;
    float atlasSize[2] = {0.0f, 0.0f};
    float drawScale = 1.0f;
    // Both sides must be above zero because the texture coordinates are divided by them.
    list.require("imgSize", atlasSize, FloatRange::above(0.0f));
    list.require("file", file);
    list.require("textureBasePath", basePath);
    list.read("drawScale", drawScale, FloatRange::atLeast(0.0f));
    if (!list.ok())
    {
        return false;
    }
    const float atlasW = atlasSize[0];
    const float atlasH = atlasSize[1];
    const std::string atlasName = adjustName(file);
    // The texture callback receives only the atlas name, so this is its way back to the list and
    // its waiting callers.
    atlasImageLists_[atlasName] = imageList;

    std::vector<SubTexInfo> infos;
    list.forEachChild("Image", [&](ContentReader& image) {
        std::string name;
        float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float offset[2] = {0.0f, 0.0f};
        image.require("name", name);
        image.require("rect", rect);
        image.require("offset", offset);
        if (!image.ok())
        {
            return; // logged; the image is skipped
        }
        const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
        // Written as negated comparisons so that NaN is refused too. The products must be finite
        // because an infinite float has no uint32_t value.
        if (!(w >= 0.0f) || !(h >= 0.0f) || !std::isfinite(w * drawScale) || !std::isfinite(h * drawScale))
        {
            image.refuse("rect", "needs a width and height of at least 0 that the draw scale keeps finite");
            return;
        }
        SubTexInfo info;
        info.texName = basePath + name;
        // The draw scale changes the drawn size but not the area sampled. In a 512 by 256 atlas
        // with scale 0.5, the rectangle 128, 64, 64, 32 gives a size of 32 by 16, with U and V
        // both running from 0.25 to 0.375. Fractions of the size are cut off.
        info.data.width = uint32_t(drawScale * w);
        info.data.height = uint32_t(drawScale * h);
        info.data.minU = x / atlasW;
        info.data.minV = y / atlasH;
        info.data.maxU = (x + w) / atlasW;
        info.data.maxV = (y + h) / atlasH;
        info.data.offset = Vector2(offset[0], offset[1]);
        info.data.flags = TextureFlagHasOffset;
        infos.push_back(info);
    });
    // Must be stored before the request below: a deferred getTexture can call back before it
    // returns, and the callback looks for the images here.
    pendingSubtextures_[atlasName] = infos;
    SharedPtr<Callback> gotTexture(new MemberCallback<TextureManager>(this, &TextureManager::_loadAtlasGotTexture));
    getTexture(atlasName, gotTexture, FileManager::PLATFORM_TAGGED, true);
    return true;
}

// Turns the pending rectangles of an atlas into cached subtextures, marks its list as loaded and
// tells the waiting callers.
void TextureManager::_loadAtlasGotTexture(void* data)
{
    const std::string atlasName = *static_cast<std::string*>(data);
    auto pending = pendingSubtextures_.find(atlasName);
    // The images were already handled by an earlier call, so there is nothing left to do.
    if (pending == pendingSubtextures_.end())
    {
        return;
    }
    const std::vector<SubTexInfo> infos = pending->second;
    pendingSubtextures_.erase(pending);
    // Deferred again, so making the subtextures does not cause the atlas file to be read.
    SharedPtr<Texture> atlas = getTexture(atlasName, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, true);
    for (const SubTexInfo& info : infos)
    {
        // The cache has one entry per name, and such a subtexture would also name itself as its
        // parent.
        if (info.texName == atlas->getFileName())
        {
            Logger::printf(kEngineChannel, Logger::Error,
                           "atlas '%s': an image may not share the atlas's own name; skipped\n", atlasName.c_str());
            continue;
        }
        SharedPtr<Texture> sub = createSubtexture(info.texName, atlas, info.data);
        // emplace keeps an existing entry, so a name that is already cached stays with its old
        // texture.
        textures_.emplace(info.texName, sub);
        // Lets go of the atlas again, because a handle kept here would hold its reference count
        // above one and stop _removeUnusedTextures from dropping it. The link survives in
        // parentFileName_, by which the other methods find an atlas's subtextures.
        static_cast<Subtexture*>(sub.get())->parent_ = SharedPtr<Texture>();
        sub->name_ = Texture::NO_TEXTURE;
    }
    const std::string imageList = atlasImageLists_[atlasName];
    // Recorded before the callbacks run, so one that requests the same list again gets the loaded
    // atlas and not a second read.
    loadedAtlases_[imageList] = atlas->getFileName();
    finishAtlasCallbacks(imageList, atlas);
}

// Returns false when the list is not loaded. Only the cache's handles go; textures held elsewhere
// live on until released.
bool TextureManager::unloadTextureAtlas(const std::string& imageList)
{
    auto loaded = loadedAtlases_.find(imageList);
    if (loaded == loadedAtlases_.end())
    {
        return false;
    }
    const std::string atlasName = loaded->second;
    _unloadTextureAndSubTextures(atlasName);
    loadedAtlases_.erase(imageList);
    return true;
}

// Subtextures are matched by their parent's name and the atlas by its own key. Continuing from the
// iterator that erase returns keeps the loop valid after a removal.
void TextureManager::_unloadTextureAndSubTextures(const std::string& atlasName)
{
    for (auto it = textures_.begin(); it != textures_.end();)
    {
        Subtexture* sub = asSubtexture(it->second);
        const bool drop = sub ? sub->parentFileName_ == atlasName : it->first == atlasName;
        it = drop ? textures_.erase(it) : std::next(it);
    }
}

void TextureManager::reloadTextureAtlas(const std::string& imageList, SharedPtr<Callback> callback)
{
    const std::string stripped = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(imageList);
    // Without this step the load below would find the list in loadedAtlases_ and answer with the
    // old atlas. For a list that is not loaded it does nothing, and the call becomes a plain load.
    unloadTextureAtlas(stripped);
    loadTextureAtlas(stripped, callback);
}

void TextureManager::loadTextureSettings(const std::string& fileName)
{
    SharedPtr<Callback> onRead(new MemberCallback<TextureManager>(this, &TextureManager::_loadedTextureSettings));
    FileManager::getInstancePtr()->readFile(fileName, onRead, PropertyList(), FileManager::PLATFORM_TAGGED);
}

void TextureManager::_loadedTextureSettings(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    std::unique_ptr<char[]> buffer(params->buffer);
    if (!buffer)
    {
        Logger::printf(kEngineChannel, Logger::Error, "texture settings '%s' not found\n", params->path.c_str());
        return;
    }
    XMLDocument document(buffer.get(), params->length, "TextureSettings");
    buffer.reset();
    if (!document.isLoaded())
    {
        Logger::printf(kEngineChannel, Logger::Error, "texture settings '%s' could not be read\n",
                       params->path.c_str());
        return;
    }
    const ContentReader list(params->actualPath, document.getRootNode());
    list.forEachChild("Texture", [this](ContentReader& texture) {
        std::string name;
        TextureSettings settings;
        if (!readTextureSettingsElement(texture, name, settings))
        {
            return;
        }
        // A texture that is not cached yet will be created with these settings anyway, so the
        // flags would only cause an extra reload at its next request.
        if (textures_.find(name) == textures_.end())
        {
            settings.reloadNeeded = false;
            settings.applyNeeded = false;
        }
        setTextureSettings(name, settings);
    });
}

// Applies the settings to a cached texture of this name and stores them for later loads.
// Extensions are tried in the order .png, .jpg, .pvr, and only the first match is updated. If none
// is cached, the flags are stored as given and getTexture deals with them.
void TextureManager::setTextureSettings(const std::string& fileName, TextureSettings settings)
{
    const std::string base = StringHelper::removeExtension(fileName);
    for (const char* extension : mSupportedExtensions)
    {
        auto it = textures_.find(base + extension);
        if (it == textures_.end())
        {
            continue;
        }
        SharedPtr<Texture> texture = it->second;
        if (settings.reloadNeeded)
        {
            // Cleared before the settings are copied to the texture and to settings_, so the next
            // getTexture does not repeat this reload.
            settings.reloadNeeded = false;
            texture->settings_ = settings;
            texture->_applySettings();
            texture->reload(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED);
        }
        texture->settings_ = settings;
        texture->_applySettings();
        break;
    }
    settings_[base] = settings;
}

// Asking for an unknown name stores default settings for it. The caller gets a copy, so changes
// take effect only through setTextureSettings.
TextureSettings TextureManager::getTextureSettings(const std::string& fileName)
{
    const std::string base = StringHelper::removeExtension(fileName);
    return settings_.emplace(base, TextureSettings()).first->second;
}

// Replaces the cached texture with a new object read from its file, so handles given out earlier
// keep the old one. A name that is not cached is not loaded, but its callback still runs.
void TextureManager::reloadTextureFromDisk(const std::string& requested, SharedPtr<Callback> callback)
{
    const std::string name = adjustName(requested);
    auto cached = textures_.find(name);
    if (cached == textures_.end())
    {
        Logger::printf(kEngineChannel, Logger::Info, "reloadTextureFromDisk: '%s' is not loaded; nothing to reload\n",
                       name.c_str());
        callWithName(callback, name);
        return;
    }
    if (Subtexture* sub = asSubtexture(cached->second))
    {
        sub->reloadParent(callback);
        return;
    }
    // A fresh texture with the settings stored for the name, so a reload keeps
    // premultiplication, colour space and sampling.
    TextureSettings settings = getTextureSettings(name);
    settings.reloadNeeded = false;
    settings.applyNeeded = false;
    SharedPtr<Texture> texture = createTexture2D(name, settings);
    // The iterator is still valid, since the calls since the lookup touch settings_ and not
    // textures_. The new texture is in place before its load can call back.
    cached->second = texture;
    static_cast<Texture2D*>(texture.get())->loadFromFile(callback, FileManager::PLATFORM_TAGGED);
}

// Drops the cache's handle only. The stored settings remain and are used when the name is loaded
// again.
void TextureManager::clearTexture(const std::string& fileName)
{
    textures_.erase(adjustName(fileName));
}

void TextureManager::memoryWarning(bool force)
{
    if (ignoreMemoryWarning)
    {
        Logger::printf("Kestovar", Logger::Debug,
                       "TextureManager received memory warning, but ignoreMemoryWarning was set!\n");
        return;
    }
    Logger::printf("Kestovar", Logger::Debug, "Memory Warning (%d) cache count: %ld\n", force ? 1 : 0,
                   long(textures_.size()));
    // Parents are released first: while an idle subtexture holds its atlas, the atlas's count
    // stays above one and the removal below would pass it over.
    _clearSubtextureParents();
    _removeUnusedTextures(force);
    GraphicsGL::resetTextureBindings();
    Logger::printf("Kestovar", Logger::Debug, "Cache count after warning: %ld\n", long(textures_.size()));
}

void TextureManager::_clearSubtextureParents()
{
    for (auto& entry : textures_)
    {
        Subtexture* sub = asSubtexture(entry.second);
        // A count of one means that only the cache holds the subtexture. One in use elsewhere
        // keeps its atlas.
        if (sub && entry.second.getReferenceCount() == 1)
        {
            sub->parent_ = SharedPtr<Texture>();
            sub->name_ = Texture::NO_TEXTURE;
        }
    }
}

// Drops textures that only the cache holds. Subtextures stay, since their rectangles come from the
// image list and not from a file of their own. With force set, even textures marked alwaysInMemory
// go.
void TextureManager::_removeUnusedTextures(bool force)
{
    for (auto it = textures_.begin(); it != textures_.end();)
    {
        const SharedPtr<Texture>& texture = it->second;
        if (texture.getReferenceCount() == 1 && texture->getType() != TextureTypeSubtexture &&
            (force || !texture->settings_.alwaysInMemory))
        {
            Logger::printf("Kestovar", Logger::Debug, "Unloading %s\n", texture->getFileName().c_str());
            it = textures_.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

} // namespace Kestovar
