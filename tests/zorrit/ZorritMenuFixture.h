#pragma once

// The sibling menus on a real GL context and the shipped layouts, with the
// sibling test database open as database 1000 and a small database 0 holding
// the shared Settings rows (and the main game's PlayerData).

#include "ZorritScreenFixture.h"

#include "Progress/GameSettings.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/PlatformManager.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ZorritTest
{

class ZorritMenus : public ZorritScreens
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
        mTier = PlatformManager::getInstancePtr()->getMemoryTier();
        PlatformManager::getInstancePtr()->setMemoryTier(64);
    }
    void TearDown() override
    {
        Testing::resetScreenManager();
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(1000);
        DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        PlatformManager::getInstancePtr()->setMemoryTier(mTier);
        resetSiblingState();
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        ZorritScreens::TearDown();
    }

    // An empty stack again, with the sibling screen loader.
    void restart()
    {
        Testing::resetScreenManager();
        ScreenManager::mLayerCount = 2;
        ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
    }
    // Pushes the screen; the first frame applies the push and runs the
    // screen's first update.
    template <class S>
    S* open(unsigned int id, const PropertyList& properties = PropertyList())
    {
        push(id, properties);
        frame();
        auto* screen = dynamic_cast<S*>(top());
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    int count(int id) const { return static_cast<int>(mMessages->withId(id).size()); }
    std::string setting(const std::string& name) const
    {
        return mShared.scalar("SELECT Value FROM Settings WHERE Name='" + name + "'");
    }
    // Adds rows to the small English text table.
    static void addTexts(const std::string& rows)
    {
        const std::string table = "TEXT_ID\tENGLISH\n" + rows;
        TextManager::parseScriptTable(table.data(), table.size());
    }

    Testing::TempDatabase mDb;
    Testing::TempDatabase mShared{"CREATE TABLE Settings (Name TEXT PRIMARY KEY NOT NULL, Value INTEGER);"
                                  "CREATE TABLE PlayerData (EventName TEXT PRIMARY KEY NOT NULL, EventValue INTEGER,"
                                  " EventStringValue TEXT);"};
    int mTier = 0;
};

} // namespace ZorritTest
