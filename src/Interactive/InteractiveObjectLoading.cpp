// Loading an object: its definition file (".hs"), the sprites it names and
// the default properties, then the level's properties over them. The load
// ends exactly once, with success or an error, whether the file manager and
// the sprites answer at once or later.

#include "Interactive/InteractiveObject.h"
#include "Interactive/ObjectDefinition.h"

#include "GameKit/ObjectLoading.h"

#include "World/ContentRoots.h"

#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

namespace Ondrel
{

namespace ObjectLoading = GameKit::ObjectLoading;
using Kestovar::FileManager;
using Kestovar::SharedPtr;
using Kestovar::Sprite;
using Kestovar::Vector2;

namespace
{

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

bool isUsableDefinitionPath(const std::string& path)
{
    return ObjectLoading::isUsableDefinitionPath(path, ContentRoots::OBJECTS);
}

} // namespace

void InteractiveObject::init(const std::string& fileName, const Kestovar::PropertyList& levelProperties,
                             SharedPtr<Kestovar::Callback> initFinished)
{
    KESTOVAR_ASSERT(mLoadState != LOAD_PENDING, "an object is initialised once");
    mInitFinishedCallback = initFinished;
    mFileName = fileName;
    // The definition file's own count, held until the level's properties
    // are applied, so that sprites answering at once cannot end the load
    // early.
    beginLoad();
    if (!isUsableDefinitionPath(fileName))
    {
        _failDefinition(levelProperties, "\"" + fileName + "\" is not an object definition path under \"/Objects/\"");
        return;
    }
    mFileReadCallback = SharedPtr<DetachableCallback<InteractiveObject>>(new DetachableCallback<InteractiveObject>(
        this, &InteractiveObject::_initFileLoaded, &ObjectLoading::freeAbandonedRead));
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
    if (!ObjectLoading::readDefinition(*read, GameKit::mainGameObjectRules(), "has no \"Sprites\" element", definition,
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
        mLocalShapes.push_back(shape);
        mWorldShapes.push_back(shape);
        _updateGlobalShape(false);
    }
    if (!mSpriteLoadedCallback)
    {
        mSpriteLoadedCallback = SharedPtr<DetachableCallback<InteractiveObject>>(
            new DetachableCallback<InteractiveObject>(this, &InteractiveObject::_spriteLoaded));
    }
    for (const ObjectSpriteDefinition& entry : definition.mSprites)
    {
        auto* sprite = new Sprite("IO_Sprite", Vector2::Zero, 0.0f, Vector2::One, 0);
        addSprite(sprite, entry.mPosition, entry.mAngleDegrees * DEGREES_TO_RADIANS, entry.mGridSize,
                  !entry.mIsBackground, entry.mSizeRefAnim);
        if (entry.mHasVisible)
        {
            sprite->setVisible(entry.mVisible);
        }
        addLoads(1);
        sprite->loadFromXML(entry.mFileName, Kestovar::static_pointer_cast<Kestovar::Callback>(mSpriteLoadedCallback));
    }
    if (!definition.mDefaultProperties.empty())
    {
        setProperties(definition.mDefaultProperties);
    }
}

void InteractiveObject::addSprite(Sprite* sprite, const Vector2& position, float angle, const Vector2& size, bool main,
                                  const std::string& startAnimation)
{
    sprite->setLocalPosition(position);
    sprite->setLocalAngle(angle);
    // The size in world units; made a true scale once the sprite knows its
    // frame size.
    sprite->setLocalScale(size);
    SpriteInfo info;
    info.mSprite = sprite;
    info.mStartAnimation = startAnimation;
    (main ? mSprites : mBackgroundSprites).push_back(info);
    addChild(sprite);
}

void InteractiveObject::_spriteLoaded(void* params)
{
    Sprite* sprite = *static_cast<Sprite**>(params);
    const auto settle = [this, sprite](std::vector<SpriteInfo>& list, bool main) {
        for (SpriteInfo& info : list)
        {
            if (info.mSprite != sprite)
            {
                continue;
            }
            info.mLoaded = true;
            if (main && !info.mStartAnimation.empty())
            {
                sprite->setAnimation(info.mStartAnimation);
            }
            ObjectLoading::scaleToFrame(sprite);
            _spriteHasLoaded(sprite);
        }
    };
    settle(mSprites, true);
    settle(mBackgroundSprites, false);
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

void answerDefaultProperties(const std::string& fileName, const Kestovar::PropertyList& properties, bool success)
{
    auto found = InteractiveObject::mPropertiesCallbacks.find(fileName);
    if (found == InteractiveObject::mPropertiesCallbacks.end() || !found->second)
    {
        return;
    }
    const SharedPtr<Kestovar::Callback> callback = found->second;
    InteractiveObject::DefaultPropertiesParameters answer;
    answer.mFileName = fileName;
    answer.mProperties = properties;
    answer.mSuccess = success;
    callback->invoke(&answer);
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
    mPropertiesCallbacks[fileName] = callback;
    if (!isUsableDefinitionPath(fileName))
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "Default properties of \"%s\": not an object definition path under \"/Objects/\"\n",
                                 fileName.c_str());
        answerDefaultProperties(fileName, Kestovar::PropertyList(), false);
        return;
    }
    FileManager::getInstancePtr()->readFile(
        fileName, SharedPtr<Kestovar::Callback>(new Kestovar::Callback(&gotDefaultProperties)),
        Kestovar::PropertyList(), FileManager::PLATFORM_TAGGED);
}

} // namespace Ondrel
