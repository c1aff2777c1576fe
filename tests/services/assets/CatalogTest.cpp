#include "AssetTestHelpers.h"

#include "assets/AssetListing.h"
#include "assets/KVQAssetManager.h"
#include "assets/PropertyList.h"
#include "assets/UrlTransfer.h"

#include "AtomicFile.h"

#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Ondrel::Assets
{
namespace
{

using Kestovar::Testing::LocalHttpsServer;
using Kestovar::Testing::TempFolder;
using Testing::pumpUntil;

// Counts both outcomes, so a test can wait until finished + failed is above 0 and then see which
// one came, instead of running into the time limit when the wrong one arrives.
struct ListRecorder : KVQAssetListDelegate
{
    void assetManagerServerListDidFinishLoading() override { ++finished; }
    void assetManagerServerListDidFailWithError(const ServiceError& e) override
    {
        ++failed;
        error = e;
    }
    int finished = 0;
    int failed = 0;
    ServiceError error;
};

// Takes entries as JSON text already joined by commas and pastes it in unchecked, so a test can
// also pass a malformed entry.
std::string listing(const std::string& entries)
{
    return R"({"result": {"data": [)" + entries + "]}}";
}

// The texts are not escaped, so a name or version must hold no quote or backslash. The default
// sizes differ (10 packed, 20 unpacked), which makes the entry an archive.
std::string entry(const std::string& name, const std::string& version, int packed = 10, int unpacked = 20)
{
    return R"({"asset": ")" + name + R"(", "assetVersion": ")" + version + R"(", "assetQuality": "HQ",
        "assetType": "levels", "deviceModel": "iphone", "fileName": ")" +
           name + R"(.zip",
        "fileSize": )" +
           std::to_string(packed) + R"(, "fileSizeUncompressed": )" + std::to_string(unpacked) + R"(,
        "language": "en", "screenSize": "0640x0960"})";
}

class CatalogTest : public ::testing::Test
{
protected:
    CatalogTest()
    {
        environment.transfer.mainQueue = &queue;
        environment.transfer.caFile = server.caFile();
        // The base ends in a slash and the manager's paths begin with one, which is why the
        // handlers and the expected addresses below have "//" after "api".
        environment.productionBase = server.url("/orvex/api/");
        // Plain http to a host other than this computer, which useStagingServer refuses; the
        // staging test at the end relies on that.
        environment.stagingBase = "http://staging.example.org:8080/orvex/api/";
        environment.notifications = std::make_shared<DownloadNotificationCenter>();
    }

    // Hands over the environment as it stands at the call, so a test that changes an address has
    // to make its manager again afterwards. Managers made in one test share the download folder.
    std::unique_ptr<KVQAssetManager> makeManager()
    {
        return std::make_unique<KVQAssetManager>(folder.path(), "ondrel", "en", "HQ", "1.2", "iphone", "0640x0960",
                                                 environment);
    }

    // The queue comes first so that it is destroyed last: the environment holds a pointer to it.
    // The server has to be built before the constructor's body asks it for its address and
    // certificate file.
    Kestovar::Host::MainThreadQueue queue;
    LocalHttpsServer server;
    TempFolder folder;
    AssetManagerEnvironment environment;
};

