/*
 * Registers one function that returns null for every id, and uses that same function to answer
 * requests that arrive as an untyped pointer.
 */
#include "Transitions/CustomTransitionLoader.h"

#include "GameKit/TransitionRegistration.h"

namespace Ondrel
{

void CustomTransitionLoader::init()
{
    GameKit::registerTransitionFactory(&CustomTransitionLoader::transitionFor);
}

Kestovar::Transition* CustomTransitionLoader::transitionFor(unsigned int)
{
    return nullptr;
}

void CustomTransitionLoader::transitionFromName(void* request)
{
    GameKit::answerTransitionRequest(&CustomTransitionLoader::transitionFor, request);
}

} // namespace Ondrel
