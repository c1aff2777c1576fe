// What the result popup earns and shares: the pack, star and collectible
// achievements against the database rows, the like button's exchange with
// the shell and the host's social network, the like label, and the posts.

#include "PopupTestSupport.h"

#include "OndrelMessageForwarder.h"
#include "OndrelViewController.h"
#include "OnlineClients.h"
#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Services.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Screens/ScreenManager.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

using namespace Kestovar;
using namespace Kestovar::Testing;
using Ondrel::GameSettings;
using Ondrel::Screen_Popup;

namespace
{

// The shell's dispatcher over the host services of a temporary Library
// folder, hearing the platform messages ahead of the screens.
class ShellStandIn
{
public:
    // The order of the steps matters: the analytics client and the context are built from the
    // services, so those are made first, and the page is filled before the controller can ask for
    // it. The forwarder comes last because it is given the finished controller.
    explicit ShellStandIn(bool online)
    {
        Host::ServicesOptions options;
        options.libraryFolder = mLibrary.path();
        // This one setting separates the like tests: with "1" a tap goes on to the login and the
        // like, with "0" it ends in the network error dialogue.
        options.settings.set("network_reachable", online ? "1" : "0");
        services = std::make_unique<Host::Services>(options);
        mAnalytics = std::make_unique<Ondrel::LocalAnalyticsClient>(services->analytics);
        Ondrel::ShellContext context;
        context.libraryFolder = mLibrary.path();
        context.documentsFolder = mLibrary.path() + "/Documents";
        context.services = services.get();
        // The maker's page, answering at once.
        services->social.setPage("100000000000001", {{"Pack One", 4}, {"Collectibles", 30}, {"Achievements", 30}});
        services->social.post = nullptr;
        // The social network is for players of 13 and over.
        GameSettings::setUserAge(30);
        context.analytics = mAnalytics.get();
        controller = std::make_unique<Ondrel::OndrelViewController>(context, nullptr);
        mForwarder = std::make_unique<Ondrel::OndrelMessageForwarder>(controller.get());
    }

    // Public so that tests can read what reached the social network, through likesOf() and
    // published().
    std::unique_ptr<Host::Services> services;
    std::unique_ptr<Ondrel::OndrelViewController> controller;

private:
    // Members are constructed before the constructor's body runs, so the folder's path is ready
    // when the options ask for it.
    TempFolder mLibrary;
    std::unique_ptr<Ondrel::LocalAnalyticsClient> mAnalytics;
    // Declared after the controller and so destroyed before it: the forwarder holds a plain
    // pointer to the controller and must not outlive it.
    std::unique_ptr<Ondrel::OndrelMessageForwarder> mForwarder;
};

// Tests set up the rows first and open the popup afterwards, since the achievements are judged
// against what the database holds at that time. The level being won is LN_VOLCANO, the third of
// LP_ONE, unless a test calls playing() with another.
class PopupSocialTest : public PopupTest
{
protected:
    // Stores the levels' stars and finishes of pack LP_ONE.
    void store(const char* level, int stars, int finished)
    {
        // An UPDATE adds no row, so a name that is not in the pack changes nothing and raises no
        // error here.
        mDb->exec("UPDATE LevelInfo SET Stars=" + std::to_string(stars) +
                  ", TimesFinished=" + std::to_string(finished) + " WHERE PackName='LP_ONE' AND Name='" + level + "'");
    }

    // Both lists go by the order of the names below and need at least four entries, as they are
    // indexed without a check. For example {3, 2, 0, 0} with {1, 1, 0, 1} leaves LN_VOLCANO as the
    // one unfinished level.
    void storePack(const std::vector<int>& stars, const std::vector<int>& finished)
    {
        // The pack is these four levels here, whatever else the shipped pack holds.
        mDb->exec("DELETE FROM LevelInfo WHERE PackName='LP_ONE' AND Name NOT IN "
                  "('LN_FIRST_DIG', 'LN_TWO_WAYS', 'LN_VOLCANO', 'LN_ONE_BONUS')");
        const char* levels[] = {"LN_FIRST_DIG", "LN_TWO_WAYS", "LN_VOLCANO", "LN_ONE_BONUS"};
        for (size_t i = 0; i < 4; ++i)
            store(levels[i], stars[i], finished[i]);
    }

