#include "Services.h"
#include "AtomicFile.h"
#include "DisplayLink.h"
#include "HostLog.h"
#include "PngFile.h"
#include "PreferredLanguages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace Kestovar::Host
{
namespace
{

namespace fs = std::filesystem;

// Gives each test an empty folder and records the log. The sink is global and points into this
// object, so it must be removed before the object goes.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestovar-services-XXXXXX").string();
        // mkdtemp() writes the real name over the six X's in place, so the pattern has to be a
        // modifiable string and is the folder's path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
        setLogSink([this](LogLevel level, const std::string& line) {
            mLog.push_back(line);
            mLevels.push_back(level);
        });
    }
    void TearDown() override
    {
        setLogSink({});
        // With an error code, a failed clean-up is ignored instead of throwing out of TearDown().
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }

    // Drops the success flag: a file that could not be read shows up as wrong text in the caller's
    // comparison.
    static std::string read(const fs::path& file)
    {
        std::string bytes;
        readWholeFile(file, bytes);
        return bytes;
    }

    // The lines logged as errors since the last call.
    std::vector<std::string> errorsLogged()
    {
        std::vector<std::string> errors;
        for (size_t i = 0; i < mLog.size(); ++i)
            if (mLevels[i] == LogLevel::Error)
                errors.push_back(mLog[i]);
        // Both lists are emptied together because they are matched by index. Calling this and
        // dropping the result is therefore also the way to forget earlier lines.
        mLog.clear();
        mLevels.clear();
        return errors;
    }

    fs::path mRoot;
    // Grows in step with mLevels: entry i of one belongs to entry i of the other.
    std::vector<std::string> mLog;
    std::vector<LogLevel> mLevels;
};

TEST_F(ServicesTest, AnalyticsEventsAreAppendedAsJsonLines)
{
    AnalyticsLog log(mRoot / "analytics.jsonl", [] { return int64_t{1700000000}; });
    EXPECT_TRUE(log.append("level_end", {{"Level", "3"}, {"Stars", "2"}}));
    // The byte e9 alone is not valid UTF-8. It must come back as ef bf bd, the replacement
    // character U+FFFD, because JSON text has to be valid UTF-8.
    EXPECT_TRUE(log.append("odd", {{"Text", std::string("caf\xe9")}}));
    std::ifstream in(log.file());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              nlohmann::json::parse(R"({"time":1700000000,"event":"level_end","context":{"Level":"3","Stars":"2"}})"));
    EXPECT_EQ(lines[1]["context"]["Text"], "caf\xef\xbf\xbd") << "bad UTF-8 is replaced, the event kept";

    // The parent folder does not exist, so appending fails both times. The count below covers the
    // whole log, so it also shows that the two good events logged nothing.
    AnalyticsLog nowhere(mRoot / "missing" / "analytics.jsonl");
    EXPECT_FALSE(nowhere.append("x", {}));
    EXPECT_FALSE(nowhere.append("y", {}));
    EXPECT_EQ(mLog.size(), 1u) << "one line per failing file";
}

