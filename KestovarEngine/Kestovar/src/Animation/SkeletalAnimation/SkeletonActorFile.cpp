#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Bone.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"
#include "Utilities/Property.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace Kestovar
{

namespace
{

const char* const Channel = "Kestovar";

bool isNamed(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool text(xmlNodePtr node, const char* attribute, std::string& out)
{
    return XML::getAttributeText(node, attribute, out);
}

int intOr(xmlNodePtr node, const char* attribute, int fallback)
{
    std::string value;
    return text(node, attribute, value) ? Property(value).asInt() : fallback;
}

float floatOr(xmlNodePtr node, const char* attribute, float fallback)
{
    std::string value;
    return text(node, attribute, value) ? Property(value).asFloat() : fallback;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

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
    return k < 32 ? static_cast<int>(1u << k) : 0;
}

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
        Logger::printf(Channel, Logger::Error, "Could not read animation description %s\n", read->path.c_str());
    }
    mLoaded = true;
    if (!mNoInitWaiting)
    {
        mNoInitWaiting = true;
        init(mWaitingPosition, mSceneMask, mWaitingScale, mWaitingScreenSpace);
    }
}

void SkeletonActor::loadDescriptionFromMemory(const char* buffer, size_t length, const std::string& source)
{
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(buffer, length, "AnimationList", doc);
    if (root == nullptr)
    {
        Logger::printf(Channel, Logger::Error, "%s: not an \"AnimationList\" file\n", source.c_str());
        return;
    }
    if (xmlNodePtr scenes = XML::getNode(root, "Scenes"))
    {
        readScenes(scenes);
    }
    if (xmlNodePtr groups = XML::getNode(root, "Groups"))
    {
        readGroups(groups, source);
    }
    if (xmlNodePtr animations = XML::getNode(root, "Animations"))
    {
        readAnimations(animations, source);
    }
    if (xmlNodePtr props = XML::getNode(root, "Props"))
    {
        readProps(props, source);
    }
    if (xmlNodePtr emitters = XML::getNode(root, "Emitters"))
    {
        readEmitters(emitters);
    }
    xmlFreeDoc(doc);
}

int SkeletonActor::sceneBitAdding(const std::string& name)
{
    return mSceneBits.emplace(name, 0).first->second;
}

int SkeletonActor::groupBitAdding(const std::string& name)
{
    return mGroupBits.emplace(name, 0).first->second;
}

void SkeletonActor::readScenes(xmlNodePtr list)
{
    int k = 0;
    for (xmlNodePtr child = list->children; child != nullptr; child = child->next)
    {
        std::string name;
        if (child->type == XML_ELEMENT_NODE && text(child, "name", name))
        {
            mSceneBits[name] = bitFor(k++);
        }
    }
}

void SkeletonActor::readGroups(xmlNodePtr list, const std::string& source)
{
    std::vector<std::pair<int, AnimationGroupDataAux>> pending;
    int k = 0;
    for (xmlNodePtr child = list->children; child != nullptr; child = child->next)
    {
        std::string name;
        if (child->type != XML_ELEMENT_NODE || !text(child, "name", name))
        {
            continue;
        }
        if (lower(name) == "none")
        {
            mGroupBits[name] = 0;
            continue;
        }
        const int bit = bitFor(k++);
        mGroupBits[name] = bit;
        mGroupMembers[bit];
        for (xmlNodePtr next = child->children; next != nullptr; next = next->next)
        {
            AnimationGroupDataAux choice;
            if (!isNamed(next, "NextAnimationGroup") || !text(next, "name", choice.groupName))
            {
                continue;
            }
            choice.crossFade = intOr(next, "crossFade", 1) != 0;
            choice.loops = intOr(next, "loops", 0);
            choice.probability = intOr(next, "probability", 1);
            if (choice.probability < 0)
            {
                Logger::printf(Channel, Logger::Error, "%s: group \"%s\": probability %d counted as 0\n",
                               source.c_str(), name.c_str(), choice.probability);
                choice.probability = 0;
            }
            pending.emplace_back(bit, choice);
        }
    }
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

void SkeletonActor::readAnimations(xmlNodePtr list, const std::string& source)
{
    (void)source;
    for (xmlNodePtr child = list->children; child != nullptr; child = child->next)
    {
        std::string name;
        std::string armature;
        if (child->type != XML_ELEMENT_NODE || !text(child, "name", name) || !text(child, "armatureName", armature))
        {
            continue;
        }
        const int n = static_cast<int>(mAnimationNames.size());
        mAnimationNames.push_back(name);
        mArmatureNames.push_back(armature);
        mAnimationIndexByName[name] = n;
        mAnimationNameByIndex[n] = name;
        AnimationData& data = mAnimationData[name];
        data = AnimationData();
        std::string crossFade;
        if (text(child, "canCrossFade", crossFade))
        {
            data.crossFadeAllowed = Property(crossFade).asInt() == 1;
        }
        for (xmlNodePtr part = child->children; part != nullptr; part = part->next)
        {
            if (isNamed(part, "Scenes"))
            {
                for (xmlNodePtr s = part->children; s != nullptr; s = s->next)
                {
                    std::string scene;
                    if (s->type == XML_ELEMENT_NODE && text(s, "name", scene))
                    {
                        data.scenes = (data.scenes == -1 ? 0 : data.scenes) | sceneBitAdding(scene);
                    }
                }
            }
            else if (isNamed(part, "Groups"))
            {
                for (xmlNodePtr g = part->children; g != nullptr; g = g->next)
                {
                    std::string group;
                    if (g->type == XML_ELEMENT_NODE && text(g, "name", group))
                    {
                        const int bit = groupBitAdding(group);
                        data.groups |= bit;
                        mGroupMembers[bit].push_back(name);
                    }
                }
            }
            else if (isNamed(part, "Events"))
            {
                readEvents(part, name, armature, data);
            }
        }
    }
}

void SkeletonActor::readEvents(xmlNodePtr events, const std::string& animationName, const std::string& armatureName,
                               AnimationData& data)
{
    (void)animationName;
    int nextMarker = 0;
    for (xmlNodePtr event = events->children; event != nullptr; event = event->next)
    {
        std::string type;
        if (event->type != XML_ELEMENT_NODE || !text(event, "type", type))
        {
            continue;
        }
        std::vector<SharedPtr<EventActionData>> actions;
        for (xmlNodePtr a = event->children; a != nullptr; a = a->next)
        {
            std::string value;
            if (isNamed(a, "SoundAction"))
            {
                auto* sound = new SoundActionData();
                sound->kind = ACTION_SOUND;
                if (text(a, "sound", value))
                {
                    sound->soundGroup = Property(value).asInt();
                    sound->specificSound = intOr(a, "soundSpecific", -1);
                    sound->source = 0;
                }
                else if (text(a, "soundFile", sound->soundFile))
                {
                    sound->voiceOver = intOr(a, "isVO", 0) == 1;
                    sound->source = 1;
                }
                actions.push_back(SharedPtr<EventActionData>(sound));
            }
            else if (isNamed(a, "PropAction") && text(a, "propName", value))
            {
                auto* prop = new PropActionData();
                prop->kind = ACTION_PROP;
                prop->propName = value;
                if (text(a, "animationName", prop->animationName))
                {
                    prop->given |= PropActionData::GivenAnimation;
                }
                if (text(a, "playbackMode", value))
                {
                    prop->playbackMode = SpriteAnimation::playbackModeFromText(value);
                    prop->loops = static_cast<int16_t>(intOr(a, "numLoops", -1));
                }
                if (text(a, "visible", value))
                {
                    prop->visible = Property(value).asInt() != 0;
                    prop->given |= PropActionData::GivenVisibility;
                }
                if (text(a, "relativeLayer", value))
                {
                    prop->relativeLayer = static_cast<int16_t>(Property(value).asInt());
                    prop->given |= PropActionData::GivenLayer;
                }
                actions.push_back(SharedPtr<EventActionData>(prop));
            }
            else if (isNamed(a, "AnimationAction") && text(a, "animation", value))
            {
                auto* play = new AnimationActionData();
                play->kind = ACTION_ANIMATION;
                play->animation = value;
                play->specific = intOr(a, "isSpecific", 0) != 0;
                play->crossFade = intOr(a, "crossFade", 1) != 0;
                play->loops = intOr(a, "loops", 0);
                play->playOffset = floatOr(a, "playOffset", 0.0f);
                actions.push_back(SharedPtr<EventActionData>(play));
            }
            else if (isNamed(a, "EmitterAction") && text(a, "emitterIndex", value))
            {
                auto* emitter = new EmitterActionData();
                emitter->kind = ACTION_EMITTER;
                emitter->emitterIndex = Property(value).asInt();
                emitter->active = intOr(a, "active", 0) != 0;
                emitter->particleCount = intOr(a, "numParticles", -2);
                actions.push_back(SharedPtr<EventActionData>(emitter));
            }
        }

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
                filed.insert(filed.end(), actions.begin(), actions.end());
                continue;
            }
            const int marker = nextMarker++;
            const float time = floatOr(event, "time", -1.0f);
            if (time != -1.0f && mSkeleton != nullptr)
            {
                if (Animation* animation = mSkeleton->getAnimationManager().getAnimation(armatureName))
                {
                    animation->addMarker(time, marker);
                }
            }
            for (const SharedPtr<EventActionData>& action : actions)
            {
                action->marker = static_cast<int16_t>(marker);
                filed.push_back(action);
            }
            std::stable_sort(filed.begin(), filed.end(), eventActionPtrPredicate);
        }
    }
}

