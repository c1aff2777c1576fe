/*
 * Defines the storage behind the shared play state and its values at program start: no level
 * named, pack index -1, level index 0.
 */
#include "GameSettings.h"

namespace Ondrel
{

OndrelConstants::StorylineType GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
std::string GameSettings::currentLevelPackName;
int GameSettings::currentLevelPackIndex = -1;
std::string GameSettings::currentLevelName;
int GameSettings::currentLevelIndex = 0;
bool GameSettings::currentLevelIsBonus = false;
bool GameSettings::currentLevelIsSecret = false;
bool GameSettings::greyscaleMode = false;
int GameSettings::TargetFramerate = 1;

} // namespace Ondrel
