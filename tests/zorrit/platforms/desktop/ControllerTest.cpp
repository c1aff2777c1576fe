/*
 * Checks what the view controller decides about frame timing, device classes, languages,
 * downloaded files and suspension, without giving it a services object. Each test has a controller
 * over a temporary content and library folder, calls it directly, and reads back its answer or the
 * engine state it changed. Much of that state is static and outlives a test, so it is put back
 * either by TearDown or at the end of the test that touched it. Tests with several inputs keep
 * them in a table and loop over the rows.
 */
#include "ZorritGameViewController.h"

#include "Progress/GameSettings.h"

#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include "DeviceTable.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

namespace Zorrit::Testing
{
namespace
{

using namespace Kestovar;
namespace fs = std::filesystem;

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        // One above Fatal puts the threshold over the highest named severity, which keeps the log
        // quiet while failures are provoked.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        fs::create_directories(mLibrary);
    }
    // Runs after a failed assertion too, so the device, the database and the screen stack are
    // cleared here and not only in the tests that set them.
    void TearDown() override
    {
        Kestovar::Desktop::DeviceHelpers::setDevice(nullptr);
        DatabaseManager::closeDatabase(ZorritGameViewController::kDatabaseKey);
        ScreenManager::reset();
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // Must stay the first member: the library path and the controller's content path are both
    // built from it, and members are initialised in the order they are declared. It is also
    // destroyed last, after the controller that uses the folder.
    Kestovar::Testing::TempFolder mRoot;
    std::string mLibrary = mRoot.file("Library");
    ZorritGameViewController mController{mRoot.file("Content"), mLibrary};
    int mSavedSeverity = 0;
};

TEST_F(ControllerTest, FrameStepIsCappedAtOneFifteenthAndTheFirstFrameTakesTheCap)
{
    struct Case
    {
        uint64_t previous;
        uint64_t now;
        float seconds;
    };
    // Readings are in nanoseconds: 1'010'000'000 less 1'000'000'000 is 10'000'000 ns, or 0.01 s.
    // The cap is 1/15 s, so a stall of 0.5 s advances the game by only 0.0667 s. Two equal
    // readings give a step of zero.
    const Case cases[] = {
        {0, 5'000'000'000, 0.06666667f},             // first frame: no earlier reading
        {1'000'000'000, 1'500'000'000, 0.06666667f}, // a 0.5 s stall
        {1'000'000'000, 1'010'000'000, 0.01f},       // 10 ms
        {1'000'000'000, 1'000'000'000, 0.0f},
    };
    // The function takes the newer reading first, the reverse of the table's column order.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZorritGameViewController::frameSeconds(c.now, c.previous), c.seconds) << c.now - c.previous;

    // Values below one are ignored and leave the last valid interval in place, so 3 must survive
    // both 0 and -1.
    mController.setAnimationFrameInterval(3);
    for (int ignored : {0, -1})
        mController.setAnimationFrameInterval(ignored);
    EXPECT_EQ(mController.animationFrameInterval(), 3);
}

TEST_F(ControllerTest, DeviceTableSetsClassesAndLowMemoryDevicesDrawEverySecondRefresh)
{
    struct Case
    {
        const char* device;
        int performance;
        int memory;
        int interval;
        int targetFramerate;
    };
    // The interval goes from 2 to 1 somewhere between 128 and 256 of memory, and TargetFramerate
    // drops to 0 exactly in the rows where the interval is 2.
    const Case cases[] = {
        {"player-2g", 4, 128, 2, 0}, // 128 MB: half the refresh rate
        {"phone-1g", 1, 64, 2, 0},
        {"phone", 8, 256, 1, 1},
        {"tablet-hd", 32, 1024, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.device);
        // A new controller for each row, with TargetFramerate set back to 1, keeps one row from
        // leaking into the next: the first two rows leave the static at 0, and the later ones
        // expect 1.
        ZorritGameViewController controller(mRoot.file("Content"), mLibrary);
        GameSettings::TargetFramerate = 1;
        Kestovar::Desktop::DeviceHelpers::setDevice(Host::findDevice(c.device));
        controller.setPlatformConstants();
        const PlatformManager* platform = PlatformManager::getInstancePtr();
        EXPECT_EQ(platform->getPerformanceTier(), c.performance);
        EXPECT_EQ(platform->getMemoryTier(), c.memory);
        EXPECT_EQ(controller.animationFrameInterval(), c.interval);
        EXPECT_EQ(GameSettings::TargetFramerate, c.targetFramerate);
    }
    // A name that is not in the table gets the same classes as the strongest row above, 32 and
    // 1024.
    const auto unknown = Kestovar::Desktop::DeviceHelpers::classify("Phone 9X", 1.0f, false);
    EXPECT_EQ(unknown.performanceTier, 32);
    EXPECT_EQ(unknown.memoryTier, 1024);
    // TearDown does not restore this static, so the test does.
    GameSettings::TargetFramerate = 1;
}

TEST_F(ControllerTest, SpanishFollowsTheLocaleAndUnofferedLanguagesFallBackToZero)
{
    struct Case
    {
        const char* preferred;
        const char* locale;
        const char* code;
    };
    // The region matters only for Spanish: es with es_ES becomes es-sp and other regions stay es,
    // while fr keeps its plain code even with es_ES.
    const Case cases[] = {
        {"es", "es_ES", "es-sp"},
        {"es", "es_MX", "es"},
        {"es", "es_AR", "es"},
        {"fr", "es_ES", "fr"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.preferred) + " " + c.locale);
        EXPECT_EQ(ZorritGameViewController::localeCodeFor(c.preferred, c.locale), c.code);
        const Language expected = TextManager::CountryInfoToLanguage(c.code);
        // The expected value is worked out from the supported set, so the rows hold whether or not
        // a language is offered; an unsupported one must give language 0.
        EXPECT_EQ(ZorritGameViewController::languageFor(c.preferred, c.locale),
                  GameSettings::languageIsSupported(expected) ? expected : static_cast<Language>(0));
    }
    // The two Spanish codes must name different languages, or the split tested above would have no
    // effect.
    EXPECT_NE(TextManager::CountryInfoToLanguage("es-sp"), TextManager::CountryInfoToLanguage("es"));
    EXPECT_EQ(ZorritGameViewController::languageFor("xx", "xx_XX"), static_cast<Language>(0));
    EXPECT_EQ(ZorritGameViewController::languageFor("zh-Hant-XX", ""), static_cast<Language>(0));
}

// A language the text table carries no column for (a stored choice, or the
// device's) shows the English texts, not every key with "*L*" after it.
TEST_F(ControllerTest, ALanguageTheTextsDoNotCarryBecomesEnglish)
{
    mRoot.write("Content/Script/Ondrel.txt", "TEXT_ID\tENGLISH\tFRENCH\nBACK\tBack\tRetour\n");
    FileManager::FH_StandardFileSystem content;
    content.addBasePath(mRoot.file("Content"), 0);
    FileManager::getInstancePtr()->addFileHandler(40, &content);
    // Forgets columns noted from an earlier table, so that only the ENGLISH and FRENCH columns
    // written above count as carried.
    TextManager::mTableLanguages.clear();
    const struct
    {
        Language chosen;
        Language shown;
        const char* back;
    } cases[] = {{FRENCH_NTSC, FRENCH_NTSC, "Retour"}, {DUTCH, ENGLISH_NTSC, "Back"}, {RUSSIAN, ENGLISH_NTSC, "Back"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(TextManager::languageToString(c.chosen));
        // Has to be set again on each pass, because loading overwrites it with the fallback: DUTCH
        // has turned into ENGLISH_NTSC by the end of its row.
        TextManager::mCurrentLanguage = c.chosen;
        mController.loadLocalizationScript();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.shown);
        EXPECT_EQ(TextManager::getString("BACK"), c.back);
    }
    // The handler is a local registered by address, so it must be removed before the test returns.
    // The text statics are emptied for the tests that follow.
    FileManager::getInstancePtr()->removeFileHandler(&content);
    TextManager::mDictionary.clear();
    TextManager::mTableLanguages.clear();
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(ControllerTest, DownloadedTextTablesLoadUnderTheSiblingScriptFolder)
{
    EXPECT_TRUE(mController.downloadedScriptTables().empty()) << "no download folder: no extra table";
    mRoot.write("Library/Orvex/Content/Script/b.txt", "KEY\tEnglish\n");
    mRoot.write("Library/Orvex/Content/Script/Pack/a.txt", "KEY\tEnglish\n");
    mRoot.write("Library/Orvex/Content/Script/notes.csv", "x");
    // Subfolders are searched, only .txt files are kept, and the folder on disk is replaced by the
    // /Zorrit/Script prefix. Pack/a.txt comes first although it was written second.
    EXPECT_EQ(mController.downloadedScriptTables(),
              (std::vector<std::string>{"/Zorrit/Script/Pack/a.txt", "/Zorrit/Script/b.txt"}));
}

TEST_F(ControllerTest, FileInPlaceOfTheDownloadFolderBecomesAFolderAndTheCatalogCheckIsDue)
{
    const std::string database = mRoot.file("player.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    // The second row is there to show that a reset touches only the date of the check.
    sqlite3_exec(db,
                 "CREATE TABLE PlayerData (EventName TEXT, EventValue INTEGER);"
                 "INSERT INTO PlayerData VALUES ('DateOfNextOrvexCheck', 99999), ('Other', 7);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(DatabaseManager::openDatabase(database, ZorritGameViewController::kDatabaseKey));
    // Reads one setting through a sum; with a single row for each name, the sum is that row's
    // value.
    auto valueOf = [](const char* name) {
        return DatabaseManager::sumColAsInt(ZorritGameViewController::kDatabaseKey, "EventValue", "PlayerData",
                                            std::string("EventName='") + name + "'");
    };

    // A folder already there is kept as it is.
    mRoot.write("Library/Orvex/keep.txt", "x");
    EXPECT_TRUE(mController.prepareDownloadFolder());
    EXPECT_TRUE(fs::exists(mLibrary + "/Orvex/keep.txt"));
    EXPECT_EQ(valueOf("DateOfNextOrvexCheck"), 99999);

    // The folder has to go first, since a file cannot be written over a directory of the same
    // name.
    fs::remove_all(mLibrary + "/Orvex");
    mRoot.write("Library/Orvex", "a file where the folder belongs");
    EXPECT_TRUE(mController.prepareDownloadFolder());
    EXPECT_TRUE(fs::is_directory(mLibrary + "/Orvex"));
    // Replacing the file with a folder sets the date from 99999 to 0, whereas the folder found in
    // place earlier left it alone.
    EXPECT_EQ(valueOf("DateOfNextOrvexCheck"), 0);
    EXPECT_EQ(valueOf("Other"), 7);
}

TEST_F(ControllerTest, SuspendingARunningLevelPushesThePauseOverlayWithItsFlags)
{
    // Local to this test, so the stack must be emptied before the test returns; the reset in
    // TearDown would come after the journal is gone.
    Kestovar::Testing::Journal journal;
    auto* loader = new Kestovar::Testing::RecordingScreenLoader(journal, {518, 513, 520});
    SharedPtr<Callback> held(loader);
    ScreenManager::addScreenLoader(held, 50);

    ScreenManager::pushScreen(518);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    mController.suspended();
    // The overlay would be pushed like any other screen, so an update has to run before looking at
    // the top; otherwise the check could pass too early.
    ScreenManager::update(0.0f);
    ASSERT_NE(ScreenManager::peekTop(), nullptr);
    EXPECT_EQ(ScreenManager::peekTop()->mName, 518u) << "nothing over the menu";

    // The two flags get different values, so that swapping them on the way to the overlay would
    // show.
    GameSettings::currentLevelIsBonus = true;
    GameSettings::currentLevelIsSecret = false;
    ScreenManager::pushScreen(513);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    mController.suspended();
    ScreenManager::update(0.0f);
    ASSERT_NE(ScreenManager::peekTop(), nullptr);
    ASSERT_EQ(ScreenManager::peekTop()->mName, 520u);
    auto* overlay = static_cast<Kestovar::Testing::RecordingScreen*>(ScreenManager::peekTop());
    EXPECT_EQ(overlay->mProperties["IsBonus"].asInt(), 1);
    EXPECT_EQ(overlay->mProperties["IsSecret"].asInt(), 0);
    GameSettings::currentLevelIsBonus = false;
    ScreenManager::removeScreenLoader(held);
    ScreenManager::reset(); // the screens write to the journal as they go

    for (unsigned int id : {504u, 513u, 523u})
        EXPECT_FALSE(ZorritGameViewController::screenShowsAd(id)) << id;
    for (unsigned int id : {518u, 531u})
        EXPECT_TRUE(ZorritGameViewController::screenShowsAd(id)) << id;
}

} // namespace
} // namespace Zorrit::Testing
