/*
 * Converts positions to cells by dividing the distance from the origin by the signed cell size,
 * and cells back to their centres. The derived sizes are worked out only in _setGridResolution, so
 * a shape change has to go through it, and both cell counts must be above zero for the divisions
 * to make sense.
 */
#include "GameKit/Grid.h"

#include <cmath>
#include <limits>

namespace GameKit
{

namespace
{

// Truncation toward zero that stays defined for values outside int's range
// (and NaN, which gives 0); the result is clamped afterwards anyway.
int truncateToInt(float value)
{
    // Only NaN differs from itself.
    if (!(value == value))
    {
        return 0;
    }
    // As a float, int's maximum rounds up to 2147483648, so this comparison catches every value
    // too large for the cast below.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
    {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
    {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

int clampToCount(int value, int count)
{
    if (value > count - 1)
    {
        value = count - 1;
    }
    // Tested after the upper bound so that a count of 0, which makes the value -1 above, still
    // ends at 0.
    if (value < 0)
    {
        value = 0;
    }
    return value;
}

} // namespace

Grid::Grid(const Kestovar::Vector2& origin, float width, float height, int cellsX, int cellsY)
{
    _setGridResolution(origin, width, height, cellsX, cellsY);
}

void Grid::_setGridResolution(const Kestovar::Vector2& origin, float width, float height, int cellsX, int cellsY)
{
    mOrigin = origin;
    mWidth = width;
    mHeight = height;
    mCellsX = cellsX;
    mCellsY = cellsY;
    mCellWidth = width / static_cast<float>(cellsX);
    mCellHeight = height / static_cast<float>(cellsY);
    mCellWidthAbs = std::fabs(mCellWidth);
    mCellHeightAbs = std::fabs(mCellHeight);
    mHalfCellWidth = mCellWidth * 0.5f;
    mHalfCellHeight = mCellHeight * 0.5f;
}

GridCell Grid::getCellForPos(const Kestovar::Vector2& position) const
{
    GridCell cell;
    cell.mX = clampToCount(truncateToInt((position.x - mOrigin.x) / mCellWidth), mCellsX);
    // Distance and cell height share their sign when rows count downwards. With origin y 100,
    // height -80 and 8 rows, a cell is -10 high, so y 75 gives -25 / -10 = 2.5, row 2; getCellPos
    // turns row 2 back into 100 - 5 - 20 = 75.
    cell.mY = clampToCount(truncateToInt((position.y - mOrigin.y) / mCellHeight), mCellsY);
    return cell;
}

GridCell Grid::getCellForPosNoClip(const Kestovar::Vector2& position) const
{
    GridCell cell;
    cell.mX = truncateToInt((position.x - mOrigin.x) / mCellWidth);
    cell.mY = truncateToInt((position.y - mOrigin.y) / mCellHeight);
    return cell;
}

Kestovar::Vector2 Grid::getCellPos(const GridCell& cell) const
{
    return {mOrigin.x + mHalfCellWidth + static_cast<float>(cell.mX) * mCellWidth,
            mOrigin.y + mHalfCellHeight + static_cast<float>(cell.mY) * mCellHeight};
}

} // namespace GameKit
