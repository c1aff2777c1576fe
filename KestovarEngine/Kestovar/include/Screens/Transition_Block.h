#pragma once

#include "Screens/Transition.h"

#include <vector>

namespace Kestovar
{

// Number 2: a grid of opaque blocks ("blockDimensions", columns and rows,
// default 10 x 15) appears in random order, holds for the pause, and
// disappears in random order.
class Transition_Block : public Transition
{
public:
    Transition_Block();

    void setup(float duration) override;
    void setup(float duration, const PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    // Centre of block `index` in screen pixels (row-major, from the top left).
    Vector2 blockCentre(int index) const;
    int shownBlockCount() const;

    float mBlockAngle = 0.0f;
    Vector2 mBlockSize;
    Vector2 mBlockPosition;
    std::vector<bool> mBlockStates;
    int mBlockCount = 150;
    int mBlocksChanged = 0;
    int mColumns = 10;
    int mRows = 15;

private:
    // Shows (or hides) n blocks chosen at random among those not yet so.
    void _changeRandomBlocks(int n, bool show);
    void _setAllBlocks(bool shown);
};

} // namespace Kestovar
