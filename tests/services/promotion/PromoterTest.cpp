// The promoter against a local promotions service: the signed "interstitial"
// request with the client information, the answer's status codes, the
// sponsor image's download, naming, record and removal, and the HTML the
// delegate receives.

#include "../analytics/AnalyticsTestServer.h"
#include "promotion/KVQPromoter.h"
#include "support/host/PngWriter.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

namespace
{

using namespace Ondrel::Promotion;
using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;
namespace fs = std::filesystem;

// Escapes the two characters that would break XML text, so "a=1&b" is sent as "a=1&amp;b". Quotes
// may stand as they are in element text and reach the promoter unchanged.
std::string xmlText(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// Turns a JSON value into plist XML, calling itself for nested objects. Pass it strings, integers
// and objects, as whatever is neither string nor integer is written as a dict. Keys are written
// unescaped, so they must hold no markup.
std::string plistValue(const nlohmann::json& value)
{
    if (value.is_string())
        return "<string>" + xmlText(value.get<std::string>()) + "</string>";
    if (value.is_number_integer())
        return "<integer>" + std::to_string(value.get<int64_t>()) + "</integer>";
    std::string out = "<dict>";
    for (const auto& [key, item] : value.items())
        out += "<key>" + key + "</key>" + plistValue(item);
    return out + "</dict>";
}

// The promotions service: checks each request's general signature and
// answers with the status code and data the test sets; images are served by
// GET under "/img/".
class PromotionService
{
public:
    PromotionService()
    {
        mServer.handlePost("/ads/get", [this](const httplib::Request& request, httplib::Response& response) {
            ReceivedRequest received;
            for (const auto& [name, part] : request.files)
                received.fields[name] = part.content;
            // The signature is recomputed with the same "secret" that promoter() puts in its
            // settings, over this service's address and the received fields. The count test comes
            // first because operator[] would insert an empty api_sig when none was sent.
            received.signatureOk =
                received.fields.count("api_sig") &&
                received.fields["api_sig"] == referenceGeneralSignature("secret", url(), received.fields);
            // The handler runs on the server's thread while the test thread sets answers and reads
            // counts, so the lock guards both. The request is recorded before the response leaves,
            // so a grown requests() does not yet mean that the promoter has its answer.
            std::lock_guard lock(mMutex);
            mRequests.push_back(received);
            nlohmann::json answer = {{"status", {{"code", mCode}, {"reason", mReason}}}};
            // With null data the "response" key is left out altogether, rather than sent as an
            // empty dict.
            if (!mData.is_null())
                answer["response"] = {{"data", mData}};
            response.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
                                     plistValue(answer) + "</plist>",
                                 "application/xml");
        });
        mServer.handle("/img/.*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mMutex);
            ++mImageFetches;
            // The same bytes go out under any name and with a neutral content type, so the
            // address's extension and the bytes themselves are what the promoter can judge by.
            response.set_content(mImage, "application/octet-stream");
            (void)request;
        });
    }

    std::string url() const { return mServer.url("/ads/get"); }
    std::string imageUrl(const std::string& name) const { return mServer.url("/img/" + name); }
    const std::string& caFile() const { return mServer.caFile(); }
    // Sets the answer for the requests that follow, until the next call; leaving out the data
    // gives a status without a response.
    void answer(int code, nlohmann::json data = nullptr, std::string reason = "OK")
    {
        std::lock_guard lock(mMutex);
        mCode = code;
        mData = std::move(data);
        mReason = std::move(reason);
    }
    void setImage(std::string bytes)
    {
        std::lock_guard lock(mMutex);
        mImage = std::move(bytes);
    }
    // Returns a copy, so a test can go through it without holding the lock.
    std::vector<ReceivedRequest> requests() const
    {
        std::lock_guard lock(mMutex);
        return mRequests;
    }
    int imageFetches() const
    {
        std::lock_guard lock(mMutex);
        return mImageFetches;
    }

private:
    Kestovar::Testing::LocalHttpsServer mServer;
    mutable std::mutex mMutex;
    std::vector<ReceivedRequest> mRequests;
    int mCode = 1;
    std::string mReason = "OK";
    nlohmann::json mData;
    std::string mImage = Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(4, 3, 200, 10, 10, 255), 4, 3);
    int mImageFetches = 0;
};

// Stands in for the host's view and records what the sponsor does to it. Widths tell the images
// apart: storeSponsor writes one 2 pixels wide, while the service's default is 4 wide. View ids
// count up from 1.
class RecordingSurface : public SponsorSurface
{
public:
    uint64_t addImageView(const SponsorImage& image) override
    {
        shown.push_back(image.width);
        return ++next;
    }
    void removeImageView(uint64_t view) override { removed.push_back(view); }
    std::vector<uint32_t> shown;
    std::vector<uint64_t> removed;
    uint64_t next = 0;
};

