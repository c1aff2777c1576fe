/*
 * Runs the file-copying and the in-memory downloader against a local HTTPS server and checks what
 * their delegates are told. Transfers work off the main thread and their callbacks come back
 * through the main thread queue, so a test has to pump that queue until its recorder has ended
 * before reading the results. Server handlers run on threads of their own and share state with the
 * test through mutexes and atomics. A shared cache with a clock set by the test decides whether a
 * request is answered locally, revalidated or sent plainly. The last test checks the count
 * reported by the operation queue.
 */
#include "AssetTestHelpers.h"

#include "assets/EasyCache.h"
#include "assets/EasyURLCopy.h"
#include "assets/EasyURLDownloader.h"
#include "assets/OperationQueue.h"

#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace Ondrel::Assets
{
namespace
{

using Kestovar::Testing::LocalHttpsServer;
using Kestovar::Testing::TempFolder;
using Testing::pumpUntil;

// Records every callback of a copy, on the main thread.
struct CopyRecorder : EasyURLCopyNotifyProtocol
{
    void downloadStartedWithResponse(const std::string&, const std::string&, const UrlResponse& r, int) override
    {
        response = r;
        ++started;
    }
    void downloadHasCompletedPercent(const std::string&, const std::string&, float fraction, int) override
    {
        // Every fraction is kept in order, so an empty list means that no progress was reported at
        // all.
        fractions.push_back(fraction);
    }
    void downloadCompleteWithObject(const std::string&, const std::string&, const std::string& b, int t) override
    {
        body = b;
        tag = t;
        completed = true;
    }
    void downloadFailedWithError(const std::string&, const std::string&, const ServiceError& e, int) override
    {
        // The error is copied, since only a reference is handed in and the test reads it after the
        // callback has returned.
        error = e;
        failed = true;
    }
    // A cancelled transfer, or a cache-only one without an entry, sets neither flag. Tests of
    // those wait for currentlyDownloading() to reach 0 instead.
    bool ended() const { return completed || failed; }

    UrlResponse response;
    int started = 0;
    std::vector<float> fractions;
    std::string body;
    int tag = 0;
    bool completed = false;
    bool failed = false;
    ServiceError error;
};

// Unlike a copy, this family delivers a typed object and may fail with a null error, so the
// recorder notes whether an error came with the failure.
struct MemoryRecorder : EasyURLDownloaderNotifyProtocol
{
    void downloadStartedWithResponse(const std::string&, const UrlResponse& r, int) override { response = r; }
    void downloadCompleteWithObject(const std::string&, const DownloadedObject& o, int) override
    {
        object = o;
        completed = true;
    }
    void downloadFailedWithError(const std::string&, const ServiceError* e, int) override
    {
        failed = true;
        // Only the presence of the error is kept, not the pointer, so nothing here depends on how
        // long the error lives.
        hadError = e != nullptr;
    }
    bool ended() const { return completed || failed; }

    UrlResponse response;
    DownloadedObject object;
    bool completed = false;
    bool failed = false;
    bool hadError = false;
};

// The headers the server saw, one set per request.
struct SeenRequests
{
    void add(const httplib::Request& request)
    {
        // Handlers add from the server's threads while the test reads from its own, so each access
        // takes the lock.
        std::lock_guard lock(mutex);
        std::map<std::string, std::string> headers;
        // The server's header list may repeat a name; here the last value wins. This map also
        // compares names by exact case, unlike the server's own, so lookups must spell a header as
        // it was sent.
        for (const auto& [name, value] : request.headers)
            headers[name] = value;
        all.push_back(headers);
    }
    std::map<std::string, std::string> at(size_t i)
    {
        std::lock_guard lock(mutex);
        // An index with no request gives an empty map, so a request that never came shows up as
        // failed expectations and not as a read past the end.
        return i < all.size() ? all[i] : std::map<std::string, std::string>{};
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return all.size();
    }

    std::mutex mutex;
    std::vector<std::map<std::string, std::string>> all;
};

class TransfersTest : public ::testing::Test
{
protected:
    TransfersTest()
    {
        // Copies of the environment share this queue by pointer. The downloaders are locals of the
        // test bodies, so they are gone before the fixture destroys the queue.
        environment.mainQueue = &queue;
        environment.caFile = server.caFile();
    }

    // The file already exists, with content longer than a short body, so a copy has to replace it
    // whole. Writing "hello" over it without truncating would leave "helloontent".
    std::string destination(const std::string& name) { return folder.write(name, "old content"); }

    Kestovar::Host::MainThreadQueue queue;
    LocalHttpsServer server;
    TempFolder folder;
    TransferEnvironment environment;
};

TEST_F(TransfersTest, AcceptsTheServerOnlyWhenItsCertificateIsTrusted)
{
    ASSERT_TRUE(server.running());
    server.serve("/file", "hello", "text/plain");
    for (const bool trusted : {true, false})
    {
        TransferEnvironment setup = environment;
        // An empty CA file names no authority, so the same server that was accepted a moment ago
        // must now be refused.
        if (!trusted)
            setup.caFile = folder.write("other-ca.pem", "");
        EasyURLCopy copier(setup);
        auto recorder = std::make_shared<CopyRecorder>();
        const std::string file = destination(trusted ? "a" : "b");
        copier.startDownloading(server.url("/file"), file, recorder, {}, true);
        ASSERT_TRUE(pumpUntil(queue, [&] { return recorder->ended(); }));
        EXPECT_EQ(recorder->completed, trusted);
        if (trusted)
        {
            EXPECT_EQ(recorder->body, "hello");
            // The recorder starts with tag 0 and no tag is passed, so -1 is the default that the
            // copier hands back.
            EXPECT_EQ(recorder->tag, -1);
            std::ifstream in(file);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
        }
    }
}

TEST_F(TransfersTest, RefusesPlainHttpToAnotherComputer)
{
    EasyURLCopy copier(environment);
    auto recorder = std::make_shared<CopyRecorder>();
    copier.startDownloading("http://example.org/file", destination("c"), recorder);
    // The refusal arrives as an ordinary failure callback, so the queue has to be pumped here as
    // well.
    ASSERT_TRUE(pumpUntil(queue, [&] { return recorder->ended(); }));
    EXPECT_TRUE(recorder->failed);
}

TEST_F(TransfersTest, SendsTheServiceHeadersAndConditionalOnesOnlyWhenUsingTheCache)
{
    SeenRequests seen;
    server.handle("/h", [&](const httplib::Request& request, httplib::Response& response) {
        seen.add(request);
        response.set_content("x", "text/plain");
    });
    EasyCache cache(1 << 20, 1 << 20, folder.path());
    environment.sharedCache = &cache;
    EasyURLDownloader downloader(environment);
    downloader.setApplicationName("Ondrel");

    // A stored answer with validators, stale so that it is revalidated.
    double now = 1'700'000'000.0;
    // The clock is set before the answer is stored, so that its stored time and its later age are
    // measured on the same scale.
    cache.setClock([&] { return now; });
    CachedUrlResponse stored;
    stored.response.statusCode = 200;
    stored.response.headers = {{"Etag", "\"tag-1\""}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}};
    stored.data = "cached";
    // This must equal the request the downloader builds, since these headers are part of the cache
    // key. If the downloader sent one header more or a different value, the lookup would miss and
    // no validators would be sent.
    UrlRequest key;
    key.url = server.url("/h");
    key.headers = {
        {"Host", "127.0.0.1"}, {"User-Agent", kDefaultUserAgent}, {"X-Application", "Ondrel"}, {"X-Extra", "1"}};
    cache.storeCachedResponse(stored, key);
    // One second past the 300-second limit, so the entry is stale but its validators can still be
    // used.
    now += 301;

    // The order fixes the indexes below: request 0 uses the cache and request 1 bypasses it.
    for (const bool noCache : {false, true})
    {
        auto recorder = std::make_shared<MemoryRecorder>();
        downloader.startDownloading(server.url("/h"), recorder, {{"X-Extra", "1"}}, kDownloadTypeData, noCache);
        ASSERT_TRUE(pumpUntil(queue, [&] { return recorder->ended(); }));
    }
    // The first answer has just refreshed the cache, yet the second request still reaches the
    // server, because noCache skips the lookup too.
    ASSERT_EQ(seen.count(), 2u);
    auto plain = seen.at(1);
    EXPECT_EQ(plain["User-Agent"], kDefaultUserAgent);
    EXPECT_EQ(plain["X-Application"], "Ondrel");
    EXPECT_EQ(plain["Host"], "127.0.0.1");
    EXPECT_EQ(plain["X-Extra"], "1");
    EXPECT_EQ(plain.count("If-None-Match"), 0u);
    EXPECT_EQ(plain.count("If-Modified-Since"), 0u);
    EXPECT_EQ(plain.count("Accept-Encoding"), 0u);
    auto revalidating = seen.at(0);
    EXPECT_EQ(revalidating["If-None-Match"], "\"tag-1\"");
    EXPECT_EQ(revalidating["If-Modified-Since"], "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(revalidating["Accept-Encoding"], "gzip");
}

TEST_F(TransfersTest, RevalidatesWithTheETagAndCompletesANotModifiedAnswerWithTheCachedBody)
{
    SeenRequests seen;
    server.handle("/doc", [&](const httplib::Request& request, httplib::Response& response) {
        seen.add(request);
        // The handler sends the body only to a client without the right tag, so a body delivered
        // after a 304 can only have come from the cache.
        if (request.get_header_value("If-None-Match") == "\"doc-1\"")
        {
            response.status = 304;
            response.set_header("ETag", "\"doc-1\"");
            return;
        }
        response.set_header("ETag", "\"doc-1\"");
        response.set_content("the document", "text/plain");
    });
    EasyCache cache(1 << 20, 1 << 20, folder.path());
    double now = 1'700'000'000.0;
    cache.setClock([&] { return now; });
    environment.sharedCache = &cache;
    EasyURLDownloader downloader(environment);
    EasyURLCopy copier(environment);

    auto first = std::make_shared<MemoryRecorder>();
    downloader.startDownloading(server.url("/doc"), first);
    ASSERT_TRUE(pumpUntil(queue, [&] { return first->ended(); }));
    ASSERT_TRUE(first->completed);
    EXPECT_EQ(first->object.bytes, "the document");

    // Fresh: answered from the cache without the network.
    auto second = std::make_shared<MemoryRecorder>();
    downloader.startDownloading(server.url("/doc"), second);
    ASSERT_TRUE(pumpUntil(queue, [&] { return second->ended(); }));
    EXPECT_EQ(second->object.bytes, "the document");
    // The count is still 1, so the second answer did not touch the server.
    EXPECT_EQ(seen.count(), 1u);

    // Stale: revalidated; the 304 completes with the cached body.
    now += 301;
    auto third = std::make_shared<MemoryRecorder>();
    downloader.startDownloading(server.url("/doc"), third);
    ASSERT_TRUE(pumpUntil(queue, [&] { return third->ended(); }));
    ASSERT_EQ(seen.count(), 2u);
    EXPECT_EQ(seen.at(1)["If-None-Match"], "\"doc-1\"");
    // The delegate sees the status the server really sent, while the body comes from the stored
    // entry.
    EXPECT_EQ(third->response.statusCode, 304);
    ASSERT_TRUE(third->completed);
    EXPECT_EQ(third->object.bytes, "the document");

    // The copy family revalidates the same way, once the entry is stale again.
    now += 301;
    auto copy = std::make_shared<CopyRecorder>();
    const std::string file = destination("doc");
    copier.startDownloading(server.url("/doc"), file, copy);
    ASSERT_TRUE(pumpUntil(queue, [&] { return copy->ended(); }));
    // The third request shows that the copier went back to the server, and the matching body that
    // it found the entry stored by the other downloader. The 304 before it had renewed the entry,
    // which is why the clock was moved again.
    EXPECT_EQ(seen.count(), 3u);
    EXPECT_EQ(copy->body, "the document");

    // Cache only: any entry answers; without one, nothing is reported.
    auto cached = std::make_shared<CopyRecorder>();
    copier.startDownloadingOnlyFromCache(server.url("/doc"), destination("doc2"), cached);
    ASSERT_TRUE(pumpUntil(queue, [&] { return cached->ended(); }));
    EXPECT_EQ(cached->body, "the document");
    auto missing = std::make_shared<CopyRecorder>();
    copier.startDownloadingOnlyFromCache(server.url("/none"), destination("none"), missing);
    // Nothing is expected to be reported, so the wait is on the count of transfers. The drain
    // after it delivers anything already posted, so the silence checked below is real.
    pumpUntil(queue, [&] { return copier.currentlyDownloading() == 0; });
    queue.drain();
    EXPECT_FALSE(missing->ended());
    EXPECT_EQ(missing->started, 0);
    EXPECT_EQ(seen.count(), 3u);
}

TEST_F(TransfersTest, ReportsProgressOnlyWithAKnownLength)
{
    const std::string body(300000, 'p');
    server.serve("/sized", body, "application/octet-stream");
    server.handle("/chunked", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
            // The offset is the number of bytes sent so far. 300000 bytes go out as four pieces of
            // 65536 and one of 37856, and the call after that ends the body.
            if (offset < body.size())
                sink.write(body.data() + offset, std::min<size_t>(65536, body.size() - offset));
            else
                sink.done();
            return true;
        });
    });
    EasyURLCopy copier(environment);
    auto sized = std::make_shared<CopyRecorder>();
    auto chunked = std::make_shared<CopyRecorder>();
    copier.startDownloading(server.url("/sized"), destination("s"), sized, {}, true);
    copier.startDownloading(server.url("/chunked"), destination("c"), chunked, {}, true);
    ASSERT_TRUE(pumpUntil(queue, [&] { return sized->ended() && chunked->ended(); }));
    ASSERT_FALSE(sized->fractions.empty());
    EXPECT_FLOAT_EQ(sized->fractions.back(), 1.0f);
    EXPECT_EQ(sized->response.expectedContentLength, 300000);
    // A chunked answer gives no total length, so there is nothing to divide by and no fraction is
    // reported, though the whole body arrives.
    EXPECT_TRUE(chunked->fractions.empty());
    EXPECT_EQ(chunked->body.size(), body.size());
}

