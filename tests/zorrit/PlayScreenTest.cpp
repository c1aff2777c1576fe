// The sibling play screen (513) on a real GL context and a copy of the test
// database: text-map goal levels served from memory, the shipped layout,
// screens above it built by a recording loader.

#include "ZorritScreenFixture.h"
#include "ZorritTextMap.h"

#include "Interactive/Generator.h"
#include "Progress/GameSettings.h"
#include "Screens/Screen_Game.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Database/DatabaseManager.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/TempDatabase.h"
#include "support/host/PngWriter.h"

#include <filesystem>

namespace ZorritTest
{
namespace
{

using Zorrit::GameSettings;
using Zorrit::Screen_Game;

// A 24 x 24 open level with a dirt floor.
std::string openMap()
{
    std::string map;
    for (int row = 0; row < 24; ++row)
    {
        map += std::string(24, row >= 22 ? '#' : '.') + "\n";
    }
    return map;
}

std::string object(const std::string& name, int column, int row,
                   const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string out = "<Object name=\"" + name + "\"><GridLocation value=\"" + std::to_string(column) + "," +
                      std::to_string(row) + "\"/><Properties>";
    for (const auto& [key, value] : properties)
    {
        out += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return out + "</Properties></Object>";
}

// Water pours over a drain feeding the generator of the portal's door:
// won by itself after a few seconds. `allowed` "steam" makes it lost at once.
std::string goalObjects(const std::string& allowed = "water")
{
    return "<Objects>" +
           object("pour", 8, 3,
                  {{"Type", "spout"},
                   {"Filename", "/Zorrit/Objects/spout.hs"},
                   {"FluidType", "water"},
                   {"NumberParticles", "-1"},
                   {"ParticlesPerSecond", "10"}}) +
           object("drain", 8, 14,
                  {{"Type", "spout"},
                   {"Filename", "/Zorrit/Objects/basic_drain.hs"},
                   {"NoCutHole", "1"},
                   {"ConnectedGenerator0", "gen"}}) +
           object("gen", 20, 4,
                  {{"Type", "generator"},
                   {"Filename", "/Zorrit/Objects/generator.hs"},
                   {"AllowedFluids", allowed},
                   {"ConnectedDoor0", "PORTAL_DOOR_0"}}) +
           object("portal", 20, 12,
                  {{"Type", "portal"}, {"Filename", "/Zorrit/Objects/portal.hs"}, {"NumberDoors", "1"}}) +
           "</Objects>";
}

class PlayScreen : public ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        resetSiblingState();
        std::filesystem::copy_file(ZORRIT_FIXTURE_DB, mDb.path(), std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
        ASSERT_TRUE(DatabaseManager::openDatabase(mShared.path(), DatabaseManager::MAIN_GAME_DATABASE_KEY));
        mRecording = SharedPtr<Callback>(new Testing::RecordingScreenLoader(
            mJournal, {Zorrit::SID_MenuOverlay, Zorrit::SID_Popup, Zorrit::SID_LevelSelect, Zorrit::SID_MenuBackground,
                       Zorrit::SID_FullScreenAlert}));
        ScreenManager::addScreenLoader(mRecording, Zorrit::ScreenLoader::ORDER_KEY - 1);
        GameSettings::musicOn = false;
        Zorrit::Screen_Game::mStarseedDead = false;
        GameSettings::didExplode = false;
    }
    void TearDown() override
    {
        Testing::resetScreenManager();
        ScreenManager::removeScreenLoader(mRecording);
        DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        ZorritScreens::TearDown();
    }

    // Writes "/Zorrit/Levels/<name>.png" and its objects file.
    std::string addLevel(const std::string& name, const std::string& objects, const std::string& map = openMap())
    {
        Zorrit::LevelTextMap::Image image;
        std::string error;
        EXPECT_TRUE(Zorrit::LevelTextMap::parse(map, image, error)) << error;
        const std::string path = "/Zorrit/Levels/" + name + ".png";
        mFiles.setFile(path, Testing::encodePNG(image.rgba, image.width, image.height));
        mFiles.setFile("/Zorrit/Levels/" + name + ".xml", objects);
        return path;
    }

    Screen_Game* play(const std::string& path, PropertyList list = PropertyList())
    {
        list.setValueForKey("Level", Property(path));
        push(Zorrit::SID_Game, list);
        frame();
        auto* screen = dynamic_cast<Screen_Game*>(top());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Frames until the condition holds, at most `seconds`; whether it held.
    template <class F>
    bool runUntil(F&& condition, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += STEP)
        {
            if (condition())
            {
                return true;
            }
            frame();
        }
        return condition();
    }

    int count(const char* sql) const { return std::stoi(mDb.scalar(sql)); }

    Testing::MemoryFileHandler mFiles{5};
    Testing::TempDatabase mDb;
    Testing::TempDatabase mShared{"CREATE TABLE Settings (Name TEXT PRIMARY KEY NOT NULL, Value INTEGER);"
                                  "CREATE TABLE LevelInfo (PackName TEXT, TimesFinished INTEGER, Stars INTEGER);"};
    Testing::Journal mJournal;
    SharedPtr<Callback> mRecording;
};

TEST_F(PlayScreen, LoadsInTwoHalvesInEitherOrderAndReportsReadyOnce)
{
    const std::string path = addLevel("halves", goalObjects());
    for (bool levelLast : {false, true})
    {
        SCOPED_TRACE(levelLast ? "the level finishes last" : "the level finishes first");
        if (top() != nullptr)
        {
            ScreenManager::popScreen(true);
            frame();
        }
        mMessages->sent.clear();
        mFiles.setDeferred(levelLast);
        Screen_Game* screen = play(path);
        ASSERT_NE(screen, nullptr);
        if (levelLast)
        {
            // Every read waits, answered in the order asked: the level image
            // first, the layout later; the image's answer asks for the
            // objects file, which waits behind the layout.
            EXPECT_FALSE(screen->mLevelLoaded);
            EXPECT_FALSE(screen->mWidgetsLoaded);
            while (!screen->mWidgetsLoaded && mFiles.pendingCount() > 0)
            {
                mFiles.answerNext();
            }
            EXPECT_TRUE(screen->mWidgetsLoaded);
            EXPECT_FALSE(screen->mLevelLoaded);
            EXPECT_FALSE(screen->finishedLoading());
            frame();
            EXPECT_TRUE(mMessages->withId(Screen_Game::MESSAGE_LEVEL_READY).empty());
            while (mFiles.pendingCount() > 0)
            {
                mFiles.answerPending();
            }
            mFiles.setDeferred(false);
        }
        else
        {
            EXPECT_TRUE(screen->mLevelLoaded);
        }
        EXPECT_TRUE(screen->finishedLoading());
        EXPECT_TRUE(screen->mReady);
        EXPECT_EQ(mMessages->withId(Screen_Game::MESSAGE_LEVEL_READY).size(), 1u);
        EXPECT_EQ(mMessages->withId(Screen_Game::MESSAGE_HIDE_BANNER).size(), 1u);
        ASSERT_NE(widgetOf(Screen_Game::HUD_PAUSE), nullptr);
        EXPECT_TRUE(widgetOf(Screen_Game::HUD_PAUSE)->mEnabled);
        // 320 x 480 points: at most 80 columns.
        EXPECT_EQ(screen->mWorld->mMaxGridWidth, 80);
        EXPECT_EQ(screen->mLevelPath, path);
    }
}

TEST_F(PlayScreen, ThePushKeysSetTheCameraAndTheLevel)
{
    // No "Level": the default test level; a one-character meta file is none.
    PropertyList list;
    list.setValueForKey("CameraSize", Property(Vector2(10.0f, 20.0f)));
    list.setValueForKey("MetaFile", Property(std::string("x")));
    list.setValueForKey("JustWatching", Property(1));
    push(Zorrit::SID_Game, list);
    frame();
    auto* screen = dynamic_cast<Screen_Game*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mLevelPath, Screen_Game::DEFAULT_LEVEL);
    EXPECT_FALSE(screen->mPlaying);
    EXPECT_TRUE(screen->finishedLoading()) << "the shipped test level loads with its own objects file";
    // The level (19.2 units) is wider than the camera: both axes widen.
    EXPECT_NEAR(screen->mLevelCameraSize.x, 19.2f, 1e-3f);
    EXPECT_NEAR(screen->mLevelCameraSize.y, 20.0f * 19.2f / (20.0f * 320.0f / 480.0f), 1e-3f);
    EXPECT_FALSE(screen->mWorld->mObjects.empty());
}

TEST_F(PlayScreen, TheCameraSizeFollowsTheScreenAspect)
{
    Screen_Game screen;
    PropertyList list;
    list.setValueForKey("CameraSize", Property(Vector2(10.0f, 20.0f)));
    list.setValueForKey("Level", Property(std::string("/Zorrit/Levels/none.png")));
    screen.loadPropertyList(list);
    EXPECT_NEAR(screen.mLevelCameraSize.x, 13.333f, 1e-3f);
    EXPECT_FLOAT_EQ(screen.mLevelCameraSize.y, 20.0f);
    EXPECT_FALSE(screen.mLevelLoaded);
}

TEST_F(PlayScreen, TheWorldStepsOneAndAHalfTimesPerFrameAndStandsStillUnderAnotherScreen)
{
    Screen_Game* screen = play(addLevel("steps", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i)
    {
        frame();
        steps.push_back(screen->mLastSteps);
    }
    // Once and twice in turn: 1.5 steps a frame.
    EXPECT_TRUE(steps == (std::vector<int>{1, 2, 1, 2}) || steps == (std::vector<int>{2, 1, 2, 1}))
        << ::testing::PrintToString(steps);

    push(Zorrit::SID_FullScreenAlert, PropertyList());
    frame();
    const float time = screen->mPlayTime;
    screen->mLastSteps = -1;
    run(1.0f);
    EXPECT_TRUE(screen->mFrozen);
    EXPECT_EQ(screen->mPlayTime, time);
    EXPECT_EQ(screen->mLastSteps, -1);
}

TEST_F(PlayScreen, TwoBackKeysOpenOnePauseOverlay)
{
    Screen_Game* screen = play(addLevel("pause", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    mJournal.clear();
    screen->backKeyPressed();
    screen->backKeyPressed();
    frame();
    frame();
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "520:enter"), 1) << ::testing::PrintToString(mJournal);
}

TEST_F(PlayScreen, AWinWritesTheRowAndHandsTheScoresToThePopup)
{
    const std::string path = addLevel("win", goalObjects());
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesPlayed, "
                         "IgnoreInStarCount, Type, IsBonus, ParTime, BestScore) VALUES "
                         "(700, 'W1', '/Zorrit/Levels/win', 'P_W', 0, 1, 0, 0, 0, 0, 40, 0)"));
    Screen_Game* screen = play(path);
    ASSERT_TRUE(runUntil([&] { return screen->mWon; }, 20.0f));
    EXPECT_FALSE(screen->mLost);
    EXPECT_FALSE(widgetOf(Screen_Game::HUD_PAUSE)->mEnabled);
    // The win stops the clock: make this attempt 30 s long.
    screen->mPlayTime = 30.0f;
    // Without a hero the popup comes 2.75 s after the win.
    run(2.5f);
    EXPECT_FALSE(screen->mResultsPushed);
    ASSERT_TRUE(runUntil([&] { return screen->mResultsPushed; }, 0.5f));
    EXPECT_TRUE(screen->mFrozen);
    run(1.0f);

