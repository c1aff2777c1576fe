#pragma once

// The data side of the collectibles gallery (screen 503): what the gallery
// shows for the rows of CollectibleInfo, built once per visit, and what a
// press on one of its buttons does. The screen turns the result into widget
// copies; everything here reads and writes the sibling database with bound
// values only.
//
// One tab per collectible type (at most the two named ones), rows of three
// per tab, one row per chapter. A found item shows its icon, a missing one
// its tab and column's placeholder; a found item never opened is new (a
// marker on it, and a badge on its tab when another tab is shown). Each row
// of three ends in a bonus-level button numbered 5001 + the items placed
// before its third item. A complete row opens its bonus level in LevelInfo
// (reporting "ACH_ONE_BONUS") as the gallery is built. A row names its
// bonus level through its own items' LevelFile only; a row without one has
// no bonus-level button.

#include <set>
#include <string>
#include <vector>

namespace Zorrit
{

class CollectiblesGallery
{
public:
    static constexpr int TAB_NAME_COUNT = 2;
    static const char* const TAB_NAMES[TAB_NAME_COUNT];
    static constexpr const char* BONUS_ACHIEVEMENT = "ACH_ONE_BONUS";

    // Layout ids.
    static constexpr int W_BACK = 150;
    static constexpr int W_FIRST_TAB = 701;
    static constexpr int W_LAST_TAB = 749;
    static constexpr int W_FIRST_BADGE = 751;
    static constexpr int W_CHAPTER_TITLE = 1000;
    static constexpr int W_SEPARATOR = 1500;
    static constexpr int W_ITEM_COLUMNS[3] = {2000, 3000, 4000};
    static constexpr int W_BONUS_BUTTON = 5000;
    static constexpr int W_NEW_MARKER = 6000;
    static constexpr int W_FIRST_PLACEHOLDER = 8100;
    static constexpr int W_MARKER_NOT_FINISHED = 8200;
    static constexpr int W_MARKER_FINISHED = 8201;
    static constexpr int W_MARKER_LOCKED = 8202;

    // A found or missing collectible.
    struct Item
    {
        int id = 0;
        int tab = 0;
        int row = 0;
        int column = 0;
        int buttonId = 0; // 2001, 3001 or 4001 + id
        bool unlocked = false;
        bool isNew = false;
        // The icon's texture file: the item's own, or the placeholder of its
        // tab and column (empty without one).
        std::string icon;
        std::string fullTexture;
        std::string headerKey;
        std::string bodyKey;
    };
    // The bonus-level button closing a row of three.
    struct BonusButton
    {
        int buttonId = 0; // 5001 + items placed before the row's third
        int tab = 0;
        int row = 0;
        bool unlocked = false; // the row is complete
        std::string levelFile;
        // "row + 1" when complete and the level has a row; else empty.
        std::string caption;
        // Whose textures it wears: 8201 finished, 8200 not yet, 8202 locked.
        int marker = W_MARKER_LOCKED;
    };
    // Where a chapter starts: its title, and a separator above every row but
    // the first.
    struct RowStart
    {
        int tab = 0;
        int row = 0;
        int firstId = 0; // the row's first item: title 1001 + id, separator 1501 + id
        bool separator = false;
    };
    struct Build
    {
        // COUNT(DISTINCT Type) as read; -1 when the count gave no row.
        int countedTypes = -1;
        // The tabs shown: the count bounded to 0 .. the tab names.
        int tabCount = 0;
        std::vector<Item> items;
        std::vector<BonusButton> bonusButtons;
        std::vector<RowStart> rowStarts;
        // Tabs whose badge shows: a new item on a tab other than the current.
        std::set<int> badges;
        // Bonus levels opened by this build.
        std::vector<std::string> unlockedLevels;
        // Rows skipped for a type outside the tabs.
        int skippedRows = 0;
    };

    // Reads the table and opens the bonus levels of complete rows.
    // `placeholders` holds the placeholder texture of tab t and column k at
    // 3 t + k (empty where the layout has none).
    static Build build(int currentTab, const std::vector<std::string>& placeholders);

    // What a press on a gallery button asks of the screen.
    struct Press
    {
        bool jiggle = false;
        // The dialogue to open, empty header when none.
        std::string header;
        std::string body;
        std::string image;
        // A bonus level to play, empty when none.
        std::string playLevel;
        bool wroteViewed = false;
    };
    static Press pressItem(const Item& item);
    static Press pressBonusButton(const BonusButton& button);

    // HasViewed = 1 for the collectible; whether the statement ran.
    static bool markViewed(int id);
};

} // namespace Zorrit
