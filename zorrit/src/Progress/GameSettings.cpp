/*
 * Defines the static play state shared by the other GameSettings sources, together with the
 * language list and the membership tests on it. The starting values stand for a game in which
 * nothing was chosen yet: empty names and pack index -1. Starting a pack or a level overwrites
 * them, and the lookups of the title, the next level and the last level read them back, so those
 * answers follow whatever was started last.
 */
#include "Progress/GameSettings.h"

#include "GameKit/Languages.h"

namespace Zorrit
{

using namespace Kestovar;

std::string GameSettings::currentLevelPackName;
int GameSettings::currentLevelPackIndex = -1;
std::string GameSettings::currentLevelPackFacebookName;
std::string GameSettings::currentLevelName;
int GameSettings::currentLevelIndex = 0;
int GameSettings::currentStoryline = ZC::STORYLINE_ZORRIT;
bool GameSettings::currentLevelIsBonus = false;
bool GameSettings::currentLevelIsSecret = false;
std::string GameSettings::promotionSuffix;
std::vector<std::string> GameSettings::mLevelList;
std::string GameSettings::ContentBasePath;
std::string GameSettings::UserStoreBasePath;
bool GameSettings::musicOn = true;
bool GameSettings::soundOn = true;
bool GameSettings::voiceOn = true;
bool GameSettings::subtitlesOn = true;
bool GameSettings::showFingerTexture = true;
bool GameSettings::didExplode = false;
bool GameSettings::game2collectible = false;
bool GameSettings::checkForOrvexVO = false;
int GameSettings::systemLanguage = 0;
int GameSettings::isTakingScreenShot = 0;
bool GameSettings::isReloadingFonts = false;
int GameSettings::CurrentDeviceOrientation = 2;
int GameSettings::TargetFramerate = 1;
bool GameSettings::AllowDeviceRotation = true;

// English stands first and last: a search from the front stops at entry 0, and entry 11 is
// followed by English again. A new language belongs before the closing entry, and LANGUAGE_COUNT
// has to grow with it.
const Language GameSettings::mLanguageList[LANGUAGE_COUNT] = {ENGLISH_NTSC,
                                                              FRENCH_NTSC,
                                                              ITALIAN,
                                                              GERMAN,
                                                              DUTCH,
                                                              SPANISH_NTSC,
                                                              CASTILIANSPANISH,
                                                              KOREAN,
                                                              CHINESE_SIMPLIFIED,
                                                              CHINESE_TRADITIONAL,
                                                              RUSSIAN,
                                                              PORTUGUESE_BRAZILIAN,
                                                              ENGLISH_NTSC};

void GameSettings::loadSettings() {}

void GameSettings::levelStarted() {}

bool GameSettings::languageIsSupported(const Language& language)
{
    // Entries are compared exactly, so a regional variant counts only when it is listed itself.
    for (Language offered : mLanguageList)
    {
        if (offered == language)
        {
            return true;
        }
    }
    return false;
}

bool GameSettings::languageIsOffered(Language language)
{
    return GameKit::languageOffered(mLanguageList, LANGUAGE_COUNT, language);
}

std::string GameSettings::appendPromotion(const std::string& name)
{
    // The suffix \"x\" turns \"pack\" into \"pack_x\"; without a suffix no underscore is added.
    return promotionSuffix.empty() ? name : name + "_" + promotionSuffix;
}

} // namespace Zorrit
