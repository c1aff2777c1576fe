#pragma once

// A scripted cut-scene read from a ".ps" file (root "PuppetShow", kept under
// "/PuppetShows/"): named sprites and skeletons at parallax depths in front of
// one camera, and four time-lines keyed by seconds of show time (camera
// moves, screen transitions, animation cues, colour cues). A cue starts one
// of an element's own animations (a straight movement, sprite animations,
// skeleton animations). The camera stays put, follows the camera-move
// time-line, or, with "CameraCurves", follows three curves and nothing else.
//
//   <PuppetShow>
//     <Scene>
//       <Camera pos="0 0" height="480"/>            size, else height, else width
//       <Duration value="20"/>
//     </Scene>
//     <Elements>
//       <Element type="sprite" name="sun" pos="0 100" depth="-0.5" spriteImage="/Textures/sun.png"/>
//       <Element type="Skeleton" name="hero" pos="0 0" skeletonFile="/Skeletons/hero.skeleton"/>
//     </Elements>
//     <CameraMoves><CameraMove time="1" startPos="0 0" endPos="50 0" endWidth="200" duration="2"/></CameraMoves>
//     <Transitions><Transition time="5" type="fade" duration="1"/></Transitions>
//     <Choreography>
//       <ElementAnimation name="walk" element="hero">
//         <Movement time="0" startPos="0 0" endPos="100 0" duration="2"/>
//         <SkeletonAnimation time="0" anim="Walk" mode="1"/>
//       </ElementAnimation>
//     </Choreography>
//     <AnimationCues><Cue time="2" element="hero" name="walk"/></AnimationCues>
//     <ColorCues><Cue time="3" element="sun" color="255 200 200"/></ColorCues>
//   </PuppetShow>
//
// Sections are read in document order and may repeat; "Choreography" binds to
// the elements read before it. Entries with equal times fire in file order;
// an entry fires in the update that takes the show time from below its time
// to at or past it, so an entry at time 0 or before never fires. An entry
// that lacks a required attribute, or a movement that is not after the one
// before it, is skipped with a log line naming the file and the element.
//
// Elements draw at p + (p − c) × depth for local position p and camera
// position c: depth 0 is the plain scene, negative depths (down to −1) move
// less as the camera pans, positive ones more. Larger depths draw in front.

#include "Containers/SharedPtr.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <map>
#include <string>

namespace Kestovar
{
class AnimationManager;
class DrawableNode;
class Skeleton;
class SkeletonActor;
class SkeletonActorCueAnimationTrack;
class SoundEffectInstance;
class Texture;
class Transition;
} // namespace Kestovar

namespace GameKit
{

class ParallaxPuppetShow
{
public:
    enum ElementType
    {
        ET_Sprite = 0,
        ET_Skeleton = 1,
        ET_CameraQuad = 2, // with scene cameras: shows what another camera sees
    };

    struct ShowElement
    {
        Kestovar::DrawableNode* node = nullptr;           // a Sprite or a Skeleton, owned; null until made
        Kestovar::AnimationManager* animations = nullptr; // owned; null until a "Choreography" entry names it
        int type = ET_Sprite;
        float depth = 0.0f;
        int layerBias = 0;
        bool visible = true; // set by visibility cues; hidden elements are not drawn
        std::string camera;  // camera quads: the scene camera shown
        Kestovar::Vector2 quadPoints[4];
        // With skeleton actors: owned, and `node` is its skeleton (owned by
        // the actor) once that has loaded.
        Kestovar::SkeletonActor* actor = nullptr;
    };

    struct CameraMove
    {
        Kestovar::Vector2 startPos;
        Kestovar::Vector2 endPos;
        float startWidth = -1.0f;  // −1: the size the camera has
        float endWidth = -1.0f;    // −1: the size the camera had when the move fired
        std::string camera;        // with scene cameras: the camera moved
        float startHeight = -1.0f; // with height moves: −1 keeps the camera's size
        float endHeight = -1.0f;
        float duration = 0.0f;
    };

    struct TransitionData
    {
        int type = 1; // the engine's transition number: 0 wipe, 1 fade, 2 block
        float duration = 0.0f;
        Kestovar::PropertyList properties;
    };

    struct AnimationCue
    {
        std::string element;
        std::string animation;
    };

    struct ColorCue
    {
        std::string element;
        Kestovar::Color color{0, 0, 0, 255};
    };

    struct VisibilityCue
    {
        std::string element;
        bool visible = true;
    };