class Promoter : public ::testing::Test
{
protected:
    // Builds a new promoter over the fixture's caches folder, defaults and transport, so a second
    // one finds what the first has stored. The delegate's callbacks write to the fixture's lists,
    // which a test clears itself when it runs several cases.
    std::shared_ptr<KVQPromoter> promoter()
    {
        PromoterSettings settings;
        settings.key = "key";
        settings.secret = "secret";
        settings.endpoint = mService.url();
        settings.identity.macInfo = "0a1b2c";
        settings.identity.appVersion = "1.4";
        settings.identity.model = "Desktop";
        settings.identity.osVersion = "6.1";
        settings.sponsor.cachesFolder = mCaches;
        settings.sponsor.defaults = &mDefaults;
        settings.sponsor.transport = mTransport.get();
        settings.sponsor.imageHosts = {"127.0.0.1"};
        auto result = KVQPromoter::create(settings);
        PromoterDelegate delegate;
        delegate.interstitialRequestSucceeded = [this](const std::string& html) { mPages.push_back(html); };
        delegate.interstitialRequestDidFailWithError = [this](const PromoterError& e) { mErrors.push_back(e); };
        delegate.sponsorComplete = [this](bool shown) { mCompleted.push_back(shown); };
        result->setDelegate(delegate);
        return result;
    }

    // Requests and pumps until the service answered and the answer was handled.
    void request(KVQPromoter& promoter, unsigned type)
    {
        // Requests pile up in the service over a test, so the wait needs the count from before
        // this one; otherwise the second case of a loop would pass at once.
        const size_t before = mService.requests().size();
        promoter.requestInterstitial(type);
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.requests().size() > before; }));
        pumpUntil(mQueue, [&] { return mTransport->fetchesInProgress() == 0; });
        // Several tests check that no page or error arrived, which cannot be waited for. The extra
        // 100 ms lets work still queued at the end of the fetch run first.
        pumpFor(mQueue, std::chrono::milliseconds(100));
    }

    // Leaves the image file and its record as an earlier run would have. Call it before
    // promoter(), because the stored sponsor is read when a promoter starts.
    void storeSponsor(const std::string& extension, uint32_t id)
    {
        mFolder.write("Caches/kvqsponsorimg." + extension,
                      Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(2, 2, 0, 0, 0, 255), 2, 2));
        mDefaults.set(kSponsorDefaultsKey, {{kSponsorSourceURLKey, "https://old/s.png"}, {kSponsorUUIDKey, id}});
        mDefaults.synchronize();
    }

    // Declaration order matters here: the transport is built from the service's CA file and the
    // queue's address, so both come before it. Members are destroyed in reverse, so the transport
    // goes before either of them.
    PromotionService mService;
    Kestovar::Testing::TempFolder mFolder;
    fs::path mCaches = fs::path(mFolder.path()) / "Caches";
    KVQUserDefaults mDefaults{fs::path(mFolder.path()) / "Library"};
    Kestovar::Host::MainThreadQueue mQueue;
    std::unique_ptr<KVQConnectionQueueManager> mTransport = std::make_unique<KVQConnectionQueueManager>(
        TransportSettings{&mQueue, mService.caFile(), 10, [] { return 2; }});
    std::vector<std::string> mPages;
    std::vector<PromoterError> mErrors;
    std::vector<bool> mCompleted;
};

TEST_F(Promoter, RequestIsSignedAndDescribesTheDevice)
{
    auto subject = promoter();
    // Status 4 means success with nothing to deliver: the flag checked at the end is set and no
    // error is reported.
    mService.answer(4);
    request(*subject, 3);
    const auto requests = mService.requests();
    ASSERT_EQ(requests.size(), 1u);
    const Fields& fields = requests[0].fields;
    EXPECT_TRUE(requests[0].signatureOk);
    EXPECT_EQ(fields.at("method"), "interstitial");
    EXPECT_EQ(fields.at("interstitial_type"), "3");
    EXPECT_EQ(fields.at("token_info"), "0a1b2c");
    EXPECT_EQ(fields.at("app_version"), "1.4");
    EXPECT_EQ(fields.at("model"), "Desktop");
    EXPECT_EQ(fields.at("os_version"), "6.1");
    // This value depends on the machine running the test, so it is compared with KVQClientInfo's
    // own answer instead of a literal.
    EXPECT_EQ(fields.at("machine_type"), KVQClientInfo::machineIdentifier());
    EXPECT_FALSE(fields.at("machine_type").empty());
    EXPECT_FALSE(fields.at("language").empty());
    EXPECT_EQ(fields.at("time_zone"), KVQClientInfo::timeZone());
    EXPECT_TRUE(subject->requestSucceededWithNoData());
    EXPECT_TRUE(mErrors.empty());
}

