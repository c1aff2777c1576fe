// The per-level likes store: albums replace the stored packs, photos merge,
// lookups by id, pack name and caption, and a store that cannot open.

#include "PackageLevelHandler.h"

#include "support/host/TempFolder.h"

#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Ondrel
{
namespace
{

using Kestovar::Logger;
using nlohmann::json;

// Count and likes are taken as json, not as int and bool, so a test can pass a number, a bool or
// text for either and have it nested under like_info unchanged.
json photo(const std::string& id, const std::string& caption, const std::string& album, json count, json likes)
{
    return {{"object_id", id},
            {"caption", caption},
            {"album_object_id", album},
            {"like_info", {{"like_count", count}, {"user_likes", likes}}}};
}

// Each test starts on a new store file holding the same three packs and three photos. Pack 77 gets
// no photo, which lets a test tell a known pack from a pack with levels.
class LikesStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = Logger::mMinimalSeverityToLog;
        // One above Fatal silences the logger. The level is process-wide, so TearDown puts the
        // saved one back, also when the assertion below ends SetUp early.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        mStore = std::make_unique<PackageLevelHandler>(mFolder.file(PackageLevelHandler::FILE_NAME));
        ASSERT_TRUE(mStore->isOpen());
        // Two packs whose ids hold one another, and a third.
        mStore->saveLevelPackages(json::array({{{"object_id", "3120"}, {"name", "Two Ways"}},
                                               {{"object_id", "12"}, {"name", "First Steps"}},
                                               {{"object_id", "77"}, {"name", "It's Wet"}}}));
        mStore->saveLevel(photo("501", "Level 05 of one", "12", 4, true));
        mStore->saveLevel(photo("5010", "Level 15 of one", "12", 7, false));
        // Pack 3120 has an 05 of its own, so a caption search that ignored the pack would mix up
        // 501 and 900.
        mStore->saveLevel(photo("900", "Level 05 of two", "3120", "2", "0"));
    }
    void TearDown() override { Logger::mMinimalSeverityToLog = mSaved; }

    std::string level(const std::string& name, const std::string& pack)
    {
        return mStore->getLevelIDWithLevelName(name, pack).value_or("<none>");
    }

    // Declared before the store, so the store is destroyed first and has let go of its file when
    // the folder goes.
    Kestovar::Testing::TempFolder mFolder;
    std::unique_ptr<PackageLevelHandler> mStore;
    int mSaved = 0;
};

TEST_F(LikesStoreTest, LookupsMatchIdsExactlyPackNamesIgnoringCaseAndCaptionsByContainment)
{
    struct Case
    {
        const char* asked;
        const char* pack; // the answer, or "<none>"
    };
    // "312" and "2" are parts of real ids and "First" is part of a real name, so a partial match
    // would show up here. The last entry would match every pack if it were pasted into the SQL
    // text, while the quote in "It's Wet" has to be matched as an ordinary character.
    for (const Case& c : {Case{"12", "12"}, Case{"3120", "3120"}, Case{"312", "<none>"}, Case{"2", "<none>"},
                          Case{"first steps", "12"}, Case{"FIRST STEPS", "12"}, Case{"First", "<none>"},
                          Case{"It's Wet", "77"}, Case{"", "<none>"}, Case{"' OR 1=1 --", "<none>"}})
    {
        EXPECT_EQ(mStore->getLevelPackageIDWithIdOrName(c.asked).value_or("<none>"), c.pack) << c.asked;
    }

    // The spaces make the number a whole word inside the caption: " 05 " is found in "Level 05 of
    // one" but not in "Level 15 of one".
    EXPECT_EQ(level(" 05 ", "12"), "501");
    EXPECT_EQ(level(" 15 ", "12"), "5010");
    EXPECT_EQ(level(" 05 ", "3120"), "900") << "the same number in another pack";
    EXPECT_EQ(level(" 05 ", "312"), "<none>") << "a pack id is matched whole";
    EXPECT_EQ(level(" 07 ", "12"), "<none>");
    EXPECT_EQ(level("LEVEL 05", "12"), "501") << "captions ignore case";

    EXPECT_TRUE(mStore->existLevelIDWithLevelId("501"));
    EXPECT_FALSE(mStore->existLevelIDWithLevelId("50"));
    EXPECT_TRUE(mStore->existLevelsWithLevelPackageId("3120"));
    EXPECT_FALSE(mStore->existLevelsWithLevelPackageId("120"));
    // Pack 77 is stored but has no photos, so the answer comes from the photos' album ids and not
    // from the list of packs.
    EXPECT_FALSE(mStore->existLevelsWithLevelPackageId("77"));

    const std::optional<PackageLevelHandler::Level> found = mStore->getLevelObjectWithLevelName(" 05 ", "12");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->numberOfLikes, "4");
    EXPECT_EQ(found->userLikes, "1") << "flags are kept as decimal text";
}

