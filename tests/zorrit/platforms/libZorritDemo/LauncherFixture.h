/*
 * Gives the launcher tests a host, a listener and a set of folders to run against. RecordingHost
 * answers the launcher's questions from fields a test can change and writes the services it is
 * asked for into one journal, in call order. Recorder listens to the broadcasts and so catches the
 * launcher's replies. LauncherTest prepares the folders and resets the global screen, text and
 * sound settings around each test. A test builds a launcher from setup(), attaches a host with
 * setDelegate, and then drives it through its messages or its start and stop calls.
 */
#pragma once

// A launcher on temporary folders: a content folder with a text table and a
// texture archive, a Library folder, and a host that records what the
// launcher asks of it.

#include "ZorritDemoManager.h"

#include "Containers/Callback.h"
#include "IO/FileManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "support/engine/QuietLogs.h"
#include "support/host/TempFolder.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZorritDemoTest
{

using Journal = std::vector<std::string>;

// The host: fixed answers, and a line per service call.
class RecordingHost : public Ondrel::ZorritDemoAppDelegate
{
public:
    // This and the other methods without a body here are defined in LauncherTest.cpp, so a test
    // program that uses this class has to link that file too.
    void unloadZorritGame() override;
    void reportAchievement(const std::string& identifier, float percent) override;
    bool isPlayerAuthenticated() const override { return authenticated; }
    void showAchievements() override { calls.push_back("show achievements"); }
    bool hasGameCenter() const override { return true; }
    void authenticateLocalPlayer() override { calls.push_back("authenticate"); }
    void logAnalyticsEvent(const std::string& event, const std::map<std::string, std::string>& context) override;
    Kestovar::Desktop::AppInfo appInfo() const override { return info; }
    bool hasRegisteredForPush() const override { return pushRegistered; }
    void registerForRemoteNotifications(int types) override
    {
        calls.push_back("register push " + std::to_string(types));
    }
    void unregisterForRemoteNotifications() override { calls.push_back("unregister push"); }
    int internetConnectionStatus() const override { return connection; }
    void handleShowAdMsg(int screenName) override { calls.push_back("show ad " + std::to_string(screenName)); }
    void handleHideAdMsg() override { calls.push_back("hide ad"); }
    void enableInterstitial() override { calls.push_back("interstitial"); }
    Ondrel::ZorritHostBanner getADContainerView() const override { return banner; }
    bool twitterAvailable() const override { return twitter; }
    void postMicroBlog(const std::string& text, bool captureScreen) override
    {
        calls.push_back("micro-blog " + text + (captureScreen ? " +screen" : ""));
    }
    bool socialLoggedIn() const override { return loggedIn; }
    void socialLogin() override { calls.push_back("login"); }
    void socialLogout() override { calls.push_back("logout"); }
    void postSocialFeed(const std::string& caption) override { calls.push_back("feed " + caption); }
    std::string likesPackageId(const std::string& packIdOrName) const override;
    // Just pack-1 has its levels. A pack that resolves to another id, such as "Empty" to pack-2,
    // therefore makes the launcher ask for its photos.
    bool likesPackageHasLevels(const std::string& packageId) const override { return packageId == "pack-1"; }
    Ondrel::ZorritHostLikesLevel likesLevel(const std::string& levelName, const std::string& packageId) const override;
    void fetchAlbums() override { calls.push_back("fetch albums"); }
    void fetchPhotos(const std::string& packageId) override { calls.push_back("fetch photos " + packageId); }
    void getLikesForItem(const std::string& levelId) override { calls.push_back("get likes " + levelId); }
    void likeItem(const std::string& levelId) override { calls.push_back("like " + levelId); }
    // The level comes first in the call but second in the journal line: level "3" of pack
    // "Unknown" is written "pending like Unknown/3".
    void setPendingLike(const std::string& levelId, const std::string& levelPackId) override
    {
        calls.push_back("pending like " + levelPackId + "/" + levelId);
    }
    void publishSocialAction(const Ondrel::ZorritHostSocialAction& action) override
    {
        calls.push_back("action " + action.actionType + " " + action.albumName + " " +
                        std::to_string(action.photoIndex));
    }
    // The journal line is what a test looks for. Message 528 stays unhandled by the launcher even
    // though this answers true.
    bool resetSiblingDatabase() override
    {
        calls.push_back("reset sibling database");
        return true;
    }

    // These values reappear in the expected version and build replies, and the first one decides
    // the prefix of a reported achievement. Changing one means changing the rows that quote it.
    Kestovar::Desktop::AppInfo info{"com.kestovar.ondrel", "1.2", "77", "2026-12-01", "nightly"};
    bool authenticated = false;
    bool pushRegistered = false;
    // Going by the replies to 530, 0 is no connection, 1 a connection without Wi-Fi and 2 one over
    // Wi-Fi.
    int connection = 1;
    bool twitter = true;
    bool loggedIn = false;
    // Hidden at the start, so the height reported is 0 although the banner itself says 50.
    Ondrel::ZorritHostBanner banner{true, true, 50.0f};
    Journal calls;
    // Counted apart from the journal so that a test can compare it with the number of visits.
    int unloads = 0;
    // Runs inside unloadZorritGame (the host taking over).
    std::function<void()> onUnload;
};

// Holds its own copy of the properties, because the message belongs to the sender and may be gone
// when the test looks.
struct Sent
{
    int id;
    Kestovar::PropertyList properties;
};

// Records every category-16 broadcast, unhandled.
class Recorder : public Kestovar::MessageReceiver
{
public:
    Recorder() : MessageReceiver(16) {}
    bool messageRx(const Kestovar::Message& message) override
    {
        sent.push_back({message.mId, message.mProperties});
        return false;
    }
    std::vector<Sent> sent;
};

// A file's text through the file manager, or "(none)".
std::string readText(const std::string& path);

// The host is a member but not attached by itself; a test that wants host calls passes it to
// setDelegate.
class LauncherTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override;
    void TearDown() override;

    Ondrel::ZorritDemoSetup setup() const;

    // Must stay above the two paths, whose initialisers call it. Members are initialised in the
    // order they are declared.
    Kestovar::Testing::TempFolder mRoot;
    std::string mContent = mRoot.file("Content");
    std::string mLibrary = mRoot.file("Library");
    RecordingHost mHost;
};

} // namespace ZorritDemoTest
