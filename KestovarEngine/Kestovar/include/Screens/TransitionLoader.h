#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Kestovar
{

class Transition;

// What a transition loader receives: a loader that knows `name` stores a new
// transition in `transition` (the caller owns it).
struct TransitionLoadRequest
{
    unsigned int name = 0;
    Transition* transition = nullptr;
};

// Transitions by number (static members only). The default loader comes
// first and knows 0 wipe, 1 fade, 2 block, 3 slide, 4 iris, 5 widget slide;
// games append loaders of their own for further numbers.
class TransitionLoader
{
public:
    // Asks the loaders in order; the first that stores a transition wins.
    // Null when none knows the number.
    static Transition* createTransition(unsigned int name);

    // The default loader; `request` is a TransitionLoadRequest*.
    static void transitionFromNameDefault(void* request);

    static std::vector<SharedPtr<Callback>> mTransitionFunctions;
};

} // namespace Kestovar
