#pragma once

// A drawable node owning a tree of bones with sprites hung on them, and an
// animation manager whose animations move the bones and sprites. Described by
// ".skeleton" files:
//
//   <Skeleton name="..." curveCollection="/Curves/x.bin" animations="/Animations/x.xml">
//     <Bone name="hip" localPos="0 0" localScale="1 1" localAngleDeg="0">
//       <Sprite name="body" relativePath="/Sprites/body.sprite" localLayer="2"/>
//       <Bone name="arm" localAngleRad="0.5"> ... </Bone>
//     </Bone>
//   </Skeleton>

#include "Animation/AnimationManager.h"
#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "SceneGraph/DrawableNode.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <map>
#include <string>

namespace Kestovar
{

class Bone;
class Sprite;
class SpriteBatch;

class Skeleton : public DrawableNode
{
public:
    static constexpr int NODE_TAG = 1;

    Skeleton(const std::string& name, int tag);
    ~Skeleton() override;
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Starts loading a ".skeleton" file. The callback is told exactly once
    // with the address of a Skeleton* variable: the new skeleton, placed and
    // named as given and owned by the receiver, or null when the file is
    // missing or refused.
    static void loadSkeletonWithCallback(const std::string& path, SharedPtr<Callback> callback, const Vector2& position,
                                         float angle, const Vector2& scale, const std::string& name);
    // Builds a skeleton from a "Skeleton" root element; null for a null
    // element or content that breaks the file's rules (logged).
    static Skeleton* createFromXmlNode(xmlNodePtr root);

    // Reads an animation file (root "Animations") into the animation manager.
    void loadAnimationsFromXml(const std::string& path);

    // Adopt a bone or a sprite; false (and nothing adopted) when the name, or
    // the sprite's local layer, is taken.
    bool addRootBone(Bone* bone);
    bool addChildBone(Bone* parent, Bone* bone);
    bool addSpriteAsChildToBone(Bone* bone, Sprite* sprite, int localLayer);

    Bone* getBone(const std::string& name) const;
    Sprite* getSprite(const std::string& name) const;
    // The bone of that name, else the sprite of that name, else null.
    Node* getNode(const std::string& name) const;

    void update(float dt);
    // Sprites in ascending local layer.
    void draw(SpriteBatch* batch) override;
    // Every sprite takes the skeleton's layer; local layers order them within it.
    void setLayer(int layer) override;
    void setColor(const Color& colour);
    // Turning it on flips a skeleton that is the right way up.
    void setScreenSpace(bool on);

    AnimationManager& getAnimationManager() { return mAnimationManager; }
    const std::map<std::string, Bone*>& getBones() const { return mBones; }
    const std::map<std::string, Sprite*>& getSprites() const { return mSprites; }
    const std::map<int, Sprite*>& getSpritesByLayer() const { return mSpritesByLayer; }
    const Color& getColor() const { return mColor; }
    const std::string& getCurveCollectionPath() const { return mCurveCollectionPath; }
    bool isScreenSpace() const { return mScreenSpace; }

    // Loads waiting for their file, by key ("path", then "path1", "path2" ...).
    static const std::multimap<std::string, SharedPtr<Callback>>& getPendingLoads() { return mCallbackMap; }

    // File manager callbacks.
    static void _skeletonFileLoaded(void* parameters);
    void _animationFileLoaded(void* parameters);

private:
    bool buildChildren(xmlNodePtr element, Bone* parent);

    std::map<std::string, Bone*> mBones;
    std::map<std::string, Sprite*> mSprites;
    std::map<int, Sprite*> mSpritesByLayer;
    AnimationManager mAnimationManager;
    Color mColor{0, 0, 0, 255};
    std::string mCurveCollectionPath;
    bool mScreenSpace = false;
    // Cleared when the skeleton dies, so a late animation file is dropped.
    SharedPtr<bool> mAlive;

    static std::multimap<std::string, SharedPtr<Callback>> mCallbackMap;
};

} // namespace Kestovar
