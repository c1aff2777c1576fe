// A small program that the progress tests run as a child process.
//
//   progress_helper device DB STORE_FOLDER UNTIL_SQL SECONDS
//     One installation of the game: opens DB as its player database with
//     cloud sync on, sends its progress to the cloud store in STORE_FOLDER,
//     then polls the store every few milliseconds, merging what other
//     installations write, until UNTIL_SQL (a query on its own database)
//     answers 1 and nothing has changed for a moment, or SECONDS pass.
//     Prints the six cloud texts it ends with, one per line. Exit status 0
//     when UNTIL_SQL was met, 3 on timeout.
//
//   progress_helper writer DB
//     Writes progress in a loop: merge number i raises every level's finish
//     count and best score to i, as one transaction; after each merge has
//     returned (and so is committed) it prints i on its own line. Runs until
//     killed.

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDatabase.h"

#include "Achievements/AchievementManager.h"
#include "CloudKeyValueStore.h"
#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Ondrel;
using Kestovar::DatabaseManager;

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: progress_helper device DB STORE_FOLDER UNTIL_SQL SECONDS\n"
                         "       progress_helper writer DB\n");
    return 2;
}

bool open(const char* path)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    if (!DatabaseManager::openDatabase(path, PlayerDatabase::KEY))
    {
        std::fprintf(stderr, "progress_helper: cannot open %s\n", path);
        return false;
    }
    Kestovar::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    return true;
}

int device(const char* db, const char* folder, const std::string& untilSql, double seconds)
{
    if (!open(db))
    {
        return 1;
    }
    Kestovar::Host::CloudKeyValueStore store(folder);
    CloudProgressSync sync(&store);
    GameSettings::setCloudSyncSetting(true);
    sync.mGameHasLoaded = true;
    sync.initLocalPlayerData();
    sync.getRemotePlayerData();
    sync.updateLocalPlayerDataAndSendToCloud();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point lastChange = Clock::now();
    std::string lastTexts;
    int status = 3;
    while (Clock::now() < end)
    {
        sync.poll();
        std::string texts;
        for (const char* key : CloudProgressSync::KEYS)
        {
            std::string value;
            store.getString(key, value);
            texts += value + "\n";
        }
        if (texts != lastTexts)
        {
            lastTexts = texts;
            lastChange = Clock::now();
        }
        int met = 0;
        // Met, and the store quiet for a while: the other side is done too.
        if (PlayerDatabase::firstInt(untilSql, {}, met) && met == 1 &&
            Clock::now() - lastChange > std::chrono::milliseconds(400))
        {
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fputs(lastTexts.c_str(), stdout);
    DatabaseManager::closeDatabase(PlayerDatabase::KEY);
    return status;
}

int writer(const char* db)
{
    if (!open(db))
    {
        return 1;
    }
    std::vector<std::string> names;
    {
        auto it = PlayerDatabase::rows("SELECT Name, PackName FROM LevelInfo WHERE Name!='LN_LOADING_SCREEN'", {});
        while (it.next())
        {
            names.push_back(PlayerDataSerializer::levelAndStorylineToKey(
                it.getStringAtIndex(0), PlayerDataSerializer::getStorylineForPack(it.getStringAtIndex(1))));
        }
    }
    for (long i = 1;; ++i)
    {
        std::string levels;
        for (const std::string& key : names)
        {
            levels += key + ":0,u," + std::to_string(i) + "," + std::to_string(i) + ",-1;";
        }
        PlayerDataSerializer::mergeRemoteInfo("", levels, "", "", "", "");
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "device" && argc == 6)
    {
        return device(argv[2], argv[3], argv[4], std::atof(argv[5]));
    }
    if (mode == "writer" && argc == 3)
    {
        return writer(argv[2]);
    }
    return usage();
}