TEST_F(CatalogTest, AsksForTheListingAtTheServicesAddressAndReadsTheAnswer)
{
    // The handler runs on a server thread while the test reads the target on its own, so both take
    // this lock.
    std::mutex mutex;
    std::string seenTarget;
    server.handle("/orvex/api//listassets/ondrel", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        seenTarget = request.target;
        response.set_content(listing(entry("pack", "1.0")), "application/json");
    });
    auto manager = makeManager();
    ListRecorder recorder;
    // With true the answer also goes into the local catalog, which is where assetNamed looks
    // further down.
    ASSERT_TRUE(manager->downloadAssetCatalogFromServerBuildAssetCatalog(true, &recorder));
    ASSERT_TRUE(pumpUntil(queue, [&] { return recorder.finished + recorder.failed > 0; }));
    EXPECT_EQ(recorder.finished, 1);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seenTarget, "/orvex/api//listassets/ondrel?deviceModel=iphone&language=en&pageSize=1000"
                              "&screenSize=0640x0960&assetQuality=HQ");
    }
    EXPECT_TRUE(manager->assetCatalogDownloaded());
    ASSERT_EQ(manager->serverAssetCatalog().size(), 1u);
    const KVQAsset* asset = manager->assetNamed("pack");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->assetFileName, "pack.zip");
    EXPECT_EQ(asset->userAssetType, "levels");
    // The entry names no deployment type, so this is what a listed asset gets without one; its
    // "assetType" went into userAssetType instead.
    EXPECT_EQ(asset->deploymentType, AssetTypeRequired);
    EXPECT_EQ(asset->assetLocale, "en");
    // The entry does not say it is an archive; this follows from its sizes, 10 and 20, being
    // different.
    EXPECT_TRUE(asset->isArchive);
    EXPECT_EQ(manager->downloadAssetURL("pack", "1.0"),
              server.url("/orvex/api//downloadasset/ondrel/pack?language=en&deviceModel=iphone&assetQuality=HQ"
                         "&assetVersion=1.0&screenSize=0640x0960"));
}

TEST_F(CatalogTest, AFailedListingIsReportedAndClearsTheDownloadedFlag)
{
    auto manager = makeManager();
    // Feeding an answer by hand, with no transfer at all, is enough to set the flag.
    manager->parseServerData(listing(entry("a", "1.0")));
    EXPECT_TRUE(manager->assetCatalogDownloaded());
    // Nothing is expected to listen on port 1, so the connection fails quickly. The manager made
    // before this line keeps the working address, hence the new one.
    environment.productionBase = "https://127.0.0.1:1/orvex/api/";
    manager = makeManager();
    ListRecorder recorder;
    ASSERT_TRUE(manager->downloadAssetCatalogFromServerBuildAssetCatalog(false, &recorder));
    ASSERT_TRUE(pumpUntil(queue, [&] { return recorder.finished + recorder.failed > 0; }));
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_FALSE(manager->assetCatalogDownloaded());
}

TEST_F(CatalogTest, AListingIsReadOnePageAtMostAndItsBodyIsBounded)
{
    std::string entries;
    // Five entries more than a page, each with its own name, so the catalog's size shows exactly
    // how many were read.
    for (int i = 0; i < static_cast<int>(kListingPageSize) + 5; ++i)
        entries += (i ? "," : "") + entry("a" + std::to_string(i), "1.0");
    const std::string page = listing(entries);
    // One byte over the cap, the shortest body that must be refused. It is all spaces because the
    // length alone has to decide.
    const std::string huge(KVQAssetManager::kListingBodyCap + 1, ' ');
    enum Answer
    {
        MoreThanAPage,
        TooLongAnnounced,
        TooLongUnannounced,
    };
    // Atomic because the server's threads read it while the test changes it between requests.
    std::atomic<int> answer{MoreThanAPage};
    server.handle("/orvex/api//listassets/ondrel", [&](const httplib::Request&, httplib::Response& response) {
        if (answer == MoreThanAPage)
            response.set_content(page, "application/json");
        else if (answer == TooLongAnnounced)
            response.set_content(huge, "application/json");
        else
            response.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
                // A chunked reply carries no Content-Length, so the client can find out that it is
                // too long only by counting what arrives. Without done() at the end the reply
                // would never be completed.
                if (offset >= huge.size())
                {
                    sink.done();
                    return true;
                }
                // Sends 64 KiB at a time; the last piece is whatever is left, so the read never
                // passes the end of the text.
                return sink.write(huge.data() + offset, std::min<size_t>(65536, huge.size() - offset));
            });
    });

    // Only the page asked for is read.
    auto manager = makeManager();
    ListRecorder recorder;
    ASSERT_TRUE(manager->downloadAssetCatalogFromServerBuildAssetCatalog(true, &recorder));
    ASSERT_TRUE(pumpUntil(queue, [&] { return recorder.finished + recorder.failed > 0; }));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(manager->serverAssetCatalog().size(), kListingPageSize);
    EXPECT_EQ(manager->currentLocalAssetCatalog().size(), kListingPageSize);
    // The names count from 0, so the page ends with number kListingPageSize - 1 and this is the
    // first entry left out.
    EXPECT_EQ(manager->assetNamed("a" + std::to_string(kListingPageSize)), nullptr);

    // An answer beyond the body's bound fails the listing, announced or not.
    for (const int too : {TooLongAnnounced, TooLongUnannounced})
    {
        answer = too;
        // A new manager for each answer, so that the flag checked below cannot be left over from
        // the page that loaded.
        auto bounded = makeManager();
        ListRecorder refused;
        ASSERT_TRUE(bounded->downloadAssetCatalogFromServerBuildAssetCatalog(true, &refused));
        ASSERT_TRUE(pumpUntil(queue, [&] { return refused.finished + refused.failed > 0; })) << too;
        EXPECT_EQ(refused.failed, 1) << too;
        // The code tells a body over the limit from other failures, such as a lost connection,
        // which would also count as failed.
        EXPECT_EQ(refused.error.code, kBodyTooLargeCode) << too;
        EXPECT_FALSE(bounded->assetCatalogDownloaded()) << too;
    }
}

