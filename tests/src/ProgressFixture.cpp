#include "ProgressFixture.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDatabase.h"

#include "Database/DatabaseManager.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Text/TextManager.h"

#include <filesystem>
#include <stdexcept>

using namespace Kestovar;

namespace OndrelTest
{

bool MessageRecorder::messageRx(const Message& message)
{
    sent.push_back({message.mId, message.mProperties});
    return false;
}

std::vector<SentMessage> MessageRecorder::withId(int id) const
{
    std::vector<SentMessage> found;
    for (const SentMessage& message : sent)
    {
        if (message.id == id)
        {
            found.push_back(message);
        }
    }
    return found;
}

FixtureDatabase::FixtureDatabase()
{
    std::filesystem::copy_file(ONDREL_FIXTURE_DB, mFile.path(), std::filesystem::copy_options::overwrite_existing);
    if (!DatabaseManager::openDatabase(mFile.path(), Ondrel::PlayerDatabase::KEY))
    {
        throw std::runtime_error("cannot open the fixture database copy " + mFile.path());
    }
}

FixtureDatabase::~FixtureDatabase()
{
    DatabaseManager::closeDatabase(Ondrel::PlayerDatabase::KEY);
}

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

namespace
{

// Keeps what a commit asked for and creates no transition.
class TransitionRecorder : public Callback
{
public:
    explicit TransitionRecorder(std::vector<StartedTransition>& started) : mStarted(started) {}
    void invoke(void* data) override
    {
        TransitionLoadRequest* request = static_cast<TransitionLoadRequest*>(data);
        mStarted.push_back({request->name, 0.0f, PropertyList()});
        request->transition = new Recorded(mStarted.back());
    }

private:
    class Recorded : public Transition
    {
    public:
        explicit Recorded(StartedTransition& record) : mRecord(record) {}
        void setup(float duration) override { mRecord.duration = duration; }
        void setup(float duration, const PropertyList& properties) override
        {
            mRecord.duration = duration;
            mRecord.properties = properties;
        }

    private:
        StartedTransition& mRecord;
    };

    std::vector<StartedTransition>& mStarted;
};

} // namespace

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
    mScreenLoader = SharedPtr<Callback>(new Testing::RecordingScreenLoader(mJournal, every));
    ScreenManager::addScreenLoader(mScreenLoader, 50);
    mTransitionRecorder = SharedPtr<Callback>(new TransitionRecorder(mTransitions));
    TransitionLoader::mTransitionFunctions.insert(TransitionLoader::mTransitionFunctions.begin(), mTransitionRecorder);
}

void ProgressTest::TearDown()
{
    auto& loaders = TransitionLoader::mTransitionFunctions;
    for (auto it = loaders.begin(); it != loaders.end(); ++it)
    {
        if (*it == mTransitionRecorder)
        {
            loaders.erase(it);
            break;
        }
    }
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
    std::vector<std::string> summary;
    for (const ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
    {
        switch (op.operation)
        {
            case SO_Push: summary.push_back("push " + std::to_string(op.name)); break;
            case SO_Swap: summary.push_back("swap " + std::to_string(op.name)); break;
            default:
                summary.push_back(op.count == ScreenManager::ScreenOperationDetails::kAllScreens ? "popAll" : "pop");
                break;
        }
    }
    return summary;
}

void ProgressTest::loadTexts(const std::string& rows, const std::string& header)
{
    const std::string table = "TEXT_ID\t" + header + "\n" + rows;
    TextManager::mLanguagesToLoad.clear();
    TextManager::parseScriptTable(table.data(), table.size());
}

void ProgressTest::clearScreenQueue()
{
    Testing::resetScreenManager();
    ScreenManager::mFlushMethod = SCM_Deferred;
    ScreenManager::addScreenLoader(mScreenLoader, 50);
    mTransitions.clear();
}

} // namespace OndrelTest
