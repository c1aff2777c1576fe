/*
 * Packs an achievement's identifier, its Game Center ID and its percentage into a message's
 * property list, under fixed keys that receivers use to read them back.
 */
#include "Achievements/Message_AchievementUnlocked.h"

namespace Kestovar
{

const char* const Message_AchievementUnlocked::kPropAchievementIdentifier = "ach_identifier";
const char* const Message_AchievementUnlocked::kPropAchievementGameCenterID = "ach_gamecenterid";
const char* const Message_AchievementUnlocked::kPropAchievementPercent = "ach_percent";

Message_AchievementUnlocked::Message_AchievementUnlocked(const std::string& identifier, const std::string& gameCenterID,
                                                         float percent)
    : Message(kMessageCategory, kMessageId)
{
    mProperties.setValueForKey(kPropAchievementIdentifier, Property(identifier));
    mProperties.setValueForKey(kPropAchievementGameCenterID, Property(gameCenterID));
    // Stored with the float tag, so it has to be read with asFloat(); asInt() would give 0.
    mProperties.setValueForKey(kPropAchievementPercent, Property(percent));
}

Message_AchievementUnlocked::~Message_AchievementUnlocked() {}

} // namespace Kestovar
