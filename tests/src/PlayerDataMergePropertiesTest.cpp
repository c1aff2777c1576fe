// Properties of the cloud merge that make two installations converge: a
// second identical merge changes nothing and says so, two records merge to
// the same result in either order, and no merge ever lowers a value, in the
// maps or in the database. Checked on a table of cases and on generated ones.

#include "CloudRecordTexts.h"
#include "ProgressFixture.h"

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDatabase.h"

#include "Achievements/AchievementManager.h"
#include "CloudKeyValueStore.h"
#include "Database/DatabaseManager.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

using S = PlayerDataSerializer;

// The progress columns of every table, to compare databases.
std::string progressOf(const FixtureDatabase& db)
{
    // Flattens the rows into one text, so that two databases can be compared with a single string
    // comparison. The fixed row order of the queries makes equal progress give equal text.
    std::string all;
    for (const char* sql : {"SELECT PackName, Unlocked, HasPlayed FROM LevelPackInfo ORDER BY ID",
                            "SELECT Name, PackName, Stars, Unlocked, TimesFinished, BestScore, CollectibleFound"
                            " FROM LevelInfo ORDER BY ID",
                            "SELECT ID, PercentComplete FROM Achievements ORDER BY ID",
                            "SELECT ID, Unlocked, HasViewed FROM CollectibleInfo ORDER BY ID",
                            "SELECT ID, Completed FROM VexleyChallengeInfo ORDER BY ID",
                            "SELECT ID, Unlocked, HasViewed FROM FoodInfo ORDER BY ID"})
    {
        for (const auto& row : db.rows(sql))
        {
            for (const std::string& cell : row)
            {
                // The separator keeps cells apart: without it the cells 1 and 23 would read the
                // same as 12 and 3.
                all += cell + ",";
            }
            all += "\n";
        }
    }
    return all;
}

// The initialisers copy the serializer's static maps at the moment of construction. Where a
// Snapshot is declared therefore decides which state it holds, and moving the declaration past a
// merge would make the comparison pointless.
struct Snapshot
{
    std::map<std::string, S::LevelPackInfo> packs = S::mLevelPackInfo;
    std::map<std::string, S::LevelInfo> levels = S::mLevelInfo;
    std::map<std::string, S::AchievementInfo> achievements = S::mAchievementInfo;
    std::map<unsigned int, S::CollectibleInfo> collectibles = S::mCollectibleInfo;
    std::map<unsigned int, S::VexleyChallengeInfo> challenges = S::mVexleyChallengeInfo;
    std::map<unsigned int, S::CollectibleInfo> food = S::mVexleyFoodInfo;
};

// Every record of `before` is still there and no field went down.
void expectNothingLowered(const Snapshot& before, const std::string& context)
{
    for (const auto& [key, old] : before.packs)
    {
        // Looking up with at() throws if a record has vanished, which fails the test. Records that
        // were added are not looked at.
        const S::LevelPackInfo& now = S::mLevelPackInfo.at(key);
        EXPECT_GE(now.unlocked, old.unlocked) << context << key;
        EXPECT_GE(now.played, old.played) << context << key;
    }
    for (const auto& [key, old] : before.levels)
    {
        const S::LevelInfo& now = S::mLevelInfo.at(key);
        // Fields are compared one by one, because a merged level may take its stars from one
        // record and its score from another.
        EXPECT_GE(now.stars, old.stars) << context << key;
        EXPECT_GE(now.unlocked, old.unlocked) << context << key;
        EXPECT_GE(now.timesFinished, old.timesFinished) << context << key;
        EXPECT_GE(now.bestScore, old.bestScore) << context << key;
        // -1 stands for no collectible found, so a level that had none may gain any id.
        if (old.collectibleFound != -1)
        {
            // A found collectible stays found; of two ids the lower is kept.
            EXPECT_NE(now.collectibleFound, -1) << context << key;
            EXPECT_LE(now.collectibleFound, old.collectibleFound) << context << key;
        }
    }
    for (const auto& [key, old] : before.achievements)
    {
        EXPECT_GE(S::mAchievementInfo.at(key).percent, old.percent) << context << key;
    }
    for (const auto& [key, old] : before.collectibles)
    {
        EXPECT_GE(S::mCollectibleInfo.at(key).unlocked, old.unlocked) << context << key;
        EXPECT_GE(S::mCollectibleInfo.at(key).viewed, old.viewed) << context << key;
    }
    for (const auto& [key, old] : before.challenges)
    {
        EXPECT_GE(S::mVexleyChallengeInfo.at(key).completed, old.completed) << context << key;
    }
    for (const auto& [key, old] : before.food)
    {
        EXPECT_GE(S::mVexleyFoodInfo.at(key).unlocked, old.unlocked) << context << key;
        EXPECT_GE(S::mVexleyFoodInfo.at(key).viewed, old.viewed) << context << key;
    }
}

