/*
 * Keeps a set of named animations, plays one of them at a time and draws its current frame at the
 * node's world transform. A sprite file is read through a callback; each Animation element then
 * loads by itself and is adopted into the set when it answers. A pending count covers the file and
 * its animations, so the loaded callback waits for them all. Update advances the current animation
 * and passes its events on, and draw queues a quad on a SpriteBatch that must already be started.
 */
#include "Graphics/Sprite.h"

#include "Graphics/SpriteBatch.h"
#include "GuardedCallback.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

#include <cmath>
#include <cstring>

namespace Kestovar
{

Sprite::Sprite(const std::string& name, const Vector2& position, float angle, const Vector2& size, int tag)
    : DrawableNode(name, tag), mAlive(new bool(true))
{
    Node::setLocalPosition(position);
    setLocalScale(size);
    setLocalAngle(angle);
}

// Builds a one-frame animation from the texture, so a plain picture goes through the same update
// and draw path as a loaded sprite.
Sprite::Sprite(const std::string& name, SharedPtr<Texture> texture, const Vector2& position, const Vector2& size,
               float angle, const std::string& animationName, int tag)
    : DrawableNode(name, tag), mAlive(new bool(true))
{
    Node::setLocalPosition(position);
    setLocalAngle(angle);
    addAnimation(SharedPtr<SpriteAnimation>(new SpriteAnimation(animationName, texture, size)));
    setAnimation(animationName);
}

// Clears the flag that was handed to the guarded callbacks, since a file or atlas may still answer
// after the sprite is gone.
Sprite::~Sprite()
{
    *mAlive = false;
}

void Sprite::loadFromXML(const std::string& path, SharedPtr<Callback> loaded)
{
    mLoadedCallback = loaded;
    // The read's own share: released when the file has been dealt with, so
    // the callback comes once, after the last animation, whether the file
    // and the atlases answer at once or later.
    ++mPendingLoads;
    readFile(path, true);
}

// Loads more animations without touching the pending count, so this read neither delays nor sets
// off the callback given to loadFromXML.
void Sprite::loadAnimationsFromXML(const std::string& path)
{
    readFile(path, false);
}

void Sprite::readFile(const std::string& path, bool counted)
{
    SharedPtr<Callback> onRead(new GuardedMemberCallback<Sprite>(
        this, counted ? &Sprite::_countedFileLoaded : &Sprite::_xmlFileLoaded, mAlive, &freeReadBuffer));
    FileManager::getInstancePtr()->readFile(path, onRead, PropertyList(), FileManager::PLATFORM_TAGGED);
}

void Sprite::_xmlFileLoaded(void* readParameters)
{
    readAnimations(readParameters, false);
}

// The animations must be counted before the read's own share is released. With two elements the
// count goes 1, 3, then down to 0 as the file and both animations finish, in whatever order they
// answer.
void Sprite::_countedFileLoaded(void* readParameters)
{
    readAnimations(readParameters, true);
    finishOneLoad();
}

void Sprite::readAnimations(void* readParameters, bool counted)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(readParameters);
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(params->buffer, params->length, "Sprite", doc);
    // The read buffer is owned by this handler and is not needed after parsing. It is nulled so
    // that the parameters keep no dangling pointer.
    delete[] params->buffer;
    params->buffer = nullptr;
    if (!root)
    {
        Logger::printf("Kestovar", Logger::Error, "sprite file %s could not be read as a sprite (handler %s)\n",
                       params->path.c_str(), params->handlerName.c_str());
        // A document can exist without an accepted root, so it has to be freed on this path too.
        if (doc)
        {
            xmlFreeDoc(doc);
        }
        return;
    }

    // Gathered first, so that the full number is added to the pending count before any of the
    // loads can answer.
    std::vector<xmlNodePtr> elements;
    for (xmlNodePtr node = root->children; node; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "Animation") == 0)
        {
            elements.push_back(node);
        }
    }
    if (counted)
    {
        mPendingLoads += static_cast<int>(elements.size());
    }
    for (xmlNodePtr element : elements)
    {
        SharedPtr<SpriteAnimation> animation(new SpriteAnimation());
        // Listed before the load starts, because loadFromXML can call back before it returns and
        // adopt searches this list. The entry also keeps the animation alive while its atlas is
        // pending.
        mLoadingAnimations.push_back(animation);
        SharedPtr<Callback> onLoaded(new GuardedMemberCallback<Sprite>(
            this, counted ? &Sprite::_countedAnimationLoaded : &Sprite::_animationLoaded, mAlive));
        animation->loadFromXML(element, onLoaded, params->actualPath);
    }
    // The elements die with the document. loadFromXML has copied what it needs by now, even where
    // an atlas is still to come.
    xmlFreeDoc(doc);
}

// Moves a finished animation from the loading list into the named set. One that failed is only
// taken off the list, and a pointer not found there is ignored.
void Sprite::adopt(SpriteAnimation* animation)
{
    for (auto it = mLoadingAnimations.begin(); it != mLoadingAnimations.end(); ++it)
    {
        if (it->get() != animation)
        {
            continue;
        }
        // Holds a reference across the erase, which drops the list's own one and makes the
        // iterator unusable.
        SharedPtr<SpriteAnimation> owned = *it;
        mLoadingAnimations.erase(it);
        if (!owned->hasLoadFailed())
        {
            addAnimation(owned);
        }
        return;
    }
}

