// The social service both shells own, driven with the answers directly: the
// replies go out under the ids the game gives, and the ways the games' answers
// differ (an empty album or photo answer, a failed like, the reading of a
// pending like's level text) follow the game's setup. And the like requests
// both shells serve alike, over a host that records them.

#include "SocialService.h"

#include "LikesRequests.h"

#include "PackageLevelHandler.h"

#include "ServiceSettings.h"
#include "SocialNetwork.h"

#include "Messages/Message.h"
#include "Utilities/Logger.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;

// The ids these tests put in the service's setup. They differ from one another, so a reply sent
// under the wrong one shows up in a comparison of ids.
enum Reply
{
    kLoginStatus = 11,
    kLikesRefresh = 12,
    kLikeLevel = 13,
    kLikeResult = 14,
    kActionPublished = 15,
};

// One call of the service's reply callback: the id it chose and the properties it sent along.
struct Sent
{
    int id = 0;
    PropertyList properties;
};

class SocialServiceTest : public ::testing::Test
{
protected:
    // The logger's severity threshold is a static shared by the whole test program, so the old
    // value is taken here before the body raises it above Fatal, and the destructor puts it back.
    SocialServiceTest() : mSavedSeverity(Logger::mMinimalSeverityToLog)
    {
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        // The network's answers are kept, never delivered: the tests give
        // the answers themselves.
        mNetwork.post = [this](std::function<void()> task) { mUndelivered.push_back(std::move(task)); };
    }
    ~SocialServiceTest() override
    {
        // The members would be destroyed only after this body, and so after the likes store was
        // released. Resetting the service by hand makes it go while the store still exists.
        mService.reset();
        PackageLevelHandler::releaseInstance();
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // One flag stands for a whole game's answers. With true, an empty action answer and a failed
    // like are both replied to and the level text is read as decimal; with false, both stay silent
    // and the text is read by its prefix.
    static SocialServiceSetup setup(bool ondrelAnswers)
    {
        SocialServiceSetup made;
        made.loginStatusReply = kLoginStatus;
        made.likesRefreshReply = kLikesRefresh;
        made.likeLevelReply = kLikeLevel;
        made.likeResultReply = kLikeResult;
        made.actionPublishedReply = kActionPublished;
        made.defaultPageId = "100000000000009";
        made.urlSchemeSuffix = "test";
        made.appNamespace = "testing";
        made.emptyActionAnswerReplies = ondrelAnswers;
        made.failedLikeAnswered = ondrelAnswers;
        made.levelTextByPrefix = !ondrelAnswers;
        return made;
    }

    // A service with the setup, connected unless asked otherwise; the store
    // knows the pack "Intro" (1001) with a photo per level given.
    SocialService& make(const SocialServiceSetup& made, std::vector<int> levels = {}, bool connect = true)
    {
        // The service of the case before must be gone before its store is released below. A
        // reference returned by an earlier call is dead from here on.
        mService.reset();
        // A likes store of its own.
        PackageLevelHandler::releaseInstance();
        // The counter gives a new folder name for each service, ending in /1, then /2, so nothing
        // left behind by an earlier case can be found by this one.
        PackageLevelHandler::setDocumentsFolder(mFolder.path() + "/" + std::to_string(++mMade));
        // The callback keeps a pointer to the fixture and appends to its list, so the service must
        // not outlive the fixture.
        mService = std::make_unique<SocialService>(made, [this](int id, const PropertyList& properties) {
            sent.push_back({id, properties});
        });
        if (connect)
            mService->connect(mNetwork, mSettings, "https://maker.example", mFolder.path());
        // The album answer comes before the photos, since the photo records refer to the pack by
        // its id 1001.
        mService->requestSuccessful(FacebookManager::kAlbums, {{{"object_id", "1001"}, {"name", "Intro"}}});
        nlohmann::json photos = nlohmann::json::array();
        for (int level : levels)
        {
            // Levels below ten get a leading zero: level 3 becomes "03", with object id "100103"
            // and caption "Level 03 ", while level 10 gives "100110". The space on each side of
            // the number is part of the caption.
            const std::string number = (level < 10 ? "0" : "") + std::to_string(level);
            photos.push_back({{"object_id", "1001" + number},
                              {"caption", "Level " + number + " "},
                              {"album_object_id", "1001"},
                              {"like_info", {{"like_count", 4}, {"user_likes", 1}}}});
        }
        // An answer with no photos is delivered as well when no level is given, so the order of
        // answers is the same for each caller.
        mService->requestSuccessful(FacebookManager::kPhotos, photos);
        // Replies caused by these preparing answers are dropped, so a test sees what its own steps
        // send.
        sent.clear();
        return *mService;
    }

    // The ids in the order they were sent, repeats included, so one comparison checks order and
    // count together.
    std::vector<int> sentIds() const
    {
        std::vector<int> ids;
        for (const Sent& message : sent)
            ids.push_back(message.id);
        return ids;
    }

    std::vector<Sent> sent;

private:
    int mSavedSeverity;
    Kestovar::Testing::TempFolder mFolder;
    // The network, the settings and the folder are declared before the service, so they are still
    // there when the service is destroyed.
    Host::SocialNetwork mNetwork;
    Host::ServiceSettings mSettings;
    // Tasks the network posts end up here and are not run. That keeps the network's own answers
    // from mixing with those a test hands in.
    std::vector<std::function<void()>> mUndelivered;
    int mMade = 0;
    std::unique_ptr<SocialService> mService;
};

TEST_F(SocialServiceTest, AnEmptyAnswerToAnActionEndsItWithItsReplyOnlyWhereTheGameSaysSo)
{
    // Three levels of braces make a JSON array holding one object, which is the form in which the
    // service is given its answers.
    const nlohmann::json album = {{{"object_id", "1001"}}};
    const nlohmann::json photo = {{{"object_id", "100103"}, {"src_big", "https://maker.example/100103.png"}}};
    const nlohmann::json none = nlohmann::json::array();
    struct Case
    {
        const char* name;
        bool replies; // the game's setup
        std::vector<std::pair<int, nlohmann::json>> answers;
        std::vector<int> ids;
        // Whether the action is still waiting once all the answers of the case have been given.
        bool stillPending;
    };
    // Kind 6 answers the album search and kind 7 the photo search. Without replies, an empty album
    // ends the action silently, but an empty photo answer leaves it waiting, so in the seventh
    // case a later photo still publishes it. With replies, either empty answer ends the action and
    // sends the published reply.
    const Case cases[] = {
        {"album, photo", false, {{6, album}, {7, photo}}, {kActionPublished}, false},
        {"album, photo", true, {{6, album}, {7, photo}}, {kActionPublished}, false},
        {"empty album", false, {{6, none}}, {}, false},
        {"empty album", true, {{6, none}}, {kActionPublished}, false},
        {"album, empty photo", false, {{6, album}, {7, none}}, {}, true},
        {"album, empty photo", true, {{6, album}, {7, none}}, {kActionPublished}, false},
        {"album, empty photo, photo", false, {{6, album}, {7, none}, {7, photo}}, {kActionPublished}, false},
        {"no action asked for", true, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.replies ? " (replies)" : ""));
        SocialService& service = make(setup(c.replies));
        // The case without answers asks for no action at all, so the same condition also gives the
        // pending state expected next.
        if (!c.answers.empty())
            service.publishAction({"solve", "level", "Intro 3", "Intro", 3});
        EXPECT_EQ(service.hasPendingActionToPublish(), !c.answers.empty());
        for (const auto& [kind, answer] : c.answers)
            service.requestSuccessful(kind, answer);
        EXPECT_EQ(sentIds(), c.ids);
        EXPECT_EQ(service.hasPendingActionToPublish(), c.stillPending);
        // A photo with no action waiting publishes nothing.
        sent.clear();
        // Where the action is still waiting, this photo would rightly complete it, so the check is
        // left out there.
        if (!c.stillPending)
        {
            service.requestSuccessful(FacebookManager::kPhotoByIndex, photo);
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(SocialServiceTest, ALikeIsAnsweredUnderTheGamesIdAndAFailedOneOnlyWhereTheGameSaysSo)
{
    for (const bool answered : {false, true})
    {
        SCOPED_TRACE(answered);
        SocialService& service = make(setup(answered));
        service.requestSuccessful(FacebookManager::kLike, {{{"result", "true"}}});
        // A failed album request stands between the two likes to show that it sends no reply in
        // either setup; just the failed like can add the second one.
        service.requestFailed(FacebookManager::kAlbums);
        service.requestFailed(FacebookManager::kLike);
        // This must stop the test on a mismatch, because the lines after it index into the list.
        ASSERT_EQ(sentIds(), answered ? (std::vector<int>{kLikeResult, kLikeResult}) : std::vector<int>{kLikeResult});
        EXPECT_EQ(sent[0].properties["LikeSuccessful"].asInt(), 1);
        // Success and failure share one reply id, so the property alone tells them apart: 1 for
        // the like that went through, 0 for the one that failed.
        if (answered)
        {
            EXPECT_EQ(sent[1].properties["LikeSuccessful"].asInt(), 0);
        }
    }
}

TEST_F(SocialServiceTest, APendingLikesLevelTextIsReadAsTheGameReadsIt)
{
    struct Case
    {
        const char* pending;
        bool byPrefix;
        // The single level the store knows in this case; the like succeeds if the text is read as
        // this number.
        int stored;
        bool liked;
    };
    // By prefix, "010" is octal and means level 8, and "0x7" is hexadecimal and means 7. As
    // decimal, "010" is 10, while "0x7" stops at the x and gives 0, which matches no level. Text
    // after the digits is ignored, so "7 apples" is 7.
    const Case cases[] = {
        {"010", false, 10, true}, {"010", true, 10, false}, {"010", true, 8, true},
        {"0x7", false, 7, false}, {"0x7", true, 7, true},   {"7 apples", false, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pending) + (c.byPrefix ? " by prefix" : " decimal"));
        // The setup's flag is the opposite of reading by prefix, hence the negation.
        SocialService& service = make(setup(!c.byPrefix), {c.stored});
        // The pack known by its name: the like waits for the pack's photos.
        service.setPendingLike(c.pending, "intro");
        // The pack is found although the like names it in lower case. This answer sends the
        // refresh and leaves the like waiting for the photos.
        service.requestSuccessful(FacebookManager::kAlbums, {{{"object_id", "1001"}, {"name", "Intro"}}});
        ASSERT_EQ(sentIds(), std::vector<int>{kLikesRefresh});
        // The refresh carries the text as it was given: "010" goes out as "010", not as the number
        // read from it.
        EXPECT_EQ(sent[0].properties["LevelID"].asString(), c.pending);
        EXPECT_TRUE(service.hasPendingLike());
        sent.clear();
        // An empty photo answer is enough to settle the like, because the level is already in the
        // store. If the store does not know the number read, the like is dropped without a reply;
        // either way nothing stays pending.
        service.requestSuccessful(FacebookManager::kPhotos, nlohmann::json::array());
        EXPECT_EQ(sentIds(), c.liked ? std::vector<int>{kLikeLevel} : std::vector<int>{});
        EXPECT_FALSE(service.hasPendingLike());
    }
}

TEST_F(SocialServiceTest, LikeInformationUpdatesTheStoreOnlyWhenTheRecordCarriesIt)
{
    struct Case
    {
        const char* name;
        nlohmann::json answer;
        int likes;
        int userLikes;
    };
    // The store starts with 4 likes and the user's own like, as make() gave them. The first answer
    // replaces both numbers; the others lack the counts, the id to match them to, or the whole
    // record, so 4 and 1 must remain.
    const Case cases[] = {
        {"counts", {{{"object_id", "100102"}, {"like_info", {{"like_count", 9}, {"user_likes", 0}}}}}, 9, 0},
        {"no like information", {{{"object_id", "100102"}}}, 4, 1},
        {"no id", {{{"like_info", {{"like_count", 9}, {"user_likes", 0}}}}}, 4, 1},
        {"no record", nlohmann::json::array(), 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SocialService& service = make(setup(false), {2});
        service.requestSuccessful(FacebookManager::kLikesOfPhoto, c.answer);
        const LikesLevel level = service.likesLevel(likesLevelName(2), "1001");
        EXPECT_EQ(level.levelId, "100102");
        EXPECT_EQ(level.numberOfLikes, c.likes);
        EXPECT_EQ(level.userLikes, c.userLikes);
        // This kind of answer changes the store silently; the game gets no reply from it.
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(SocialServiceTest, WithoutANetworkNothingIsAskedOrLeftWaiting)
{
    // With connect set to false the service has its setup and its store but no network behind it.
    SocialService& service = make(setup(true), {}, false);
    EXPECT_FALSE(service.connected());
    EXPECT_FALSE(service.loggedIn());
    EXPECT_EQ(service.pageId(), "100000000000009");
    service.login();
    service.postFeed("caption");
    service.fetchAlbums();
    service.likeItem("100102");
    service.publishAction({"solve", "level", "Intro 3", "Intro", 3});
    // No answer could ever arrive to end the action, so it must not be kept waiting.
    EXPECT_FALSE(service.hasPendingActionToPublish());
    EXPECT_FALSE(service.takeURL("fbtest://authorize"));
    EXPECT_TRUE(sent.empty());
    // Its answers still reach the game under the game's ids.
    service.loginFailed(false);
    ASSERT_EQ(sentIds(), std::vector<int>{kLoginStatus});
    EXPECT_EQ(sent[0].properties["isLoggedIn"].asInt(), 0);
}

// A likes host that knows one pack ("Intro", 1001) with level 7, and
// records the calls the requests make.
class RecordingLikesHost : public LikesHost
{
public:
    std::string likesPackageId(const std::string& packIdOrName) const override
    {
        // The name and the id both lead to the id; an empty string means the pack is not known.
        return packIdOrName == "Intro" || packIdOrName == "1001" ? "1001" : std::string();
    }
    bool likesPackageHasLevels(const std::string&) const override { return false; }
    LikesLevel likesLevel(const std::string& levelName, const std::string& packageId) const override
    {
        // The lookup takes the level's name, not its number: level 7 is " 07 ", two digits with a
        // space on each side. A default LikesLevel stands for a level that is not known.
        return levelName == " 07 " && packageId == "1001" ? LikesLevel{"100107", 4, 1} : LikesLevel{};
    }
    void fetchAlbums() override { calls.push_back("albums"); }
    void fetchPhotos(const std::string& packageId) override { calls.push_back("photos " + packageId); }
    void getLikesForItem(const std::string& levelId) override { calls.push_back("likes of " + levelId); }
    void likeItem(const std::string& levelId) override { calls.push_back("like " + levelId); }
    // The call is noted with the level text exactly as it arrives, so the cases can tell "07" from
    // "7".
    void setPendingLike(const std::string& levelId, const std::string& levelPackId) override
    {
        calls.push_back("pending " + levelId + " of " + levelPackId);
    }
    std::vector<std::string> calls;
};

TEST(LikesRequestsTest, TheStoreAnswersFirstAndTheNetworkFetchesWhatItDoesNotKnow)
{
    enum
    {
        kPrepare = 1,
        kRefresh,
        kQuery,
        kLike,
        kCounts
    };
    struct Case
    {
        const char* name;
        int id;
        std::vector<std::pair<std::string, std::string>> keys;
        // Whether the level of a pending like is passed on as a number: "07" then becomes "7".
        bool asNumber;
        std::vector<std::string> calls;
        bool countsSent;
    };
    // An unknown pack leads to a fetch of the albums and an unknown level to a fetch of the pack's
    // photos. A like that cannot be sent yet is first noted as pending, then the fetch is made. A
    // request that lacks the pack or a level it needs does nothing.
    const Case cases[] = {
        {"prepare a known pack", kPrepare, {{"LevelPackID", "Intro"}}, false, {"photos 1001"}, false},
        {"prepare an unknown pack", kPrepare, {{"LevelPackID", "Outro"}}, false, {"albums"}, false},
        {"no pack", kQuery, {{"LevelID", "7"}}, false, {}, false},
        {"no level", kRefresh, {{"LevelPackID", "Intro"}}, false, {}, false},
        {"refresh a known level",
         kRefresh,
         {{"LevelPackID", "Intro"}, {"LevelID", "7"}},
         false,
         {"likes of 100107"},
         false},
        {"query a known level", kQuery, {{"LevelPackID", "Intro"}, {"LevelID", "7"}}, false, {"likes of 100107"}, true},
        {"query an unknown level", kQuery, {{"LevelPackID", "Intro"}, {"LevelID", "8"}}, false, {"photos 1001"}, false},
        {"like a known level", kLike, {{"LevelPackID", "1001"}, {"LevelID", "7"}}, false, {"like 100107"}, false},
        {"like in an unknown pack",
         kLike,
         {{"LevelPackID", "Outro"}, {"LevelID", "07"}},
         false,
         {"pending 07 of Outro", "albums"},
         false},
        {"like in an unknown pack, as a number",
         kLike,
         {{"LevelPackID", "Outro"}, {"LevelID", "07"}},
         true,
         {"pending 7 of Outro", "albums"},
         false},
        {"like an unknown level",
         kLike,
         {{"LevelPackID", "Intro"}, {"LevelID", "08"}},
         false,
         {"pending 08 of Intro", "photos 1001"},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Message message(16, c.id);
        for (const auto& [key, value] : c.keys)
            message.mProperties.setValueForKey(key, Property(value));
        RecordingLikesHost host;
        std::vector<Sent> sent;
        serveLikesRequest(message, &host, LikesRequestIds{kPrepare, kRefresh, kQuery, kLike, kCounts, c.asNumber},
                          [&](int id, const PropertyList& properties) {
                              sent.push_back({id, properties});
                          });
        EXPECT_EQ(host.calls, c.calls);
        ASSERT_EQ(sent.size(), c.countsSent ? 1u : 0u);
        // Just the query of a known level replies, with the 4 and 1 the host holds, and it still
        // asks the network for newer counts.
        if (c.countsSent)
        {
            EXPECT_EQ(sent[0].id, kCounts);
            EXPECT_EQ(sent[0].properties["NumberLikes"].asInt(), 4);
            EXPECT_EQ(sent[0].properties["UserLikes"].asInt(), 1);
        }
        // The list is not cleared before this second call, so an unchanged size proves that the
        // missing host added no reply.
        serveLikesRequest(message, nullptr, LikesRequestIds{kPrepare, kRefresh, kQuery, kLike, kCounts, c.asNumber},
                          [&](int id, const PropertyList& properties) {
                              sent.push_back({id, properties});
                          });
        EXPECT_EQ(sent.size(), c.countsSent ? 1u : 0u) << "without a host nothing is answered";
    }
}

} // namespace
} // namespace Ondrel::Testing