TEST_F(TransfersTest, CancellingOneDelegatesTransfersLeavesTheOthers)
{
    std::atomic<bool> release{false};
    server.handle("/slow", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            // The first byte goes out at once, so both transfers report their start; the handler
            // then holds the rest back, so that the cancellation falls in the middle of the body.
            if (offset == 0)
            {
                sink.write("a", 1);
                return true;
            }
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sink.write("b", 1);
            sink.done();
            return true;
        });
    });
    EasyURLCopy copier(environment);
    auto cancelled = std::make_shared<CopyRecorder>();
    auto kept = std::make_shared<CopyRecorder>();
    copier.startDownloading(server.url("/slow"), destination("x"), cancelled, {}, true);
    copier.startDownloading(server.url("/slow"), destination("y"), kept, {}, true);
    ASSERT_TRUE(pumpUntil(queue, [&] { return cancelled->started && kept->started; }));
    // Both transfers ask for the same URL, so the delegate is the only thing that tells them
    // apart.
    copier.cancelAllPendingDownloadsForDelegate(cancelled.get());
    // Released only after the cancellation; otherwise the cancelled transfer might finish first.
    release = true;
    ASSERT_TRUE(pumpUntil(queue, [&] { return kept->ended(); }));
    EXPECT_EQ(kept->body, "ab");
    // The cancelled transfer never ends for its recorder, so the test waits until no transfer is
    // left and drains the queue before checking that it stayed silent.
    pumpUntil(queue, [&] { return copier.currentlyDownloading() == 0; });
    queue.drain();
    EXPECT_FALSE(cancelled->ended());
}

