#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/OndrelScreen.h"
#include "Screens/PlatformMessages.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Ondrel;

namespace Kestovar::Testing
{

namespace
{

void resetProgressStatics()
{
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelIsMyst = false;
    GameSettings::lastChallengeAttempt = -1;
    GameSettings::promotionSuffix.clear();
}

} // namespace

void GalleryTest::SetUp()
{
    GameScreenTest::SetUp();
    if (HasFatalFailure())
    {
        return;
    }
    mDatabase = std::make_unique<TempDatabase>();
    std::filesystem::copy_file(ONDREL_GALLERIES_DB, mDatabase->path(),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(DatabaseManager::openDatabase(mDatabase->path(), PlayerDatabase::KEY));
    AchievementManager::getInstancePtr()->loadAchievements(PlayerDatabase::KEY, PlayerDatabase::ACHIEVEMENTS);
    NotificationSingleton::getInstancePtr()->clearNotifications();
    resetProgressStatics();
    Random::global().setSeed(1);
    // The shipped texts, in English.
    TextManager::mDictionary.clear();
    std::vector<Language> english{ENGLISH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Ondrel.txt", english);
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

void GalleryTest::TearDown()
{
    clearScreens();
    NotificationSingleton::getInstancePtr()->clearNotifications();
    SoundManager::teardown();
    DatabaseManager::closeDatabase(PlayerDatabase::KEY);
    mDatabase.reset();
    resetProgressStatics();
    TextManager::mDictionary.clear();
    GameScreenTest::TearDown();
}

void GalleryTest::open(unsigned int id, const PropertyList& properties)
{
    push(id, properties);
    frame(0.0f);
}

Widget* GalleryTest::widget(int id) const
{
    auto* screen = dynamic_cast<OndrelScreen*>(top());
    return screen != nullptr ? screen->getWidgetManager()->getWidget(id) : nullptr;
}

const PropertyList* GalleryTest::queuedPush(unsigned int screen)
{
    const PropertyList* found = nullptr;
    for (const ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
    {
        if (op.operation == SO_Push && op.name == screen)
        {
            found = &op.properties;
        }
    }
    return found;
}

int GalleryTest::reportsOf(const std::string& achievement) const
{
    int reports = 0;
    for (const auto& entry : mLog.entries)
    {
        if (entry.id == Ondrel::MID_AchievementUnlocked && entry.properties["ach_identifier"].asString() == achievement)
        {
            ++reports;
        }
    }
    return reports;
}

int brightness(const Rgba& colour)
{
    return colour.r + colour.g + colour.b;
}

} // namespace Kestovar::Testing
