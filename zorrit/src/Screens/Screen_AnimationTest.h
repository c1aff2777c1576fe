#pragma once

#include "Screens/OndrelScreen.h"

#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"

#include <memory>
#include <string>

namespace Kestovar
{
class SkeletonActor;
} // namespace Kestovar

namespace Zorrit
{

// A developer screen (502) that loads one of seven characters and plays its
// animations one by one. Widgets: 0 and 1 the next and the previous
// animation, 6 plays it again, 7 pauses and resumes it; 8 and 9 the previous
// and the next character (wrapping); toggles 3 (loop) and 4 (cross-fade) are
// read when an animation starts; 5 shows its name; 2 back. 501 is the tiled
// background, and 502-505 the hero's stage, hidden once another character
// is chosen. Widgets of layers up to 9 lie behind the character.
class Screen_AnimationTest : public OndrelScreen
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_AnimationTest.xml";
    struct ActorFiles
    {
        const char* skeleton;
        const char* animations;
    };
    static constexpr int ACTOR_COUNT = 7;
    static const ActorFiles SKELETON_ACTORS[ACTOR_COUNT];
    static constexpr int MID_SHOW_ADS = 533;
    static constexpr int MID_HIDE_ADS = 534;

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
    const Kestovar::CameraController& getCameraController() const { return mCameraController; }
    int getActorIndex() const { return mActorIndex; }
    Kestovar::SkeletonActor* getActor() const { return mActor.get(); }
    // The scale the character was last placed with.
    Kestovar::Vector2 getActorScale() const { return mActorScale; }
    // What the last play asked for: the playback mode and the cross-fade.
    int getLastMode() const { return mLastMode; }
    bool getLastCrossFade() const { return mLastCrossFade; }

private:
    void _finishedLoadingWidgets(void* data);
    // A new actor of the current character, not yet placed.
    void _createActor();
    // Where the hero stands: the middle of the screen a little above
    // centre, moved by the hero's offset.
    Kestovar::Vector2 _heroPosition() const;
    void _reloadCurrentActor();
    // 0 next, 1 previous, anything else the current one again.
    void _playAnimation(int which);

    Kestovar::Camera mCamera;
    Kestovar::CameraController mCameraController;
    int mActorIndex = 0;
    std::unique_ptr<Kestovar::SkeletonActor> mActor;
    Kestovar::Vector2 mActorScale;
    int mLastMode = -1;
    bool mLastCrossFade = false;
};

} // namespace Zorrit
