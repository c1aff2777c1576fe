// The social network as the shell serves it, over the host's local network
// whose answers come on later frames: login and logout with their message
// and database row, the query texts and the token file of the client, and
// the flows that the answers complete (a like waiting for its pack or level,
// a story waiting for its photo).

#include "ShellTestSupport.h"

#include "FacebookManager.h"
#include "PackageLevelHandler.h"
#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"

#include "Messages/Message.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
namespace fs = std::filesystem;

constexpr const char* kPage = "100000000000001";

// A client that keeps the requests and lets the test answer them.
class ScriptedClient : public SocialClient
{
public:
    void setListener(SocialClientListener* listener) override { mListener = listener; }
    void setSession(const std::string& token, long long expiry) override
    {
        mToken = token;
        mExpiry = expiry;
    }
    // The token alone decides; the expiry is stored but not looked at.
    bool isSessionValid() const override { return !mToken.empty(); }
    std::string accessToken() const override { return mToken; }
    long long expirationDate() const override { return mExpiry; }
    // The login completes inside this call. The token and expiry are set before the listener is
    // told, so a listener that reads them in its callback finds the new session. A listener must
    // have been set by then.
    void authorize(const std::vector<std::string>&) override
    {
        mToken = "secret-token";
        mExpiry = 4102444800;
        mListener->sessionLoggedIn();
    }
    void logout() override {}
    bool handleOpenURL(const std::string&) override { return false; }
    // Nothing is answered here. The request and its key are stored at the same index, so a test
    // answers request i by calling the listener with keys[i].
    void send(const std::string& key, SocialRequest request) override
    {
        sent.push_back(request);
        keys.push_back(key);
    }
    void dialog(const std::string&, const std::map<std::string, std::string>&) override {}

    SocialClientListener* mListener = nullptr;
    std::string mToken;
    long long mExpiry = 0;
    std::vector<SocialRequest> sent;
    std::vector<std::string> keys;
};

// Stores what the manager reports, in order of arrival, with answers and failures in separate
// lists.
class AnswerRecorder : public FacebookManagerDelegate
{
public:
    void requestSuccessful(int kind, const nlohmann::json& array) override { answers.emplace_back(kind, array); }
    void requestFailed(int kind) override { failures.push_back(kind); }
    std::vector<std::pair<int, nlohmann::json>> answers;
    std::vector<int> failures;
};

// Tests the manager alone, without a shell. The client, the folder and the recorder belong to the
// fixture and outlive the managers a test makes, so a second manager can play the next start of
// the app.
class FacebookManagerTest : public ::testing::Test
{
protected:
    FacebookManagerTest() : mSaved(Logger::mMinimalSeverityToLog) { Logger::mMinimalSeverityToLog = Logger::Fatal + 1; }
    ~FacebookManagerTest() override { Logger::mMinimalSeverityToLog = mSaved; }

    // Each call builds a new manager over the same client and folder, so what one manager saved is
    // there for the next to find. The recorder is handed over as a plain pointer and stays owned
    // by the fixture.
    std::unique_ptr<FacebookManager> manager()
    {
        auto made = std::make_unique<FacebookManager>(mClient, "123456789012345", "zqjlite", "s3cr3t", "plinthwell",
                                                      mFolder.path(), "https://maker.example/zqj_fb_object.php");
        made->setDelegate(&mAnswers);
        return made;
    }
    std::string tokenFile() const { return mFolder.path() + "/facebook_access.bin"; }

    int mSaved;
    Kestovar::Testing::TempFolder mFolder;
    ScriptedClient mClient;
    AnswerRecorder mAnswers;
};