TEST_F(TransfersTest, RunsThreeAtOnceAndHighPriorityFirst)
{
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> running{0}, most{0};
    std::atomic<bool> release{false};
    server.handle("/q/(.*)", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        {
            std::lock_guard lock(mutex);
            order.push_back(name);
        }
        int now = ++running;
        // Raises the recorded maximum without a lock. A failed exchange reloads seen, so the loop
        // stops once a larger value is there: if 3 was written first, a handler holding 2 gives
        // up. The loop body is empty because the condition does all the work.
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now))
        {
        }
        // Only "block" waits for the release; the other names answer at once.
        while (!release && name == "block")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        response.set_content("ok", "text/plain");
    });
    EasyURLCopy copier(environment);
    EXPECT_EQ(copier.maxConnections(), 3);
    std::vector<std::shared_ptr<CopyRecorder>> recorders;
    auto start = [&](const std::string& name, bool high) {
        recorders.push_back(std::make_shared<CopyRecorder>());
        // The recorder is added first, so its number makes each file name unique even when the
        // name repeats: "block1", "block2" and so on.
        copier.startDownloading(server.url("/q/" + name), destination(name + std::to_string(recorders.size())),
                                recorders.back(), {}, true, high);
    };
    auto allEnded = [&] {
        for (const auto& r : recorders)
            if (!r->ended())
                return false;
        return true;
    };
    for (int i = 0; i < 4; ++i)
        start("block", false);
    // Four were started and three handlers are running, while currentlyDownloading() gives 4: a
    // queued transfer is counted as well.
    ASSERT_TRUE(pumpUntil(queue, [&] { return running == 3; }));
    EXPECT_TRUE(copier.isOperating());
    EXPECT_EQ(copier.currentlyDownloading(), 4);
    // Gives a fourth transfer time to reach the server if the limit did not hold; without the
    // pause the check could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(most.load(), 3);
    release = true;
    ASSERT_TRUE(pumpUntil(queue, allEnded));
    EXPECT_EQ(most.load(), 3);

    // One at a time: a high-priority transfer overtakes one queued before it.
    copier.setMaxConnections(1);
    // The gate has to be closed again before the next "block" starts, or that one would finish at
    // once and leave nothing to queue behind.
    release = false;
    {
        std::lock_guard lock(mutex);
        order.clear();
    }
    start("block", false);
    // Waits until "block" holds the only connection, so that "low" and "high" are both queued and
    // priority alone decides which goes next.
    ASSERT_TRUE(pumpUntil(queue, [&] { return running == 1; }));
    start("low", false);
    start("high", true);
    release = true;
    ASSERT_TRUE(pumpUntil(queue, allEnded));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"block", "high", "low"}));
}

