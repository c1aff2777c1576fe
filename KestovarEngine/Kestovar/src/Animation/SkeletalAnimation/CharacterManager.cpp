/*
 * Keeps skeleton actors by number in one shared instance, which owns and deletes them.
 */
#include "Animation/SkeletalAnimation/CharacterManager.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include <memory>

namespace Kestovar
{

CharacterManager* CharacterManager::getInstancePtr()
{
    // Built on the first call and destroyed at program exit, along with the actors still in it.
    static std::unique_ptr<CharacterManager> instance(new CharacterManager());
    return instance.get();
}

CharacterManager::~CharacterManager()
{
    for (auto& entry : mActors)
    {
        delete entry.second;
    }
}

SkeletonActor* CharacterManager::createSkeletonActorWithID(int id)
{
    // A number in use gives null, not the existing actor, which stays as it is.
    if (mActors.count(id) != 0)
    {
        return nullptr;
    }
    SkeletonActor* actor = new SkeletonActor();
    mActors[id] = actor;
    return actor;
}

SkeletonActor* CharacterManager::getSkeletonActorWithID(int id) const
{
    auto it = mActors.find(id);
    return it != mActors.end() ? it->second : nullptr;
}

bool CharacterManager::removeSkeletonActorWithID(int id)
{
    auto it = mActors.find(id);
    if (it == mActors.end())
    {
        return false;
    }
    // Pointers handed out earlier for this number dangle from here on.
    delete it->second;
    mActors.erase(it);
    return true;
}

} // namespace Kestovar