TEST_F(Promoter, InterstitialAnswersReachTheDelegate)
{
    struct Case
    {
        int code;
        nlohmann::json data;
        std::vector<std::string> pages;
        int errors;
    };
    // HTML content is passed on as it is, while an image address is wrapped in a small page with &
    // and quotes escaped for the src attribute. An unknown type such as "video", or status 1
    // without data, yields neither page nor error; status 2 yields one error.
    const std::vector<Case> cases = {
        {1, {{"type", "HTML"}, {"content", "<p>x</p>"}}, {"<p>x</p>"}, 0},
        {1,
         {{"type", "IMAGE"}, {"content", "https://a.example/i.png?a=1&b=\"2\""}},
         {"<html><body><img src=\"https://a.example/i.png?a=1&amp;b=&quot;2&quot;\"/></body></html>"},
         0},
        {1, {{"type", "video"}, {"content", "x"}}, {}, 0},
        {1, nullptr, {}, 0},
        {2, nullptr, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data.dump());
        mPages.clear();
        mErrors.clear();
        auto subject = promoter();
        mService.answer(c.code, c.data, "Bad things");
        request(*subject, 2);
        EXPECT_EQ(mPages, c.pages);
        // Fatal on a mismatch, because mErrors[0] is read below and must exist.
        ASSERT_EQ(static_cast<int>(mErrors.size()), c.errors);
        if (c.errors)
        {
            EXPECT_EQ(mErrors[0].domain, "com.zizazeruvodad.KVQPromoter.ErrorDomain");
            EXPECT_EQ(mErrors[0].code, 2);
            // The service's reason is appended to a fixed prefix, and the error's code is the
            // status code itself.
            EXPECT_EQ(mErrors[0].description, "Server returned an error: Bad things");
            EXPECT_EQ(mErrors[0].failingURL, mService.url());
            EXPECT_FALSE(subject->requestSucceededWithNoData());
        }
    }
}

TEST_F(Promoter, CodeFourForTheSponsorDeletesImageAndRecord)
{
    storeSponsor("png", 7);
    auto subject = promoter();
    ASSERT_TRUE(subject->sponsor().sponsorImageExists());
    EXPECT_EQ(subject->sponsor().imageUUID(), 7u);
    mService.answer(4);
    // Type 0 asks for the sponsor. For it, status 4 also clears what is stored, where the type 3
    // request above just sets the no-data flag.
    request(*subject, 0);
    EXPECT_FALSE(fs::exists(mCaches / "kvqsponsorimg.png"));
    EXPECT_FALSE(mDefaults.contains(kSponsorDefaultsKey));
    // A second KVQUserDefaults opened on the same folder must miss the record too, so the removal
    // has to reach storage and not just the object in memory.
    EXPECT_FALSE(KVQUserDefaults(fs::path(mFolder.path()) / "Library").contains(kSponsorDefaultsKey));
    EXPECT_FALSE(subject->sponsor().sponsorImageExists());
}

TEST_F(Promoter, SponsorWithTheSameIdDownloadsNothing)
{
    storeSponsor("png", 7);
    auto subject = promoter();
    // The address differs from the stored one but the id is the same 7. The id decides: nothing is
    // fetched and the record keeps its old address.
    mService.answer(1, {{"type", "image"}, {"id", 7}, {"content", mService.imageUrl("new.png")}});
    request(*subject, 0);
    EXPECT_EQ(mService.imageFetches(), 0);
    EXPECT_EQ(mDefaults.value(kSponsorDefaultsKey)[kSponsorSourceURLKey], "https://old/s.png");
}

