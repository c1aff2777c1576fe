// Reading a puppet show: its file, asked for and parsed section by section
// (camera, elements, skeleton actors, animations and their cues, moves,
// transitions, the scene camera and the render buffer), one node per call.
// The readers stay together, a little over 800 lines, around the attribute
// helpers they all use.

#include "GameKit/ParallaxPuppetShow.h"

#include "Animation/Animation.h"
#include "Animation/AnimationCueAnimationTrack.h"
#include "Animation/AnimationManager.h"
#include "Animation/NodeAnimationTrack.h"
#include "Animation/NumericAnimationTrack.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Animation/SkeletonActorCueAnimationTrack.h"
#include "Animation/SpriteAnimationTrack.h"
#include "Containers/GuardedMemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Math/LinearCurve.h"
#include "Math/MathConstants.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace GameKit
{

using namespace Kestovar;

namespace
{

constexpr const char* kChannel = "PuppetShow";

// Returns the attribute's text and reports separately whether it was there. Readers decide on
// `present` and not on the text, so a required attribute is judged by its presence and its content
// is left to the code that uses it.
std::string attribute(xmlNodePtr node, const char* name, bool& present)
{
    std::string text;
    present = XML::getAttributeText(node, name, text);
    return text;
}

// False when the attribute is missing or does not begin with a number. `sscanf` writes nothing in
// that case, so `out` keeps the caller's default; this is why optional attributes are read without
// looking at the result. Text after the number is ignored: "2.5s" gives 2.5.
bool readFloat(xmlNodePtr node, const char* name, float& out)
{
    std::string text;
    return XML::getAttributeText(node, name, text) && std::sscanf(text.c_str(), "%f", &out) == 1;
}

// Needs two numbers separated by white space; "10,20" is refused at the comma. By then x has
// already been written, so a caller that carries on after false must not count on `out` being
// unchanged.
bool readPair(xmlNodePtr node, const char* name, Vector2& out)
{
    std::string text;
    return XML::getAttributeText(node, name, text) && std::sscanf(text.c_str(), "%f %f", &out.x, &out.y) == 2;
}

bool readInt(xmlNodePtr node, const char* name, int& out)
{
    std::string text;
    return XML::getAttributeText(node, name, text) && std::sscanf(text.c_str(), "%d", &out) == 1;
}

// The text is fetched just to learn whether the attribute exists. `parseBool` is not called
// without it, so the caller's default survives.
void readBool(xmlNodePtr node, const char* name, bool& out)
{
    std::string text;
    if (XML::getAttributeText(node, name, text))
        out = XML::parseBool(node, name);
}

// The type is checked before the name because libxml2 also gives text and comment nodes names of
// their own. The comparison is case-sensitive, so "scene" does not match "Scene".
bool named(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// a plain `char` can hold for bytes above 127.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What a skeleton load answers with, for one element. The loader answers
// once, with null when the file is missing or refused.
class SkeletonArrival : public Callback
{
public:
    using Receiver = void (ParallaxPuppetShow::*)(const std::string&, Skeleton*);
    // Carries the element's name and no pointer to the element, so the receiver looks the element
    // up when the answer arrives. `alive` is shared with the show and can therefore still be read
    // after the show has been destroyed.
    SkeletonArrival(ParallaxPuppetShow* show, Receiver receiver, SharedPtr<bool> alive, std::string element)
        : mShow(show), mReceiver(receiver), mAlive(alive), mElement(std::move(element))
    {
    }
    // `data` points to the skeleton pointer, not to the skeleton. The alive flag has to be read
    // before `mShow` is touched, since `mShow` may no longer point to anything. Past that check,
    // ownership of the skeleton passes to the receiver.
    void invoke(void* data) override
    {
        Skeleton* skeleton = data != nullptr ? *static_cast<Skeleton**>(data) : nullptr;
        if (!*mAlive)
        {
            delete skeleton; // the show is gone: nobody owns it
            return;
        }
        (mShow->*mReceiver)(mElement, skeleton);
    }

private:
    ParallaxPuppetShow* mShow;
    Receiver mReceiver;
    SharedPtr<bool> mAlive;
    std::string mElement;
};

// Handed to the guarded callback in `_loadFromXml` for a file that arrives too late. It releases
// the buffer, which `_gotXmlFile` would otherwise have done, and leaves the parameter struct
// alone.
void freeLateFile(void* data)
{
    if (data != nullptr)
    {
        delete[] static_cast<FileManager::ReadFileCallbackParameters*>(data)->buffer;
    }
}

} // namespace

// The path and the count are set before the read is requested, because the answer may arrive
// before `readFile` returns. `mPendingLoads` starts at 1 for the show file itself; each plain
// skeleton adds one, and whoever takes the count to 0 calls `_doneLoading`.
void ParallaxPuppetShow::_loadFromXml(const std::string& path)
{
    mPath = path;
    mPendingLoads = 1;
    FileManager::getInstancePtr()->readFile(path,
                                            SharedPtr<Callback>(new GuardedMemberCallback<ParallaxPuppetShow>(
                                                this, &ParallaxPuppetShow::_gotXmlFile, mAlive, &freeLateFile)),
                                            PropertyList(), FileManager::PLATFORM_TAGGED);
}

// "camera_quad" also comes out as a sprite here. `_readElement` recognises that word itself, and
// does so only with scene cameras.
int ParallaxPuppetShow::_stringToElementType(const std::string& text)
{
    return lowered(text) == "skeleton" ? ET_Skeleton : ET_Sprite;
}

int ParallaxPuppetShow::_stringToTransitionType(const std::string& text)
{
    const std::string type = lowered(text);
    if (type == "wipe")
        return 0;
    if (type == "block")
        return 2;
    return 1;
}

// Parses the arrived file, then reads either all sections at once or, with `nodeByNode`, the first
// child of the root. The buffer belongs to this method and is released whether or not parsing
// worked.
void ParallaxPuppetShow::_gotXmlFile(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    // This one stands for the file itself and is held until the last section has been read. A
    // skeleton that answers during its own load call takes the count from 2 back to 1, not to 0,
    // so `_doneLoading` cannot run while later sections are still unread.
    mPendingLoads = 1;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    if (params != nullptr && params->buffer != nullptr)
    {
        root = XML::loadDocMemory(params->buffer, params->length, "PuppetShow", document, mPath);
    }
    if (params != nullptr)
    {
        delete[] params->buffer;
        // Cleared so that the struct, which outlives this block, does not keep a pointer to freed
        // memory.
        params->buffer = nullptr;
    }
    // Reached when nothing arrived and when the loader gave no root. A document may exist even
    // without an accepted root, so it is freed on its own. `mPendingLoads` stays at 1 here, so
    // `_doneLoading` is not called and `mFailed` is what tells a failed show from one still
    // loading.
    if (root == nullptr)
    {
        mFailed = true;
        Logger::printf(kChannel, Logger::Error, "Error loading ParallaxPuppetShow config file!\n");
        Logger::printf(kChannel, Logger::Error, "(%s)\n", mPath.c_str());
        if (document != nullptr)
        {
            xmlFreeDoc(document);
        }
        return;
    }

    if (mOptions.nodeByNode)
    {
        // One child of the root now and one per update after it, so that a
        // long show spreads its loading over frames.
        mDocument = document;
        mCurrentNode = root->children;
        _parseNextNodeFromXml();
        return;
    }
    for (xmlNodePtr section = root->children; section != nullptr; section = section->next)
        _readSection(section);
    xmlFreeDoc(document);

    // Gives up the file's own count. With two skeletons still on their way this goes from 3 to 2,
    // and the later of their answers finishes the loading; with none it goes from 1 to 0 and
    // finishes here.
    if (--mPendingLoads == 0)
    {
        _doneLoading();
    }
}

// Picks a reader by the pair of section name and child name. A pair that matches nothing is passed
// over without a log line, and so are "RenderBuffer" and "VisibilityCues" when their options are
// off. "Cue" means something different in each section, so the child's name alone would not be
// enough.
void ParallaxPuppetShow::_readSection(xmlNodePtr section)
{
    if (section->type != XML_ELEMENT_NODE)
        return;
    for (xmlNodePtr child = section->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (named(section, "Scene"))
        {
            if (named(child, "Camera"))
            {
                if (mOptions.sceneCameras)
                    _readSceneCamera(child);
                else
                    _readCamera(child);
            }
            else if (mOptions.sceneCameras && named(child, "RenderBuffer"))
                _readRenderBuffer(child);
            else if (named(child, "CameraCurves"))
                _readCameraCurves(child);
            else if (named(child, "Duration"))
                _readDuration(child);
        }
        else if (named(section, "Elements") && named(child, "Element"))
            _readElement(child);
        else if (named(section, "CameraMoves") && named(child, "CameraMove"))
            _readCameraMove(child);
        else if (named(section, "Transitions") && named(child, "Transition"))
            _readTransition(child);
        else if (named(section, "Choreography") && named(child, "ElementAnimation"))
            _readElementAnimation(child);
        else if (named(section, "AnimationCues") && named(child, "Cue"))
            _readAnimationCue(child);
        else if (named(section, "ColorCues") && named(child, "Cue"))
            _readColorCue(child);
        else if (mOptions.visibilityCues && named(section, "VisibilityCues") && named(child, "Cue"))
            _readVisibilityCue(child);
    }
}

// Reads one child of the root per call and moves on. Once the last one is done `mCurrentNode` is
// null, so further calls return at once and can neither free the document twice nor lower the
// count again.
void ParallaxPuppetShow::_parseNextNodeFromXml()
{
    if (mCurrentNode == nullptr)
        return;
    _readSection(mCurrentNode);
    // The next sibling is fetched while the tree still exists; the document is freed only after
    // the last child, because `mCurrentNode` points into it between calls.
    mCurrentNode = mCurrentNode->next;
    if (mCurrentNode != nullptr)
        return;
    xmlFreeDoc(mDocument);
    mDocument = nullptr;
    if (--mPendingLoads == 0)
    {
        _doneLoading();
    }
}

// Only writes the log line. The caller still has to return or continue itself, or the incomplete
// entry would be stored.
void ParallaxPuppetShow::_skip(xmlNodePtr element, const char* reason) const
{
    Logger::printf(kChannel, Logger::Error, "%s line %ld: <%s> skipped: %s\n", mPath.c_str(),
                   static_cast<long>(xmlGetLineNo(element)), reinterpret_cast<const char*>(element->name), reason);
}

// The height follows the screen's shape: on a 960 × 640 screen a width of 240 gives 240 × 160.
Vector2 ParallaxPuppetShow::_sizeForWidth(float width) const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    return Vector2(width, width * screen.y / screen.x);
}

// Without "pos" nothing is changed, not even the size. If none of the three size attributes can be
// read, the camera keeps the size it had.
void ParallaxPuppetShow::_readCamera(xmlNodePtr element)
{
    Vector2 position;
    if (!readPair(element, "pos", position))
    {
        _skip(element, "no \"pos\"");
        return;
    }
    mCamera.setPosition(position);
    const Vector2 screen = ScreenCoord::sScreenSize;
    Vector2 size;
    float length = 0.0f;
    // The first readable form wins. A "size" holding a single number fails as a pair and falls
    // through to "height". On a 960 × 640 screen, height 480 gives 720 × 480.
    if (readPair(element, "size", size))
        mCamera.setSize(size);
    else if (readFloat(element, "height", length))
        mCamera.setSize(Vector2(length * screen.x / screen.y, length));
    else if (readFloat(element, "width", length))
        mCamera.setSize(_sizeForWidth(length));
    // The height curve writes into this variable, so it starts out at the camera's own height.
    mCurveCameraHeight = mCamera.getSize().y;
}

// Builds one animation with three numeric tracks that write straight into `mCurveCameraX`,
// `mCurveCameraY` and `mCurveCameraHeight`. All three attributes are required, and they are
// checked before anything is created, so a refused entry leaves `mCameraCurves` null.
void ParallaxPuppetShow::_readCameraCurves(xmlNodePtr element)
{
    bool hasX = false, hasY = false, hasHeight = false;
    const std::string x = attribute(element, "pos_x", hasX);
    const std::string y = attribute(element, "pos_y", hasY);
    const std::string height = attribute(element, "height", hasHeight);
    if (!hasX || !hasY || !hasHeight)
    {
        _skip(element, "it needs \"pos_x\", \"pos_y\" and \"height\"");
        return;
    }
    if (mCameraCurves != nullptr)
    {
        _skip(element, "a show has one \"CameraCurves\"");
        return;
    }
    // The main camera has to come first in the file: reading it also resets the three curve
    // variables, see `_readSceneCamera`.
    if (mOptions.sceneCameras && mMainCamera == nullptr)
    {
        _skip(element, "no main camera has been read before it");
        return;
    }
    mCameraCurves = new AnimationManager();
    Animation* camera = mCameraCurves->createAnimation("CAMERA");
    // Pairs each curve's text with the member it drives. The texts are locals and are needed only
    // inside this loop, while the targets are members and stay valid for as long as the tracks
    // write to them.
    const std::pair<const std::string*, float*> tracks[] = {
        {&x, &mCurveCameraX}, {&y, &mCurveCameraY}, {&height, &mCurveCameraHeight}};
    for (const auto& [curve, target] : tracks)
    {
        auto* track = new NumericAnimationTrack();
        camera->addNumericTrack(track);
        track->setTarget(target);
        track->loadCurve(*curve);
    }
}

void ParallaxPuppetShow::_readDuration(xmlNodePtr element)
{
    float value = 0.0f;
    if (!readFloat(element, "value", value))
    {
        _skip(element, "no \"value\"");
        return;
    }
    // A later "Duration" overwrites an earlier one; without any, the value stays at −1.
    mDuration = value;
}

// Checks the common attributes, then branches by type: camera quad, skeleton actor, plain
// skeleton, sprite. Each branch adds the element to `mElements` itself, once its own required
// attributes are there. The container is a multimap, so a repeated name adds a second element
// instead of replacing the first.
void ParallaxPuppetShow::_readElement(xmlNodePtr element)
{
    bool hasType = false, hasName = false;
    const std::string typeText = attribute(element, "type", hasType);
    const std::string name = attribute(element, "name", hasName);
    Vector2 position;
    // The sibling's shows place an element at (0, 0) when it has no "pos".
    const bool hasPosition = readPair(element, "pos", position) || mOptions.sceneCameras;
    if (!hasType || !hasName || !hasPosition)
    {
        _skip(element, "it needs \"type\", \"name\" and \"pos\"");
        return;
    }
    float angle = 0.0f;
    readFloat(element, "angle", angle);
    // Angles are written in degrees in the file and passed on in radians: 90 becomes about 1.57.
    angle *= kDegreesToRadians;
    Vector2 scale = Vector2::One;
    readPair(element, "scale", scale);
    ShowElement show;
    show.type = _stringToElementType(typeText);
    readFloat(element, "depth", show.depth);
    readInt(element, "layer_bias", show.layerBias);

    if (mOptions.sceneCameras && lowered(typeText) == "camera_quad")
    {
        bool hasCamera = false, hasPoints = false;
        show.type = ET_CameraQuad;
        show.camera = attribute(element, "camera", hasCamera);
        const std::string points = attribute(element, "quadPoints", hasPoints);
        if (!hasCamera || !hasPoints)
        {
            _skip(element, "a camera quad needs \"camera\" and \"quadPoints\"");
            return;
        }
        std::vector<std::string> pieces;
        std::string::size_type from = 0;
        // Splits at every ";". "0 0;10 0;10 10;0 10" gives four pieces; the last one ends at the
        // end of the text, not at a separator.
        for (;;)
        {
            const auto at = points.find(';', from);
            pieces.push_back(points.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos)
                break;
            from = at + 1;
        }
        // The corners are taken only from exactly four pieces. Any other number, such as the five
        // that a trailing ";" produces, leaves them at their defaults.
        if (pieces.size() == 4)
        {
            for (int i = 0; i < 4; ++i)
                std::sscanf(pieces[i].c_str(), "%f %f", &show.quadPoints[i].x, &show.quadPoints[i].y);
        }
        readBool(element, "visible", show.visible);
        mElements.emplace(name, show);
        return;
    }
    if (mOptions.sceneCameras)
        readBool(element, "visible", show.visible);
    if (show.type == ET_Skeleton && mOptions.skeletonActors)
    {
        _readSkeletonActor(element, name, show, position, scale);
        return;
    }
    if (show.type == ET_Skeleton)
    {
        bool hasFile = false;
        const std::string file = attribute(element, "skeletonFile", hasFile);
        if (!hasFile)
        {
            _skip(element, "a skeleton needs \"skeletonFile\"");
            return;
        }
        // The element must be stored and the count raised before the load is requested. The answer
        // may come during the call, and `_skeletonLoaded` then looks the element up by name and
        // lowers the count.
        mElements.emplace(name, show);
        ++mPendingLoads;
        Skeleton::loadSkeletonWithCallback(
            file, SharedPtr<Callback>(new SkeletonArrival(this, &ParallaxPuppetShow::_skeletonLoaded, mAlive, name)),
            position, angle, scale, name);
        return;
    }

    bool hasSpriteFile = false, hasImage = false;
    const std::string spriteFile = attribute(element, "spriteFile", hasSpriteFile);
    const std::string image = attribute(element, "spriteImage", hasImage);
    // "spriteFile" wins when both attributes are given. Neither kind of sprite raises
    // `mPendingLoads`, so `_doneLoading` does not wait for textures or sprite files.
    if (hasSpriteFile)
    {
        // Here the vertical flip is put into the scale. The image branch below leaves the scale as
        // written and puts the flip into the size instead.
        auto* sprite = new Sprite(name, position, angle, Vector2(scale.x, -scale.y), 0);
        show.node = sprite;
        sprite->loadFromXML(spriteFile, SharedPtr<Callback>());
    }
    else if (hasImage)
    {
        SharedPtr<Texture> texture =
            TextureManager::getManager()->getTexture(image, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
        Vector2 size;
        // Without a "size" the texture's own is used with its height negated: 64 × 32 becomes (64,
        // −32). A "size" from the file is taken as written, so it has to carry the sign itself. A
        // null texture gives a zero size.
        if (!readPair(element, "size", size))
        {
            size = texture.isNull()
                       ? Vector2::Zero
                       : Vector2(static_cast<float>(texture->width_), -static_cast<float>(texture->height_));
        }
        auto* sprite = new Sprite(name, texture, position, size, angle, "IDLE", 0);
        sprite->setLocalScale(scale);
        show.node = sprite;
    }
    else
    {
        _skip(element, "a sprite needs \"spriteFile\" or \"spriteImage\"");
        return;
    }
    mElements.emplace(name, show);
}

// "sceneName" may be left out; the other two attributes are required. An actor does not raise
// `mPendingLoads`, so the show does not wait for its skeleton, unlike a plain skeleton read in
// `_readElement`.
void ParallaxPuppetShow::_readSkeletonActor(xmlNodePtr element, const std::string& name, ShowElement& show,
                                            const Vector2& position, const Vector2& scale)
{
    bool hasFile = false, hasList = false, hasScene = false;
    const std::string file = attribute(element, "skeletonFile", hasFile);
    const std::string list = attribute(element, "animFile", hasList);
    const std::string scene = attribute(element, "sceneName", hasScene);
    if (!hasFile || !hasList)
    {
        _skip(element, "a skeleton needs \"skeletonFile\" and \"animFile\"");
        return;
    }
    auto* actor = new SkeletonActor();
    actor->loadSkeletonWithAnimationDescriptions(name, file, list);
    actor->init(position, scene, scale, false);
    show.actor = actor;
    // Taken right after the load was requested, so it may still be null. `_readElementAnimation`
    // refuses an element whose node is null.
    show.node = actor->getSkeleton();
    mElements.emplace(name, show);
}

// Takes ownership of the skeleton: it goes to the element, or is deleted. The count is lowered
// after a failure too, otherwise one missing skeleton would keep the show loading for good.
void ParallaxPuppetShow::_skeletonLoaded(const std::string& element, Skeleton* skeleton)
{
    if (skeleton == nullptr)
    {
        Logger::printf(kChannel, Logger::Error,
                       "%s: the skeleton of \"%s\" did not load; the show goes on without it\n", mPath.c_str(),
                       element.c_str());
    }
    else
    {
        Logger::printf(kChannel, Logger::Verbose, "got skeleton: %s\n", skeleton->getName());
        ShowElement* found = _findElement(element);
        // `_findElement` gives one element per name. If that one already has a node, the new
        // skeleton is deleted, since overwriting the pointer would lose the node the element owns.
        if (found != nullptr && found->node == nullptr)
            found->node = skeleton;
        else
            delete skeleton;
    }
    if (--mPendingLoads == 0)
    {
        _doneLoading();
    }
}

// Stores the move under its time without changing any camera. The camera's name is kept as text
// and not checked here, so a move may stand in the file before the camera it names.
void ParallaxPuppetShow::_readCameraMove(xmlNodePtr element)
{
    float time = 0.0f;
    CameraMove move;
    if (!readFloat(element, "time", time) || !readPair(element, "startPos", move.startPos) ||
        !readFloat(element, "duration", move.duration))
    {
        _skip(element, "it needs \"time\", \"startPos\" and \"duration\"");
        return;
    }
    if (mOptions.sceneCameras)
    {
        bool hasCamera = false;
        move.camera = attribute(element, "cameraName", hasCamera);
        if (!hasCamera)
        {
            _skip(element, "it needs \"cameraName\"");
            return;
        }
    }
    // Without a readable "endPos" the move ends where it starts, so it holds the position and at
    // most changes the size. The whole pair is assigned because a failed read may have changed x.
    if (!readPair(element, "endPos", move.endPos))
        move.endPos = move.startPos;
    if (mOptions.cameraMoveHeights)
    {
        // A start height alone also becomes the end height, so "startHeight" 300 holds 300 for the
        // whole move. "endHeight" has to be read afterwards to be able to replace it. Widths have
        // no such rule: there a missing end stays at −1.
        if (readFloat(element, "startHeight", move.startHeight))
            move.endHeight = move.startHeight;
        readFloat(element, "endHeight", move.endHeight);
    }
    else
    {
        readFloat(element, "startWidth", move.startWidth);
        readFloat(element, "endWidth", move.endWidth);
    }
    // A multimap keeps entries of equal key in the order they were inserted, which is what makes
    // moves of the same time fire in file order. The other time-lines rely on this too.
    mCameraMoves.emplace(time, move);
}

void ParallaxPuppetShow::_readTransition(xmlNodePtr element)
{
    float time = 0.0f;
    bool hasType = false;
    const std::string type = attribute(element, "type", hasType);
    TransitionData transition;
    // "type" has to be present, but an unknown word is not refused: it is stored as a fade.
    if (!readFloat(element, "time", time) || !hasType || !readFloat(element, "duration", transition.duration))
    {
        _skip(element, "it needs \"time\", \"type\" and \"duration\"");
        return;
    }
    transition.type = _stringToTransitionType(type);
    XML::parsePropertyList(element, transition.properties);
    mTransitions.emplace(time, transition);
}

// Creates the named animation on the element's own manager, which is made on first use. Events go
// straight into their track, while movements are first gathered into two curves and become a node
// track at the end. A bad child is skipped on its own; the rest of the animation is kept.
void ParallaxPuppetShow::_readElementAnimation(xmlNodePtr element)
{
    bool hasName = false, hasElement = false;
    const std::string name = attribute(element, "name", hasName);
    const std::string elementName = attribute(element, "element", hasElement);
    if (!hasName || !hasElement)
    {
        _skip(element, "it needs \"name\" and \"element\"");
        return;
    }
    ShowElement* show = _findElement(elementName);
    if (show == nullptr)
        return; // an animation of an element the scene does not have
    if (show->node == nullptr)
    {
        _skip(element, "its element has not loaded");
        return;
    }
    if (show->animations == nullptr)
        show->animations = new AnimationManager();
    Animation* animation = show->animations->createAnimation(name);

    // The casts rest on `type`, which was set together with the kind of node. A camera quad has no
    // node and has already been turned away above. So exactly one of the three tracks below
    // exists: sprite, actor, or cue for a plain skeleton.
    auto* sprite = show->type == ET_Sprite ? static_cast<Sprite*>(show->node) : nullptr;
    auto* skeleton = show->type == ET_Skeleton ? static_cast<Skeleton*>(show->node) : nullptr;
    auto* spriteTrack = sprite != nullptr ? new SpriteAnimationTrack(sprite) : nullptr;
    auto* actorTrack =
        skeleton != nullptr && show->actor != nullptr ? new SkeletonActorCueAnimationTrack(show->actor) : nullptr;
    // Aimed at the skeleton's own animation manager, not at the one this method fills: the show's
    // animation starts the skeleton's animations from there.
    auto* cueTrack = skeleton != nullptr && actorTrack == nullptr
                         ? new AnimationCueAnimationTrack(&skeleton->getAnimationManager())
                         : nullptr;
    SharedPtr<Curve> xCurve(new LinearCurve());
    SharedPtr<Curve> yCurve(new LinearCurve());
    bool hasMovement = false;
    float lastEnd = 0.0f;
    // Starting at −1 lets a first event at time 0 through. Only accepted events move these marks
    // forward, so a skipped one does not hold back those after it.
    float lastSpriteEvent = -1.0f;
    float lastCueEvent = -1.0f;

    for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
    {
        if (named(child, "Movement"))
        {
            float time = 0.0f, duration = 0.0f;
            Vector2 from, to;
            if (!readFloat(child, "time", time) || !readPair(child, "startPos", from) ||
                !readPair(child, "endPos", to) || !readFloat(child, "duration", duration))
            {
                _skip(child, "it needs \"time\", \"startPos\", \"endPos\" and \"duration\"");
                continue;
            }
            // Written as negations so that a NaN, which `%f` can read, is refused as well. After a
            // movement from 0 to 2 the next may start at 2.5 but not at 2, because its first key
            // would then share a time with the last key of the one before.
            if (!(duration > 0.0f) || (hasMovement && !(time > lastEnd)))
            {
                _skip(child, "a movement lasts a while and starts after the one before it has ended");
                continue;
            }
            // Each movement adds two keys per axis: time 0, duration 2, from "0 0" to "100 0"
            // gives x keys (0, 0) and (2, 100), and y keys (0, 0) and (2, 0).
            xCurve->addCurveKey(CurveKey(time, from.x));
            xCurve->addCurveKey(CurveKey(time + duration, to.x));
            yCurve->addCurveKey(CurveKey(time, from.y));
            yCurve->addCurveKey(CurveKey(time + duration, to.y));
            hasMovement = true;
            lastEnd = time + duration;
        }
        else if (named(child, "SkeletonAnimation") && actorTrack != nullptr)
        {
            _readActorEvent(child, *actorTrack, lastCueEvent);
        }
        else if (named(child, "SkeletonAnimation"))
        {
            if (cueTrack == nullptr)
            {
                Logger::printf(kChannel, Logger::Error,
                               "ERROR!  SkeletonAnimation event added to an element that is not a skeleton! (%s)\n",
                               elementName.c_str());
                continue;
            }
            float time = 0.0f;
            bool hasAnim = false;
            const std::string anim = attribute(child, "anim", hasAnim);
            int mode = 0, loops = -1;
            if (!readFloat(child, "time", time) || !hasAnim || !readInt(child, "mode", mode))
            {
                _skip(child, "it needs \"time\", \"anim\" and \"mode\"");
                continue;
            }
            // The range is checked before the cast to the enum. Events may share a time but not go
            // back: after one at 3, another at 3 is accepted and one at 2 is skipped.
            if (mode < APM_Once || mode > APM_PingPong || time < lastCueEvent)
            {
                _skip(child, "the mode is 0, 1 or 2, and events come in time order");
                continue;
            }
            readInt(child, "loops", loops);
            cueTrack->addAnimationEvent(time, anim, static_cast<AnimationPlaybackMode>(mode), loops);
            lastCueEvent = time;
        }
        else if (named(child, "SpriteAnimation"))
        {
            if (spriteTrack == nullptr)
            {
                Logger::printf(kChannel, Logger::Error,
                               "ERROR!  SpriteAnimation event added to an element that is not a sprite! (%s)\n",
                               elementName.c_str());
                continue;
            }
            float time = 0.0f;
            bool hasAnim = false, hasLoop = false;
            const std::string anim = attribute(child, "anim", hasAnim);
            // Called only for `hasLoop`; the value itself is parsed further down, once the event
            // is known to be complete.
            attribute(child, "loop", hasLoop);
            if (!readFloat(child, "time", time) || !hasAnim || !hasLoop)
            {
                _skip(child, "it needs \"time\", \"anim\" and \"loop\"");
                continue;
            }
            if (time < lastSpriteEvent)
            {
                _skip(child, "events come in time order");
                continue;
            }
            spriteTrack->addSpriteAnimationEvent(time, anim, XML::parseBool(child, "loop"), 0.0f, false);
            lastSpriteEvent = time;
        }
    }

    // Without a movement no node track is added, so an animation made only of events leaves the
    // element's position alone. The tangents are computed once, after all keys are in.
    if (hasMovement)
    {
        xCurve->computeTangents();
        yCurve->computeTangents();
        auto* nodeTrack = new NodeAnimationTrack(show->node);
        nodeTrack->setCurve(NodeTrackLocalPos(), xCurve, yCurve);
        animation->addNodeTrack(nodeTrack);
    }
    if (spriteTrack != nullptr)
        animation->addSpriteTrack(spriteTrack);
    if (cueTrack != nullptr)
        animation->addAnimationCueTrack(cueTrack);
    if (actorTrack != nullptr)
        animation->addSkeletonActorCueTrack(actorTrack);
}

// `lastTime` is the caller's mark for this track. It moves forward only when an event is added, so
// it carries the time order from one call to the next.
void ParallaxPuppetShow::_readActorEvent(xmlNodePtr child, SkeletonActorCueAnimationTrack& track, float& lastTime)
{
    float time = 0.0f;
    if (!readFloat(child, "time", time))
    {
        _skip(child, "it needs \"time\"");
        return;
    }
    if (time < lastTime)
    {
        _skip(child, "events come in time order");
        return;
    }
    bool hasType = false;
    // A pause needs nothing but a time, so it is handled before "anim" and "mode" are demanded.
    // Any other "type" text is ignored and the entry is read as a play event.
    if (lowered(attribute(child, "type", hasType)) == "pause")
    {
        track.addAnimationPauseEvent(time);
        lastTime = time;
        return;
    }
    bool hasAnim = false, hasSound = false;
    const std::string anim = attribute(child, "anim", hasAnim);
    int mode = 0, loops = -1;
    if (!hasAnim || !readInt(child, "mode", mode))
    {
        _skip(child, "it needs \"time\", \"anim\" and \"mode\"");
        return;
    }
    if (mode < APM_Once || mode > APM_PingPong)
    {
        _skip(child, "the mode is 0, 1 or 2");
        return;
    }
    readInt(child, "loops", loops);
    const std::string sound = lowered(attribute(child, "soundState", hasSound));
    // "once" and "off" are the only words that change this; a missing or unknown "soundState"
    // leaves the sound on every time.
    auto soundState = SkeletonActorCueTarget::ASS_Always;
    if (sound == "once")
        soundState = SkeletonActorCueTarget::ASS_UntilRepeated;
    else if (sound == "off")
        soundState = SkeletonActorCueTarget::ASS_Never;
    float offset = 0.0f;
    readFloat(child, "offset", offset);
    bool immediatePause = false, crossFade = true;
    readBool(child, "immediatePause", immediatePause);
    readBool(child, "crossFade", crossFade);
    track.addAnimationEvent(time, anim, static_cast<AnimationPlaybackMode>(mode), loops, immediatePause, crossFade,
                            soundState, offset);
    lastTime = time;
    return;
}

// The element and animation names are stored as text and not looked up here, so a cue may stand
// before the things it names.
void ParallaxPuppetShow::_readAnimationCue(xmlNodePtr element)
{
    float time = 0.0f;
    bool hasElement = false, hasName = false;
    AnimationCue cue;
    cue.element = attribute(element, "element", hasElement);
    cue.animation = attribute(element, "name", hasName);
    if (!readFloat(element, "time", time) || !hasElement || !hasName)
    {
        _skip(element, "it needs \"time\", \"element\" and \"name\"");
        return;
    }
    mAnimationCues.emplace(time, cue);
}

void ParallaxPuppetShow::_readColorCue(xmlNodePtr element)
{
    float time = 0.0f;
    bool hasElement = false, hasColor = false;
    ColorCue cue;
    cue.element = attribute(element, "element", hasElement);
    const std::string colour = attribute(element, "color", hasColor);
    if (!readFloat(element, "time", time) || !hasElement || !hasColor)
    {
        _skip(element, "it needs \"time\", \"element\" and \"color\"");
        return;
    }
    cue.color = Color::parseColorFromString(colour);
    mColorCues.emplace(time, cue);
}

void ParallaxPuppetShow::_readVisibilityCue(xmlNodePtr element)
{
    float time = 0.0f;
    bool hasElement = false, hasVisible = false;
    VisibilityCue cue;
    cue.element = attribute(element, "element", hasElement);
    // Called only to require the attribute: a cue that does not say which way to switch is skipped
    // instead of being given a default.
    attribute(element, "visible", hasVisible);
    if (!readFloat(element, "time", time) || !hasElement || !hasVisible)
    {
        _skip(element, "it needs \"time\", \"element\" and \"visible\"");
        return;
    }
    cue.visible = XML::parseBool(element, "visible");
    mVisibilityCues.emplace(time, cue);
}

// Adds a named camera together with its own controller. Nothing is required: the name falls back
// to "CAMERA", and a camera without any readable size attribute keeps the default size.
void ParallaxPuppetShow::_readSceneCamera(xmlNodePtr element)
{
    bool hasName = false, hasAspect = false;
    std::string name = attribute(element, "name", hasName);
    if (!hasName)
        name = "CAMERA";
    const std::string aspectText = attribute(element, "aspect", hasAspect);
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The camera's own "aspect" comes first, then the screen's, and 1 when the screen has no
    // height to divide by.
    const float aspect = hasAspect ? aspectFromText(aspectText) : (screen.y != 0.0f ? screen.x / screen.y : 1.0f);
    Vector2 position;
    readPair(element, "pos", position);
    Vector2 size;
    float length = 0.0f;
    // With an aspect of "4:3", height 300 gives 400 × 300, and so does width 400. An aspect of 0
    // is kept out of the division, so "width" then sets no size.
    if (!readPair(element, "size", size))
    {
        if (readFloat(element, "height", length))
            size = Vector2(aspect * length, length);
        else if (readFloat(element, "width", length) && aspect != 0.0f)
            size = Vector2(length, length / aspect);
    }
    // A second camera of one name replaces the first.
    auto old = mSceneCameras.find(name);
    if (old != mSceneCameras.end())
    {
        // `mMainCamera` points into the map, so it has to be cleared before its entry is erased.
        if (mMainCamera == &old->second)
            mMainCamera = nullptr;
        mSceneCameras.erase(old);
    }
    // The entry is filled in place because its address is handed out, to the controller and
    // perhaps to `mMainCamera`. A `std::map` does not move its entries when others are added or
    // erased, so those pointers stay valid.
    SceneCamera& scene = mSceneCameras[name];
    scene.camera.setPosition(position);
    scene.camera.setSize(size);
    scene.controller.initCamera(&scene.camera);
    bool isMain = false;
    attribute(element, "isMainCamera", isMain);
    if (isMain)
    {
        mMainCamera = &scene;
        mCurveCameraHeight = size.y;
        mCurveCameraX = 0.0f;
        mCurveCameraY = 0.0f;
    }
}

// The height fraction is read only when the width fraction is missing or not above 0. With
// neither, both stay at 0 and the buffer takes the screen's size.
void ParallaxPuppetShow::_readRenderBuffer(xmlNodePtr element)
{
    RenderBufferRequest request;
    bool hasAspect = false;
    const std::string aspectText = attribute(element, "aspect", hasAspect);
    if (hasAspect)
        request.aspect = aspectFromText(aspectText);
    readFloat(element, "sizeByScreenWidthPercent", request.widthFraction);
    if (request.widthFraction <= 0.0f)
        readFloat(element, "sizeByScreenHeightPercent", request.heightFraction);
    PlatformManager* platform = PlatformManager::getInstancePtr();
    // A missing platform manager or a scale that is not positive counts as 1, so
    // `renderBufferSize` is always given a positive scale.
    const float scale = platform != nullptr && platform->getScreenScale() > 0.0f ? platform->getScreenScale() : 1.0f;
    int width = 0, height = 0;
    if (!renderBufferSize(request, ScreenCoord::sScreenSize, scale, width, height))
    {
        _skip(element, "its size comes out empty");
        return;
    }
    _setupRenderBuffer(width, height);
}

} // namespace GameKit
