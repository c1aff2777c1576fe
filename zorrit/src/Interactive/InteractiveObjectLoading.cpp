// Loading an object: its definition file (".hs"), the sprites it names and
// the default properties, then the level's properties over them. The load
// ends exactly once, with success or an error, whether the file manager and
// the sprites answer at once or later.

#include "Interactive/InteractiveObject.h"

#include "GameKit/ObjectDefinition.h"
#include "GameKit/ObjectLoading.h"

#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "Math/MathConstants.h"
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

constexpr const char* OBJECTS_ROOT = "/Zorrit/Objects/";

bool isUsableDefinitionPath(const std::string& path)
{
    return ObjectLoading::isUsableDefinitionPath(path, OBJECTS_ROOT);
}

} // namespace

void InteractiveObject::init(const std::string& fileName, const Kestovar::PropertyList& levelProperties,
                             SharedPtr<Kestovar::Callback> initFinished)
{
    ObjectLoading::start(*this, fileName, levelProperties, initFinished, OBJECTS_ROOT);
}

void InteractiveObject::_initFileLoaded(void* params)
{
    ObjectLoading::definitionRead(*this, params, GameKit::siblingObjectRules(), "is not an object definition");
}

void InteractiveObject::_applyDefinition(const ObjectDefinition& definition)
{
    ObjectLoading::applyDefinition(
        *this, definition, mShapes, mGlobalShapes, [this](Sprite* sprite, const ObjectSpriteDefinition& entry) {
            addSprite(sprite, entry.mPosition, entry.mAngleDegrees * Kestovar::kDegreesToRadians, entry.mGridSize,
                      !entry.mIsBackground, entry.mDrawLayer);
        });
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
        ObjectLoading::finish(*this, true, std::string());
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
            ObjectLoading::answerWaitingCaller(callback, fileName, properties, success);
        }
    }
}

} // namespace

void InteractiveObject::getDefaultProperties(const std::string& fileName, SharedPtr<Kestovar::Callback> callback)
{
    std::vector<SharedPtr<Kestovar::Callback>>& waiting = mPropertiesCallbacks[fileName];
    waiting.push_back(callback);
    // One read answers every caller waiting by then (a path that cannot be
    // read is answered at once, each time).
    if (waiting.size() > 1 && isUsableDefinitionPath(fileName))
    {
        return;
    }
    ObjectLoading::readDefaultPropertiesFile<&answerDefaultProperties>(fileName, OBJECTS_ROOT);
}

} // namespace Zorrit
