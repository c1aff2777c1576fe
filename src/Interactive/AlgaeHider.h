#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Ondrel
{

class AlgaeHider;

// Why an algae hider reports.
enum AlgaeHiderReason
{
    AH_ALGAE_REMOVED = 3,
    AH_BURNED = 4
};

// What the world receives (mStateChangeCallback), valid during the call.
struct AlgaeHiderCallbackParameters
{
    int mReason = AH_ALGAE_REMOVED; // AlgaeHiderReason
    AlgaeHider* mObject = nullptr;
    // Where the particle that removed the algae was; zero when none did.
    Kestovar::Vector2 mPosition;
    // The cell removed (AH_ALGAE_REMOVED); zero for AH_BURNED.
    GridCell mCell{0, 0};
    // More than one cell goes in the same event (always set for AH_BURNED).
    bool mMore = false;
};

// An area the world fills with algae cells when the level loads. The hider
// owns the list of its cells: contaminated water eats them one per particle,
// lava burns them all at once, and each removal is reported to the world,
// which clears the cell. Fluid crosses the hider's polygons; the algae cells
// in the terrain are what block it. The second character's food is a hider
// whose algae the play screen removes at once (removeAll).
class AlgaeHider : public InteractiveObject
{
public:
    AlgaeHider(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
               const Kestovar::Vector2& scale = Kestovar::Vector2::One);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    // Appends the cell while fewer than mAlgaeCount are held; whether room
    // remains afterwards.
    bool addAlgae(const GridCell& cell) override;
    int getAlgaeCount() const override { return mAlgaeCount; }
    // Reports and drops every cell, newest first.
    void removeAll();

    void _report(int reason, const Kestovar::Vector2& position, const GridCell& cell, bool more);

    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    // The most cells the hider takes. A definition without "AlgaeCount"
    // takes none: the hider then only swallows contaminated water and lava.
    int mAlgaeCount = 0;
    std::vector<GridCell> mAlgaeCells;
};

} // namespace Ondrel
