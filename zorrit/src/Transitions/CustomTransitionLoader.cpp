/*
 * Offers Transition_Gadget to the engine: init registers transitionFor as a factory, and
 * transitionFromName answers a request through the same function.
 */
#include "Transitions/CustomTransitionLoader.h"

#include "Transitions/Transition_Gadget.h"

#include "GameKit/TransitionRegistration.h"

namespace Zorrit
{

void CustomTransitionLoader::init()
{
    GameKit::registerTransitionFactory(&CustomTransitionLoader::transitionFor);
}

Kestovar::Transition* CustomTransitionLoader::transitionFor(unsigned int id)
{
    // The result is a bare pointer, so whoever receives it has to own it.
    return id == kGadgetTransition ? new Transition_Gadget() : nullptr;
}

void CustomTransitionLoader::transitionFromName(void* request)
{
    GameKit::answerTransitionRequest(&CustomTransitionLoader::transitionFor, request);
}

} // namespace Zorrit
