/*
 * Creates transitions from a number by asking a list of loader callbacks in order. A request
 * carries the number to a loader and the new object back, and the first loader to fill it in ends
 * the search. The default loader knows the built-in effects.
 */
#include "Screens/TransitionLoader.h"

#include "Screens/Transition.h"
#include "Screens/Transition_Block.h"
#include "Screens/Transition_Fade.h"
#include "Screens/Transition_Iris.h"
#include "Screens/Transition_Slide.h"
#include "Screens/Transition_Widget_Slide.h"
#include "Screens/Transition_Wipe.h"

namespace Kestovar
{

std::vector<SharedPtr<Callback>> TransitionLoader::mTransitionFunctions{
    SharedPtr<Callback>(new Callback(&TransitionLoader::transitionFromNameDefault))};

// Returns null when no loader knows the number. The default loader allocates with new and nothing
// here frees the result, so ownership passes to the caller.
Transition* TransitionLoader::createTransition(unsigned int name)
{
    // Asked from a copy, so a loader may change the list while it runs.
    std::vector<SharedPtr<Callback>> loaders = mTransitionFunctions;
    for (const SharedPtr<Callback>& loader : loaders)
    {
        TransitionLoadRequest request;
        request.name = name;
        request.transition = nullptr;
        if (loader)
        {
            loader->invoke(&request);
        }
        if (request.transition)
        {
            return request.transition;
        }
    }
    return nullptr;
}

void TransitionLoader::transitionFromNameDefault(void* data)
{
    // The callback passes an untyped pointer, so data must point to a TransitionLoadRequest.
    TransitionLoadRequest* request = static_cast<TransitionLoadRequest*>(data);
    request->transition = nullptr;
    switch (request->name)
    {
        case 0: request->transition = new Transition_Wipe(); break;
        case 1: request->transition = new Transition_Fade(); break;
        case 2: request->transition = new Transition_Block(); break;
        case 3: request->transition = new Transition_Slide(); break;
        case 4: request->transition = new Transition_Iris(); break;
        case 5: request->transition = new Transition_Widget_Slide(); break;
        // An unknown number leaves the transition null, which lets createTransition go on to the
        // next loader.
        default: break;
    }
}

} // namespace Kestovar