TEST_F(ServicesTest, GameCentreKeepsTheBestPercentageOfASignedInPlayer)
{
    std::vector<std::function<void()>> later;
    GameCentreOptions options;
    options.file = mRoot / "gamecentre.json";
    options.alias = "sam";
    options.post = [&](std::function<void()> task) { later.push_back(std::move(task)); };
    GameCentre centre(options);
    // Runs posted tasks until none are left. Each batch is moved out first, because a task may
    // post another one, and growing the vector during the loop would invalidate its iterators.
    auto settle = [&] {
        while (!later.empty())
        {
            auto tasks = std::move(later);
            later.clear();
            for (auto& task : tasks)
                task();
        }
    };

    // Starts as true, so a false afterwards proves that the callback ran and reported failure.
    bool reported = true;
    centre.reportAchievement("a", 50.0, [&](bool ok) { reported = ok; });
    settle();
    EXPECT_FALSE(reported) << "nobody is signed in yet";

    std::string alias;
    centre.authenticate([&](bool ok, const std::string& name) { alias = ok ? name : "?"; });
    EXPECT_TRUE(alias.empty()) << "the answer comes later";
    settle();
    EXPECT_EQ(alias, "sam");
    // The best value wins and is capped at 100: 50 then 20 keeps 50, and 250 is stored as 100.
    // Empty callbacks are accepted.
    centre.reportAchievement("a", 50.0, {});
    centre.reportAchievement("a", 20.0, {});
    centre.reportAchievement("b", 250.0, {});
    settle();
    EXPECT_EQ(centre.storedAchievements(), (GameCentre::Achievements{{"a", 50.0}, {"b", 100.0}}));
    // A second object built from the same options sees both entries, so they come from disk and
    // not from memory.
    EXPECT_EQ(GameCentre(options).storedAchievements().size(), 2u) << "kept in the file";

    GameCentre::Achievements loaded;
    // The load is asked for before the reset, and its answer must still hold both achievements
    // although settle() runs only after both calls.
    centre.loadAchievements([&](bool, const GameCentre::Achievements& all) { loaded = all; });
    centre.resetAchievements({});
    settle();
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(centre.storedAchievements().empty());

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read.
    std::ofstream(options.file) << "{ not json";
    EXPECT_TRUE(centre.storedAchievements().empty()) << "a broken file reads as none, with a log line";

    options.playerSignedIn = false;
    GameCentre signedOut(options);
    bool ok = true;
    signedOut.authenticate([&](bool result, const std::string&) { ok = result; });
    settle();
    EXPECT_FALSE(ok);
}

// Every link is printed; with --open-links it goes to xdg-open when a
// desktop session and xdg-open are there, and otherwise the program says
// once, at start and not again for later links, that no browser opens.
TEST_F(ServicesTest, LinksArePrintedAndOpenedOnlyWhenAskedWithADesktop)
{
    struct Case
    {
        bool option;
        const char* display;
        bool xdgOpen;    // xdg-open is on the PATH
        bool starts;     // ... and starting it works
        bool launched;   // the links were handed to it
        const char* why; // what the program says once; "" for nothing
    };
    // The first two rows never try a browser and say nothing, as the option is off. The next two
    // are known to fail beforehand, so nothing is launched. In the fifth the failure shows only on
    // starting, so both links are still tried but the message comes once.
    const Case cases[] = {
        {false, ":0", true, true, false, ""},
        {false, "", false, false, false, ""},
        {true, "", true, true, false, "no desktop session"},
        {true, ":0", false, false, false, "no xdg-open on the PATH"},
        {true, ":0", true, false, true, "xdg-open could not be started"},
        {true, ":0", true, true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.option) + c.display + std::to_string(c.xdgOpen) + std::to_string(c.starts));
        mLog.clear();
        std::vector<std::vector<std::string>> launches;
        LinkOpenerOptions options;
        options.openInBrowser = c.option;
        options.allowedHosts = {"example.org"};
        options.environment = [&](const char* name) { return std::string(name) == "DISPLAY" ? c.display : ""; };
        options.installed = [&](const std::string& program) { return c.xdgOpen && program == "xdg-open"; };
        options.launch = [&](const std::vector<std::string>& arguments) {
            launches.push_back(arguments);
            return c.starts;
        };
        LinkOpener links(options);
        links.reportMissingBrowser();
        // Success means that the link was allowed, not that a browser opened: it is expected in
        // each row, also where nothing is launched.
        EXPECT_TRUE(links.open("https://example.org/a b;rm -rf"));
        EXPECT_TRUE(links.open("https://example.org/two"));
        EXPECT_EQ(launches.size(), c.launched ? 2u : 0u);
        if (c.launched)
        {
            EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", "https://example.org/a b;rm -rf"}))
                << "one argument, no shell";
        }
        // Counts the matching lines over the start-up report and both links together, so a message
        // repeated for the second link would give 2.
        int said = 0;
        for (const std::string& line : mLog)
            said += line.find("no browser can be opened here") != std::string::npos;
        EXPECT_EQ(said, *c.why ? 1 : 0) << testing::PrintToString(mLog);
        if (*c.why)
            EXPECT_NE(testing::PrintToString(mLog).find(c.why), std::string::npos) << testing::PrintToString(mLog);
        EXPECT_NE(std::find(mLog.begin(), mLog.end(), "link: https://example.org/two"), mLog.end())
            << "every link is printed";
    }

    // Only https pages of the allowed hosts open.
    LinkOpenerOptions options;
    // The list is split at commas, with the space after one dropped; the hosts are matched without
    // regard to case.
    options.allowedHosts = LinkOpener::hostList("Example.org, shop.example.org");
    LinkOpener links(options);
    // The host must equal a listed one: having it as a prefix, in the path or before an "@" is not
    // enough. Other schemes, plain http, control characters and an empty host are refused as well.
    for (const char* refused :
         {"file:///etc/passwd", "fb://profile/1", "javascript:alert(1)", "HTTPS://x\nY", "", "http://example.org/a",
          "https://example.org.evil.test/", "https://evil.test/example.org", "https://user@example.org/",
          "https://evil.test\\@example.org/", "https://", "https:///example.org"})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(links.open(refused));
    }
    // Refused links leave no trace in the list of opened ones.
    EXPECT_TRUE(links.opened().empty());
    // Scheme and host ignore case, and a port is allowed although the list names none.
    for (const char* allowed : {"HTTPS://Example.org", "https://example.org:8443/a?b#c", "https://SHOP.example.org"})
    {
        SCOPED_TRACE(allowed);
        EXPECT_TRUE(links.canOpen(allowed));
    }
    EXPECT_TRUE(links.open("https://example.org/page"));
    // The port and the capital letter are kept here, so the comparison with the list has to allow
    // for both.
    EXPECT_EQ(LinkOpener::httpsHost("https://Example.org:8443/a"), "Example.org:8443");
    EXPECT_FALSE(LinkOpener().canOpen("https://example.org/")) << "no host is allowed without a list";
}

