/*
 * Starts the shell on simulated devices and checks what start-up leaves behind: device flags,
 * screen scaling, folders, language and texts, analytics permissions and outside clients. Most of
 * these results live in statics and singletons that outlast a shell, so the tests save, clear or
 * reset the ones that would leak into the next case. Settings that must differ from the harness's
 * own are changed in the shell context before start() is called. Answers from the backend wait in
 * the services' queue until a test drains it, which lets the state at launch be checked apart from
 * the state after the answer.
 */
#include "DeviceHelpers.h"
#include "EAGLView.h"
#include "OnlineClients.h"
#include "ShellTestSupport.h"

#include "Progress/GameSettings.h"

#include "support/engine/MemoryFileHandler.h"

#include "Database/DatabaseManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "IO/FileManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
namespace fs = std::filesystem;

TEST(DeviceClassesTest, ModelsGiveTheirFlagWordsAndTiers)
{
    struct Case
    {
        const char* identifier;
        const char* name;
        float scale;
        bool tablet;
        // Written either as bits or as their sum: 12816 is 4096 + 8192 + 16 + 512, the same word
        // the next row spells out, and 19488 is 2048 + 16384 + 32 + 1024.
        int flags;
        int memory;
        int simulator;
    };
    // In these rows 4096 goes with a scale above 1 and 2048 with a scale of 1, 16384 with tablets
    // and 8192 with the others, and the memory tier is a bit of its own. The last row is a model
    // without a name, which still gets flags and the 1024 tier.
    const Case cases[] = {
        {"iPhone3,1", "iPhone 4G", 2.0f, false, 12816, 512, 0},
        {"iPhone3,2", "iPhone 4G", 2.0f, false, 4096 | 8192 | 16 | 512, 512, 0},
        {"iPad2,3", "iPad 2G", 1.0f, true, 19488, 1024, 0},
        {"iPod2,1", "iPod touch 2G", 1.0f, false, 2048 | 8192 | 4 | 128, 128, 0},
        {"iPhone1,2", "iPhone 3G", 1.0f, false, 2048 | 8192 | 1 | 64, 64, 0},
        {"iPad1,1", "iPad 1G", 1.0f, true, 2048 | 16384 | 16 | 256, 256, 0},
        {"x86_64", "Simulator", 1.0f, false, 2048 | 8192 | 32 | 1024, 1024, 1},
        {"iPhone9,9", "", 3.0f, false, 4096 | 8192 | 32 | 1024, 1024, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(DeviceHelpers::modelNameFor(c.identifier), c.name);
        // The classification works from the model's name, not from the identifier, so both steps
        // are checked in turn.
        const PlatformConstants constants = DeviceHelpers::classify(c.name, c.scale, c.tablet);
        EXPECT_EQ(constants.flags, c.flags);
        EXPECT_EQ(constants.memoryTier, c.memory);
        EXPECT_EQ(constants.lowMemory(), c.memory <= 128);
        EXPECT_EQ(constants.simulator, c.simulator);
        EXPECT_EQ(constants.displayScale, c.scale > 1.0f ? c.scale : 1.0f);
    }
}

// Notes the names it is asked to read, in order.
class ReadOrder : public Kestovar::Testing::MemoryFileHandler
{
public:
    // Notes the name and then lets the base class do the reading, so the texts still load as
    // usual.
    void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        names.push_back(name);
        MemoryFileHandler::readFile(name, callback, userData);
    }
    std::vector<std::string> names;
};

// Start-up sets the logger's threshold, a static, to Error. The fixture puts the old value back
// for the tests that follow.
class StartUpTest : public ::testing::Test
{
protected:
    void SetUp() override { mSaved = Logger::mMinimalSeverityToLog; }
    void TearDown() override { Logger::mMinimalSeverityToLog = mSaved; }
    int mSaved = 0;
};