void SkeletonActor::readProps(xmlNodePtr list, const std::string& source)
{
    int position = 0;
    for (xmlNodePtr child = list->children; child != nullptr; child = child->next)
    {
        if (!isNamed(child, "Prop"))
        {
            continue;
        }
        const int number = position++;
        std::string spriteFile;
        if (!text(child, "sprite", spriteFile))
        {
            continue;
        }
        std::string name;
        if (!text(child, "name", name))
        {
            name = "prop" + std::to_string(number);
        }
        auto* prop = new Prop();
        std::string type;
        std::string bone;
        std::string scenes;
        bool hasBone = false;
        bool hasScenes = false;
        if (text(child, "type", type))
        {
            for (const std::string& word : splitBar(type))
            {
                if (word == "skeleton")
                {
                    prop->type |= Prop::OnSkeleton;
                    hasBone = text(child, "bone", bone);
                }
                else if (word == "scene")
                {
                    prop->type |= Prop::InScenes;
                    hasScenes = text(child, "scenes", scenes);
                }
            }
        }
        text(child, "startAnimation", prop->startAnimation);
        prop->relativeLayer = intOr(child, "relativeLayer", 0);
        std::string value;
        Vector2 relativePos = text(child, "relativePos", value) ? Property(value).asVector2() : Vector2();
        Vector2 scale(1.0f, 1.0f);
        if (text(child, "relativeScale", value))
        {
            const Vector2 given = Property(value).asVector2();
            scale = Vector2(given.x, -given.y);
        }
        const float angle = floatOr(child, "relativeAngle", 0.0f);
        prop->sprite = new Sprite(name, Vector2(), angle, scale, 0);
        if (text(child, "visible", value))
        {
            prop->sprite->setVisible(Property(value).asInt() != 0);
        }
        prop->sprite->loadFromXML(spriteFile, SharedPtr<Callback>());

        if (prop->type & Prop::OnSkeleton)
        {
            Node* parent = mSkeleton;
            if (hasBone && mSkeleton != nullptr)
            {
                parent = mSkeleton->getBone(bone);
                if (parent == nullptr)
                {
                    Logger::printf(Channel, Logger::Error, "%s: prop \"%s\": no bone \"%s\"; hung on the skeleton\n",
                                   source.c_str(), name.c_str(), bone.c_str());
                    parent = mSkeleton;
                }
            }
            if (parent != nullptr)
            {
                parent->addChild(prop->sprite);
                prop->sprite->setWorldPosDirty(true);
                prop->sprite->setWorldScaleDirty(true);
                prop->sprite->setWorldAngleDirty(true);
            }
        }
        if ((prop->type & Prop::InScenes) && hasScenes)
        {
            for (const std::string& scene : splitBar(scenes))
            {
                prop->scenes |= static_cast<unsigned>(sceneBitAdding(scene));
            }
        }
        if ((prop->type & (Prop::OnSkeleton | Prop::InScenes)) == 0 && mSkeleton != nullptr)
        {
            relativePos = mSkeleton->getWorldPosition() + mSkeleton->getWorldScale() * relativePos;
        }
        prop->sprite->setLocalPosition(relativePos);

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
    }
}