TEST_F(Promoter, SponsorDownloadsAreNamedByExtensionAndChecked)
{
    struct Case
    {
        std::string name;
        std::string body; // empty: a valid image
        std::string kept; // empty: nothing kept
        int fetches;
    };
    // The kept name comes from the address: case is ignored, "jpeg" becomes "jpg" and the query is
    // dropped, even though the bytes are a PNG. A gif is turned down before any fetch. The last
    // two are fetched once and then discarded: text that is no image, and 3 * 1024 * 1024 =
    // 3145728 bytes of 'x'.
    const std::vector<Case> cases = {
        {"ad.JPEG", "", "kvqsponsorimg.jpg", 1}, {"ad.jpg?v=2", "", "kvqsponsorimg.jpg", 1},
        {"ad.Png", "", "kvqsponsorimg.png", 1},  {"ad.gif", "", "", 0},
        {"ad.png", "not an image", "", 1},       {"ad.png", std::string(3 * 1024 * 1024, 'x'), "", 1},
    };
    uint32_t id = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both the files and the record go before the promoter is made, so no case starts with the
        // sponsor of the one before.
        fs::remove_all(mCaches);
        fs::create_directories(mCaches);
        mDefaults.remove(kSponsorDefaultsKey);
        const int before = mService.imageFetches();
        mService.setImage(c.body.empty()
                              ? Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(4, 3, 1, 2, 3, 255), 4, 3)
                              : c.body);
        auto subject = promoter();
        // The id is raised before use, so the cases send 11 to 16 and the same-id shortcut cannot
        // suppress a download.
        mService.answer(1, {{"type", "Image"}, {"id", ++id}, {"content", mService.imageUrl(c.name)}});
        request(*subject, 0);
        pumpUntil(mQueue, [&] { return mService.imageFetches() - before >= c.fetches; });
        // When nothing should be kept there is no event to wait for, so a fixed 300 ms gives a
        // wrong file time to appear.
        if (c.kept.empty())
            pumpFor(mQueue, std::chrono::milliseconds(300));
        else
            pumpUntil(mQueue, [&] { return fs::exists(mCaches / c.kept); });
        EXPECT_EQ(mService.imageFetches() - before, c.fetches);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(mCaches))
            files.push_back(entry.path().filename().string());
        // Compares the whole folder, so a leftover partial download or a second file under another
        // name fails as well.
        EXPECT_EQ(files, c.kept.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.kept});
        if (!c.kept.empty())
        {
            EXPECT_EQ(mDefaults.value(kSponsorDefaultsKey)[kSponsorUUIDKey], id);
            // Read only at start: a new promoter shows it.
            EXPECT_TRUE(promoter()->sponsorImage().has_value());
        }
        else
            EXPECT_FALSE(mDefaults.contains(kSponsorDefaultsKey));
    }
}

TEST_F(Promoter, SponsorFromAnotherHostIsNotFetched)
{
    auto subject = promoter();
    // This host is not in the settings' imageHosts, which lists 127.0.0.1. The sponsor is dropped
    // quietly, with no file and no error.
    mService.answer(1, {{"type", "image"}, {"id", 3}, {"content", "https://elsewhere.example/a.png"}});
    request(*subject, 0);
    EXPECT_FALSE(fs::exists(mCaches / "kvqsponsorimg.png"));
    EXPECT_TRUE(mErrors.empty());
}

TEST_F(Promoter, UnparsableSponsorIsReported)
{
    auto subject = promoter();
    mService.answer(1, {{"type", "image"}, {"id", 3}, {"content", "no address"}});
    request(*subject, 0);
    ASSERT_EQ(mErrors.size(), 1u);
    EXPECT_EQ(mErrors[0].code, 0);
    // rfind with start 0 returns 0 just when the text begins with the prefix; what follows it is
    // left open. Code 0 sets this error apart from those carrying a server status.
    EXPECT_EQ(mErrors[0].description.rfind("Failed to parse sponsor object from server: ", 0), 0u);
}

TEST_F(Promoter, SponsorIsShownForTheIntervalOrCompletesAtOnce)
{
    RecordingSurface surface;
    {
        // No image is stored yet, so completion comes with false inside the call, before any
        // pumping. The scope ends this promoter, and a new one is made after storeSponsor to pick
        // the image up.
        auto subject = promoter();
        subject->presentSponsorInView(surface, 0.05);
        EXPECT_EQ(mCompleted, std::vector<bool>{false});
        EXPECT_TRUE(surface.shown.empty());
    }
    mCompleted.clear();
    storeSponsor("png", 1);
    auto subject = promoter();
    int removedFrom = 0;
    // The delegate is copied, extended and set again, so the fixture's sponsorComplete stays
    // connected beside the new callback.
    PromoterDelegate delegate = subject->delegate();
    delegate.sponsorWillBeRemovedFromView = [&](SponsorSurface& view) { removedFrom += &view == &surface; };
    subject->setDelegate(delegate);
    subject->presentSponsorInView(surface, 0.05);
    EXPECT_EQ(surface.shown, std::vector<uint32_t>{2});
    // With an image, completion waits for the 0.05 interval and arrives through the queue, so the
    // list is still empty until it is pumped.
    EXPECT_TRUE(mCompleted.empty());
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return !mCompleted.empty(); }));
    EXPECT_EQ(mCompleted, std::vector<bool>{true});
    EXPECT_EQ(removedFrom, 1);
    // The id handed back must be the 1 that addImageView returned.
    EXPECT_EQ(surface.removed, std::vector<uint64_t>{1});
}

} // namespace
