// The algae hider: the cells it holds and what eats or burns them.

#include "Interactive/AlgaeHider.h"

#include "Fluids/Fluids.h"
#include "Interactive/PropertyReader.h"
#include "World/LevelLimits.h"

#include "GameKit/AlgaeCells.h"

namespace Ondrel
{

using Kestovar::IntRange;
using Kestovar::Vector2;
using namespace OndrelConstants;

AlgaeHider::AlgaeHider(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_ALGAE_HIDER;
}

void AlgaeHider::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    in.read("AlgaeCount", mAlgaeCount, LEVEL_CELL_COUNT_RANGE);
}

bool AlgaeHider::addAlgae(const GridCell& cell)
{
    // The hider's own list and its limit go to the helper, so cells join the same list that
    // removeAll and particleHasCollided later empty from the back.
    return GameKit::takeAlgaeCell(mAlgaeCells, mAlgaeCount, cell);
}

void AlgaeHider::removeAll()
{
    // The cell leaves the list before its report goes out, so a receiver that looks at mAlgaeCells
    // no longer finds it there.
    while (!mAlgaeCells.empty())
    {
        const GridCell cell = mAlgaeCells.back();
        mAlgaeCells.pop_back();
        _report(AH_ALGAE_REMOVED, Vector2::Zero, cell, false);
    }
}

// Contaminated water and lava are swallowed even when no cells are left; other fluids pass.
void AlgaeHider::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int, bool& consume)
{
    const int type = particle.mFluidType;
    if (type != FT_CONTAMINATED && type != FT_LAVA)
    {
        consume = false;
        return;
    }
    consume = true;
    // The particle's index is used below to look up its position, so a handle that is no longer
    // current must stop here. The particle still counts as consumed, but no cell is lost.
    if (mAlgaeCells.empty() || fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return;
    }
    const bool lava = type == FT_LAVA;
    // With five cells held, lava gives n = 5 and more = true for the five reports; contaminated
    // water gives n = 1 and more = false. The count is fixed before the loop, so a receiver must
    // not take cells from this list during a report.
    const size_t n = lava ? mAlgaeCells.size() : 1;
    const bool more = n > 1;
    const Vector2 at = fluids->getParticlesForFluid(type)->mParticles[size_t(particle.mParticleIndex)].position;
    for (size_t i = 0; i < n; ++i)
    {
        const GridCell cell = mAlgaeCells.back();
        mAlgaeCells.pop_back();
        _report(AH_ALGAE_REMOVED, at, cell, more);
    }
    if (lava)
    {
        // Sent after the last cell's report, so the list is already empty when the receiver learns
        // of the burn.
        _report(AH_BURNED, Vector2::Zero, GridCell{0, 0}, true);
    }
}

void AlgaeHider::_report(int reason, const Vector2& position, const GridCell& cell, bool more)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    AlgaeHiderCallbackParameters record;
    record.mReason = reason;
    record.mObject = this;
    record.mPosition = position;
    record.mCell = cell;
    record.mMore = more;
    mStateChangeCallback->invoke(&record);
}

} // namespace Ondrel
