// The demo launcher's start and stop, its texts and its music copies.

#include "LauncherFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"

#include "Achievements/AchievementManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "support/engine/ScreenFixtures.h"
#include "support/engine/ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ZorritDemoTest
{

using namespace Kestovar;
using Ondrel::ZorritDemoManager;
namespace fs = std::filesystem;

// Records the call before running the hook, so the hook already sees this unload counted. The hook
// runs inside the launcher's stop, which lets a test look at the launcher half way through it.
void RecordingHost::unloadZorritGame()
{
    ++unloads;
    calls.push_back("unload");
    if (onUnload)
        onUnload();
}

// A stream writes 100.0f as "100", while std::to_string would give "100.000000" and no longer
// match the expected journal lines.
void RecordingHost::reportAchievement(const std::string& identifier, float percent)
{
    std::ostringstream line;
    line << "report " << identifier << " " << percent;
    calls.push_back(line.str());
}

// The map is walked in key order, so the line is the same however the launcher filled it:
// device_id, then location, then player_id.
void RecordingHost::logAnalyticsEvent(const std::string& event, const std::map<std::string, std::string>& context)
{
    std::string line = "analytics " + event;
    for (const auto& [key, value] : context)
        line += " " + key + "=" + value;
    calls.push_back(line);
}

// Accepts the pack's name as well as its id, and answers an empty string for a pack it does not
// know. The launcher meets that with an album fetch.
std::string RecordingHost::likesPackageId(const std::string& packIdOrName) const
{
    if (packIdOrName == "Amorine" || packIdOrName == "pack-1")
        return "pack-1";
    if (packIdOrName == "Empty")
        return "pack-2";
    return std::string();
}

// The one known level is named " 07 ", two digits with a space on each side. A request for LevelID
// 7 finds photo-7, which shows that the launcher builds this form before it asks. Any other name
// or pack gets a default level, as LevelID 8 does.
Ondrel::ZorritHostLikesLevel RecordingHost::likesLevel(const std::string& levelName, const std::string& packageId) const
{
    Ondrel::ZorritHostLikesLevel level;
    if (levelName == " 07 " && packageId == "pack-1")
        level = {"photo-7", 12, 1};
    return level;
}

namespace
{

// Receives the result of one file read and writes it into a string owned by the caller, which has
// to outlive the read.
class TextReader : public Callback
{
public:
    explicit TextReader(std::string& out) : mOut(out) {}
    void invoke(void* data) override
    {
        auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(data);
        // The length is passed along because file data need not end in a zero byte. A null buffer
        // means the file was not found.
        mOut = read->buffer ? std::string(read->buffer, read->length) : std::string("(none)");
        // The buffer is this callback's to free. Deleting null does nothing, so a failed read
        // needs no case of its own.
        delete[] read->buffer;
    }

private:
    std::string& mOut;
};

} // namespace

std::string readText(const std::string& path)
{
    // Stays in place if the callback is never invoked, so a read that gets no answer can be told
    // from a missing file, which gives "(none)".
    std::string text = "(unanswered)";
    // The reader keeps a reference to a local string, so this relies on the read being finished
    // when the call returns.
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new TextReader(text)), PropertyList(),
                                            FileManager::EXACT_PATH);
    return text;
}

// Starts each test from an empty screen manager and dictionary, with a small content folder whose
// files hold the name of the place they came from. The text a test reads back therefore tells
// which source answered.
void LauncherTest::SetUp()
{
    QuietLogs::SetUp();
    Testing::resetScreenManager();
    fs::create_directories(mLibrary);
    // The same file in the folder and the archive, and one only in each.
    mRoot.write("Content/Zorrit/Textures/both.txt", "folder");
    mRoot.write("Content/Zorrit/Textures/folder-only.txt", "folder");
    // The archive's entries carry the "Zorrit/" folder in their names, so the same path reaches a
    // file in the folder or in the archive. The assertion stops the test early, since most checks
    // mean little without the archive.
    ASSERT_TRUE(Testing::writeZipFile(
        mRoot.file("Content/Zorrit/kestex.bin"),
        {{"Zorrit/Textures/both.txt", "archive"}, {"Zorrit/Textures/archive-only.txt", "archive"}}));
    // One tab-separated column per language, under a header row. The four words for HELLO differ,
    // so the text found shows which column was loaded.
    mRoot.write("Content/Script/Ondrel.txt", "TEXT_ID\tENGLISH\tFRENCH\tGERMAN\tJAPANESE\n"
                                             "HELLO\tHello\tBonjour\tHallo\tKonnichiwa\n");
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    TextManager::mDictionary.clear();
}

