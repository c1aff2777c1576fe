/*
 * Plays a timed show of sprites and skeletons, shifted by depth for parallax and seen through one
 * camera or several named ones. update first sees loading through, then moves the show clock and
 * fires the cues whose times fall in the step, and only after that updates elements, cameras and
 * the running transition. Cues reach their targets by name through mElements, which draw walks as
 * well. With scene cameras on, draw shows the main camera's view, and camera quads in it carry
 * other cameras' views, rendered through a shared texture. Playing begins only once loading is
 * done; an earlier start is remembered.
 */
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

ParallaxPuppetShow::ParallaxPuppetShow() : mCamera(Vector2::Zero, ScreenCoord::sScreenSize), mAlive(new bool(true))
{
    mCameraController.initCamera(&mCamera);
}

// The flag is lowered before anything is deleted, so whoever still holds it sees the show as gone.
ParallaxPuppetShow::~ParallaxPuppetShow()
{
    *mAlive = false;
    _clearScene();
    if (mDocument != nullptr)
        xmlFreeDoc(mDocument);
}

void ParallaxPuppetShow::init(const std::string& path)
{
    _loadFromXml(path);
}

// ------------------------------------------------------------------ loading and playing

void ParallaxPuppetShow::_doneLoading()
{
    // While the camera curves are missing or empty, mLoaded stays false and a requested start
    // stays pending.
    if (mCameraCurves != nullptr)
    {
        Animation* camera = mCameraCurves->getAnimation("CAMERA");
        if (camera == nullptr || camera->getLength() == 0.0f)
            return; // the curves have not all arrived; update asks again
    }
    // Layers depend on the smallest depth of all elements, hence two passes. The first also lets
    // an actor's skeleton stand in as the element's node, so the second can give it a layer.
    float minimum = 1000.0f;
    for (auto& [name, element] : mElements)
    {
        minimum = std::min(minimum, element.depth);
        if (element.actor != nullptr && element.node == nullptr)
            element.node = element.actor->getSkeleton();
    }
    for (auto& [name, element] : mElements)
    {
        if (element.node != nullptr)
            element.node->setLayer(layerForDepth(element.depth, minimum, element.layerBias));
    }
    mLoaded = true;
    if (mStartRequested)
    {
        mStartRequested = false;
        _startPlaying();
    }
}

void ParallaxPuppetShow::start()
{
    if (!mLoaded)
    {
        mStartRequested = true;
        return;
    }
    _startPlaying();
}

// Rewinds the clock, the camera curves and the sound, but not the elements: colors and visibility
// set by earlier cues remain.
void ParallaxPuppetShow::_startPlaying()
{
    mPlaying = true;
    mShowTime = 0.0f;
    if (mCameraCurves != nullptr)
        mCameraCurves->playAnimation("CAMERA", APM_Once, 0);
    if (!mSoundtrack.isNull())
        mSoundtrack->play(1.0f);
}

// Touches the soundtrack alone. The clock runs on with each update while mPlaying is set, so a
// caller that wants the picture frozen must hold back update too.
void ParallaxPuppetShow::pause()
{
    if (!mSoundtrack.isNull())
        mSoundtrack->pause();
}

void ParallaxPuppetShow::resume()
{
    if (!mSoundtrack.isNull())
        mSoundtrack->resume();
}

