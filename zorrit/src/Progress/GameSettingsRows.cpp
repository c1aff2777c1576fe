// The shared Settings rows (the main game's database), the sibling game's
// PlayerData rows and the language cycle.

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"

#include "GameKit/Languages.h"
#include "GameKit/PlayerRows.h"

#include "Messages/BroadcastManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;
using SiblingDatabase::KEY;
using SiblingDatabase::SHARED_SETTINGS_KEY;

// The result is true only when firstInt reports a value and that value is not 0, so a setting with
// no stored value reads as off.
bool GameSettings::getCloudSyncSetting()
{
    int value = 0;
    return Rows::firstInt(SHARED_SETTINGS_KEY, "SELECT Value FROM Settings WHERE Name=?", {"CloudSync"}, value) &&
           value != 0;
}

// Stores 1 or 0, the form getCloudSyncSetting tests, in the database that holds the shared
// settings.
void GameSettings::setCloudSyncSetting(bool enabled)
{
    Rows::writeSetting(SHARED_SETTINGS_KEY, "CloudSync", enabled ? 1 : 0);
}

int GameSettings::getAllowFacebookPublishing()
{
    // Stays the result unless firstInt stores a value, so a caller can tell a setting never
    // written (-1) from a stored 0.
    int value = -1;
    Rows::firstInt(SHARED_SETTINGS_KEY, "SELECT Value FROM Settings WHERE Name=?", {"AllowFacebookPublishing"}, value);
    return value;
}

void GameSettings::setAllowFacebookPublishing(int value)
{
    Rows::writeSetting(SHARED_SETTINGS_KEY, "AllowFacebookPublishing", value);
}

// Kept under KEY in PlayerData, apart from the shared CloudSync setting itself.
bool GameSettings::hasPromptedForCloudSync()
{
    int value = 0;
    return Rows::firstInt(KEY, "SELECT EventValue FROM PlayerData WHERE EventName=?", {"CloudSyncPrompted"}, value) &&
           value != 0;
}

void GameSettings::setPromptedForCloudSync(bool prompted)
{
    Rows::writeEvent(KEY, "CloudSyncPrompted", prompted ? 1 : 0);
}

void GameSettings::nextLanguage()
{
    // Only languages the texts carry: any other would show every label as
    // its key.
    const Language next = GameKit::nextOfferedLanguage(mLanguageList, LANGUAGE_COUNT, TextManager::mCurrentLanguage);
    // Must come before the message and the save: setLanguageInDB reads mCurrentLanguage, and so
    // may whoever receives the message.
    TextManager::mCurrentLanguage = next;
    Logger::printf("Zorrit", Logger::Info, "[GameSettings] Country Code:%s\n",
                   TextManager::getISOCodeForLanguage(next).c_str());

    Message changed(MESSAGE_CATEGORY, MESSAGE_LANGUAGE_CHANGED);
    BroadcastManager::getInstancePtr()->messageTx(changed);

    setLanguageInDB();
}

void GameSettings::setLanguageInDB()
{
    // The language is stored as text, so the row does not depend on the numeric order of the
    // Language values; the number argument is just 0.
    Rows::writeEvent(KEY, "PreferredLanguage", 0, TextManager::languageToString(TextManager::mCurrentLanguage));
}

} // namespace Zorrit
