#include "Screens/Screen_AnimationTest.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/AnimationTestKit.h"

#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/GraphicsGL.h"
#include "Messages/BroadcastManager.h"
#include "Sound/SoundManager.h"

namespace Zorrit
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
constexpr int W_PAUSE = 7;
constexpr int W_PREVIOUS_ACTOR = 8;
constexpr int W_NEXT_ACTOR = 9;
constexpr int W_BACKGROUND = 501;
constexpr int W_FIRST_HERO_STAGE = 502;
constexpr int W_LAST_HERO_STAGE = 505;
// Widgets of this layer and below lie behind the character.
constexpr int LAST_LAYER_BEHIND = 9;
constexpr int ACTOR_LAYER_AFTER_SWITCH = 9;

void send(int id, const PropertyList& properties = PropertyList())
{
    Message message(GameSettings::MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

bool isHero(const char* skeleton)
{
    return std::string(skeleton).find("zorrit-skel") != std::string::npos;
}

} // namespace

const Screen_AnimationTest::ActorFiles Screen_AnimationTest::SKELETON_ACTORS[ACTOR_COUNT] = {
    {"/Zorrit/Skeletons/zorrit-skel.skeleton", "/Zorrit/Animations/zorrit-skel.xml"},
    {"/Zorrit/Skeletons/Tansel.skeleton", "/Zorrit/Animations/Tansel.xml"},
    {"/Zorrit/Skeletons/hemmick.skeleton", "/Zorrit/Animations/hemmick.xml"},
    {"/Zorrit/Skeletons/locksmith.skeleton", "/Zorrit/Animations/locksmith.xml"},
    {"/Zorrit/Skeletons/Marbo.skeleton", "/Zorrit/Animations/Marbo.xml"},
    {"/Zorrit/Skeletons/marbo_puffkin.skeleton", "/Zorrit/Animations/marbo_puffkin.xml"},
    {"/Zorrit/Skeletons/puffkin.skeleton", "/Zorrit/Animations/puffkin.xml"},
};

Screen_AnimationTest::Screen_AnimationTest()
    : OndrelScreen(SID_AnimationTest), mCamera(Vector2(32.0f, 48.0f), Vector2(16.0f, 24.0f))
{
}

Screen_AnimationTest::~Screen_AnimationTest() = default;

void Screen_AnimationTest::loadPropertyList(const PropertyList& properties)
{
    GameKit::applyCameraProperties(mCamera, properties);
    mCameraController.initCamera(&mCamera);
}

void Screen_AnimationTest::_createActor()
{
    mActor = std::make_unique<SkeletonActor>();
    const ActorFiles& files = SKELETON_ACTORS[mActorIndex];
    mActor->loadSkeletonWithAnimationDescriptions("Actor" + std::to_string(mActorIndex), files.skeleton,
                                                  files.animations);
}

Vector2 Screen_AnimationTest::_heroPosition() const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 offset = ZC::TOBBEL_OFFSET;
    return Vector2(screen.x * 0.5f, screen.y * 0.425f) + mCamera.worldSizeToScreenSize(Vector2(offset.x, -offset.y));
}

void Screen_AnimationTest::enter()
{
    _createActor();
    mActorScale = mCamera.worldSizeToScreenSize(Vector2(0.18f, 0.18f));
    mActor->init(_heroPosition(), "", mActorScale, true);
    SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
    loadLayout(LAYOUT, &Screen_AnimationTest::_finishedLoadingWidgets);
    send(MID_HIDE_ADS);
}

void Screen_AnimationTest::exit()
{
    mActor.reset();
    PropertyList shown;
    shown.setValueForKey("ScreenName", Property(static_cast<int>(SID_AnimationTest)));
    send(MID_SHOW_ADS, shown);
}

void Screen_AnimationTest::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    _playAnimation(0);
    if (auto* background = widgetAs<Widget_Label>(W_BACKGROUND))
    {
        background->setTileAnimation(ZC::LINES_TILE_SPEED);
    }
}

void Screen_AnimationTest::_reloadCurrentActor()
{
    mActor.reset();
    _createActor();
    mActorScale = Vector2(1.0f, 1.0f);
    if (!isHero(SKELETON_ACTORS[mActorIndex].skeleton))
    {
        for (int id = W_FIRST_HERO_STAGE; id <= W_LAST_HERO_STAGE; ++id)
        {
            if (Widget* stage = widget(id))
            {
                stage->mVisible = false;
            }
        }
        mActor->init(ScreenCoord::sScreenSize * 0.5f, "", mActorScale, true);
    }
    else
    {
        mActor->init(_heroPosition(), "", mActorScale, true);
    }
    if (Skeleton* skeleton = mActor->getSkeleton())
    {
        skeleton->setLayer(ACTOR_LAYER_AFTER_SWITCH);
    }
}

void Screen_AnimationTest::_playAnimation(int which)
{
    if (!mActor)
    {
        return;
    }
    mLastMode = GameKit::toggleIsOn(widgetAs<Widget_Toggle>(W_LOOP)) ? 1 : 0;
    mLastCrossFade = GameKit::toggleIsOn(widgetAs<Widget_Toggle>(W_CROSS_FADE));
    const auto mode = static_cast<AnimationPlaybackMode>(mLastMode);
    if (which == 0 || which == 1)
    {
        const std::string name = mActor->playNextAnimation(which == 0, mode, mLastCrossFade);
        if (auto* label = widgetAs<Widget_Label>(W_NAME))
        {
            label->setText(name);
        }
        return;
    }
    // Again: nothing before a first animation of this character.
    const std::string current = mActor->getCurrentAnimationName();
    if (!current.empty())
    {
        mActor->playAnimation(current, SkeletonActor::ASS_Always, 0.0f, mode, -1, mLastCrossFade);
    }
}

void Screen_AnimationTest::update(float elapsedSeconds, bool)
{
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
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (mActor)
    {
        mActor->draw(&mSpriteBatch, false, false);
    }
    mWidgetMgr->drawLayerRange(mSpriteBatch, LAST_LAYER_BEHIND + 1, -1);
    mSpriteBatch.flush();
}

void Screen_AnimationTest::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    switch (widgetId)
    {
        case W_NEXT: _playAnimation(0); break;
        case W_PREVIOUS: _playAnimation(1); break;
        case W_REPLAY: _playAnimation(6); break;
        case W_BACK: backKeyPressed(); break;
        case W_PAUSE:
            if (mActor)
            {
                if (AnimationManager* animations = mActor->getSkeletonAnimationManager())
                {
                    if (animations->isCurrentAnimationPlaying())
                    {
                        animations->pauseCurrentAnimation();
                    }
                    else
                    {
                        animations->playCurrentAnimation();
                    }
                }
            }
            break;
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
    ScreenSettings::goMainMenu(false);
}

} // namespace Zorrit
