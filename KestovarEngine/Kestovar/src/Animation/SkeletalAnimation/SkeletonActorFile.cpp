/*
 * Turns an XML animation description into the tables and objects a skeleton actor works from. The
 * finished read hands its buffer to the parser, which goes through scenes, groups, animations,
 * props and emitters in that order, so that scene and group names have their bits before
 * animations and props refer to them. Event actions become shared objects filed by event type, and
 * markers are also added to the skeleton's own animations. Props and emitters are created here and
 * hung on the skeleton's nodes where the file asks for it, which needs the skeleton to be present
 * already. An init that was waiting for the description is carried out at the end.
 */
#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Bone.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>

namespace Kestovar
{

namespace
{

// The parameter is an unsigned char because tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An empty string gives no words and a bar at the end adds none, but two bars in a row give an
// empty word between them.
std::vector<std::string> splitBar(const std::string& s)
{
    std::vector<std::string> words;
    std::stringstream stream(s);
    std::string word;
    while (std::getline(stream, word, '|'))
    {
        words.push_back(word);
    }
    return words;
}

// The k-th bit, 0 from the 33rd on.
int bitFor(int k)
{
    // 0 gives 1 and 3 gives 8. The limit is needed because shifting a 32-bit value by 32 or more
    // is undefined.
    return k < 32 ? static_cast<int>(1u << k) : 0;
}

// Expects the word in lower case. 0 means unknown, and readEvents skips such a word.
int eventTypeFor(const std::string& word)
{
    static const std::pair<const char*, int> types[] = {
        {"began", AET_Played},  {"pause", AET_Paused},      {"stopped", SkeletonActor::EVENT_STOPPED},
        {"looped", AET_Looped}, {"finished", AET_Finished}, {"marker", AET_Marker}};
    for (const auto& type : types)
    {
        if (word == type.first)
        {
            return type.second;
        }
    }
    return 0;
}

} // namespace

// Takes over the read buffer, frees it after parsing and clears the pointer so that it is not used
// again.
void SkeletonActor::_xmlFileLoaded(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (read->buffer != nullptr)
    {
        loadDescriptionFromMemory(read->buffer, read->length, read->path);
        delete[] read->buffer;
        read->buffer = nullptr;
    }
    else
    {
        Logger::printf(kEngineChannel, Logger::Error, "Could not read animation description %s\n", read->path.c_str());
    }
    // Set even when the read failed, so the actor can still be placed without a description. It
    // must come before the init below, which would otherwise just put the placement aside again.
    mLoaded = true;
    if (!mNoInitWaiting)
    {
        mNoInitWaiting = true;
        init(mWaitingPosition, mSceneMask, mWaitingScale, mWaitingScreenSpace);
    }
}

// The readers work on nodes of the parsed document, so it is freed after the last of them. A
// section missing from the file is skipped.
void SkeletonActor::loadDescriptionFromMemory(const char* buffer, size_t length, const std::string& source)
{
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(buffer, length, "AnimationList", doc, source);
    if (root == nullptr)
    {
        Logger::printf(kEngineChannel, Logger::Error, "%s: not an \"AnimationList\" file\n", source.c_str());
        return;
    }
    if (xmlNodePtr scenes = XML::getNode(root, "Scenes"))
    {
        readScenes(ContentReader(scenes));
    }
    if (xmlNodePtr groups = XML::getNode(root, "Groups"))
    {
        readGroups(ContentReader(groups));
    }
    if (xmlNodePtr animations = XML::getNode(root, "Animations"))
    {
        readAnimations(ContentReader(animations));
    }
    if (xmlNodePtr props = XML::getNode(root, "Props"))
    {
        readProps(ContentReader(props));
    }
    if (xmlNodePtr emitters = XML::getNode(root, "Emitters"))
    {
        readEmitters(ContentReader(emitters));
    }
    xmlFreeDoc(doc);
}

// Returns the bit of a known scene. An unknown name is entered with 0, so combining it into a mask
// adds nothing.
int SkeletonActor::sceneBitAdding(const std::string& name)
{
    return mSceneBits.emplace(name, 0).first->second;
}

// Works like sceneBitAdding: a group that was never declared is entered with bit 0.
int SkeletonActor::groupBitAdding(const std::string& name)
{
    return mGroupBits.emplace(name, 0).first->second;
}

// Named scenes take bits in file order: 1, 2, 4 and so on. A child without a name uses up no bit.
void SkeletonActor::readScenes(const ContentReader& list)
{
    int k = 0;
    list.forEachChild(nullptr, [&](ContentReader& scene) {
        std::string name;
        if (scene.read("name", name))
        {
            mSceneBits[name] = bitFor(k++);
        }
    });
}

// Works in two passes, because a group may name a following group that is declared further down.
// The choices are gathered first and resolved once all groups have their bits.
void SkeletonActor::readGroups(const ContentReader& list)
{
    std::vector<std::pair<int, AnimationGroupDataAux>> pending;
    int k = 0;
    list.forEachChild(nullptr, [&](ContentReader& group) {
        std::string name;
        if (!group.read("name", name))
        {
            return;
        }
        // "none" in any letter case gets 0 and uses up no bit: the groups none, idle, walk become
        // 0, 1, 2.
        if (lower(name) == "none")
        {
            mGroupBits[name] = 0;
            return;
        }
        const int bit = bitFor(k++);
        mGroupBits[name] = bit;
        // Creates an empty member list, so that the group has an entry even if no animation joins
        // it.
        mGroupMembers[bit];
        group.forEachChild("NextAnimationGroup", [&](ContentReader& next) {
            AnimationGroupDataAux choice;
            if (!next.read("name", choice.groupName))
            {
                return;
            }
            choice.crossFade = next.integer("crossFade", choice.crossFade ? 1 : 0) != 0;
            choice.loops = next.integer("loops", choice.loops);
            // A negative weight counts as 0.
            choice.probability = std::max(0, next.integer("probability", choice.probability));
            pending.emplace_back(bit, choice);
        });
    });
    // Choices that name an undeclared group are dropped. The rest are filed under the bit of the
    // group they follow.
    for (const auto& entry : pending)
    {
        auto group = mGroupBits.find(entry.second.groupName);
        if (group == mGroupBits.end())
        {
            continue;
        }
        mNextGroups[entry.first].push_back(
            AnimationGroupData{group->second, entry.second.loops, entry.second.probability, entry.second.crossFade});
    }
}

// An animation needs both a name and an armature name, otherwise it is skipped. Its number is its
// place in mAnimationNames, and mArmatureNames must grow in step with it.
void SkeletonActor::readAnimations(const ContentReader& list)
{
    list.forEachChild(nullptr, [&](ContentReader& animation) {
        std::string name;
        std::string armature;
        if (!animation.read("name", name) || !animation.read("armatureName", armature))
        {
            return;
        }
        const int n = static_cast<int>(mAnimationNames.size());
        mAnimationNames.push_back(name);
        mArmatureNames.push_back(armature);
        mAnimationIndexByName[name] = n;
        mAnimationNameByIndex[n] = name;
        AnimationData& data = mAnimationData[name];
        // When a name occurs twice, the later entry starts afresh instead of adding to the earlier
        // one's events and groups.
        data = AnimationData();
        if (animation.has("canCrossFade"))
        {
            data.crossFadeAllowed = animation.integer("canCrossFade", 0) == 1;
        }
        animation.forEachChild(nullptr, [&](ContentReader& part) {
            if (ContentReader::isElement(part.element(), "Scenes"))
            {
                part.forEachChild(nullptr, [&](ContentReader& scene) {
                    std::string sceneName;
                    if (scene.read("name", sceneName))
                    {
                        // -1 marks an animation without a scene list. It has all bits set, so it
                        // must become 0 before the first scene is added: scenes 1 and 4 take it
                        // from -1 to 1 and then to 5.
                        data.scenes = (data.scenes == -1 ? 0 : data.scenes) | sceneBitAdding(sceneName);
                    }
                });
            }
            else if (ContentReader::isElement(part.element(), "Groups"))
            {
                part.forEachChild(nullptr, [&](ContentReader& group) {
                    std::string groupName;
                    if (group.read("name", groupName))
                    {
                        // Undeclared groups share bit 0 with "none", so their animations land in
                        // the same member list.
                        const int bit = groupBitAdding(groupName);
                        data.groups |= bit;
                        mGroupMembers[bit].push_back(name);
                    }
                });
            }
            else if (ContentReader::isElement(part.element(), "Events"))
            {
                // The armature name goes along because markers are added to the skeleton's
                // animation, which is looked up by that name.
                readEvents(part, armature, data);
            }
        });
    });
}

// Builds one action from its element. The result is an empty pointer if the element is of another
// kind or lacks its required attribute, and readEvents then leaves it out. Attributes that are
// missing mostly keep the defaults of the action's type.
SharedPtr<SkeletonActor::EventActionData> SkeletonActor::readAction(ContentReader& a)
{
    // The bounds of int16_t, handed to the reads whose results are cast to that type.
    const IntRange int16 = IntRange::between(INT16_MIN, INT16_MAX);
    std::string value;
    if (ContentReader::isElement(a.element(), "SoundAction"))
    {
        auto* sound = new SoundActionData();
        sound->kind = ACTION_SOUND;
        // A sound number takes precedence over a file name. With neither, the action is still
        // returned and its source keeps the default.
        if (a.has("sound"))
        {
            sound->soundGroup = a.integer("sound", 0);
            sound->specificSound = a.integer("soundSpecific", sound->specificSound);
            sound->source = SoundActionData::ByGroup;
        }
        else if (a.read("soundFile", sound->soundFile))
        {
            sound->voiceOver = a.integer("isVO", 0) == 1;
            sound->source = SoundActionData::ByFile;
        }
        return SharedPtr<EventActionData>(sound);
    }
    if (ContentReader::isElement(a.element(), "PropAction") && a.read("propName", value))
    {
        auto* prop = new PropActionData();
        prop->kind = ACTION_PROP;
        prop->propName = value;
        if (a.read("animationName", prop->animationName))
        {
            prop->given |= PropActionData::GivenAnimation;
        }
        // The loop count is looked at just when a playback mode is given.
        if (a.read("playbackMode", value))
        {
            prop->playbackMode = SpriteAnimation::playbackModeFromText(value);
            prop->loops = static_cast<int16_t>(a.integer("numLoops", prop->loops, int16));
        }
        // The given bit is what makes _doEventAction apply the value, so a visible="0" can be told
        // from a missing attribute.
        if (a.has("visible"))
        {
            prop->visible = a.integer("visible", 0) != 0;
            prop->given |= PropActionData::GivenVisibility;
        }
        if (a.has("relativeLayer"))
        {
            prop->relativeLayer = static_cast<int16_t>(a.integer("relativeLayer", 0, int16));
            prop->given |= PropActionData::GivenLayer;
        }
        return SharedPtr<EventActionData>(prop);
    }
    if (ContentReader::isElement(a.element(), "AnimationAction") && a.read("animation", value))
    {
        auto* play = new AnimationActionData();
        play->kind = ACTION_ANIMATION;
        play->animation = value;
        play->specific = a.integer("isSpecific", play->specific ? 1 : 0) != 0;
        play->crossFade = a.integer("crossFade", play->crossFade ? 1 : 0) != 0;
        play->loops = a.integer("loops", play->loops);
        play->playOffset = a.number("playOffset", play->playOffset);
        return SharedPtr<EventActionData>(play);
    }
    // The index is not checked here, because the emitters are read after the animations.
    // _doEventAction checks it on use.
    if (ContentReader::isElement(a.element(), "EmitterAction") && a.has("emitterIndex"))
    {
        auto* emitter = new EmitterActionData();
        emitter->kind = ACTION_EMITTER;
        emitter->emitterIndex = a.integer("emitterIndex", 0);
        emitter->active = a.integer("active", emitter->active ? 1 : 0) != 0;
        emitter->particleCount = a.integer("numParticles", emitter->particleCount);
        return SharedPtr<EventActionData>(emitter);
    }
    return SharedPtr<EventActionData>();
}

// One event may list several types, as in "began|looped", and its actions are then shared between
// the lists rather than copied.
void SkeletonActor::readEvents(const ContentReader& events, const std::string& armatureName, AnimationData& data)
{
    // Counts on over all marker events in this element, so that two events do not get the same
    // number.
    int nextMarker = 0;
    events.forEachChild(nullptr, [&](ContentReader& event) {
        std::string type;
        if (!event.read("type", type))
        {
            return;
        }
        std::vector<SharedPtr<EventActionData>> actions;
        event.forEachChild(nullptr, [&](ContentReader& a) {
            if (SharedPtr<EventActionData> action = readAction(a))
            {
                actions.push_back(action);
            }
        });

        for (const std::string& word : splitBar(type))
        {
            const int eventType = eventTypeFor(lower(word));
            if (eventType == 0)
            {
                continue;
            }
            std::vector<SharedPtr<EventActionData>>& filed = data.events[eventType];
            if (eventType != AET_Marker)
            {
                // Appended, so that several events of one type run their actions in file order.
                filed.insert(filed.end(), actions.begin(), actions.end());
                continue;
            }
            const int marker = nextMarker++;
            // Without a time no marker is added to the animation, but the number is still used up.
            const float time = event.number("time", -1.0f);
            if (time != -1.0f && mSkeleton != nullptr)
            {
                if (Animation* animation = mSkeleton->getAnimationManager().getAnimation(armatureName))
                {
                    animation->addMarker(time, marker);
                }
            }
            for (const SharedPtr<EventActionData>& action : actions)
            {
                // This is the number runActions compares with the event's value. An action that is
                // also filed under another type is not disturbed, since the marker is ignored
                // there.
                action->marker = static_cast<int16_t>(marker);
                filed.push_back(action);
            }
            // The sort is stable, so actions that share a marker keep their order from the file.
            std::stable_sort(filed.begin(), filed.end(), eventActionPtrPredicate);
        }
    });
}

// Builds the props: a sprite for each, hung on a bone or the skeleton, tied to scenes, or set at a
// fixed place, depending on the words in its type. They are entered in mProps here and become
// shown through init or a prop action.
void SkeletonActor::readProps(const ContentReader& list)
{
    int position = 0;
    list.forEachChild("Prop", [&](ContentReader& in) {
        // Props that are skipped for want of a sprite are counted too, so a default name follows
        // the place in the file: the second prop is "prop1".
        const int number = position++;
        std::string spriteFile;
        if (!in.read("sprite", spriteFile))
        {
            return;
        }
        const std::string name = in.text("name", "prop" + std::to_string(number));
        auto* prop = new Prop();
        std::string bone;
        std::string scenes;
        bool hasBone = false;
        bool hasScenes = false;
        // Both words may be given together. Unlike event types, they are compared without lowering
        // their case.
        for (const std::string& word : splitBar(in.text("type")))
        {
            if (word == "skeleton")
            {
                prop->type |= Prop::OnSkeleton;
                hasBone = in.read("bone", bone);
            }
            else if (word == "scene")
            {
                prop->type |= Prop::InScenes;
                hasScenes = in.read("scenes", scenes);
            }
        }
        in.read("startAnimation", prop->startAnimation);
        prop->relativeLayer = in.integer("relativeLayer", prop->relativeLayer);
        Vector2 relativePos = in.vector2("relativePos", Vector2());
        // Turned over vertically: a file's (1, 1) is drawn as (1, -1).
        Vector2 scale(1.0f, 1.0f);
        if (in.read("relativeScale", scale))
        {
            scale.y = -scale.y;
        }
        const float angle = in.number("relativeAngle", 0.0f);
        prop->sprite = new Sprite(name, Vector2(), angle, scale, 0);
        if (in.has("visible"))
        {
            prop->sprite->setVisible(in.integer("visible", 1) != 0);
        }
        prop->sprite->loadFromXML(spriteFile, SharedPtr<Callback>());

        if (prop->type & Prop::OnSkeleton)
        {
            // The parent is the named bone if there is one, and otherwise the skeleton. With no
            // skeleton loaded the sprite gets no parent.
            Node* parent = mSkeleton;
            if (hasBone && mSkeleton != nullptr)
            {
                parent = mSkeleton->getBone(bone);
                if (parent == nullptr)
                {
                    in.refuse("bone", "names no bone of the skeleton; the prop is hung on the skeleton");
                    parent = mSkeleton;
                }
            }
            if (parent != nullptr)
            {
                parent->addChild(prop->sprite);
                // The new parent changes where the sprite stands in the world, so its world
                // position, scale and angle are marked as out of date.
                prop->sprite->setWorldPosDirty(true);
                prop->sprite->setWorldScaleDirty(true);
                prop->sprite->setWorldAngleDirty(true);
            }
        }
        if ((prop->type & Prop::InScenes) && hasScenes)
        {
            for (const std::string& scene : splitBar(scenes))
            {
                // A scene that was not declared adds 0, so on its own it does not make the prop
                // appear for any mask.
                prop->scenes |= static_cast<unsigned>(sceneBitAdding(scene));
            }
        }
        // A prop of neither type has no parent to follow, so its place is worked out once from
        // where the skeleton is now. With the skeleton at (100, 50) and scale (2, 2), a relative
        // position of (10, 5) becomes (120, 60).
        if ((prop->type & (Prop::OnSkeleton | Prop::InScenes)) == 0 && mSkeleton != nullptr)
        {
            relativePos = mSkeleton->getWorldPosition() + mSkeleton->getWorldScale() * relativePos;
        }
        prop->sprite->setLocalPosition(relativePos);

        // A later prop replaces an earlier one of the same name. The old one must leave the shown
        // set and its parent node before it is deleted, since both hold pointers to it.
        auto existing = mProps.find(name);
        if (existing != mProps.end())
        {
            mShownProps.erase(name);
            Prop* old = existing->second;
            if (old->sprite->getParent() != nullptr)
            {
                old->sprite->getParent()->removeChild(old->sprite);
            }
            delete old->sprite;
            delete old;
        }
        mProps[name] = prop;
    });
}

// Actions refer to emitters by their place in mEmitters. One without a path is skipped and takes
// no number, so those after it move up by one.
void SkeletonActor::readEmitters(const ContentReader& list)
{
    list.forEachChild("Emitter", [&](ContentReader& in) {
        std::string path;
        if (!in.read("path", path))
        {
            return;
        }
        auto* emitter = new ParticleEmitter(0);
        emitter->loadFromXML(path, SharedPtr<Callback>());
        std::string baseNode;
        // With no base node, an unknown one or no skeleton, the emitter is kept without a parent.
        if (in.read("baseNode", baseNode) && mSkeleton != nullptr)
        {
            if (Node* node = mSkeleton->getNode(baseNode))
            {
                node->addChild(emitter);
                emitter->setWorldPosDirty(true);
                emitter->setWorldScaleDirty(true);
                emitter->setWorldAngleDirty(true);
            }
        }
        in.forEachChild("EmitterZone", [&](ContentReader& z) {
            // Starts from the defaults, and the zone is added if it has a position and readZone
            // accepts it.
            ParticleEmitter::EmitterZone zone = ParticleEmitter::EmitterZone::defaults();
            if (z.has("position") && ParticleEmitter::readZone(z, zone))
            {
                emitter->mZones.push_back(zone);
            }
        });
        // The emitter is kept even if no zone was added, so the numbering does not depend on its
        // zones.
        mEmitters.push_back(emitter);
    });
}

} // namespace Kestovar
