// Loading an object: its definition file (".hs"), the sprites it names and
// the default properties, then the level's properties over them. The load
// ends exactly once, with success or an error, whether the file manager and
// the sprites answer at once or later.

#include "Interactive/InteractiveObject.h"

#include "GameKit/ContentRoots.h"
#include "GameKit/ObjectDefinition.h"

#include "Graphics/Sprite.h"
#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <memory>

namespace Zorrit
{

using GameKit::DetachableCallback;
using GameKit::ObjectDefinition;
using GameKit::ObjectSpriteDefinition;
using Kestovar::FileManager;
using Kestovar::SharedPtr;
using Kestovar::Sprite;
using Kestovar::Vector2;

namespace
{

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr const char* OBJECTS_ROOT = "/Zorrit/Objects/";

// A read answered after its request was abandoned: the buffer is ours to
// free.
void freeReadBuffer(void* params)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] read->buffer;
    read->buffer = nullptr;
}

// A definition path names a file below the objects folder.
bool isUsableDefinitionPath(const std::string& path)
{
    if (!GameKit::ContentRoots::isInRoots(path, {OBJECTS_ROOT}))
    {
        return false;
    }
    const size_t slash = path.rfind('/');
    return slash + 1 < path.size() && path[slash + 1] != '.';
}

std::unique_ptr<char[]> takeBuffer(FileManager::ReadFileCallbackParameters& read)
{
    std::unique_ptr<char[]> buffer(read.buffer);
    read.buffer = nullptr;
    return buffer;
}

} // namespace

void InteractiveObject::init(const std::string& fileName, const Kestovar::PropertyList& levelProperties,
                             SharedPtr<Kestovar::Callback> initFinished)
{
    KESTOVAR_ASSERT(mLoadState != LOAD_PENDING, "an object is initialised once");
    mInitFinishedCallback = initFinished;
    mFileName = fileName;
    // The definition file's own count.
    beginLoad();
    if (!isUsableDefinitionPath(fileName))
    {
        _failDefinition(levelProperties,
                        "\"" + fileName + "\" is not an object definition path under \"" + OBJECTS_ROOT + "\"");
        return;
    }
    mFileReadCallback = SharedPtr<DetachableCallback<InteractiveObject>>(
        new DetachableCallback<InteractiveObject>(this, &InteractiveObject::_initFileLoaded, &freeReadBuffer));
    // The level's properties travel with the request.
    FileManager::getInstancePtr()->readFile(fileName,
                                            Kestovar::static_pointer_cast<Kestovar::Callback>(mFileReadCallback),
                                            levelProperties, FileManager::PLATFORM_TAGGED);
}

void InteractiveObject::_failDefinition(const Kestovar::PropertyList& levelProperties, const std::string& error)
{
    // The level's own keys stay with the object, so an editor saves them back
    // as they were even though the definition never loaded.
    mProperties = levelProperties;
    _finishLoad(false, error);
}

void InteractiveObject::_initFileLoaded(void* params)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    const std::unique_ptr<char[]> buffer = takeBuffer(*read);
    if (!buffer)
    {
        _failDefinition(read->userData, "\"" + read->path + "\" was not found");
        return;
    }
    const std::string& path = read->actualPath.empty() ? read->path : read->actualPath;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = Kestovar::XML::loadDocMemory(buffer.get(), read->length, "InteractiveObject", document, path);
    if (root == nullptr)
    {
        _failDefinition(read->userData,
                        "\"" + path + "\" is not an object definition (XML with root \"InteractiveObject\")");
        return;
    }
    ObjectDefinition definition = ObjectDefinition::defaults();
    if (!ObjectDefinition::read(path, root, definition, GameKit::siblingObjectRules()))
    {
        xmlFreeDoc(document);
        _failDefinition(read->userData, "\"" + path + "\" is not an object definition");
        return;
    }
    _applyDefinition(definition);
    _initFromXML(document, root);
    xmlFreeDoc(document);
    setProperties(read->userData);
    if (loadAnswered())
    {
        _finishLoad(true, std::string());
    }
}

void InteractiveObject::_applyDefinition(const ObjectDefinition& definition)
{
    for (const std::vector<Vector2>& shape : definition.mShapes)
    {
        mShapes.push_back(shape);
        mGlobalShapes.push_back(shape);
        _updateGlobalShape(false);
    }
    // Every sprite is counted before the first one is asked for.
    addLoads(int(definition.mSprites.size()));
    if (!mSpriteLoadedCallback)
    {
        mSpriteLoadedCallback = SharedPtr<DetachableCallback<InteractiveObject>>(
            new DetachableCallback<InteractiveObject>(this, &InteractiveObject::_spriteLoaded));
    }
    for (const ObjectSpriteDefinition& entry : definition.mSprites)
    {
        auto* sprite = new Sprite("IO_Sprite", Vector2::Zero, 0.0f, Vector2::One, 0);
        addSprite(sprite, entry.mPosition, entry.mAngleDegrees * DEGREES_TO_RADIANS, entry.mGridSize,
                  !entry.mIsBackground, entry.mDrawLayer);
        if (entry.mHasVisible)
        {
            sprite->setVisible(entry.mVisible);
        }
        sprite->loadFromXML(entry.mFileName, Kestovar::static_pointer_cast<Kestovar::Callback>(mSpriteLoadedCallback));
    }
    if (!definition.mDefaultProperties.empty())
    {
        setProperties(definition.mDefaultProperties);
    }
}

