// Level lookup, labels, chapter titles, collectible pictures and the star and
// level counts, all on the sibling database with bound values.

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"

#include "GameKit/LevelTitle.h"
#include "GameKit/PlayerRows.h"

#include "Text/TextManager.h"

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;
using SiblingDatabase::KEY;

namespace
{

// The pack names of a storyline's level packs (ID >= 0) as a bound clause
// " AND (PackName=? OR ...)" and its values; empty without a level pack, so
// every counted level of the table is then taken.
std::string packClause(int storyline, SQLParams& params)
{
    // Negative IDs are left out by the query, rows that are no level pack by the loop.
    auto packs =
        Rows::rows(KEY, "SELECT PackName, IsLevelPack FROM LevelPackInfo WHERE Storyline=? AND ID>=0", {storyline});
    std::string clause;
    while (packs.next())
    {
        if (!packs.getBoolAtIndex(1))
        {
            continue;
        }
        // Each placeholder is added together with its value, which keeps the two counts equal.
        // Packs A and B give \" AND (PackName=? OR PackName=?)\" with the values A, B. The leading
        // AND needs a condition in front of it in the caller's query, and the brackets keep the
        // ORs from bypassing that condition.
        clause += clause.empty() ? " AND (PackName=?" : " OR PackName=?";
        params.emplace_back(packs.getStringAtIndex(0));
    }
    if (!clause.empty())
    {
        clause += ")";
    }
    return clause;
}

std::string trimTrailingBlanks(std::string text)
{
    const size_t end = text.find_last_not_of(" \t");
    // A text of blanks alone has no last character to keep, so it is erased from position 0 and
    // becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The row at `position` of a pack's levels in stored order, and the count.
struct NextLevel
{
    int rows = 0;
    bool found = false;
    std::string name;
    std::string file;
    int type = 0;
    bool unlocked = false;
};

NextLevel levelAfterCurrent()
{
    NextLevel next;
    auto it = Rows::rows(KEY, "SELECT Name, Filename, Type, Unlocked FROM LevelInfo WHERE PackName=?",
                         {GameSettings::currentLevelPackName});
    // Runs on after the match, because callers compare the current index with the full row count.
    // With index 4 the sixth row is taken; on the pack's last level no row matches and found stays
    // false.
    while (it.next())
    {
        if (next.rows == GameSettings::currentLevelIndex + 1)
        {
            next.found = true;
            next.name = it.getStringAtIndex(0);
            next.file = it.getStringAtIndex(1);
            next.type = it.getIntAtIndex(2);
            next.unlocked = it.getBoolAtIndex(3);
        }
        ++next.rows;
    }
    return next;
}

} // namespace

std::string GameSettings::currentLevelTitle()
{
    return GameKit::levelTitle(currentLevelName, mLevelList, currentLevelIndex);
}

std::string GameSettings::levelShorthand(int packIndex, int levelIndex, int, bool isBonus, bool withLevelWord)
{
    if (packIndex == -1 || levelIndex == -1)
    {
        return std::string();
    }
    // Both indices count from 0 and are shown from 1: pack 1, level 4 gives \"2\", the dash text
    // and \"5\".
    std::string pack = std::to_string(packIndex + 1);
    const std::string level = std::to_string(levelIndex + 1);
    const std::string dash = TextManager::getString("DASH");
    if (isBonus)
    {
        pack = trimTrailingBlanks(TextManager::getString("BONUS_LEVEL_ABR"));
    }
    if (withLevelWord)
    {
        pack = TextManager::getString("LEVEL") + " " + pack;
    }
    return pack + dash + level;
}

void GameSettings::packAndLevelInfoFromLevelFilename(const std::string& levelFile, std::string& packName,
                                                     int& packIndex, std::string& packSocialId, std::string& levelName,
                                                     int& levelIndex, int& storyline, bool& isBonus, bool& isSecret,
                                                     bool& unlocked)
{
    // Three steps build on each other: the file gives the pack, the pack its storyline, and the
    // storyline the list in which the pack's position is counted. Outputs are written along the
    // way, so a caller has to preset those that an early return would leave alone, as goPlayLevel
    // does.
    std::string pack;
    {
        auto level = Rows::rows(KEY, "SELECT PackName, Unlocked, IsBonus FROM LevelInfo WHERE Filename=?", {levelFile});
        if (!level.next())
        {
            return;
        }
        pack = level.getStringAtIndex(0);
        packName = pack;
        unlocked = level.getBoolAtIndex(1);
        isBonus = level.getBoolAtIndex(2);
        isSecret = pack == "LP_SECRET";
    }

    int packStoryline = 0;
    {
        auto info = Rows::rows(KEY, "SELECT Storyline, FB_AlbumName FROM LevelPackInfo WHERE PackName=?", {pack});
        if (!info.next())
        {
            return;
        }
        packStoryline = info.getIntAtIndex(0);
        storyline = packStoryline;
        packSocialId = info.getStringAtIndex(1);
    }

    // Stays -1 for a pack that the next query leaves out, one with a negative ID or not marked as
    // a level pack.
    packIndex = -1;
    {
        auto packs = Rows::rows(
            KEY, "SELECT PackName FROM LevelPackInfo WHERE Storyline=? AND IsLevelPack=1 AND ID>=0 ORDER BY ID ASC",
            {packStoryline});
        for (int position = 0; packs.next(); ++position)
        {
            if (packs.getStringAtIndex(0) == pack)
            {
                packIndex = position;
                break;
            }
        }
    }

    // Ordered by ID, so the level with the pack's lowest ID gets index 0.
    auto levels = Rows::rows(KEY, "SELECT Filename, Name FROM LevelInfo WHERE PackName=? ORDER BY ID ASC", {pack});
    int position = 0;
    for (; levels.next(); ++position)
    {
        if (levels.getStringAtIndex(0) == levelFile)
        {
            levelName = levels.getStringAtIndex(1);
            break;
        }
    }
    levelIndex = position;
}

std::string GameSettings::getChapterTitle(int packIndex)
{
    if (packIndex >= 0)
    {
        auto packs = Rows::rows(KEY, "SELECT PackName FROM LevelPackInfo WHERE ID>=0", {});
        for (int position = 0; packs.next(); ++position)
        {
            // A negative index or one past the last row finds no match and ends at the marker text
            // below.
            if (position == packIndex)
            {
                return getChapterTitle(packs.getStringAtIndex(0));
            }
        }
    }
    return "BAD INDEX!";
}

std::string GameSettings::getChapterTitle(const std::string& packName)
{
    auto pack = Rows::rows(KEY, "SELECT TitleText, SubtitleText FROM LevelPackInfo WHERE PackName=?", {packName});
    if (!pack.next())
    {
        return std::string();
    }
    const char* separator = TextManager::mCurrentLanguage == FRENCH_PAL ? " : " : ": ";
    return TextManager::getString(pack.getStringAtIndex(0)) + separator +
           TextManager::getString(pack.getStringAtIndex(1));
}

int GameSettings::getCollectibleTextureIndex(const std::string& baseName)
{
    int type = -1;
    int id = 0;
    {
        auto collectible = Rows::rows(KEY, "SELECT Type, ID FROM CollectibleInfo WHERE BaseName=?", {baseName});
        if (!collectible.next())
        {
            return -1;
        }
        type = collectible.getIntAtIndex(0);
        id = collectible.getIntAtIndex(1);
    }
    // Type -1 counts as no collectible; the formula below would turn it into a negative picture
    // index.
    if (type == -1)
    {
        return -1;
    }
    auto sameType = Rows::rows(KEY, "SELECT ID FROM CollectibleInfo WHERE Type=?", {type});
    int position = 0;
    // next() has to come first, since it moves to the row whose ID is then read. The loop counts
    // the rows of this type that precede the wanted one.
    while (sameType.next() && sameType.getIntAtIndex(0) != id)
    {
        ++position;
    }
    // Each type has three neighbouring pictures, reused in turn: type 2 at position 4 gives 2 * 3
    // + 1 = 7, and position 3 starts again at the first.
    return type * 3 + position % 3;
}

void GameSettings::getNextLevelPath(std::string& levelFile)
{
    if (currentLevelIsBonus)
    {
        return;
    }
    const NextLevel next = levelAfterCurrent();
    // True when the index lies beyond the pack's rows, as for a pack without levels (0 >= 0). The
    // last of 20 levels has index 19, passes this test and is handled by the next one.
    if (currentLevelIndex >= next.rows)
    {
        return;
    }
    if (!next.found)
    {
        // After the last level of the pack there is nothing to play.
        levelFile.clear();
        return;
    }
    // A following level of type 2 leaves the caller's path as it was, so the result may still name
    // the level passed in.
    if (next.type != 2)
    {
        levelFile = next.file;
    }
}

bool GameSettings::nextLevelUnlockable()
{
    if (currentLevelIsBonus)
    {
        return false;
    }
    const NextLevel next = levelAfterCurrent();
    if (currentLevelIndex >= next.rows)
    {
        return false;
    }
    // Past the last level the answer is true, as nothing is left to hold the player back. A
    // following level of type 2 counts only once its row is unlocked.
    return !next.found || next.unlocked || next.type != 2;
}

bool GameSettings::onLastLevelInPack()
{
    // Without this test a level outside the packs would pass as the last one: goPlayLevel leaves
    // it an empty pack name and index -1, and 0 rows would equal -1 + 1.
    if (currentLevelPackName.empty())
    {
        return false;
    }
    int count = 0;
    Rows::firstInt(KEY, "SELECT COUNT(ID) FROM LevelInfo WHERE PackName=?", {currentLevelPackName}, count);
    return count == currentLevelIndex + 1;
}

int GameSettings::getStarCount(ZC::StorylineType storyline)
{
    SQLParams params;
    // The clause fills params while it is built, so it has to be made before the query that binds
    // them.
    const std::string clause = packClause(storyline, params);
    int sum = 0;
    // TOTAL yields 0 rather than NULL when no row matches, so an unplayed storyline counts 0
    // stars.
    Rows::firstInt(KEY, "SELECT TOTAL(Stars) FROM LevelInfo WHERE IgnoreInStarCount=0" + clause, params, sum);
    return sum;
}

int GameSettings::getTotalLevelCount(ZC::StorylineType storyline, bool)
{
    SQLParams params;
    const std::string clause = packClause(storyline, params);
    int count = 0;
    Rows::firstInt(KEY, "SELECT COUNT(ID) FROM LevelInfo WHERE IgnoreInStarCount=0" + clause, params, count);
    return count;
}

int GameSettings::getTotalStarCount(ZC::StorylineType storyline)
{
    // Three stars can be earned per level, so 40 counted levels give 120. The count uses the same
    // filter as getStarCount, which keeps earned and possible stars on the same levels.
    return 3 * getTotalLevelCount(storyline, false);
}

int GameSettings::getStarCountForChapter(const std::string& packName)
{
    int sum = 0;
    Rows::firstInt(KEY, "SELECT TOTAL(Stars) FROM LevelInfo WHERE PackName=? AND IgnoreInStarCount=0", {packName}, sum);
    return sum;
}

int GameSettings::getLevelCountForChapter(const std::string& packName)
{
    int count = 0;
    Rows::firstInt(KEY, "SELECT COUNT(ID) FROM LevelInfo WHERE PackName=? AND IgnoreInStarCount=0", {packName}, count);
    return count;
}

int GameSettings::getTotalStarCountForChapter(const std::string& packName)
{
    // Rests on the same IgnoreInStarCount filter as getStarCountForChapter; a change to one filter
    // has to be made in the other.
    return 3 * getLevelCountForChapter(packName);
}

} // namespace Zorrit