TEST_F(ServicesTest, PushRegistrationAlwaysFailsLater)
{
    std::vector<std::function<void()>> later;
    PushNotifications push([&](std::function<void()> task) { later.push_back(std::move(task)); });
    std::string failure;
    bool registered = false;
    push.registerForRemoteNotifications(
        6, [&](const std::string&) { registered = true; }, [&](const std::string& error) { failure = error; });
    EXPECT_TRUE(failure.empty());
    // Exactly one task is waiting and no callback has run yet. Running it by hand must report the
    // failure.
    ASSERT_EQ(later.size(), 1u);
    later[0]();
    EXPECT_FALSE(registered);
    EXPECT_FALSE(failure.empty());
    // Stays 0 although 6 was asked for, since the registration failed.
    EXPECT_EQ(push.enabledTypes(), 0);
}

TEST_F(ServicesTest, SettingsComeFromAJsonFileAndFallBackQuietly)
{
    std::ofstream(mRoot / "services.json") << R"({"analytics_key": "k-123", "open": "yes", "n": 5, "off": false})";
    ServiceSettings settings = ServiceSettings::load(mRoot / "services.json");
    EXPECT_EQ(settings.text("analytics_key"), "k-123");
    EXPECT_EQ(settings.text("missing", "fallback"), "fallback");
    // The text "yes" counts as true and a JSON false as false. The defaults passed are the
    // opposite, so neither result can come from the default.
    EXPECT_TRUE(settings.flag("open", false));
    EXPECT_FALSE(settings.flag("off", true));
    EXPECT_TRUE(settings.flag("n", true)) << "not text: the default";
    // The log must not show the key read above, whichever lines loading happens to write.
    for (const std::string& line : mLog)
        EXPECT_EQ(line.find("k-123"), std::string::npos) << "values are never logged";

    std::ofstream(mRoot / "broken.json") << "[1, 2";
    EXPECT_EQ(ServiceSettings::load(mRoot / "broken.json").text("analytics_key", "d"), "d");
    EXPECT_EQ(ServiceSettings::load(mRoot / "absent.json").text("analytics_key", "d"), "d");
}

