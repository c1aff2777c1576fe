// The transport against a local analytics service: the multipart body the
// service parses and whose signature it recomputes, the answer's status,
// failures reaching their target with an empty answer, the failure
// notification, one answered authentication challenge, and the traffic
// check's counts and states.

#include "AnalyticsTestServer.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQDownloadHelper.h"
#include "support/host/LocalHttpsServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>

namespace
{

using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;
using namespace std::chrono_literals;

class AnalyticsTransport : public ::testing::Test
{
protected:
    std::shared_ptr<KVQBackendConnection> connection(const std::string& url, bool credentials = true)
    {
        BackendConnectionOptions options;
        options.url = url;
        options.appKey = "key";
        options.appSecret = "secret";
        if (credentials)
        {
            options.analyticsUser = "user";
            options.analyticsPassword = "pass";
        }
        options.identity.macInfo = "token";
        return KVQBackendConnection::create(*mTransport, options);
    }

    // Starts the response and pumps until its action ran; false when it never did.
    bool fetch(const std::shared_ptr<KVQBackendResponse>& response, int* calls = nullptr)
    {
        auto called = std::make_shared<int>(0);
        response->returnTarget([called](KVQBackendResponse&) { ++*called; });
        const bool done = pumpUntil(mQueue, [&] { return *called > 0; });
        if (calls)
            *calls = *called;
        return done;
    }