TEST_F(LikesStoreTest, ASmallerIdAnswersFirstWhenSeveralCaptionsMatch)
{
    // Photo 499 is stored last and its caption also holds " 05 ", so the order of insertion cannot
    // be what puts it before 501.
    mStore->saveLevel(photo("499", "Level 05 again", "12", 0, false));
    EXPECT_EQ(level(" 05 ", "12"), "499");
}

TEST_F(LikesStoreTest, AlbumsReplaceEveryPackButAnEmptyAnswerKeepsThem)
{
    mStore->saveLevelPackages(json::array());
    EXPECT_EQ(mStore->getLevelPackageIDWithIdOrName("77").value_or("<none>"), "77");
    // The entry without a name is still stored and can be found by its id, 9.
    mStore->saveLevelPackages(json::array({{{"object_id", "8"}, {"name", "New"}}, {{"object_id", "9"}}}));
    EXPECT_EQ(mStore->getLevelPackageIDWithIdOrName("77").value_or("<none>"), "<none>");
    EXPECT_EQ(mStore->getLevelPackageIDWithIdOrName("new").value_or("<none>"), "8");
    EXPECT_EQ(mStore->getLevelPackageIDWithIdOrName("9").value_or("<none>"), "9");
    // Saving an empty array keeps the packs, so emptying the list takes this separate call.
    mStore->clearLevelPackages();
    EXPECT_EQ(mStore->getLevelPackageIDWithIdOrName("8").value_or("<none>"), "<none>");
}

TEST_F(LikesStoreTest, AKnownPhotoTakesOnlyItsLikesAndUpdatesTouchOnlyThatPhoto)
{
    // The caption and album differ from what is stored for 501. It must still be found as " 05 "
    // in pack 12, with only the count going from 4 to 10 and the flag from 1 to 0.
    mStore->saveLevel(photo("501", "Renamed 09", "3120", 10, false));
    std::optional<PackageLevelHandler::Level> kept = mStore->getLevelObjectWithLevelName(" 05 ", "12");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->levelId, "501");
    EXPECT_EQ(kept->numberOfLikes, "10");
    EXPECT_EQ(kept->userLikes, "0");
    EXPECT_EQ(level("Renamed", "3120"), "<none>");

    // "501" is part of "5010": only the photo with that very id changes.
    mStore->updateLevelInfo({{"like_count", 11}, {"user_likes", 1}}, "501");
    EXPECT_EQ(mStore->getLevelObjectWithLevelName(" 05 ", "12")->numberOfLikes, "11");
    EXPECT_EQ(mStore->getLevelObjectWithLevelName(" 15 ", "12")->numberOfLikes, "7");

    // The update above set the flag of 501 to 1 again, so the reset has something to clear.
    mStore->resetUserLikes();
    for (const char* name : {" 05 ", " 15 "})
        EXPECT_EQ(mStore->getLevelObjectWithLevelName(name, "12")->userLikes, "0") << name;
    EXPECT_EQ(mStore->getLevelObjectWithLevelName(" 05 ", "12")->numberOfLikes, "11") << "counts stay";
}

TEST_F(LikesStoreTest, StoredLikesSurviveAReopen)
{
    // Destroys the first store before a second one opens the same file. mStore is null from here
    // on, so the level() helper cannot be used in this test.
    mStore.reset();
    PackageLevelHandler again(mFolder.file(PackageLevelHandler::FILE_NAME));
    EXPECT_EQ(again.getLevelIDWithLevelName(" 05 ", "12").value_or("<none>"), "501");
}

// Stands outside the fixture, whose SetUp insists on an open store, and so silences and restores
// the logger itself.
TEST(LikesStore, AStoreThatCannotOpenAnswersNothingAndIgnoresWrites)
{
    Kestovar::Testing::TempFolder folder;
    // The store's name is taken by a folder.
    std::filesystem::create_directories(folder.file("Ondrel.sqlite"));
    const int saved = Logger::mMinimalSeverityToLog;
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    PackageLevelHandler store(folder.file("Ondrel.sqlite"));
    Logger::mMinimalSeverityToLog = saved;
    EXPECT_FALSE(store.isOpen());
    // The writes come before the lookups, so the lookups also show that none of them left anything
    // to find.
    store.saveLevelPackages(json::array({{{"object_id", "1"}, {"name", "One"}}}));
    store.saveLevel(photo("2", " 01 ", "1", 1, true));
    store.updateLevelInfo({{"like_count", 3}}, "2");
    store.resetUserLikes();
    EXPECT_FALSE(store.getLevelPackageIDWithIdOrName("1"));
    EXPECT_FALSE(store.existLevelIDWithLevelId("2"));
    EXPECT_FALSE(store.existLevelsWithLevelPackageId("1"));
    EXPECT_FALSE(store.getLevelObjectWithLevelName(" 01 ", "1"));
}

} // namespace
} // namespace Ondrel