void SkeletonActor::readEmitters(xmlNodePtr list)
{
    for (xmlNodePtr child = list->children; child != nullptr; child = child->next)
    {
        std::string path;
        if (!isNamed(child, "Emitter") || !text(child, "path", path))
        {
            continue;
        }
        auto* emitter = new ParticleEmitter(0);
        emitter->loadFromXML(path, SharedPtr<Callback>());
        std::string baseNode;
        if (text(child, "baseNode", baseNode) && mSkeleton != nullptr)
        {
            if (Node* node = mSkeleton->getNode(baseNode))
            {
                node->addChild(emitter);
                emitter->setWorldPosDirty(true);
                emitter->setWorldScaleDirty(true);
                emitter->setWorldAngleDirty(true);
            }
        }
        for (xmlNodePtr z = child->children; z != nullptr; z = z->next)
        {
            std::string value;
            if (!isNamed(z, "EmitterZone") || !text(z, "position", value))
            {
                continue;
            }
            ParticleEmitter::EmitterZone zone;
            zone.position = Property(value).asVector2();
            zone.radius = floatOr(z, "radius", 0.0f);
            if (text(z, "rect", value))
            {
                zone.rect = Property(value).asVector2();
            }
            zone.ringParticles = std::clamp(intOr(z, "ringparticles", 1), 1, ParticleEmitter::MaxRingParticles);
            zone.ringRadius = floatOr(z, "ringradius", 0.0f);
            emitter->mZones.push_back(zone);
        }
        mEmitters.push_back(emitter);
    }
}

} // namespace Kestovar