TEST_F(TransfersTest, ACopyWhoseFileCannotBeOpenedFails)
{
    server.serve("/f", "body", "text/plain");
    EasyURLCopy copier(environment);
    auto recorder = std::make_shared<CopyRecorder>();
    // The folder "missing" does not exist, so the file cannot be created, although the server has
    // the body ready.
    copier.startDownloading(server.url("/f"), folder.file("missing/file"), recorder, {}, true);
    ASSERT_TRUE(pumpUntil(queue, [&] { return recorder->ended(); }));
    EXPECT_TRUE(recorder->failed);
    EXPECT_EQ(recorder->error.code, 666);
}

TEST_F(TransfersTest, HandsOverTheBodyAsTheTypeAskedFor)
{
    server.serve("/dict", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>a</key><integer>3</integer></dict></plist>)",
                 "text/xml");
    server.serve("/array", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>x</string></array></plist>)",
                 "text/xml");
    server.serve("/junk", "not a picture nor a list", "text/plain");
    EasyURLDownloader downloader(environment);
    struct Case
    {
        const char* path;
        const char* type;
        bool completes;
        // True means a failure reported with a null error, which is how a body that does not fit
        // the type asked for is reported.
        bool failsWithoutError;
    };
    // An unknown type such as "OTHER" is treated like plain data. For lists the root has to match:
    // an array asked for as a dictionary fails. The custom type must neither complete nor fail
    // with a null error.
    const Case cases[] = {
        {"/junk", kDownloadTypeData, true, false},        {"/junk", "OTHER", true, false},
        {"/dict", kDownloadTypeDictionary, true, false},  {"/array", kDownloadTypeArray, true, false},
        {"/array", kDownloadTypeDictionary, false, true}, {"/junk", kDownloadTypeArray, false, true},
        {"/junk", kDownloadTypeImage, false, true},       {"/junk", kDownloadTypeCustom, false, false},
    };
    for (const Case& c : cases)
    {
        auto recorder = std::make_shared<MemoryRecorder>();
        downloader.startDownloading(server.url(c.path), recorder, {}, c.type, true);
        // A case may end without any callback, so the wait also stops once no transfer is left;
        // the drain then delivers what is still posted.
        pumpUntil(queue, [&] { return recorder->ended() || downloader.currentlyDownloading() == 0; });
        queue.drain();
        EXPECT_EQ(recorder->completed, c.completes) << c.path << " " << c.type;
        EXPECT_EQ(recorder->failed && !recorder->hadError, c.failsWithoutError) << c.path << " " << c.type;
    }
    auto dict = std::make_shared<MemoryRecorder>();
    downloader.startDownloading(server.url("/dict"), dict, {}, kDownloadTypeDictionary, true);
    ASSERT_TRUE(pumpUntil(queue, [&] { return dict->ended(); }));
    EXPECT_EQ(dict->object.propertyList["a"], 3);
}