// These are globals shared by all tests in the program. The achievement callback and the sound
// switches are put back because the tests here change them.
void LauncherTest::TearDown()
{
    Testing::resetScreenManager();
    TextManager::mDictionary.clear();
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    AchievementManager::getInstancePtr()->mNotificationCallback = SharedPtr<Callback>();
    Zorrit::GameSettings::musicOn = true;
    Zorrit::GameSettings::soundOn = true;
    Zorrit::GameSettings::voiceOn = true;
    QuietLogs::TearDown();
}

// The last entry is the device's language list. It decides the language when none has been
// requested.
Ondrel::ZorritDemoSetup LauncherTest::setup() const
{
    return {mContent, std::string(), mLibrary, {"ja"}};
}

// Starts and stops the sibling game twice with one launcher and compares the global counts with
// those taken before. A part left behind by the first visit would show as a wrong count in the
// second.
TEST_F(LauncherTest, EachVisitInstallsItsPartsAndTwoHandOversLeaveNoneBehind)
{
    // The sibling overlay, made by the first start, stays for the run.
    Zorrit::NotificationSingleton::getInstancePtr();
    BroadcastManager* broadcasts = BroadcastManager::getInstancePtr();
    // Counted once the overlay exists. Taken earlier, the count would miss a receiver that stays
    // after the stop, and each comparison below would be off by one.
    const size_t receivers = broadcasts->getReceiverCount();
    const size_t loaders = ScreenManager::mLoaderFunctions.size();
    // Does nothing when invoked; the test compares its address to see whose callback is installed.
    const SharedPtr<Callback> hostToast(new Callback());
    AchievementManager::getInstancePtr()->mNotificationCallback = hostToast;

    ZorritDemoManager launcher("ondrel-Lite.db", setup());
    launcher.setDelegate(&mHost);
    // The stop runs inside the forwarder's own delivery: the forwarder has
    // stopped listening but lives on until that delivery returns.
    std::vector<std::string> duringUnload;
    // Notes what the launcher looks like at the moment the host takes over. That state is gone
    // once the broadcast returns, so it has to be caught from inside.
    mHost.onUnload = [&] {
        duringUnload.push_back(launcher.hasRetiredForwarder() ? "retired" : "deleted");
        duringUnload.push_back(launcher.messageForwarder() ? "forwarder" : "no forwarder");
    };

    for (int visit = 1; visit <= 2; ++visit)
    {
        SCOPED_TRACE(visit);
        launcher.setKestovarLanguage(GERMAN);
        launcher.loadZorritGame();
        EXPECT_NE(launcher.messageForwarder(), nullptr);
        EXPECT_TRUE(launcher.hasZipHandler());
        EXPECT_TRUE(launcher.hasScreenLoader());
        // The one extra receiver is the message forwarder, and the one extra loader is the one for
        // the sibling screens.
        EXPECT_EQ(broadcasts->getReceiverCount(), receivers + 1);
        EXPECT_EQ(ScreenManager::mLoaderFunctions.size(), loaders + 1);
        EXPECT_NE(AchievementManager::getInstancePtr()->mNotificationCallback.get(), hostToast.get());
        EXPECT_EQ(TextManager::mCurrentLanguage, GERMAN);
        EXPECT_EQ(TextManager::getString("HELLO"), "Hallo");
        // Every screen goes and the sibling main menu comes, told it is the
        // first load (an integer property).
        ASSERT_EQ(ScreenManager::mPrepList.size(), 2u);
        // The order matters: a menu pushed ahead of the forced pop would be removed together with
        // the old screens.
        EXPECT_EQ(ScreenManager::mPrepList[0].operation, SO_ForcedPop);
        EXPECT_EQ(ScreenManager::mPrepList[0].count, ScreenManager::ScreenOperationDetails::kAllScreens);
        EXPECT_EQ(ScreenManager::mPrepList[1].name, ZorritDemoManager::MAIN_MENU);
        const Property* firstLoad = ScreenManager::mPrepList[1].properties.getValueForKey("FirstLoad");
        ASSERT_NE(firstLoad, nullptr);
        EXPECT_EQ(firstLoad->asInt(), 1);
        EXPECT_EQ(readText("/Zorrit/Textures/archive-only.txt"), "archive");
        // No frame runs in this test, so the queue is emptied by hand. Otherwise the second visit
        // would find four operations instead of two.
        ScreenManager::mPrepList.clear();

        // The hand-over screen's message ends the visit.
        duringUnload.clear();
        // Broadcast rather than passed to the launcher directly, so that it travels through the
        // forwarder. Just on that path does the forwarder have to outlive its own removal.
        broadcasts->messageTx(Message(16, 605));
        EXPECT_EQ(mHost.unloads, visit);
        // Inside the unload the forwarder is already detached but not deleted, because its
        // messageRx is still on the call stack. Deleting it there would return into a destroyed
        // object.
        EXPECT_EQ(duringUnload, (std::vector<std::string>{"retired", "no forwarder"}));
        EXPECT_FALSE(launcher.hasRetiredForwarder()) << "deleted once its delivery returned";
        EXPECT_EQ(launcher.messageForwarder(), nullptr);
        EXPECT_FALSE(launcher.hasZipHandler());
        EXPECT_FALSE(launcher.hasScreenLoader());
        EXPECT_EQ(broadcasts->getReceiverCount(), receivers);
        EXPECT_EQ(ScreenManager::mLoaderFunctions.size(), loaders);
        EXPECT_EQ(AchievementManager::getInstancePtr()->mNotificationCallback.get(), hostToast.get())
            << "the main game's toast shows achievements again";
        // The archive went with its handler, so a file that exists nowhere else can no longer be
        // read.
        EXPECT_EQ(readText("/Zorrit/Textures/archive-only.txt"), "(none)");
    }
    // The stop does not clear this flag; it still holds after two visits.
    EXPECT_TRUE(launcher.demoDatabaseWasLoaded());
}

