#pragma once

// Stand-in for the three play-state values of the progress store that the
// dialogue and the notification overlay read, until the progress store's
// GameSettings is on this branch. Replaced by GameSettings::currentStoryline,
// GameSettings::currentLevelIsMyst and GameSettings::mAllowNotifications.
namespace Ondrel::PlayStateStandIn
{

// The storyline in play (0 first character, 1 second, 2 lost levels, 3 mystery).
extern int currentStoryline;
// The level in play is a mystery-challenge level.
extern bool currentLevelIsMyst;
// Notifications are drawn.
extern bool allowNotifications;

} // namespace Ondrel::PlayStateStandIn