// The count a queue reports is the count after the last change, whichever of
// the adding thread and a worker finishing an operation reports first: once
// the queue is idle, the reports settle on 0 (the downloaders' "currently
// downloading" and "is operating" read them). A report taken before the
// other thread's change would stay at 1 for good.
TEST(OperationQueueTest, TheLastReportedCountIsTheQueuesCount)
{
    // The operation does nothing, so a worker finishes it almost as it is added and the two
    // reports come as close together as possible.
    struct Nothing : QueuedOperation
    {
        void main() override {}
    };
    OperationQueue queue(3);
    // Starts at -1, a value no count can take, so a queue that never reports is not mistaken for
    // an idle one.
    std::atomic<int> reported{-1};
    queue.setCountObserver([&](int count) { reported = count; });
    // The order of the two reports depends on thread timing, so many rounds are run to meet both
    // orders.
    for (int round = 0; round < 2000; ++round)
    {
        queue.add(std::make_shared<Nothing>());
        queue.waitUntilAllFinished();
        // The worker reports just after the queue went idle.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reported.load() != 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_EQ(reported.load(), 0) << "round " << round;
    }
    // The observer refers to reported, which is declared after the queue and so destroyed before
    // it. Clearing the observer keeps the queue from calling into a variable that is gone.
    queue.setCountObserver({});
}

} // namespace
} // namespace Ondrel::Assets
