#pragma once

// The sibling game's player database ("zorrit-Lite.db", database key 1000)
// and the main game's database (key 0), whose Settings rows both games
// share. Table names for the SQL the progress store writes; the column names
// are ZC's lists. Every value from outside travels as a bound parameter.

#include "Database/DatabaseManager.h"

namespace Zorrit::SiblingDatabase
{

constexpr int KEY = Kestovar::DatabaseManager::SIBLING_GAME_DATABASE_KEY;
constexpr int SHARED_SETTINGS_KEY = Kestovar::DatabaseManager::MAIN_GAME_DATABASE_KEY;

inline constexpr const char* SETTINGS = "Settings";
inline constexpr const char* PLAYER_DATA = "PlayerData";
inline constexpr const char* LEVEL_INFO = "LevelInfo";
inline constexpr const char* LEVEL_PACK_INFO = "LevelPackInfo";
inline constexpr const char* COLLECTIBLE_INFO = "CollectibleInfo";
inline constexpr const char* ACHIEVEMENTS = "Achievements";
inline constexpr const char* HUB_INFO = "HubInfo";

} // namespace Zorrit::SiblingDatabase