    // Gives an empty string when the widget is missing or is not a label, so a comparison fails
    // with a readable message instead of a crash.
    std::string likeLabel() const
    {
        const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(Screen_Popup::W_LIKE_LABEL));
        // The words, whatever the wrapping made of the spaces between them.
        std::istringstream words(label != nullptr ? label->getText() : "");
        std::string text;
        // Joins the words with single spaces, so "You and 4" broken before "others" still reads
        // "You and 4 others".
        for (std::string word; words >> word;)
            text += (text.empty() ? "" : " ") + word;
        return text;
    }

    // Sets the stored answer about posting results: 1 allows it, 0 refuses it, and -1 leaves it
    // open, so that the first like still has to ask. Tests set it before opening the popup.
    void publishing(int choice)
    {
        mDb->exec("UPDATE Settings SET Value=" + std::to_string(choice) + " WHERE Name='AllowFacebookPublishing'");
    }
};

// The stored rows have every level but LN_VOLCANO finished, so it is this win that completes the
// pack, although its own row began at 0 finishes.
TEST_F(PopupSocialTest, FinishingThePacksLastLevelReportsItOnce)
{
    storePack({3, 2, 0, 0}, {1, 1, 0, 1});
    Screen_Popup* p = open(win(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(achievementPercent("ACH_AMO_TWO"), 100);
    EXPECT_EQ(mLog.count(Ondrel::MID_AchievementUnlocked), 1);
    // The ad is asked for once the achievement's notice is gone, not at entry.
    const std::vector<int> ids = mLog.ids();
    // The search for the ad starts at the notice's place in the log, so it succeeds only if the ad
    // came later. Had there been no notice, both searches would give end() and the check would
    // fail.
    const auto unlocked = std::find(ids.begin(), ids.end(), Ondrel::MID_AchievementUnlocked);
    EXPECT_EQ(mLog.count(Ondrel::MID_ShowAd), 1);
    EXPECT_NE(std::find(unlocked, ids.end(), Ondrel::MID_ShowAd), ids.end());
    EXPECT_FALSE(p->mAchievementShown);

    // Winning the same level again reports nothing new.
    mLog.clear();
    // The log was cleared, so these counts belong to the second win alone: the ad is asked for
    // again, the achievement is not.
    p = open(win(3));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mLog.count(Ondrel::MID_AchievementUnlocked), 0);
    EXPECT_EQ(mLog.count(Ondrel::MID_ShowAd), 1);

    // Nor does a play as a challenge, or one that leaves another level open.
    mDb->exec("UPDATE Achievements SET PercentComplete=0 WHERE ID='ACH_AMO_TWO'");
    // The manager has to read the rows again after the reset, or the 100 from the first win could
    // hide whether the next plays report anything.
    AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    // The pack's rows are still complete here, which leaves the challenge key as the only reason
    // for the 0.
    open(with(win(2), "ChallengeID", Property(1)));
    EXPECT_EQ(achievementPercent("ACH_AMO_TWO"), 0);
    // The stars stay at 2 and only the finish count drops to 0: finishing is what this achievement
    // asks for, not stars.
    store("LN_TWO_WAYS", 2, 0);
    open(win(2));
    EXPECT_EQ(achievementPercent("ACH_AMO_TWO"), 0);
}

// The play's stars take the place of the third stored value before the pack is judged. Stored 3,
// 3, 1, 3 becomes 3, 3, 3, 3 with a play for 3 and is reported, but 3, 3, 2, 3 with a play for 2
// is not. A full pack replayed for 1 counts as 3, 3, 1, 3, so it is not reported either, though
// its rows were complete.
TEST_F(PopupSocialTest, ThreeStarPackCountsThisPlayInPlaceOfTheStoredStars)
{
    struct Case
    {
        const char* name;
        std::vector<int> stored;
        int stars;
        bool reported;
    } cases[] = {
        {"3, 3, 1 replayed for 3", {3, 3, 1, 3}, 3, true},
        {"3, 3, 1 replayed for 2", {3, 3, 1, 3}, 2, false},
        {"all 3, replayed for 1", {3, 3, 3, 3}, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from 0 percent; otherwise the 100 of the first case would still stand
        // in the two that expect none.
        mDb->exec("UPDATE Achievements SET PercentComplete=0");
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        storePack(c.stored, {1, 1, 1, 1});
        ASSERT_NE(open(win(c.stars)), nullptr);
        EXPECT_EQ(achievementPercent("ACH_AMO_FIVE"), c.reported ? 100 : 0);
    }
}

// A level outside any pack (the level editor's) stores its stars nowhere:
// a three-star play of it earns neither a pack's achievements nor the one
// for every goal item.
TEST_F(PopupSocialTest, ALevelOutsideAnyPackEarnsNoPackAchievement)
{
    mDb->exec("UPDATE Achievements SET PercentComplete=0");
    // One star short of every goal item: only this play could make it up.
    mDb->exec("UPDATE LevelInfo SET Stars=3, TimesFinished=1");
    mDb->exec("UPDATE LevelInfo SET Stars=2 WHERE PackName='LP_ONE' AND Name='LN_FIRST_DIG'");
    AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    playing("", "LN_EDITOR", -1);
    ASSERT_NE(open(win(3)), nullptr);
    // The rows have LP_ONE finished throughout and one star short, so a play counted towards that
    // pack would raise one of these.
    for (const char* achievement : {"ACH_AMO_FIVE", "ACH_AMO_TWO", "ACH_LITE_ALL_DUCKS"})
    {
        EXPECT_EQ(achievementPercent(achievement), 0) << achievement;
    }
}

// At most one of the three is reported per play. Ten found out of ten meets both the count of ten
// and the whole set, and the count of ten wins; the whole set is reported at eleven of eleven.
TEST_F(PopupSocialTest, CollectibleCountsReportOneAchievementAtATime)
{
    struct Case
    {
        const char* name;
        int all;
        int found;
        bool food;
        const char* reported; // null: none
    } cases[] = {
        {"the first", 5, 1, false, "ACH_1_COLLECTIBLE"},
        {"ten of ten: ten, not all", 10, 10, false, "ACH_10_COLLECTIBLES"},
        {"eleven of eleven: all", 11, 11, false, "ACH_ALL_COLLECTIBLES"},
        {"three of five", 5, 3, false, nullptr},
        {"a food item of the second character", 5, 1, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDb->exec("UPDATE Achievements SET PercentComplete=0; DELETE FROM CollectibleInfo;");
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        // IDs run from 0 and the first `found` of them are unlocked: with 5 and 3, IDs 0, 1 and 2
        // are.
        for (int id = 0; id < c.all; ++id)
            mDb->exec("INSERT INTO CollectibleInfo (ID, Basename, Unlocked) VALUES (" + std::to_string(id) +
                      ", 'collectible_00', " + (id < c.found ? "1" : "0") + ")");
        PropertyList keys = win(1);
        // ID 0 is unlocked in every case, so the collectible handed to the popup is among those
        // counted.
        keys.setValueForKey("CollectibleID", Property(0));
        keys.setValueForKey("VexleyCollectible", Property(c.food ? 1 : 0));
        ASSERT_NE(open(keys), nullptr);
        // All three are read, so a second achievement reported beside the expected one fails too.
        // The null test has to come first, as a std::string may not be compared with a null
        // pointer.
        for (const char* id : {"ACH_1_COLLECTIBLE", "ACH_10_COLLECTIBLES", "ACH_ALL_COLLECTIBLES"})
            EXPECT_EQ(achievementPercent(id), c.reported != nullptr && std::string(id) == c.reported ? 100 : 0) << id;
    }
}

// The cases sit on the edges of the shortening: 9999 is written out, 10000 becomes 10K without a
// decimal, and 12345 becomes 12.3K. With the player's own like among 5, the label counts the 4
// others.
TEST_F(PopupSocialTest, LikeLabelShowsOtherPlayersLikes)
{
    struct Case
    {
        int likes;
        int userLikes;
        const char* text;
        bool buttonShown;
    } cases[] = {
        {0, 0, "0 players like this", true},        {9999, 0, "9999 players like this", true},
        {10000, 0, "10K players like this", true},  {12345, 0, "12.3K players like this", true},
        {2000000, 0, "2M players like this", true}, {5, 1, "You and 4 others like this", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.likes);
        Screen_Popup* p = open(win(2));
        ASSERT_TRUE(runToResults());
        PropertyList count;
        count.setValueForKey("NumberLikes", Property(c.likes));
        count.setValueForKey("UserLikes", Property(c.userLikes));
        broadcast(Ondrel::MID_LikesCount, count);
        EXPECT_EQ(likeLabel(), c.text);
        EXPECT_EQ(shown(Screen_Popup::W_LIKE), c.buttonShown);
        // The popup keeps the other players' likes only: 5 with the player's own gives 4.
        EXPECT_EQ(p->mLikeCount, c.likes - c.userLikes);
    }
    // A count of nothing but the player's own like keeps the label as it
    // was; the button still goes.
    Screen_Popup* p = open(win(2));
    ASSERT_TRUE(runToResults());
    PropertyList count;
    count.setValueForKey("NumberLikes", Property(7));
    count.setValueForKey("UserLikes", Property(0));
    broadcast(Ondrel::MID_LikesCount, count);
    count.setValueForKey("NumberLikes", Property(0));
    count.setValueForKey("UserLikes", Property(1));
    broadcast(Ondrel::MID_LikesCount, count);
    // Taking the player's like from 0 would give -1, so the earlier 7 stays. Only the wording
    // changes, to the form that includes the player.
    EXPECT_EQ(p->mLikeCount, 7);
    EXPECT_EQ(likeLabel(), "You and 7 others like this");
    EXPECT_FALSE(shown(Screen_Popup::W_LIKE));
}

TEST_F(PopupSocialTest, LikeGoesThroughTheShellToTheSocialNetwork)
{
    publishing(-1);
    ShellStandIn shell(true);
    Screen_Popup* p = open(win(2));
    ASSERT_TRUE(runToResults());
    // Opening the popup logs messages of its own; clearing them leaves just those that the tap
    // sets off, which the exact list below needs.
    mLog.clear();
    tapWidget(Screen_Popup::W_LIKE);

    EXPECT_EQ(mLog.ids(),
              (std::vector<int>{Ondrel::MID_AnalyticsEvent, Ondrel::MID_ConnectionQuery, Ondrel::MID_ConnectionStatus,
                                Ondrel::MID_SocialLogin, Ondrel::MID_SocialLoginStatus, Ondrel::MID_LikeLevel,
                                // the likes store learns the pack, then the level, and the like goes through
                                Ondrel::MID_LikesRefresh, Ondrel::MID_LikeLevel, Ondrel::MID_LikeResult}));
    // The like is logged twice in the exchange, and last() picks the second. Its pack and level
    // are the pair under which the network stores the like, as likesOf() shows.
    const MessageLog::Entry* like = mLog.last(Ondrel::MID_LikeLevel);
    EXPECT_EQ(like->properties["LevelPackID"].asString(), "Pack One");
    EXPECT_EQ(like->properties["LevelID"].asInt(), 3);
    EXPECT_EQ(mLog.last(Ondrel::MID_LikeResult)->properties["LikeSuccessful"].asInt(), 1);
    const Host::SocialNetwork::Likes stored = shell.services->social.likesOf("Pack One", 3);
    EXPECT_EQ(stored.count, 1);
    EXPECT_TRUE(stored.userLikes);
    EXPECT_TRUE(p->mLikeEnabled);
    EXPECT_TRUE(p->mLikeSucceeded);
    EXPECT_TRUE(p->mUserLikes);
    EXPECT_FALSE(shown(Screen_Popup::W_LIKE));
    // One like in all less the player's own leaves 0 others.
    EXPECT_EQ(likeLabel(), "You and 0 others like this");
    EXPECT_EQ(mDb->scalar("SELECT EventValue FROM PlayerData WHERE EventName='FacebookLoggedIn'"), "1");
    // The first like asks whether results may be posted, and stores yes.
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='AllowFacebookPublishing'"), "1");
    EXPECT_EQ(queueSummary(), std::vector<std::string>{"push 13"});
}

// A failed attempt must leave the popup ready for another try: the button works again, no
// publishing request is left pending and the network has stored nothing.
TEST_F(PopupSocialTest, LikeWithoutANetworkShowsTheErrorAndFreesTheButton)
{
    ShellStandIn shell(false);
    Screen_Popup* p = open(win(2));
    ASSERT_TRUE(runToResults());
    mLog.clear();
    tapWidget(Screen_Popup::W_LIKE);
    EXPECT_EQ(mLog.count(Ondrel::MID_SocialLogin), 0);
    EXPECT_EQ(mLog.count(Ondrel::MID_LikeLevel), 0);
    EXPECT_TRUE(p->mLikeEnabled);
    EXPECT_FALSE(p->mPublishRequested);
    EXPECT_EQ(shell.services->social.likesOf("Pack One", 3).count, 0);
    ASSERT_EQ(queueSummary(), std::vector<std::string>{"push 13"});
    // The queue's summary reads the same as after a successful like, so the entry's ID is what
    // tells this dialogue from the question about posting.
    EXPECT_EQ(ScreenManager::mPrepList.front().properties["ID"].asInt(), Ondrel::DialogueIds::NETWORK_ERROR);
}

TEST_F(PopupSocialTest, ResultsArePostedInOrderWhenThePlayerAllowsIt)
{
    publishing(1);
    ShellStandIn shell(true);
    // With these rows the win also finishes the pack, which guarantees at least one achievement
    // story after the collectible and the level.
    storePack({3, 2, 0, 0}, {1, 1, 0, 1});
    PropertyList keys = win(3);
    keys.setValueForKey("CollectibleID", Property(2));
    keys.setValueForKey("IsNewCollectible", Property(1));
    keys.setValueForKey("CollectibleName", Property("COLLECTIBLE_TWO"));
    ASSERT_NE(open(keys), nullptr);
    ASSERT_TRUE(runToResults());
    // Each story points at its album's photo (albums 1001, 1002, 1003 here).
    std::vector<std::string> posted;
    for (const auto& story : shell.services->social.published())
    {
        const std::string url = story.parameters.empty() ? std::string() : story.parameters.begin()->second;
        // The marker is six characters long, and the six digits after it are the album's four and
        // the photo's two. A story without the marker is listed by its path alone.
        const size_t photo = url.find("&fbid=");
        posted.push_back(story.path + " " + (photo == std::string::npos ? "" : url.substr(photo + 6, 6)));
    }
    // At least three, since the win may earn further achievements; the check also guards the fixed
    // indexes below.
    ASSERT_GE(posted.size(), 3u);
    // Photos count from 1 within an album: collectible ID 2 is photo 03 of album 1002, and the
    // third level is photo 03 of album 1001.
    EXPECT_EQ(posted[0], "me/plinthwell:find 100203");
    EXPECT_EQ(posted[1], "me/plinthwell:razaruz 100103");
    // rfind() from position 0 tests for a prefix, which leaves open which achievement's photo
    // comes first.
    EXPECT_EQ(posted[2].rfind("me/plinthwell:succeed_in 1003", 0), 0u) << posted[2];
    EXPECT_NE(shell.services->social.published()[1].parameters.begin()->second.find("object_title=Volcano"),
              std::string::npos);
    // One request and one reply for each story, and an empty list at the end, show that every
    // queued action was sent and answered.
    EXPECT_EQ(mLog.count(Ondrel::MID_PublishSocialAction), static_cast<int>(posted.size()));
    EXPECT_EQ(mLog.count(Ondrel::MID_SocialActionPublished), static_cast<int>(posted.size()));
    EXPECT_TRUE(popup()->mSocialActions.empty());
}

// A refusal is settled before anything is sent: a three-star win leaves the list of actions empty,
// and not even the connection is asked about.
TEST_F(PopupSocialTest, NothingIsQueuedWhenPostingIsNotAllowed)
{
    publishing(0);
    Screen_Popup* p = open(win(3));
    ASSERT_TRUE(runToResults());
    EXPECT_TRUE(p->mSocialActions.empty());
    EXPECT_EQ(mLog.count(Ondrel::MID_ConnectionQuery), 0);
}

} // namespace
