#pragma once

// The main game's player database ("ondrel-Lite.db", database key 0): the
// names shared by every part of the game that reads or writes it, and the
// small helpers the progress store builds on. The tables themselves are made
// from db/ondrel/ at build time.
//
// SQL is written in code from these names; every value from outside
// (content, the cloud, the player) travels as a bound parameter.

#include "GameKit/LevelInfoColumns.h"
#include "GameKit/PlayerRows.h"

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "World/GameConstants.h"

#include <iterator>
#include <string>

namespace Ondrel
{

namespace PlayerDatabase
{

// The main game's database key in the engine's database layer.
constexpr int KEY = Kestovar::DatabaseManager::MAIN_GAME_DATABASE_KEY;

// Table names.
inline constexpr const char* SETTINGS = "Settings";
inline constexpr const char* PLAYER_DATA = "PlayerData";
inline constexpr const char* LEVEL_INFO = "LevelInfo";
inline constexpr const char* LEVEL_PACK_INFO = "LevelPackInfo";
inline constexpr const char* COLLECTIBLE_INFO = "CollectibleInfo";
inline constexpr const char* FOOD_INFO = "FoodInfo";
inline constexpr const char* ACHIEVEMENTS = "Achievements";
inline constexpr const char* VEXLEY_CHALLENGE_INFO = "VexleyChallengeInfo";
inline constexpr const char* MYSTERY_CHALLENGE_INFO = "MysteryChallengeInfo";
inline constexpr const char* HUB_INFO = "HubInfo";

// The number of rows the last finished INSERT, UPDATE or DELETE on the
// database changed; 0 when the database is not open.
int changedRows();

// The rows of one query on the main game's database.
inline Kestovar::DatabaseIterator rows(const std::string& sql, const Kestovar::SQLParams& params)
{
    return Kestovar::DatabaseIterator(KEY, sql, params);
}

// Column 0 of the first row of a query; false (value untouched) without a
// row.
bool firstInt(const std::string& sql, const Kestovar::SQLParams& params, int& value);
bool firstText(const std::string& sql, const Kestovar::SQLParams& params, std::string& value);
// Whether the query returns a row.
bool hasRow(const std::string& sql, const Kestovar::SQLParams& params);
// Runs one statement that returns no rows; true when it ran.
bool execute(const std::string& sql, const Kestovar::SQLParams& params = Kestovar::SQLParams());

// EventValue of the PlayerData row `name`; false (value untouched) without
// the row.
inline bool readEvent(const std::string& name, int& value)
{
    return GameKit::PlayerRows::readEvent(KEY, name, value);
}

// The writes of one progress change, together or not at all (see
// GameKit::PlayerRows::Transaction), on the main game's database.
class Transaction : public GameKit::PlayerRows::Transaction
{
public:
    Transaction() : GameKit::PlayerRows::Transaction(KEY) {}
};

// Column names joined with ",", for a select list.
template <size_t N>
std::string joinColumns(const char* const (&columns)[N])
{
    std::string joined;
    for (size_t i = 0; i < N; ++i)
    {
        if (i)
        {
            joined += ",";
        }
        joined += columns[i];
    }
    return joined;
}

} // namespace PlayerDatabase

// The shared column lists, in the tables' column order.
inline constexpr const char* const (&LEVEL_INFO_COLUMNS)[std::size(GameKit::LEVEL_INFO_COLUMNS)] =
    GameKit::LEVEL_INFO_COLUMNS;
inline constexpr const char* LEVEL_PACK_INFO_COLUMNS[] = {"ID",
                                                          "PackName",
                                                          "Unlocked",
                                                          "HasPlayed",
                                                          "StarsRequired",
                                                          "TileTexture",
                                                          "LightingColor",
                                                          "CurtainTexture",
                                                          "LockColor",
                                                          "HasAlerted",
                                                          "PackType",
                                                          "Hidden",
                                                          "PackIcon",
                                                          "StartDate",
                                                          "EndDate",
                                                          "Storyline",
                                                          "DuckTextureSuffix",
                                                          "FB_AlbumName",
                                                          "DisplayPackName",
                                                          "GrayType"};
inline constexpr const char* SETTINGS_COLUMNS[] = {"Name", "Value"};
inline constexpr const char* COLLECTIBLE_INFO_COLUMNS[] = {"ID", "Unlocked", "Basename", "HasViewed"};
inline constexpr const char* ACHIEVEMENTS_COLUMNS[] = {"rowid", "ID", "PercentComplete"};
inline constexpr const char* VEXLEY_CHALLENGE_INFO_COLUMNS[] = {
    "ID", "Completed", "LevelName", "LevelRequirements", "TimesPlayed", "TimesCompleted", "Desc"};
inline constexpr const char* MYSTERY_CHALLENGE_INFO_COLUMNS[] = {"ID", "LevelName", "Desc"};
// The first entry is the table's own name; the columns follow.
inline constexpr const char* PLAYER_DATA_COLUMNS[] = {"PlayerData", "ID", "EventName", "EventValue",
                                                      "EventStringValue"};
// Row keys (EventName values) of PlayerData.
inline constexpr const char* PLAYER_DATA_EVENTS[] = {"PoisonWaterLosses",       "RubberDuckiesKilled",
                                                     "FirstCollectibleSighted", "LastHourCount",
                                                     "TobbelTouched",           "CloudSyncPrompted",
                                                     "PreferredLanguage",       "CheckVexleyLevelsForFood",
                                                     "NewVexleyContent",        "DateLastPlayed",
                                                     "ConsecutiveDaysPlayed",   "GUID",
                                                     "FacebookLoggedIn",        "PlayerAge"};
inline constexpr const char* FOOD_INFO_COLUMNS[] = {"ID",        "Basename", "ObjectName",
                                                    "GroupName", "Unlocked", "HasViewed"};
inline constexpr const char* HUB_INFO_COLUMNS[] = {
    "ID",        "Storyline", "TitleTexture",  "MainTexture",   "FrameTexture", "TextColor",
    "TextLine1", "TextLine2", "DuckCharacter", "ItemCharacter", "DuckSQL1",     "DuckSQL2",
    "ItemSQL1",  "ItemSQL2",  "TextButton",    "AlertText"};

// The grey texture table: a texture path and the five greyscale values of its
// texture settings, as text. One table for the whole game.
inline constexpr const auto& GREY_TEXTURE_SETTINGS = OndrelConstants::GreyscaleTextureTable;

} // namespace Ondrel
