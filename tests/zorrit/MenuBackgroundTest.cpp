// The menu backdrop: its scroll burst and a frame of it drawn for real.

#include "Screens/ScreenIds.h"
#include "Screens/ScreenLoader.h"
#include "Screens/Screen_MenuBackground.h"

#include "Containers/Callback.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Kestovar;
using Zorrit::Screen_MenuBackground;

namespace ZorritBackdropTest
{
namespace
{

// Checks the backdrop's scroll burst at three levels: the speed curve as a plain function, the
// state that animate and loadPropertyList leave on a screen without a layout, and the pixels of a
// backdrop that has loaded. A burst stays pending until the layout is there, which is why the
// first tests can inspect it without any graphics. The fixture further down sets up the GL
// surface, the content folder and the screen loader, and compares two pictures taken half a second
// apart.
TEST(MenuBackdropBurst, SpeedCurve)
{
    // The first column is the time left, so it runs downwards. With 0.375 of 0.5 left, a quarter
    // of the burst is over and the ease-in is halfway: cos(pi / 4), about 0.707. With 0.125 left
    // the ease-out mirrors it. The whole ease reaches the same 0.707 later, at 0.25 left, because
    // it slows down over the full duration.
    const struct
    {
        float timeLeft, duration;
        bool wholeEase;
        float speed;
    } cases[] = {
        // Half a second, easing in and out: still at the start, full speed in
        // the middle, still at the end.
        {0.5f, 0.5f, false, 0.0f},
        {0.375f, 0.5f, false, std::cos(0.25f * 3.14159265f)},
        {0.25f, 0.5f, false, 1.0f},
        {0.125f, 0.5f, false, std::sin(0.25f * 3.14159265f)},
        {0.0f, 0.5f, false, 0.0f},
        // Whole ease: full speed at once, slowing over the whole burst.
        {0.5f, 0.5f, true, 1.0f},
        {0.25f, 0.5f, true, std::sin(0.25f * 3.14159265f)},
        {0.0f, 0.5f, true, 0.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(Screen_MenuBackground::burstSpeed(c.timeLeft, c.duration, c.wholeEase), c.speed, 1e-5f)
            << c.timeLeft << " " << c.wholeEase;
    }
}

TEST(MenuBackdropBurst, AnimateNormalisesAndWaitsForTheLayout)
{
    Screen_MenuBackground backdrop;
    backdrop.animate(Vector2(0.0f, 3.0f), 0.5f, false);
    // The length of 3 is dropped, so a longer vector does not make a faster burst.
    EXPECT_EQ(backdrop.getDirection(), Vector2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(backdrop.getDuration(), 0.5f);
    // This backdrop has no layout, so the burst waits instead of running out unseen.
    EXPECT_TRUE(backdrop.isPending());
    // A direction too short to normalise is kept as it is.
    backdrop.animate(Vector2(1e-9f, 0.0f), 1.0f, true);
    EXPECT_EQ(backdrop.getDirection(), Vector2(1e-9f, 0.0f));
    // The second call replaces the first one's direction and ease even though the first was still
    // pending.
    EXPECT_TRUE(backdrop.isWholeEase());
}

TEST(MenuBackdropBurst, APushNeedsBothDirectionAndDuration)
{
    const struct
    {
        // One property without the other must leave nothing pending.
        bool direction, duration, starts;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases)
    {
        Screen_MenuBackground backdrop;
        PropertyList list;
        if (c.direction)
        {
            list.setValueForKey("AnimateDirection", Property(Vector2(0.0f, -1.0f)));
        }
        if (c.duration)
        {
            list.setValueForKey("AnimateDuration", Property(0.5f));
        }
        backdrop.loadPropertyList(list);
        EXPECT_EQ(backdrop.isPending(), c.starts) << c.direction << c.duration;
        if (c.starts)
        {
            // The properties do not mention the ease: a burst that comes with a push uses the
            // whole ease by itself.
            EXPECT_TRUE(backdrop.isWholeEase());
            EXPECT_EQ(backdrop.getDirection(), Vector2(0.0f, -1.0f));
        }
    }
}

// The shipped backdrop on a 320 x 480 surface.
class MenuBackdropFrame : public Testing::HeadlessGLTest
{
protected:
    MenuBackdropFrame() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp ends just that function, so without this check the
        // code below would go on without a working surface.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        WidgetHelper::_clearPrototypes();
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mContent);
        // The layer count and the loader are set after the reset, because a reset drops them.
        Testing::resetScreenManager();
        ScreenManager::mLayerCount = 2;
        mLoaderCallback = SharedPtr<Callback>(
            new MemberCallback<Zorrit::ScreenLoader>(&mLoader, &Zorrit::ScreenLoader::screenFromName));
        ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
    }
    void TearDown() override
    {
        // Screens are torn down while the loader, the content and the GL surface still exist. The
        // file manager holds a plain pointer to mContent, a member, so it has to be removed before
        // the fixture is destroyed. The surface goes last.
        Testing::resetScreenManager();
        TextureManager::getManager()->memoryWarning(true);
        FileManager::getInstancePtr()->removeFileHandler(&mContent);
        HeadlessGLTest::TearDown();
    }

    Testing::PixelImage drawn()
    {
        // Clears to opaque black, the colour the test counts to find pixels that the backdrop left
        // uncovered.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ScreenManager::draw(DM_All);
        return readSurface();
    }

    FileManager::FH_StandardFileSystem mContent;
    Zorrit::ScreenLoader mLoader;
    SharedPtr<Callback> mLoaderCallback;
};

TEST_F(MenuBackdropFrame, TheBackdropFillsTheScreenAndItsBandsScroll)
{
    PropertyList list;
    list.setValueForKey("AnimateDirection", Property(Vector2(0.0f, 1.0f)));
    list.setValueForKey("AnimateDuration", Property(0.5f));
    ScreenManager::pushScreen(Zorrit::SID_MenuBackground, list);
    // A push is queued, and the commit puts the screen on the stack.
    ScreenManager::commitScreenChanges();
    for (int i = 0; i < 5; ++i)
    {
        ScreenManager::update(1.0f / 60.0f);
    }
    auto* backdrop = dynamic_cast<Screen_MenuBackground*>(ScreenManager::peekTop());
    ASSERT_NE(backdrop, nullptr);
    // With an empty table the loop over the widgets would check nothing.
    ASSERT_FALSE(backdrop->getScrollTable().empty()) << "the layout did not load";
    EXPECT_FALSE(backdrop->isPending());

    int scrolled = 0;
    for (const auto& [widget, entry] : backdrop->getScrollTable())
    {
        const int id = widget->getWidgetNameAsInt();
        // The widget's number decides its kind: 10 to 19 scroll, and all others stand still.
        EXPECT_EQ(entry.kind, id >= 10 && id <= 19 ? Screen_MenuBackground::SCROLLED : Screen_MenuBackground::FIXED)
            << id;
        scrolled += entry.kind == Screen_MenuBackground::SCROLLED ? 1 : 0;
    }
    EXPECT_GE(scrolled, 2);

    const Testing::PixelImage first = drawn();
    // The backdrop covers the whole screen: no pixel is left at the clear
    // colour.
    EXPECT_EQ(first.count(Testing::Rgba{0, 0, 0, 255}), 0);
    // Half a second of the burst moves the tiled bands.
    for (int i = 0; i < 30; ++i)
    {
        ScreenManager::update(1.0f / 60.0f);
    }
    const Testing::PixelImage later = drawn();
    // At least 5 % of the picture has to change: 320 * 480 / 20 = 7680 pixels, each differing by
    // more than the tolerance of 30.
    EXPECT_GT(later.countDiffering(first, 30), 320 * 480 / 20);
}

} // namespace
} // namespace ZorritBackdropTest
