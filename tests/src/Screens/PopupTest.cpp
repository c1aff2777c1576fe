// The result popup: its keys and kinds, the result music, the entry's commit,
// the result sequence with its lengths and counting score, the curtain's
// speed, the buttons and the back key, and the hand-back to the play screen.

#include "PopupTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Kestovar;
using namespace Kestovar::Testing;
using Ondrel::GameSettings;
using Ondrel::Screen_Popup;

namespace
{

// dynamic_cast yields null both for a null pointer and for a widget of another type, so a missing
// widget and a non-label both read as empty text. The comparison then fails with a message instead
// of crashing the test run.
std::string textOf(const Widget* w)
{
    const auto* label = dynamic_cast<const Widget_Label*>(w);
    return label != nullptr ? label->getText() : "";
}

TEST_F(PopupTest, KeysChooseTheKindAndItsLayout)
{
    // A challenge of -1 leaves the ChallengeID key out altogether, while 0 is a real ID, as the
    // last case shows. That is why the loop tests for >= 0 and not for a nonzero value.
    struct Case
    {
        const char* name;
        std::vector<const char*> flags;
        int challenge;
        int kind;
        int curtains;
        float duration;
        int ownWidget;     // a widget only that kind's layout has
        const char* title; // two stars
    } cases[] = {
        {"ordinary", {}, -1, Screen_Popup::KIND_ORDINARY, 1, 0.15f, Screen_Popup::W_BACKDROP_SECOND, "Two stars"},
        {"second character", {"IsVexley"}, -1, Screen_Popup::KIND_VEXLEY, 1, 0.35f, 70, "Two stars"},
        {"both: the second character wins",
         {"IsMystery", "IsVexley"},
         -1,
         Screen_Popup::KIND_VEXLEY,
         1,
         0.35f,
         70,
         "Two stars"},
        // A mystery level is won with its one star.
        {"mystery",
         {"IsMystery"},
         -1,
         Screen_Popup::KIND_MYSTERY,
         2,
         0.15f,
         Screen_Popup::W_MYSTERY_STAGE,
         "Try again"},
        {"mystery challenge",
         {"IsMystery"},
         1,
         Screen_Popup::KIND_MYSTERY,
         2,
         0.15f,
         Screen_Popup::W_CHALLENGE_PANEL,
         "Try again"},
        {"second character's challenge",
         {"IsVexley"},
         0,
         Screen_Popup::KIND_VEXLEY,
         1,
         0.35f,
         Screen_Popup::W_CHALLENGE_PANEL,
         "Two stars"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PropertyList keys = win(2);
        for (const char* flag : c.flags)
            keys.setValueForKey(flag, Property(1));
        if (c.challenge >= 0)
            keys.setValueForKey("ChallengeID", Property(c.challenge));
        // open() clears the stack first, so each case reads a fresh popup whose keys alone decide
        // its kind.
        Screen_Popup* p = open(keys);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mPopupKind, c.kind);
        EXPECT_EQ(p->mCurtainCount, c.curtains);
        EXPECT_FLOAT_EQ(p->mCurtainDuration, c.duration);
        EXPECT_NE(widgetOf(c.ownWidget), nullptr);
        EXPECT_EQ(p->mStars, 2);
        EXPECT_EQ(textOf(widgetOf(Screen_Popup::W_TITLE)), c.title);
    }
}

TEST_F(PopupTest, ResultMusicFollowsTheIndexRules)
{
    // With three sounds the valid indices are 0 to 2. A bonus level therefore gets index 2
    // although its key says 0, and a key of 5 falls outside the group, so the test accepts
    // whichever valid index comes out.
    struct Case
    {
        const char* name;
        int sounds; // in group 121
        int storyline;
        bool keyed;
        int index;
        bool bonus;
        bool secret;
        int group;    // -1: no result music
        int expected; // -1: any index of the group
    } cases[] = {
        {"the key's index", 3, 0, true, 1, false, false, 121, 1},
        {"no key: the first", 3, 2, false, 0, false, false, 121, 0},
        {"a bonus level: the last", 3, 0, true, 0, true, false, 121, 2},
        {"an index past the group: any", 3, 0, true, 5, false, false, 121, -1},
        {"a secret level: any", 3, 0, true, 1, false, true, 121, -1},
        {"a group without sounds: none", 0, 0, true, 1, false, false, -1, 0},
        {"the mystery storyline", 3, 3, true, 1, false, false, 295, 0},
        {"the second character's storyline: none", 3, 1, true, 1, false, false, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old object is destroyed before the new one is built. A plain assignment would
        // construct the new one first, with both alive for a moment.
        mSounds.reset();
        mSounds = std::make_unique<MenuSounds>();
        resultMusic(c.sounds);
        GameSettings::currentStoryline = static_cast<Ondrel::OndrelConstants::StorylineType>(c.storyline);
        playing("LP_ONE", "LN_VOLCANO", 2, false, c.secret);
        PropertyList keys = win(1);
        // win() puts in a SoundIndex of 0 by itself. Unless it is removed here, the case without a
        // key would in truth test the key 0 and pass for the wrong reason, since both expect index
        // 0.
        keys.removeValueForKey("SoundIndex");
        if (c.keyed)
            keys.setValueForKey("SoundIndex", Property(c.index));
        // The bonus state reaches the popup as a key here, while the secret state goes through
        // GameSettings by way of playing(). The call above leaves the bonus setting there false.
        keys.setValueForKey("IsBonusLevel", Property(c.bonus ? 1 : 0));
        Screen_Popup* p = open(keys);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mMusicGroup, c.group);
        // Without a group the index has no meaning, so it is not compared.
        if (c.group < 0)
            continue;
        if (c.expected >= 0)
            EXPECT_EQ(p->mMusicIndex, c.expected);
        else
            EXPECT_TRUE(p->mMusicIndex >= 0 && p->mMusicIndex < c.sounds) << p->mMusicIndex;
    }
}

TEST_F(PopupTest, EntryCommitsThePlayOnceAndAsksForAnAd)
{
    Screen_Popup* p = open(win(1));
    ASSERT_NE(p, nullptr);
    // Comparing the whole vector checks the number of calls as well as the argument: one preload
    // with true, made by the end of the frame that open() runs.
    EXPECT_EQ(mPlayCalls.preloads, std::vector<bool>{true});
    const MessageLog::Entry* view = mLog.last(Ondrel::MID_AnalyticsEvent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->properties["Event"].asString(), "page_veiw");
    EXPECT_EQ(view->properties["location"].asString(), "screen_popup");
    // The count is asserted first because the next line dereferences the last entry, which exists
    // only if an ad was asked for.
    ASSERT_EQ(mLog.count(Ondrel::MID_ShowAd), 1);
    EXPECT_EQ(mLog.last(Ondrel::MID_ShowAd)->properties["ScreenName"].asInt(), 8);
    ASSERT_TRUE(runToResults());
    EXPECT_EQ(mPlayCalls.preloads, std::vector<bool>{true}) << "the sequence commits nothing more";

    // Only the curtain: no checks, no ad.
    mLog.clear();
    // The log was emptied just before, so the count below covers this popup alone and not the ad
    // of the first one.
    open(with(win(1), "CurtainOnly", Property(1)));
    EXPECT_EQ(mLog.count(Ondrel::MID_ShowAd), 0);
}

// The states in order with the time each lasted, at 30 frames per second.
std::vector<std::pair<int, float>> statesOf(PopupTest& test, const std::function<Screen_Popup*()>& popup,
                                            const std::function<void(float)>& frame)
{
    std::vector<std::pair<int, float>> states;
    // 400 frames are a little over 13 seconds, so a popup stuck in one state ends the loop instead
    // of hanging the test. The popup is fetched anew on each pass because a frame may remove it.
    for (int i = 0; i < 400 && popup() != nullptr; ++i)
    {
        // The state is read before the frame and the whole frame is charged to it, even if the
        // state changes during that frame. A measured length can therefore be off by up to one
        // step.
        const int state = popup()->mState;
        if (states.empty() || states.back().first != state)
            states.push_back({state, 0.0f});
        // The shown state lasts until the player acts, so it is recorded with a length of zero and
        // ends the measurement.
        if (state == Screen_Popup::STATE_SHOWN)
            break;
        frame(1.0f / 30.0f);
        states.back().second += 1.0f / 30.0f;
    }
    (void)test;
    return states;
}

TEST_F(PopupTest, ResultSequenceRunsItsStatesForTheirLengths)
{
    // The lengths fit 0.15 s for each star with a minimum of one such slot: no stars still take
    // 0.15 s, two take 0.3 s and three take 0.45 s.
    struct Case
    {
        const char* name;
        int stars;
        bool collectible;
        float starsLength;
    } cases[] = {
        {"no stars", 0, false, 0.15f},
        {"two stars", 2, false, 0.3f},
        {"three stars and a collectible", 3, true, 0.45f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PropertyList keys = win(c.stars);
        if (c.collectible)
        {
            keys.setValueForKey("CollectibleID", Property(2));
            keys.setValueForKey("IsNewCollectible", Property(1));
        }
        ASSERT_NE(open(keys), nullptr);
        const auto states = statesOf(
            *this, [this] { return popup(); }, [this](float dt) { frame(dt); });
        std::vector<int> order;
        std::map<int, float> length;
        for (const auto& [state, seconds] : states)
        {
            order.push_back(state);
            // A state entered twice would overwrite its first length here, but the comparison of
            // the order below would fail because of the repeated entry.
            length[state] = seconds;
        }
        // State 2 is not part of a won level's sequence, and state 6 comes in only for a
        // collectible, between 5 and the final 7.
        std::vector<int> expected = {1, 3, 4, 5};
        if (c.collectible)
            expected.push_back(6);
        expected.push_back(7);
        // open() has already run one frame, so state 0 may be over by the first reading. It is
        // dropped when seen, and the order is compared from state 1.
        if (order.front() == 0)
            order.erase(order.begin());
        EXPECT_EQ(order, expected);
        // One frame of tolerance is needed because a length need not be a whole number of frames.
        // For example 0.15 s is 4.5 frames, which is measured as 4 or 5, that is 0.133 or 0.167 s.
        const float step = 1.0f / 30.0f;
        EXPECT_NEAR(length[3], c.starsLength, step + 1e-4f);
        EXPECT_NEAR(length[4], 1.5f, step + 1e-4f);
        EXPECT_NEAR(length[5], 0.25f, step + 1e-4f);
        if (c.collectible)
        {
            EXPECT_NEAR(length[6], 0.5f, step + 1e-4f);
        }
        // Everything the sequence reveals is shown by now.
        for (int id : {0, 1, 2, 5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19})
            EXPECT_TRUE(shown(id)) << id;
        // The star widgets are 20 to 22, filled from the first one on: with two stars 20 and 21
        // are shown and 22 stays hidden.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shown(20 + i), i < c.stars) << "star " << i;
        EXPECT_EQ(shown(Screen_Popup::W_COLLECTIBLE_BUTTON), c.collectible);
        // With a collectible the level-selection button leaves to the left,
        // otherwise downwards.
        const Vector2 target = popup()->mButtonTarget;
        if (c.collectible)
        {
            EXPECT_FLOAT_EQ(target.x, -0.5f * screenSize().x);
        }
        else
        {
            EXPECT_FLOAT_EQ(target.y, 1.5f * screenSize().y);
        }
    }
}

TEST_F(PopupTest, TotalCountsUpThirteenAFrameToItsScore)
{
    // 70 s under a par of 100 s (700), three stars (300), no fluid: 1000.
    Screen_Popup* p = open(win(3, 30.0f, 100.0f, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(textOf(widgetOf(12)), "700");
    EXPECT_EQ(textOf(widgetOf(13)), "300");
    EXPECT_EQ(textOf(widgetOf(14)), "0");
    EXPECT_EQ(p->mTotalScore, 1000);
    // The shown score is negative until the counting begins, so this waits for the first frame
    // with a number in the label.
    ASSERT_TRUE(runUntil([&] { return p->mShownScore >= 0; }));
    std::vector<int> shown;
    while (shown.empty() || shown.back() < 1000)
    {
        // The label is read before each frame, so the first entry is the first number the player
        // sees. The size check below stops a counter that no longer moves.
        shown.push_back(std::stoi(textOf(widgetOf(15))));
        ASSERT_LT(shown.size(), 200u);
        frame(FRAME_30);
    }
    EXPECT_EQ(shown.size(), 77u) << "ceil(1000 / 13) frames";
    // Each step must be 13 except the last, which takes what remains. Starting from 13, the 76th
    // reading is 988 and the 77th adds 12 to reach 1000.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] - shown[i - 1], i + 1 < shown.size() ? 13 : 1000 - shown[i - 1]);
    run(0.5f);
    EXPECT_EQ(textOf(widgetOf(15)), "1000") << "never past the total";
}

// The second character's challenge passes no stars, times or drops: parts
// that were not passed add nothing and never show as negatives. A part
// passed alone counts as it is.
TEST_F(PopupTest, ScorePartsThatWereNotPassedAddNothing)
{
    struct Case
    {
        const char* mName;
        PropertyList mKeys;
        const char* mTime;
        const char* mStars;
        const char* mDrops;
        int mTotal;
    };
    PropertyList challenge;
    challenge.setValueForKey("IsVexley", Property(1));
    challenge.setValueForKey("ChallengeID", Property(3));
    challenge.setValueForKey("AttemptPackUnlock", Property(0));
    PropertyList timeOnly;
    timeOnly.setValueForKey("PlayTime", Property(12.0f));
    timeOnly.setValueForKey("Stars", Property(2));
    // The whole win scores (50 - 30) * 10 = 200 for time, 2 * 100 for stars and 1 * 10 for drops,
    // 410 in all. In the case without a par time, taking the missing par as 0 would give (0 - 12)
    // * 10 = -120, so the expected 0 shows that the part is left out.
    const Case cases[] = {
        {"challenge", challenge, "0", "0", "0", 0},
        {"no par time", timeOnly, "0", "200", "0", 200},
        {"a whole win", win(2, 30.0f, 50.0f, 1), "200", "200", "10", 410},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Screen_Popup* p = open(c.mKeys);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(textOf(widgetOf(12)), c.mTime);
        EXPECT_EQ(textOf(widgetOf(13)), c.mStars);
        EXPECT_EQ(textOf(widgetOf(14)), c.mDrops);
        EXPECT_EQ(p->mTotalScore, c.mTotal);
    }
}

TEST_F(PopupTest, CurtainClosesInItsDurationAtThirtyAndSixtyFramesASecond)
{
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f})
    {
        SCOPED_TRACE(dt);
        Screen_Popup* p = open(win(1));
        ASSERT_NE(p, nullptr);
        // The first frame already moved it by whole steps of 1/30 s.
        float elapsed = dt;
        // A phase of 0 means that the track has come to rest. The limit of two seconds ends the
        // loop if it never does.
        while (p->mCurtainTracks[0].mPhase != 0 && elapsed < 2.0f)
        {
            frame(dt);
            elapsed += dt;
        }
        // open() runs its frame at 1/30 s in both rounds, while the count starts from dt. At 60
        // frames a second that leaves 1/60 s uncounted, which the tolerance of one 1/30 s step has
        // to cover.
        EXPECT_NEAR(elapsed, p->mCurtainDuration, 1.0f / 30.0f + 1e-4f);
        EXPECT_FLOAT_EQ(p->mCurtainTracks[0].mTime, 1.0f);
    }
}

TEST_F(PopupTest, ButtonsActFromStateSevenAndLeaveOnce)
{
    Screen_Popup* p = open(win(2));
    ASSERT_NE(p, nullptr);
    const Widget::WidgetActionRet press;
    // Before the results are shown nothing happens.
    for (int id : {0, 1, 2, 500})
        p->handleEvent(id, press, nullptr);
    EXPECT_FALSE(p->mExiting);
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(mLog.count(Ondrel::MID_ConnectionQuery), 0);

    ASSERT_TRUE(runToResults());
    // Emptied here so that the count of hidden ads below starts with the tap.
    mLog.clear();
    tapWidget(Screen_Popup::W_REPLAY);
    EXPECT_TRUE(p->mExiting);
    EXPECT_TRUE(p->mReplay);
    EXPECT_EQ(p->mState, Screen_Popup::STATE_LEAVING);
    EXPECT_EQ(mLog.count(Ondrel::MID_HideAd), 1);
    // A second replay, or next, starts nothing more.
    p->handleEvent(0, press, nullptr);
    // A next after the replay must not change the choice already made, so mReplay has to stay set.
    p->handleEvent(1, press, nullptr);
    EXPECT_TRUE(p->mReplay);
    EXPECT_EQ(mLog.count(Ondrel::MID_HideAd), 1);
    // Half a second outlasts the 0.15 s curtain of an ordinary popup. By then the play screen must
    // have received exactly one replay and no next level.
    run(0.5f);
    EXPECT_EQ(mPlayCalls.replays, std::vector<bool>{false});
    EXPECT_TRUE(mPlayCalls.nextLevels.empty());
}

TEST_F(PopupTest, BackKeyActsOnceFromTheFirstFrame)
{
    Screen_Popup* p = open(win(2));
    ASSERT_NE(p, nullptr);
    // Makes sure the press comes before the results are shown: unlike the buttons, the back key
    // does not wait for that state.
    EXPECT_LT(p->mState, Screen_Popup::STATE_SHOWN);
    p->backKeyPressed();
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 2"}));
    // The first press left its entries in the queue. They are removed so that an empty queue
    // afterwards proves that the second press added nothing.
    ScreenManager::mPrepList.clear();
    p->backKeyPressed();
    EXPECT_TRUE(ScreenManager::mPrepList.empty()) << "the second press does nothing";
}

TEST_F(PopupTest, NextButtonOnSpecialLevelsLeadsWhereItsCaptionSays)
{
    // The pack alone does not settle the target: LN_PR3 shares its pack with the first case, yet
    // leads to the credits. The challenge case is an ordinary level that only its ChallengeID key
    // sends back to the challenges.
    struct Case
    {
        const char* name;
        const char* pack;
        const char* level;
        bool bonus;
        bool secret;
        int challenge;
        const char* caption; // null: the layout's own
        unsigned int target;
    } cases[] = {
        {"bonus level of the collection", "LP_BONUS", "LN_BONUS_ONE", true, false, -1, "Collection",
         Ondrel::ST_Collectibles},
        {"bonus level of the challenges", "LP_BONUS_VEXLEY", "LN_BONUS_ONE", true, false, -1, "Challenges",
         Ondrel::ST_Challenges},
        {"bonus level of a storyline pack", "LP_ONE", "LN_ONE_BONUS", true, false, -1, "Levels",
         Ondrel::ST_LevelSelect},
        {"the last credits level", "LP_BONUS", "LN_PR3", true, false, -1, "Credits", Ondrel::ST_Credits},
        {"secret level", "LP_SECRET", "LN_SECRET_ONE", false, true, -1, "Main menu", Ondrel::ST_MainMenu},
        {"challenge", "LP_ONE", "LN_VOLCANO", false, false, 1, "Challenges", Ondrel::ST_Challenges},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        playing(c.pack, c.level, 0, c.bonus, c.secret);
        // The bonus state is given twice, in the settings through playing() and as a key, and both
        // must agree for the case to describe one level.
        PropertyList keys = with(win(2), "IsBonusLevel", Property(c.bonus ? 1 : 0));
        if (c.challenge >= 0)
            keys.setValueForKey("ChallengeID", Property(c.challenge));
        Screen_Popup* p = open(keys);
        ASSERT_NE(p, nullptr);
        const auto* next = dynamic_cast<const Widget_PushButton*>(widgetOf(Screen_Popup::W_NEXT));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->mText, c.caption);
        ASSERT_TRUE(runToResults());
        p->handleEvent(Screen_Popup::W_NEXT, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push " + std::to_string(c.target)}));
        // These targets are reached through the screen queue at once, without the closing curtain
        // that a replay or a next level goes through.
        EXPECT_FALSE(p->mExiting);
        ScreenManager::mPrepList.clear();
        p->backKeyPressed();
        EXPECT_TRUE(ScreenManager::mPrepList.empty()) << "the next button took the back key's one turn";
    }
}

TEST_F(PopupTest, NextLevelLoadsUnderTheCurtainAndThePopupLeavesAfterIt)
{
    // Written before open(), so that whatever the popup reads from the database finds this level
    // already unlocked.
    mDb->exec("UPDATE LevelInfo SET Unlocked=1 WHERE Name='LN_ONE_BONUS'");
    Screen_Popup* p = open(win(3));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(runToResults());
    EXPECT_EQ(mPlayCalls.drawPauses, std::vector<bool>{true}) << "the level under the curtain is not drawn";
    mPlayCalls.loaded = false;
    tapWidget(Screen_Popup::W_NEXT);
    ASSERT_TRUE(p->mExiting);
    EXPECT_TRUE(p->mExitLeft);
    ASSERT_TRUE(runUntil([&] { return !mPlayCalls.nextLevels.empty(); }, 1.0f));
    EXPECT_EQ(mPlayCalls.nextLevels, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_TRUE(mPlayCalls.replays.empty());

    // While the level loads the popup stays, its curtain closed.
    run(2.0f);
    ASSERT_EQ(popup(), p);
    EXPECT_FALSE(p->mLevelReady);
    EXPECT_FLOAT_EQ(p->mCurtainTracks[0].mTime, 1.0f);

    mPlayCalls.loaded = true;
    // A negative value marks that the open curtain has not been seen yet, so only the first such
    // frame is recorded.
    float opened = -1.0f;
    float elapsed = 0.0f;
    while (popup() == p && elapsed < 5.0f)
    {
        frame(FRAME_30);
        elapsed += FRAME_30;
        // The pointer is compared again because the frame may have removed the popup, and p must
        // not be read after that. A phase of 0 alone would also match the closed curtain at rest,
        // hence the check for mCurtainOpening.
        if (popup() == p && opened < 0.0f && p->mCurtainOpening && p->mCurtainTracks[0].mPhase == 0)
            opened = elapsed;
    }
    // Also fails when the loop ran into its limit of five seconds, which is the upper bound for
    // the leaving; the check below sets only the lower one.
    ASSERT_NE(popup(), p) << "the popup left";
    ASSERT_GT(opened, 0.0f);
    EXPECT_GE(elapsed - opened, 0.55f) << "it leaves 0.55 s after the curtain has opened";
    EXPECT_EQ(mPlayCalls.drawPauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(mPlayCalls.preloads, std::vector<bool>{true});
    EXPECT_EQ(stackSize(), 1) << "the play screen alone";
}

} // namespace

namespace
{

TEST_F(PopupTest, DrawsItsPanelOverTheClosedCurtain)
{
    const Vector2 s = screenSize();
    // The empty string stands for the ordinary popup: no extra key is set for it, and its first
    // character picks the expected colours below.
    for (const char* flag : {"", "IsMystery"})
    {
        SCOPED_TRACE(flag);
        PropertyList keys = win(3);
        if (*flag != '\0')
            keys.setValueForKey(flag, Property(1));
        ASSERT_NE(open(keys), nullptr);
        ASSERT_TRUE(runToResults());
        // The shell's view keeps the whole surface as the cached viewport,
        // which the shadow's render pass restores.
        GraphicsGL::setViewport(0, 0, surfaceWidth(), surfaceHeight());
        drawFrame();
        const PixelImage image = readSurface();
        dumpIfAsked(image, std::string("popup") + flag);
        const Rgba left = image.atFromTop(static_cast<int>(0.1f * s.x), static_cast<int>(0.2f * s.y));
        // The sampled point lies a tenth of the width from the left and a fifth of the height from
        // the top. The ranges are wide because the panel lets a little of the curtain through: red
        // may be 45 to 105 around the expected 75.
        if (*flag == '\0')
        {
            // The result panel's dark brown (60, 40, 34), nearly opaque over
            // the curtain, left of the first star.
            EXPECT_NEAR(left.r, 75, 30);
            EXPECT_NEAR(left.g, 55, 25);
            EXPECT_NEAR(left.b, 50, 25);
        }
        else
        {
            // The mystery curtains' purple, no panel.
            EXPECT_GT(left.b, left.g + 40);
            // Purple is recognised by blue and red both exceeding green, so the check does not
            // depend on an exact shade.
            EXPECT_GT(left.r, left.g);
        }
    }
}

} // namespace
