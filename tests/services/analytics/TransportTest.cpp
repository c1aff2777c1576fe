// The transport against a local analytics service: the multipart body the
// service parses and whose signature it recomputes, the answer's status,
// failures reaching their target with an empty answer, the failure
// notification, one answered authentication challenge, the order in which
// requests go out, and the traffic check's counts and states.

#include "AnalyticsTestServer.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQDownloadHelper.h"
#include "support/host/LocalHttpsServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;
using namespace std::chrono_literals;

// Runs a local service and a transport that accepts its certificate. The transport is held by
// pointer so that a test can put in another one for another server; connections have to be made
// after such a change, since they are bound to the transport of that moment.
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
        // Shared with the action rather than kept on the stack: if the pumping gives up, the
        // action may still run after this function has returned.
        auto called = std::make_shared<int>(0);
        response->returnTarget([called](KVQBackendResponse&) { ++*called; });
        const bool done = pumpUntil(mQueue, [&] { return *called > 0; });
        // The count as it stood when the pumping stopped, which lets a test see that a single
        // fetch did not call its target twice.
        if (calls)
            *calls = *called;
        return done;
    }

    // The secret has to equal the appSecret given in connection(), or the recomputed signatures
    // would not match. It stands before mTransport, whose settings need the path of its
    // certificate file.
    AnalyticsService mService{"secret"};
    Kestovar::Host::MainThreadQueue mQueue;
    std::unique_ptr<KVQConnectionQueueManager> mTransport = std::make_unique<KVQConnectionQueueManager>(
        TransportSettings{&mQueue, mService.caFile(), 10, [] { return 2; }});
};

TEST_F(AnalyticsTransport, ServiceReadsEveryPartAndTheSignatureHolds)
{
    ASSERT_TRUE(mService.running());
    auto backend = connection(mService.url());
    // The quotes and spaces in the data would show any escaping applied to the body: values are
    // escaped for the signature but have to arrive as they were.
    auto response = backend->callAnalyticsRemoteMethod("level_won", std::string("{ \"level\" : \"a b\"  }"));
    ASSERT_TRUE(fetch(response));
    ASSERT_EQ(mService.count(), 1u);
    const ReceivedRequest received = mService.requests()[0];
    EXPECT_TRUE(received.signatureOk);
    EXPECT_EQ(received.contentType, std::string("multipart/form-data; boundary=") + KVQBackendResponse::kBoundary);
    EXPECT_EQ(received.authorization, "FD user:pass");
    EXPECT_EQ(received.fields.at("data"), "{ \"level\" : \"a b\"  }");
    // Equal counts show that no part was lost or merged on the way, which checking single fields
    // would not.
    EXPECT_EQ(received.fields.size(), response->params().size());
    EXPECT_TRUE(response->ok());
    EXPECT_EQ(response->statusText(), "OK");
    EXPECT_TRUE(response->content().is_null()); // an empty "content" reads as none
}

TEST_F(AnalyticsTransport, OnlyCodeOneIsASuccess)
{
    auto backend = connection(mService.url());
    // The 2 matters most here: a test for "not zero" would take it for a success.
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
    // Written by the test and read on the server's side while it handles a request, hence atomic.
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
    // The fixture's transport knows another certificate, so this server needs a transport with its
    // own. The connection is made afterwards to pick it up.
    mTransport = std::make_unique<KVQConnectionQueueManager>(TransportSettings{&mQueue, server.caFile(), 10, {}});
    auto backend = connection(server.url("/answer"));
    // Three answers: text that is no property list, a list whose top is an array, and a dictionary
    // whose "status" is the text "1" instead of a dictionary with a "code". All three read as code
    // 0.
    for (int k = 0; k < 3; ++k)
    {
        kind = k;
        auto response = backend->callRemoteMethod("m", nullptr);
        ASSERT_TRUE(fetch(response));
        EXPECT_EQ(response->statusCode(), 0) << k;
        EXPECT_FALSE(response->ok()) << k;
        if (k == 1)
        {
            // An array is a valid property list but not usable as an answer, so nothing of it is
            // kept.
            EXPECT_TRUE(response->response().is_null());
        }
        if (k == 2)
        {
            // A failed status does not discard the rest: the content of a proper dictionary can
            // still be read.
            EXPECT_EQ(response->content()["log_level"], "CORE");
        }
    }
}

