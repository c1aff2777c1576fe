// Single rows of Settings and PlayerData, and the language cycle.

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"

#include "GameKit/Languages.h"
#include "GameKit/PlayerRows.h"

#include "Messages/BroadcastManager.h"
#include "Text/TextManager.h"

namespace Ondrel
{

using Kestovar::Language;
using Kestovar::SQLParams;
using Kestovar::TextManager;

namespace
{

// The Value of a Settings row; false without the row.
bool readSetting(const char* name, int& value)
{
    return PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name=?", {name}, value);
}

void writeSetting(const char* name, int value)
{
    PlayerDatabase::execute("UPDATE Settings SET Value=? WHERE Name=?", {value, name});
}

// The EventValue of a PlayerData row; false without the row.
using PlayerDatabase::readEvent;

void writeEvent(const char* name, int value)
{
    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=? WHERE EventName=?", {value, name});
}

bool readEventFlag(const char* name)
{
    int value = 0;
    return readEvent(name, value) && value != 0;
}

} // namespace

bool GameSettings::getCloudSyncSetting()
{
    int value = 0;
    return readSetting("CloudSync", value) && value != 0;
}

void GameSettings::setCloudSyncSetting(bool enabled)
{
    // A database made before the row existed gets it, so that the player's
    // answer is kept.
    GameKit::PlayerRows::writeSetting(PlayerDatabase::KEY, "CloudSync", enabled ? 1 : 0);
}

bool GameSettings::hasPromptedForCloudSync()
{
    return readEventFlag("CloudSyncPrompted");
}

void GameSettings::setPromptedForCloudSync(bool prompted)
{
    writeEvent("CloudSyncPrompted", prompted ? 1 : 0);
}

void GameSettings::nextLanguage()
{
    // A language the texts do not carry would show English under its name.
    const Language next = GameKit::nextOfferedLanguage(mLanguageList, LANGUAGE_COUNT, TextManager::mCurrentLanguage);
    TextManager::mCurrentLanguage = next;

    Kestovar::Message reload(MESSAGE_CATEGORY, MESSAGE_RELOAD_LOCALISATION);
    Kestovar::BroadcastManager::getInstancePtr()->messageTx(reload);

    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=0, EventStringValue=? WHERE EventName=?",
                            {TextManager::languageToString(next), "PreferredLanguage"});
}

bool GameSettings::languageIsOffered(Language language)
{
    return GameKit::languageOffered(mLanguageList, LANGUAGE_COUNT, language);
}

bool GameSettings::languageIsSupported(Language& language)
{
    for (Language offered : mLanguageList)
    {
        if (offered == language)
        {
            return true;
        }
    }
    return false;
}

int GameSettings::getAllowFacebookPublishing()
{
    int value = -1;
    readSetting("AllowFacebookPublishing", value);
    return value;
}

void GameSettings::setAllowFacebookPublishing(int value)
{
    writeSetting("AllowFacebookPublishing", value);
}

bool GameSettings::getFacebookLoggedIn()
{
    return readEventFlag("FacebookLoggedIn");
}

int GameSettings::getConsecutiveDaysPlayed()
{
    // The count kept with DateLastPlayed by the daily check.
    int value = 0;
    readEvent("ConsecutiveDaysPlayed", value);
    return value;
}

int GameSettings::getGUID()
{
    int value = -1;
    readEvent("GUID", value);
    return value;
}

int GameSettings::getUserAge()
{
    int value = -1;
    readEvent("PlayerAge", value);
    return value;
}

void GameSettings::setUserAge(int age)
{
    // A database without the row gets it: otherwise the age would never be
    // kept and the age gate would come back on every start.
    GameKit::PlayerRows::writeEvent(PlayerDatabase::KEY, "PlayerAge", age);
}

bool GameSettings::isUserAtLeast13()
{
    return getUserAge() > 12;
}

} // namespace Ondrel
