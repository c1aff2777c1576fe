// The challenge of a level (the second character's or a mystery challenge)
// and the texts shown for it.

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"

#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

namespace Ondrel
{

using Kestovar::PropertyList;
using Kestovar::TextManager;

// Tries the VexleyChallengeInfo table first, so a level with rows in both tables gets that
// challenge. Besides the ID it sets currentLevelIsMyst, which the two text methods below use to
// choose their table. When neither table matches, the flag keeps its earlier value, which is why
// goPlayLevel clears it beforehand.
int GameSettings::getChallengeForLevel(const std::string& levelFile, bool& available, bool& presented)
{
    // This return comes before the out-parameters are written, so callers must initialise them, as
    // goPlayLevel does with false.
    if (currentStoryline == OndrelConstants::ST_MYSTERY)
    {
        return -1;
    }
    available = false;
    presented = false;
    int id = -1;
    if (PlayerDatabase::firstInt("SELECT ID FROM VexleyChallengeInfo WHERE LevelName=?", {levelFile}, id))
    {
        available = true;
        presented = true;
        currentLevelIsMyst = false;
        return id;
    }
    if (PlayerDatabase::firstInt("SELECT ID FROM MysteryChallengeInfo WHERE LevelName=?", {levelFile}, id))
    {
        available = true;
        presented = true;
        currentLevelIsMyst = true;
        return id;
    }
    return -1;
}

std::string GameSettings::getChallengeDescription(int challengeId, bool& available)
{
    available = true;
    std::string key;
    // An ID has meaning only within its own table, so currentLevelIsMyst must still belong to the
    // level that challengeId came from.
    const char* sql = currentLevelIsMyst ? "SELECT Desc FROM MysteryChallengeInfo WHERE ID=?"
                                         : "SELECT Desc FROM VexleyChallengeInfo WHERE ID=?";
    if (PlayerDatabase::firstText(sql, {challengeId}, key))
    {
        // The Desc column holds a text key, not the text itself.
        return TextManager::getString(key);
    }
    return "ERR";
}

std::string GameSettings::getChallengeResultsDescription(int challengeId, bool& available, PropertyList& values)
{
    available = true;
    if (!currentLevelIsMyst)
    {
        // Only the mystery text is filled in from values; other challenges show their ordinary
        // description again.
        return getChallengeDescription(challengeId, available);
    }
    return Kestovar::StringHelper::formatString(TextManager::getString("MYSTERY_PREVIEW_LEVEL_RESULTS"), values);
}

} // namespace Ondrel
