#include "MenuTestSupport.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"
#include "support/engine/CommitRecorders.h"
#include "support/engine/SqlFiles.h"
#include "support/host/AudioFixtures.h"
#include "support/host/PngWriter.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace Kestovar;

namespace Kestovar::Testing
{

// Works on a copy, so neither the game nor exec() can alter the shipped file. A failed open
// throws, as no menu test can go on without the database.
ShippedDatabaseCopy::ShippedDatabaseCopy() : mPath(mLibrary.file("ondrel-Lite.db"))
{
    std::filesystem::copy_file(shippedPath(), mPath);
    if (!DatabaseManager::openDatabase(mPath, Ondrel::PlayerDatabase::KEY))
    {
        throw std::runtime_error("cannot open " + mPath);
    }
}

// Closes the connection while the file still exists: the folder member is destroyed after this
// body.
ShippedDatabaseCopy::~ShippedDatabaseCopy()
{
    DatabaseManager::closeDatabase(Ondrel::PlayerDatabase::KEY);
}

std::string ShippedDatabaseCopy::shippedPath()
{
    return ONDREL_SHIPPED_DB;
}

void ShippedDatabaseCopy::exec(const std::string& sql) const
{
    runSql(mPath, sql);
}

std::vector<std::string> ShippedDatabaseCopy::rows(const std::string& file, const std::string& sql)
{
    return queryRows(file, sql);
}

// The first row, or an empty string when there is none, so a missing row and an empty value look
// the same to a test.
std::string ShippedDatabaseCopy::scalar(const std::string& sql) const
{
    const auto found = rows(sql);
    return found.empty() ? "" : found.front();
}

StandInPlayScreen::StandInPlayScreen(PlayScreenCalls& calls) : OndrelScreen(Ondrel::ST_WaterTest), mCalls(calls) {}

// Answers a load request by filling in its screen. A request that already has one is left alone,
// so the first loader to answer wins.
void StandInLoader::invoke(void* data)
{
    auto* request = static_cast<ScreenLoadRequest*>(data);
    if (request == nullptr || request->screen != nullptr)
    {
        return;
    }
    if (request->name == Ondrel::ST_WaterTest)
    {
        request->screen = new StandInPlayScreen(mCalls);
        return;
    }
    // Leaves other screens unanswered, so the game's own loader gets its turn at them.
    if (mOnlyPlayScreen)
    {
        return;
    }
    request->screen = new Testing::RecordingScreen(request->name, mJournal);
}

namespace
{

// At this rate an effect of kFrames lasts 6.25 ms. A unit of 1/16 is exact in floating point, and
// the three effects together reach 7/16, well below full scale.
constexpr int kRate = 16000;
constexpr int kFrames = 100;
// The unit of the levels: a level of n units is heard as n.
constexpr float kUnit = 1.0f / 16.0f;

// A tone of frequency zero, that is a constant level, so that one sample is enough to measure it.
std::string levelWav(float level, int frames = kFrames)
{
    const auto bytes = Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 1, frames, 0.0f, level));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

MenuSounds::MenuSounds()
{
    // Discards any earlier manager, so the next getInstancePtr() starts afresh with the silent
    // output, which the mSilent member has already selected. The files and their handler must then
    // be in place before init() reads the list.
    SoundManager::teardown();
    mFolder.write("Audio/sounds.xml",
                  "<SoundList>"
                  "<Group id=\"10\"><Sound filename=\"/Audio/tap.wav\"/></Group>"
                  "<Group id=\"11\"><Sound filename=\"/Audio/error.wav\"/><Sound filename=\"/Audio/wrong.wav\"/>"
                  "</Group>"
                  "<Music><Group id=\"0\"><Track filename=\"/Audio/quiet.wav\"/></Group>"
                  "<Group id=\"1\"><Track filename=\"/Audio/quiet.wav\"/></Group></Music>"
                  "</SoundList>");
    mFolder.write("Audio/tap.wav", levelWav(4 * kUnit));
    mFolder.write("Audio/error.wav", levelWav(2 * kUnit));
    mFolder.write("Audio/wrong.wav", levelWav(1 * kUnit));
    mFolder.write("Audio/quiet.wav", levelWav(0.0f, 4000));
    mFiles.addBasePath(mFolder.path(), 0);
    FileManager::getInstancePtr()->addFileHandler(5, &mFiles);
    SoundManager::getInstancePtr()->init("/Audio/sounds.xml", kRate);
    // Full volume keeps the units intact; a lower one would scale what heard() reads.
    SoundManager::getInstancePtr()->setSoundVolume(1.0f);
    SoundManager::getInstancePtr()->setMusicVolume(1.0f);
}

MenuSounds::~MenuSounds()
{
    // The manager goes first because it streams music through mFiles, and the handler is
    // unregistered before that member is destroyed.
    SoundManager::teardown();
    FileManager::getInstancePtr()->removeFileHandler(&mFiles);
}

int MenuSounds::heard()
{
    // Room for 200 stereo frames, twice the length of an effect, so everything started has ended
    // by the next call. The first sample holds the sum: a tap with error.wav gives 6/16, read as
    // 6. The silent music adds nothing.
    std::vector<float> stereo(2 * 2 * kFrames);
    SoundManager::getInstancePtr()->getAudioSystem()->pull(stereo.data(), 2 * kFrames);
    return static_cast<int>(std::lround(stereo[0] / kUnit));
}

void dumpIfAsked(const Testing::PixelImage& image, const std::string& name)
{
    const char* folder = std::getenv("DUMP_DIR");
    if (folder == nullptr)
    {
        return;
    }
    std::vector<uint8_t> rows;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const Testing::Rgba p = image.atFromTop(x, y);
            rows.insert(rows.end(), {p.r, p.g, p.b, 255});
        }
    }
    // The folder must already exist; the stream does not create it and fails without a word.
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
        << Testing::encodePNG(rows, image.width(), image.height());
}

