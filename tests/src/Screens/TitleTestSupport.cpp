#include "TitleTestSupport.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Kestovar;
using namespace Ondrel;

namespace Kestovar::Testing
{

namespace
{

// Replies the shell stand-in sends; left out of sentIds.
bool isShellReply(int id)
{
    return id == MID_DatabaseSteps || id == MID_Version || id == MID_BuildInfo || id == MID_AuthenticationRequested ||
           id == MID_PushRegistrationRequested || id == MID_ConnectionStatus;
}

// These are statics, so a value left by one test would be seen by the next. It runs both before
// and after a test, which also covers state left by tests of other fixtures.
void resetGameState()
{
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    GameSettings::lastStoryline = OndrelConstants::ST_TOBBEL;
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelName.clear();
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelChallengeID = -1;
    GameSettings::promotionSuffix.clear();
    GameSettings::themeSuffix.clear();
    GameSettings::jumpLevel.clear();
    GameSettings::mBirthdayLevelPlayed = false;
    GameSettings::mLevelList.clear();
    // The boot statics are built anew from the atlas list and count, so a title booted earlier in
    // the process does not affect this boot.
    Screen_TitleMenu::sStatics =
        MenuScreen::BootStatics{Screen_TitleMenu::mAtlasesToLoad, Screen_TitleMenu::ATLAS_COUNT};
}

void removeActors()
{
    for (int id : {0, Screen_TitleMenu::TOBBEL_ACTOR, Screen_TitleMenu::ZORRIT_ACTOR})
    {
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(id);
    }
}

// Keeps only a reference to the caller's string, so the string has to outlive the callback.
class TextReader : public Callback
{
public:
    explicit TextReader(std::string& text) : mText(text) {}
    void invoke(void* data) override
    {
        auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
        // Takes ownership of the buffer, which is freed when invoke returns; the text is copied
        // out before that.
        std::unique_ptr<char[]> buffer(params->buffer);
        // The length is passed explicitly, so the copy needs no terminating zero. A null buffer
        // gives "(none)", while an empty file gives an empty string.
        mText = buffer ? std::string(buffer.get(), params->length) : "(none)";
    }

private:
    std::string& mText;
};

} // namespace

// Depends on the callback running before readFile returns, because the reader points at the local
// string. If it is not called by then, the result is "(unanswered)", distinct from the "(none)" of
// a read that was answered without data.
std::string readThroughFileManager(const std::string& path)
{
    std::string text = "(unanswered)";
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new TextReader(text)), PropertyList(),
                                            FileManager::EXACT_PATH);
    return text;
}