// Returns true while loading or playing, including the step in which the show ends, and false when
// loaded but not playing.
bool ParallaxPuppetShow::update(float dt)
{
    if (!mLoaded)
    {
        // Parses one node per call, which spreads the loading over several updates.
        if (mOptions.nodeByNode && mCurrentNode != nullptr)
        {
            _parseNextNodeFromXml();
            if (mLoaded)
                return true;
        }
        // Retries the finish when only the camera curves were outstanding: no load is pending and
        // no node is left to parse.
        if (mPendingLoads == 0 && mCurrentNode == nullptr && mCameraCurves != nullptr)
            _doneLoading();
        return true;
    }
    if (!mPlaying)
        return false;

    // The cue functions take the times after oldTime up to and including newTime. With steps of
    // 0.5, a cue at 1.0 fires in the step from 0.5 to 1.0 and upper_bound skips it in the next.
    const float oldTime = mShowTime;
    mShowTime += dt;
    _fireCameraMoves(oldTime, mShowTime);
    _fireTransitions(oldTime, mShowTime);
    _fireAnimationCues(oldTime, mShowTime);
    _fireColorCues(oldTime, mShowTime);
    _fireVisibilityCues(oldTime, mShowTime);

    for (auto& [name, element] : mElements)
    {
        if (element.animations != nullptr)
            element.animations->update(dt);
        // The node is the actor's own skeleton here, so it is left to the actor and not updated
        // again below.
        if (element.actor != nullptr)
        {
            element.actor->update(dt);
            continue;
        }
        if (element.node == nullptr)
            continue;
        // A node of any type but ET_Skeleton is cast to Sprite unchecked, so a new element type
        // with another kind of node needs its own branch here and in _fireColorCues.
        if (element.type == ET_Skeleton)
            static_cast<Skeleton*>(element.node)->update(dt);
        else
            static_cast<Sprite*>(element.node)->update(dt);
    }
    mCameraController.update(dt);
    mCamera.update(dt);
    for (auto& [name, scene] : mSceneCameras)
    {
        scene.controller.update(dt);
        scene.camera.update(dt);
    }

    if (mCurrentTransition != nullptr && mCurrentTransition->update(dt) == TP_Finished)
    {
        delete mCurrentTransition;
        mCurrentTransition = nullptr;
    }
    // A duration of zero or less means the show does not end by itself.
    if (mShowTime > mDuration && mDuration > 0.0f)
    {
        mPlaying = false;
        if (!mSoundtrack.isNull())
            mSoundtrack->stop();
    }
    return true;
}

