/*
 * Gives the shared play state and switches their starting values, so that code running before the
 * first level finds no pack and no challenge in play. Later the moves between screens overwrite
 * them: goPlayLevel fills pack, level and flags together from the database, and playOutsidePacks
 * resets most of them. Labels, the next-level step and the challenge texts then read the same
 * fields, which describe a level only as a group, so a change to one must keep the others in step.
 */
#include "Progress/GameSettings.h"

namespace Ondrel
{

using Kestovar::Language;

GameSettings::StorylineType GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
GameSettings::StorylineType GameSettings::lastStoryline = OndrelConstants::ST_TOBBEL;
std::string GameSettings::currentLevelPackName;
// levelShorthand returns an empty label for -1, so no pack number is shown before a pack is
// chosen.
int GameSettings::currentLevelPackIndex = -1;
std::string GameSettings::currentLevelPackFacebookName;
std::string GameSettings::selectedLevelPackName;
std::string GameSettings::currentLevelName;
int GameSettings::currentLevelIndex = 0;
bool GameSettings::currentLevelIsBonus = false;
bool GameSettings::currentLevelIsSecret = false;
bool GameSettings::currentLevelIsMyst = false;
// A negative value means no challenge was asked for, and goPlayLevel then looks for one the level
// offers.
int GameSettings::currentLevelChallengeID = -1;
int GameSettings::lastChallengeAttempt = -1;
bool GameSettings::platinumDuckEngaged = false;
// While this is empty, getNextLevelPath logs an error and leaves both its path and the cursor
// alone.
std::vector<std::string> GameSettings::mLevelList;

bool GameSettings::musicOn = true;
bool GameSettings::soundOn = true;
bool GameSettings::mAllowNotifications = true;
int GameSettings::CurrentDeviceOrientation = 2;
int GameSettings::AllowDeviceRotation = 1;
int GameSettings::TargetFramerate = 1;
std::string GameSettings::ContentBasePath;
std::string GameSettings::UserStoreBasePath;
Language GameSettings::systemLanguage = Kestovar::ENGLISH_NTSC;
std::string GameSettings::promotionSuffix;
std::string GameSettings::themeSuffix;
std::string GameSettings::duckSuffix;
bool GameSettings::greyscaleMode = false;
int GameSettings::duckLockMode = 0;
bool GameSettings::marketingMode = false;
std::string GameSettings::jumpLevel;
bool GameSettings::developerButtons = false;
bool GameSettings::mBirthdayLevelPlayed = false;

// The array size comes from LANGUAGE_COUNT, not from this list. Too many entries fail to compile,
// but too few compile quietly and leave zero-valued languages at the end, so change both together.
const Language GameSettings::mLanguageList[GameSettings::LANGUAGE_COUNT] = {Kestovar::ENGLISH_NTSC,
                                                                            Kestovar::FRENCH_NTSC,
                                                                            Kestovar::ITALIAN,
                                                                            Kestovar::GERMAN,
                                                                            Kestovar::DUTCH,
                                                                            Kestovar::SPANISH_NTSC,
                                                                            Kestovar::CASTILIANSPANISH,
                                                                            Kestovar::KOREAN,
                                                                            Kestovar::CHINESE_SIMPLIFIED,
                                                                            Kestovar::CHINESE_TRADITIONAL,
                                                                            Kestovar::RUSSIAN,
                                                                            Kestovar::PORTUGUESE_BRAZILIAN};

void GameSettings::loadSettings() {}

void GameSettings::levelStarted() {}

} // namespace Ondrel