void Sprite::_animationLoaded(void* animationPointer)
{
    adopt(*static_cast<SpriteAnimation**>(animationPointer));
}

void Sprite::_countedAnimationLoaded(void* animationPointer)
{
    adopt(*static_cast<SpriteAnimation**>(animationPointer));
    finishOneLoad();
}

// Failed animations count as finished too, so the callback still comes when some could not be
// loaded.
void Sprite::finishOneLoad()
{
    if (mPendingLoads > 0 && --mPendingLoads == 0 && mLoadedCallback)
    {
        // The local copy keeps the callback alive if the handler replaces it or destroys the
        // sprite; no member is touched after the call.
        SharedPtr<Callback> callback = mLoadedCallback;
        Sprite* self = this;
        callback->invoke(&self);
    }
}

// Stores under the animation's name, replacing an earlier one of that name. While the set holds a
// single animation, that one is made current, so a sprite can draw without a call to setAnimation.
SharedPtr<SpriteAnimation> Sprite::addAnimation(SharedPtr<SpriteAnimation> animation)
{
    mAnimations[animation->getName()] = animation;
    if (mAnimations.size() == 1)
    {
        mCurrentAnimation = animation;
    }
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::getAnimation(const std::string& name) const
{
    auto it = mAnimations.find(name);
    return it == mAnimations.end() ? SharedPtr<SpriteAnimation>() : it->second;
}

// An unknown name leaves the current animation as it was and returns an empty pointer.
SharedPtr<SpriteAnimation> Sprite::setAnimation(const std::string& name)
{
    SharedPtr<SpriteAnimation> animation = getAnimation(name);
    if (animation)
    {
        mCurrentAnimation = animation;
    }
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::playAnimation(const std::string& name)
{
    return playAnimation(name, 0.0f);
}

SharedPtr<SpriteAnimation> Sprite::playAnimation(const std::string& name, float offset)
{
    SharedPtr<SpriteAnimation> animation = setAnimation(name);
    if (animation)
    {
        animation->play(offset);
        // Sent on every successful call, while the animation's own played event comes only if it
        // was not playing already.
        tell(SpriteAnimation::EVENT_PLAYED, -1);
    }
    return animation;
}

SharedPtr<SpriteAnimation> Sprite::playAnimation(const std::string& name, float offset,
                                                 SpriteAnimation::PlaybackMode mode, int loops)
{
    SharedPtr<SpriteAnimation> animation = setAnimation(name);
    if (animation)
    {
        animation->play(offset, mode, loops);
        tell(SpriteAnimation::EVENT_PLAYED, -1);
    }
    return animation;
}

void Sprite::tell(int eventType, int value)
{
    if (mEventCallback)
    {
        EventParameters params{this, mCurrentAnimation, eventType, value};
        SharedPtr<Callback> callback = mEventCallback;
        callback->invoke(&params);
    }
}

void Sprite::update(float dt)
{
    if (!mCurrentAnimation)
    {
        return;
    }
    // Stays -1 unless a marker is passed, when it becomes the marker's event number.
    int value = -1;
    const int result = mCurrentAnimation->update(dt, value);
    if (result == SpriteAnimation::EVENT_STOPPED || result == SpriteAnimation::EVENT_LOOPED ||
        result == SpriteAnimation::EVENT_MARKER)
    {
        tell(result, value);
    }
}

void Sprite::draw(SpriteBatch* batch)
{
    if (!mVisible || !mCurrentAnimation)
    {
        return;
    }
    const SpriteAnimation& animation = *mCurrentAnimation;
    const SpriteAnimation::AnimationFrame* frame = animation.getCurrentFrame();
    if (!frame || !animation.getAtlasTexture())
    {
        return;
    }
    Vector2 position, size;
    float angle = 0.0f;
    Rect rect;
    animation.projectCurrentFrame(getWorldPosition(), getWorldAngle(), getWorldScale(), position, angle, size, rect,
                                  mScreenSpace);
    // Multiplies two 0-255 channels as if they were fractions of 255 and truncates: 128 with 128
    // gives 16384 / 255 = 64.25, so 64.
    auto channel = [](uint8_t frameValue, uint8_t spriteValue) {
        const int v = static_cast<int>(static_cast<float>(frameValue) * static_cast<float>(spriteValue) * 0.003921569f);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    const Color colour(channel(frame->colour.r, mColor.r), channel(frame->colour.g, mColor.g),
                       channel(frame->colour.b, mColor.b), channel(frame->colour.a, mColor.a));
    batch->drawQuad(mLayer, animation.getAtlasTexture(), position, angle, size, rect, colour, VertexColorBlendMultiply);
}

// The frame's own size, without the node's world scale.
Vector2 Sprite::getCurrentSize() const
{
    return mCurrentAnimation ? mCurrentAnimation->getFrameSize() : Vector2(0.0f, 0.0f);
}

Vector2 Sprite::getCurrentFrameOffset() const
{
    if (!mCurrentAnimation)
    {
        return Vector2(0.0f, 0.0f);
    }
    // Scale first, then rotate by the world angle, as projectCurrentFrame does. A scaled offset of
    // (10, 0) at a quarter turn becomes (0, 10).
    const Vector2 offset = mCurrentAnimation->getCurrentFrameOffset() * getWorldScale();
    const float angle = getWorldAngle();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
}

} // namespace Kestovar
