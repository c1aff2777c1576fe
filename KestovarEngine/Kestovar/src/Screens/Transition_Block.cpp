/*
 * Covers the screen by switching on the cells of a grid in random order, then uncovers it by
 * switching them off again. On update, the progress from _advanceCover becomes a target number of
 * changed cells, and _changeRandomBlocks flips however many are still due. The draw then paints a
 * coloured quad for each cell that is on. Column count, row count, block count and the state list
 * have to agree, so they are changed together.
 */
#include "Screens/Transition_Block.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <cstdint>

namespace Kestovar
{

namespace
{

// Larger grids are refused: they would not be seen as blocks anyway, and the
// block states are allocated from the count.
constexpr int64_t kMaxBlocks = 100000;

} // namespace

Transition_Block::Transition_Block()
{
    // These factors are 1/10 and 1/15, matching the 10 by 15 grid that setup chooses.
    mBlockSize = Vector2(ScreenCoord::sScreenSize.x * 0.1f, ScreenCoord::sScreenSize.y * 0.06666667f);
    mBlockStates.assign(mBlockCount, false);
}

void Transition_Block::setup(float duration)
{
    mElapsed = 0.0f;
    mSecondHalf = false;
    mPauseLength = 0.0f;
    mDuration = duration;
    mColumns = 10;
    mRows = 15;
    mBlockAngle = 0.0f;
    mBlockSize = Vector2(ScreenCoord::sScreenSize.x * 0.1f, ScreenCoord::sScreenSize.y * 0.06666667f);
    mColor = Color(0, 0, 0, 255);
    mBlockCount = 150;
    mBlocksChanged = 0;
    mBlockStates.assign(mBlockCount, false);
}

void Transition_Block::setup(float duration, const PropertyList& properties)
{
    Transition::setup(duration, properties);
    if (const Property* dimensions = properties.getValueForKey(tk_blockDimensions))
    {
        const Vector2 value = dimensions->asVector2();
        const int columns = static_cast<int>(value.x);
        const int rows = static_cast<int>(value.y);
        // Fractions were cut off above, so 0.5 columns counts as 0 and is refused. The product is
        // taken in 64 bits because a grid such as 70000 by 70000 would overflow an int before the
        // limit could reject it.
        if (columns < 1 || rows < 1 || static_cast<int64_t>(columns) * rows > kMaxBlocks)
        {
            Logger::printf(
                "Kestovar", Logger::Error,
                "Transition_Block: blockDimensions \"%s\" is not a grid of 1 to %d blocks; keeping %d x %d\n",
                dimensions->asString().c_str(), static_cast<int>(kMaxBlocks), mColumns, mRows);
        }
        else
        {
            mColumns = columns;
            mRows = rows;
            mBlockSize = Vector2(ScreenCoord::sScreenSize.x / static_cast<float>(columns),
                                 ScreenCoord::sScreenSize.y / static_cast<float>(rows));
            mBlockCount = columns * rows;
            mBlocksChanged = 0;
            mBlockStates.assign(mBlockCount, false);
        }
    }
    if (const Property* in = properties.getValueForKey(tk_blockIn))
    {
        // Just the integer 1 switches the flag on; a missing key leaves it as it was.
        mTransitionIn = in->asInt() == 1;
    }
    if (const Property* out = properties.getValueForKey(tk_blockOut))
    {
        mTransitionOut = out->asInt() == 1;
    }
}

// Flips n cells to the wanted state by drawing random indices and skipping cells that already have
// it. Misses grow more frequent as fewer cells remain.
void Transition_Block::_changeRandomBlocks(int n, bool show)
{
    // Never ask for more blocks than can still change, so the draw below
    // always ends.
    int available = 0;
    for (bool shown : mBlockStates)
    {
        if (shown != show)
        {
            ++available;
        }
    }
    if (n > available)
    {
        n = available;
    }
    while (n > 0)
    {
        const int index = Random::global().next() % mBlockCount;
        if (mBlockStates[index] != show)
        {
            mBlockStates[index] = show;
            --n;
        }
    }
}

void Transition_Block::_setAllBlocks(bool shown)
{
    mBlockStates.assign(mBlockCount, shown);
}

unsigned int Transition_Block::update(float elapsedSeconds)
{
    float t = 0.0f;
    const CoverStep step = _advanceCover(elapsedSeconds, t);
    switch (step)
    {
        case CS_Covering: {
            // The target is a running total, so a slow frame catches up by itself. With 150
            // blocks, t = 0.5 asks for 75 and t = 0.55 for 82, so 7 more are switched on.
            const int n = static_cast<int>(t * static_cast<float>(mBlockCount)) - mBlocksChanged;
            if (n >= 1)
            {
                mBlocksChanged += n;
                _changeRandomBlocks(n, true);
            }
            break;
        }
        case CS_CoverShown:
        case CS_Covered:
            // The rounded-down total can stop short of the full grid, so the remaining cells are
            // filled here.
            _setAllBlocks(true);
            // Uncovering counts from zero again; a leftover count near the full grid would hold
            // back its changes until almost the end.
            mBlocksChanged = 0;
            break;
        case CS_Holding: break;
        case CS_Uncovering: {
            const int n = static_cast<int>(static_cast<float>(mBlockCount) * t) - mBlocksChanged;
            if (n >= 1)
            {
                mBlocksChanged += n;
                _changeRandomBlocks(n, false);
            }
            break;
        }
        // Clears the cells that rounding left on during uncovering.
        case CS_Finished: _setAllBlocks(false); break;
    }
    return _phaseOf(step);
}

// Cells are numbered row by row. With 10 columns and 15 rows, index 23 is column 3, row 2, whose
// centre lies at (3.5 / 10, 2.5 / 15) of the screen.
Vector2 Transition_Block::blockCentre(int index) const
{
    const int column = index % mColumns;
    const int row = index / mColumns;
    const Vector2 relative((static_cast<float>(column) + 0.5f) / static_cast<float>(mColumns),
                           (static_cast<float>(row) + 0.5f) / static_cast<float>(mRows));
    return ScreenCoord(relative, Vector2()).toScreen();
}

// Counts the states themselves, because mBlocksChanged tracks changes within one half and returns
// to zero at full cover.
int Transition_Block::shownBlockCount() const
{
    int count = 0;
    for (bool shown : mBlockStates)
    {
        count += shown ? 1 : 0;
    }
    return count;
}

void Transition_Block::draw()
{
    // This blend adds the source colour unscaled, so it expects colours already multiplied by
    // their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _setScreenProjection();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    for (int i = 0; i < mBlockCount; ++i)
    {
        if (mBlockStates[i])
        {
            mBlockPosition = blockCentre(i);
            mSpriteBatch.drawQuadColored(mBlockPosition, mBlockAngle, mBlockSize, mColor);
        }
    }
    _drawFont();
    mSpriteBatch.flush();
}

} // namespace Kestovar