// The progress rows of the database, as numbers that may only grow.
struct RowProgress
{
    // Cells of all queries in one list. An index means the same cell in two lists only while the
    // tables keep their rows and order.
    std::vector<long long> values;
    // Kept apart because a found id may go down: of two different ids the lower one wins.
    std::vector<long long> collectibles;
};

RowProgress rowProgress(const FixtureDatabase& db)
{
    RowProgress p;
    // The percentage is scaled to thousandths because std::stoll stops at the decimal point: 0.5
    // would be read as 0, but arrives here as 500.
    for (const char* sql : {"SELECT Unlocked, HasPlayed FROM LevelPackInfo ORDER BY ID",
                            "SELECT Stars, Unlocked, TimesFinished, BestScore FROM LevelInfo ORDER BY ID",
                            "SELECT CAST(PercentComplete * 1000 AS INTEGER) FROM Achievements ORDER BY ID",
                            "SELECT Unlocked, HasViewed FROM CollectibleInfo ORDER BY ID",
                            "SELECT Completed FROM VexleyChallengeInfo ORDER BY ID",
                            "SELECT Unlocked, HasViewed FROM FoodInfo ORDER BY ID"})
    {
        for (const auto& row : db.rows(sql))
        {
            for (const std::string& cell : row)
            {
                p.values.push_back(std::stoll(cell));
            }
        }
    }
    for (const auto& row : db.rows("SELECT CollectibleFound FROM LevelInfo ORDER BY ID"))
    {
        p.collectibles.push_back(std::stoll(row[0]));
    }
    return p;
}

void expectRowsNotLowered(const RowProgress& before, const RowProgress& after, const std::string& context)
{
    // Stops before the loops if the number of values differs, because the cells are paired by
    // index.
    ASSERT_EQ(before.values.size(), after.values.size());
    for (size_t i = 0; i < before.values.size(); ++i)
    {
        EXPECT_GE(after.values[i], before.values[i]) << context << " value " << i;
    }
    for (size_t i = 0; i < before.collectibles.size(); ++i)
    {
        if (before.collectibles[i] != -1)
        {
            // Both checks are needed: a find of 4 that turned into -1 would pass the second one,
            // since -1 is below 4.
            EXPECT_NE(after.collectibles[i], -1) << context << " collectible " << i;
            EXPECT_LE(after.collectibles[i], before.collectibles[i]) << context << " collectible " << i;
        }
    }
}

class MergeProperties : public ProgressTest
{
protected:
    // A fresh copy of the fixture with its progress loaded into the maps.
    std::unique_ptr<FixtureDatabase> freshInstallation()
    {
        // Lets go of the base fixture's database before another one is built.
        mDb.reset();
        // The maps are static and would otherwise carry the progress of the previous merge into
        // this installation.
        S::resetAll();
        auto db = std::make_unique<FixtureDatabase>();
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        // Runs once the new database exists and the maps are empty, since it fills them from that
        // database.
        S::initAndMergeLocalInfo();
        // The caller owns the database and must keep it for as long as it merges or queries.
        return db;
    }

