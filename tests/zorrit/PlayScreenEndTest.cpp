// The sibling play screen at the ends of a level: a win stored the moment
// the rules report it, a level without a row that stores nothing, a level
// that cannot be played shown and left, the next level outside the packs,
// and a level that plays the same frames however it is reached.

#include "PlayScreenFixture.h"

#include "Screens/ScreenSettings.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace ZorritTest
{
namespace
{

using Zorrit::ScreenSettings;

// Water sprayed from a spout with a random spread of angle and mouth: its
// frames depend on every random number the level draws.
std::string sprayObjects()
{
    return "<Objects>" +
           object("spray", 12, 3,
                  {{"Type", "spout"},
                   {"Filename", "/Zorrit/Objects/spout.hs"},
                   {"FluidType", "water"},
                   {"NumberParticles", "-1"},
                   {"ParticlesPerSecond", "40"},
                   {"ExpulsionAngleVariation", "60"},
                   {"OffsetVariation", "1"}}) +
           "</Objects>";
}

// The positions of the world's particles, as one number.
size_t frameHash(const Zorrit::World& world)
{
    size_t hash = 0;
    const auto mix = [&hash](float value) { hash = hash * 1000003u ^ std::hash<float>()(value); };
    for (int type = 0; type < Zorrit::ZC::NUM_FLUID_TYPES; ++type)
    {
        const Kestovar::FluidParticleSet& set = *world.mFluids->getParticlesForFluid(type);
        for (const Kestovar::FluidParticle& p : set.mParticles)
        {
            if (p.alive)
            {
                mix(p.position.x);
                mix(p.position.y);
            }
        }
    }
    return hash;
}

// A frame of a level: the game time its world has stepped through, and the
// positions of its particles as one number.
using Frame = std::pair<float, size_t>;

class PlayScreenEnds : public PlayScreen
{
protected:
    // The first `count` frames in which the screen's current world has
    // stepped.
    std::vector<Frame> frames(Screen_Game* screen, size_t count)
    {
        std::vector<Frame> seen;
        for (int guard = 0; seen.size() < count && guard < 600; ++guard)
        {
            frame();
            if (screen->mWorld && screen->mReady && screen->mWorld->mElapsedTime > 0.0f)
            {
                seen.emplace_back(screen->mWorld->mElapsedTime, frameHash(*screen->mWorld));
            }
        }
        return seen;
    }

    // Takes every screen off.
    void clearScreens()
    {
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        frame();
        ASSERT_EQ(top(), nullptr);
    }

    // Leaves whatever plays and plays the level anew.
    Screen_Game* playAfresh(const std::string& path)
    {
        clearScreens();
        return play(path);
    }
};

// Two runs' frames from the first game time both have seen on.
void expectSameFrames(const std::vector<Frame>& a, const std::vector<Frame>& b)
{
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const float start = std::max(a.front().first, b.front().first);
    const auto from = [start](const std::vector<Frame>& frames) {
        return std::find_if(frames.begin(), frames.end(), [start](const Frame& f) { return f.first >= start; });
    };
    const std::vector<Frame> first(from(a), a.end());
    const std::vector<Frame> second(from(b), b.end());
    const size_t common = std::min(first.size(), second.size());
    ASSERT_GE(common, 60u);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + long(common), second.begin()));
}

// The world seeds the random source when a level loads: the level plays the
// same frames after a retry, after another level was played and with other
// progress saved.
TEST_F(PlayScreenEnds, ALevelPlaysTheSameFramesHoweverItIsReached)
{
    const std::string spray = addLevel("spray", sprayObjects());
    const std::string other = addLevel("other", goalObjects());
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesPlayed, "
                         "IgnoreInStarCount, Type, IsBonus, ParTime, BestScore) VALUES "
                         "(710, 'SPRAY', '/Zorrit/Levels/spray', 'P_S', 0, 1, 0, 0, 0, 0, 40, 0)"));
    Screen_Game* screen = play(spray);
    const std::vector<Frame> first = frames(screen, 90);
    ASSERT_EQ(first.size(), 90u);
    // The spray is under way: the frames differ from one another.
    EXPECT_NE(first.front().second, first.back().second);

    struct Way
    {
        const char* what;
        std::function<Screen_Game*()> reach;
    };
    const Way ways[] = {
        {"a retry",
         [&] {
             // Once the fade has covered the screen the level loads anew,
             // its world at the start of its game time.
             screen->replayLevel(false);
             frame();
             runUntil([&] { return screen->mReady && screen->mWorld && screen->mWorld->mElapsedTime == 0.0f; }, 2.0f);
             return screen;
         }},
        {"after another level",
         [&] {
             Screen_Game* played = playAfresh(other);
             frames(played, 30);
             return playAfresh(spray);
         }},
        {"with other progress",
         [&] {
             EXPECT_TRUE(mDb.exec("UPDATE LevelInfo SET Stars=3, TimesPlayed=12, TimesFinished=4, BestScore=900;"
                                  "UPDATE CollectibleInfo SET Unlocked=1, HasViewed=1;"));
             return playAfresh(spray);
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.what);
        screen = way.reach();
        expectSameFrames(frames(screen, 90), first);
    }
}

