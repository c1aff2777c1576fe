/*
 * Reads every row of HubInfo into a HubRow. Three column names come from the caller, so games
 * whose counter columns are named differently can share this reader. The query has no ORDER BY, so
 * callers should not rely on the order of the rows, and no rows give an empty vector.
 */
#include "GameKit/HubRows.h"

#include "GameKit/PlayerRows.h"

namespace GameKit
{

std::vector<HubRow> readHubRows(int key, const HubCounterColumns& columns)
{
    // The column names are the game's own constants, never content.
    const std::string sql = std::string("SELECT ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, "
                                        "TextLine1, TextLine2, ") +
                            columns.character + ", ItemCharacter, " + columns.sql1 + ", " + columns.sql2 +
                            ", ItemSQL1, ItemSQL2, TextButton, AlertText FROM HubInfo";
    std::vector<HubRow> rows;
    auto it = PlayerRows::rows(key, sql, {});
    while (it.next())
    {
        // The indices below follow the SELECT list: the caller's columns are 8, 10 and 11, with
        // ItemCharacter between them at 9. A column added in the middle shifts every later index.
        HubRow row;
        row.id = it.getIntAtIndex(0);
        row.storyline = it.getIntAtIndex(1);
        row.titleTexture = it.getStringAtIndex(2);
        row.mainTexture = it.getStringAtIndex(3);
        row.frameTexture = it.getStringAtIndex(4);
        row.textColor = it.getColorAtIndex(5);
        row.line1 = it.getStringAtIndex(6);
        row.line2 = it.getStringAtIndex(7);
        row.counterCharacter = it.getStringAtIndex(8);
        row.itemCharacter = it.getStringAtIndex(9);
        row.counterSQL1 = it.getStringAtIndex(10);
        row.counterSQL2 = it.getStringAtIndex(11);
        row.itemSQL1 = it.getStringAtIndex(12);
        row.itemSQL2 = it.getStringAtIndex(13);
        row.textButton = it.getStringAtIndex(14);
        row.alertText = it.getStringAtIndex(15);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace GameKit