// A settings or state file that is a folder, or cannot be read or parsed, is
// an error line naming it and the defaults; nothing throws out of a reader.
TEST_F(ServicesTest, UnreadableSettingsAndStateFilesAreErrorsNamingTheFileNeverExceptions)
{
    const fs::path folder = mRoot / "services.json";
    // A folder in the place of the file, with an entry inside, makes the path exist while reading
    // it fails.
    fs::create_directories(folder / "inside");
    // Filled beforehand to show that a failed read empties the output instead of leaving old text
    // in it.
    std::string bytes = "left over", error;
    EXPECT_FALSE(readWholeFile(folder, bytes, &error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;

    std::ofstream(mRoot / "broken.json") << "[1, 2";
    std::ofstream(mRoot / "mixed.json") << R"({"analytics_key": 5, "likes": {"a": {"count": "many"}}})";
    struct Case
    {
        const char* what;
        fs::path file;
        std::function<void(const fs::path&)> read;
    };
    // Each row pairs a bad file with the reader that meets it, and the loop below then demands the
    // same of them all: no exception, and a first error line that names the path.
    const Case cases[] = {
        {"settings in a folder", folder,
         [](const fs::path& file) { EXPECT_EQ(ServiceSettings::load(file).text("analytics_key", "d"), "d"); }},
        {"settings not JSON", mRoot / "broken.json",
         [](const fs::path& file) { EXPECT_EQ(ServiceSettings::load(file).text("analytics_key", "d"), "d"); }},
        {"a setting that is not text", mRoot / "mixed.json",
         [](const fs::path& file) { EXPECT_EQ(ServiceSettings::load(file).text("analytics_key", "d"), "d"); }},
        {"social state in a folder", folder,
         [](const fs::path& file) {
             SocialNetwork social(file);
             EXPECT_EQ(social.likesOf("LP_ONE", 1).count, 0);
         }},
        {"social state not JSON", mRoot / "broken.json", [](const fs::path& file) { SocialNetwork social(file); }},
        {"game centre state in a folder", folder,
         [](const fs::path& file) {
             GameCentreOptions options;
             options.file = file;
             EXPECT_TRUE(GameCentre(options).storedAchievements().empty());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Forgets lines from earlier rows, so the errors read below belong to this one.
        errorsLogged();
        EXPECT_NO_THROW(c.read(c.file));
        const std::vector<std::string> errors = errorsLogged();
        ASSERT_FALSE(errors.empty()) << "an error line at the default level";
        EXPECT_NE(errors[0].find(c.file.string()), std::string::npos) << errors[0];
    }

    // Values of the wrong kind in the social state are read as absent.
    std::ofstream(mRoot / "social.json")
        << R"({"loggedIn": "yes", "likes": {"LP_ONE/1": {"count": "many", "userLikes": 1}},)"
           R"( "stories": [{"action": 7, "album": "LP_ONE", "picture": "x"}]})";
    // A bad value costs only itself. The text "yes" is no login here, the count "many" reads as 0,
    // and the story with a number for its action is kept with its album.
    EXPECT_NO_THROW({
        SocialNetwork social(mRoot / "social.json");
        EXPECT_FALSE(social.isLoggedIn());
        EXPECT_EQ(social.likesOf("LP_ONE", 1).count, 0);
        ASSERT_EQ(social.stories().size(), 1u);
        EXPECT_EQ(social.stories()[0].album, "LP_ONE");
    });

    // A refused link is an error too.
    errorsLogged();
    // A default opener has no allowed hosts, so even a well-formed https link is refused, with a
    // single error line.
    EXPECT_FALSE(LinkOpener().open("https://example.org/"));
    EXPECT_EQ(errorsLogged().size(), 1u);
}

TEST_F(ServicesTest, PreferredLanguagesFollowTheLocale)
{
    struct Case
    {
        std::map<std::string, std::string> environment;
        std::vector<std::string> expected;
    };
    // LANGUAGE is a colon-separated list that comes before the locale, and LC_ALL overrides LANG.
    // Region and encoding are dropped, so "en_GB" gives "en", except for Chinese, where the region
    // picks the script: TW gives "zh-Hant" and CN "zh-Hans". With "C" or nothing set the answer is
    // English.
    const Case cases[] = {
        {{{"LANG", "fr_FR.UTF-8"}}, {"fr"}},
        {{{"LANGUAGE", "de:en_GB"}, {"LANG", "it_IT.UTF-8"}}, {"de", "en", "it"}},
        {{{"LC_ALL", "zh_TW.UTF-8"}, {"LANG", "zh_CN"}}, {"zh-Hant"}},
        {{{"LANG", "zh_CN.GB2312"}}, {"zh-Hans"}},
        {{{"LANG", "C"}}, {"en"}},
        {{}, {"en"}},
    };
    for (const Case& c : cases)
    {
        // Looks variables up in the row's map, with empty text for a missing one, so the locale of
        // the machine plays no part.
        EXPECT_EQ(preferredLanguages([&](const char* name) {
                      auto found = c.environment.find(name);
                      return found == c.environment.end() ? std::string() : found->second;
                  }),
                  c.expected);
    }
}

TEST_F(ServicesTest, AtomicSavesReplaceWholeFilesOrNothing)
{
    const fs::path target = mRoot / "save.json";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(target, "old", error)) << error;
    ASSERT_TRUE(writeFileAtomically(target, "new contents", error)) << error;
    EXPECT_EQ(read(target), "new contents");
    // The parent folders are missing and are not created, so the write fails and must give a
    // reason.
    EXPECT_FALSE(writeFileAtomically(mRoot / "no" / "such" / "folder", "x", error));
    EXPECT_FALSE(error.empty());
    // A copy whose source is missing must leave the existing target as it was.
    EXPECT_FALSE(copyFileAtomically(mRoot / "absent", target, error));
    EXPECT_EQ(read(target), "new contents");
    std::vector<std::string> names;
    // Lists the whole folder, so a leftover from the failed copy would show as well as one from
    // the good writes.
    for (const auto& entry : fs::directory_iterator(mRoot))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save.json"}) << "no temporary file is left";
}

TEST_F(ServicesTest, PngFilesHoldThePixelsTopRowFirst)
{
    // Two rows of two RGBA pixels: red and green on top, blue and an odd translucent one below.
    std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
    std::string error;
    ASSERT_TRUE(writePng(mRoot / "shot.png", pixels, 2, 2, error)) << error;
    const std::string png = read(mRoot / "shot.png");
    ASSERT_EQ(png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)), 0);
    // After the 8-byte signature come a 4-byte length and then the type at offset 12. The width
    // and height follow at 16 and 20, four bytes each with the highest first.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // The length 8 is given because the text contains zero bytes, which would otherwise end it at
    // once.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\2\0\0\0\2", 8));
    // The image data inflates to the rows, each after its filter byte.
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The chunk's length stands in the four bytes before its type, highest byte first. The casts
    // to uint8_t matter because char may be signed, and a byte above 127 would then spread ones
    // over the higher bits.
    const uint32_t length = (uint8_t(png[idat - 4]) << 24) | (uint8_t(png[idat - 3]) << 16) |
                            (uint8_t(png[idat - 2]) << 8) | uint8_t(png[idat - 1]);
    // Two rows of one filter byte and 2 * 4 colour bytes make 18 bytes.
    std::vector<uint8_t> raw(2 * (1 + 8));
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(png.data() + idat + 4), length), Z_OK);
    // The zeros at index 0 and 9 are the filter bytes, meaning an unfiltered row; the rest is the
    // input in its order.
    EXPECT_EQ(raw, (std::vector<uint8_t>{0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 255, 9, 8, 7, 6}));

    // A 3x2 picture needs 24 bytes, and the vector holds 16.
    EXPECT_FALSE(writePng(mRoot / "bad.png", pixels, 3, 2, error)) << "the size must match the pixels";
}