// The win's whole result is in the database on the frame the screen takes
// the win, long before the hero celebrates and the popup comes; a star the
// rules count after it is added when the popup comes.
TEST_F(PlayScreenEnds, AWinIsStoredTheMomentItIsTaken)
{
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesPlayed, "
                         "IgnoreInStarCount, Type, IsBonus, ParTime, BestScore) VALUES "
                         "(720, 'STORED', '/Zorrit/Levels/stored', 'P_E', 0, 1, 0, 0, 0, 0, 40, 0),"
                         "(721, 'STORED_NEXT', '/Zorrit/Levels/stored_next', 'P_E', 0, 0, 0, 0, 0, 0, 40, 0)"));
    GameSettings::currentLevelPackName = "P_E";
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelName = "STORED";
    Screen_Game* screen = play(addLevel("stored", goalObjects()));
    ASSERT_TRUE(runUntil([&] { return screen->mWorld->mGameState->isGameWon(); }, 20.0f));
    // One goal seed has filled, a second will.
    using SecondaryGoal = Zorrit::GameState::SecondaryGoal;
    std::vector<SecondaryGoal>& seeds = screen->mWorld->mGameState->mSecondaryGoals;
    seeds = {SecondaryGoal{nullptr, true, false, 0}, SecondaryGoal{nullptr, false, false, 0}};
    frame();
    ASSERT_TRUE(screen->mWon);
    EXPECT_FALSE(screen->mResultsPushed);
    EXPECT_EQ(mDb.scalar("SELECT Stars || '|' || TimesFinished || '|' || TimesPlayed FROM LevelInfo WHERE ID=720"),
              "1|1|1");
    const int stored = count("SELECT BestScore FROM LevelInfo WHERE ID=720");
    EXPECT_GT(stored, 0);
    EXPECT_EQ(count("SELECT Unlocked FROM LevelInfo WHERE ID=721"), 1);

    // A second star counted before the popup: stored with it, once.
    seeds[1].mSucceeded = true;
    ASSERT_TRUE(runUntil([&] { return screen->mResultsPushed; }, 5.0f));
    EXPECT_EQ(mDb.scalar("SELECT Stars || '|' || TimesFinished || '|' || TimesPlayed FROM LevelInfo WHERE ID=720"),
              "2|1|1");
    EXPECT_GE(count("SELECT BestScore FROM LevelInfo WHERE ID=720"), stored + 500);
    EXPECT_EQ(screen->mResultKeys["Stars"].asInt(), 2);
    EXPECT_EQ(screen->mResultKeys["IsHighScore"].asInt(), 1);
}