    AnalyticsService mService{"secret"};
    Kestovar::Host::MainThreadQueue mQueue;
    std::unique_ptr<KVQConnectionQueueManager> mTransport = std::make_unique<KVQConnectionQueueManager>(
        TransportSettings{&mQueue, mService.caFile(), 10, [] { return 2; }});
};

TEST_F(AnalyticsTransport, ServiceReadsEveryPartAndTheSignatureHolds)
{
    ASSERT_TRUE(mService.running());
    auto backend = connection(mService.url());
    auto response = backend->callAnalyticsRemoteMethod("level_won", std::string("{ \"level\" : \"a b\"  }"));
    ASSERT_TRUE(fetch(response));
    ASSERT_EQ(mService.count(), 1u);
    const ReceivedRequest received = mService.requests()[0];
    EXPECT_TRUE(received.signatureOk);
    EXPECT_EQ(received.contentType, std::string("multipart/form-data; boundary=") + KVQBackendResponse::kBoundary);
    EXPECT_EQ(received.authorization, "FD user:pass");
    EXPECT_EQ(received.fields.at("data"), "{ \"level\" : \"a b\"  }");
    EXPECT_EQ(received.fields.size(), response->params().size());
    EXPECT_TRUE(response->ok());
    EXPECT_EQ(response->statusText(), "OK");
    EXPECT_TRUE(response->content().is_null()); // an empty "content" reads as none
}

TEST_F(AnalyticsTransport, OnlyCodeOneIsASuccess)
{
    auto backend = connection(mService.url());
    for (const int code : {1, 2, 0, -1})
    {
        mService.setCode(code);
        auto response = backend->callAnalyticsRemoteMethod("e", std::nullopt);
        ASSERT_TRUE(fetch(response));
        EXPECT_EQ(response->statusCode(), code);
        EXPECT_EQ(response->ok(), code == 1);
    }
}

TEST_F(AnalyticsTransport, AnswersThatAreNotDictionaries)
{
    Kestovar::Testing::LocalHttpsServer server;
    std::atomic<int> kind{0};
    server.handlePost("/answer", [&](const httplib::Request&, httplib::Response& response) {
        switch (kind.load())
        {
            case 0: response.set_content("not a property list", "text/plain"); break;
            case 1:
                response.set_content("<plist version=\"1.0\"><array><string>x</string></array></plist>",
                                     "application/xml");
                break;
            default:
                response.set_content("<plist version=\"1.0\"><dict><key>status</key><string>1</string>"
                                     "<key>content</key><dict><key>log_level</key><string>CORE</string></dict>"
                                     "</dict></plist>",
                                     "application/xml");
        }
    });
    mTransport = std::make_unique<KVQConnectionQueueManager>(TransportSettings{&mQueue, server.caFile(), 10, {}});
    auto backend = connection(server.url("/answer"));
    for (int k = 0; k < 3; ++k)
    {
        kind = k;
        auto response = backend->callRemoteMethod("m", nullptr);
        ASSERT_TRUE(fetch(response));
        EXPECT_EQ(response->statusCode(), 0) << k;
        EXPECT_FALSE(response->ok()) << k;
        if (k == 1)
        {
            EXPECT_TRUE(response->response().is_null());
        }
        if (k == 2)
        {
            EXPECT_EQ(response->content()["log_level"], "CORE");
        }
    }
}

TEST_F(AnalyticsTransport, FailuresReachTheTargetEmptyAndPostTheNotification)
{
    std::atomic<int> failures{0};
    mTransport->addFailureObserver([&] { ++failures; });

    // Nobody listens: an empty answer, code 0, and the notification.
    auto down = connection("https://127.0.0.1:1/kelvo/bi/v1")->callAnalyticsRemoteMethod("e", std::nullopt);
    int calls = 0;
    ASSERT_TRUE(fetch(down, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(down->statusCode(), 0);
    EXPECT_TRUE(down->response().empty());
    EXPECT_EQ(failures.load(), 1);

    // A status of 400 or more.
    Kestovar::Testing::LocalHttpsServer server;
    server.handlePost("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content(answerPlist(1), "application/xml");
    });
    mTransport = std::make_unique<KVQConnectionQueueManager>(TransportSettings{&mQueue, server.caFile(), 10, {}});
    mTransport->addFailureObserver([&] { ++failures; });
    auto missing = connection(server.url("/gone"))->callRemoteMethod("m", nullptr);
    ASSERT_TRUE(fetch(missing));
    EXPECT_EQ(missing->lastResponseCode(), 404);
    EXPECT_EQ(failures.load(), 2);
    EXPECT_EQ(mTransport->fetchesInProgress(), 0);
}

TEST_F(AnalyticsTransport, DontReturnStillStoresTheAnswer)
{
    auto backend = connection(mService.url());
    auto response = backend->callAnalyticsRemoteMethod("e", std::nullopt);
    bool called = false;
    response->returnTarget([&](KVQBackendResponse&) { called = true; });
    response->clearReturnTarget();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return response->answered(); }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(response->ok());
}

TEST_F(AnalyticsTransport, StandardResponseFieldsReachTheConnection)
{
    Kestovar::Testing::LocalHttpsServer server;
    server.handlePost("/login", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<plist version=\"1.0\"><dict><key>authenticated</key><string>ann</string>"
                             "<key>authenticated_email</key><string></string></dict></plist>",
                             "application/xml");
    });
    mTransport = std::make_unique<KVQConnectionQueueManager>(TransportSettings{&mQueue, server.caFile(), 10, {}});
    auto backend = connection(server.url("/login"));
    ASSERT_TRUE(fetch(backend->loginUsername("ann", "pw")));
    EXPECT_TRUE(backend->authenticated());
    EXPECT_EQ(backend->authenticatedUsername(), "ann");
    EXPECT_EQ(backend->authenticatedEmailAddress(), ""); // an empty text replaces nothing
}

TEST_F(AnalyticsTransport, CredentialsAnswerOneChallengeOnly)
{
    struct Case
    {
        int refusals;
        bool credentials;
        size_t requests;
        bool ok;
    };
    const Case cases[] = {
        {1, true, 2, true},   // refused once, answered with the credentials
        {2, true, 2, false},  // a second refusal ends the request
        {1, false, 1, false}, // no credentials: the challenge is not answered
    };
    for (const Case& c : cases)
    {
        AnalyticsService service("secret");
        mTransport = std::make_unique<KVQConnectionQueueManager>(TransportSettings{&mQueue, service.caFile(), 10, {}});
        service.refuseAuthorization(c.refusals);
        auto response = connection(service.url(), c.credentials)->callAnalyticsRemoteMethod("e", std::nullopt);
        ASSERT_TRUE(fetch(response));
        EXPECT_EQ(service.count(), c.requests) << c.refusals << c.credentials;
        EXPECT_EQ(response->ok(), c.ok) << c.refusals << c.credentials;
        const std::vector<ReceivedRequest> requests = service.requests();
        if (c.requests == 2)
        {
            EXPECT_EQ(requests[1].authorization, "Basic dXNlcjpwYXNz"); // user:pass
        }
    }
}

