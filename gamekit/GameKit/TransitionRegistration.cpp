/*
 * Adapts plain factory functions to the callback objects that the engine's transition loader keeps
 * in a list. Registering wraps a function and appends the wrapper; invoking the wrapper hands the
 * request to the function, whose result goes back through the request. A static map shares
 * ownership of the wrappers with the list.
 */
#include "GameKit/TransitionRegistration.h"

#include "Screens/TransitionLoader.h"

#include <algorithm>
#include <map>

namespace GameKit
{

namespace
{

class FactoryCallback : public Kestovar::Callback
{
public:
    explicit FactoryCallback(TransitionFactory factory) : mFactory(factory) {}
    void invoke(void* request) override { answerTransitionRequest(mFactory, request); }

private:
    TransitionFactory mFactory;
};

} // namespace

void answerTransitionRequest(TransitionFactory factory, void* request)
{
    if (request == nullptr)
    {
        return;
    }
    auto* r = static_cast<Kestovar::TransitionLoadRequest*>(request);
    r->transition = nullptr;
    if (factory != nullptr)
    {
        r->transition = factory(r->name);
    }
}

void registerTransitionFactory(TransitionFactory factory)
{
    static std::map<TransitionFactory, Kestovar::SharedPtr<Kestovar::Callback>> entries;
    Kestovar::SharedPtr<Kestovar::Callback>& entry = entries[factory];
    if (!entry)
    {
        entry = Kestovar::SharedPtr<Kestovar::Callback>(new FactoryCallback(factory));
    }
    auto& list = Kestovar::TransitionLoader::mTransitionFunctions;
    // The map returns the same wrapper for a repeated factory, so comparing pointers finds
    // duplicates.
    const bool listed =
        std::any_of(list.begin(), list.end(),
                    [&entry](const Kestovar::SharedPtr<Kestovar::Callback>& c) { return c.get() == entry.get(); });
    if (!listed)
    {
        list.push_back(entry);
    }
}

} // namespace GameKit
