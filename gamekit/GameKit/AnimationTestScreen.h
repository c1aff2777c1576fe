#pragma once

// Both games' animation test screen: a developer screen that loads one of a
// game's skeleton actors at a time and plays its animations one by one. Each
// game builds it on its own screen base (`Base`, which brings the widget
// manager, the sprite batch, loadLayout, widgetAs, loadScreenMatrices and
// closeScreen), gives its actors and widget ids as data, and places each
// actor itself (placeActor).
//
// Widgets: 0 and 1 the next and the previous animation, 6 plays it again, 2
// back; 5 shows the animation's name; toggles 3 (loop) and 4 (cross-fade)
// are read when an animation starts. The previous and the next actor (both
// wrap) and the pause button have the game's ids. Widgets of layers up to 9
// lie behind the actor.

#include "GameKit/AnimationTestKit.h"

#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Camera.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Sound/SoundManager.h"
#include "Utilities/PropertyList.h"

#include <memory>
#include <string>

namespace GameKit
{

// A skeleton actor's files.
struct AnimationActorFiles
{
    const char* skeleton;
    const char* animations;
};

// What a game's animation test screen differs in.
struct AnimationTestSetup
{
    unsigned int screenId;
    const char* layout;
    const AnimationActorFiles* actors;
    int actorCount;
    int previousActorWidget;
    int nextActorWidget;
    // The button that pauses and resumes the animation; -1 for none.
    int pauseWidget;
    // The widgets behind the actor go to GL before it is drawn.
    bool flushBehindActor;
    // The actor's props are drawn with it and again over the widgets in
    // front.
    bool propsOverWidgets;
};

template <class Base>
class AnimationTestScreen : public Base
{
public:
    enum WidgetId
    {
        W_NEXT = 0,
        W_PREVIOUS = 1,
        W_BACK = 2,
        W_LOOP = 3,
        W_CROSS_FADE = 4,
        W_NAME = 5,
        W_REPLAY = 6
    };
    // Widgets of this layer and below lie behind the actor.
    static constexpr int LAST_LAYER_BEHIND = 9;

    explicit AnimationTestScreen(const AnimationTestSetup& setup)
        : Base(setup.screenId), mCamera(Kestovar::Vector2(32.0f, 48.0f), Kestovar::Vector2(16.0f, 24.0f)), mSetup(setup)
    {
    }

    void loadPropertyList(const Kestovar::PropertyList& properties) override
    {
        applyCameraProperties(mCamera, properties);
    }

    void enter() override
    {
        _createActor();
        placeActor(false);
        Kestovar::SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
        this->loadLayout(mSetup.layout, &AnimationTestScreen::_finishedLoadingWidgets);
    }

    void exit() override { mActor.reset(); }

    void update(float elapsedSeconds, bool) override
    {
        if (mActor)
        {
            mActor->update(elapsedSeconds);
        }
        this->mWidgetMgr->update(elapsedSeconds);
    }

    void draw(int layer) override
    {
        if (layer == 0)
        {
            return;
        }
        Kestovar::SpriteBatch& batch = this->mSpriteBatch;
        batch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        this->loadScreenMatrices();
        Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        this->mWidgetMgr->drawLayerRange(batch, -1, LAST_LAYER_BEHIND);
        if (mSetup.flushBehindActor)
        {
            batch.flush();
            batch.start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        }
        if (mActor)
        {
            mActor->draw(&batch, mSetup.propsOverWidgets, false);
        }
        this->mWidgetMgr->drawLayerRange(batch, LAST_LAYER_BEHIND + 1, -1);
        if (mActor && mSetup.propsOverWidgets)
        {
            mActor->drawProps(&batch);
        }
        batch.flush();
    }

