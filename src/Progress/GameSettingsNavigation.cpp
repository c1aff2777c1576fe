// Moves between the major screens: starting a level or a pack, going on to
// the next level, the menus, the age gate, and the standard loading fade.

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"

#include "GameKit/ScreenKit.h"

#include "Database/DatabaseIterator.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::DatabaseIterator;
using Kestovar::Logger;
using Kestovar::Property;
using Kestovar::PropertyList;
using Kestovar::ScreenManager;
using Kestovar::Transition;
using Kestovar::Vector2;

namespace
{

// Pops every screen, pushes one and commits behind the standard fade.
void moveTo(unsigned int screen, const PropertyList& properties)
{
    // The pop comes before the push, or the new screen would be removed along with the old ones.
    // Callers finish setting the play state before they come here.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(screen, properties);
    PropertyList fade;
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH,
                                       fade);
}

} // namespace

bool GameSettings::goPlayLevel(const std::string& levelFile, int challengeID, std::vector<int> storylines)
{
    // Cleared first because getChallengeForLevel leaves the flag alone when it finds no challenge
    // or the storyline is the mystery one; otherwise the previous level's value would carry over.
    currentLevelIsMyst = false;

    int storyline = 0;
    // The lookup writes straight into the current-level fields, so they can change even when it
    // fails. Only the storyline goes through a local, because the field is an enum and the lookup
    // returns an int.
    if (!packAndLevelInfoFromLevelFilename(levelFile, currentLevelPackName, currentLevelPackIndex,
                                           currentLevelPackFacebookName, currentLevelName, currentLevelIndex, storyline,
                                           currentLevelIsBonus, currentLevelIsSecret, storylines))
    {
        Logger::printf("QJX", Logger::Error, "Level file not found when trying to play: filename %s\n",
                       levelFile.c_str());
        return false;
    }

    currentStoryline = static_cast<StorylineType>(storyline);
    currentLevelChallengeID = challengeID;
    // The lookup gives secret levels ordinary positions too, but they carry no number, so both
    // indexes are reset. levelShorthand then returns an empty label for them.
    if (currentLevelIsSecret)
    {
        currentLevelPackIndex = -1;
        currentLevelIndex = -1;
    }
    // The mystery pack sets its storyline by name, whatever its row says. This must come before
    // getChallengeForLevel, which offers no challenge in that storyline.
    if (currentLevelPackName == "LP_MYSTERY")
    {
        currentStoryline = OndrelConstants::ST_MYSTERY;
    }
    platinumDuckEngaged = false;

    Kestovar::Message analytics(MESSAGE_CATEGORY, MESSAGE_ANALYTICS_EVENT);
    analytics.mProperties.setValueForKey("Event", Property("game_action"));
    analytics.mProperties.setValueForKey("context", Property("zqjfestivane"));
    analytics.mProperties.setValueForKey("action", Property("game_start"));
    analytics.mProperties.setValueForKey("type", Property(currentLevelPackName));
    // Sent 1-based: index 6 is reported as 7, and a secret level, with index -1, as 0.
    analytics.mProperties.setValueForKey("level", Property(currentLevelIndex + 1));
    Kestovar::BroadcastManager::getInstancePtr()->messageTx(analytics);

    PropertyList play;
    // Level files are stored without an extension, so it is added back for the play screen.
    play.setValueForKey("Level", Property(levelFile + ".png"));
    play.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    play.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));

    if (currentLevelChallengeID < 0)
    {
        bool available = false;
        bool presented = false;
        // This call also sets currentLevelIsMyst, so it has to run before the flag picks the
        // property key below.
        const int challenge = getChallengeForLevel(levelFile, available, presented);
        if (presented)
        {
            play.setValueForKey(currentLevelIsMyst ? "ChallengeMsytAvailable" : "ChallengeAvailable",
                                Property(challenge));
        }
    }
    else if (PlayerDatabase::hasRow("SELECT ID FROM MysteryChallengeInfo WHERE LevelName=?", {levelFile}))
    {
        // With a challenge asked for, the mystery kind is recognised by the level's file, not by
        // challengeID. The level is also unlocked in the database here, before it starts.
        currentLevelIsMyst = true;
        PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE PackName=? AND Name=?",
                                {currentLevelPackName, currentLevelName});
    }
    else
    {
        // The remaining case takes the ID as one of VexleyChallengeInfo. If it has no row there,
        // the level still starts, only without the requirements property.
        std::string requirements;
        if (PlayerDatabase::firstText("SELECT LevelRequirements FROM VexleyChallengeInfo WHERE ID=?",
                                      {currentLevelChallengeID}, requirements))
        {
            play.setValueForKey("LevelRequirements", Property(requirements));
        }
    }

    moveTo(SCREEN_PLAY, play);
    return true;
}

void GameSettings::goPlayLevelFile(const std::string& imagePath, std::vector<int> storylines)
{
    // Rows are keyed by the path without extension, so "/Levels/a.png" is looked up as
    // "/Levels/a". A file that has a row but is not found in the given storylines also falls
    // through to be played on its own.
    const std::string file = Kestovar::StringHelper::removeExtension(imagePath);
    if (PlayerDatabase::hasRow("SELECT ID FROM LevelInfo WHERE Filename=?", {file}) &&
        goPlayLevel(file, -1, std::move(storylines)))
    {
        return;
    }
    // A level maker's own file has no row.
    playOutsidePacks(Kestovar::StringHelper::removePath(file));
    PropertyList play;
    play.setValueForKey("Level", Property(imagePath));
    play.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    play.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    moveTo(SCREEN_PLAY, play);
}