    // Merges `first` then `second` into a fresh installation and checks the
    // properties on the way; the resulting texts and rows.
    std::pair<CloudTexts, std::string> mergeBoth(const CloudTexts& first, const CloudTexts& second,
                                                 const std::string& context)
    {
        auto db = freshInstallation();
        const RowProgress rowsBefore = rowProgress(*db);
        // Taken after the local progress was loaded, so the first merge is measured against what
        // the installation already had.
        const Snapshot before;
        first.merge();
        expectNothingLowered(before, context + " first: ");
        const Snapshot afterFirst;
        second.merge();
        expectNothingLowered(afterFirst, context + " second: ");
        // The rows are compared once, across both merges, while the maps are checked after each of
        // them.
        expectRowsNotLowered(rowsBefore, rowProgress(*db), context);

        // The same texts again: nothing new, and it says so.
        const CloudTexts texts = CloudTexts::current();
        const std::string rows = progressOf(*db);
        // merge() returns whether anything changed. Repeating the first text after the second also
        // shows that the second merge took nothing back from the first.
        EXPECT_FALSE(first.merge()) << context;
        EXPECT_FALSE(second.merge()) << context;
        // Maps and rows are compared as well, so that a merge which changes something but returns
        // false is caught.
        EXPECT_EQ(CloudTexts::current(), texts) << context;
        EXPECT_EQ(progressOf(*db), rows) << context;
        return {texts, rows};
    }

    // Runs both orders, each on its own fresh installation, and requires the same texts and the
    // same database rows from them.
    void checkPair(const CloudTexts& a, const CloudTexts& b, const std::string& context)
    {
        const auto ab = mergeBoth(a, b, context + " A then B");
        const auto ba = mergeBoth(b, a, context + " B then A");
        EXPECT_EQ(ab.first, ba.first) << context;
        EXPECT_EQ(ab.second, ba.second) << context;
    }
};

TEST_F(MergeProperties, TableOfRecordPairs)
{
    struct Case
    {
        const char* name;
        // The six texts are packs, levels, achievements, collectibles, challenges and food. A
        // capital letter is a set flag and a small one a cleared flag. A level lists stars,
        // unlocked, times finished, best score and collectible, so "3,u,1,900,-1" is 3 stars,
        // locked, finished once, score 900, nothing found.
        CloudTexts a;
        CloudTexts b;
    } cases[] = {
        {"flags from both sides",
         {"LP_TWO:Up;LP_THREE:uP;", "", "", "0:Uv;", "1:C;", "0:uV;"},
         {"LP_TWO:uP;LP_THREE:Up;", "", "", "0:uV;", "5:C;", "0:Uv;"}},
        {"each side better in one field",
         {"", "LN_MUD_RUN:3,u,1,900,-1;", "ACH_OCD:10;", "", "", ""},
         {"", "LN_MUD_RUN:1,U,7,100,-1;", "ACH_OCD:200;", "", "", ""}},
        {"the same collectible found on both",
         {"", "LN_VOLCANO:1,U,1,10,4;", "", "", "", ""},
         {"", "LN_VOLCANO:2,U,1,5,4;_m_LN_VOLCANO:1,U,1,1,-1;", "", "", "", ""}},
        {"different collectibles found",
         {"", "LN_VOLCANO:1,U,1,10,6;LN_MUD_RUN:1,U,1,1,0;", "", "", "", ""},
         {"", "LN_VOLCANO:2,U,1,5,4;LN_MUD_RUN:1,U,1,1,2;", "", "", "", ""}},
        {"lower than the database",
         {"", "LN_FIRST_DIG:0,u,0,0,-1;", "", "1:uv;", "2:c;", "2:uv;"},
         {"LP_ONE:up;", "LN_TWO_WAYS:1,u,0,0,-1;", "", "", "", ""}},
        {"keys only one side knows",
         {"LP_NEWER:UP;", "LN_NEWER:3,U,1,1,2;", "ACH_NEWER:9;", "40:UV;", "41:C;", ""},
         {"", "_m_LN_NEWER:1,u,0,0,-1;", "", "", "", "42:Uv;"}},
        {"empty against everything",
         {},
         {"LP_TWO:UP;", "LN_STEAM_UP:3,U,9,9999,0;", "ACH_10_DAYS:255;", "2:UV;", "5:C;", "1:UV;"}},
    };
    // For LN_VOLCANO with collectible 6 on one side and 4 on the other, both orders have to end
    // with 4. A rule such as "the last one wins" would fail here.
    for (const Case& c : cases)
    {
        checkPair(c.a, c.b, c.name);
    }
}