TEST_F(StartUpTest, StartUpDescribesTheScreenTheDeviceAndTheGamesFolders)
{
    struct Case
    {
        const char* device;
        // The device's size in points over the design size: for the large tablet 768 / 320 = 2.4
        // and 1024 / 480 = 2.1333333.
        Vector2 resConvert;
        Vector2 realConvert;
        int flags;
        // The order counts: the most specific tag stands first and the empty one last.
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"phone", {1.0f, 1.0f}, {320.0f / 50.8f, 480.0f / 76.2f}, 2048 | 8192 | 8 | 256, {""}},
        {"tablet-hd",
         {2.4f, 2.1333333f},
         {768.0f / 147.8f, 1024.0f / 197.1f},
         4096 | 16384 | 32 | 1024,
         {"-TabHD", "-Tab", "-HD", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.device);
        const Host::DeviceProfile& device = *Host::findDevice(c.device);
        // The shell gets a pointer to this view, so the view is declared first and destroyed after
        // it.
        EAGLView view(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight),
                      device.screenScale);
        ShellHarness shell(c.device, &view);
        shell.start();
        EXPECT_EQ(ScreenCoord::sScreenSize, Vector2(float(device.pointWidth), float(device.pointHeight)));
        EXPECT_EQ(ScreenCoord::sDesignRes, Vector2(320.0f, 480.0f));
        EXPECT_FLOAT_EQ(ScreenCoord::sResConvert.x, c.resConvert.x);
        EXPECT_FLOAT_EQ(ScreenCoord::sResConvert.y, c.resConvert.y);
        EXPECT_FLOAT_EQ(ScreenCoord::sRealScreenConvert.x, c.realConvert.x);
        EXPECT_FLOAT_EQ(ScreenCoord::sRealScreenConvert.y, c.realConvert.y);
        EXPECT_EQ(PlatformManager::getInstancePtr()->getPlatformFlags(), c.flags);
        EXPECT_EQ(FileManager::getInstancePtr()->getPlatformTags(), c.tags);
        EXPECT_EQ(Logger::mMinimalSeverityToLog, Logger::Error);
        EXPECT_EQ(ScreenManager::mLayerCount, 2);
        EXPECT_EQ(GameSettings::ContentBasePath, shell.content());
        EXPECT_EQ(GameSettings::UserStoreBasePath, shell.library());
        EXPECT_EQ(GameSettings::CurrentDeviceOrientation, 0);
        for (const char* folder : {"Levels", "Objects", "Music"})
            EXPECT_TRUE(fs::is_directory(shell.libraryFile(folder))) << folder;
    }
}

TEST_F(StartUpTest, TheLanguageFollowsTheUserAndTextsLoadBeforeTextureSettings)
{
    // The player database exists, so start-up opens it; the text table and
    // the texture settings are read through the file manager, in that order.
    ReadOrder files;
    files.setFile("/Script/Ondrel.txt", "KEY\tENGLISH\tFRENCH\nHELLO\tHello\tBonjour\n");
    struct Case
    {
        std::vector<std::string> preferred;
        Language language;
    };
    // An unknown language and an empty list both end in English.
    for (const Case& c : {Case{{"fr", "en"}, FRENCH_NTSC}, Case{{"xx"}, ENGLISH_NTSC}, Case{{}, ENGLISH_NTSC}})
    {
        ShellHarness shell("phone");
        // This creates the database file before the start, which is the condition for start-up to
        // open it.
        runSql(shell.libraryFile("ondrel-Lite.db"), "CREATE TABLE Settings (Name TEXT, Value INTEGER);");
        ShellContext context = shell.controller->context();
        context.preferredLanguages = c.preferred;
        // The harness has already built a controller, so a changed context needs a new one. The
        // delegate keeps a pointer to its controller and has to be rebuilt right after, before
        // anything uses it.
        shell.controller = std::make_unique<OndrelViewController>(context, nullptr);
        shell.delegate = std::make_unique<OndrelAppDelegate>(shell.controller.get());
        shell.start();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.language);
        EXPECT_NE(DatabaseManager::getConnection(0), nullptr);
    }
    const std::vector<std::string>& reads = files.names;
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0], "/Script/Ondrel.txt");
    EXPECT_EQ(reads[1], "/Data/textureSettings.xml");
}

// The texts load in the chosen language with English behind it: a key the
// language has no text for shows its English text, never a placeholder, at
// start-up and after a language change alike. A language the table has no
// column for is not chosen at start-up.
TEST_F(StartUpTest, TextsTheChosenLanguageLacksShowInEnglish)
{
    ReadOrder files;
    // BYE has an empty French field, and LATE is the last line, with an empty field and no line
    // break after it. Both must fall back to the English text.
    files.setFile("/Script/Ondrel.txt", "TEXT_ID\tENGLISH\tFRENCH\n"
                                        "HELLO\tHello\tBonjour\t\n"
                                        "BYE\tGoodbye\t\t\n"
                                        "LATE\tLate\t");
    struct Case
    {
        const char* preferred;
        Language language;
        const char* hello;
    };
    // German has no column in the table, so the start ends in English.
    for (const Case& c :
         {Case{"fr", FRENCH_NTSC, "Bonjour"}, Case{"de", ENGLISH_NTSC, "Hello"}, Case{"en", ENGLISH_NTSC, "Hello"}})
    {
        SCOPED_TRACE(c.preferred);
        // The list of the table's languages is static; clearing it keeps the case before from
        // deciding which languages this start may choose.
        TextManager::mTableLanguages.clear();
        ShellHarness shell("phone");
        ShellContext context = shell.controller->context();
        context.preferredLanguages = {c.preferred};
        shell.controller = std::make_unique<OndrelViewController>(context, nullptr);
        shell.delegate = std::make_unique<OndrelAppDelegate>(shell.controller.get());
        shell.start();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.language);
        EXPECT_EQ(TextManager::getString("HELLO"), c.hello);
        EXPECT_EQ(TextManager::getString("BYE"), "Goodbye");
        EXPECT_EQ(TextManager::getString("LATE"), "Late");

        // The language button moves on; the shell loads the texts again.
        TextManager::mCurrentLanguage = c.language == FRENCH_NTSC ? ITALIAN : FRENCH_NTSC;
        BroadcastManager::getInstancePtr()->messageTx(Message(16, GameSettings::MESSAGE_RELOAD_LOCALISATION));
        EXPECT_EQ(TextManager::getString("HELLO"), c.language == FRENCH_NTSC ? "Hello" : "Bonjour");
        EXPECT_EQ(TextManager::getString("BYE"), "Goodbye");
    }
    // Both statics are put back so that later tests begin with English and no known table.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    TextManager::mTableLanguages.clear();
}

