#pragma once

// The main game's progress store and play state: which storyline, pack,
// level and challenge are in play, the moves between the major screens, level
// lookup and labels, progression and scoring, challenges, the small typed
// rows of Settings and PlayerData, and the shared fonts and fluid textures.
//
// Static members only, used on the game loop's thread. Everything that
// persists lives in the player database (database key 0); nothing is cached.
// The definitions are split by concern:
//   GameSettings.cpp             the static state
//   GameSettingsRows.cpp         Settings and PlayerData rows, languages
//   GameSettingsNavigation.cpp   starting levels and packs, menus, the fade
//   GameSettingsLevels.cpp       level lookup and labels
//   GameSettingsProgression.cpp  unlocking, star counts and scores
//   GameSettingsChallenges.cpp   challenges of a level and their texts
//   GameSettingsPresentation.cpp fonts, fluid textures, name suffixes

#include "Text/Language.h"
#include "Utilities/PropertyList.h"
#include "World/GameConstants.h"

#include <string>
#include <vector>

namespace Ondrel
{

class GameSettings
{
public:
    GameSettings() = delete;

    using StorylineType = OndrelConstants::StorylineType;

    // Screen ids used by the moves between screens.
    static constexpr unsigned int SCREEN_PLAY = 1;
    static constexpr unsigned int SCREEN_LEVEL_SELECT = 2;
    static constexpr unsigned int SCREEN_TITLE_MENU = 3;
    static constexpr unsigned int SCREEN_MAIN_MENU = 4;
    static constexpr unsigned int SCREEN_DIALOGUE = 13;
    static constexpr unsigned int SCREEN_AGE_GATE = 35;
    // The engine's fade transition.
    static constexpr unsigned int TRANSITION_FADE = 1;
    // Messages (category 16) sent from here.
    static constexpr int MESSAGE_CATEGORY = 16;
    static constexpr int MESSAGE_ANALYTICS_EVENT = 11;
    static constexpr int MESSAGE_RELOAD_LOCALISATION = 78;

    // --- Play state -------------------------------------------------------

    static StorylineType currentStoryline;
    // The storyline current when goPlayPack last ran.
    static StorylineType lastStoryline;
    static std::string currentLevelPackName;
    // 0-based position of the pack in its storyline's pack list; -1 when not
    // set and for secret packs.
    static int currentLevelPackIndex;
    static std::string currentLevelPackFacebookName;
    static std::string selectedLevelPackName;
    static std::string currentLevelName;
    // 0-based position among the pack's levels in ID order; -1 for secret
    // levels; the cursor of mLevelList for levels played outside a pack.
    static int currentLevelIndex;
    static bool currentLevelIsBonus;
    static bool currentLevelIsSecret;
    // The level in play has a mystery challenge.
    static bool currentLevelIsMyst;
    static int currentLevelChallengeID;
    static int lastChallengeAttempt;
    static bool platinumDuckEngaged;
    // Level paths of the editor's level list.
    static std::vector<std::string> mLevelList;

    // --- Switches held for the rest of the game ---------------------------

    static bool musicOn;
    static bool soundOn;
    static bool mAllowNotifications;
    static int CurrentDeviceOrientation;
    static int AllowDeviceRotation;
    static int TargetFramerate;
    static std::string ContentBasePath;
    static std::string UserStoreBasePath;
    static Kestovar::Language systemLanguage;
    static std::string promotionSuffix;
    static std::string themeSuffix;
    static std::string duckSuffix;
    static bool greyscaleMode;
    static int duckLockMode;
    static bool marketingMode;
    static std::string jumpLevel;
    // The title and the main menu show their developer buttons (the test
    // screens), as a development build does.
    static bool developerButtons;
    static bool mBirthdayLevelPlayed;

    // --- Settings and PlayerData rows --------------------------------------

    // The interface languages offered, in the order the language button
    // cycles through them.
    static constexpr int LANGUAGE_COUNT = 12;
    static const Kestovar::Language mLanguageList[LANGUAGE_COUNT];

    static bool getCloudSyncSetting();
    // Creates the "CloudSync" row when the database lacks it.
    static void setCloudSyncSetting(bool enabled);
    static bool hasPromptedForCloudSync();
    static void setPromptedForCloudSync(bool prompted);
    // Makes the next language of mLanguageList that the loaded text tables
    // carry current (the first one after the last, or when the current one
    // is not offered), asks the shell to reload the texts (message 78) and
    // stores the choice.
    static void nextLanguage();
    static bool languageIsSupported(Kestovar::Language& language);
    // Supported, and the text tables have a column for it. Before any text
    // table was read every supported language counts.
    static bool languageIsOffered(Kestovar::Language language);
    // 1 allowed, 0 refused, -1 not chosen yet (also without the row).
    static int getAllowFacebookPublishing();
    static void setAllowFacebookPublishing(int value);
    static bool getFacebookLoggedIn();
    // The running count of consecutive play days; 0 without the row.
    static int getConsecutiveDaysPlayed();
    // The installation identifier read as an integer; -1 without the row.
    static int getGUID();
    // -1 without the row.
    static int getUserAge();
    // Stores the age, making the row when the database lacks it.
    static void setUserAge(int age);
    static bool isUserAtLeast13();