// Random records over keys that exist (in every storyline), keys that do
// not, and every value range, with a fixed seed.
class RecordGenerator
{
public:
    // The seed makes a run repeatable, but the standard leaves the algorithm of
    // uniform_int_distribution open, so another standard library may draw other records from the
    // same seed.
    explicit RecordGenerator(unsigned seed) : mRandom(seed) {}

    // The draws come from one sequence: adding a key or changing a range here alters the records
    // that follow it as well.
    CloudTexts texts()
    {
        CloudTexts t;
        t.packs = some({"LP_ONE", "LP_TWO", "LP_THREE", "LP_BONUS", "LP_MYSTERY", "LP_NEWER"},
                       [this] { return flag('U', 'u') + flag('P', 'p'); });
        // This lambda takes the key, unlike the others; some() accepts both shapes.
        t.levels = some({"LN_FIRST_DIG", "LN_TWO_WAYS", "LN_VOLCANO", "LN_MUD_RUN", "LN_STEAM_UP", "LN_LAVA_LAKE",
                         "_m_LN_FIRST_DIG", "_m_LN_VOLCANO", "LN_VEX_SNACK", "LN_NEWER"},
                        [this](const std::string& key) { return level(key); });
        t.achievements =
            some({"ACH_10_DAYS", "ACH_OCD", "ACH_WHO", "ACH_NEWER"}, [this] { return std::to_string(pick(0, 255)); });
        t.collectibles = some({"0", "1", "2", "3", "7", "9"}, [this] { return flag('U', 'u') + flag('V', 'v'); });
        t.challenges = some({"1", "2", "5", "8"}, [this] { return flag('C', 'c'); });
        t.food = some({"0", "1", "2", "4"}, [this] { return flag('U', 'u') + flag('V', 'v'); });
        return t;
    }

private:
    // Both ends are included.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
    // Returns a string and not a char, so that two flags joined with + are concatenated instead of
    // added as numbers.
    std::string flag(char set, char clear) { return std::string(1, pick(0, 1) ? set : clear); }

    // A record names a collectible or none; two records of one level may
    // name different ones (another content version, a damaged record).
    std::string level(const std::string&)
    {
        // One record in three names a collectible from 0 to 8, and the rest have none. With so few
        // ids, two records often disagree about the same level.
        const int collectible = pick(0, 2) == 0 ? pick(0, 8) : -1;
        // One count in four is drawn from a range up to two billion, which still fits a 32-bit
        // int. The others stay small, so that near and far values meet.
        const int finished = pick(0, 3) == 0 ? pick(0, 2000000000) : pick(0, 12);
        return std::to_string(pick(0, 3)) + "," + flag('U', 'u') + "," + std::to_string(finished) + "," +
               std::to_string(pick(0, 20000)) + "," + std::to_string(collectible);
    }

    // Builds "key:value;" for the chosen keys in the order of the list, each at most once. If all
    // are skipped the text is empty, which is a valid record too.
    template <typename Value>
    std::string some(std::initializer_list<const char*> keys, Value value)
    {
        std::string text;
        for (const char* key : keys)
        {
            // Leaves out about one key in three, so that many keys are known to one side only.
            if (pick(0, 2) == 0)
            {
                continue;
            }
            // This has to be decided at compile time: a lambda without parameters cannot be called
            // with the key, so the branch not taken would not compile.
            if constexpr (std::is_invocable_v<Value, const std::string&>)
            {
                text += std::string(key) + ":" + value(key) + ";";
            }
            else
            {
                text += std::string(key) + ":" + value() + ";";
            }
        }
        return text;
    }

    std::mt19937 mRandom;
};