TEST_F(FacebookManagerTest, QueriesQuoteNamesAndTakeIdsAsDigitsOnly)
{
    auto facebook = manager();
    // The name holds one apostrophe and one backslash; in the query each must come out with a
    // backslash before it, or the name would end the quoted text early.
    facebook->fetchAlbumByName("It's a \\ test", "100000000000001");
    // An id with anything but digits in it sends no request. Together with the like of
    // "100105/likes?x" below, that leaves five requests from seven calls.
    facebook->fetchAlbums("12' OR '1'='1");
    facebook->fetchPhotos("1001");
    facebook->fetchPhotoByIndex(5, "1001");
    facebook->getLikesForItem("100105");
    facebook->likeItem("100105/likes?x");
    facebook->likeItem("100105");
    ASSERT_EQ(mClient.sent.size(), 5u) << "the requests with other ids are not sent";
    // Each pair is the request's kind and its query text. Photo index 5 is searched for as '05',
    // in line with captions that number levels with two digits, and the like has no query at all.
    const std::vector<std::pair<int, std::string>> expected = {
        {6, "SELECT object_id, name FROM album WHERE owner='100000000000001' AND name='It\\'s a \\\\ test'"},
        {1, "SELECT object_id, caption, album_object_id, like_info FROM photo WHERE album_object_id='1001'"},
        {7, "SELECT object_id, caption, album_object_id, src_big FROM photo WHERE album_object_id='1001' AND "
            "strpos(caption,'05')>=0"},
        {2, "SELECT like_info, object_id FROM photo WHERE object_id='100105'"},
        {3, ""},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mClient.sent[i].kind, expected[i].first);
        // Looking up a missing key with at() throws, so the like, which has no query, is compared
        // as an empty text.
        EXPECT_EQ(mClient.sent[i].parameters.count("query") ? mClient.sent[i].parameters.at("query") : "",
                  expected[i].second);
        EXPECT_EQ(mClient.sent[i].httpMethod, "POST");
    }
    EXPECT_EQ(mClient.sent[0].path, "fql.query");
    EXPECT_EQ(mClient.sent[4].path, "100105/likes");
    // The manager still holds all five, since none has been answered.
    EXPECT_EQ(facebook->requests().size(), 5u);
}

TEST_F(FacebookManagerTest, AnswersReachTheDelegateAsArraysByKindOnce)
{
    auto facebook = manager();
    facebook->fetchPhotos("1001");
    facebook->likeItem("100105");
    // The second request is answered first, which shows that an answer finds its request by key
    // and not by order. The answer is a single object, and the delegate must get it wrapped in an
    // array.
    mClient.mListener->requestLoaded(mClient.keys[1], {{"result", "true"}});
    mClient.mListener->requestLoaded(mClient.keys[0], nlohmann::json::array({{{"object_id", "100101"}}}));
    mClient.mListener->requestLoaded(mClient.keys[0], nlohmann::json::array()) /* already answered */;
    // A key that belongs to no request is ignored, as is the repeated one above, so two answers
    // are recorded from four calls.
    mClient.mListener->requestLoaded("unknown", nlohmann::json::array());
    ASSERT_EQ(mAnswers.answers.size(), 2u);
    EXPECT_EQ(mAnswers.answers[0].first, 3);
    EXPECT_EQ(mAnswers.answers[0].second, nlohmann::json::array({{{"result", "true"}}})) << "a lone record";
    EXPECT_EQ(mAnswers.answers[1].first, 1);
    EXPECT_TRUE(facebook->requests().empty());
}

