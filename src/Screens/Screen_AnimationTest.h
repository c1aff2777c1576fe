#pragma once

#include "Screens/OndrelScreen.h"

#include "Graphics/Camera.h"

#include <memory>
#include <string>

namespace Kestovar
{
class SkeletonActor;
} // namespace Kestovar

namespace Ondrel
{

// A developer screen (17) that plays the animations of three skeleton actors,
// the lead character in his room first. Widgets: 0 and 1 the next and the
// previous animation, 6 replays it, 7 and 8 the previous and the next actor
// (wrapping), 2 back; 5 shows the animation's name; toggles 3 (loop) and 4
// (cross-fade) set how animations play; 502 and 999 are the room's backdrop
// and overlay, shown for the lead character only.
class Screen_AnimationTest : public OndrelScreen
{
public:
    struct ActorFiles
    {
        const char* skeleton;
        const char* animations;
    };
    static constexpr int ACTOR_COUNT = 3;
    static const ActorFiles SKELETON_ACTORS[ACTOR_COUNT];

    Screen_AnimationTest();
    ~Screen_AnimationTest() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    const Kestovar::Camera& getCamera() const { return mCamera; }
    int getActorIndex() const { return mActorIndex; }
    Kestovar::SkeletonActor* getActor() const { return mActor.get(); }
    // What the last play asked for: the playback mode and the cross-fade.
    int getLastMode() const { return mLastMode; }
    bool getLastCrossFade() const { return mLastCrossFade; }

private:
    void _finishedLoadingWidgets(void* data);
    // Loads the actor of the current row; with `touchRoom`, shows or hides
    // the room's widgets for it.
    void _loadActor(bool touchRoom);
    void _reloadCurrentActor();
    void _playNext(bool forward);
    int _playbackMode() const;
    bool _crossFade() const;

    Kestovar::Camera mCamera;
    int mActorIndex = 0;
    std::unique_ptr<Kestovar::SkeletonActor> mActor;
    int mLastMode = -1;
    bool mLastCrossFade = false;
};

} // namespace Ondrel
