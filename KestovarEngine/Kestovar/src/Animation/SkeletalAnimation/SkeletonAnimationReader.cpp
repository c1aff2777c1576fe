// Reads one "Animation" element of a skeleton's animation file:
//
//   <Animation name="walk" fps="30" forceFPS="true">
//     <NodeAnimationTrack node="arm" angleRelCurvePath="arm_angle"
//                         posXRelCurvePath="arm_x" posYRelCurvePath="arm_y"/>
//     <SpriteAnimationTrack sprite="face">
//       <SpriteAnimationEvent time="0.5" animationName="blink" loops="false" singleFrame="false"/>
//     </SpriteAnimationTrack>
//   </Animation>
#include "Animation/Animation.h"
#include "Animation/NodeAnimationTrack.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SpriteAnimationTrack.h"
#include "Graphics/Sprite.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <memory>

namespace Kestovar
{

namespace
{

bool isElement(xmlNodePtr node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool floatAttribute(xmlNodePtr node, const char* name, float& out)
{
    std::string text;
    out = 0.0f;
    if (!XML::getAttributeText(node, name, text))
    {
        return false;
    }
    std::sscanf(text.c_str(), "%f", &out);
    return true;
}

bool refuse(xmlNodePtr node, const std::string& animation, const char* what)
{
    Logger::printf("Kestovar", Logger::Error, "Animation [%s] line %ld: %s\n", animation.c_str(),
                   static_cast<long>(xmlGetLineNo(node)), what);
    return false;
}

// A curve pair: x without y is a content error; neither is fine.
bool curvePair(xmlNodePtr node, const char* xName, const char* yName, std::string& x, std::string& y, bool& present)
{
    present = XML::getAttributeText(node, xName, x);
    return !present || XML::getAttributeText(node, yName, y);
}

bool readNodeTrack(xmlNodePtr element, Skeleton* skeleton, Animation* animation)
{
    std::string nodeName;
    XML::getAttributeText(element, "node", nodeName);
    Node* node = skeleton->getNode(nodeName);
    if (node == nullptr)
    {
        PCSNode::printTree(skeleton);
        return refuse(element, animation->getName(), "NodeAnimationTrack names no node of the skeleton");
    }
    std::string angle, posX, posY, scaleX, scaleY;
    bool hasPos = false;
    bool hasScale = false;
    if (!curvePair(element, "posXRelCurvePath", "posYRelCurvePath", posX, posY, hasPos) ||
        !curvePair(element, "scaleXRelCurvePath", "scaleYRelCurvePath", scaleX, scaleY, hasScale))
    {
        return refuse(element, animation->getName(), "NodeAnimationTrack has an x curve without its y curve");
    }
    auto* track = new NodeAnimationTrack(node);
    // Owned by the animation before its curves can arrive.
    animation->addNodeTrack(track);
    if (XML::getAttributeText(element, "angleRelCurvePath", angle))
    {
        track->loadCurve(NodeTrackLocalAngle(), angle);
    }
    if (hasPos)
    {
        track->loadCurve(NodeTrackLocalPos(), posX, posY);
    }
    if (hasScale)
    {
        track->loadCurve(NodeTrackLocalScale(), scaleX, scaleY);
    }
    return true;
}

bool readSpriteTrack(xmlNodePtr element, Skeleton* skeleton, Animation* animation)
{
    std::string spriteName;
    XML::getAttributeText(element, "sprite", spriteName);
    Sprite* sprite = skeleton->getSprite(spriteName);
    if (sprite == nullptr)
    {
        return true; // a sprite the skeleton lacks drops the track
    }
    auto track = std::make_unique<SpriteAnimationTrack>(sprite);
    for (xmlNodePtr event = element->children; event != nullptr; event = event->next)
    {
        if (!isElement(event, "SpriteAnimationEvent"))
        {
            continue;
        }
        float time = 0.0f;
        float playOffset = 0.0f;
        std::string name;
        if (!floatAttribute(event, "time", time) || !XML::getAttributeText(event, "animationName", name))
        {
            return refuse(event, animation->getName(), "SpriteAnimationEvent needs a time and an animationName");
        }
        floatAttribute(event, "playOffset", playOffset);
        track->addSpriteAnimationEvent(time, name, XML::parseBool(event, "loops"), playOffset,
                                       XML::parseBool(event, "singleFrame"));
    }
    animation->addSpriteTrack(track.release());
    return true;
}

} // namespace

Animation* Animation::createAnimationFromXmlNode(xmlNodePtr element, Skeleton* skeleton)
{
    if (element == nullptr || skeleton == nullptr)
    {
        return nullptr;
    }
    std::string name;
    if (!XML::getAttributeText(element, "name", name))
    {
        refuse(element, "", "an Animation has no name");
        return nullptr;
    }
    auto animation = std::make_unique<Animation>(name, nullptr);
    float fps = 0.0f;
    floatAttribute(element, "fps", fps);
    animation->setFrameRate(fps);
    animation->setSnapToFrameRate(XML::parseBool(element, "forceFPS"));
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
    {
        if (isElement(child, "NodeAnimationTrack") && !readNodeTrack(child, skeleton, animation.get()))
        {
            return nullptr;
        }
        if (isElement(child, "SpriteAnimationTrack") && !readSpriteTrack(child, skeleton, animation.get()))
        {
            return nullptr;
        }
    }
    return animation.release();
}

} // namespace Kestovar
