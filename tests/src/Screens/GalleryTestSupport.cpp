/*
 * Prepares the game state that the gallery tests run on and gives them ways to look at the result.
 * Setting up builds on the game-screen fixture, then opens a private copy of the test database,
 * loads the achievements from it and brings the shared statics, random numbers and texts to a
 * known state. A test then opens a gallery, finds its widgets, and reads the queued screen changes
 * and the logged messages. Much of this state is global, so tearing down clears it again before
 * the base fixture goes.
 */
#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/OndrelScreen.h"
#include "Screens/PlatformMessages.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseManager.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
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

// Runs both before and after each test, so neither an earlier test's progress nor this one's leaks
// into the next.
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
    // A fatal failure in the base only leaves the base's own function, so it has to be checked
    // here before going on.
    if (HasFatalFailure())
    {
        return;
    }
    // Tests may write to the database, so they get a copy. The copy must be complete before it is
    // opened, and the achievements are read only after that.
    mDatabase = std::make_unique<TempDatabase>();
    std::filesystem::copy_file(ONDREL_GALLERIES_DB, mDatabase->path(),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(DatabaseManager::openDatabase(mDatabase->path(), PlayerDatabase::KEY));
    AchievementManager::getInstancePtr()->loadAchievements(PlayerDatabase::KEY, PlayerDatabase::ACHIEVEMENTS);
    NotificationSingleton::getInstancePtr()->clearNotifications();
    resetProgressStatics();
    // A fixed seed makes random choices repeat from run to run.
    Random::global().setSeed(1);
    // The shipped texts, in English.
    TextManager::mDictionary.clear();
    std::vector<Language> english{ENGLISH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Ondrel.txt", english);
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

void GalleryTest::TearDown()
{
    // The screens go first, while the database, sounds and texts still exist. The database is
    // closed before its temporary file is given up.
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
    // A frame of zero length applies the push without moving any animation on.
    frame(0.0f);
}

Widget* GalleryTest::widget(int id) const
{
    auto* screen = dynamic_cast<OndrelScreen*>(top());
    return screen != nullptr ? screen->getWidgetManager()->getWidget(id) : nullptr;
}

// Later pushes replace earlier finds, so the last one wins. The pointer leads into the queue
// itself and must be read before the next frame applies or clears it.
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

void expectFittedFrom(const Widget_Label* label, float formula)
{
    ASSERT_NE(label, nullptr);
    const BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    ASSERT_NE(font, nullptr);
    const Vector2 box = label->getSize();
    const Vector2 drawn = font->measureVisibleString(label->getText(), label->mTextScale);
    EXPECT_LE(drawn.x, box.x + 0.01f) << label->getText();
    EXPECT_LE(drawn.y, box.y + 0.01f) << label->getText();
    // The text as given: wrapping only adds line breaks after its blanks.
    std::string text = label->getText();
    // This recovers the original only for texts that had no line breaks of their own.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    const Vector2 atFormula = font->measureVisibleString(font->wrapString(text, formula, box.x), formula);
    // With a formula of 0.5 and a box of 100 by 40, text that wraps to 90 by 30 must keep 0.5,
    // while text that wraps to 90 by 48 must have been made smaller.
    if (atFormula.x <= box.x && atFormula.y <= box.y)
        EXPECT_NEAR(label->mTextScale, formula, 1e-5f) << text;
    else
        EXPECT_LT(label->mTextScale, formula) << text;
}

} // namespace Kestovar::Testing