    const PropertyList& keys = screen->mResultKeys;
    EXPECT_EQ(keys["ScoreTime"].asInt(), 200);
    EXPECT_EQ(keys["BonusTime"].asInt(), 10);
    EXPECT_EQ(keys["ScoreStars"].asInt(), 0);
    EXPECT_EQ(keys["ScoreOverflow"].asInt(), 20 * screen->mWorld->mGameState->getGoalOverflow());
    EXPECT_EQ(keys["Stars"].asInt(), 0);
    EXPECT_EQ(keys["IsHighScore"].asInt(), 1);
    EXPECT_EQ(keys["IsBonus"].asInt(), 0);
    EXPECT_EQ(keys["IsSecret"].asInt(), 0);
    EXPECT_TRUE(keys.keyExists("LocationTag"));
    EXPECT_TRUE(keys.keyExists("ZorritHeadUp"));
    EXPECT_FALSE(keys.keyExists("AttemptPackUnlock"));
    EXPECT_FALSE(keys.keyExists("CollectibleID"));
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "522:enter"), 1);

    EXPECT_EQ(count("SELECT TimesPlayed FROM LevelInfo WHERE ID=700"), 1);
    EXPECT_EQ(count("SELECT TimesFinished FROM LevelInfo WHERE ID=700"), 1);
    EXPECT_EQ(count("SELECT PlayTime FROM LevelInfo WHERE ID=700"), 30);
    EXPECT_EQ(count("SELECT BestScore FROM LevelInfo WHERE ID=700"),
              keys["ScoreTime"].asInt() + keys["ScoreStars"].asInt() + keys["ScoreOverflow"].asInt());
    // Three score messages follow, in order.
    std::vector<std::string> parts;
    for (const SentMessage& m : mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT))
    {
        if (m.properties["action"].asString() == "success")
        {
            parts.push_back(m.properties["type"].asString());
        }
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"score_stars", "score_time", "score_overflow"}));
}

