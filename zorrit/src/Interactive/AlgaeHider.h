#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/Grid.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Zorrit
{

// Marks where algae grows when the level starts: the world fills the empty
// cells inside its shapes, asking addAlgae for each, up to "AlgaeCount".
// In play it does nothing; fluid passes through it.
class AlgaeHider : public InteractiveObject
{
public:
    AlgaeHider(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void particleHasCollided(Fluids*, const ParticleDescription&, int, bool&) override {}

    // Takes the cell while fewer than the count are held; whether the hider
    // still wants more afterwards.
    bool addAlgae(const GameKit::GridCell& cell);

    // Set by the world; never invoked.
    Kestovar::SharedPtr<Kestovar::Callback> mStateCallback;
    // Without "AlgaeCount" the hider takes no cell.
    int mAlgaeCount = 0;
    std::vector<GameKit::GridCell> mAlgaeCells;
};

} // namespace Zorrit
