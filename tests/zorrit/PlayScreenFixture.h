#pragma once

// The sibling play screen (513) on a real GL context and a copy of the test
// database: text-map goal levels served from memory, the shipped layout,
// screens above it built by a recording loader.

#include "ZorritScreenFixture.h"
#include "ZorritTextMap.h"

#include "Interactive/Door.h"
#include "Interactive/Generator.h"
#include "Interactive/Portal.h"
#include "Interactive/WaterBalloon.h"
#include "Progress/GameSettings.h"
#include "Screens/Screen_Game.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseManager.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Sound/SoundManager.h"
#include "audio/AudioSystem.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/TempDatabase.h"
#include "support/host/AudioFixtures.h"
#include "support/host/PngWriter.h"
#include "support/host/ScopedEnv.h"

#include <filesystem>

namespace ZorritTest
{

using Zorrit::GameSettings;
using Zorrit::Screen_Game;

// A 24 x 24 open level with a dirt floor.
inline std::string openMap()
{
    std::string map;
    for (int row = 0; row < 24; ++row)
    {
        map += std::string(24, row >= 22 ? '#' : '.') + "\n";
    }
    return map;
}

inline std::string object(const std::string& name, int column, int row,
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
inline std::string goalObjects(const std::string& allowed = "water")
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

// The objects with one more object added.
inline std::string withObject(std::string objects, const std::string& extra)
{
    return objects.insert(objects.rfind("</Objects>"), extra);
}

// A straight tube pipe along row 19, under the hero: 16.25 object units
// long, 13 world units at the world's 0.8 scale.
inline std::string exitTube()
{
    return object("exit_tube", 2, 19,
                  {{"Type", "pipe"}, {"Filename", "/Zorrit/Objects/pipe.hs"}, {"PathPoints", "0 0,16.25 0"}});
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
        // The hero outlives the levels; its pictures do not outlive the context.
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(Zorrit::World::HERO_ACTOR);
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

} // namespace ZorritTest
