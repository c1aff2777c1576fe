#include "Transitions/CustomTransitionLoader.h"

#include "Containers/MemberCallback.h"
#include "Screens/TransitionLoader.h"

namespace Ondrel
{

void CustomTransitionLoader::init()
{
    // The loader lives as long as the process: the engine's list keeps the
    // callback for good.
    static CustomTransitionLoader* const loader = new CustomTransitionLoader();
    Kestovar::TransitionLoader::mTransitionFunctions.push_back(Kestovar::SharedPtr<Kestovar::Callback>(
        new Kestovar::MemberCallback<CustomTransitionLoader>(loader, &CustomTransitionLoader::transitionFromName)));
}

void CustomTransitionLoader::transitionFromName(void* request)
{
    if (request != nullptr)
    {
        static_cast<Kestovar::TransitionLoadRequest*>(request)->transition = nullptr;
    }
}

} // namespace Ondrel
