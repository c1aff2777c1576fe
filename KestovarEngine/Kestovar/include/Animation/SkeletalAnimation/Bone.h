#pragma once

#include "SceneGraph/Node.h"

#include <string>

namespace Kestovar
{

class Skeleton;

// A plain transform node of a skeleton; sprites and further bones hang on it.
class Bone : public Node
{
public:
    static constexpr int NODE_TAG = 2;

    Bone(const std::string& name, int tag = NODE_TAG) : Node(name, tag) {}

    void setSkeleton(Skeleton* skeleton) { mSkeleton = skeleton; }
    Skeleton* getSkeleton() const { return mSkeleton; }

private:
    Skeleton* mSkeleton = nullptr;
};

} // namespace Kestovar
