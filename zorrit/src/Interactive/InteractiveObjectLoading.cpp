// Loading an object: its definition file (".hs"), the sprites it names and
// the default properties, then the level's properties over them. The load
// ends exactly once, with success or an error, whether the file manager and
// the sprites answer at once or later.

#include "Interactive/InteractiveObject.h"

#include "GameKit/ObjectDefinition.h"
#include "GameKit/ObjectLoading.h"

#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

namespace Zorrit
{

namespace ObjectLoading = GameKit::ObjectLoading;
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

bool isUsableDefinitionPath(const std::string& path)
{
    return ObjectLoading::isUsableDefinitionPath(path, OBJECTS_ROOT);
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
    mFileReadCallback = SharedPtr<DetachableCallback<InteractiveObject>>(new DetachableCallback<InteractiveObject>(
        this, &InteractiveObject::_initFileLoaded, &ObjectLoading::freeAbandonedRead));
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
    ObjectDefinition definition;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    std::string error;
    if (!ObjectLoading::readDefinition(*read, GameKit::siblingObjectRules(), "is not an object definition", definition,
                                       document, root, error))
    {
        _failDefinition(read->userData, error);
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
            ObjectLoading::scaleToFrame(sprite);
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
    ObjectLoading::finish(*this, success, error);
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
    Kestovar::PropertyList properties;
    const bool success = ObjectLoading::readDefaultProperties(*read, properties);
    answerDefaultProperties(read->path, properties, success);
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
