#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AnimationTestScreen.h"

namespace Ondrel
{

// A developer screen (17) that plays the animations of three skeleton actors,
// the lead character in his room first (GameKit/AnimationTestScreen.h).
// Widgets 7 and 8 are the previous and the next actor; 502 and 999 are the
// room's backdrop and overlay, shown for the lead character only.
class Screen_AnimationTest : public GameKit::AnimationTestScreen<OndrelScreen>
{
public:
    using ActorFiles = GameKit::AnimationActorFiles;
    static constexpr int ACTOR_COUNT = 3;
    static const ActorFiles SKELETON_ACTORS[ACTOR_COUNT];

    Screen_AnimationTest();

protected:
    // The lead character stands in his room at his offset from the middle of
    // the screen, the others in the middle; a switch shows the room for the
    // lead character only.
    void placeActor(bool switched) override;
};

} // namespace Ondrel