// A broken answer gives an empty list rather than an exception, and an entry that cannot be used
// is dropped.
TEST(AssetListing, ReadsTheMembersItKnowsAndNothingFromABrokenAnswer)
{
    struct Case
    {
        const char* name;
        std::string body;
        size_t assets;
    };
    const Case cases[] = {
        {"two entries", listing(entry("a", "1.0") + "," + entry("b", "2.0")), 2},
        {"not json", "{\"result\": ", 0},
        {"no result", R"({"data": []})", 0},
        {"no data", R"({"result": {}})", 0},
        {"data not an array", R"({"result": {"data": {"asset": "a"}}})", 0},
        {"entries not objects", R"({"result": {"data": [1, "a", null]}})", 0},
        {"entry without a name", listing(R"({"assetVersion": "1.0"})"), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseAssetListing(c.body).size(), c.assets) << c.name;

    // One usable entry with several unusable members: a negative size, a number where the language
    // should be text, and an unknown key.
    const auto assets = parseAssetListing(listing(
        R"({"asset": "a", "fileSize": 12, "fileSizeUncompressed": -1, "language": 5, "screenSize": "x", "extra": 1})"));
    ASSERT_EQ(assets.size(), 1u);
    // Comparing the whole object shows that the refused members are absent, not filled with
    // defaults, and that the service's names are changed to the catalog's ("asset" to "assetName",
    // "fileSize" to "fileSizeCompressed").
    EXPECT_EQ(assets[0], (nlohmann::json{{"assetName", "a"}, {"fileSizeCompressed", 12}, {"screenSize", "x"}}));
}

// The request is made to register the recorder, which parseServerData then reports to. Text that
// is not JSON counts as a listing with no entries, so loading finishes instead of failing.
TEST_F(CatalogTest, AnInvalidAnswerStillFinishesLoading)
{
    auto manager = makeManager();
    ListRecorder recorder;
    manager->downloadAssetCatalogFromServerBuildAssetCatalog(true, &recorder); // no server answer needed
    manager->parseServerData("<html>not json</html>");
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(manager->serverAssetCatalog().empty());
}

TEST_F(CatalogTest, KeepsTheNewestVersionOfEachAsset)
{
    auto manager = makeManager();
    manager->parseServerData(listing(entry("a", "1.0")));
    EXPECT_EQ(manager->latestVersionForAssetNamed("a"), "1.0");
    manager->parseServerData(listing(entry("a", "2")));
    // The version comes back rebuilt from its number, so "2" is reported as "2.0".
    EXPECT_EQ(manager->latestVersionForAssetNamed("a"), "2.0");
    // A second answer adds to the first: version 1.0 stays listed beside 2.
    EXPECT_EQ(manager->serverAssetCatalog().size(), 2u);
    // A name the server never listed gives no version at all, which differs from a version of 0.
    EXPECT_FALSE(manager->latestVersionForAssetNamed("b"));

    // Numbers, not texts: 10 is newer than 9.
    manager->parseServerData(listing(entry("c", "9.0") + "," + entry("c", "10.0")));
    EXPECT_EQ(manager->latestVersionForAssetNamed("c"), "10.0");
    manager->addAssetNamed("c", "c.zip", AssetTypeOptional, true, false);
    EXPECT_TRUE(manager->serverHasNewerVersionForAssetNamed("c")); // local version empty: 0
}

TEST_F(CatalogTest, TheBuildFlagAddsOnlyNewOrNewerEntriesToTheLocalCatalog)
{
    auto manager = makeManager();
    ListRecorder recorder;
    manager->downloadAssetCatalogFromServerBuildAssetCatalog(true, &recorder);
    // The newer version comes first, so an older entry read later must not replace it. The size of
    // 30 checked below shows that the kept values come from the 3.0 entry.
    manager->parseServerData(listing(entry("a", "3.0", 30, 60) + "," + entry("a", "1.0", 10, 20)));
    ASSERT_NE(manager->assetNamed("a"), nullptr);
    EXPECT_EQ(manager->assetNamed("a")->assetVersion, "3.0");
    EXPECT_EQ(manager->assetNamed("a")->fileSizeCompressed, 30u);
    EXPECT_FALSE(manager->serverHasNewerVersionForAssetNamed("a"));

    // Without a request that asks for building, an answer fills the server's catalog alone, and
    // the local one changes when the append is called. Here the older version comes first, so the
    // newer one has to win from second place.
    auto plain = makeManager();
    plain->parseServerData(listing(entry("b", "1.0") + "," + entry("b", "2.0")));
    EXPECT_EQ(plain->assetNamed("b"), nullptr);
    plain->appendNewServerAssetsToLocalAssetCatalog();
    ASSERT_NE(plain->assetNamed("b"), nullptr);
    EXPECT_EQ(plain->assetNamed("b")->assetVersion, "2.0");
}

TEST_F(CatalogTest, TheTwoSizesDecideWhetherAnEntryIsAnArchive)
{
    auto manager = makeManager();
    struct Case
    {
        nlohmann::json dict;
        bool archive;
        uint32_t unpacked;
    };
    // Equal sizes mean a plain file unless the entry says otherwise, and different sizes (50 and
    // 80) mean an archive. With no unpacked size the packed one is used for both, and the entry is
    // then no archive even if it claims to be.
    const Case cases[] = {
        {{{"assetName", "equal"}, {"fileSizeCompressed", 50}, {"fileSizeUncompressed", 50}}, false, 50},
        {{{"assetName", "equal-said"}, {"fileSizeCompressed", 50}, {"fileSizeUncompressed", 50}, {"isArchive", true}},
         true,
         50},
        {{{"assetName", "only-packed"}, {"fileSizeCompressed", 50}, {"isArchive", true}}, false, 50},
        {{{"assetName", "differ"}, {"fileSizeCompressed", 50}, {"fileSizeUncompressed", 80}}, true, 80},
        {{{"assetName", "none"}}, false, 0},
    };
    for (const Case& c : cases)
    {
        // This call takes the catalog's own key names, such as "assetName", not the service's
        // "asset".
        manager->addServerAssetToAssetList(c.dict);
        const KVQAsset* asset = manager->assetNamed(c.dict["assetName"]);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->isArchive, c.archive) << c.dict.dump();
        EXPECT_EQ(asset->fileSizeUncompressed, c.unpacked) << c.dict.dump();
    }
}

