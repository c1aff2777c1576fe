#pragma once

// For tests of what earns an achievement: a listener that keeps the
// achievements reported as the platform shell hears them, and a player
// database of the test's own holding the Achievements table, opened as the
// main game's database with its achievements loaded.

#include "Database/DatabaseManager.h"
#include "Messages/MessageReceiver.h"
#include "support/engine/TempDatabase.h"

#include <string>
#include <vector>

namespace Kestovar::Testing
{

// Listens like the platform shell and keeps the achievements reported.
class AchievementListener : public Kestovar::MessageReceiver
{
public:
    AchievementListener() : MessageReceiver(63) {}
    bool messageRx(const Kestovar::Message& message) override;

    std::vector<std::string> reported;
};

// The Achievements table of a player database.
extern const char* const kAchievementsTable;

// A row of that table: the achievement `id`, shown, worth 10 points, not yet
// begun, in sorting group `group`.
std::string achievementRow(const std::string& id, int group = 1);

// Mixed into a fixture beside its own test base: the test's own player
// database made by `sql`; openAchievements() in SetUp opens it as the main
// game's database and loads its achievements, closeAchievements() in
// TearDown resets their progress and closes it.
class AchievementDatabase
{
protected:
    explicit AchievementDatabase(const std::string& sql) : mDb(sql) {}

    // False when the file does not open.
    bool openAchievements();
    void closeAchievements();

    static constexpr int kKey = Kestovar::DatabaseManager::MAIN_GAME_DATABASE_KEY;
    TempDatabase mDb;
};

} // namespace Kestovar::Testing