// Picks one of three camera sources: named scene cameras, animated curves, or moves keyed by time.
// Curves return early, so the keyed moves are ignored when both exist.
void ParallaxPuppetShow::_fireCameraMoves(float oldTime, float newTime)
{
    if (mOptions.sceneCameras)
    {
        _fireSceneCameraMoves(oldTime, newTime);
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    if (mCameraCurves != nullptr)
    {
        mCameraCurves->update(newTime - oldTime);
        mCamera.setPosition(Vector2(mCurveCameraX, mCurveCameraY));
        // The curve gives only a height; the width follows the screen's aspect, so height 9 on a
        // 1600 by 900 screen gives 16 by 9.
        mCamera.setSize(Vector2(mCurveCameraHeight * screen.x / screen.y, mCurveCameraHeight));
        return;
    }
    for (auto it = mCameraMoves.upper_bound(oldTime); it != mCameraMoves.end() && it->first <= newTime; ++it)
    {
        const CameraMove& move = it->second;
        const Vector2 current = mCamera.getSize();
        // A width of -1 keeps the camera's present size. With cameraMoveHeights set, the sizes
        // worked out here are replaced by those from the heights.
        Vector2 startSize = move.startWidth == -1.0f ? current : _sizeForWidth(move.startWidth);
        Vector2 endSize = move.endWidth == -1.0f ? current : _sizeForWidth(move.endWidth);
        if (mOptions.cameraMoveHeights)
        {
            startSize = sizeForHeight(current, move.startHeight);
            endSize = sizeForHeight(current, move.endHeight);
        }
        mCameraController.setMovement(move.startPos, startSize);
        mCameraController.queueMovement(move.endPos, endSize, move.duration, 0.0f, 0.0f, false);
    }
}

// A new transition cuts off the one still running, and of several due in one step the last
// remains. If the loader returns null, none is shown.
void ParallaxPuppetShow::_fireTransitions(float oldTime, float newTime)
{
    for (auto it = mTransitions.upper_bound(oldTime); it != mTransitions.end() && it->first <= newTime; ++it)
    {
        delete mCurrentTransition;
        mCurrentTransition = TransitionLoader::createTransition(static_cast<unsigned int>(it->second.type));
        if (mCurrentTransition != nullptr)
            mCurrentTransition->setup(it->second.duration, it->second.properties);
    }
}

void ParallaxPuppetShow::_fireAnimationCues(float oldTime, float newTime)
{
    // The sibling's cues also fire at the very start of their window, so a
    // cue at time 0 plays on the first update.
    auto first =
        mOptions.animationCuesFromStart ? mAnimationCues.lower_bound(oldTime) : mAnimationCues.upper_bound(oldTime);
    for (auto it = first; it != mAnimationCues.end() && it->first <= newTime; ++it)
    {
        // A cue that names an unknown element, or one without animations, is passed over.
        ShowElement* element = _findElement(it->second.element);
        if (element != nullptr && element->animations != nullptr)
            element->animations->playAnimation(it->second.animation, APM_Once, 0);
    }
}

void ParallaxPuppetShow::_fireColorCues(float oldTime, float newTime)
{
    for (auto it = mColorCues.upper_bound(oldTime); it != mColorCues.end() && it->first <= newTime; ++it)
    {
        ShowElement* element = _findElement(it->second.element);
        if (element == nullptr || element->node == nullptr)
            continue;
        // An element with an actor is colored through the actor, even though its node is set as
        // well.
        if (element->actor != nullptr)
            element->actor->setColor(it->second.color);
        else if (element->type == ET_Skeleton)
            static_cast<Skeleton*>(element->node)->setColor(it->second.color);
        else
            static_cast<Sprite*>(element->node)->setColor(it->second.color);
    }
}

// Visibility affects drawing only; a hidden element is still updated and so keeps in step with the
// show.
void ParallaxPuppetShow::_fireVisibilityCues(float oldTime, float newTime)
{
    for (auto it = mVisibilityCues.upper_bound(oldTime); it != mVisibilityCues.end() && it->first <= newTime; ++it)
    {
        ShowElement* element = _findElement(it->second.element);
        if (element != nullptr)
            element->visible = it->second.visible;
    }
}

void ParallaxPuppetShow::draw()
{
    if (!mLoaded)
        return;
    if (mOptions.sceneCameras)
    {
        // Without a main camera nothing is drawn in this mode, the transition included.
        if (mMainCamera == nullptr)
            return;
        _draw(mMainCamera->camera, true);
    }
    else
    {
        _draw(mCamera, false);
    }
    if (mCurrentTransition != nullptr)
        mCurrentTransition->draw();
}

// Draws the elements as seen by one camera. With cameraQuads false the quads are skipped, which is
// how the nested call from _drawVirtualCamera ends the recursion after one level.
void ParallaxPuppetShow::_draw(const Camera& view, bool cameraQuads)
{
    mBatch.start(SpriteBatch::BATCH_MODE_IMMEDIATE_LAYERED);
    SpriteBatch::setCameraProjectionMatrix(view.getPosition(), view.getSize());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
    const Vector2 camera = view.getPosition();
    for (auto& [name, element] : mElements)
    {
        if (!element.visible)
            continue;
        if (element.type == ET_CameraQuad)
        {
            if (cameraQuads)
                _drawVirtualCamera(element);
            continue;
        }
        if (element.node == nullptr)
            continue;
        // The shifted position is only for this draw and is put back afterwards. Otherwise the
        // shift would add up from frame to frame, and between the views drawn within one frame.
        const Vector2 position = element.node->getLocalPosition();
        element.node->setLocalPosition(parallaxPosition(position, camera, element.depth));
        if (element.actor != nullptr)
            element.actor->draw(&mBatch, true, false);
        else
            element.node->draw(&mBatch);
        element.node->setLocalPosition(position);
    }
    mBatch.flush();
}

void ParallaxPuppetShow::_drawVirtualCamera(const ShowElement& element)
{
    auto found = mSceneCameras.find(element.camera);
    if (found == mSceneCameras.end() || mRenderBuffer.isNull())
        return;
    auto* target = static_cast<RenderTexture2D*>(mRenderBuffer.get());
    if (!target->isComplete())
        return; // GL cannot render into it: drawing there would draw on the screen
    const Camera& seen = found->second.camera;
    // Sprites already batched belong to the main view and must go out before the target is bound,
    // or they would land in the texture.
    mBatch.flush();
    target->bind();
    const int bufferWidth = static_cast<int>(target->size_.x);
    const int bufferHeight = static_cast<int>(target->size_.y);
    const QuadViewport viewport = quadViewport(bufferWidth, bufferHeight, seen.getSize());
    GraphicsGL::setViewport(0, 0, viewport.width, viewport.height);
    // Start from a clear picture: what moved last frame leaves no trail.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This nested call reuses mBatch and replaces the projection and modelview matrices, so the
    // main camera's matrices and the batch have to be set up again below before the quad is drawn.
    _draw(seen, false);
    target->unbind();

    if (mMainCamera == nullptr)
        return;
    SpriteBatch::setCameraProjectionMatrix(mMainCamera->camera.getPosition(), mMainCamera->camera.getSize());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
    mBatch.start(SpriteBatch::BATCH_MODE_IMMEDIATE_LAYERED);
    // The buffer's texture may be larger than the size asked (a power of
    // two): its corner coordinates scale the viewport's.
    const float u = viewport.u * target->maxU_;
    const float v = viewport.v * target->maxV_;
    // Paired by index with quadPoints: first the two corners at v, then the two at 0, left before
    // right in texture terms. Both arrays must keep the same order.
    const Vector2 uvs[4] = {Vector2(0.0f, v), Vector2(u, v), Vector2(0.0f, 0.0f), Vector2(u, 0.0f)};
    mBatch.drawVerts(0, mRenderBuffer, 4, true, element.quadPoints, uvs, nullptr, VertexColorBlendMultiply);
}

// The old size is read before the buffer is invalidated and replaced. Where there was no buffer,
// one of 512 by 512 is made.
void ParallaxPuppetShow::recreateGraphicsContext()
{
    int width = 512, height = 512;
    if (!mRenderBuffer.isNull())
    {
        width = static_cast<int>(mRenderBuffer->size_.x);
        height = static_cast<int>(mRenderBuffer->size_.y);
        mRenderBuffer->invalidate();
    }
    _setupRenderBuffer(width, height);
}

void ParallaxPuppetShow::_setupRenderBuffer(int width, int height)
{
    mRenderBuffer = createRenderTexture2D(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                                          RenderTexture2D::BufferFormatRGBA8888);
}

// Moves each scene camera through its own controller and skips moves for unknown cameras. Unlike
// in _fireCameraMoves, curves do not switch the keyed moves off: both run, the curves on the main
// camera alone.
void ParallaxPuppetShow::_fireSceneCameraMoves(float oldTime, float newTime)
{
    for (auto it = mCameraMoves.upper_bound(oldTime); it != mCameraMoves.end() && it->first <= newTime; ++it)
    {
        const CameraMove& move = it->second;
        auto found = mSceneCameras.find(move.camera);
        if (found == mSceneCameras.end())
            continue;
        SceneCamera& scene = found->second;
        const Vector2 current = scene.camera.getSize();
        scene.controller.setMovement(move.startPos, sizeForHeight(current, move.startHeight));
        scene.controller.queueMovement(move.endPos, sizeForHeight(current, move.endHeight), move.duration, 0.0f, 0.0f,
                                       false);
    }
    if (mCameraCurves != nullptr && mMainCamera != nullptr)
    {
        mCameraCurves->update(newTime - oldTime);
        Camera& camera = mMainCamera->camera;
        camera.setPosition(Vector2(mCurveCameraX, mCurveCameraY));
        camera.setSize(sizeForHeight(camera.getSize(), mCurveCameraHeight));
    }
}

// The pointer leads into mElements and is good only until the scene is cleared.
const ParallaxPuppetShow::ShowElement* ParallaxPuppetShow::findElement(const std::string& name) const
{
    auto it = mElements.find(name);
    return it == mElements.end() ? nullptr : &it->second;
}

ParallaxPuppetShow::ShowElement* ParallaxPuppetShow::_findElement(const std::string& name)
{
    auto it = mElements.find(name);
    return it == mElements.end() ? nullptr : &it->second;
}

// Frees what the show owns. An element's node may be its actor's skeleton, set in _doneLoading, so
// deleting both would free it twice. Pointers are nulled after deletion, which lets this run again
// on an empty scene.
void ParallaxPuppetShow::_clearScene()
{
    for (auto& [name, element] : mElements)
    {
        delete element.animations;
        if (element.actor != nullptr)
            delete element.actor; // and its skeleton
        else
            delete element.node;
    }
    mElements.clear();
    mCameraMoves.clear();
    mTransitions.clear();
    mAnimationCues.clear();
    mColorCues.clear();
    mVisibilityCues.clear();
    delete mCurrentTransition;
    mCurrentTransition = nullptr;
    delete mCameraCurves;
    mCameraCurves = nullptr;
    mMainCamera = nullptr;
    mSceneCameras.clear();
}

// One unit of depth spans 100 layers, so depths less than 0.01 apart can share a layer. A negative
// minimum shifts everything by its whole part: with minimum -2.5 the offset is 2, depth -2.5 gets
// layer -50 and depth 0 gets 200, before the bias.
int ParallaxPuppetShow::layerForDepth(float depth, float minimumDepth, int bias)
{
    const float offset = minimumDepth < 0.0f ? -std::trunc(minimumDepth) : 0.0f;
    return bias + static_cast<int>((depth + offset) * 100.0f);
}

// Depth 0 leaves the position alone, positive depths push it away from the camera's centre and
// depths between -1 and 0 draw it closer. With position 10, camera 4 and depth 0.5 the result is
// 13.
Vector2 ParallaxPuppetShow::parallaxPosition(const Vector2& position, const Vector2& camera, float depth)
{
    return position + (position - camera) * depth;
}

// Keeps the aspect of the current size: 16 by 9 with height 18 becomes 32 by 18. A height of -1
// returns the current size, and a current height of 0, which has no aspect, gives width 0.
Vector2 ParallaxPuppetShow::sizeForHeight(const Vector2& current, float height)
{
    if (height == -1.0f || current.y == 0.0f)
        return height == -1.0f ? current : Vector2(0.0f, height);
    return Vector2(height * current.x / current.y, height);
}

// The width fraction wins over the height fraction; with neither, the plain screen size is used,
// without displayScale. For fraction 0.5, screen width 1000, scale 2 and aspect 2 the buffer is
// 1000 by 500. Returns false if either side truncates to zero or less.
bool ParallaxPuppetShow::renderBufferSize(const RenderBufferRequest& request, const Vector2& screen, float displayScale,
                                          int& width, int& height)
{
    const float aspect = request.aspect != 0.0f ? request.aspect : 1.0f;
    float w = screen.x, h = screen.y;
    if (request.widthFraction > 0.0f)
    {
        w = request.widthFraction * screen.x * displayScale;
        h = w / aspect;
    }
    else if (request.heightFraction > 0.0f)
    {
        h = request.heightFraction * screen.y * displayScale;
        w = aspect * h;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return width > 0 && height > 0;
}

// Fits the largest area of the camera's aspect into the buffer, trying full width first. A 16 by 9
// camera in a 512 by 512 buffer gets 512 by 288 and v = 0.5625; a camera twice as tall as wide
// would need height 1024, so it gets 256 by 512 and u = 0.5. Sizes of zero or less return the
// default viewport.
ParallaxPuppetShow::QuadViewport ParallaxPuppetShow::quadViewport(int bufferWidth, int bufferHeight,
                                                                  const Vector2& cameraSize)
{
    QuadViewport viewport;
    if (bufferWidth <= 0 || bufferHeight <= 0 || cameraSize.x <= 0.0f || cameraSize.y <= 0.0f)
        return viewport;
    const float aspect = cameraSize.x / cameraSize.y;
    float w = static_cast<float>(bufferWidth);
    float h = w / aspect;
    if (h > static_cast<float>(bufferHeight))
    {
        h = static_cast<float>(bufferHeight);
        w = h * aspect;
    }
    viewport.width = static_cast<int>(w);
    viewport.height = static_cast<int>(h);
    viewport.u = w / static_cast<float>(bufferWidth);
    viewport.v = h / static_cast<float>(bufferHeight);
    return viewport;
}

// Reads a ratio such as "16:9", about 1.78, or a plain number. A malformed ratio or a zero divisor
// gives 1; text that is no number gives 0, which renderBufferSize treats as 1.
float ParallaxPuppetShow::aspectFromText(const std::string& text)
{
    if (text.find(':') != std::string::npos)
    {
        int a = 1, b = 1;
        if (std::sscanf(text.c_str(), "%d:%d", &a, &b) != 2 || b == 0)
            return 1.0f;
        return static_cast<float>(a) / static_cast<float>(b);
    }
    float value = 0.0f;
    std::sscanf(text.c_str(), "%f", &value);
    return value;
}

} // namespace GameKit