// The file present in both places must come from the folder, which lets a loose file override the
// archived one. A path is also tried without its leading slash, and one that neither place has.
TEST_F(LauncherTest, TheContentFolderIsAskedBeforeTheArchive)
{
    ZorritDemoManager launcher("ondrel-Lite.db", setup());
    launcher.loadZorritGame();
    const struct
    {
        const char* path;
        const char* text;
    } cases[] = {
        {"/Zorrit/Textures/both.txt", "folder"},          {"/Zorrit/Textures/folder-only.txt", "folder"},
        {"/Zorrit/Textures/archive-only.txt", "archive"}, {"Zorrit/Textures/archive-only.txt", "archive"},
        {"/Zorrit/Textures/missing.txt", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readText(c.path), c.text) << c.path;
    // Stops the game without a 605, so the handlers do not stay installed after the launcher is
    // gone.
    launcher.stopGame();
}

// A launcher built without a setup is disabled. Its start installs and queues nothing, and its
// stop does not tell the host to unload a game that never ran.
TEST_F(LauncherTest, ADisabledLauncherShowsNoSiblingScreen)
{
    ZorritDemoManager launcher;
    launcher.setDelegate(&mHost);
    launcher.loadZorritGame();
    EXPECT_FALSE(launcher.enabled());
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_FALSE(launcher.hasZipHandler());
    EXPECT_FALSE(launcher.hasScreenLoader());
    launcher.stopGame();
    EXPECT_EQ(mHost.unloads, 0);
}

// Suspends twice in a row over three stacks: the play screen 513, another screen, and none. One
// pause overlay is expected over the first and none over the others.
TEST_F(LauncherTest, SuspensionPausesOnlyThePlayScreenAndOnlyOnce)
{
    Testing::Journal journal;
    ScreenManager::addScreenLoader(SharedPtr<Callback>(new Testing::RecordingScreenLoader(journal, {513, 518, 520})),
                                   10);
    ZorritDemoManager launcher("ondrel-Lite.db", setup());
    const struct
    {
        unsigned int top; // 0: an empty stack
        size_t pauses;
    } cases[] = {{513, 1}, {518, 0}, {0, 0}};
    for (const auto& c : cases)
    {
        ScreenManager::popAllScreens();
        if (c.top != 0)
            ScreenManager::pushScreen(c.top);
        ScreenManager::commitScreenChanges();
        // Lets the pushed screen reach the stack and empties the queue, so what is found there
        // afterwards comes from suspended().
        ScreenManager::update(0.0f);
        launcher.suspended();
        launcher.suspended();
        size_t pauses = 0;
        // Looks at the queue and not the stack, because a push waits there until the next update.
        // The second suspend must notice the overlay that is still waiting.
        for (const auto& pending : ScreenManager::mPrepList)
            pauses += pending.operation == SO_Push && pending.name == ZorritDemoManager::PAUSE_OVERLAY ? 1 : 0;
        EXPECT_EQ(pauses, c.pauses) << c.top;
        // Carries out the pending push now, so it is not counted again in the next case.
        ScreenManager::update(0.0f);
    }
}

// Covers how a start picks its language and which tables it loads. The files below Library give
// the paths, and the texts come from the same paths below Zorrit/Script in the content folder.
TEST_F(LauncherTest, TheLanguageAndTextTablesOfAStart)
{
    // Downloaded scripts: every ".txt" below the folder, by its path there.
    mRoot.write("Library/Orvex/Content/Script/extra.txt", "x");
    // Its contents are just "x", so "Deep" can come from no other place than the content folder's
    // more/deep.txt. The nested folder shows that the search goes below the top level.
    mRoot.write("Library/Orvex/Content/Script/more/deep.txt", "x");
    mRoot.write("Library/Orvex/Content/Script/notes.md", "x");
    mRoot.write("Content/Zorrit/Script/extra.txt",
                "TEXT_ID\tENGLISH\tJAPANESE\tGERMAN\nEXTRA\tExtra\tEkusutora\tMehr\n");
    mRoot.write("Content/Zorrit/Script/more/deep.txt", "TEXT_ID\tENGLISH\tGERMAN\nDEEP\tDeep\tTief\n");
    // A valid table with the wrong extension, so it is the name and not the contents that keeps it
    // out.
    mRoot.write("Content/Zorrit/Script/notes.md", "TEXT_ID\tENGLISH\tGERMAN\nNOTES\tNotes\tNotizen\n");
    const struct
    {
        int requested;
        Language language;
        const char* hello;
    } cases[] = {
        {GERMAN, GERMAN, "Hallo"},
        // The device's language ("ja"), even though the sibling game does
        // not offer it.
        {-1, JAPANESE, "Konnichiwa"},
        // A language the sibling game does not offer.
        {JAPANESE, ENGLISH_NTSC, "Hello"},
    };
    for (const auto& c : cases)
    {
        ZorritDemoManager launcher("ondrel-Lite.db", setup());
        // The table holds an int so that -1 can stand for no request, which is not a named
        // language.
        launcher.setKestovarLanguage(static_cast<Language>(c.requested));
        launcher.loadZorritGame();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.language) << c.requested;
        EXPECT_EQ(TextManager::getString("HELLO"), c.hello) << c.requested;
        // Stays at one after each start, so a new start replaces the table of the previous
        // language and does not pile up another.
        EXPECT_EQ(TextManager::mDictionary.size(), 1u) << "one language's table";
        launcher.stopGame();
    }
    // The last case fell back to English and its texts remain after the stop, so these reads give
    // the English column.
    EXPECT_EQ(TextManager::getString("EXTRA"), "Extra");
    EXPECT_EQ(TextManager::getString("DEEP"), "Deep");
    // What a missing id returns is left open; it just must not be the text from the .md file.
    EXPECT_NE(TextManager::getString("NOTES"), "Notes");

    // A language changed inside the sibling game (569) brings its texts.
    ZorritDemoManager launcher("ondrel-Lite.db", setup());
    launcher.loadZorritGame();
    // Set directly, the way the sibling game changes it, so the dictionary still holds the old
    // texts until 569 asks for a reload.
    TextManager::mCurrentLanguage = GERMAN;
    EXPECT_TRUE(launcher.messageRx(Message(16, 569)));
    EXPECT_EQ(TextManager::getString("HELLO"), "Hallo");
    EXPECT_EQ(TextManager::getString("DEEP"), "Tief");
    launcher.stopGame();
}

