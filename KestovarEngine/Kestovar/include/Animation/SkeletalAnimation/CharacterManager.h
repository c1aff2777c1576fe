#pragma once

#include <map>

namespace Kestovar
{

class SkeletonActor;

// The actors of the running game by integer id. Made on first use and
// destroyed at process exit, deleting every actor it still holds.
class CharacterManager
{
public:
    static CharacterManager* getInstancePtr();

    // A new actor under that id; null, and no change, when the id is taken.
    SkeletonActor* createSkeletonActorWithID(int id);
    SkeletonActor* getSkeletonActorWithID(int id) const;
    // Deletes the actor; false when the id holds none.
    bool removeSkeletonActorWithID(int id);

    ~CharacterManager();

private:
    CharacterManager() = default;
    CharacterManager(const CharacterManager&) = delete;
    CharacterManager& operator=(const CharacterManager&) = delete;

    std::map<int, SkeletonActor*> mActors;
};

} // namespace Kestovar