TEST_F(CatalogTest, ChecksTheFilesSizeAgainstTheCatalog)
{
    auto manager = makeManager();
    folder.write("f.bin", "12345");
    // The file is written before the entry is added, because isVerified is expected to hold
    // straight after the add, with no separate check in between.
    manager->addServerAssetToAssetList({{"assetName", "five"}, {"fileName", "f.bin"}, {"fileSizeCompressed", 5}});
    EXPECT_TRUE(manager->assetNamed("five")->isVerified);
    EXPECT_TRUE(manager->isAssetValidNamed("five"));
    // The same five-byte file under an entry that lists six: one byte of difference is enough to
    // make it invalid.
    manager->addServerAssetToAssetList({{"assetName", "six"}, {"fileName", "f.bin"}, {"fileSizeCompressed", 6}});
    EXPECT_FALSE(manager->isAssetValidNamed("six"));
    manager->addAssetNamed("zero", "f.bin", AssetTypeOptional, false, false); // sizes 0
    // A listed size of 0 does not mean "unknown, accept anything": the five-byte file fails
    // against it.
    EXPECT_FALSE(manager->isAssetFileNamedCorrectSizeForAssetNamed("f.bin", "zero"));
    EXPECT_TRUE(manager->isAssetFileDownloadedNamed("f.bin"));
    EXPECT_FALSE(manager->isAssetFileDownloadedNamed("../f.bin"));
    // An absolute path to a file that Unix systems normally have, so it is refused for lying
    // outside the folder, not for being missing.
    EXPECT_FALSE(manager->isAssetFileDownloadedNamed("/etc/passwd"));
    // A name through a link is nothing there, even a link that stays inside
    // the folder: downloads and installs, which go through no link, could
    // never have put it there.
    folder.write("Content/g.bin", "12345");
    // Both link targets are relative and so resolve from the download folder, where the links
    // themselves are.
    std::filesystem::create_directory_symlink("Content", folder.file("in"));
    std::filesystem::create_symlink("Content/g.bin", folder.file("g.bin"));
    EXPECT_TRUE(manager->isAssetFileDownloadedNamed("Content/g.bin"));
    EXPECT_FALSE(manager->isAssetFileDownloadedNamed("in/g.bin"));
    EXPECT_FALSE(manager->isAssetFileDownloadedNamed("g.bin"));
    // The size given matches the file's five bytes, so the link in the path is the one reason left
    // for not verifying it.
    manager->addServerAssetToAssetList({{"assetName", "linked"}, {"fileName", "in/g.bin"}, {"fileSizeCompressed", 5}});
    EXPECT_FALSE(manager->assetNamed("linked")->isVerified);
    // The true deletes the file together with the entry. "six" and "zero" name the same file, so
    // it is gone for them as well.
    manager->removeCatalogAssetNamed("five", true);
    EXPECT_FALSE(manager->isAssetListedInCatalogNamed("five"));
    EXPECT_FALSE(manager->isAssetFileDownloadedNamed("f.bin"));
}

