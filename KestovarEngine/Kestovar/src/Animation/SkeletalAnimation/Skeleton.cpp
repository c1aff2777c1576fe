/*
 * Builds a skeleton of bones and sprites from an XML file read through FileManager, and runs it.
 * loadSkeletonWithCallback files the caller's callback in the static mCallbackMap and sends the
 * wanted placement along as user data; _skeletonFileLoaded finds the callback again, builds the
 * tree through createFromXmlNode and buildChildren and hands over the result. Animations come from
 * a second file that may answer after the skeleton has gone, which mAlive guards against. Bones
 * and sprites are linked as scene nodes and also kept in name maps, through which the destructor
 * deletes them.
 */
#include "Animation/SkeletalAnimation/Skeleton.h"

#include "Animation/Animation.h"
#include "Animation/SkeletalAnimation/Bone.h"
#include "Containers/MemberCallback.h"
#include "Graphics/Sprite.h"
#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Math/CurveManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

#include <string>

namespace Kestovar
{

// Callers waiting for a skeleton file, shared by all skeletons. loadSkeletonWithCallback keeps the
// keys distinct, so an answer finds its own caller.
std::multimap<std::string, SharedPtr<Callback>> Skeleton::mCallbackMap;

namespace
{

// localPos, localScale and localAngleDeg (which wins) or localAngleRad,
// through the node's own setters. A refused value is logged and not applied.
void applyPlacement(Node* node, ContentReader& element)
{
    Vector2 pair;
    if (element.read("localPos", pair))
    {
        node->setLocalPosition(pair);
    }
    if (element.read("localScale", pair))
    {
        node->setLocalScale(pair);
    }
    float angle = 0.0f;
    // A localAngleDeg that is present but refused does not fall back to localAngleRad.
    if (element.has("localAngleDeg"))
    {
        if (element.read("localAngleDeg", angle))
        {
            // Degrees to radians: 90 gives about 1.5708.
            node->setLocalAngle(angle * 0.017453292f);
        }
    }
    else if (element.read("localAngleRad", angle))
    {
        node->setLocalAngle(angle);
    }
}

// A freshly linked node computes its world values from its new parent.
void markLinked(Node* node)
{
    node->setWorldPosDirty(true);
    node->setWorldScaleDirty(true);
    node->setWorldAngleDirty(true);
}

// Calls a skeleton method only while the skeleton lives; a file that answers
// after the skeleton has gone just has its buffer freed.
class SkeletonFileCallback : public Callback
{
public:
    SkeletonFileCallback(Skeleton* skeleton, SharedPtr<bool> alive) : mSkeleton(skeleton), mAlive(alive) {}
    void invoke(void* data) override
    {
        // The flag is held jointly with the skeleton, so it can still be read when the skeleton's
        // own memory is gone.
        if (*mAlive)
        {
            mSkeleton->_animationFileLoaded(data);
            return;
        }
        auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
        delete[] params->buffer;
        params->buffer = nullptr;
    }

private:
    Skeleton* mSkeleton;
    SharedPtr<bool> mAlive;
};

// Hands over the address of a Skeleton pointer, so the callback has to read its argument as
// Skeleton**; a null pointer there reports failure. With a callback the skeleton is left to the
// receiver. Without one nobody could take it, so it is deleted here.
void answer(SharedPtr<Callback> callback, Skeleton* skeleton)
{
    if (callback)
    {
        Skeleton* result = skeleton;
        callback->invoke(&result);
    }
    else
    {
        delete skeleton;
    }
}

} // namespace

Skeleton::Skeleton(const std::string& name, int tag) : DrawableNode(name, tag), mAlive(new bool(true)) {}

Skeleton::~Skeleton()
{
    *mAlive = false;
    for (auto& entry : mBones)
    {
        delete entry.second;
    }
    for (auto& entry : mSprites)
    {
        delete entry.second;
    }
    mBones.clear();
    mSprites.clear();
    mSpritesByLayer.clear();
    // Balances the loadCurveCollection in createFromXmlNode; the path is empty when the file named
    // no collection.
    if (!mCurveCollectionPath.empty())
    {
        CurveManager::getManager()->unloadCurveCollection(mCurveCollectionPath);
    }
}

void Skeleton::loadSkeletonWithCallback(const std::string& path, SharedPtr<Callback> callback, const Vector2& position,
                                        float angle, const Vector2& scale, const std::string& name)
{
    // The first load of a path waiting for its file is keyed by the path, the
    // next ones by the path and the lowest free number.
    int n = 0;
    std::string key = path;
    // With a.xml already waiting, the next load is filed under a.xml1 and the one after under
    // a.xml2. A number becomes free again once its file has been answered.
    while (mCallbackMap.count(key) != 0)
    {
        key = path + std::to_string(++n);
    }
    PropertyList userData;
    userData.setValueForKey("pos", Property(position));
    userData.setValueForKey("angle", Property(angle));
    userData.setValueForKey("name", Property(name));
    userData.setValueForKey("scale", Property(scale));
    // Sent along so that _skeletonFileLoaded can rebuild the key; without it the key is the plain
    // path.
    if (n > 0)
    {
        userData.setValueForKey("file_num", Property(n));
    }
    // Entered before the read is asked for, so an answer finds it even if it comes from within
    // readFile.
    mCallbackMap.insert({key, callback});
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&Skeleton::_skeletonFileLoaded)),
                                            userData);
}

