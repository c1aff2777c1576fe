#pragma once

#include "Fluids/Fluids.h"
#include "Utilities/AABB.h"

#include <cstdint>
#include <memory>

namespace Kestovar::Testing
{

// A Fluids inside a closed box. The box's walls stand in for the terrain: after
// each constraint pass a particle outside the box is put back on the wall it
// crossed, and its motion through that wall is dropped.
class FluidBox
{
public:
    explicit FluidBox(const Kestovar::AABB& box, int maxParticles = Ondrel::OndrelConstants::NUM_PARTICLES);

    // Adds up to `count` particles of the fluid on a square lattice of the
    // given spacing, row by row from `corner` (bottom left) rightwards and
    // upwards, `perRow` to a row. Returns how many were added.
    int fillBlock(int type, int count, const Kestovar::Vector2& corner, float spacing, int perRow, float temperature);

    // One fixed step as the world runs it: update at 1/60 s, then twice the
    // constraints followed by the walls.
    void step();
    void run(int steps);

    // FNV-1a over fluid type, slot and the bits of each live position.
    uint64_t positionHash() const;
    int liveCount() const;

    Kestovar::AABB mBox;
    std::unique_ptr<Ondrel::Fluids> mFluids;

private:
    void applyWalls();
};

// The benchmark scene: a 64 x 96 box with all five pools full (400 each),
// every particle at 60 degrees so that nothing boils away. Steam starts at the
// top, the four liquids in bands below it. With another pool size the box is
// as much wider (the bands as much longer), so the fluids settle alike.
std::unique_ptr<FluidBox> makeFullFluidBox(int perFluid = Ondrel::OndrelConstants::NUM_PARTICLES);

} // namespace Kestovar::Testing