void GameSettings::playOutsidePacks(const std::string& levelName)
{
    // An empty pack name and indexes of -1 keep the last pack's label and next level from being
    // applied to this one. currentStoryline is left as it was.
    currentLevelPackName.clear();
    currentLevelPackIndex = -1;
    currentLevelName = levelName;
    currentLevelIndex = -1;
    currentLevelChallengeID = -1;
    currentLevelIsBonus = false;
    currentLevelIsSecret = false;
    currentLevelIsMyst = false;
}

PropertyList GameSettings::editorLaunch(const std::string& level)
{
    // The list and the cursor are set together: with one entry and cursor 0, getNextLevelPath
    // wraps and returns this same level each time.
    mLevelList = {level};
    currentLevelIndex = 0;
    currentLevelName = "NULL";
    PropertyList properties;
    properties.setValueForKey("Level", Property(level));
    properties.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    return properties;
}

void GameSettings::goPlayPack(const std::string& packName, int packIndex, bool& showsLevelSelect)
{
    currentLevelPackName = packName;
    currentLevelPackIndex = packIndex;
    // Saved before goPlayLevel below, which may replace currentStoryline with the one from the
    // pack's row.
    lastStoryline = currentStoryline;
    showsLevelSelect = true;

    // Packs without a position, such as secret ones, go directly to the level select and do not
    // have their first visit recorded.
    if (packIndex != -1)
    {
        int hasPlayed = 0;
        if (PlayerDatabase::firstInt("SELECT HasPlayed FROM LevelPackInfo WHERE PackName=?", {packName}, hasPlayed) &&
            hasPlayed == 0)
        {
            // Marked before the level is tried, so a first level that fails to start is not tried
            // again on the next visit.
            PlayerDatabase::execute("UPDATE LevelPackInfo SET HasPlayed=1 WHERE PackName=?", {packName});
            std::string firstLevel;
            // A first level that cannot be started leaves the level select.
            if (PlayerDatabase::firstText("SELECT Filename FROM LevelInfo WHERE PackName=? ORDER BY ID", {packName},
                                          firstLevel) &&
                goPlayLevel(firstLevel, -1, {static_cast<int>(currentStoryline)}))
            {
                // goPlayLevel has already queued and committed its own screen change, so moveTo
                // must not run after it.
                showsLevelSelect = false;
                return;
            }
        }
    }
    moveTo(SCREEN_LEVEL_SELECT, PropertyList());
}

bool GameSettings::goNextLevel()
{
    // Bonus levels are left out here, while currentLevelIndex from the lookup counts them. The two
    // positions agree only as long as a pack's bonus levels have higher IDs than its other levels.
    auto it = PlayerDatabase::rows(
        "SELECT Filename, Type, Available, Unlocked FROM LevelInfo WHERE PackName=? AND IsBonus=0 ORDER BY ID",
        {currentLevelPackName});
    int rows = 0;
    bool hasCandidate = false;
    std::string file;
    int type = 0;
    bool available = true;
    bool unlocked = false;
    while (it.next())
    {
        // With index 2 this picks row 3, the fourth level. On the last of five levels, index 4, no
        // row matches and hasCandidate stays false.
        if (rows == currentLevelIndex + 1)
        {
            hasCandidate = true;
            file = it.getStringAtIndex(0);
            type = it.getIntAtIndex(1);
            available = it.getBoolAtIndex(2);
            unlocked = it.getBoolAtIndex(3);
        }
        ++rows;
    }
    // After the last level there is nothing to go on to.
    if (currentLevelIndex >= rows || !hasCandidate || (type == 2 && !unlocked) || (type == 1 && !available))
    {
        return false;
    }
    // The search is limited to the current storyline, so a file shared with another storyline does
    // not move the player there.
    return goPlayLevel(file, -1, {static_cast<int>(currentStoryline)});
}

void GameSettings::goTitleMenu(bool firstLoad, const PropertyList* extra)
{
    // Unlike moveTo, this does not commit, so the caller can choose the transition. Nothing
    // changes on screen until it does.
    ScreenManager::popAllScreens();
    PropertyList list;
    if (firstLoad)
    {
        list.setValueForKey("FirstLoad", Property(1));
    }
    // extra may be null, which adds nothing; the caller keeps ownership, as its entries are only
    // appended to the local list.
    if (extra)
    {
        list.append(*extra);
    }
    ScreenManager::pushScreen(SCREEN_TITLE_MENU, list);
}

void GameSettings::goMainMenu(bool firstLoad)
{
    ScreenManager::popAllScreens();
    PropertyList list;
    if (firstLoad)
    {
        list.setValueForKey("FirstLoad", Property(1));
    }
    ScreenManager::pushScreen(SCREEN_MAIN_MENU, list);
}

void GameSettings::showAgeGate(const PropertyList* properties)
{
    // Nothing is popped, so the screens below remain for when the gate closes. A null list uses
    // the push without properties.
    if (properties)
    {
        ScreenManager::pushScreen(SCREEN_AGE_GATE, *properties);
    }
    else
    {
        ScreenManager::pushScreen(SCREEN_AGE_GATE);
    }
    ScreenManager::commitScreenChanges();
}

void GameSettings::setStandardFadeProperties(PropertyList& list)
{
    // Entries are added to the caller's list, which must reach commitScreenChanges to have an
    // effect, as it does in moveTo.
    list.setValueForKey(Transition::tk_pauseLength, Property(OndrelConstants::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    GameKit::setLoadingCaption(list, Color(34, 124, 158, 255), 0.75f);
}

} // namespace Ondrel
