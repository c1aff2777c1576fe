#pragma once

namespace Kestovar
{
class Transition;
}

namespace Zorrit
{

// The sibling game's factory in the engine's list of transition factories:
// it makes the orb transition, id 6, and nothing else.
class CustomTransitionLoader
{
public:
    static constexpr unsigned int kGadgetTransition = 6;

    // Appends the game's factory to the engine's list (once); the game's
    // shell calls it at start-up.
    static void init();

    // A new Transition_Gadget for id 6, null for the others.
    static Kestovar::Transition* transitionFor(unsigned int id);

    // Answers a Kestovar::TransitionLoadRequest with transitionFor.
    void transitionFromName(void* request);
};

} // namespace Zorrit