TEST_F(AnalyticsTransport, FailuresReachTheTargetEmptyAndPostTheNotification)
{
    // Atomic, so that the count holds whichever thread the observer is called on. It goes on
    // across both halves of the test.
    std::atomic<int> failures{0};
    mTransport->addFailureObserver([&] { ++failures; });

    // Nobody listens: an empty answer, code 0, and the notification.
    auto down = connection("https://127.0.0.1:1/kelvo/bi/v1")->callAnalyticsRemoteMethod("e", std::nullopt);
    int calls = 0;
    ASSERT_TRUE(fetch(down, &calls));
    // A failed fetch still calls its target, and exactly once; a caller waiting for the call would
    // otherwise hang or act twice.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(down->statusCode(), 0);
    EXPECT_TRUE(down->response().empty());
    EXPECT_EQ(failures.load(), 1);

    // A status of 400 or more.
    Kestovar::Testing::LocalHttpsServer server;
    // The body is a proper success answer, so just the HTTP status can make this a failure.
    server.handlePost("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content(answerPlist(1), "application/xml");
    });
    mTransport = std::make_unique<KVQConnectionQueueManager>(TransportSettings{&mQueue, server.caFile(), 10, {}});
    // Observers belong to a transport, and this one is new, so the observer has to be added again.
    // The expected total is then 2, one from each transport.
    mTransport->addFailureObserver([&] { ++failures; });
    auto missing = connection(server.url("/gone"))->callRemoteMethod("m", nullptr);
    ASSERT_TRUE(fetch(missing));
    EXPECT_EQ(missing->lastResponseCode(), 404);
    EXPECT_EQ(failures.load(), 2);
    // A failed fetch has to be counted off as well, or the network indicator would stay on.
    EXPECT_EQ(mTransport->fetchesInProgress(), 0);
}

TEST_F(AnalyticsTransport, DontReturnStillStoresTheAnswer)
{
    auto backend = connection(mService.url());
    auto response = backend->callAnalyticsRemoteMethod("e", std::nullopt);
    bool called = false;
    response->returnTarget([&](KVQBackendResponse&) { called = true; });
    // Nothing is pumped between starting the fetch and this line, so the target is gone before the
    // queue could deliver to it.
    response->clearReturnTarget();
    // Waits for the stored answer, since there is no call left to wait for.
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
    // The login state comes from the answer's fields, which the connection takes over before the
    // target has finished, so it can be read right after fetch().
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
    // With credentials the first refusal costs one more request and no further one follows;
    // without them the count stays at 1.
    const Case cases[] = {
        {1, true, 2, true},   // refused once, answered with the credentials
        {2, true, 2, false},  // a second refusal ends the request
        {1, false, 1, false}, // no credentials: the challenge is not answered
    };
    for (const Case& c : cases)
    {
        // A new service for each case starts the request count and the refusals from zero, and the
        // transport below is made to match its certificate.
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
            // The first request carries the "FD" header; the challenge is answered with HTTP Basic
            // instead, whose value is the Base64 of user:pass.
            EXPECT_EQ(requests[1].authorization, "Basic dXNlcjpwYXNz"); // user:pass
        }
    }
}

TEST_F(AnalyticsTransport, NetworkIndicatorStaysOnUntilTheLastFetchEnds)
{
    auto backend = connection(mService.url());
    auto first = backend->callAnalyticsRemoteMethod("a", std::nullopt);
    auto second = backend->callAnalyticsRemoteMethod("b", std::nullopt);
    // Starts the fetch without a target. Both are started before the queue is pumped, so the two
    // overlap.
    first->ignoreReturn();
    second->ignoreReturn();
    // Checked without pumping: the indicator comes on with the start of a fetch, not once the
    // queue gets round to it.
    EXPECT_TRUE(mTransport->networkActivityIndicatorVisible());
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return first->answered() || second->answered(); }));
    // One round of pumping may bring both answers; the state in between then never shows and
    // cannot be checked.
    if (!(first->answered() && second->answered()))
    {
        EXPECT_TRUE(mTransport->networkActivityIndicatorVisible());
    }
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return first->answered() && second->answered(); }));
    EXPECT_FALSE(mTransport->networkActivityIndicatorVisible());
}

