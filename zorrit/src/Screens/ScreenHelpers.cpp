/*
 * Three helpers that don't depend on each other: a message broadcast, a path cut and an age check.
 */
#include "Screens/ScreenHelpers.h"

#include "Progress/SiblingDatabase.h"
#include "Screens/ZorritPlatformMessages.h"

#include "GameKit/PlayerRows.h"

#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"

namespace Zorrit
{

void sendPlatformMessage(int id, const Kestovar::PropertyList& properties)
{
    Kestovar::Message message(PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    Kestovar::BroadcastManager::getInstancePtr()->messageTx(message);
}

std::string withoutFolders(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // "a/b.png" gives "b.png", and a path that ends in '/' gives an empty string.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool mainGameUserAtLeast13()
{
    // The -1 remains when no row is found, so an unknown age fails the test, as 12 does; 13
    // passes.
    int age = -1;
    GameKit::PlayerRows::firstInt(SiblingDatabase::SHARED_SETTINGS_KEY,
                                  "SELECT EventValue FROM PlayerData WHERE EventName=?", {"PlayerAge"}, age);
    return age > 12;
}

} // namespace Zorrit
