#pragma once

#include "Utilities/Vector2.h"

#include <vector>

namespace GameKit
{

// A cell by column (mX) and row (mY). Ordered row first, then column, so maps
// keyed by cells iterate row by row.
struct GridCell
{
    int mX = 0;
    int mY = 0;

    constexpr bool operator<(const GridCell& o) const { return mY < o.mY || (mY == o.mY && mX < o.mX); }
    constexpr bool operator==(const GridCell& o) const { return mX == o.mX && mY == o.mY; }
    constexpr bool operator!=(const GridCell& o) const { return !(*this == o); }
};

// A uniform rectangular lattice from world positions to cells and back. Either
// extent may be negative: the world builds its grids from the level's top-left
// corner with a negative height, so rows count downwards while y grows upwards.
class Grid
{
public:
    Grid() = default;
    Grid(const Kestovar::Vector2& origin, float width, float height, int cellsX, int cellsY);

    // Stores the shape and derives the cell sizes; reshapes the grid in place.
    void _setGridResolution(const Kestovar::Vector2& origin, float width, float height, int cellsX, int cellsY);

    // The cell holding the position: truncated toward zero, then clamped to
    // the grid, so positions outside give the nearest edge cell.
    GridCell getCellForPos(const Kestovar::Vector2& position) const;
    // The same without the clamp: positions outside give cells outside.
    GridCell getCellForPosNoClip(const Kestovar::Vector2& position) const;
    // The centre of the cell.
    Kestovar::Vector2 getCellPos(const GridCell& cell) const;

    Kestovar::Vector2 mOrigin;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int mCellsX = 0;
    int mCellsY = 0;
    float mCellWidth = 0.0f;
    float mCellHeight = 0.0f;
    float mCellWidthAbs = 0.0f;
    float mCellHeightAbs = 0.0f;
    float mHalfCellWidth = 0.0f;
    float mHalfCellHeight = 0.0f;
};

// One value-initialised element per cell; the element of (x, y) is
// mData[x + y * mWidth].
template <typename T>
class IndexGrid
{
public:
    IndexGrid() = default;
    IndexGrid(int width, int height) { resize(width, height); }

    // New size; every element is value-initialised again (old contents lost).
    void resize(int width, int height)
    {
        mWidth = width > 0 ? width : 0;
        mHeight = height > 0 ? height : 0;
        std::vector<T>().swap(mData);
        mData.resize(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight));
    }

    T& at(int x, int y) { return mData[static_cast<size_t>(x + y * mWidth)]; }
    const T& at(int x, int y) const { return mData[static_cast<size_t>(x + y * mWidth)]; }
    T& operator[](int index) { return mData[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return mData[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(mData.size()); }

    int mWidth = 0;
    int mHeight = 0;
    std::vector<T> mData;
};

} // namespace GameKit
