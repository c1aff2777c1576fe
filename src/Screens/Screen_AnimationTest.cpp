#include "Screens/Screen_AnimationTest.h"

#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "GameKit/AnimationTestKit.h"

#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Sound/SoundManager.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_NEXT = 0;
constexpr int W_PREVIOUS = 1;
constexpr int W_BACK = 2;
constexpr int W_LOOP = 3;
constexpr int W_CROSS_FADE = 4;
constexpr int W_NAME = 5;
constexpr int W_REPLAY = 6;
constexpr int W_PREVIOUS_ACTOR = 7;
constexpr int W_NEXT_ACTOR = 8;
constexpr int W_ROOM = 502;
constexpr int W_ROOM_OVERLAY = 999;
constexpr int ACTOR_LAYER = 100;
// Widgets of this layer and below lie behind the actor.
constexpr int LAST_LAYER_BEHIND = 9;

SharedPtr<Texture> texture(const std::string& path)
{
    return TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
}

} // namespace

const Screen_AnimationTest::ActorFiles Screen_AnimationTest::SKELETON_ACTORS[ACTOR_COUNT] = {
    {"/Skeletons/Armature_51.skeleton", "/Animations/Tobbel.xml"},
    {"/Skeletons/tobbel_MM.skeleton", "/Animations/tobbel_MM.xml"},
    {"/Zorrit/Skeletons/zorrit-skel.skeleton", "/Zorrit/Animations/zorrit-skel.xml"},
};

Screen_AnimationTest::Screen_AnimationTest()
    : OndrelScreen(ST_AnimationTest), mCamera(Vector2(32.0f, 48.0f), Vector2(16.0f, 24.0f))
{
}

Screen_AnimationTest::~Screen_AnimationTest() = default;

void Screen_AnimationTest::loadPropertyList(const PropertyList& properties)
{
    GameKit::applyCameraProperties(mCamera, properties);
}

void Screen_AnimationTest::enter()
{
    _loadActor(false);
    SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
    loadLayout("/Data/SN_AnimationTest.xml", &Screen_AnimationTest::_finishedLoadingWidgets);
}

void Screen_AnimationTest::exit()
{
    mActor.reset();
}

void Screen_AnimationTest::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    _playNext(true);
}

void Screen_AnimationTest::_loadActor(bool touchRoom)
{
    mActor.reset();
    const ActorFiles& files = SKELETON_ACTORS[mActorIndex];
    mActor = std::make_unique<SkeletonActor>();
    mActor->loadSkeletonWithAnimationDescriptions("Actor" + std::to_string(mActorIndex), files.skeleton,
                                                  files.animations);
    const Vector2 centre = ScreenCoord::sScreenSize * 0.5f;
    const bool leadInRoom = std::string(files.skeleton).find("Armature_51") != std::string::npos;
    if (touchRoom)
    {
        auto* room = widgetAs<Widget_Label>(W_ROOM);
        auto* overlay = widgetAs<Widget_Label>(W_ROOM_OVERLAY);
        if (room != nullptr)
        {
            if (leadInRoom)
            {
                room->setBGTexture(texture("/Textures/room.png"));
            }
            room->mVisible = leadInRoom;
        }
        if (overlay != nullptr)
        {
            if (leadInRoom)
            {
                overlay->setBGTexture(texture("/Textures/room_overlay.png"));
            }
            overlay->mVisible = leadInRoom;
        }
    }
    Vector2 position = centre;
    Vector2 scale;
    if (leadInRoom)
    {
        const Vector2 offset = OndrelConstants::TOBBEL_OFFSET;
        position = centre + mCamera.worldSizeToScreenSize(Vector2(offset.x, -offset.y));
        scale = mCamera.worldSizeToScreenSize(Vector2(0.09f, 0.09f));
    }
    else
    {
        scale = mCamera.worldSizeToScreenSize(Vector2(0.25f, 0.25f));
    }
    mActor->init(position, "", scale, true);
    if (Skeleton* skeleton = mActor->getSkeleton())
    {
        skeleton->setLayer(ACTOR_LAYER);
    }
}

void Screen_AnimationTest::_reloadCurrentActor()
{
    _loadActor(true);
}

int Screen_AnimationTest::_playbackMode() const
{
    return GameKit::toggleIsOn(widgetAs<Widget_Toggle>(W_LOOP)) ? 1 : 0;
}

bool Screen_AnimationTest::_crossFade() const
{
    return GameKit::toggleIsOn(widgetAs<Widget_Toggle>(W_CROSS_FADE));
}

void Screen_AnimationTest::_playNext(bool forward)
{
    if (!mActor)
    {
        return;
    }
    mLastMode = _playbackMode();
    mLastCrossFade = _crossFade();
    const std::string name =
        mActor->playNextAnimation(forward, static_cast<AnimationPlaybackMode>(mLastMode), mLastCrossFade);
    if (auto* label = widgetAs<Widget_Label>(W_NAME))
    {
        label->setText(name);
    }
}

void Screen_AnimationTest::update(float elapsedSeconds, bool isTop)
{
    (void)isTop;
    if (mActor)
    {
        mActor->update(elapsedSeconds);
    }
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_AnimationTest::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, -1, LAST_LAYER_BEHIND);
    if (mActor)
    {
        mActor->draw(&mSpriteBatch, true, false);
    }
    mWidgetMgr->drawLayerRange(mSpriteBatch, LAST_LAYER_BEHIND + 1, -1);
    if (mActor)
    {
        mActor->drawProps(&mSpriteBatch);
    }
    mSpriteBatch.flush();
}

void Screen_AnimationTest::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_NEXT: _playNext(true); break;
        case W_PREVIOUS: _playNext(false); break;
        case W_REPLAY:
            if (mActor)
            {
                mLastMode = _playbackMode();
                mLastCrossFade = _crossFade();
                mActor->playAnimation(mActor->getCurrentAnimationName(), SkeletonActor::ASS_Always, 0.0f,
                                      static_cast<AnimationPlaybackMode>(mLastMode), -1, mLastCrossFade);
            }
            break;
        case W_BACK: backKeyPressed(); break;
        case W_PREVIOUS_ACTOR:
            mActorIndex = mActorIndex == 0 ? ACTOR_COUNT - 1 : mActorIndex - 1;
            _reloadCurrentActor();
            break;
        case W_NEXT_ACTOR:
            mActorIndex = mActorIndex == ACTOR_COUNT - 1 ? 0 : mActorIndex + 1;
            _reloadCurrentActor();
            break;
        default: break;
    }
}

void Screen_AnimationTest::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    closeScreen();
}

} // namespace Ondrel