    void backKeyPressed() override
    {
        if (this->mLeaving)
        {
            return;
        }
        this->mLeaving = true;
        leave();
    }

    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet&, Kestovar::Widget*) override
    {
        switch (widgetId)
        {
            case W_NEXT: _playNext(true); break;
            case W_PREVIOUS: _playNext(false); break;
            case W_REPLAY: _replay(); break;
            case W_BACK: backKeyPressed(); break;
            default:
                if (widgetId == mSetup.pauseWidget)
                {
                    _togglePause();
                }
                else if (widgetId == mSetup.previousActorWidget)
                {
                    mActorIndex = mActorIndex == 0 ? mSetup.actorCount - 1 : mActorIndex - 1;
                    _switchActor();
                }
                else if (widgetId == mSetup.nextActorWidget)
                {
                    mActorIndex = mActorIndex == mSetup.actorCount - 1 ? 0 : mActorIndex + 1;
                    _switchActor();
                }
                break;
        }
    }

    const Kestovar::Camera& getCamera() const { return mCamera; }
    int getActorIndex() const { return mActorIndex; }
    Kestovar::SkeletonActor* getActor() const { return mActor.get(); }
    // What the last play asked for: the playback mode and the cross-fade.
    int getLastMode() const { return mLastMode; }
    bool getLastCrossFade() const { return mLastCrossFade; }

protected:
    // Places the actor just loaded for the current row (mActor, not yet
    // initialised): on entry (`switched` false) and after a switch.
    virtual void placeActor(bool switched) = 0;
    // The layout is in and the first animation plays.
    virtual void layoutLoaded() {}
    // The way out, once.
    virtual void leave() { this->closeScreen(); }

    const AnimationActorFiles& currentFiles() const { return mSetup.actors[mActorIndex]; }

    Kestovar::Camera mCamera;
    std::unique_ptr<Kestovar::SkeletonActor> mActor;

private:
    void _finishedLoadingWidgets(void* data)
    {
        if (data == nullptr || !*static_cast<bool*>(data))
        {
            return;
        }
        _playNext(true);
        layoutLoaded();
    }

    void _createActor()
    {
        mActor.reset();
        const AnimationActorFiles& files = currentFiles();
        mActor = std::make_unique<Kestovar::SkeletonActor>();
        mActor->loadSkeletonWithAnimationDescriptions("Actor" + std::to_string(mActorIndex), files.skeleton,
                                                      files.animations);
    }

    void _switchActor()
    {
        _createActor();
        placeActor(true);
    }

    Kestovar::AnimationPlaybackMode _readToggles()
    {
        mLastMode = toggleIsOn(this->template widgetAs<Kestovar::Widget_Toggle>(W_LOOP)) ? 1 : 0;
        mLastCrossFade = toggleIsOn(this->template widgetAs<Kestovar::Widget_Toggle>(W_CROSS_FADE));
        return static_cast<Kestovar::AnimationPlaybackMode>(mLastMode);
    }

    void _playNext(bool forward)
    {
        if (!mActor)
        {
            return;
        }
        const Kestovar::AnimationPlaybackMode mode = _readToggles();
        const std::string name = mActor->playNextAnimation(forward, mode, mLastCrossFade);
        if (auto* label = this->template widgetAs<Kestovar::Widget_Label>(W_NAME))
        {
            label->setText(name);
        }
    }

    // Again: nothing before a first animation of this actor.
    void _replay()
    {
        if (!mActor)
        {
            return;
        }
        const Kestovar::AnimationPlaybackMode mode = _readToggles();
        const std::string current = mActor->getCurrentAnimationName();
        if (!current.empty())
        {
            mActor->playAnimation(current, Kestovar::SkeletonActor::ASS_Always, 0.0f, mode, -1, mLastCrossFade);
        }
    }

    void _togglePause()
    {
        Kestovar::AnimationManager* animations = mActor ? mActor->getSkeletonAnimationManager() : nullptr;
        if (animations == nullptr)
        {
            return;
        }
        if (animations->isCurrentAnimationPlaying())
        {
            animations->pauseCurrentAnimation();
        }
        else
        {
            animations->playCurrentAnimation();
        }
    }

    AnimationTestSetup mSetup;
    int mActorIndex = 0;
    int mLastMode = -1;
    bool mLastCrossFade = false;
};

} // namespace GameKit