// A plain http service on 127.0.0.1 (the transport takes http there) that
// takes its connections one at a time, in the order they come, reads each
// request whole and keeps it unanswered until told.
class ConnectionsInOrder
{
public:
    // Any failure leaves the URL empty, which the test asserts against, as a constructor has no
    // result to return. The port is left at 0, so the system picks a free one, and getsockname
    // reads it back for the URL.
    ConnectionsInOrder()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mListener < 0 || ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mListener, 64) != 0 ||
            ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + AnalyticsService::kPath;
    }

    ~ConnectionsInOrder()
    {
        // Closes what was never answered; answered connections are already off the list.
        for (int client : mClients)
            ::close(client);
        if (mListener >= 0)
            ::close(mListener);
    }

    const std::string& url() const { return mUrl; }

    // Whether a connection comes within the time.
    bool comes(std::chrono::milliseconds within)
    {
        pollfd wait{mListener, POLLIN, 0};
        // A listening socket turns readable once a connection waits. It is not accepted here, so
        // next() still finds it. A timeout gives 0 and an error -1, and both read as no
        // connection.
        return ::poll(&wait, 1, static_cast<int>(within.count())) == 1;
    }

    // The next connection's request's "method"; empty when none came or it
    // was cut short.
    std::string next()
    {
        if (!comes(10s))
            return {};
        const int client = ::accept(mListener, nullptr, nullptr);
        if (client < 0)
            return {};
        // Kept before anything is read, so the descriptor is closed later even if the request
        // turns out to be cut short.
        mClients.push_back(client);
        std::string request;
        size_t bodyStart = std::string::npos, length = 0;
        char buffer[4096];
        // Reads on until the end of the headers is found and then until the body has its announced
        // length. A body may arrive in several pieces, so one read is not enough.
        while (bodyStart == std::string::npos || request.size() < bodyStart + length)
        {
            pollfd wait{client, POLLIN, 0};
            if (::poll(&wait, 1, 10000) != 1)
                return {};
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            // Zero means the other side closed the connection, which this early is a request cut
            // short, like an error.
            if (got <= 0)
                return {};
            request.append(buffer, static_cast<size_t>(got));
            if (bodyStart == std::string::npos && request.find("\r\n\r\n") != std::string::npos)
            {
                bodyStart = request.find("\r\n\r\n") + 4;
                const size_t header = request.find("Content-Length: ");
                // The 16 is the length of "Content-Length: ", and the number ends at the line
                // break. A header not found gives npos, which is not below bodyStart, so the body
                // counts as empty; the same test skips a match inside the body.
                length = header < bodyStart ? std::stoul(request.substr(header + 16)) : 0;
            }
        }
        // The blank line after the part's header is included, so the value starts right behind the
        // match and runs to the next line break.
        const std::string part = "name=\"method\"\r\n\r\n";
        const size_t method = request.find(part, bodyStart);
        return method == std::string::npos
                   ? std::string()
                   : request.substr(method + part.size(),
                                    request.find("\r\n", method + part.size()) - method - part.size());
    }

    // Answers every connection taken so far with success.
    void answerAll()
    {
        const std::string body = answerPlist(1);
        // One request per connection is what next() relies on, so the answer announces the close
        // and the connection is then closed.
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        for (int client : mClients)
        {
            (void)!::write(client, answer.data(), answer.size());
            ::close(client);
        }
        // The descriptors are closed, and their numbers may be used again; left in the list, a
        // later call or the destructor would close somebody else's.
        mClients.clear();
    }

private:
    int mListener = -1;
    std::string mUrl;
    // In the order of acceptance, open and not yet answered.
    std::vector<int> mClients;
};