TEST_F(CatalogTest, NeedsTheUnpackedSizePlusTenMegabytesFree)
{
    auto manager = makeManager();
    manager->addServerAssetToAssetList({{"assetName", "a"}, {"fileSizeCompressed", 100}});
    uint64_t free = 0;
    // Stands in for the disc's real free space. It captures the variable by reference, so each new
    // value takes effect at the next question.
    manager->setFreeSpaceProbe([&](const std::filesystem::path&) { return free; });
    // The entry has no unpacked size, so its 100 packed bytes count: 100 + 10,485,760 =
    // 10,485,860. Exactly that much is refused and one byte more is enough. The last value would
    // shrink to 100 if the free space were cut to 32 bits, and would then be refused.
    for (const auto& [bytes, enough] : std::vector<std::pair<uint64_t, bool>>{
             {10'485'860, false}, {10'485'861, true}, {5ull << 30, true}, {(4ull << 30) + 100, true}})
    {
        free = bytes;
        EXPECT_EQ(manager->isSufficientFileSpaceForAssetNamed("a"), enough) << bytes;
    }
    // Sizes near the 32-bit limit are added without wrapping.
    manager->addServerAssetToAssetList({{"assetName", "big"}, {"fileSizeCompressed", 4'294'967'295u}});
    // The need is 4,294,967,295 + 10,485,760 = 4,305,453,055, more than is free. Wrapped to 32
    // bits it would come to 10,485,759, and the asset would seem to fit.
    free = 4'294'967'295u;
    EXPECT_FALSE(manager->isSufficientFileSpaceForAssetNamed("big"));
}

TEST_F(CatalogTest, SavesTheLocalCatalogSortedIgnoringCaseAndRestoresIt)
{
    auto manager = makeManager();
    manager->addAssetNamed("beta", "b.zip", AssetTypeOptional, true, true);
    manager->addAssetNamed("Alpha", "a.zip", AssetTypePremium, false, false);
    manager->addAssetNamed("gamma", "g.zip", AssetTypeEmbedded, false, false);
    const std::string file = folder.file("catalog.plist");
    ServiceError error;
    ASSERT_TRUE(manager->saveLocalAssetCatalogStateToFileAtPath(file, &error));
    std::string bytes;
    ASSERT_TRUE(Kestovar::Host::readWholeFile(file, bytes));
    const auto list = readPropertyList(bytes);
    ASSERT_TRUE(list && list->is_array());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]["assetName"], "Alpha");
    EXPECT_EQ((*list)[1]["assetName"], "beta");
    EXPECT_EQ((*list)[1]["isDirectory"], true);
    // This asset was added without a user type, and the file records that with a marker text
    // instead of leaving the key out.
    EXPECT_EQ((*list)[1]["userAssetType"], "KVQ_undefined");
    EXPECT_EQ((*list)[2]["assetName"], "gamma");

    auto restored = makeManager();
    ASSERT_TRUE(restored->restoreLocalAssetCatalogStateFromFileAtPath(file, &error));
    // Compares the catalogs whole, so a value lost in saving or reading shows even if it is not
    // among those checked above.
    EXPECT_EQ(restored->currentLocalAssetCatalog(), manager->currentLocalAssetCatalog());
}

TEST_F(CatalogTest, ReportsTheCatalogFileErrors)
{
    auto manager = makeManager();
    ServiceError error;
    // Saving an empty catalog succeeds; it is restoring from the result that counts as an error.
    ASSERT_TRUE(manager->saveLocalAssetCatalogStateToFileAtPath(folder.file("empty.plist"), &error));
    EXPECT_FALSE(manager->restoreLocalAssetCatalogStateFromFileAtPath(folder.file("empty.plist"), &error));
    EXPECT_EQ(error.code, 702);
    EXPECT_EQ(error.description, "No assets found in restore file.");

    // Texts the property-list library cannot take back: a key with a NUL
    // (binary) and a value with one (XML).
    const std::string nulKey(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\xd2\x02\x03\x04\x05\x59\x61\x73\x73\x65\x74\x4e\x61"
        "\x6d\x65\x53\x78\x00\x79\x51\x61\x10\x01\x08\x0a\x0f\x19\x1d\x1f\x00\x00\x00\x00\x00\x00\x01"
        "\x01\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x21",
        71);
    // "&#0;" is a reference to the NUL character, which XML 1.0 does not allow in a document.
    const std::string nulValue = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><dict><key>assetName</key><string>a&#0;b</string></dict></array></plist>)";
    // write returns the path of the file it made, while the first path is only named and never
    // created.
    for (const std::string& path : {folder.file("missing.plist"), folder.write("junk.plist", "junk"),
                                    folder.write("nul-key.plist", nulKey), folder.write("nul-value.plist", nulValue)})
    {
        // Cleared on every turn, or the code and text of the previous failure could pass for this
        // one's.
        error = {};
        EXPECT_FALSE(manager->restoreLocalAssetCatalogStateFromFileAtPath(path, &error));
        EXPECT_EQ(error.code, 702);
        EXPECT_EQ(error.description, "Asset restore from file failed: nil array");
    }
    error = {};
    // Saving does not create the folders that lead to the file, so a missing parent is a write
    // error.
    EXPECT_FALSE(manager->saveLocalAssetCatalogStateToFileAtPath(folder.file("no/such/folder/c.plist"), &error));
    EXPECT_EQ(error.code, 701);
    EXPECT_EQ(error.description, "Unable to write save file");
}

TEST(KVQAsset, ACatalogValueThatIsNotTextIsNotTakenAsText)
{
    // "b+2Z" is the bytes "o\xed\x99", cut short in the middle of a
    // character: a name or file name made of them could never be saved and
    // read back, so the entry it names is skipped and the file name is empty.
    const std::string catalog = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>assetName</key><data>b+2Z</data><key>fileName</key><string>x.zip</string></dict>
<dict><key>assetName</key><string>good</string><key>fileName</key><data>b+2Z</data></dict>
</array></plist>)";
    const auto assets = readAssetCatalog(catalog);
    ASSERT_TRUE(assets);
    // An unusable name costs only its own entry; the rest of the catalog is still read.
    ASSERT_EQ(assets->size(), 1u);
    EXPECT_EQ((*assets)[0].assetName, "good");
    EXPECT_EQ((*assets)[0].assetFileName, "");

    // Whatever was accepted must survive being written and read again, the emptied file name
    // included.
    nlohmann::json array = nlohmann::json::array();
    for (const KVQAsset& asset : *assets)
        array.push_back(asset.toCatalogDict());
    const auto again = readAssetCatalog(writeXmlPropertyList(array));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *assets);
}