void InteractiveObject::_spriteLoaded(void* params)
{
    Sprite* sprite = *static_cast<Sprite**>(params);
    bool found = false;
    for (std::vector<SpriteInfo>* list : {&mForegroundSprites, &mBackgroundSprites})
    {
        for (SpriteInfo& info : *list)
        {
            if (found || info.mSprite != sprite)
            {
                continue;
            }
            found = true;
            info.mLoaded = true;
            // The scale holds the size in world units until the frame size
            // is known.
            const Vector2 frame = sprite->getCurrentSize();
            if (frame.x != 0.0f && frame.y != 0.0f)
            {
                const Vector2 size = sprite->getLocalScale();
                sprite->setLocalScale(Vector2(size.x / frame.x, size.y / frame.y));
            }
            _spriteHasLoaded(sprite);
        }
    }
    if (loadAnswered())
    {
        _finishLoad(true, std::string());
    }
}

void InteractiveObject::_finishLoad(bool success, const std::string& error)
{
    if (!endLoad(success))
    {
        return;
    }
    if (success)
    {
        _updateGlobalShape(true);
        _buildVaccuum();
        _initFinished();
    }
    else
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error, "Object \"%s\" not loaded: %s\n", getName(),
                                 error.c_str());
    }
    // Last: the receiver may do anything with the object.
    const SharedPtr<Kestovar::Callback> callback = mInitFinishedCallback;
    if (callback)
    {
        InitFinishedParameters finished;
        finished.mObject = this;
        finished.mSuccess = success;
        finished.mError = error;
        callback->invoke(&finished);
    }
}

// --- Default properties for the level editor ---------------------------------

namespace
{

// Answers every caller waiting for the file, once each.
void answerDefaultProperties(const std::string& fileName, const Kestovar::PropertyList& properties, bool success)
{
    auto found = InteractiveObject::mPropertiesCallbacks.find(fileName);
    if (found == InteractiveObject::mPropertiesCallbacks.end())
    {
        return;
    }
    const std::vector<SharedPtr<Kestovar::Callback>> callbacks = std::move(found->second);
    InteractiveObject::mPropertiesCallbacks.erase(found);
    for (const SharedPtr<Kestovar::Callback>& callback : callbacks)
    {
        if (callback)
        {
            InteractiveObject::DefaultPropertiesParameters answer;
            answer.mFileName = fileName;
            answer.mProperties = properties;
            answer.mSuccess = success;
            callback->invoke(&answer);
        }
    }
}

void gotDefaultProperties(void* params)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    const std::unique_ptr<char[]> buffer = takeBuffer(*read);
    Kestovar::PropertyList properties;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = buffer ? Kestovar::XML::loadDocMemory(buffer.get(), read->length, "InteractiveObject", document,
                                                            read->actualPath)
                             : nullptr;
    if (root == nullptr)
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "Default properties of \"%s\": not an object definition file\n", read->path.c_str());
        answerDefaultProperties(read->path, properties, false);
        return;
    }
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
    {
        if (Kestovar::ContentReader::isElement(child, "DefaultProperties"))
        {
            Kestovar::XML::parsePropertyList(child, properties);
        }
    }
    xmlFreeDoc(document);
    answerDefaultProperties(read->path, properties, true);
}

} // namespace

void InteractiveObject::getDefaultProperties(const std::string& fileName, SharedPtr<Kestovar::Callback> callback)
{
    std::vector<SharedPtr<Kestovar::Callback>>& waiting = mPropertiesCallbacks[fileName];
    waiting.push_back(callback);
    if (!isUsableDefinitionPath(fileName))
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "Default properties of \"%s\": not an object definition path under \"%s\"\n",
                                 fileName.c_str(), OBJECTS_ROOT);
        answerDefaultProperties(fileName, Kestovar::PropertyList(), false);
        return;
    }
    // One read answers every caller waiting by then.
    if (waiting.size() > 1)
    {
        return;
    }
    FileManager::getInstancePtr()->readFile(
        fileName, SharedPtr<Kestovar::Callback>(new Kestovar::Callback(&gotDefaultProperties)),
        Kestovar::PropertyList(), FileManager::PLATFORM_TAGGED);
}

} // namespace Zorrit