void TitleScreenTest::SetUp()
{
    GameScreenTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
    // checked here before going on.
    if (HasFatalFailure())
    {
        return;
    }
    mDatabase = std::make_unique<Kestovar::Testing::TempDatabase>();
    // The copy is made before the database is opened, and tests write to it without changing the
    // source file.
    std::filesystem::copy_file(ONDREL_MENUS_DB, mDatabase->path(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(DatabaseManager::openDatabase(mDatabase->path(), PlayerDatabase::KEY));
    resetGameState();
    removeActors();
    TextManager::mDictionary.clear();
    TextManager::mTableLanguages.clear();
    TextManager::mFallbackLanguage = Kestovar::UNKNOWN_LANGUAGE;
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->clearNotifications();
    overlay->setBusyTexture("/Textures/BUSY_INDICATOR.png");
    mLog.respond = [this](const Message& message) { return answer(message); };
}

void TitleScreenTest::TearDown()
{
    // Screens go first, while the actors and the database they may use still exist. The database
    // is closed before mDatabase is reset, since that destroys the object owning the file.
    clearScreens();
    removeActors();
    NotificationSingleton::getInstancePtr()->clearNotifications();
    SoundManager::teardown();
    DatabaseManager::closeDatabase(PlayerDatabase::KEY);
    DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
    mDatabase.reset();
    resetGameState();
    GameScreenTest::TearDown();
}

bool TitleScreenTest::answer(const Message& message)
{
    PropertyList reply;
    switch (message.getId())
    {
        case MID_DatabaseStepsQuery:
            // A negative count sends no reply, which lets a test play a shell that stays silent;
            // zero is a real answer.
            if (mShell.updateSteps >= 0)
            {
                reply.setValueForKey("numSteps", Property(mShell.updateSteps));
                broadcast(MID_DatabaseSteps, reply);
            }
            return false;
        case MID_VersionQuery:
            reply.setValueForKey("version", Property(mShell.version));
            broadcast(MID_Version, reply);
            return true;
        case MID_BuildInfoQuery:
            reply.setValueForKey("buildInfo", Property("Build info"));
            reply.setValueForKey("version", Property(mShell.version));
            broadcast(MID_BuildInfo, reply);
            return true;
        case MID_AuthenticatePlayer: broadcast(MID_AuthenticationRequested); return true;
        case MID_RegisterForPush: broadcast(MID_PushRegistrationRequested); return true;
        case MID_ConnectionQuery:
            reply.setValueForKey("IsConnected", Property(mShell.connected ? 1 : 0));
            broadcast(MID_ConnectionStatus, reply);
            return true;
        case MID_DialogueButtonA:
        case MID_DialogueButtonB:
        case MID_DialogueButtonC:
        case MID_DatabaseSteps:
        case MID_ConnectionStatus:
        case MID_AgeChosen:
            // Answers go on to whoever asked, as from the shell.
            return false;
        // Replies broadcast by the cases above have to be let through, or the screen waiting for
        // them would not get them.
        default:
            // The shell takes every other message of its range; a screen never
            // relies on seeing them.
            return message.getId() <= MID_LastMainGameId && !isShellReply(message.getId());
    }
}

Screen_TitleMenu* TitleScreenTest::pushTitle(bool firstLoad)
{
    PropertyList properties;
    if (firstLoad)
    {
        properties.setValueForKey("FirstLoad", Property(1));
    }
    push(ST_TitleMenu, properties);
    // A frame of zero length applies the queued push without moving any animation forward.
    frame(0.0f);
    return title();
}

// Looks before each frame and once more after the last, so a boot that finishes on the final frame
// still counts. The title is looked up each time, as it may not be there yet.
bool TitleScreenTest::runBoot(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i)
    {
        Screen_TitleMenu* screen = title();
        if (screen != nullptr && screen->isLoadingDone())
        {
            return true;
        }
        frame();
    }
    return title() != nullptr && title()->isLoadingDone();
}

// The waits add up to 2 + 1.08 + 3 = 6.08 s, so running 6.2 s ends just after the slide. Returns
// null, with a failure recorded, when the boot does not finish.
Screen_TitleMenu* TitleScreenTest::bootToMenu()
{
    Screen_TitleMenu* screen = pushTitle(true);
    if (screen == nullptr || !runBoot())
    {
        ADD_FAILURE() << "the title screen did not boot";
        return nullptr;
    }
    // Music after 2 s, the slide 1.08 s later for 3 s.
    run(6.2f);
    return title();
}

Screen_TitleMenu* TitleScreenTest::title() const
{
    return dynamic_cast<Screen_TitleMenu*>(ScreenManager::getScreenWithName(ST_TitleMenu));
}

Widget* TitleScreenTest::titleWidget(int id) const
{
    Screen_TitleMenu* screen = title();
    return screen != nullptr ? screen->getWidgetManager()->getWidget(id) : nullptr;
}

// Keeps the sending order and any repeats, so tests can compare whole sequences.
std::vector<int> TitleScreenTest::sentIds() const
{
    std::vector<int> ids;
    for (const MessageLog::Entry& entry : mLog.entries)
    {
        if (!isShellReply(entry.id))
        {
            ids.push_back(entry.id);
        }
    }
    return ids;
}

} // namespace Kestovar::Testing
