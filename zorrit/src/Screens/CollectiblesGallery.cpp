/*
 * Turns the collectible rows of the player database into the contents of a tabbed gallery and
 * answers presses on it. One pass in build sorts the rows into tabs by type, lays each tab out
 * three to a row and adds a bonus button to a full row that names a level file. Building also
 * writes: a row whose three items are all unlocked opens its level in the database and reports an
 * achievement. The press methods work on the items and buttons build returned, so they see the
 * lock state of that moment.
 */
#include "Screens/CollectiblesGallery.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"

#include "GameKit/PlayerRows.h"

#include "Achievements/AchievementManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;
using SiblingDatabase::KEY;

// The position is the Type value of the rows shown under that tab. The count also sizes the
// per-tab arrays in build, which is why the tab count is capped by it.
const char* const CollectiblesGallery::TAB_NAMES[TAB_NAME_COUNT] = {"AGENTS", "MARBOINATORS"};

CollectiblesGallery::Build CollectiblesGallery::build(int currentTab, const std::vector<std::string>& placeholders)
{
    Build out;
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug,
                             "[Screen_Collectibles] _finishedLoadingWidgets:Current Tab:%d\n", currentTab);
    Rows::firstInt(KEY, "SELECT COUNT(DISTINCT Type) FROM CollectibleInfo", SQLParams(), out.countedTypes);
    out.tabCount = std::max(0, std::min(out.countedTypes, TAB_NAME_COUNT));

    std::array<int, TAB_NAME_COUNT> counters{};
    // Per tab, so rows of tabs whose items interleave in the table stay apart.
    std::array<bool, TAB_NAME_COUNT> complete{};
    std::array<std::string, TAB_NAME_COUNT> levelFiles;
    auto rows = Rows::rows(
        KEY, "SELECT ID, Unlocked, HasViewed, Type, IconTexture, FullTexture, BaseName, LevelFile FROM CollectibleInfo",
        SQLParams());
    while (rows.next())
    {
        Item item;
        item.id = rows.getIntAtIndex(0);
        item.unlocked = rows.getIntAtIndex(1) != 0;
        const bool viewed = rows.getIntAtIndex(2) != 0;
        const int type = rows.getIntAtIndex(3);
        // Keeps every later use of type as an array index in range. A skipped row does not advance
        // a counter, so it leaves no gap in the grid.
        if (type < 0 || type >= out.tabCount)
        {
            Logger::printf("Zorrit", Logger::Warn, "[Screen_Collectibles] collectible %d: type %d has no tab\n",
                           item.id, type);
            ++out.skippedRows;
            continue;
        }
        const std::string iconTexture = rows.getStringAtIndex(4);
        item.fullTexture = rows.getStringAtIndex(5);
        const std::string baseName = rows.getStringAtIndex(6);
        const std::string levelFile = rows.getStringAtIndex(7);

        // Items already placed in this tab, so the fifth has n = 4 and lands in row 1, column 1.
        const int n = counters[static_cast<std::size_t>(type)];
        item.tab = type;
        item.row = n / 3;
        item.column = n % 3;
        // Three placeholders per tab, one for each column: type 1 in column 2 takes slot 5. A list
        // too short for the slot gives an empty icon name.
        const std::size_t slot = static_cast<std::size_t>(3 * type + item.column);
        item.icon = item.unlocked ? iconTexture : (slot < placeholders.size() ? placeholders[slot] : std::string());
        item.buttonId = W_ITEM_COLUMNS[item.column] + item.id + 1;
        item.isNew = item.unlocked && !viewed;
        // The tab being shown gets no badge for its own new items.
        if (item.isNew && type != currentTab)
        {
            out.badges.insert(type);
        }
        item.headerKey = type == 0 || type == 1 ? "NAME_" + baseName : baseName;
        item.bodyKey = type == 0 ? "PERSONALITY_" + baseName : (type == 1 ? "PURPOSE_" + baseName : baseName);

        // Each row names its own bonus level; a file never carries over.
        bool& rowComplete = complete[static_cast<std::size_t>(type)];
        std::string& rowLevelFile = levelFiles[static_cast<std::size_t>(type)];
        if (item.column == 0)
        {
            rowComplete = item.unlocked;
            rowLevelFile.clear();
            out.rowStarts.push_back(RowStart{type, item.row, item.id, n >= 3});
        }
        else
        {
            rowComplete = rowComplete && item.unlocked;
        }
        // Any of the three items may name the level; if several do, the last one in table order
        // wins.
        if (!levelFile.empty())
        {
            rowLevelFile = levelFile;
        }
        out.items.push_back(item);

        // Decided at the third item, when rowComplete covers the whole row. A last row of one or
        // two items therefore gets no button.
        if (item.column == 2 && !rowLevelFile.empty())
        {
            BonusButton bonus;
            int placed = 0;
            // Counts items over all tabs, without the current one, whose counter rises only at the
            // end of the loop. The first row of the first tab, with nothing else placed, gives 2
            // and so W_BONUS_BUTTON + 3. The sum grows between buttons, which keeps their ids
            // apart.
            for (int c : counters)
            {
                placed += c;
            }
            bonus.buttonId = W_BONUS_BUTTON + 1 + placed;
            bonus.tab = type;
            bonus.row = item.row;
            bonus.unlocked = rowComplete;
            bonus.levelFile = rowLevelFile;
            if (rowComplete)
            {
                auto level = Rows::rows(KEY, "SELECT TimesFinished, Unlocked FROM LevelInfo WHERE Filename=?",
                                        SQLParams{SQLValue(rowLevelFile)});
                if (level.next())
                {
                    bonus.caption = std::to_string(item.row + 1);
                    bonus.marker = level.getIntAtIndex(0) > 0 ? W_MARKER_FINISHED : W_MARKER_NOT_FINISHED;
                    // Only a level still locked is written and reported; once the update is
                    // stored, later builds read 1 and skip this.
                    if (level.getIntAtIndex(1) == 0)
                    {
                        Rows::execute(KEY, "UPDATE LevelInfo SET Unlocked=1 WHERE Filename=?",
                                      SQLParams{SQLValue(rowLevelFile)});
                        out.unlockedLevels.push_back(rowLevelFile);
                        AchievementManager::getInstancePtr()->reportAchievement(BONUS_ACHIEVEMENT, 100.0f, true);
                    }
                }
            }
            out.bonusButtons.push_back(bonus);
        }
        counters[static_cast<std::size_t>(type)] += 1;
    }
    return out;
}