TEST_F(MergeProperties, GeneratedRecordPairs)
{
    RecordGenerator generate(20240611);
    for (int i = 0; i < 40; ++i)
    {
        const CloudTexts a = generate.texts();
        const CloudTexts b = generate.texts();
        checkPair(a, b, "pair " + std::to_string(i));
        // Stops at the first pair that fails and prints both records, which is enough to repeat
        // the case in the table above.
        if (HasFailure())
        {
            ADD_FAILURE() << "A " << a << "\nB " << b;
            return;
        }
    }
}

// Two installations share one cloud folder, each with its own database and
// maps; the process holds one of them at a time (switching keeps the maps
// aside and opens the other's database under the key). Each starts from
// random progress, conflicting collectibles included, and sends it; then
// they take turns noticing the other's writes.
class TwoDevices : public ProgressTest
{
protected:
    // The sync holds a raw pointer to the store. Members are destroyed in reverse order, so the
    // sync has to stay declared after the store.
    struct Device
    {
        std::unique_ptr<Kestovar::Testing::TempDatabase> db;
        Snapshot maps;
        std::unique_ptr<Kestovar::Host::CloudKeyValueStore> store;
        std::unique_ptr<CloudProgressSync> sync;
    };

    void SetUp() override
    {
        ProgressTest::SetUp();
        // Frees the base fixture's database, as the devices open their own under the key.
        mDb.reset();
    }

    void TearDown() override
    {
        // leave() does not close anything, so the database of the device that ran last is still
        // open under the key at this point.
        DatabaseManager::closeDatabase(PlayerDatabase::KEY);
        ProgressTest::TearDown();
    }

    // Makes the device the current one: its database under the key and its maps in the static
    // ones. The maps are replaced whole, so the previous device must have been through leave() or
    // its changes are lost.
    static void become(Device& device)
    {
        DatabaseManager::closeDatabase(PlayerDatabase::KEY);
        ASSERT_TRUE(DatabaseManager::openDatabase(device.db->path(), PlayerDatabase::KEY));
        S::mLevelPackInfo = device.maps.packs;
        S::mLevelInfo = device.maps.levels;
        S::mAchievementInfo = device.maps.achievements;
        S::mCollectibleInfo = device.maps.collectibles;
        S::mVexleyChallengeInfo = device.maps.challenges;
        S::mVexleyFoodInfo = device.maps.food;
    }

    // Saves the static maps into the device. Its database stays open until the next become()
    // closes it.
    static void leave(Device& device) { device.maps = Snapshot(); }

    // Sets the device up from the fixture database, adds its random progress, sends that to the
    // cloud and puts the device aside again.
    static void start(Device& device, const std::string& cloud, const CloudTexts& progress)
    {
        device.db = std::make_unique<Kestovar::Testing::TempDatabase>();
        std::filesystem::copy_file(ONDREL_FIXTURE_DB, device.db->path(),
                                   std::filesystem::copy_options::overwrite_existing);
        S::resetAll();
        // Device's default Snapshot was taken when the device was declared and may hold maps from
        // an earlier trial. It is replaced with the empty maps before become() loads it.
        device.maps = Snapshot();
        become(device);
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        S::initAndMergeLocalInfo();
        // Merged before the sync sends, so that the random progress is part of what reaches the
        // cloud.
        progress.merge();
        GameSettings::setCloudSyncSetting(true);
        // Each device has its own store object on the same path, so the two exchange data through
        // the folder and not through memory.
        device.store = std::make_unique<Kestovar::Host::CloudKeyValueStore>(cloud);
        device.sync = std::make_unique<CloudProgressSync>(device.store.get());
        // Set by hand, because no game runs in this test to report that it has loaded.
        device.sync->mGameHasLoaded = true;
        device.sync->initLocalPlayerData();
        device.sync->sendPlayerDataToCloud();
        leave(device);
    }

    // The device notices what the other wrote, merges and writes back what
    // the cloud lacks; no value of its own goes down.
    static void takeTurn(Device& device, const std::string& context)
    {
        become(device);
        // Taken after become(), when the static maps are this device's own. Before it they could
        // still be the other's.
        const Snapshot before;
        device.sync->poll();
        expectNothingLowered(before, context);
        leave(device);
    }

