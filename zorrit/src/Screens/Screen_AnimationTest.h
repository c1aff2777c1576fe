#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AnimationTestScreen.h"

#include "Graphics/CameraController.h"

namespace Zorrit
{

// A developer screen (502) that loads one of seven characters and plays its
// animations one by one (GameKit/AnimationTestScreen.h). Widget 7 pauses and
// resumes the animation; 8 and 9 are the previous and the next character.
// 501 is the tiled background, and 502-505 the hero's stage, hidden once
// another character is chosen. The ads are hidden while the screen is open.
class Screen_AnimationTest : public GameKit::AnimationTestScreen<OndrelScreen>
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_AnimationTest.xml";
    using ActorFiles = GameKit::AnimationActorFiles;
    static constexpr int ACTOR_COUNT = 7;
    static const ActorFiles SKELETON_ACTORS[ACTOR_COUNT];
    static constexpr int MID_SHOW_ADS = 533;
    static constexpr int MID_HIDE_ADS = 534;

    Screen_AnimationTest();

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;

    const Kestovar::CameraController& getCameraController() const { return mCameraController; }
    // The scale the character was last placed with.
    Kestovar::Vector2 getActorScale() const { return mActorScale; }

protected:
    // On entry the hero stands a little above the middle of the screen at
    // his offset, at 0.18 world units a pixel; after a switch every
    // character is at scale 1, the others in the middle, in front of the
    // stage's layers.
    void placeActor(bool switched) override;
    void layoutLoaded() override;
    void leave() override;

private:
    // Where the hero stands: the middle of the screen a little above
    // centre, moved by the hero's offset.
    Kestovar::Vector2 _heroPosition() const;

    Kestovar::CameraController mCameraController;
    Kestovar::Vector2 mActorScale;
};

} // namespace Zorrit