TEST(KVQAssetManagerDevice, DescribesTheDeviceAsTheServiceExpects)
{
    struct Case
    {
        DeviceDescription device;
        const char* model;
        const char* size;
    };
    // The size is width by height in pixels, each padded to four digits: 320 x 480 at scale 2
    // gives "0640x0960". Below system version 4 the scale is ignored, so the 768 x 1024 pad stays
    // as it is. The model is empty for an unknown device and also for the phone on 3.1.3.
    const Case cases[] = {
        {{"4.3", DeviceDescription::Phone, 320, 480, 2}, "iphone", "0640x0960"},
        {{"3.2", DeviceDescription::Pad, 768, 1024, 2}, "ipad", "0768x1024"}, // no scale before 4
        {{"3.1.3", DeviceDescription::Phone, 320, 480, 1}, "", "0320x0480"},
        {{"5.0", DeviceDescription::Unknown, 320, 480, 2}, "", "0640x0960"},
    };
    for (const Case& c : cases)
    {
        std::string model, size;
        float width = 0, height = 0;
        KVQAssetManager::describeDevice(c.device, model, size, width, height);
        EXPECT_EQ(model, c.model) << c.device.systemVersion;
        EXPECT_EQ(size, c.size) << c.device.systemVersion;
    }
}

TEST(KVQAsset, DescribesItselfAndComparesVersionsAsNumbers)
{
    EXPECT_EQ(deploymentTypeName(3), "AssetTypePremium");
    EXPECT_EQ(deploymentTypeName(7), "Invalid KVQAssetDeploymentType: 7");
    // The leading number is read as a decimal and the rest ignored, so "2.10b" is 2.1 and would
    // rank below "2.9". Text with no leading number counts as 0.
    EXPECT_DOUBLE_EQ(versionNumber("2.10b"), 2.1);
    EXPECT_DOUBLE_EQ(versionNumber("beta"), 0.0);
    EXPECT_DOUBLE_EQ(versionNumber("10"), 10.0);
    KVQAsset asset;
    asset.assetName = "a";
    asset.isArchive = true;
    const std::string text = asset.description();
    EXPECT_NE(text.find("isArchive: YES"), std::string::npos);
    // The deployment type was not set above, so this is a new asset's default.
    EXPECT_NE(text.find("AssetTypeEmbedded"), std::string::npos);
}

TEST_F(CatalogTest, TheStagingBaseMustBeASafeAddress)
{
    auto manager = makeManager();
    EXPECT_FALSE(manager->useStagingServer(true)); // plain http to another computer
    // A refused switch leaves the production address in use.
    EXPECT_EQ(manager->serverURLPreamble(), server.url("/orvex/api/"));
    // Still plain http, but to this computer, which is allowed. The manager is made again to pick
    // up the new address.
    environment.stagingBase = "http://127.0.0.1:8080/orvex/api/";
    manager = makeManager();
    EXPECT_TRUE(manager->useStagingServer(true));
    EXPECT_EQ(manager->serverURLPreamble(), environment.stagingBase);
    // The result says whether the switch was accepted, not whether staging is on, so going back to
    // production also returns true.
    EXPECT_TRUE(manager->useStagingServer(false));
}

} // namespace
} // namespace Ondrel::Assets
