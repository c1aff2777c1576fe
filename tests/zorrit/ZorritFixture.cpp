/*
 * Gives each test a known starting point in engine state that is static and so outlives a test:
 * screen manager, databases, game settings and texts. SetUp opens the databases and registers the
 * recorders and loaders, and TearDown takes them away again. In between, a test typically calls
 * buildStack, runs the code it is about, and reads the operations still waiting in the screen
 * manager's list or the transitions recorded at a commit.
 */
#include "ZorritFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"

#include "Containers/Callback.h"
#include "Database/DatabaseManager.h"
#include "Screens/Transition.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using namespace Kestovar;

namespace ZorritTest
{

// Called from both SetUp and TearDown, so neither an earlier test's values nor this one's leak
// into the next. A static setting added to the sibling game needs its own line here.
void resetSiblingState()
{
    using Zorrit::GameSettings;
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelPackFacebookName.clear();
    GameSettings::currentLevelName.clear();
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentStoryline = Zorrit::ZC::STORYLINE_ZORRIT;
    GameSettings::currentLevelIsBonus = false;
    GameSettings::currentLevelIsSecret = false;
    GameSettings::promotionSuffix.clear();
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    TextManager::mDictionary.clear();
    TextManager::mTableLanguages.clear();
    TextManager::mFallbackLanguage = UNKNOWN_LANGUAGE;
}

namespace
{

std::vector<unsigned int> siblingIdsWithScreens()
{
    std::vector<unsigned int> ids;
    for (unsigned int id = Zorrit::FIRST_SCREEN_ID; id <= Zorrit::LAST_SCREEN_ID; ++id)
    {
        // The recording loader is not given these four ids. The menu backdrop is among them
        // because the sibling game's own loader builds it.
        if (id != 514 && id != 530 && id != Zorrit::SID_Download && id != Zorrit::SID_MenuBackground)
        {
            ids.push_back(id);
        }
    }
    return ids;
}

} // namespace

void ZorritProgressTest::SetUp()
{
    QuietLogs::SetUp();
    Testing::resetScreenManager();
    ScreenManager::mFlushMethod = SCM_Deferred;
    resetSiblingState();
    // Tests write to this copy, never to the fixture file itself. Overwriting lets the copy
    // succeed when the target path already exists.
    std::filesystem::copy_file(ZORRIT_FIXTURE_DB, mDb.path(), std::filesystem::copy_options::overwrite_existing);
    if (!DatabaseManager::openDatabase(mDb.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY) ||
        !DatabaseManager::openDatabase(mShared.path(), DatabaseManager::MAIN_GAME_DATABASE_KEY))
    {
        // GoogleTest counts an exception from SetUp as a fatal failure and skips the test body, so
        // no test runs without its databases.
        throw std::runtime_error("cannot open the fixture databases");
    }
    mTransitions.reserve(64);
    mMessages = std::make_unique<MessageRecorder>();
    // The callback keeps a pointer to mLoader, a member of this fixture, so it must be
    // unregistered before the fixture is destroyed; TearDown does that.
    mRealLoader =
        SharedPtr<Callback>(new MemberCallback<Zorrit::ScreenLoader>(&mLoader, &Zorrit::ScreenLoader::screenFromName));
    ScreenManager::addScreenLoader(mRealLoader, Zorrit::ScreenLoader::ORDER_KEY);
    mRecordingLoader = SharedPtr<Callback>(new Testing::RecordingScreenLoader(mJournal, siblingIdsWithScreens()));
    ScreenManager::addScreenLoader(mRecordingLoader, Zorrit::ScreenLoader::ORDER_KEY + 1);
    mTransitionRecorder = std::make_unique<Testing::TransitionRecorder>(mTransitions);
}

void ZorritProgressTest::TearDown()
{
    // The recorder goes before the screen manager is reset, so the reset cannot add to the
    // recorded transitions.
    mTransitionRecorder.reset();
    Testing::resetScreenManager();
    // After refuseScreens this loader has already been removed, so the call here is then a second
    // removal.
    ScreenManager::removeScreenLoader(mRealLoader);
    ScreenManager::removeScreenLoader(mRecordingLoader);
    mMessages.reset();
    DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
    DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
    resetSiblingState();
    QuietLogs::TearDown();
}

std::vector<std::string> ZorritProgressTest::queueSummary() const
{
    return Testing::queueSummary();
}

std::vector<unsigned int> ZorritProgressTest::transitionNames() const
{
    std::vector<unsigned int> names;
    for (const StartedTransition& started : mTransitions)
    {
        names.push_back(started.name);
    }
    return names;
}

// The last id ends up on top. The pushes are only queued until the commit, and the update passes
// zero elapsed time. The final clear keeps the set-up's own operations out of what the test reads.
void ZorritProgressTest::buildStack(const std::vector<unsigned int>& ids)
{
    for (unsigned int id : ids)
    {
        ScreenManager::pushScreen(id);
    }
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    clearQueue();
}

void ZorritProgressTest::clearQueue()
{
    for (ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
    {
        // The list holds plain pointers, so clearing it alone would leak the screens already
        // built. Deleting a null one does nothing.
        delete op.prebuilt;
    }
    ScreenManager::mPrepList.clear();
    for (Transition* transition : ScreenManager::mTransitions)
    {
        delete transition;
    }
    ScreenManager::mTransitions.clear();
    ScreenManager::mFlushMethod = SCM_Deferred;
    // This is the fixture's own record of started transitions, not the screen manager's list of
    // the same name emptied above.
    mTransitions.clear();
    mMessages->sent.clear();
}

// Returns the first match when an id is queued twice. The pointer leads into the queue itself, so
// use it before the queue is changed, committed or cleared.
const PropertyList* ZorritProgressTest::pushedProperties(unsigned int id) const
{
    for (const ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
    {
        if (op.operation == SO_Push && op.name == id)
        {
            return &op.properties;
        }
    }
    return nullptr;
}

// The real loader is removed whatever the ids are, so even an empty list leaves the menu backdrop
// without a loader from this fixture. The cast relies on SetUp having stored a
// RecordingScreenLoader.
void ZorritProgressTest::refuseScreens(const std::vector<unsigned int>& ids)
{
    ScreenManager::removeScreenLoader(mRealLoader);
    auto* loader = static_cast<Testing::RecordingScreenLoader*>(mRecordingLoader.get());
    auto& names = loader->mNames;
    for (unsigned int id : ids)
    {
        names.erase(std::remove(names.begin(), names.end(), id), names.end());
    }
}

void ZorritProgressTest::loadTexts(const std::string& rows)
{
    Testing::loadTextTable(rows);
}

} // namespace ZorritTest