TEST_F(StartUpTest, AFileInTheWayOfAUserFolderIsReportedAndStartUpGoesOn)
{
    ShellHarness shell("phone");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before start-up tries to create a folder of the same name.
    std::ofstream(shell.libraryFile("Levels")) << "not a folder";
    testing::internal::CaptureStdout();
    shell.start();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ERROR!  could not create directory [Levels] -- full path is [" +
                           shell.libraryFile("Levels") + "]"),
              std::string::npos)
        << printed;
    // Another user folder is still created and the view is animating, so the error did not end
    // start-up early.
    EXPECT_TRUE(fs::is_directory(shell.libraryFile("Music")));
    EXPECT_TRUE(shell.controller->isAnimating());
}

TEST(AppDelegateTest, PushTokensBecomeUpperCaseHexadecimal)
{
    // The length is given because the first byte is zero and would otherwise end the text. Each
    // byte becomes two digits, so 0x00 gives "00" and 0x1f gives "1F".
    EXPECT_EQ(OndrelAppDelegate::tokenText(std::string("\x00\x1f\xab\xff", 4)), "001FABFF");
    EXPECT_EQ(OndrelAppDelegate::tokenText(""), "");
}

TEST(AppDelegateTest, TheLogLevelAnswerSetsTheAnalyticsPermissionsAndFlushes)
{
    struct Case
    {
        const char* name;
        BackendResponse response;
        bool network;
        bool restricted;
    };
    auto answer = [](const char* level) {
        BackendResponse response;
        response.ok = true;
        response.statusCode = 1;
        response.response = {{"content", {{"log_level", level}}}};
        return response;
    };
    // An answer that is not marked ok, with just a status text. It opens the network with
    // restricted tracking, the same result as CORE.
    BackendResponse failed;
    failed.statusText = "down";
    // A good answer that holds no log level. The permissions stay as launch set them: no network,
    // and tracking restricted.
    BackendResponse noContent;
    noContent.ok = true;
    noContent.response = {{"status", {{"code", 1}}}};
    const Case cases[] = {
        {"NONE", answer("NONE"), false, false}, {"CORE", answer("CORE"), true, true},
        {"FULL", answer("FULL"), true, false},  {"failure", failed, true, true},
        {"no level", noContent, false, true}, // unchanged from launch
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShellHarness shell("phone");
        shell.start();
        // The answer is handed over directly. The request made at launch is still in the undrained
        // queue, so the one flush counted below comes from this call.
        shell.delegate->analyticsGetLogLevelResponse(c.response);
        EXPECT_EQ(shell.analytics->canUseNetwork(), c.network);
        EXPECT_EQ(shell.analytics->restrictedTracking(), c.restricted);
        EXPECT_EQ(shell.analytics->flushes(), 1);
    }
}

TEST(AppDelegateTest, LaunchStartsTheOutsideClientsAndAsksForTheLogLevel)
{
    ShellHarness shell("phone");
    shell.start();
    EXPECT_EQ(shell.services->outsideClients.started(),
              (std::vector<std::string>{"install attribution", "crash reporter", "audience measurement"}));
    // Until the log level is answered nothing may be posted, and tracking is restricted.
    EXPECT_FALSE(shell.analytics->canUseNetwork());
    EXPECT_TRUE(shell.analytics->restrictedTracking());
    EXPECT_EQ(shell.backend->calls(), 1);
    // No backend here: the answer is a failure, which allows posting with
    // restricted tracking.
    shell.services->queue.drain();
    EXPECT_TRUE(shell.analytics->canUseNetwork());
    EXPECT_TRUE(shell.analytics->restrictedTracking());

    // The calls follow the order of a trip to the background and back. The second backend call is
    // checked before the app becomes active, so it belongs to the return to the foreground.
    shell.delegate->applicationWillResignActive();
    shell.delegate->applicationDidEnterBackground();
    shell.delegate->applicationWillEnterForeground();
    EXPECT_EQ(shell.backend->calls(), 2) << "the log level is asked again on every return";
    shell.delegate->applicationDidBecomeActive();
    // Three clients were started at launch and this activation adds one more, which makes four.
    EXPECT_EQ(shell.services->outsideClients.started().size(), 4u) << "audience measurement at every activation";
}

} // namespace
} // namespace Ondrel::Testing
