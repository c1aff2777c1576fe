/*
 * Sets up game screens on a headless GL surface, drives them with frames and touches, and lets
 * tests observe the messages and button sounds that follow. The fixture works on global managers,
 * so SetUp puts them into a known state and TearDown takes its own objects out again. A test
 * typically pushes a screen, steps frames, sends touches in screen coordinates and then looks at a
 * log or at the mixed audio.
 */
#include "GameScreenFixtures.h"

#include "Containers/MemberCallback.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Messages/BroadcastManager.h"
#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/AudioFixtures.h"

#include <GLES/gl.h>

#include <cmath>

using namespace Kestovar;

namespace Kestovar::Testing
{

MessageLog::MessageLog() : MessageReceiver(Ondrel::PLATFORM_MESSAGE_CATEGORY) {}

bool MessageLog::messageRx(const Message& message)
{
    // Stored before respond runs, so a responder that looks at the log already finds the current
    // message in it. With no responder the answer is false.
    entries.push_back({message.getId(), message.mProperties});
    return respond ? respond(message) : false;
}

std::vector<int> MessageLog::ids() const
{
    std::vector<int> out;
    for (const Entry& entry : entries)
    {
        out.push_back(entry.id);
    }
    return out;
}

int MessageLog::count(int id) const
{
    int n = 0;
    for (const Entry& entry : entries)
    {
        n += entry.id == id ? 1 : 0;
    }
    return n;
}

// Searches from the back, so the newest match wins. A missing id fails the test but does not stop
// it, so callers must still handle null. The result points into the log; use it before the log
// changes.
const MessageLog::Entry* MessageLog::last(int id) const
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        if (it->id == id)
        {
            return &*it;
        }
    }
    ADD_FAILURE() << "no message " << id;
    return nullptr;
}

// The old level is saved in the initializer, before the body overwrites it, so nested scopes
// unwind correctly.
ScopedQuietLogs::ScopedQuietLogs() : mSaved(Logger::mMinimalSeverityToLog)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal;
}

ScopedQuietLogs::~ScopedQuietLogs()
{
    Logger::mMinimalSeverityToLog = mSaved;
}