CollectiblesGallery::Press CollectiblesGallery::pressItem(const Item& item)
{
    Press press;
    press.jiggle = true;
    if (!item.unlocked)
    {
        return press;
    }
    // The item is const, so isNew stays set until the next build; wroteViewed tells the caller how
    // the write went.
    if (item.isNew)
    {
        press.wroteViewed = markViewed(item.id);
    }
    press.header = TextManager::getString(item.headerKey);
    press.body = TextManager::getString(item.bodyKey);
    press.image = "/Zorrit/Textures/" + item.fullTexture;
    return press;
}

CollectiblesGallery::Press CollectiblesGallery::pressBonusButton(const BonusButton& button)
{
    Press press;
    // A locked button explains itself and leaves playLevel unset; an open one sets only playLevel.
    if (!button.unlocked)
    {
        press.jiggle = true;
        press.header = TextManager::getString("THIS_LEVEL_LOCKED");
        press.body = TextManager::getString("FIND_MORE_COLLECTIBLES");
        return press;
    }
    press.playLevel = button.levelFile;
    return press;
}

bool CollectiblesGallery::markViewed(int id)
{
    return Rows::execute(KEY, "UPDATE CollectibleInfo SET HasViewed=1 WHERE ID=?", SQLParams{SQLValue(id)});
}

} // namespace Zorrit
