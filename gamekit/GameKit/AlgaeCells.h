#pragma once

// The rule both games' algae hiders take level cells by: a cell is kept
// while the hider holds fewer than its count, and the answer says whether
// it still wants more. The call whose cell fills the hider answers false,
// and so does every later one, which takes nothing.

#include <vector>

namespace GameKit
{

template <class Cell>
bool takeAlgaeCell(std::vector<Cell>& cells, int count, const Cell& cell)
{
    if (int(cells.size()) < count)
    {
        cells.push_back(cell);
    }
    return int(cells.size()) < count;
}

} // namespace GameKit