    // What the sibling game's shows add; the main game keeps the defaults.
    struct Options
    {
        bool nodeByNode = false;             // one child of the root per update
        bool visibilityCues = false;         // read "VisibilityCues"
        bool animationCuesFromStart = false; // animation cues fire when prev <= t <= now
        bool cameraMoveHeights = false;      // moves give "startHeight"/"endHeight", kept at the camera's aspect
        bool sceneCameras = false;           // named cameras, a main one, camera quads and a render buffer
        // Skeletons are actors with an animation list and a scene; their
        // "SkeletonAnimation" events can pause and carry the actor's play
        // settings.
        bool skeletonActors = false;
    };

    // A named camera of the scene and the controller moving it.
    struct SceneCamera
    {
        Kestovar::Camera camera;
        Kestovar::CameraController controller;
    };

    // What a "RenderBuffer" asks for: a fraction of the screen width, else of
    // its height, else the screen itself; aspect is width / height.
    struct RenderBufferRequest
    {
        float widthFraction = 0.0f;
        float heightFraction = 0.0f;
        float aspect = 1.0f;
    };

    // The part of a render buffer a camera quad's camera fills, keeping the
    // camera's aspect, and the texture coordinates reaching its far corner.
    struct QuadViewport
    {
        int width = 0;
        int height = 0;
        float u = 0.0f;
        float v = 0.0f;
    };

    ParallaxPuppetShow();
    ~ParallaxPuppetShow();
    ParallaxPuppetShow(const ParallaxPuppetShow&) = delete;
    ParallaxPuppetShow& operator=(const ParallaxPuppetShow&) = delete;

    // Set before init.
    void setOptions(const Options& options) { mOptions = options; }
    const Options& getOptions() const { return mOptions; }

    // Drawing layer for an element: the depths are shifted up by the whole
    // part of the deepest negative depth, then hundredths become layers.
    static int layerForDepth(float depth, float minimumDepth, int bias);
    // Where an element at depth `depth` is drawn for a camera at `camera`.
    static Kestovar::Vector2 parallaxPosition(const Kestovar::Vector2& position, const Kestovar::Vector2& camera,
                                              float depth);
    // A camera size of that height at the aspect of `current`; −1 keeps `current`.
    static Kestovar::Vector2 sizeForHeight(const Kestovar::Vector2& current, float height);
    // False when the size comes out empty.
    static bool renderBufferSize(const RenderBufferRequest& request, const Kestovar::Vector2& screen,
                                 float displayScale, int& width, int& height);
    static QuadViewport quadViewport(int bufferWidth, int bufferHeight, const Kestovar::Vector2& cameraSize);
    // "a:b" gives a / b (1 when unreadable); other text is a number.
    static float aspectFromText(const std::string& text);

    // Starts loading the file; loading may complete before this returns.
    void init(const std::string& path);
    // Starts the show from time 0 (again); before loading has completed it
    // is remembered and done when it completes.
    void start();
    // Advances the show by dt seconds. False only when the show is loaded and
    // not playing (never started, or ended); true while loading and in the
    // frame in which the show ends.
    bool update(float dt);
    // The soundtrack only: the show's clock moves only through update.
    void pause();
    void resume();
    // The scene, then the transition over it; nothing before loading completes
    // (with scene cameras, nor without a main camera).
    void draw();
    // Makes the render buffer again after the graphics context was lost: the
    // size it had, or 512 × 512 when there was none.
    void recreateGraphicsContext();
    const Kestovar::SharedPtr<Kestovar::Texture>& getRenderBuffer() const { return mRenderBuffer; }
    const std::map<std::string, SceneCamera>& getSceneCameras() const { return mSceneCameras; }
    // With scene cameras: the main one, or null.
    const Kestovar::Camera* getMainCamera() const { return mMainCamera != nullptr ? &mMainCamera->camera : nullptr; }

    // "skeleton" in any letter case gives a skeleton, anything else a sprite.
    static int _stringToElementType(const std::string& text);
    // Lower-cased: "wipe" 0, "fade" 1, "block" 2, anything else 1.
    static int _stringToTransitionType(const std::string& text);