// Posts go to the outbox numbered on from the highest post there, so none
// replaces another; a picture without pixels is left out; the sheet closes
// later, also when nothing could be written.
TEST_F(ServicesTest, MicroBlogPostsGoToTheOutboxWithoutReplacingOthers)
{
    const fs::path outbox = mRoot / "outbox";
    fs::create_directories(outbox);
    std::string scratch;
    // With 7 as the highest number the next post must be 8, although only one post is there. The
    // notes file must not disturb the numbering.
    writeFileAtomically(outbox / "post-0007.txt", "older", scratch);
    writeFileAtomically(outbox / "notes.txt", "not a post", scratch);
    MicroBlog blog(outbox);
    std::vector<std::function<void()>> later;
    blog.post = [&](std::function<void()> task) { later.push_back(std::move(task)); };
    int closed = 0;

    const MicroBlogImage picture{1, 1, {1, 2, 3, 255}};
    EXPECT_TRUE(blog.compose("Level 3 done!", &picture, [&] { ++closed; }));
    // The pointer passed below is not null, but the image has no pixels: the text must be written
    // without a .png beside it.
    const MicroBlogImage empty;
    EXPECT_TRUE(blog.compose("no picture", &empty, [&] { ++closed; }));
    EXPECT_EQ(read(outbox / "post-0008.txt"), "Level 3 done!");
    EXPECT_EQ(read(outbox / "post-0008.png").compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)), 0);
    EXPECT_EQ(read(outbox / "post-0009.txt"), "no picture");
    EXPECT_FALSE(fs::exists(outbox / "post-0009.png"));
    EXPECT_EQ(read(outbox / "post-0007.txt"), "older");
    EXPECT_EQ(closed, 0) << "the sheet closes on a later frame";

    // An outbox that cannot be made: nothing written, the sheet still closes.
    writeFileAtomically(mRoot / "file", "x", scratch);
    // The parent is an ordinary file, so the folder cannot be created beneath it.
    MicroBlog blocked(mRoot / "file" / "outbox");
    // A copy of the function still refers to the same vector, so all three closings are run by the
    // loop below.
    blocked.post = blog.post;
    EXPECT_FALSE(blocked.compose("lost", nullptr, [&] { ++closed; }));
    EXPECT_FALSE(MicroBlog().available());
    for (auto& task : later)
        task();
    // Two posts that were written and one that failed: each closes its sheet once.
    EXPECT_EQ(closed, 3);
}