// A level without a row (one opened from a file) is played and won, but
// has no score to beat, finds nothing to unlock and completes no pack.
TEST_F(PlayScreenEnds, ALevelWithoutARowStoresAndUnlocksNothing)
{
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelIndex = -1;
    GameSettings::currentLevelName = "loose";
    ASSERT_TRUE(mDb.exec("INSERT INTO CollectibleInfo (ID, BaseName, Type) VALUES (90, 'COL_LOOSE', 0)"));
    for (const char* id : {"ACH_QEL_THREE", "ACH_QEL_SIX"})
    {
        ASSERT_TRUE(mDb.exec(std::string("INSERT INTO Achievements (ID) VALUES ('") + id + "')"));
    }
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    achievements->loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
    achievements->resetAchievementProgress();
    achievements->clearCompletedAchievementsToPublishToFacebook();
    const int unlockedBefore = count("SELECT COUNT(*) FROM LevelInfo WHERE Unlocked=1");
    Screen_Game* screen = play(addLevel("loose", goalObjects()));
    ASSERT_TRUE(runUntil([&] { return screen->mWorld->mGameState->isGameWon(); }, 20.0f));
    screen->mFoundCollectible = "COL_LOOSE";
    ASSERT_TRUE(runUntil([&] { return screen->mResultsPushed; }, 5.0f));
    EXPECT_EQ(screen->mResultKeys["IsHighScore"].asInt(), 0);
    EXPECT_EQ(count("SELECT Unlocked FROM CollectibleInfo WHERE ID=90"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LevelInfo WHERE Unlocked=1"), unlockedBefore);
    // No pack's progress to complete.
    EXPECT_TRUE(achievements->getCompletedToPublish().empty());
    achievements->resetAchievementProgress();
    achievements->clearCompletedAchievementsToPublishToFacebook();
}

// A level whose objects file is missing, or that does not load at all, is
// never played (without objects it would be won at once): the screen shows
// the problem and, once it is read, goes back where the level came from.
TEST_F(PlayScreenEnds, ALevelThatCannotBePlayedIsShownAndLeft)
{
    struct Case
    {
        const char* what;
        bool image;
        int packIndex;
        int message;         // what leaving sends, or 0
        unsigned int screen; // what leaving opens, or 0
    };
    const Case cases[] = {
        {"no objects file, outside the packs", true, -1, ScreenSettings::MESSAGE_STOP_GAME, 0},
        {"no objects file, in a pack", true, 2, 0, Zorrit::SID_LevelSelect},
        {"no level image", false, -1, ScreenSettings::MESSAGE_STOP_GAME, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearScreens();
        mJournal.clear();
        mMessages->sent.clear();
        GameSettings::currentLevelPackName = c.packIndex >= 0 ? "P_B" : "";
        GameSettings::currentLevelIndex = c.packIndex;
        const std::string name = std::string("broken") + (c.image ? "_objects" : "_image");
        if (c.image)
        {
            addLevel(name, goalObjects());
            mFiles.removeFile("/Zorrit/Levels/" + name + ".xml");
        }
        Screen_Game* screen = play("/Zorrit/Levels/" + name + ".png");
        run(1.0f);
        EXPECT_FALSE(screen->mReady);
        EXPECT_FALSE(screen->mWon);
        ASSERT_EQ(std::count(mJournal.begin(), mJournal.end(), "512:enter"), 1) << ::testing::PrintToString(mJournal);
        EXPECT_TRUE(mMessages->withId(ScreenSettings::MESSAGE_STOP_GAME).empty());
        // The notice read and closed: back where the level came from.
        ScreenManager::popScreen(false);
        ScreenManager::commitScreenChanges();
        frame();
        run(1.0f);
        if (c.message != 0)
        {
            EXPECT_EQ(mMessages->withId(c.message).size(), 1u);
        }
        if (c.screen != 0)
        {
            EXPECT_NE(ScreenManager::getScreenWithName(c.screen), nullptr);
        }
        EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "512:enter"), 1) << "shown once";
    }
}

// "Next" outside the packs with no level after it (a level opened from a
// file) goes back to the main menu and keeps the level as it was; it never
// loads an empty path.
TEST_F(PlayScreenEnds, NextOutsideThePacksWithNothingAfterGoesToTheMainMenu)
{
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelIndex = -1;
    GameSettings::currentLevelName = "alone";
    const std::string path = addLevel("alone", goalObjects());
    Screen_Game* screen = play(path);
    ASSERT_TRUE(screen->finishedLoading());
    push(Zorrit::SID_Popup, PropertyList());
    frame();
    mMessages->sent.clear();
    screen->nextLevel(false, false);
    run(1.0f);
    EXPECT_EQ(screen->mLevelPath, path);
    EXPECT_FALSE(screen->mTransition) << "no level to fade to";
    EXPECT_EQ(mMessages->withId(ScreenSettings::MESSAGE_STOP_GAME).size(), 1u);
}

} // namespace
} // namespace ZorritTest