// Requests to one address go out in the order they were started: all at
// once, each as soon as the one before has gone out, so a service slow to
// answer holds none back; or, for those sent one at a time (a replay), each
// only once the one before has been answered. An address where nothing can
// go out holds back only its own requests.
TEST_F(AnalyticsTransport, RequestsGoOutInTheOrderStarted)
{
    // A port that takes connections but never speaks: no https request
    // can go out there.
    ConnectionsInOrder silent;
    ASSERT_FALSE(silent.url().empty());
    // Swaps "http" for "https" in front of the address. The system completes the connection, but
    // nobody answers the TLS handshake, so this request stays stuck while the others have to pass
    // it.
    connection("https" + silent.url().substr(4))->callAnalyticsRemoteMethod("stuck", std::nullopt)->ignoreReturn();

    for (const bool oneAtATime : {false, true})
    {
        SCOPED_TRACE(oneAtATime ? "one at a time" : "all at once");
        ConnectionsInOrder service;
        ASSERT_FALSE(service.url().empty());
        auto backend = connection(service.url());
        std::vector<std::string> made, answered;
        for (int i = 0; i < 8; ++i)
        {
            made.push_back("e" + std::to_string(i));
            auto response = backend->callAnalyticsRemoteMethod(made.back(), std::nullopt);
            // Set before returnTarget, which starts the request; the order of sending is decided
            // from there on.
            response->setOneAtATime(oneAtATime);
            // The target runs while the queue is pumped further down, so the list is filled on
            // this thread and needs no lock.
            response->returnTarget([&answered](KVQBackendResponse& answer) {
                EXPECT_TRUE(answer.ok());
                answered.push_back(answer.params().value("method", ""));
            });
        }
        std::vector<std::string> arrived;
        for (size_t i = 0; i < made.size(); ++i)
        {
            // The queue is not pumped in this loop, so sending the following request must not wait
            // for a target to run. In the first round all eight arrive while none has been
            // answered.
            arrived.push_back(service.next());
            if (!oneAtATime)
                continue;
            // The next waits for this one's answer.
            EXPECT_FALSE(service.comes(200ms));
            service.answerAll();
        }
        EXPECT_EQ(arrived, made);
        // Answers the eight held connections of the first round. In the second the list is already
        // empty, and this does nothing.
        service.answerAll();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return answered.size() == made.size(); }));
        // The sort is by text, which equals the order of starting because the names end in a
        // single digit; with more than ten requests "e10" would come before "e2".
        if (!oneAtATime)
            std::sort(answered.begin(), answered.end()); // answered at once: in any order
        EXPECT_EQ(answered, made);
    }
}

TEST_F(AnalyticsTransport, SynchronousFetchOnTheCallingThread)
{
    auto response = connection(mService.url())->callAnalyticsRemoteMethod("e", std::nullopt);
    // No target and no pumping: the call blocks until the answer is there, which also makes the
    // request count below certain.
    EXPECT_TRUE(response->ok()); // `response` fetches when there is no answer yet
    EXPECT_EQ(mService.count(), 1u);
    // Asking for the fetch itself sends a new request even though an answer is already held, so
    // the count goes to 2.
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
    // Host and port without a scheme; the port is chosen at run time and has to be part of the
    // setting.
    const std::string host = "127.0.0.1:" + std::to_string(probeHost.port());
    struct Case
    {
        bool storedSwitch;
        int networkStatus;
        bool probes;
    };
    // The check needs both the stored switch and a network status of 2; the first two cases each
    // lack one of them.
    const Case cases[] = {{false, 2, false}, {true, 1, false}, {true, 2, true}};
    for (const Case& c : cases)
    {
        probes = 0;
        const int status = c.networkStatus;
        // A new transport brings a new helper, so no count or state is carried over from the case
        // before.
        mTransport = std::make_unique<KVQConnectionQueueManager>(
            TransportSettings{&mQueue, probeHost.caFile(), 10, [status] { return status; }});
        KVQDownloadHelper& helper = mTransport->downloadHelper();
        helper.setSwitch([on = c.storedSwitch] { return on; });
        helper.setProbeHost(host);
        // Kept short so that a probe which should not happen would have time to show up within the
        // 300 ms waited below.
        helper.setStartDelay(0.05);
        helper.incrementDownloadCount();
        helper.incrementDownloadCount();
        EXPECT_EQ(helper.downloadCount(), 2);
        EXPECT_EQ(helper.enabled(), c.probes);
        // Where a probe is due, the wait ends with the first one and 10 s is just the limit. Where
        // none is due, the full 300 ms pass, as absence can be seen only by waiting.
        pumpUntil(
            mQueue, [&] { return probes.load() > 0; }, c.probes ? 10s : 300ms);
        EXPECT_EQ(probes.load() > 0, c.probes) << c.storedSwitch << c.networkStatus;
        EXPECT_EQ(helper.helperState(), c.probes ? KVQDownloadHelper::Running : KVQDownloadHelper::Idle);
        helper.decrementDownloadCount();
        helper.decrementDownloadCount();
        // One call more than there were increments. If the count went to -1, the next download
        // would bring it to 0 and look like none.
        helper.decrementDownloadCount(); // never below 0
        EXPECT_EQ(helper.downloadCount(), 0);
        // The helper does not stop within the last decrement but while the queue is pumped, so its
        // state is awaited here.
        pumpUntil(
            mQueue, [&] { return helper.helperState() == KVQDownloadHelper::Idle; }, 5s);
        EXPECT_EQ(helper.helperState(), KVQDownloadHelper::Idle);
    }
}

} // namespace
