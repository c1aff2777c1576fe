#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Utilities/Vector2.h"

#include <vector>

namespace Zorrit
{

class InteractiveObject;

// What an object asks of the level it stands in: the ray cast that cuts a
// vacuum cone short (terrain, then the objects the filter lets block), and
// whether the level is open in the editor. The sibling world implements it.
class ObjectWorld
{
public:
    // What the object filter of a ray cast receives: the object in the way;
    // the filter sets mSkip to let the ray through it.
    struct RaycastFilterParameters
    {
        InteractiveObject* mObject = nullptr;
        bool mSkip = false;
    };

    struct RaycastResults
    {
        // Distance of the hit from the ray's start, and the hit point.
        float mDistance = 0.0f;
        Kestovar::Vector2 mPoint;
        // The object hit; null for terrain.
        InteractiveObject* mObject = nullptr;
    };

    virtual ~ObjectWorld() = default;

    // The nearest hit of the segment start-end at least `minimumDistance`
    // from its start, on terrain of a material not in `ignoredMaterials` or
    // on an object the filter does not skip (RaycastFilterParameters).
    virtual bool raycast(const Kestovar::Vector2& start, const Kestovar::Vector2& end, float minimumDistance,
                         const Kestovar::SharedPtr<Kestovar::Callback>& filter,
                         const std::vector<int>& ignoredMaterials, RaycastResults& results) = 0;

    // The level is open in the level editor.
    virtual bool isLevelEditor() const { return false; }
};

} // namespace Zorrit