    // CloudTexts::current() reads the static maps, so the given ones are put in place, read, and
    // then replaced by those found on entry. The call leaves the static maps as they were.
    static CloudTexts textsOf(const Snapshot& maps)
    {
        const Snapshot current;
        S::mLevelPackInfo = maps.packs;
        S::mLevelInfo = maps.levels;
        S::mAchievementInfo = maps.achievements;
        S::mCollectibleInfo = maps.collectibles;
        S::mVexleyChallengeInfo = maps.challenges;
        S::mVexleyFoodInfo = maps.food;
        const CloudTexts texts = CloudTexts::current();
        S::mLevelPackInfo = current.packs;
        S::mLevelInfo = current.levels;
        S::mAchievementInfo = current.achievements;
        S::mCollectibleInfo = current.collectibles;
        S::mVexleyChallengeInfo = current.challenges;
        S::mVexleyFoodInfo = current.food;
        return texts;
    }
};

TEST_F(TwoDevices, ConvergeWithinTwoExchangesAndThenWriteNothing)
{
    RecordGenerator generate(20261214);
    // Ends after the first trial with a failure, since the messages of that trial carry both
    // records.
    for (int trial = 0; trial < 12 && !HasFailure(); ++trial)
    {
        const std::string context = "trial " + std::to_string(trial) + ": ";
        // A new folder for each trial, so that its cloud starts without the values of the one
        // before.
        Kestovar::Testing::TempFolder folder;
        const std::string cloud = folder.file("cloud");
        // A third store on the same path, which only looks: it reads the cloud as it is now and
        // notices writes by either device.
        Kestovar::Host::CloudKeyValueStore observer(cloud);
        int writes = 0;
        observer.mChangeCallback = [&](const std::vector<std::string>&) { ++writes; };
        // Polls first, so that the values returned are the latest. That poll is also what runs the
        // change callback, so calling this can raise the writes counter.
        auto stored = [&] {
            observer.poll();
            std::string values[6];
            observer.getString(S::CLOUD_LEVEL_PACK_INFO, values[0]);
            observer.getString(S::CLOUD_LEVEL_INFO, values[1]);
            observer.getString(S::CLOUD_ACHIEVEMENT_INFO, values[2]);
            observer.getString(S::CLOUD_COLLECTIBLE_INFO, values[3]);
            observer.getString(S::CLOUD_VEXLEY_CHALLENGE_INFO, values[4]);
            observer.getString(S::CLOUD_VEXLEY_FOOD_INFO, values[5]);
            return CloudTexts{values[0], values[1], values[2], values[3], values[4], values[5]};
        };

        // Declared after the folder and the observer, so the devices are destroyed before them.
        Device a, b;
        const CloudTexts progressA = generate.texts();
        const CloudTexts progressB = generate.texts();
        start(a, cloud, progressA);
        start(b, cloud, progressB);

        int exchanges = 0;
        // One exchange is a turn of a followed by a turn of b: a takes in what b sent at the
        // start, then b takes in what a wrote back. The loop ends early once both devices match
        // the cloud.
        for (; exchanges < 2; ++exchanges)
        {
            if (textsOf(a.maps) == stored() && textsOf(b.maps) == stored())
            {
                break;
            }
            takeTurn(a, context + "a: ");
            takeTurn(b, context + "b: ");
        }
        // Looked at again after the loop, because it can also end by running out of exchanges.
        EXPECT_EQ(textsOf(a.maps), stored()) << context << "A " << progressA << "\nB " << progressB;
        EXPECT_EQ(textsOf(b.maps), stored()) << context << "A " << progressA << "\nB " << progressB;

        // Converged: another exchange writes nothing.
        stored();
        // The poll just above has used up the changes from the exchanges, so from here the counter
        // covers the next two turns alone.
        writes = 0;
        takeTurn(a, context + "a again: ");
        takeTurn(b, context + "b again: ");
        // Without this poll the observer would not notice anything the two turns wrote, and the
        // counter would stay 0 regardless.
        stored();
        EXPECT_EQ(writes, 0) << context << "A " << progressA << "\nB " << progressB;
        // Both syncs are released while the stores they point to still exist.
        b.sync.reset();
        a.sync.reset();
    }
}

} // namespace