// Runs the copying twice, once as part of a start and once outside one, since the report that the
// music is ready depends on that. The launcher is never fully started here.
TEST_F(LauncherTest, MusicTracksAreCountedThenCopiedBelowTheLibraryFolder)
{
    // No visit is under way and so no sibling file handler is installed. The default handler has
    // to find the /Zorrit/Audio paths itself.
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mContent, 1);
    mRoot.write("Content/Zorrit/Audio/menu.ogg", "menu-bytes");
    mRoot.write("Content/Zorrit/Audio/Worlds/amorine.ogg", "amorine-bytes");
    mRoot.write("Content/Zorrit/Other/stray.ogg", "stray");
    // Five tracks sit inside groups: menu, amorine, missing, stray and escape. The one directly
    // under Music is not counted. The groups span two Music elements, so the parser has to go on
    // after the first.
    mRoot.write("Content/Zorrit/Audio/music.xml",
                "<SoundList>\n"
                "  <Music><Group id=\"0\"><Track filename=\"/Zorrit/Audio/menu.ogg\"/></Group>\n"
                "         <Track filename=\"/Zorrit/Audio/ignored.ogg\"/></Music>\n"
                "  <Music><Group id=\"1\"><Track filename=\"/Zorrit/Audio/Worlds/amorine.ogg\"/>\n"
                "                        <Track filename=\"/Zorrit/Audio/missing.ogg\"/></Group>\n"
                "         <Group id=\"2\"><Track filename=\"/Zorrit/Other/stray.ogg\"/>\n"
                "                        <Track filename=\"/Zorrit/Audio/../../../escape.ogg\"/></Group></Music>\n"
                "  <Sounds/>\n"
                "</SoundList>\n");
    ZorritDemoManager launcher("ondrel-Lite.db", setup());
    // Puts the launcher in the state of a start, where the finished copies must not send 603.
    launcher.setDemoDatabaseWasLoaded(true);
    // The flags mean off, not on: the first silences music and the second silences sounds. With
    // true and false, music ends up off while sound and voice stay on.
    launcher.updateAudioPreferences(true, false);
    Recorder recorder;
    EXPECT_TRUE(launcher.messageRx([] {
        Message message(16, 601);
        message.mProperties.setValueForKey("SoundConfigPath", Property("/Zorrit/Audio/music.xml"));
        return message;
    }()));

    // Gives an empty string when the file does not exist, so a missing copy fails the comparison
    // rather than the read.
    auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The part of the path up to Audio is dropped, so /Zorrit/Audio/menu.ogg lands directly in the
    // Library folder and Worlds/amorine.ogg keeps its subfolder.
    EXPECT_EQ(bytes(mLibrary + "/menu.ogg"), "menu-bytes");
    EXPECT_EQ(bytes(mLibrary + "/Worlds/amorine.ogg"), "amorine-bytes") << "its folder is made";
    EXPECT_FALSE(fs::exists(mLibrary + "/missing.ogg"));
    EXPECT_FALSE(fs::exists(mLibrary + "/ignored.ogg")) << "a track outside a group";
    // A path that climbs out through ".." and one outside the Audio folder must not be copied,
    // wherever they would have landed.
    EXPECT_FALSE(fs::exists(mRoot.file("escape.ogg")));
    EXPECT_FALSE(fs::exists(mRoot.file("Library/Other/stray.ogg")));
    // Two tracks are copied and three are not, yet all five are taken off the count. If a skipped
    // track stayed on it, the count would never reach zero and 603 would never be sent.
    EXPECT_EQ(launcher.numFilesToBeExtractedFromZipArchive(), 0) << "five tracks counted, five done";
    EXPECT_TRUE(recorder.sent.empty()) << "no 603 inside a start";
    EXPECT_TRUE(launcher.hasSoundListParser());

    // The host's music is off, its sounds on.
    EXPECT_FALSE(Zorrit::GameSettings::musicOn);
    EXPECT_TRUE(Zorrit::GameSettings::soundOn);
    EXPECT_TRUE(Zorrit::GameSettings::voiceOn);
    EXPECT_EQ(SoundManager::getInstancePtr()->getMusicVolume(), 0.0f);

    // Outside a start, the last copy reports the music ready (603).
    launcher.setDemoDatabaseWasLoaded(false);
    // The flags are swapped: music comes back, and the second one turns off both sound and voice.
    launcher.updateAudioPreferences(false, true);
    // The same list is read again, and now the count reaching zero sends exactly one 603, not one
    // per track.
    launcher.initMusic("/Zorrit/Audio/music.xml");
    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(recorder.sent[0].id, 603);
    EXPECT_FALSE(Zorrit::GameSettings::soundOn);
    EXPECT_FALSE(Zorrit::GameSettings::voiceOn);
    // The test brought the sound manager into being by asking for its volume, so it takes it down
    // again before the next test.
    SoundManager::teardown();
}

} // namespace ZorritDemoTest