// Covers three parts of the frame loop in turn: display links with their intervals, a clock that
// moves by a fixed step, and a task queue for the main thread.
TEST(RunLoopTest, LinksFireAtTheirIntervalAndStopAtOnceWhenInvalidated)
{
    RunLoop loop;
    std::vector<std::string> fired;
    int second = 0;
    const int every = loop.addDisplayLink([&] { fired.push_back("every"); }, 1);
    second = loop.addDisplayLink(
        [&] {
            fired.push_back("second");
            // Invalidates another link from inside a callback, while tick() is still running.
            loop.invalidate(every);
        },
        2);
    EXPECT_EQ(loop.frameInterval(second), 2);
    loop.tick();
    loop.tick();
    loop.tick();
    // Tick 1 fires the link of interval 1, and tick 2 fires it again and then the link of interval
    // 2, which stops the first. Tick 3 fires nothing: one link is gone and the other is next due
    // on tick 4.
    EXPECT_EQ(fired, (std::vector<std::string>{"every", "every", "second"}));
    EXPECT_FALSE(loop.isValid(every));
    // An empty callback and an interval of 0 are accepted, and the new link gets a higher number
    // than the earlier ones.
    EXPECT_EQ(loop.addDisplayLink({}, 0) > second, true);

    FixedStepFrameClock clock(1000);
    const uint64_t first = clock.now();
    // Reading the clock is what moves it: each call of now() returns 1000 more than the one
    // before.
    EXPECT_EQ(clock.now() - first, 1000u);
    EXPECT_GT(first, 1000000000u) << "far from 0, so a first frame measured from 0 is long";

    MainThreadQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });
    // drain() returns how many tasks it ran. The nested one is not among them, so the second drain
    // runs just that one and leaves the queue empty.
    EXPECT_EQ(queue.drain(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "a task posted while draining waits for the next drain";
    EXPECT_EQ(queue.drain(), 1);
    EXPECT_TRUE(queue.empty());
}

} // namespace
} // namespace Kestovar::Host
