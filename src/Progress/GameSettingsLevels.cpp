// Level lookup by file, level labels ("2-7") and the editor's level list.

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"

#include "GameKit/LevelTitle.h"

#include "Database/DatabaseIterator.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace Ondrel
{

using Kestovar::DatabaseIterator;
using Kestovar::Logger;
using Kestovar::StringHelper;
using Kestovar::TextManager;

namespace
{

// Packs of a storyline that have a number, in number order.
const char* const PACK_LIST_SQL =
    "SELECT PackName FROM LevelPackInfo WHERE Storyline=? AND PackType!=1 AND ID>=0 ORDER BY ID ASC";

// Position of the pack in its storyline's numbered list, or the length of
// the list when the pack is not in it.
int packPosition(int storyline, const std::string& packName, bool& found)
{
    // The list leaves out packs of type 1 and packs with a negative ID, so these never have a
    // position. For a list A, B, C, pack C gives 2 with found true, and an unlisted pack gives 3
    // with found false.
    auto it = PlayerDatabase::rows(PACK_LIST_SQL, {storyline});
    int position = 0;
    found = false;
    while (it.next())
    {
        if (it.getStringAtIndex(0) == packName)
        {
            found = true;
            break;
        }
        ++position;
    }
    return position;
}

// A localised text without its trailing blanks.
std::string trimmedText(const char* key)
{
    // Only spaces are cut, not tabs or line breaks. "B  " has its last other character at 0 and
    // becomes "B"; a text of spaces alone becomes empty.
    std::string text = TextManager::getString(key);
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

std::string GameSettings::currentLevelTitle()
{
    // The title depends on the name, the list and the cursor together, so code that moves one of
    // them, such as getNextLevelPath, can change what is shown.
    return GameKit::levelTitle(currentLevelName, mLevelList, currentLevelIndex);
}

bool GameSettings::isSecretPack(const std::string& packName)
{
    return packName == "LP_SECRET" || packName == "LP_SECRET_VEXLEY" || packName == "LP_SECRET_MYSTERY";
}

bool GameSettings::packAndLevelInfoFromLevelFilename(const std::string& levelFile, std::string& packName,
                                                     int& packIndex, std::string& packAlbumName, std::string& levelName,
                                                     int& levelIndex, int& storyline, bool& isBonus, bool& isSecret,
                                                     std::vector<int> storylines)
{
    // Storylines are searched in the order given and the first match wins, so a file used in
    // several storylines resolves to the earliest one listed. The entry -1 searches them all at
    // once.
    if (storylines.empty())
    {
        storylines.push_back(-1);
    }
    for (int searched : storylines)
    {
        std::string found;
        // A search without a storyline needs LevelInfo alone. For a given storyline the join is
        // needed, because only the pack's row says which storyline it belongs to.
        const bool hasPack =
            searched == -1
                ? PlayerDatabase::firstText("SELECT PackName FROM LevelInfo WHERE Filename=?", {levelFile}, found)
                : PlayerDatabase::firstText("SELECT LevelInfo.PackName AS PackName FROM LevelInfo, LevelPackInfo"
                                            " WHERE LevelInfo.PackName=LevelPackInfo.PackName"
                                            " AND LevelPackInfo.Storyline=? AND LevelInfo.Filename=?",
                                            {searched, levelFile}, found);
        if (!hasPack)
        {
            continue;
        }
        // These two are written before the pack's own row is checked, so a false result can still
        // have changed them. Callers should use the out-parameters only after true.
        packName = found;
        isSecret = isSecretPack(packName);

        auto pack =
            PlayerDatabase::rows("SELECT Storyline,ID,FB_AlbumName FROM LevelPackInfo WHERE PackName=?", {packName});
        if (!pack.next())
        {
            continue;
        }
        // Taken from the pack's row and not from the searched value, so a search with -1 still
        // reports the real storyline.
        storyline = pack.getIntAtIndex(0);
        packAlbumName = pack.getStringAtIndex(2);

        bool listed = false;
        const int position = packPosition(storyline, packName, listed);
        // An unlisted pack becomes -1 here, whereas the file-based levelShorthand keeps the end
        // position that packPosition returns.
        packIndex = listed ? position : -1;

        auto levels = PlayerDatabase::rows(
            "SELECT Filename,Name,IsBonus FROM LevelInfo WHERE PackName=? ORDER BY ID ASC", {packName});
        // Counts every level of the pack, bonus levels included: the file in the third row gets
        // index 2.
        levelIndex = 0;
        while (levels.next())
        {
            if (levels.getStringAtIndex(0) == levelFile)
            {
                levelName = levels.getStringAtIndex(1);
                isBonus = levels.getBoolAtIndex(2);
                break;
            }
            ++levelIndex;
        }
        return true;
    }
    return false;
}

// Builds the label from two parts that are joined last, so the storyline letter can go on either
// side. If the letter were "V" and the bonus abbreviation "B", pack index 1 with level index 6
// would give "V2-7", and level index 6 of a bonus pack "B-V7".
std::string GameSettings::levelShorthand(int packIndex, int levelIndex, int storyline, bool isBonusPack,
                                         bool withLevelWord)
{
    if (packIndex == -1 || levelIndex == -1)
    {
        return std::string();
    }
    std::string packPart = StringHelper::intToStr(packIndex + 1);
    std::string levelPart = StringHelper::intToStr(levelIndex + 1);
    // The Japanese texts use the full-width tilde.
    const std::string separator = TextManager::mCurrentLanguage == Kestovar::JAPANESE ? "\xEF\xBD\x9E" : "-";
    // The second character's levels and the mystery levels carry their
    // storyline's letter, so that no two storylines share a label (the
    // mystery pack's first level is not First Drops' 1-1).
    const std::string prefix = storyline == OndrelConstants::ST_VEXLEY    ? trimmedText("VEXLEY_LEVEL_ABR")
                               : storyline == OndrelConstants::ST_MYSTERY ? trimmedText("MYSTERY_LEVEL_ABR")
                                                                          : "";
    if (isBonusPack)
    {
        // A bonus pack shows its abbreviation in place of a number, so the storyline letter moves
        // to the level part. packIndex is not shown in this case but must still not be -1.
        packPart = trimmedText("BONUS_LEVEL_ABR");
        levelPart = prefix + levelPart;
    }
    else
    {
        packPart = prefix + packPart;
    }
    if (withLevelWord)
    {
        packPart = TextManager::getString("LEVEL") + " " + packPart;
    }
    return packPart + separator + levelPart;
}

std::string GameSettings::levelShorthand(const std::string& levelFile, bool withLevelWord)
{
    std::string packName;
    if (!PlayerDatabase::firstText("SELECT PackName FROM LevelInfo WHERE Filename=?", {levelFile}, packName))
    {
        return "ERR";
    }
    auto pack = PlayerDatabase::rows("SELECT Storyline,ID FROM LevelPackInfo WHERE PackName=?", {packName});
    if (!pack.next())
    {
        return "ERR";
    }
    const int storyline = pack.getIntAtIndex(0);
    const bool isBonusPack = pack.getIntAtIndex(1) < 0;

    // A pack outside the numbered list counts as one past its end.
    bool listed = false;
    // Bonus packs have a negative ID and so are never listed. Passing -1 for them would make the
    // label empty, so the end position is passed on and listed is ignored; the bonus branch then
    // drops the number anyway.
    const int packIndex = packPosition(storyline, packName, listed);

    auto levels = PlayerDatabase::rows("SELECT Filename FROM LevelInfo WHERE PackName=? ORDER BY ID ASC", {packName});
    int levelIndex = 0;
    // next() has to come first, since it moves to the row whose file name is then compared. The
    // loop stops on the matching row without counting it, which leaves its 0-based position.
    while (levels.next() && levels.getStringAtIndex(0) != levelFile)
    {
        ++levelIndex;
    }
    return levelShorthand(packIndex, levelIndex, storyline, isBonusPack, withLevelWord);
}

void GameSettings::getNextLevelPath(std::string& path)
{
    // The cast keeps the comparisons below signed. Against an unsigned size, a cursor of -1 would
    // turn into a huge number and fail the range test.
    const int count = static_cast<int>(mLevelList.size());
    if (count == 0)
    {
        Logger::printf("QJX", Logger::Error, "No level list to take the next level from\n");
        return;
    }
    // After the last entry, and from a cursor outside the list, the walk
    // starts again at the first entry.
    if (currentLevelIndex < -1 || currentLevelIndex >= count - 1)
    {
        currentLevelIndex = 0;
    }
    else
    {
        // A cursor of -1 also comes here and moves to entry 0. With three entries, 0 gives 1, 1
        // gives 2, and 2 or 7 goes back to 0 through the branch above.
        ++currentLevelIndex;
    }
    path = mLevelList[currentLevelIndex];
}

} // namespace Ondrel