TEST_F(PlayScreen, ALossRestartsByItselfOneAndAHalfSecondsLater)
{
    Screen_Game* screen = play(addLevel("lose", goalObjects("steam")));
    ASSERT_TRUE(runUntil([&] { return screen->mLost; }, 1.0f));
    const auto fails = mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT);
    ASSERT_FALSE(fails.empty());
    EXPECT_EQ(fails.back().properties["action"].asString(), "fail");
    // The generator takes only steam: reason 1 says so.
    EXPECT_EQ(fails.back().properties["type"].asString(), "out_of_steam");
    run(1.4f);
    EXPECT_LT(screen->mOutcomeTimer, 1.5f);
    EXPECT_FALSE(screen->mTransition) << "not before 1.5 s";
    ASSERT_TRUE(runUntil([&] { return screen->mTransition != nullptr; }, 0.2f));
    EXPECT_FALSE(screen->mLost);
    EXPECT_EQ(screen->mRetries, 1);
    // The fade covers the screen, the level loads again and the fade ends.
    ASSERT_TRUE(runUntil([&] { return screen->finishedLoading() && !screen->mTransition; }, 2.0f));
    // The reload wrote the lost attempt's retry.
    EXPECT_EQ(screen->mRetries, 0);
}

TEST_F(PlayScreen, TheFailureWordComesFromTheReasonAndTheFirstGenerator)
{
    Screen_Game* screen = play(addLevel("words", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    Zorrit::Generator* generator = nullptr;
    for (Zorrit::InteractiveObject* o : screen->mWorld->mObjects)
    {
        generator = generator ? generator : dynamic_cast<Zorrit::Generator*>(o);
    }
    ASSERT_NE(generator, nullptr);
    struct Case
    {
        int reason;
        float killKind;
        std::set<int> allowed;
        const char* word;
    };
    using namespace Zorrit::ZC;
    const Case cases[] = {
        {2, 1.0f, {FT_WATER}, "hot_ooze"},        {2, 0.0f, {FT_WATER}, "black_ooze"},
        {2, -1.0f, {FT_WATER}, "cold_ooze"},      {1, 0.0f, {FT_WATER}, "out_of_water"},
        {1, 0.0f, {FT_STEAM}, "out_of_steam"},    {1, 0.0f, {FT_BLACK_OOZE}, "unknown_failure"},
        {3, 1.0f, {FT_WATER}, "unknown_failure"}, {4, -1.0f, {FT_WATER}, "unknown_failure"},
        {5, 0.0f, {FT_WATER}, "unknown_failure"},
    };
    for (const Case& c : cases)
    {
        generator->mKillKind = c.killKind;
        generator->mAllowedFluids = c.allowed;
        EXPECT_EQ(screen->failureWord(c.reason), c.word) << c.reason << " " << c.killKind;
    }
}

TEST_F(PlayScreen, CameraFitPullBackAndHeads)
{
    // A tall level (24 x 150 cells: 19.2 x 120 units) under a 10 x 20 camera
    // widened to the level's width.
    std::string tall;
    for (int row = 0; row < 150; ++row)
    {
        tall += std::string(24, row >= 148 ? '#' : '.') + "\n";
    }
    PropertyList list;
    list.setValueForKey("CameraSize", Property(Vector2(10.0f, 20.0f)));
    Screen_Game* screen = play(addLevel("tall", goalObjects(), tall), list);
    ASSERT_TRUE(screen->finishedLoading());
    const float widen = 19.2f / (20.0f * 320.0f / 480.0f);
    EXPECT_NEAR(screen->mLevelCameraSize.y, 20.0f * widen, 1e-3f);
    ASSERT_NE(screen->mSlider, nullptr);
    EXPECT_TRUE(screen->mSlider->mVisible);
    EXPECT_TRUE(screen->mSlideIn);

    // Pulled back: 0.4 below the bottom at once, 10 below by 5 this frame.
    const Kestovar::AABB& bounds = screen->mWorld->mWorldBounds;
    const float half = screen->mCamera->getSize().y * 0.5f;
    for (auto [below, moved] : {std::pair{0.4f, 0.4f}, std::pair{10.0f, 5.0f}})
    {
        screen->mCameraController->clearQueue();
        screen->mCameraController->endMovement(true);
        screen->mCamera->setPosition(Vector2(screen->mCamera->getPosition().x, bounds.mMin.y + half - below));
        const float before = screen->mCamera->getPosition().y;
        screen->mViewMin = screen->mCamera->getPosition() - screen->mCamera->getSize() * 0.5f;
        screen->mViewMax = screen->mCamera->getPosition() + screen->mCamera->getSize() * 0.5f;
        screen->_clipCameraToWorld();
        EXPECT_NEAR(screen->mCamera->getPosition().y - before, moved, 1e-3f) << below;
    }

    // A short level hides the slider and parks the camera at the lower left.
    Screen_Game* shortLevel = play(addLevel("short", goalObjects()));
    ASSERT_TRUE(shortLevel->finishedLoading());
    EXPECT_FALSE(shortLevel->mSlider->mVisible);
    const Kestovar::AABB& b = shortLevel->mWorld->mWorldBounds;
    EXPECT_NEAR(shortLevel->mStartCameraPos.x, b.mMin.x + shortLevel->mCamera->getSize().x * 0.5f, 1e-3f);
    EXPECT_NEAR(shortLevel->mStartCameraPos.y, b.mMin.y + shortLevel->mCamera->getSize().y * 0.5f, 1e-3f);
}

TEST_F(PlayScreen, NextOnAPacksLastLevelGoesToItsLevelSelect)
{
    Screen_Game* screen = play(addLevel("last", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    GameSettings::currentLevelPackName = "P_A";
    GameSettings::currentLevelIndex = 3;
    GameSettings::currentLevelName = "A4";
    push(Zorrit::SID_Popup, PropertyList());
    frame();
    mJournal.clear();
    screen->nextLevel(false, false);
    frame();
    run(2.0f);
    // No level follows: the play screen itself is left for the level select.
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_Game), nullptr);
    EXPECT_EQ(GameSettings::currentLevelIndex, 3);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_Popup), nullptr) << "the popup is taken off";
    EXPECT_NE(ScreenManager::getScreenWithName(Zorrit::SID_LevelSelect), nullptr);
}

} // namespace
} // namespace ZorritTest
