/*
 * Gives each progress test a fresh copy of the fixture database and a known starting state. The
 * game keeps its progress, texts and screen queue in static members, which outlive a test, so they
 * are reset both before and after it. SetUp resets first, then opens the database and attaches the
 * recorders; TearDown detaches them before it closes the database.
 */
#include "ProgressFixture.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDatabase.h"

#include "Database/DatabaseManager.h"
#include "Text/TextManager.h"

#include <filesystem>
#include <stdexcept>

using namespace Kestovar;

namespace OndrelTest
{

FixtureDatabase::FixtureDatabase()
{
    std::filesystem::copy_file(ONDREL_FIXTURE_DB, mFile.path(), std::filesystem::copy_options::overwrite_existing);
    // The copy must be in place before it is opened. If opening fails, the throw leaves the
    // constructor, so the destructor does not run and nothing is closed under KEY.
    if (!DatabaseManager::openDatabase(mFile.path(), Ondrel::PlayerDatabase::KEY))
    {
        throw std::runtime_error("cannot open the fixture database copy " + mFile.path());
    }
}

// The connection is closed in the body, before the member mFile is destroyed.
FixtureDatabase::~FixtureDatabase()
{
    DatabaseManager::closeDatabase(Ondrel::PlayerDatabase::KEY);
}

// Touches memory only, not database rows, so it can run with no database open. A new static member
// that tests change needs its reset here, or its value leaks into the next test.
void resetProgressState()
{
    using Ondrel::GameSettings;
    GameSettings::currentStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
    GameSettings::lastStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelPackFacebookName.clear();
    GameSettings::currentLevelName.clear();
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelIsBonus = false;
    GameSettings::currentLevelIsSecret = false;
    GameSettings::currentLevelIsMyst = false;
    GameSettings::currentLevelChallengeID = -1;
    GameSettings::platinumDuckEngaged = false;
    GameSettings::mLevelList.clear();
    GameSettings::themeSuffix.clear();
    GameSettings::duckSuffix.clear();
    Ondrel::PlayerDataSerializer::resetAll();
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    TextManager::mDictionary.clear();
    TextManager::mTableLanguages.clear();
    TextManager::mFallbackLanguage = Kestovar::UNKNOWN_LANGUAGE;
}

void ProgressTest::SetUp()
{
    QuietLogs::SetUp();
    Testing::resetScreenManager();
    // A plain commit shows as SCM_Immediate.
    ScreenManager::mFlushMethod = SCM_Deferred;
    resetProgressState();
    mTransitions.reserve(64);
    mDb = std::make_unique<FixtureDatabase>();
    mMessages = std::make_unique<MessageRecorder>();

    std::vector<unsigned int> every;
    for (unsigned int id = 1; id <= 40; ++id)
    {
        every.push_back(id);
    }
    // The loader is kept in a member so that clearScreenQueue can register the same one again.
    mScreenLoader = SharedPtr<Callback>(new Testing::RecordingScreenLoader(mJournal, every));
    ScreenManager::addScreenLoader(mScreenLoader, 50);
    mTransitionRecorder = std::make_unique<Testing::TransitionRecorder>(mTransitions);
}

void ProgressTest::TearDown()
{
    mTransitionRecorder.reset();
    Testing::resetScreenManager();
    mMessages.reset();
    mDb.reset();
    resetProgressState();
    QuietLogs::TearDown();
}

const std::vector<ScreenManager::ScreenOperationDetails>& ProgressTest::queued() const
{
    return ScreenManager::mPrepList;
}

std::vector<std::string> ProgressTest::queueSummary() const
{
    return Testing::queueSummary();
}

void ProgressTest::loadTexts(const std::string& rows, const std::string& header)
{
    Testing::loadTextTable(rows, header);
}

// For use in mid-test: it repeats SetUp's screen steps, flush method and loader included, but
// leaves the database, messages and mJournal as they are.
void ProgressTest::clearScreenQueue()
{
    Testing::resetScreenManager();
    ScreenManager::mFlushMethod = SCM_Deferred;
    ScreenManager::addScreenLoader(mScreenLoader, 50);
    mTransitions.clear();
}

} // namespace OndrelTest
