/*
 * Sets up the engine's global state around each test that drives screens, and gives the tests
 * small verbs for time and input. SetUp fills singletons and statics that outlive a test (screen
 * coordinates, file handlers, fonts, texts, screen loaders), and TearDown empties the ones that
 * hold resources. A test pushes a screen, advances it with frame or run, and then reads the top
 * screen's widgets or the recorded messages. tap and backKey run the frames that take up their
 * input themselves, while push runs none.
 */
#pragma once

// A real GL context of 320 x 480 points (or another size), the shipped
// content folder, the main game's two fonts, a small English text table, the
// screen stack with the sibling game's screen loader, and a recorder of
// category-16 messages.

#include "ZorritFixture.h"

#include "Containers/MemberCallback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenLoader.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ZorritTest
{

using namespace Kestovar;

class ZorritScreens : public Kestovar::Testing::HeadlessGLTest
{
public:
    static constexpr float STEP = 1.0f / 60.0f;

protected:
    explicit ZorritScreens(int width = 320, int height = 480) : HeadlessGLTest(width, height) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so without this
        // check the GL calls below would run with no context.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        WidgetHelper::_clearPrototypes();
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mContent);
        FontManager* fonts = FontManager::getInstancePtr();
        fonts->mTextureFolder = "/Fonts/";
        fonts->addFont("normal", "/Fonts/Bleeker-42.fnt");
        fonts->addFont("outlined", "/Fonts/Bleeker-42-outline.fnt");
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        const std::string table =
            "TEXT_ID\tENGLISH\nOK\tOkay\nYES\tSure\nNO\tNope\nRATE_LATER\tLater\nSETTINGS\tSetup\n";
        TextManager::mLanguagesToLoad.clear();
        TextManager::parseScriptTable(table.data(), table.size());
        Testing::resetScreenManager();
        ScreenManager::mLayerCount = 2;
        // The callback holds the address of mLoader, so it may be called only while this fixture
        // lives. Keeping it in a member lets ZorritMenus::restart register it again after a reset.
        mLoaderCallback = SharedPtr<Callback>(
            new MemberCallback<Zorrit::ScreenLoader>(&mLoader, &Zorrit::ScreenLoader::screenFromName));
        ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
        mMessages = std::make_unique<ZorritTest::MessageRecorder>();
    }
    // Takes things down roughly in reverse: the screens go before the fonts and files they use,
    // and the base goes last because the GL resources need its context. mContent was registered by
    // address, so it must be unregistered before the fixture is destroyed.
    void TearDown() override
    {
        mMessages.reset();
        Testing::resetScreenManager();
        FontManager::getInstancePtr()->removeAllFonts();
        TextureManager::getManager()->memoryWarning(true);
        FileManager::getInstancePtr()->removeFileHandler(&mContent);
        HeadlessGLTest::TearDown();
    }

    void frame(float dt = STEP) { ScreenManager::update(dt); }
    void run(float seconds)
    {
        // Rounds up to whole frames. Taking off 1e-4 first keeps float noise from adding a frame:
        // 30.00001 gives 30 steps, while 0.51 s (30.6 frames) gives 31.
        const int steps = static_cast<int>(std::ceil(seconds / STEP - 1e-4f));
        for (int i = 0; i < steps; ++i)
        {
            frame();
        }
    }
    void push(unsigned int id, const PropertyList& properties)
    {
        ScreenManager::pushScreen(id, properties);
        ScreenManager::commitScreenChanges();
    }
    GameScreen* top() const { return ScreenManager::peekTop(); }
    Widget* widgetOf(int id) const { return top() == nullptr ? nullptr : top()->mWidgetManager->getWidget(id); }
    Widget_Label* labelOf(int id) const { return dynamic_cast<Widget_Label*>(widgetOf(id)); }
    bool shown(int id) const { return widgetOf(id) != nullptr && widgetOf(id)->mVisible; }
    void backKey()
    {
        ScreenManager::mBackKeyPressed = true;
        frame();
    }
    // Press and release each get a frame of their own, so the screen sees them one after the
    // other. Touches are fractions of the screen: at 320 x 480 a widget at (160, 120) is touched
    // at (0.5, 0.25). The point is read once, so the release lands there even if the widget moves.
    // A null widget ends only this function, not the calling test.
    void tap(const Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        const Vector2 centre = widget->getWorldPosition() / ScreenCoord::sScreenSize;
        ScreenManager::touchDown(0, centre);
        frame();
        ScreenManager::touchUp(0, centre);
        frame();
    }
    std::vector<int> sentIds() const
    {
        std::vector<int> ids;
        for (const auto& m : mMessages->sent)
        {
            ids.push_back(m.id);
        }
        return ids;
    }

    FileManager::FH_StandardFileSystem mContent;
    Zorrit::ScreenLoader mLoader;
    SharedPtr<Callback> mLoaderCallback;
    std::unique_ptr<ZorritTest::MessageRecorder> mMessages;
};

} // namespace ZorritTest
