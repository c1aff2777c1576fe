/*
 * Splits table text into cells on TABs and passes each to the sink with its column number. A cell
 * in the last column is held back until the next cell shows whether its row was properly closed,
 * so the sink receives it one step late but still in table order.
 */
#include "TSVCellReader.h"

namespace Kestovar
{

namespace
{

std::string trimLeadingLineBreaks(const std::string& text)
{
    const size_t first = text.find_first_not_of("\n\r");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimLineBreaks(const std::string& text)
{
    std::string trimmed = trimLeadingLineBreaks(text);
    const size_t last = trimmed.find_last_not_of("\n\r");
    trimmed.erase(last == std::string::npos ? 0 : last + 1);
    return trimmed;
}

} // namespace

// Zero columns are raised to one, since mColumns - 1 would otherwise wrap around to a huge index.
TSVCellReader::TSVCellReader(size_t columns, Sink sink)
    : mColumns(columns ? columns : 1), mSink(std::move(sink)), mColumn(0), mHoldingLast(false)
{
}

void TSVCellReader::read(const char* data, size_t length)
{
    std::string cell;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = data[i];
        if (c == '\r')
        {
            continue;
        }
        if (c == '\t')
        {
            _cellEnded(cell);
            cell.clear();
        }
        else
        {
            cell.push_back(c);
        }
    }
    _finish(cell);
}

// With two columns, "k1 TAB a LF k2 TAB b TAB" holds "a LF k2" when "b" arrives. As "b" does not
// start on a new line, "a" goes to column 1 and "k2" to column 0.
void TSVCellReader::_releaseHeld(const std::string& next, bool atEnd)
{
    mHoldingLast = false;
    const size_t lineBreak = mHeldLast.rfind('\n');
    const bool nextOnNewLine = !next.empty() && next[0] == '\n';
    if (nextOnNewLine || lineBreak == std::string::npos || (atEnd && trimLineBreaks(next).empty()))
    {
        mSink(mColumns - 1, trimLeadingLineBreaks(mHeldLast));
        return;
    }
    // The held cell ran on into the next row: its last line is that row's key
    // and `next` is the row's first text cell.
    mSink(mColumns - 1, trimLineBreaks(mHeldLast.substr(0, lineBreak)));
    mSink(0, mHeldLast.substr(lineBreak + 1));
    // The key was just reported, so the caller goes on to treat `next` as column 1.
    mColumn = 1;
}

void TSVCellReader::_cellEnded(const std::string& cell)
{
    if (mHoldingLast)
    {
        _releaseHeld(cell, false);
    }
    if (mColumns > 1 && mColumn == mColumns - 1)
    {
        // Whether this cell really ends its row is known only from the next.
        mHoldingLast = true;
        mHeldLast = cell;
        mColumn = 0;
        return;
    }
    mSink(mColumn, trimLeadingLineBreaks(cell));
    mColumn = mColumn + 1 >= mColumns ? 0 : mColumn + 1;
}

void TSVCellReader::_finish(const std::string& pending)
{
    if (mHoldingLast)
    {
        _releaseHeld(pending, true);
    }
    // Text left over in column 0 is a key without any text and is dropped.
    if (mColumn >= 1)
    {
        const std::string cell = trimLineBreaks(pending);
        if (!cell.empty())
        {
            mSink(mColumn, cell);
        }
    }
}

} // namespace Kestovar