void MenuTest::SetUp()
{
    GameScreenTest::SetUp();
    // A fatal assertion in the base only leaves the base's own function, so it has to be checked
    // here before building on a half-made fixture.
    if (HasFatalFailure())
    {
        return;
    }
    using Ondrel::GameSettings;
    GameSettings::currentLevelPackName.clear();
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelName.clear();
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelIsBonus = false;
    GameSettings::currentLevelIsSecret = false;
    GameSettings::currentLevelChallengeID = -1;
    GameSettings::mLevelList.clear();
    GameSettings::musicOn = true;
    GameSettings::soundOn = true;
    GameSettings::systemLanguage = ENGLISH_NTSC;
    TextManager::mDictionary.clear();
    TextManager::mTableLanguages.clear();
    TextManager::mFallbackLanguage = Kestovar::UNKNOWN_LANGUAGE;
    PlatformManager::getInstancePtr()->setMemoryTier(PlatformManager::Memory128);
    mDb = std::make_unique<ShippedDatabaseCopy>();
    mSounds = std::make_unique<MenuSounds>();
    mPlayStandIn = SharedPtr<Callback>(new StandInLoader(mPlayCalls, true));
    // The lower key is asked first: this loader takes the play screen before the game's loader
    // can, and the one at +10 picks up what the game left unanswered.
    ScreenManager::addScreenLoader(mPlayStandIn, Ondrel::ScreenLoader::ORDER_KEY - 10);
    mStandIns = SharedPtr<Callback>(new StandInLoader(mPlayCalls, false));
    ScreenManager::addScreenLoader(mStandIns, Ondrel::ScreenLoader::ORDER_KEY + 10);
}

void MenuTest::TearDown()
{
    // Screens go first, while the sound manager, the database and mPlayCalls they may use still
    // exist.
    clearScreens();
    mSounds.reset();
    mDb.reset();
    TextManager::mDictionary.clear();
    TextManager::mTableLanguages.clear();
    TextManager::mFallbackLanguage = Kestovar::UNKNOWN_LANGUAGE;
    GameScreenTest::TearDown();
}

std::vector<std::string> MenuTest::queueSummary()
{
    // Needs the full qualification: the member hides the free function of the same name, and a
    // plain call would recurse.
    return Kestovar::Testing::queueSummary();
}

void MenuTest::open(unsigned int id, const PropertyList& properties)
{
    push(id, properties);
    frame();
}

// Null when the stack is empty, when the top screen has no widgets or when the id is unknown.
// shown() turns each of these into false.
Widget* MenuTest::widgetOf(int id) const
{
    return top() != nullptr && top()->mWidgetManager != nullptr ? top()->mWidgetManager->getWidget(id) : nullptr;
}

bool MenuTest::shown(int id) const
{
    const Widget* w = widgetOf(id);
    return w != nullptr && w->mVisible;
}

void MenuTest::loadTexts(const std::string& rows)
{
    Kestovar::Testing::loadTextTable(rows);
}

void MenuTest::backKey()
{
    ScreenManager::mBackKeyPressed = true;
    frame();
}

// Compares two drawings, with and without the actor, so the background cancels out. The actor is
// not moved back.
CharacterPixels MenuTest::characterPixels(SkeletonActor* actor, const std::string& dumpName)
{
    drawFrame();
    const PixelImage with = readSurface();
    dumpIfAsked(with, dumpName);
    actor->setPosition(Vector2(-100000.0f, -100000.0f));
    drawFrame();
    const PixelImage without = readSurface();
    CharacterPixels found;
    for (int y = 0; y < surfaceHeight(); ++y)
    {
        for (int x = 0; x < surfaceWidth(); ++x)
        {
            const Rgba a = with.atFromTop(x, y);
            const Rgba b = without.atFromTop(x, y);
            // Ignores small differences: channel changes of 10, 20 and 20 add up to 50 and are
            // skipped, while 30, 20 and 15 make 65 and count.
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 60)
            {
                continue;
            }
            ++found.changed;
            // Blue must clearly lead for skin, as in (40, 120, 200); cloth needs red over green
            // over blue by more than 40 each, as in (220, 130, 50). Other changed pixels count
            // only in the total.
            if (a.b > a.r + 80 && a.b > a.g + 20)
            {
                ++found.skin;
                found.skinY += y;
            }
            else if (a.r > a.g + 40 && a.g > a.b + 40)
            {
                ++found.cloth;
                found.clothY += y;
            }
        }
    }
    // Turns the sums of rows into means; with no such pixels the height stays 0 instead of
    // dividing by zero.
    if (found.skin > 0)
    {
        found.skinY /= found.skin;
    }
    if (found.cloth > 0)
    {
        found.clothY /= found.cloth;
    }
    return found;
}

} // namespace Kestovar::Testing