TEST_F(AnalyticsTransport, NetworkIndicatorStaysOnUntilTheLastFetchEnds)
{
    auto backend = connection(mService.url());
    auto first = backend->callAnalyticsRemoteMethod("a", std::nullopt);
    auto second = backend->callAnalyticsRemoteMethod("b", std::nullopt);
    first->ignoreReturn();
    second->ignoreReturn();
    EXPECT_TRUE(mTransport->networkActivityIndicatorVisible());
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return first->answered() || second->answered(); }));
    if (!(first->answered() && second->answered()))
    {
        EXPECT_TRUE(mTransport->networkActivityIndicatorVisible());
    }
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return first->answered() && second->answered(); }));
    EXPECT_FALSE(mTransport->networkActivityIndicatorVisible());
}

TEST_F(AnalyticsTransport, SynchronousFetchOnTheCallingThread)
{
    auto response = connection(mService.url())->callAnalyticsRemoteMethod("e", std::nullopt);
    EXPECT_TRUE(response->ok()); // `response` fetches when there is no answer yet
    EXPECT_EQ(mService.count(), 1u);
    EXPECT_EQ(response->fetchResponseSyncronously()["status"]["code"], 1);
    EXPECT_EQ(mService.count(), 2u);
}

TEST_F(AnalyticsTransport, TrafficCheckProbesOnlyWithItsSwitchOnAndOnlyTheSettingsHost)
{
    std::atomic<int> probes{0};
    Kestovar::Testing::LocalHttpsServer probeHost;
    probeHost.handle("/network/.*", [&](const httplib::Request&, httplib::Response& response) {
        ++probes;
        response.set_content("GIF89a", "image/gif");
    });
    const std::string host = "127.0.0.1:" + std::to_string(probeHost.port());
    struct Case
    {
        bool storedSwitch;
        int networkStatus;
        bool probes;
    };
    const Case cases[] = {{false, 2, false}, {true, 1, false}, {true, 2, true}};
    for (const Case& c : cases)
    {
        probes = 0;
        const int status = c.networkStatus;
        mTransport = std::make_unique<KVQConnectionQueueManager>(
            TransportSettings{&mQueue, probeHost.caFile(), 10, [status] { return status; }});
        KVQDownloadHelper& helper = mTransport->downloadHelper();
        helper.setSwitch([on = c.storedSwitch] { return on; });
        helper.setProbeHost(host);
        helper.setStartDelay(0.05);
        helper.incrementDownloadCount();
        helper.incrementDownloadCount();
        EXPECT_EQ(helper.downloadCount(), 2);
        EXPECT_EQ(helper.enabled(), c.probes);
        pumpUntil(
            mQueue, [&] { return probes.load() > 0; }, c.probes ? 10s : 300ms);
        EXPECT_EQ(probes.load() > 0, c.probes) << c.storedSwitch << c.networkStatus;
        EXPECT_EQ(helper.helperState(), c.probes ? KVQDownloadHelper::Running : KVQDownloadHelper::Idle);
        helper.decrementDownloadCount();
        helper.decrementDownloadCount();
        helper.decrementDownloadCount(); // never below 0
        EXPECT_EQ(helper.downloadCount(), 0);
        pumpUntil(
            mQueue, [&] { return helper.helperState() == KVQDownloadHelper::Idle; }, 5s);
        EXPECT_EQ(helper.helperState(), KVQDownloadHelper::Idle);
    }
}

} // namespace
