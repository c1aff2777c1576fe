// The algae hider: the cells it accepts at level start.

#include "Interactive/AlgaeHider.h"

#include "GameKit/AlgaeCells.h"
#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"

namespace Zorrit
{

// Reads how many cells the hider may hold and hands each offered cell to GameKit::takeAlgaeCell
// with the hider's own list and that limit.
AlgaeHider::AlgaeHider(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_ALGAE_HIDER;
}

void AlgaeHider::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    in.read("AlgaeCount", mAlgaeCount, GameKit::LEVEL_CELL_COUNT_RANGE);
}

// The limit is zero until setProperties has read one, so properties must be set before cells are
// offered.
bool AlgaeHider::addAlgae(const GameKit::GridCell& cell)
{
    return GameKit::takeAlgaeCell(mAlgaeCells, mAlgaeCount, cell);
}

} // namespace Zorrit