    bool isLoaded() const { return mLoaded; }
    // The file arrived but is not a show: it will never load.
    bool hasFailed() const { return mFailed; }
    const std::multimap<float, VisibilityCue>& getVisibilityCues() const { return mVisibilityCues; }
    bool isPlaying() const { return mPlaying; }
    float getShowTime() const { return mShowTime; }
    float getDuration() const { return mDuration; }
    int getPendingLoads() const { return mPendingLoads; }
    bool hasCameraCurves() const { return mCameraCurves != nullptr; }
    Kestovar::Camera& getCamera() { return mCamera; }
    const std::multimap<std::string, ShowElement>& getElements() const { return mElements; }
    const std::multimap<float, CameraMove>& getCameraMoves() const { return mCameraMoves; }
    const std::multimap<float, TransitionData>& getTransitions() const { return mTransitions; }
    const std::multimap<float, AnimationCue>& getAnimationCues() const { return mAnimationCues; }
    const std::multimap<float, ColorCue>& getColorCues() const { return mColorCues; }
    const Kestovar::Transition* getCurrentTransition() const { return mCurrentTransition; }
    // The first element of that name, or null.
    const ShowElement* findElement(const std::string& name) const;

    // A skeleton load's answer for an element (null when it failed): the show
    // goes on without it either way.
    void _skeletonLoaded(const std::string& element, Kestovar::Skeleton* skeleton);

    // Set by the owner; played at volume 1 when the show starts.
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSoundtrack;

private:
    void _loadFromXml(const std::string& path);
    void _gotXmlFile(void* data);
    void _doneLoading();
    void _startPlaying();
    void _fireCameraMoves(float oldTime, float newTime);
    void _fireTransitions(float oldTime, float newTime);
    void _fireAnimationCues(float oldTime, float newTime);
    void _fireColorCues(float oldTime, float newTime);
    void _fireVisibilityCues(float oldTime, float newTime);
    void _fireSceneCameraMoves(float oldTime, float newTime);
    void _readSection(xmlNodePtr section);
    void _readSceneCamera(xmlNodePtr element);
    void _readRenderBuffer(xmlNodePtr element);
    void _setupRenderBuffer(int width, int height);
    void _draw(const Kestovar::Camera& camera, bool cameraQuads);
    void _drawVirtualCamera(const ShowElement& element);
    void _parseNextNodeFromXml();
    void _readVisibilityCue(xmlNodePtr element);
    // One "SkeletonAnimation" of a skeleton actor: added, or skipped with a
    // log line.
    void _readActorEvent(xmlNodePtr child, Kestovar::SkeletonActorCueAnimationTrack& track, float& lastTime);
    void _readSkeletonActor(xmlNodePtr element, const std::string& name, ShowElement& show,
                            const Kestovar::Vector2& position, const Kestovar::Vector2& scale);
    void _clearScene();

    // Section readers; `element` is the child being read.
    void _readCamera(xmlNodePtr element);
    void _readCameraCurves(xmlNodePtr element);
    void _readDuration(xmlNodePtr element);
    void _readElement(xmlNodePtr element);
    void _readCameraMove(xmlNodePtr element);
    void _readTransition(xmlNodePtr element);
    void _readElementAnimation(xmlNodePtr element);
    void _readAnimationCue(xmlNodePtr element);
    void _readColorCue(xmlNodePtr element);
    // Logs that an entry was skipped, naming the file and the element.
    void _skip(xmlNodePtr element, const char* reason) const;

    ShowElement* _findElement(const std::string& name);
    Kestovar::Vector2 _sizeForWidth(float width) const;

    Options mOptions;
    bool mLoaded = false;
    bool mFailed = false;
    xmlDocPtr mDocument = nullptr;     // kept while loading node by node
    xmlNodePtr mCurrentNode = nullptr; // the next child of the root to read
    bool mStartRequested = false;
    float mShowTime = 0.0f;
    bool mPlaying = false;
    Kestovar::Camera mCamera;
    Kestovar::CameraController mCameraController;
    Kestovar::AnimationManager* mCameraCurves = nullptr;
    float mCurveCameraX = 0.0f;
    float mCurveCameraY = 0.0f;
    float mCurveCameraHeight = 0.0f;
    Kestovar::SpriteBatch mBatch;
    std::multimap<std::string, ShowElement> mElements;
    std::multimap<float, CameraMove> mCameraMoves;
    std::multimap<float, TransitionData> mTransitions;
    std::multimap<float, AnimationCue> mAnimationCues;
    std::multimap<float, ColorCue> mColorCues;
    std::multimap<float, VisibilityCue> mVisibilityCues;
    std::map<std::string, SceneCamera> mSceneCameras;
    SceneCamera* mMainCamera = nullptr;
    Kestovar::SharedPtr<Kestovar::Texture> mRenderBuffer;
    Kestovar::Transition* mCurrentTransition = nullptr;
    float mDuration = -1.0f;
    int mPendingLoads = 0;

    std::string mPath; // for log lines
    Kestovar::SharedPtr<bool> mAlive;
};

} // namespace GameKit
