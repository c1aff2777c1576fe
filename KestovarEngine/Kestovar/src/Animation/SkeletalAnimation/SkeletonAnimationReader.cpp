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
#include "IO/ContentReader.h"
#include "Utilities/Logger.h"

#include <memory>

namespace Kestovar
{

namespace
{

// The result is false in each case, so a reader can log and fail in one return statement. The line
// number comes from the XML node, which is why callers pass the innermost element at fault.
bool refuse(xmlNodePtr node, const std::string& animation, const char* what)
{
    Logger::printf("Kestovar", Logger::Error, "Animation [%s] line %ld: %s\n", animation.c_str(),
                   static_cast<long>(xmlGetLineNo(node)), what);
    return false;
}

// A curve pair: x without y is a content error; neither is fine.
bool curvePair(ContentReader& in, const char* xName, const char* yName, std::string& x, std::string& y, bool& present)
{
    // Only x decides whether the pair counts as present. A y curve given alone is not read and
    // raises no error, and the caller then skips the pair.
    present = in.read(xName, x);
    return !present || in.read(yName, y);
}

// Adds one node track, or returns false to make the whole animation fail. The node and both curve
// pairs are checked before the track is allocated, so a refusal has nothing to free.
bool readNodeTrack(xmlNodePtr element, Skeleton* skeleton, Animation* animation)
{
    ContentReader in(element);
    const std::string nodeName = in.text("node");
    Node* node = skeleton->getNode(nodeName);
    if (node == nullptr)
    {
        // Prints the skeleton's tree so that the misspelt name can be compared with the nodes that
        // do exist.
        PCSNode::printTree(skeleton);
        return refuse(element, animation->getName(), "NodeAnimationTrack names no node of the skeleton");
    }
    std::string angle, posX, posY, scaleX, scaleY;
    bool hasPos = false;
    bool hasScale = false;
    if (!curvePair(in, "posXRelCurvePath", "posYRelCurvePath", posX, posY, hasPos) ||
        !curvePair(in, "scaleXRelCurvePath", "scaleYRelCurvePath", scaleX, scaleY, hasScale))
    {
        return refuse(element, animation->getName(), "NodeAnimationTrack has an x curve without its y curve");
    }
    auto* track = new NodeAnimationTrack(node);
    // Owned by the animation before its curves can arrive.
    animation->addNodeTrack(track);
    // The angle curve stands alone and is optional, as are the two pairs; a track without curves
    // is still added.
    if (in.read("angleRelCurvePath", angle))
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

// Builds the track completely before the animation receives it. Until then the unique_ptr owns it,
// so a bad event frees the track along with the events already read.
bool readSpriteTrack(xmlNodePtr element, Skeleton* skeleton, Animation* animation)
{
    Sprite* sprite = skeleton->getSprite(ContentReader(element).text("sprite"));
    if (sprite == nullptr)
    {
        return true; // a sprite the skeleton lacks drops the track
    }
    auto track = std::make_unique<SpriteAnimationTrack>(sprite);
    for (xmlNodePtr node = element->children; node != nullptr; node = node->next)
    {
        // The child list also holds text and comments, such as the whitespace between elements, so
        // nodes of other kinds are passed over.
        if (!ContentReader::isElement(node, "SpriteAnimationEvent"))
        {
            continue;
        }
        ContentReader event(node);
        float time = 0.0f;
        std::string name;
        event.require("time", time);
        event.require("animationName", name);
        const float playOffset = event.number("playOffset", 0.0f);
        const bool loops = event.flag("loops", false);
        const bool singleFrame = event.flag("singleFrame", false);
        // Both require calls run first and their outcome is tested once here, so one message
        // covers a missing time and a missing name.
        if (!event.ok())
        {
            return refuse(node, animation->getName(), "SpriteAnimationEvent needs a time and an animationName");
        }
        // Events keep the order of the file, and the track plays them in that order without
        // sorting, so the content should list them by ascending time.
        track->addSpriteAnimationEvent(time, name, loops, playOffset, singleFrame);
    }
    animation->addSpriteTrack(track.release());
    return true;
}

} // namespace

// Returns a new animation that the caller owns, or null when an argument is null, the name is
// missing or a track is refused. One refused track discards the animation with the tracks already
// added to it, whereas a track for an unknown sprite is merely left out.
Animation* Animation::createAnimationFromXmlNode(xmlNodePtr element, Skeleton* skeleton)
{
    if (element == nullptr || skeleton == nullptr)
    {
        return nullptr;
    }
    ContentReader in(element);
    std::string name;
    if (!in.require("name", name))
    {
        return nullptr;
    }
    auto animation = std::make_unique<Animation>(name, nullptr);
    // Without an fps attribute the rate is 0, and the range passed here sets 0 as the lower limit.
    animation->setFrameRate(in.number("fps", 0.0f, FloatRange::atLeast(0.0f)));
    animation->setSnapToFrameRate(in.flag("forceFPS", false));
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
    {
        if (ContentReader::isElement(child, "NodeAnimationTrack") && !readNodeTrack(child, skeleton, animation.get()))
        {
            return nullptr;
        }
        if (ContentReader::isElement(child, "SpriteAnimationTrack") &&
            !readSpriteTrack(child, skeleton, animation.get()))
        {
            return nullptr;
        }
    }
    return animation.release();
}

} // namespace Kestovar
