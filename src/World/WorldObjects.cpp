// Object loads as the level sees them: each object's definition load holds
// one count of mPendingObjectLoads until its load-finished callback, which
// comes exactly once, also when the load failed, so a level never waits for
// an object that cannot load.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"

#include "Containers/MemberCallback.h"

#include <algorithm>

namespace Ondrel
{

void World::_loadObject(InteractiveObject* object, const std::string& fileName,
                        const Kestovar::PropertyList& properties)
{
    if (!mObjectLoadedCallback)
    {
        mObjectLoadedCallback = Kestovar::SharedPtr<Kestovar::Callback>(
            new Kestovar::MemberCallback<World>(this, &World::interactiveObjectLoaded));
    }
    mPendingObjectLoads += 1;
    object->mWorld = this;
    object->init(fileName, properties, mObjectLoadedCallback);
}

void World::_discardObject(InteractiveObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    const bool pending = object->isLoadPending();
    _forgetObject(object);
    mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
    if (Kestovar::PCSNode* parent = object->getParent())
    {
        parent->removeChild(object);
    }
    delete object;
    if (pending)
    {
        mPendingObjectLoads -= 1;
        _levelDoneLoadingCheck();
    }
}

} // namespace Ondrel
