#pragma once

// The sibling game's process-wide play state and its progress store on the
// sibling player database (key 1000; the shared settings rows on key 0).
// Static members only, used on the game loop's thread; nothing is cached:
// every query runs when it is asked. The definitions are split by concern:
//   GameSettings.cpp          the static state
//   GameSettingsReads.cpp     level lookup, labels, star and level counts
//   GameSettingsPlay.cpp      starting packs and levels, unlocking, scores
//   GameSettingsRows.cpp      Settings and PlayerData rows, languages
//   GameSettingsPresentation.cpp  fonts per language, fluid textures

#include "Text/Language.h"
#include "World/ZC.h"

#include <string>
#include <vector>

namespace Zorrit
{

class GameSettings
{
public:
    GameSettings() = delete;

    // Messages (category 16) sent from here.
    static constexpr int MESSAGE_CATEGORY = 16;
    static constexpr int MESSAGE_ANALYTICS_EVENT = 513;
    static constexpr int MESSAGE_LANGUAGE_CHANGED = 569;

    // --- Play state ---------------------------------------------------------

    static std::string currentLevelPackName;
    // Position of the pack among its storyline's level packs; -1 for none and
    // for the secret pack.
    static int currentLevelPackIndex;
    static std::string currentLevelPackFacebookName;
    static std::string currentLevelName;
    // Position of the level in its pack; -1 in the secret pack.
    static int currentLevelIndex;
    // 1000 until a level was started.
    static int currentStoryline;
    static bool currentLevelIsBonus;
    static bool currentLevelIsSecret;
    static std::string promotionSuffix;
    static std::vector<std::string> mLevelList;
    static std::string ContentBasePath;
    static std::string UserStoreBasePath;
    static bool musicOn;
    static bool soundOn;
    static bool voiceOn;
    static bool subtitlesOn;
    static bool showFingerTexture;
    static bool didExplode;
    static bool game2collectible;
    static bool checkForOrvexVO;
    static int systemLanguage;
    static int isTakingScreenShot;
    static bool isReloadingFonts;
    static int CurrentDeviceOrientation;
    static int TargetFramerate;
    static bool AllowDeviceRotation;

    // The offered languages in cycling order; the closing English makes the
    // cycle wrap.
    static constexpr int LANGUAGE_COUNT = 13;
    static const Kestovar::Language mLanguageList[LANGUAGE_COUNT];

    // --- Reads ----------------------------------------------------------------

    // Settings are read when asked for: nothing to load or to mark.
    static void loadSettings();
    static void levelStarted();
    // Pack + "DASH" + level, both 1-based; the trimmed "BONUS_LEVEL_ABR" in
    // place of the pack for a bonus level, "LEVEL" and a blank in front with
    // the level word. Empty when either index is -1.
    static std::string levelShorthand(int packIndex, int levelIndex, int unused, bool isBonus, bool withLevelWord);
    // The name the current level is shown under: the text of its name, or,
    // for a level played outside the packs, its file's name.
    static std::string currentLevelTitle();
    // Describes the level of a file. A file without a row leaves every
    // output untouched; a pack without a row leaves the pack index, level
    // name, level index and storyline untouched.
    static void packAndLevelInfoFromLevelFilename(const std::string& levelFile, std::string& packName, int& packIndex,
                                                  std::string& packSocialId, std::string& levelName, int& levelIndex,
                                                  int& storyline, bool& isBonus, bool& isSecret, bool& unlocked);
    // "BAD INDEX!" for an index outside the packs with ID >= 0.
    static std::string getChapterTitle(int packIndex);
    // Localised title and subtitle; empty without the pack's row.
    static std::string getChapterTitle(const std::string& packName);
    // Type x 3 + (position among its type mod 3); -1 for none.
    static int getCollectibleTextureIndex(const std::string& baseName);
    // The next level's file of the current pack; unchanged when there is
    // none that may follow, empty after the last level.
    static void getNextLevelPath(std::string& levelFile);
    static bool nextLevelUnlockable();
    static bool onLastLevelInPack();
    static int getStarCount(ZC::StorylineType storyline);
    static int getTotalStarCount(ZC::StorylineType storyline);
    static int getTotalLevelCount(ZC::StorylineType storyline, bool unused);
    static int getStarCountForChapter(const std::string& packName);
    static int getTotalStarCountForChapter(const std::string& packName);
    static int getLevelCountForChapter(const std::string& packName);
    static bool getCloudSyncSetting();
    static bool hasPromptedForCloudSync();
    // -1 without the row.
    static int getAllowFacebookPublishing();
    static bool languageIsSupported(const Kestovar::Language& language);
    // Supported, and carried by the text tables read so far.
    static bool languageIsOffered(Kestovar::Language language);
    static std::string appendPromotion(const std::string& name);

    // --- Play entry, writes and scores -------------------------------------------

    // Makes the pack current; a pack never played starts its first level
    // (went = false), otherwise, and for pack -1, the level select opens.
    static void goPlayPack(const std::string& packName, int packIndex, bool& wentToLevelSelect);
    // Starts a level; a locked level without force goes back to the world
    // select instead.
    static void goPlayLevel(const std::string& levelFile, bool force, int unused);
    // Opens the level after the current one; false when nothing was opened
    // (bonus level, last level, a dated level next).
    static bool unlockNextLevel();
    // {time bonus, star score, overflow score, total}.
    static std::vector<int> calculateScores(int playTime, int parTime, int stars, int overflow);
    // The setters make their row when the database lacks it.
    static void setCloudSyncSetting(bool enabled);
    static void setPromptedForCloudSync(bool prompted);
    static void setAllowFacebookPublishing(int value);
    // The next language of the list that the text tables carry (the one
    // after the current one's first entry), message 569, and the stored
    // choice.
    static void nextLanguage();
    static void setLanguageInDB();

    // --- Fonts and fluid textures -------------------------------------------------

    // Registers "normal" and "outlined" for the current language (from
    // "/Zorrit/Fonts/") with their icon glyphs, and has the notification
    // overlay follow them. Nothing happens while the loaded "normal" font
    // already is the language's face.
    static void reloadGameFonts();
    // Gives every fluid the colour and alpha pictures
    // ("/Zorrit/Textures/water_color.png", "water_alpha.png").
    static void loadFluidTextures();
    // Reads the two pictures' pixels again; the fluids keep the same textures.
    static void reloadFluidTextures();
};

} // namespace Zorrit