// Follows the token file through a login, a restart, a passing failure, a refused session and a
// damaged file.
TEST_F(FacebookManagerTest, TheTokenIsSavedForItsOwnerAndOnlyARefusedSessionDeletesIt)
{
    {
        auto facebook = manager();
        EXPECT_FALSE(facebook->IsLoggedIn());
        facebook->loginWithPermissions({"publish_stream", "user_photos"});
        EXPECT_TRUE(facebook->IsLoggedIn());
        struct stat info = {};
        ASSERT_EQ(::stat(tokenFile().c_str(), &info), 0);
        // Read and write for the owner and nothing for anyone else, as the file holds the access
        // token.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The next start is logged in from the saved token.
    mClient.setSession("", 0);
    auto facebook = manager();
    EXPECT_TRUE(facebook->IsLoggedIn());
    EXPECT_EQ(mClient.accessToken(), "secret-token");

    facebook->likeItem("100105");
    // The last argument tells whether the session was refused. With false the request is dropped
    // and reported under its kind, 3, but the token file stays.
    mClient.mListener->requestFailed(mClient.keys.back(), "the network is down", false);
    EXPECT_TRUE(fs::exists(tokenFile())) << "a passing failure keeps the login";
    EXPECT_TRUE(facebook->requests().empty()) << "a failed request is not kept";
    EXPECT_EQ(mAnswers.failures, std::vector<int>{3});

    facebook->fetchPhotos("1001");
    // The same call with true deletes the token file.
    mClient.mListener->requestFailed(mClient.keys.back(), "OAuthException", true);
    EXPECT_FALSE(fs::exists(tokenFile())) << "a refused session logs the next start out";

    // A damaged file reads as logged out.
    std::ofstream(tokenFile()) << "{not json";
    // The client's session is cleared again, or the new manager would look logged in whatever the
    // file holds.
    mClient.setSession("", 0);
    EXPECT_FALSE(manager()->IsLoggedIn());
}

// The whole shell, with the host's local network and a player database.
class SocialShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = Logger::mMinimalSeverityToLog;
        // The database must lie in the content folder before the shell is started, because the
        // messages below update and open the databases.
        fs::create_directories(mFolder.file("Content/Data"));
        fs::copy_file(ONDREL_PLAYER_DATABASE, mFolder.file("Content/Data/ondrel-Lite.db"));
        const std::string content = mFolder.file("Content");
        // The callback changes the context so that the shell uses the folder prepared above.
        mShell = std::make_unique<ShellHarness>("phone", nullptr,
                                                [&](ShellContext& context) { context.contentFolder = content; });
        // Before the dispatcher's forwarder, so it sees the replies the
        // dispatcher serves itself.
        mRecorder = std::make_unique<MessageRecorder>();
        mShell->start();
        // Silenced after the start, because start-up sets the logger's threshold itself and would
        // undo an earlier change.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        // The update is sent before the opening, and the queue is emptied after both so that their
        // work is done before a test begins.
        send(MID_UpdateDatabases);
        send(MID_OpenDatabases);
        settle();
        // The social network is for players of 13 and over.
        GameSettings::setUserAge(30);
        // Start-up leaves messages of its own; without this the exact id lists in the tests would
        // not match.
        mRecorder->messages.clear();
    }

    // The recorder goes before the shell it listens to, and the shell before the likes store is
    // released, so nothing is taken away while it may still be in use.
    void TearDown() override
    {
        mRecorder.reset();
        mShell.reset();
        PackageLevelHandler::releaseInstance();
        Logger::mMinimalSeverityToLog = mSaved;
    }

    // Hands the message straight to the controller. What the controller answers at once can be
    // checked right after this returns; the rest needs settle().
    void send(int id, const PropertyList& properties = PropertyList())
    {
        Message message(16, id);
        message.mProperties = properties;
        mShell->controller->messageRx(message);
    }

    // Every later answer arrives, as the frames that follow would bring them.
    void settle()
    {
        // One answer can lead to another request whose answer is queued in turn, as when albums
        // lead to photos. The loop therefore goes on until a pass runs nothing.
        while (mShell->services->queue.drain() > 0)
        {
        }
    }

    std::string loggedInRow() const
    {
        const auto rows = queryRows(mShell->libraryFile("ondrel-Lite.db"),
                                    "SELECT EventValue FROM PlayerData WHERE EventName='FacebookLoggedIn'");
        return rows.empty() ? "<none>" : rows.front();
    }

    // Gives -1 when no status message was recorded, which tells "no answer yet" from the answer
    // "not logged in", 0.
    int loginStatus() const
    {
        const RecordedMessage* status = mRecorder->find(MID_SocialLoginStatus);
        return status ? status->properties["isLoggedIn"].asInt() : -1;
    }

    // Clears the record afterwards, so the login's own status message is not among the ids a test
    // compares.
    void logIn()
    {
        send(MID_SocialLogin);
        settle();
        mRecorder->messages.clear();
    }

    // The level goes in as a number here, not as text.
    static PropertyList level(const std::string& pack, int number)
    {
        PropertyList properties;
        properties.setValueForKey("LevelPackID", Property(pack));
        properties.setValueForKey("LevelID", Property(number));
        return properties;
    }

    int mSaved = 0;
    Kestovar::Testing::TempFolder mFolder;
    std::unique_ptr<ShellHarness> mShell;
    std::unique_ptr<MessageRecorder> mRecorder;
};

TEST_F(SocialShellTest, LoginAndLogoutAnswerWithTheStatusAndTheRow)
{
    Host::SocialNetwork& network = mShell->services->social;
    // A refusal is tried first, while no session exists; the row must then read "0" and not be
    // missing.
    network.setLoginAllowed(false);
    send(MID_SocialLogin);
    EXPECT_EQ(loginStatus(), -1) << "the answer comes later";
    settle();
    EXPECT_EQ(loginStatus(), 0) << "a refused login still answers";
    EXPECT_EQ(loggedInRow(), "0");

    network.setLoginAllowed(true);
    mRecorder->messages.clear();
    send(MID_SocialLogin);
    settle();
    EXPECT_EQ(loginStatus(), 1);
    EXPECT_EQ(loggedInRow(), "1");
    EXPECT_TRUE(fs::exists(mShell->libraryFile("facebook_access.bin")));

    // Already logged in: at once.
    mRecorder->messages.clear();
    send(MID_SocialLogin);
    // There is no settle() before this check, so it passes only if the answer came within the send
    // itself.
    EXPECT_EQ(loginStatus(), 1);

    mRecorder->messages.clear();
    send(MID_SocialLogout);
    settle();
    EXPECT_EQ(loginStatus(), 0);
    EXPECT_EQ(loggedInRow(), "0");
    EXPECT_FALSE(fs::exists(mShell->libraryFile("facebook_access.bin")));
}

