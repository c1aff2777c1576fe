// Loading an object: its definition file (".hs"), the sprites it names and
// the default properties, then the level's properties over them. The load
// ends exactly once, with success or an error, whether the file manager and
// the sprites answer at once or later.

#include "Interactive/InteractiveObject.h"
#include "Interactive/ObjectDefinition.h"
#include "Math/MathConstants.h"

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

using Kestovar::kDegreesToRadians;

} // namespace

void InteractiveObject::init(const std::string& fileName, const Kestovar::PropertyList& levelProperties,
                             SharedPtr<Kestovar::Callback> initFinished)
{
    ObjectLoading::start(*this, fileName, levelProperties, initFinished, ContentRoots::OBJECTS);
}

void InteractiveObject::_initFileLoaded(void* params)
{
    ObjectLoading::definitionRead(*this, params, GameKit::mainGameObjectRules(), "has no \"Sprites\" element");
}

void InteractiveObject::_applyDefinition(const ObjectDefinition& definition)
{
    // Both shape lists are handed over along with a callback that adds a sprite. The callback
    // turns the definition's degrees into the radians addSprite expects, and reverses the
    // background flag into its main flag.
    ObjectLoading::applyDefinition(*this, definition, mLocalShapes, mWorldShapes,
                                   [this](Sprite* sprite, const ObjectSpriteDefinition& entry) {
                                       addSprite(sprite, entry.mPosition, entry.mAngleDegrees * kDegreesToRadians,
                                                 entry.mGridSize, !entry.mIsBackground, entry.mSizeRefAnim);
                                   });
}

// The order of calls fixes each sprite's place in its list, and other code depends on it:
// mGearIndex picks from mSprites, and getSpriteWorldSizeAt counts through both lists.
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
    // As a child the sprite follows the object's transform, which is why the position, angle and
    // scale above are local.
    addChild(sprite);
}

void InteractiveObject::_spriteLoaded(void* params)
{
    // The argument points to a variable holding the sprite pointer, not to the sprite itself,
    // hence the double indirection.
    Sprite* sprite = *static_cast<Sprite**>(params);
    const auto settle = [this, sprite](std::vector<SpriteInfo>& list, bool main) {
        for (SpriteInfo& info : list)
        {
            if (info.mSprite != sprite)
            {
                continue;
            }
            info.mLoaded = true;
            // Only main sprites switch to their start animation here; for a background sprite the
            // stored name is left unapplied. The switch comes before scaleToFrame so that the
            // scale is taken with that animation set.
            if (main && !info.mStartAnimation.empty())
            {
                sprite->setAnimation(info.mStartAnimation);
            }
            // Turns the world size that addSprite stored as the local scale into a true scale.
            // Until this has run, the sprite's scale must not be read as a factor.
            ObjectLoading::scaleToFrame(sprite);
            _spriteHasLoaded(sprite);
        }
    };
    settle(mSprites, true);
    settle(mBackgroundSprites, false);
    // Asked only after both lists are settled, so this sprite is already marked as loaded, scaled
    // and reported to _spriteHasLoaded before the load can finish.
    if (loadAnswered())
    {
        ObjectLoading::finish(*this, true, std::string());
    }
}

// --- Default properties for the level editor ---------------------------------

namespace
{

void answerDefaultProperties(const std::string& fileName, const Kestovar::PropertyList& properties, bool success)
{
    // A file name without an entry, or with an empty callback, is passed over silently, as nobody
    // waits for the answer.
    auto found = InteractiveObject::mPropertiesCallbacks.find(fileName);
    if (found == InteractiveObject::mPropertiesCallbacks.end() || !found->second)
    {
        return;
    }
    // The copy holds its own reference. If the callback asks for the same file again and so
    // replaces the map entry, it still stays alive until it returns.
    const SharedPtr<Kestovar::Callback> callback = found->second;
    ObjectLoading::answerWaitingCaller(callback, fileName, properties, success);
}

} // namespace

void InteractiveObject::getDefaultProperties(const std::string& fileName, SharedPtr<Kestovar::Callback> callback)
{
    // Stored before the read starts, because the answer may come at once and
    // answerDefaultProperties looks the callback up by file name. There is one entry for each
    // name, and the latest request holds it.
    mPropertiesCallbacks[fileName] = callback;
    ObjectLoading::readDefaultPropertiesFile<&answerDefaultProperties>(fileName, ContentRoots::OBJECTS);
}

} // namespace Ondrel