void Skeleton::_skeletonFileLoaded(void* parameters)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    std::string key = params->path;
    if (const Property* number = params->userData.getValueForKey("file_num"))
    {
        key += number->asString();
    }
    auto entry = mCallbackMap.find(key);
    // The buffer has to be freed by whoever receives it, so this early way out does it too;
    // nulling the pointer marks it as gone.
    if (entry == mCallbackMap.end())
    {
        delete[] params->buffer;
        params->buffer = nullptr;
        return;
    }
    // Out of the bookkeeping before anyone is told, whatever the outcome.
    SharedPtr<Callback> callback = entry->second;
    mCallbackMap.erase(entry);

    if (params->buffer == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "Skeleton - file [%s] not found\n", params->path.c_str());
        answer(callback, nullptr);
        return;
    }
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(params->buffer, params->length, "Skeleton", doc, params->path);
    delete[] params->buffer;
    params->buffer = nullptr;
    Skeleton* skeleton = nullptr;
    if (root == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "Skeleton - [%s] is not a skeleton file\n", params->path.c_str());
    }
    else
    {
        skeleton = createFromXmlNode(root);
        // The XML nodes belong to doc, so it is freed after building, and nothing in the skeleton
        // may keep an xmlNodePtr.
        xmlFreeDoc(doc);
        if (skeleton == nullptr)
        {
            Logger::printf("Kestovar", Logger::Error, "Skeleton - [%s] was refused\n", params->path.c_str());
        }
        else
        {
            const PropertyList& data = params->userData;
            // The caller's name replaces the one from the file, which served the log messages
            // while the tree was being built.
            skeleton->setName(data["name"].asString());
            skeleton->setLocalPosition(data["pos"].asVector2());
            skeleton->setLocalAngle(data["angle"].asFloat());
            skeleton->setLocalScale(data["scale"].asVector2());
        }
    }
    answer(callback, skeleton);
}

// Returns null when the name is missing or a child element is refused. Otherwise the caller owns
// the result, whose animations may still be loading.
Skeleton* Skeleton::createFromXmlNode(xmlNodePtr root)
{
    if (root == nullptr)
    {
        return nullptr;
    }
    ContentReader in(root);
    std::string name;
    if (!in.require("name", name))
    {
        return nullptr;
    }
    auto* skeleton = new Skeleton(name, NODE_TAG);
    std::string path;
    if (in.read("curveCollection", path))
    {
        // Remembered before loading starts, so the destructor unloads the collection even if the
        // build below fails.
        skeleton->mCurveCollectionPath = path;
        CurveManager::getManager()->loadCurveCollection(path, SharedPtr<Callback>());
    }
    if (!skeleton->buildChildren(root, nullptr))
    {
        // The destructor also deletes the bones and sprites added so far.
        delete skeleton;
        return nullptr;
    }
    // Asked for last, when the bones and sprites that the animations may refer to are in place.
    if (in.read("animations", path))
    {
        skeleton->loadAnimationsFromXml(path);
    }
    return skeleton;
}

// Walks the elements depth first, with a null parent at the top level. Elements other than Bone
// and Sprite are skipped. A false return stops the whole build, and createFromXmlNode then
// discards the skeleton.
bool Skeleton::buildChildren(xmlNodePtr element, Bone* parent)
{
    for (xmlNodePtr node = element->children; node != nullptr; node = node->next)
    {
        const bool bone = ContentReader::isElement(node, "Bone");
        if (!bone && !ContentReader::isElement(node, "Sprite"))
        {
            continue;
        }
        ContentReader child(node);
        const long line = child.line();
        std::string name;
        if (!child.require("name", name))
        {
            return false;
        }
        if (bone)
        {
            auto* b = new Bone(name, Bone::NODE_TAG);
            if (!(parent == nullptr ? addRootBone(b) : addChildBone(parent, b)))
            {
                // A refused bone was never linked, so it is deleted here. After a successful add
                // the skeleton owns it, which is why the failure further down does not delete it.
                delete b;
                Logger::printf("Kestovar", Logger::Error, "Skeleton [%s] line %ld: bone name [%s] used twice\n",
                               getName(), line, name.c_str());
                return false;
            }
            if (!buildChildren(node, b))
            {
                return false;
            }
            applyPlacement(b, child);
            continue;
        }
        if (parent == nullptr)
        {
            Logger::printf("Kestovar", Logger::Error, "Skeleton [%s] line %ld: sprite [%s] is not inside a Bone\n",
                           getName(), line, name.c_str());
            return false;
        }
        // Layers must be unique over the whole skeleton, so with 0 as the fallback a second sprite
        // without localLayer is refused.
        const int layer = child.integer("localLayer", 0);
        auto* sprite = new Sprite(name, Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
        if (!addSpriteAsChildToBone(parent, sprite, layer))
        {
            delete sprite;
            Logger::printf("Kestovar", Logger::Error,
                           "Skeleton [%s] line %ld: sprite [%s] repeats a sprite name or local layer %d\n", getName(),
                           line, name.c_str(), layer);
            return false;
        }
        std::string spriteFile;
        if (child.read("relativePath", spriteFile))
        {
            sprite->loadFromXML(spriteFile, SharedPtr<Callback>());
        }
        // Placed after linking, so the values are set on a node that already has its parent.
        applyPlacement(sprite, child);
    }
    return true;
}

void Skeleton::loadAnimationsFromXml(const std::string& path)
{
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new SkeletonFileCallback(this, mAlive)),
                                            PropertyList());
}

