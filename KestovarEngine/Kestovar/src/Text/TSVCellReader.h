#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Kestovar
{

// Walks the body of a tab-separated table and reports each cell with its
// column. A cell ends at a TAB; CR bytes are dropped everywhere; LF inside a
// cell is kept, so a text may span lines; leading LFs of a cell are trimmed
// (a row's line break starts the next row's key cell). The column advances
// with every cell and wraps after the last one.
//
// Rows whose last cell lacks its closing TAB are mended instead of shifting
// every later row: when the cell after a last-column cell does not begin on a
// new line although the last-column cell spans one, the text after that cell's
// final line break is the next row's key. At the end of the data the text
// after the last TAB is stored as the row's last cell when it is not blank.
class TSVCellReader
{
public:
    typedef std::function<void(size_t column, const std::string& cell)> Sink;

    TSVCellReader(size_t columns, Sink sink);

    void read(const char* data, size_t length);

private:
    void _cellEnded(const std::string& cell);
    void _finish(const std::string& pending);
    // Reports the held last-column cell, mending a missing row end; `next`
    // is the raw cell that follows it (the text after the last TAB when
    // `atEnd`).
    void _releaseHeld(const std::string& next, bool atEnd);

    size_t mColumns;
    Sink mSink;
    size_t mColumn;
    bool mHoldingLast;
    std::string mHeldLast;
};

} // namespace Kestovar