TEST_F(SocialShellTest, ALikeWaitsForItsPackAndLevelThenLikesThePhoto)
{
    logIn();
    // The pack is written in lower case on purpose; the like must still reach "Pack One".
    send(MID_LikeLevel, level("pack one", 5));
    EXPECT_TRUE(mShell->controller->hasPendingLike());
    settle();
    // The three ids mark the stages: the pack was found, the level was found among its photos, and
    // the like itself was answered.
    EXPECT_EQ(mRecorder->ids(), (std::vector<int>{MID_LikesRefresh, MID_LikeLevel, MID_LikeResult}));
    EXPECT_EQ(mRecorder->find(MID_LikeResult)->properties["LikeSuccessful"].asInt(), 1);
    EXPECT_FALSE(mShell->controller->hasPendingLike());
    EXPECT_EQ(mShell->services->social.likesOf("Pack One", 5).count, 1);

    // Now in the store: the count at once, then refreshed.
    mRecorder->messages.clear();
    // The first query is answered from the store within the send, and its numbers are not checked,
    // as they may date from before the like. Once settled, the second query must show the
    // refreshed count of 1.
    send(MID_LikesQuery, level("Pack One", 5));
    ASSERT_EQ(mRecorder->ids(), std::vector<int>{MID_LikesCount});
    settle();
    mRecorder->messages.clear();
    send(MID_LikesQuery, level("Pack One", 5));
    EXPECT_EQ(mRecorder->find(MID_LikesCount)->properties["NumberLikes"].asInt(), 1);
    EXPECT_EQ(mRecorder->find(MID_LikesCount)->properties["UserLikes"].asInt(), 1);
}

TEST_F(SocialShellTest, ALikeOfALevelThePackDoesNotHaveIsDroppedAndAFailedLikeAnswersNo)
{
    logIn();
    send(MID_LikeLevel, level("Pack One", 40));
    settle();
    // The pack is found, which sends the refresh, but its photos hold no level 40, so neither a
    // like nor a result follows and nothing stays pending.
    EXPECT_EQ(mRecorder->ids(), std::vector<int>{MID_LikesRefresh});
    EXPECT_FALSE(mShell->controller->hasPendingLike());

    mRecorder->messages.clear();
    // One request is set to fail. The steps before have already fetched the pack and its photos,
    // so the next request is the like itself.
    mShell->services->social.failNextRequests(1, false);
    send(MID_LikeLevel, level("Pack One", 5));
    settle();
    ASSERT_NE(mRecorder->find(MID_LikeResult), nullptr);
    EXPECT_EQ(mRecorder->find(MID_LikeResult)->properties["LikeSuccessful"].asInt(), 0);
    // The failure was not a refused session, so the login must survive it.
    EXPECT_TRUE(fs::exists(mShell->libraryFile("facebook_access.bin")));
}

TEST_F(SocialShellTest, AStoryFindsItsAlbumAndPhotoThenIsPublished)
{
    logIn();
    PropertyList story;
    story.setValueForKey("ActionType", Property("beat"));
    story.setValueForKey("ObjectType", Property("level"));
    // The space and the question mark are there to test the escaping: in the story's address they
    // must appear as %20 and %3F.
    story.setValueForKey("ObjectTitle", Property("Pack One? 5"));
    story.setValueForKey("AlbumName", Property("Pack One"));
    story.setValueForKey("PhotoCaption", Property(5));
    send(MID_PublishSocialAction, story);
    EXPECT_TRUE(mShell->controller->hasPendingActionToPublish());
    settle();
    EXPECT_EQ(mRecorder->ids(), std::vector<int>{MID_SocialActionPublished});
    // This is a reference to the network's own list, so the size read at the end of the test
    // includes whatever the second story might have added.
    const auto& published = mShell->services->social.published();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].path, "me/plinthwell:beat");
    const std::string url = published[0].parameters.at("level");
    // Just the part from the page's name onwards is compared. The fbid is the id of the photo
    // found for level 5, which shows that the story waited for that answer.
    EXPECT_NE(url.find("/zqj_fb_object.php?object_type=level&object_title=Pack%20One%3F%205&fbid=100305&locale=en_US"),
              std::string::npos)
        << url;

    // An album the page does not have ends the story all the same.
    mRecorder->messages.clear();
    story.setValueForKey("AlbumName", Property("No Such Pack"));
    send(MID_PublishSocialAction, story);
    settle();
    EXPECT_EQ(mRecorder->ids(), std::vector<int>{MID_SocialActionPublished});
    // The reply goes out for the missing album too, but the count stays at 1, so no second story
    // was published.
    EXPECT_EQ(published.size(), 1u);
}

} // namespace
} // namespace Ondrel::Testing
