// The shell's online clients: the analytics library when the settings name
// it, the stand-ins otherwise; the age rule over the log level's switches;
// and a signed backend call answered by a local service.

#include "ServiceClients.h"

#include "analytics/KVQAnalytics.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQPersistentAnalyticsConnection.h"
#include "services/analytics/AnalyticsTestServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace Ondrel::Testing
{
namespace
{

using namespace Ondrel::Analytics::Testing;

// Builds the host services over a temporary library folder and the online clients on top of them.
// Members are destroyed in reverse order, so the clients go before the services they were given by
// reference, and the folder goes last. The age callback holds this, so a Harness has to stay where
// it was built.
struct Harness
{
    explicit Harness(std::map<std::string, std::string> settings)
    {
        Kestovar::Host::ServicesOptions options;
        options.libraryFolder = library.path();
        options.settings = Kestovar::Host::ServiceSettings(std::move(settings));
        services = std::make_unique<Kestovar::Host::Services>(options);
        OnlineServicesSetup setup;
        setup.libraryFolder = library.path();
        setup.bundleIdentifier = "com.kestovar.ondrel";
        setup.languageCode = "en";
        // Reads adult at each call instead of fixing it here, so a test can change the player's
        // age on a running harness. It starts false, which stands for both a young player and an
        // unknown age.
        setup.trackingAllowed = [this] { return adult; };
        clients = std::make_unique<OnlineServiceClients>(*services, setup);
    }

    Kestovar::Testing::TempFolder library;
    bool adult = false;
    std::unique_ptr<Kestovar::Host::Services> services;
    std::unique_ptr<OnlineServiceClients> clients;
};

// A full set of analytics settings; a test removes one entry to see its effect. The default
// address is on the loopback interface, so tests that start no service address nothing outside
// this machine.
std::map<std::string, std::string> analyticsSettings(const std::string& url = "https://127.0.0.1:1/kelvo/bi/v1")
{
    return {{"analytics_url", url},
            {"analytics_key", "key"},
            {"analytics_secret", "secret"},
            {"analytics_id_key", "000102030405060708090a0b0c0d0e0f"}};
}

TEST(ShellAnalytics, SettingsChooseTheLibraryOrTheStandIns)
{
    {
        // Each of the first two harnesses lives in its own block and is gone before the next is
        // built, because the library's manager is reached through a static accessor rather than
        // through the harness.
        Harness shell({});
        EXPECT_FALSE(shell.clients->usesAnalyticsService());
        EXPECT_FALSE(shell.clients->usesBackendService());
        // The cast gives null for another concrete type, so this checks which client stands behind
        // the interface, beyond what the flags report.
        EXPECT_NE(dynamic_cast<LocalAnalyticsClient*>(&shell.clients->analytics()), nullptr);
        EXPECT_NE(dynamic_cast<LocalBackendClient*>(&shell.clients->backend()), nullptr);
    }
    {
        std::map<std::string, std::string> settings = analyticsSettings();
        settings.erase("analytics_secret"); // a missing value switches its part off
        Harness shell(settings);
        EXPECT_FALSE(shell.clients->usesAnalyticsService());
    }
    Harness shell(analyticsSettings());
    EXPECT_TRUE(shell.clients->usesAnalyticsService());
    ASSERT_NE(Analytics::KVQAnalytics::sharedAnalyticsManager(), nullptr);
    // The enciphered per-install identifier, never a hardware address.
    const auto& backend = Analytics::KVQAnalytics::sharedAnalyticsManager()->backend();
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(backend->macInfo());
    EXPECT_EQ(backend->macInfo()->size(), 96u);
    EXPECT_EQ(backend->vendorID(), backend->macInfo());
    EXPECT_FALSE(backend->advertisingID());
}

TEST(ShellAnalytics, UnderThirteenOrUnknownAgeKeepsTrackingRestricted)
{
    struct Case
    {
        bool adult;
        bool requested;
        bool restricted;
    };
    // Tracking is unrestricted only for an adult who has not asked for restriction, the third
    // case; asking for none does not help a player whose age does not allow it.
    const Case cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        Harness shell(analyticsSettings());
        // Set before any call on the client, so that the callback gives this case's age whenever
        // it is consulted.
        shell.adult = c.adult;
        Analytics::KVQAnalytics& analytics = *Analytics::KVQAnalytics::sharedAnalyticsManager();
        // With the network off, the events are examined in the connection's outbound queue and no
        // server is needed.
        shell.clients->analytics().setCanUseNetwork(false);
        shell.clients->analytics().setRestrictedTracking(c.requested);
        // On failure the two flags are printed side by side: 10 means an adult who asked for no
        // restriction.
        EXPECT_EQ(analytics.restrictedTracking(), c.restricted) << c.adult << c.requested;

        shell.clients->analytics().applicationDidFinishLaunching();
        shell.clients->analytics().logAnalyticsEvent("level_won", {{"level", "1"}});
        // The standard events too carry the per-install identifier only for a
        // player of 13 or over; the session's random identifier always.
        ASSERT_FALSE(analytics.connection()->outboundQueue().empty());
        const Analytics::Parameters& start = analytics.connection()->outboundQueue().front()->params();
        // Compared with adult, not with restricted: in the fourth case tracking is restricted by
        // request, yet app_start still carries the identifier.
        EXPECT_EQ(start.contains("m_token"), c.adult) << c.adult << c.requested;
        EXPECT_EQ(start.contains("ios_vendor_id"), c.adult) << c.adult << c.requested;
        EXPECT_EQ(start.value("session_hash", ""), analytics.connection()->sessionID());
        std::vector<std::string> methods;
        for (const auto& response : analytics.connection()->outboundQueue())
            methods.push_back(response->params().value("method", ""));
        if (c.restricted)
        {
            // Restriction drops the game's own event, while the standard start event is still
            // queued.
            EXPECT_EQ(methods, std::vector<std::string>{"app_start"});
        }
        else
        {
            EXPECT_EQ(methods, (std::vector<std::string>{"app_start", "level_won"}));
        }
    }
}

TEST(ShellAnalytics, BackendCallsAreSignedAndAnswered)
{
    AnalyticsService service("backend-secret", true, "/misc/analytics/get_log_level");
    const std::string url = service.url();
    std::map<std::string, std::string> settings = {{"backend_host", url.substr(0, url.find('/', 8))},
                                                   {"backend_key", "backend-key"},
                                                   {"backend_secret", "backend-secret"},
                                                   {"analytics_id_key", "000102030405060708090a0b0c0d0e0f"},
                                                   {"ca_file", service.caFile()}};
    Harness shell(settings);
    ASSERT_TRUE(shell.clients->usesBackendService());
    std::optional<BackendResponse> answer;
    // The callback writes to a local by reference, so the queue has to be pumped until the answer
    // is in before the test reads it.
    shell.clients->backend().callRemoteMethod(service.url(), "get_log_level", {},
                                              [&](const BackendResponse& response) { answer = response; });
    ASSERT_TRUE(pumpUntil(shell.services->queue, [&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok);
    // Has to hold before the first request is indexed below.
    ASSERT_EQ(service.count(), 1u);
    const ReceivedRequest request = service.requests()[0];
    EXPECT_TRUE(request.signatureOk);
    EXPECT_EQ(request.fields.at("method"), "get_log_level");
    EXPECT_EQ(request.fields.at("api_key"), "backend-key");
    EXPECT_EQ(request.fields.at("format"), "plist");
    // No stored age: no per-install identifier; 13 or over: it is sent.
    EXPECT_EQ(request.fields.count("m_token"), 0u);
    shell.adult = true;
    // Without this the old answer would satisfy the wait below at once, before the second call had
    // been answered.
    answer.reset();
    shell.clients->backend().callRemoteMethod(service.url(), "get_log_level", {},
                                              [&](const BackendResponse& response) { answer = response; });
    ASSERT_TRUE(pumpUntil(shell.services->queue, [&] { return answer.has_value(); }));
    ASSERT_EQ(service.count(), 2u);
    // The same clients now send the identifier, so the age is consulted again for a later call and
    // not kept from the first.
    EXPECT_EQ(service.requests()[1].fields.at("m_token").size(), 96u);
    EXPECT_TRUE(service.requests()[1].signatureOk);
}

} // namespace
} // namespace Ondrel::Testing
