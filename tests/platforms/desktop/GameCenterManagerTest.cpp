// The shell's game-centre client over the host's game centre, whose answers
// arrive later (a queue the test drains).

#include "GameCenterManager.h"

#include "GameCentre.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Ondrel
{
namespace
{

using Kestovar::Host::GameCentre;
using Kestovar::Host::GameCentreOptions;

// Holds the host service and the answers it has posted. Nothing reaches the manager until answer()
// runs, so a test can look at the state between a request and its reply.
class GameCenterManagerTest : public ::testing::Test
{
protected:
    // Each call replaces the service made before, so an earlier reference or a manager built on it
    // must no longer be used.
    GameCentre& service(bool available = true, bool signedIn = true)
    {
        GameCentreOptions options;
        options.file = mFolder.file("gamecentre.json");
        options.available = available;
        options.playerSignedIn = signedIn;
        options.alias = "sam";
        options.post = [this](std::function<void()> answer) { mAnswers.push_back(std::move(answer)); };
        mService = std::make_unique<GameCentre>(options);
        return *mService;
    }

    // The platform's answers arrive.
    void answer()
    {
        while (!mAnswers.empty())
        {
            std::vector<std::function<void()>> now;
            // An answer may post further ones. Swapping the list out first keeps the loop from
            // walking a vector that grows, and the outer loop goes on until no new answers come.
            now.swap(mAnswers);
            for (auto& run : now)
                run();
        }
    }

    // Declared first and so destroyed last, after the service that keeps its file there.
    Kestovar::Testing::TempFolder mFolder;
    std::unique_ptr<GameCentre> mService;
    std::vector<std::function<void()>> mAnswers;
};

TEST_F(GameCenterManagerTest, AReportBeforeAuthenticationIsKeptAndSentOnceThePlayerIsKnown)
{
    GameCenterManager manager(&service());
    GKAchievement* first = manager.getAchievementForIdentifier("Kestovar.ondrel.ach_one");
    ASSERT_NE(first, nullptr);
    // The report stays with the manager: draining the queue below brings nothing to the service
    // until the player is known.
    manager.reportAchievement(first, 50.0f);
    EXPECT_EQ(manager.getPlayerAliasUTF8String(), "") << "no alias before authentication";
    answer();
    EXPECT_TRUE(mService->storedAchievements().empty()) << "nothing sent before authentication";

    manager.authenticateLocalPlayer();
    EXPECT_FALSE(manager.IsPlayerAuthenticated()) << "the answer comes later";
    answer();
    EXPECT_TRUE(manager.IsPlayerAuthenticated());
    EXPECT_EQ(manager.getPlayerAliasUTF8String(), "sam");
    EXPECT_EQ(mService->storedAchievements(), (GameCentre::Achievements{{"Kestovar.ondrel.ach_one", 50.0}}));

    // The same identifier again: one object, the new percentage, sent.
    GKAchievement* again = manager.getAchievementForIdentifier("Kestovar.ondrel.ach_one");
    // The same identifier has to give the same object, since callers may hold the pointer from
    // earlier.
    EXPECT_EQ(again, first);
    manager.reportAchievement(again, 80.0f);
    answer();
    EXPECT_EQ(manager.achievements().size(), 1u);
    EXPECT_DOUBLE_EQ(first->percentComplete, 80.0);
    EXPECT_EQ(mService->storedAchievements(), (GameCentre::Achievements{{"Kestovar.ondrel.ach_one", 80.0}}));
}

// The cached value, 20, is lower than the service's 100, so the test shows that the cache wins by
// being there first, not by being higher.
TEST_F(GameCenterManagerTest, AchievementsLoadedAfterAuthenticationNeverReplaceCachedOnes)
{
    GameCentre& centre = service();
    // What the player reported on another device.
    centre.authenticate([](bool, const std::string&) {});
    answer();
    centre.reportAchievement("a", 100.0, {});
    centre.reportAchievement("b", 30.0, {});
    answer();

    GameCenterManager manager(&centre);
    GKAchievement* cached = manager.getAchievementForIdentifier("a");
    manager.reportAchievement(cached, 20.0f);
    manager.authenticateLocalPlayer();
    answer();
    ASSERT_EQ(manager.achievements().size(), 2u);
    EXPECT_EQ(manager.getAchievementForIdentifier("a"), cached) << "the cached object stays";
    EXPECT_DOUBLE_EQ(cached->percentComplete, 20.0);
    EXPECT_DOUBLE_EQ(manager.getAchievementForIdentifier("b")->percentComplete, 30.0) << "a new one is added";
    // Authenticating again changes nothing in the cache.
    manager.authenticateLocalPlayer();
    answer();
    EXPECT_EQ(manager.getAchievementForIdentifier("a"), cached);
}

TEST_F(GameCenterManagerTest, AFailedAuthenticationSendsNothing)
{
    // The service is available but no player is signed in, so the answer comes and says no. The
    // report made before it must then stay unsent.
    GameCenterManager manager(&service(true, false));
    manager.reportAchievement(manager.getAchievementForIdentifier("a"), 100.0f);
    manager.authenticateLocalPlayer();
    answer();
    EXPECT_FALSE(manager.IsPlayerAuthenticated());
    EXPECT_EQ(manager.getPlayerAliasUTF8String(), "");
    EXPECT_TRUE(mService->storedAchievements().empty());
}

TEST_F(GameCenterManagerTest, WithoutTheServiceEveryCallDoesNothing)
{
    // Two ways to be without the service: no object at all, and one that says it isn't available.
    // Both must behave alike.
    for (GameCentre* centre : {static_cast<GameCentre*>(nullptr), &service(false)})
    {
        GameCenterManager manager(centre);
        EXPECT_EQ(manager.getAchievementForIdentifier("a"), nullptr);
        // Null is what the lookup above returned, so a caller that passes it on unchecked must
        // come to no harm.
        manager.reportAchievement(nullptr, 100.0f);
        manager.authenticateLocalPlayer();
        manager.resetAchievements();
        answer();
        EXPECT_FALSE(manager.IsPlayerAuthenticated());
        EXPECT_EQ(manager.getPlayerAliasUTF8String(), "");
        EXPECT_TRUE(manager.achievements().empty());
    }
}

TEST_F(GameCenterManagerTest, AResetEmptiesTheCacheAndTheService)
{
    GameCenterManager manager(&service());
    manager.authenticateLocalPlayer();
    answer();
    manager.reportAchievement(manager.getAchievementForIdentifier("a"), 100.0f);
    // The achievement has to reach the service before the reset, or the empty store at the end
    // would prove nothing.
    answer();
    manager.resetAchievements();
    answer();
    EXPECT_TRUE(manager.achievements().empty());
    EXPECT_TRUE(mService->storedAchievements().empty());
}

} // namespace
} // namespace Ondrel