void broadcast(int id, const PropertyList& properties)
{
    Message message(Ondrel::PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

GameScreenTest::GameScreenTest(int width, int height) : HeadlessGLTest(width, height) {}

void GameScreenTest::SetUp()
{
    HeadlessGLTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before anything relies on the GL context.
    if (HasFatalFailure())
    {
        return;
    }
    // A fresh context: the state cache and everything holding textures of
    // the previous one start again.
    GraphicsGL::resetState();
    WidgetHelper::_clearPrototypes();
    ScreenCoord::setScreen(Vector2(static_cast<float>(surfaceWidth()), static_cast<float>(surfaceHeight())),
                           Vector2(0.0f, 0.0f));
    mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
    // Registered before the texture settings and fonts are loaded, since those are named by paths
    // inside the content folder.
    FileManager::getInstancePtr()->addFileHandler(40, &mContent);
    TextureManager::getManager()->loadTextureSettings("/Data/textureSettings.xml");
    FontManager* fonts = FontManager::getInstancePtr();
    fonts->mTextureFolder = "/Fonts/";
    fonts->addFont("normal", "/Fonts/Bleeker-42.fnt");
    fonts->addFont("outlined", "/Fonts/Bleeker-42-outline.fnt");
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    Ondrel::GameSettings::currentStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
    Ondrel::GameSettings::currentLevelIsMyst = false;
    Ondrel::GameSettings::mAllowNotifications = true;

    Testing::resetScreenManager();
    ScreenManager::mLayerCount = 2;
    // The callback holds the address of mLoader, a part of this fixture, so it must not be called
    // once the fixture is gone.
    mLoaderCallback =
        SharedPtr<Callback>(new MemberCallback<Ondrel::ScreenLoader>(&mLoader, &Ondrel::ScreenLoader::screenFromName));
    ScreenManager::addScreenLoader(mLoaderCallback, Ondrel::ScreenLoader::ORDER_KEY);
}

void GameScreenTest::TearDown()
{
    Testing::resetScreenManager();
    FontManager::getInstancePtr()->removeAllFonts();
    TextureManager::getManager()->memoryWarning(true);
    // The manager was given the address of mContent, so it has to let go of it before the fixture
    // is destroyed. The base TearDown comes last, as the base SetUp came first.
    FileManager::getInstancePtr()->removeFileHandler(&mContent);
    HeadlessGLTest::TearDown();
}

void GameScreenTest::clearScreens()
{
    ScreenManager::reset();
    // Set again after the reset, so the count is 2 whatever the reset leaves.
    ScreenManager::mLayerCount = 2;
}

void GameScreenTest::frame(float dt)
{
    ScreenManager::update(dt);
}

void GameScreenTest::run(float seconds)
{
    // Rounds up to whole steps, so 2.5 steps' worth of time runs 3 frames. The small subtraction
    // absorbs float error: a quotient of 60.00001 gives 60 frames, not 61. Zero seconds runs none.
    const int steps = static_cast<int>(std::ceil(seconds / STEP - 1e-4f));
    for (int i = 0; i < steps; ++i)
    {
        frame(STEP);
    }
}

void GameScreenTest::drawFrame()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ScreenManager::draw(DM_All);
}

void GameScreenTest::push(unsigned int id, const PropertyList& properties)
{
    ScreenManager::pushScreen(id, properties);
    // Committed at once, so a test need not run a frame first for the push to be carried out.
    ScreenManager::commitScreenChanges();
}

Vector2 GameScreenTest::screenSize() const
{
    return ScreenCoord::sScreenSize;
}

void GameScreenTest::touchDown(Vector2 point, int finger)
{
    // ScreenManager is given fractions of the screen: x 120 on a screen 480 wide is passed as
    // 0.25.
    ScreenManager::touchDown(finger, point / screenSize());
}

void GameScreenTest::touchMove(Vector2 point, Vector2 from, int finger)
{
    ScreenManager::touchMoved(finger, point / screenSize(), from / screenSize());
}

void GameScreenTest::touchUp(Vector2 point, int finger)
{
    ScreenManager::touchUp(finger, point / screenSize());
}

void GameScreenTest::tap(const Widget* widget, int finger)
{
    // A null widget fails the test and ends only this tap; the caller goes on.
    ASSERT_NE(widget, nullptr);
    // Read once, before the press, so the release lands on the same point even if the press moves
    // or destroys the widget. The frame between the two lets the press be handled first.
    const Vector2 centre = widget->getWorldPosition();
    touchDown(centre, finger);
    frame();
    touchUp(centre, finger);
    frame();
}

namespace
{
constexpr int kRate = 16000;
constexpr float kPressedLevel = 0.25f;
// A quarter of the pressed level, so up to three releases can be told apart from one more press
// when levels add up.
constexpr float kReleasedLevel = 0.0625f;
constexpr int kFrames = 100;

std::string levelWav(float level)
{
    const auto bytes = Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 1, kFrames, 0.0f, level));
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

ButtonSounds::ButtonSounds()
{
    // Drops any earlier sound manager, so that init below starts from this list. The files are put
    // in place before init is given their path.
    SoundManager::teardown();
    mFiles.setFile("/Audio/sounds.xml", "<SoundList><Group id=\"140\"><Sound filename=\"/Audio/p.wav\"/></Group>"
                                        "<Group id=\"141\"><Sound filename=\"/Audio/r.wav\"/></Group></SoundList>");
    mFiles.setFile("/Audio/p.wav", levelWav(kPressedLevel));
    mFiles.setFile("/Audio/r.wav", levelWav(kReleasedLevel));
    SoundManager::getInstancePtr()->init("/Audio/sounds.xml", kRate);
}

ButtonSounds::~ButtonSounds()
{
    // Runs while mFiles still exists, as members are destroyed only after this body.
    SoundManager::teardown();
}

ButtonSounds::Heard ButtonSounds::heard()
{
    // Two channels of 200 frames, twice the length of a 100-frame tone, so a sound started before
    // this call has room to end within it and not be counted again.
    std::vector<float> stereo(2 * 2 * kFrames);
    SoundManager::getInstancePtr()->getAudioSystem()->pull(stereo.data(), 2 * kFrames);
    const float level = stereo[0];
    Heard out;
    // Splits the summed level of the first sample into two counts. One press and two releases give
    // 0.375: 0.385 / 0.25 rounds down to 1, and the remaining 0.125 / 0.0625 is 2. The added 0.01
    // keeps a level just short of a multiple, such as 0.499, from losing a press. Four releases
    // would read as one press.
    out.pressed = static_cast<int>(std::floor((level + 0.01f) / kPressedLevel));
    out.released = static_cast<int>(std::lround((level - out.pressed * kPressedLevel) / kReleasedLevel));
    return out;
}

} // namespace Kestovar::Testing