// Runs only while the skeleton lives, as SkeletonFileCallback checks that first. A missing or
// unreadable file is logged and leaves the skeleton usable without these animations.
void Skeleton::_animationFileLoaded(void* parameters)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (params->buffer == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "Skeleton [%s] - animation file [%s] not found\n", getName(),
                       params->path.c_str());
        return;
    }
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(params->buffer, params->length, "Animations", doc, params->path);
    delete[] params->buffer;
    params->buffer = nullptr;
    if (root == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "Skeleton [%s] - [%s] is not an animation file\n", getName(),
                       params->path.c_str());
        return;
    }
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
    {
        if (!ContentReader::isElement(child, "Animation"))
        {
            continue;
        }
        Animation* animation = Animation::createAnimationFromXmlNode(child, this);
        if (animation == nullptr)
        {
            // Content error: the rest of the file is not read.
            break;
        }
        // The manager takes ownership. Animations added before a content error stay, and a
        // repeated name replaces the earlier one.
        mAnimationManager.addAnimation(animation);
    }
    xmlFreeDoc(doc);
}

bool Skeleton::addRootBone(Bone* bone)
{
    return addChildBone(nullptr, bone);
}

// A null parent links the bone to the skeleton itself. The checks come before any linking, so on
// false nothing has changed and the caller still owns the bone.
bool Skeleton::addChildBone(Bone* parent, Bone* bone)
{
    if (bone == nullptr || mBones.count(bone->getName()) != 0)
    {
        return false;
    }
    if (parent == nullptr)
    {
        addChild(bone);
    }
    else
    {
        parent->addChild(bone);
    }
    markLinked(bone);
    bone->setSkeleton(this);
    mBones[bone->getName()] = bone;
    return true;
}

bool Skeleton::addSpriteAsChildToBone(Bone* bone, Sprite* sprite, int localLayer)
{
    // Name and local layer must both be unused, since each is the key of a map and a repeat would
    // push out the earlier sprite. On false the caller still owns the sprite.
    if (bone == nullptr || sprite == nullptr || mSprites.count(sprite->getName()) != 0 ||
        mSpritesByLayer.count(localLayer) != 0)
    {
        return false;
    }
    bone->addChild(sprite);
    markLinked(sprite);
    mSprites[sprite->getName()] = sprite;
    mSpritesByLayer[localLayer] = sprite;
    return true;
}

Bone* Skeleton::getBone(const std::string& name) const
{
    auto it = mBones.find(name);
    return it == mBones.end() ? nullptr : it->second;
}

Sprite* Skeleton::getSprite(const std::string& name) const
{
    auto it = mSprites.find(name);
    return it == mSprites.end() ? nullptr : it->second;
}

// A bone wins over a sprite of the same name, which the separate maps allow. Null means neither
// exists.
Node* Skeleton::getNode(const std::string& name) const
{
    if (Bone* bone = getBone(name))
    {
        return bone;
    }
    return getSprite(name);
}

void Skeleton::update(float dt)
{
    for (auto& entry : mSprites)
    {
        entry.second->update(dt);
    }
    mAnimationManager.update(dt);
}

// Goes through mSpritesByLayer and not mSprites, so the draw calls follow the local layers instead
// of the names.
void Skeleton::draw(SpriteBatch* batch)
{
    for (auto& entry : mSpritesByLayer)
    {
        entry.second->draw(batch);
    }
}

// The sprites share one layer; their order among themselves comes from the local layers used in
// draw.
void Skeleton::setLayer(int layer)
{
    DrawableNode::setLayer(layer);
    for (auto& entry : mSprites)
    {
        entry.second->setLayer(layer);
    }
}

void Skeleton::setColor(const Color& colour)
{
    mColor = colour;
    for (auto& entry : mSprites)
    {
        entry.second->setColor(colour);
    }
}

void Skeleton::setScreenSpace(bool on)
{
    // Mirrors y once: a scale of (2, 3) becomes (2, -3), and a repeated call finds y negative and
    // leaves it.
    if (on && getLocalScale().y > 0.0f)
    {
        setLocalScale(Vector2(getLocalScale().x, -getLocalScale().y));
    }
    mScreenSpace = on;
    // The manager passes the flag on to the tracks, which then turn angles the other way round to
    // suit the mirrored y.
    mAnimationManager.setScreenSpace(on);
    for (auto& entry : mSprites)
    {
        entry.second->setScreenSpace(on);
    }
}

} // namespace Kestovar
