#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/SpriteAnimation.h"
#include "SceneGraph/DrawableNode.h"
#include "Utilities/Color.h"

#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

class SpriteBatch;

// The engine's animated picture: a drawable node holding named frame
// animations (read from ".sprite" files), playing one at a time and drawing
// its current frame as one quad from the animation's atlas. A sprite's size is
// its scale: frames carry their own sizes.
class Sprite : public DrawableNode
{
public:
    // What the event callback receives.
    struct EventParameters
    {
        Sprite* sprite;
        SharedPtr<SpriteAnimation> animation;
        int eventType;
        int value;
    };

    Sprite(const std::string& name, const Vector2& position, float angle, const Vector2& size, int tag);
    // A sprite showing the texture at the given size as a one-frame animation.
    Sprite(const std::string& name, SharedPtr<Texture> texture, const Vector2& position, const Vector2& size,
           float angle, const std::string& animationName, int tag);
    ~Sprite() override;

    // Loads the sprite file; `loaded` is told once, with the address of a
    // Sprite pointer, after every animation of the file has been built, also
    // when the file is missing, refused or partly bad.
    void loadFromXML(const std::string& path, SharedPtr<Callback> loaded);
    // Reads the file's animations into the sprite.
    void loadAnimationsFromXML(const std::string& path);

    SharedPtr<SpriteAnimation> addAnimation(SharedPtr<SpriteAnimation> animation);
    SharedPtr<SpriteAnimation> getAnimation(const std::string& name) const;
    SharedPtr<SpriteAnimation> setAnimation(const std::string& name);
    SharedPtr<SpriteAnimation> playAnimation(const std::string& name);
    SharedPtr<SpriteAnimation> playAnimation(const std::string& name, float offset);
    SharedPtr<SpriteAnimation> playAnimation(const std::string& name, float offset, SpriteAnimation::PlaybackMode mode,
                                             int loops);

    void update(float dt);
    void draw(SpriteBatch* batch) override;

    Vector2 getCurrentSize() const;
    // The current frame's offset in world units and direction.
    Vector2 getCurrentFrameOffset() const;

    const SharedPtr<SpriteAnimation>& getCurrentAnimation() const { return mCurrentAnimation; }
    void setCurrentAnimation(SharedPtr<SpriteAnimation> animation) { mCurrentAnimation = animation; }
    const std::map<std::string, SharedPtr<SpriteAnimation>>& getAnimations() const { return mAnimations; }
    bool isVisible() const { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    bool isScreenSpace() const { return mScreenSpace; }
    void setScreenSpace(bool screenSpace) { mScreenSpace = screenSpace; }
    const Color& getColor() const { return mColor; }
    void setColor(const Color& colour) { mColor = colour; }
    const SharedPtr<Callback>& getEventCallback() const { return mEventCallback; }
    void setEventCallback(SharedPtr<Callback> callback) { mEventCallback = callback; }
    // Animations of files still loading.
    int getPendingLoads() const { return mPendingLoads; }

    // Read callback of a sprite file and loaded callback of its animations.
    void _xmlFileLoaded(void* readParameters);
    void _animationLoaded(void* animationPointer);

private:
    // The same for a file read by loadFromXML, whose loads are counted.
    void _countedFileLoaded(void* readParameters);
    void _countedAnimationLoaded(void* animationPointer);
    void readFile(const std::string& path, bool counted);
    void readAnimations(void* readParameters, bool counted);
    // Moves an animation whose frames are built from the loading list into
    // the map (unless its load failed).
    void adopt(SpriteAnimation* animation);
    void finishOneLoad();
    void tell(int eventType, int value);

    std::map<std::string, SharedPtr<SpriteAnimation>> mAnimations;
    SharedPtr<SpriteAnimation> mCurrentAnimation;
    int mPendingLoads = 0;
    SharedPtr<Callback> mLoadedCallback;
    bool mVisible = true;
    bool mScreenSpace = false;
    Color mColor = Color::White;
    SharedPtr<Callback> mEventCallback;
    // Animations created from a file whose frames are still being built.
    std::vector<SharedPtr<SpriteAnimation>> mLoadingAnimations;
    // Cleared when the sprite dies, so late answers are dropped.
    SharedPtr<bool> mAlive;
};

} // namespace Kestovar