    // --- Moves between screens ----------------------------------------------

    // Settings are read from the database when asked for: nothing to load.
    static void loadSettings();
    static void levelStarted();
    // Starts the level stored under this file (a path without extension),
    // looked up in the given storylines in order (an empty list searches
    // every storyline); challengeID -1 for no challenge. False, with no
    // screen change, when the level is not found.
    static bool goPlayLevel(const std::string& levelFile, int challengeID, std::vector<int> storylines);
    // Starts a level image (a "/Levels/..." path with its extension, as the
    // level-file browser lists it): through its row of the levels table when
    // the file has one (goPlayLevel), else on its own, outside any pack, as
    // the level editor's play-test plays it.
    static void goPlayLevelFile(const std::string& imagePath, std::vector<int> storylines);
    // Makes the current level one played outside any pack (a level file of
    // the command line or the browser): nothing of it goes to the progress.
    static void playOutsidePacks(const std::string& levelName);
    // Makes `level` (an image path) the level list's one level, as the
    // developer jump and the command line open it in the editor, and returns
    // the editor's launch properties for it.
    static Kestovar::PropertyList editorLaunch(const std::string& level);
    // Makes the pack current; on its first visit starts its first level,
    // otherwise opens the level select. showsLevelSelect is false exactly when
    // a level was started.
    static void goPlayPack(const std::string& packName, int packIndex, bool& showsLevelSelect);
    // Starts the non-bonus level after the current one when its type allows
    // it; true when that level was started.
    static bool goNextLevel();
    // Queue the title screen or the main menu after popping every screen; the
    // caller commits.
    static void goTitleMenu(bool firstLoad, const Kestovar::PropertyList* extra);
    static void goMainMenu(bool firstLoad);
    // Pushes the age gate over the current screens and commits.
    static void showAgeGate(const Kestovar::PropertyList* properties);
    // The caption settings of the standard loading fade.
    static void setStandardFadeProperties(Kestovar::PropertyList& list);

    // --- Level lookup and labels ----------------------------------------------

    // Finds the level of a file among the packs of the given storylines (-1
    // any storyline; an empty list means {-1}). The out-parameters describe
    // the level when it is found.
    static bool packAndLevelInfoFromLevelFilename(const std::string& levelFile, std::string& packName, int& packIndex,
                                                  std::string& packAlbumName, std::string& levelName, int& levelIndex,
                                                  int& storyline, bool& isBonus, bool& isSecret,
                                                  std::vector<int> storylines);
    // "2-7" for pack index 1, level index 6; empty when an index is -1.
    static std::string levelShorthand(int packIndex, int levelIndex, int storyline, bool isBonusPack,
                                      bool withLevelWord);
    // The label of a level file; "ERR" when the file or its pack is unknown.
    static std::string levelShorthand(const std::string& levelFile, bool withLevelWord);
    // The name the current level is shown under: the text of its name, or,
    // for a level played outside the packs, its file's name.
    static std::string currentLevelTitle();
    // The next entry of mLevelList (wrapping to the first), moving
    // currentLevelIndex to it. An empty list leaves path unchanged.
    static void getNextLevelPath(std::string& path);
    static bool isSecretPack(const std::string& packName);

    // --- Progression and scoring ------------------------------------------------

    // {time bonus, star score, overflow score, total}.
    static std::vector<int> calculateScores(int time, int parTime, int stars, int overflow);
    static int getStarCount(StorylineType storyline);
    static int getStarCount();
    static int getTotalLevelCount(StorylineType storyline, bool withNegativeIds);
    static int getTotalStarCount(StorylineType storyline);
    static bool packContainsLevels(const std::string& packName);
    static bool onLastLevelInPack();
    static bool nextLevelUnlockable();
    // Opens the level after the current one; false when there is none, the
    // rules keep it closed, or nothing was written.
    static bool unlockNextLevel();
    static bool canUnlockNextLevelPack(int& packId, int bonusStars);
    static bool unlockNextLevelPack(int& packPosition);
    static int getFurthestLevelIndexInPack(const std::string& packName);
    static std::string getFurthestLevelInStoryline(StorylineType storyline);

    // --- Challenges -------------------------------------------------------------------

    static int getChallengeForLevel(const std::string& levelFile, bool& available, bool& presented);
    static std::string getChallengeDescription(int challengeId, bool& available);
    static std::string getChallengeResultsDescription(int challengeId, bool& available, Kestovar::PropertyList& values);

    // --- Fonts, fluid textures and suffixes ----------------------------------------

    static void reloadGameFonts();
    static void loadFluidTextures();
    static std::string appendTheme(const std::string& name);
    static std::string appendDuckSuffix(const std::string& name);
};

} // namespace Ondrel
