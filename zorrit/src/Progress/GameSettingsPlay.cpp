// Starting packs and levels, unlocking the next level and the score of a
// finished level.

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"

#include "GameKit/PlayerRows.h"

#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"

#include <algorithm>
#include <cctype>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;
using SiblingDatabase::KEY;

void GameSettings::goPlayPack(const std::string& packName, int packIndex, bool& wentToLevelSelect)
{
    currentLevelPackName = packName;
    currentLevelPackIndex = packIndex;
    wentToLevelSelect = true;

    if (packIndex != -1)
    {
        int played = 0;
        Rows::firstInt(KEY, "SELECT TOTAL(TimesPlayed) FROM LevelInfo WHERE PackName=?", {packName}, played);
        std::string firstLevel;
        // A first visit starts the pack's first level; a pack without levels
        // opens its level select.
        if (played <= 0 &&
            Rows::firstText(KEY, "SELECT Filename FROM LevelInfo WHERE PackName=?", {packName}, firstLevel))
        {
            goPlayLevel(firstLevel, true, -1);
            wentToLevelSelect = false;
            return;
        }
    }
    ScreenSettings::goLevelSelect(true);
}

void GameSettings::goPlayLevel(const std::string& levelFile, bool force, int)
{
    int storyline = 0;
    bool unlocked = true;
    int rows = 0;
    Rows::firstInt(KEY, "SELECT COUNT(*) FROM LevelInfo WHERE Filename=?", {levelFile}, rows);
    if (rows == 0)
    {
        // A level of no pack (the credits' level): the level that played
        // before must not lend it its name, pack and place, under which its
        // result would be stored. Its name is its file's, as a text key.
        std::string name = levelFile.substr(levelFile.rfind('/') + 1);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        currentLevelPackName.clear();
        currentLevelPackIndex = -1;
        currentLevelPackFacebookName.clear();
        currentLevelName = name;
        currentLevelIndex = -1;
        currentLevelIsBonus = false;
        currentLevelIsSecret = false;
    }
    packAndLevelInfoFromLevelFilename(levelFile, currentLevelPackName, currentLevelPackIndex,
                                      currentLevelPackFacebookName, currentLevelName, currentLevelIndex, storyline,
                                      currentLevelIsBonus, currentLevelIsSecret, unlocked);
    currentStoryline = storyline;
    if (currentLevelIsSecret)
    {
        currentLevelPackIndex = -1;
        currentLevelIndex = -1;
    }
    if (!unlocked && !force)
    {
        ScreenSettings::goChapterSelect(false, PropertyList());
        return;
    }

    Message analytics(MESSAGE_CATEGORY, MESSAGE_ANALYTICS_EVENT);
    analytics.mProperties.setValueForKey("Event", Property("game_action"));
    analytics.mProperties.setValueForKey("context", Property("zorrit"));
    analytics.mProperties.setValueForKey("action", Property("game_start"));
    analytics.mProperties.setValueForKey("type", Property(currentLevelPackName));
    analytics.mProperties.setValueForKey("level", Property(currentLevelIndex + 1));
    BroadcastManager::getInstancePtr()->messageTx(analytics);

    PropertyList play;
    play.setValueForKey("Level", Property(levelFile + ".png"));
    play.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    play.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    // Asked before the move, which may take the running play screen's place.
    const bool replacing = ScreenManager::getScreenWithName(SID_Game) != nullptr;
    ScreenSettings::goGame(play);
    if (replacing)
    {
        // A replay or the next level: a fresh play screen takes the place of
        // the running one.
        ScreenManager::popScreen(false);
        ScreenManager::pushScreen(SID_Game, play);
    }
}

bool GameSettings::unlockNextLevel()
{
    if (currentLevelIsBonus)
    {
        return false;
    }
    int rows = 0;
    bool found = false;
    std::string name;
    int type = 0;
    {
        auto it = Rows::rows(KEY, "SELECT Name, Type FROM LevelInfo WHERE PackName=?", {currentLevelPackName});
        while (it.next())
        {
            if (rows == currentLevelIndex + 1)
            {
                found = true;
                name = it.getStringAtIndex(0);
                type = it.getIntAtIndex(1);
            }
            ++rows;
        }
    }
    // After the last level of a pack there is nothing to open.
    if (currentLevelIndex >= rows || !found || type == 2)
    {
        return false;
    }
    return Rows::execute(KEY, "UPDATE LevelInfo SET Unlocked=1 WHERE PackName=? AND Name=?",
                         {currentLevelPackName, name}) &&
           Rows::changedRows(KEY) > 0;
}

std::vector<int> GameSettings::calculateScores(int playTime, int parTime, int stars, int overflow)
{
    const int timeBonus = parTime - playTime >= 0 ? (parTime - playTime) * 20 : 0;
    const int starScore = stars * 500;
    const int overflowScore = overflow * 20;
    return {timeBonus, starScore, overflowScore, timeBonus + starScore + overflowScore};
}

} // namespace Zorrit
