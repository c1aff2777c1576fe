#pragma once

// The play screen's test fixture: levels made from text maps, pushed like
// any screen and played on a real GL context; the progress tests add a
// database made from the player schema.

#include "Database/DatabaseManager.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GraphicsGL.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_WaterTest.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/PlatformManager.h"
#include "World/GameState.h"
#include "World/World.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/TempDatabase.h"
#include "support/game/GameScreenFixtures.h"
#include "support/game/LevelFolder.h"
#include "support/host/ScopedEnv.h"
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PlayScreenTesting
{

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

// A map `columns` wide and `rows` high: soil in the bottom `soilRows` rows,
// a band of water seeds above it, empty above that.
inline std::string levelMap(int columns, int rows, int soilRows = 6, int waterRows = 6)
{
    std::string map;
    for (int y = 0; y < rows; ++y)
    {
        char c = '.';
        if (y >= rows - soilRows)
        {
            c = '#';
        }
        else if (y >= rows - soilRows - waterRows)
        {
            c = 'w';
        }
        map += std::string(size_t(columns), c) + "\n";
    }
    return map;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fade that reports a chosen phase and keeps the steps it was given.
class StepLog : public Transition
{
public:
    unsigned int update(float elapsedSeconds) override
    {
        steps.push_back(elapsedSeconds);
        return phase;
    }

    std::vector<float> steps;
    unsigned int phase = TP_In;
};

class PlayScreenTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        GameSettings::currentLevelPackName.clear();
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::currentLevelName = "LN_TEST";
        GameSettings::currentLevelIndex = 1;
        GameSettings::currentLevelIsBonus = false;
        GameSettings::currentLevelIsSecret = false;
        GameSettings::currentLevelChallengeID = -1;
        GameSettings::CurrentDeviceOrientation = 0;
        GameSettings::musicOn = false;
        GameSettings::loadFluidTextures();
        mSavedMemoryClass = PlatformManager::getInstancePtr()->getMemoryTier();
        PlatformManager::getInstancePtr()->setMemoryTier(512);
        // As the shell sets it: the fluids' off-screen pass puts it back.
        GraphicsGL::setViewport(0, 0, surfaceWidth(), surfaceHeight());
    }

    void TearDown() override
    {
        clearScreens();
        for (OndrelConstants::FluidDescription& fluid : OndrelConstants::FluidDescriptions)
        {
            fluid.mColorTexture = fluid.mMurkTexture = fluid.mAlphaTexture = SharedPtr<Texture>();
        }
        PlatformManager::getInstancePtr()->setMemoryTier(mSavedMemoryClass);
        GameSettings::musicOn = false;
        GameScreenTest::TearDown();
    }

    // The push the level starter makes: the level, a camera 24 units high.
    static PropertyList pushOf(const std::string& level)
    {
        PropertyList properties;
        properties.setValueForKey("Level", Property(level));
        properties.setValueForKey("CameraSize", Property(Vector2(64.0f, 24.0f)));
        properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
        return properties;
    }

    // Pushes the level and runs the frame that applies the push.
    Screen_WaterTest* play(const std::string& map, PropertyList properties = PropertyList(),
                           const std::string& objects = "<Objects/>")
    {
        const std::string path = mLevels.addLevel("level" + std::to_string(mCount++), map, objects);
        PropertyList push = pushOf(path);
        for (const auto& [key, value] : properties)
        {
            push.setValueForKey(key, value);
        }
        ScreenManager::pushScreen(ST_WaterTest, push);
        ScreenManager::commitScreenChanges();
        frame();
        auto* screen = topAs<Screen_WaterTest>();
        // A map without goals is won at once by its rules object; unless a
        // test asks for the verdicts, the level is kept undecided.
        if (!mKeepRules && screen != nullptr && screen->mWorld && screen->mWorld->mGameState)
        {
            undecided(*screen->mWorld->mGameState);
        }
        return screen;
    }

    static void undecided(GameState& rules)
    {
        rules.mDuckGoalMode = false;
        rules.mWon = false;
        rules.mLost = false;
    }

    static Widget* widgetOf(Screen_WaterTest* screen, int id) { return screen->getWidgetManager()->getWidget(id); }

    Kestovar::Testing::LevelFolder mLevels;
    int mCount = 0;
    bool mKeepRules = false;
    int mSavedMemoryClass = 0;
};

class PlayScreenProgressTest : public PlayScreenTest
{
protected:
    void SetUp() override
    {
        PlayScreenTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), PlayerDatabase::KEY));
        ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (Name, Filename, PackName, Stars, TimesPlayed, TimesFinished,"
                             " BestScore, PlayTime) VALUES ('LN_A', 'a', 'LP_TEST', 2, 3, 1, 500, 10);"
                             "INSERT INTO VexleyChallengeInfo (ID, LevelName, TimesPlayed, TimesCompleted)"
                             " VALUES (7, 'a', 2, 0);"));
        GameSettings::currentLevelPackName = "LP_TEST";
        GameSettings::currentLevelPackIndex = 0;
        GameSettings::currentLevelName = "LN_A";
    }

    void TearDown() override
    {
        DatabaseManager::closeDatabase(PlayerDatabase::KEY);
        PlayScreenTest::TearDown();
    }

    std::string level(const std::string& column) const
    {
        return mDb.scalar("SELECT " + column + " FROM LevelInfo WHERE Name = 'LN_A'");
    }
    std::string challenge(const std::string& column) const
    {
        return mDb.scalar("SELECT " + column + " FROM VexleyChallengeInfo WHERE ID = 7");
    }

    Kestovar::Testing::TempDatabase mDb{readFile(ONDREL_PLAYER_SCHEMA)};
};

} // namespace PlayScreenTesting
