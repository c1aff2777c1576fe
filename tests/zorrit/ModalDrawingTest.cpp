// The sibling game's dialogue and achievement toast drawn for real over a
// screen, on the shipped layouts and pictures, and read back.

#include "ZorritScreenFixture.h"

#include "Achievements/AchievementManager.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Math/CurveManager.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenManager.h"
#include "Screens/Screen_Dialogue.h"
#include "support/host/HeadlessGLTest.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

const Testing::Rgba kGreen{0, 160, 0, 255};

// A screen that only fills the frame with green, beneath everything.
class GreenScreen : public GameScreen
{
public:
    GreenScreen() : GameScreen(9000) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int layer) override
    {
        if (layer == 0)
        {
            glClearColor(0.0f, 160.0f / 255.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
};

// A rectangle of the screen, in points from the top left (the surface is
// the 320 x 480 points of the screen).
struct Box
{
    int x;
    int y;
    int width;
    int height;
};

class ModalDrawing : public ZorritTest::ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ScreenManager::mScreenStack.push_back(new GreenScreen());
    }

    Testing::PixelImage drawn(const Box& box)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ScreenManager::draw(DM_All);
        return Testing::readPixels(box.x, surfaceHeight() - box.y - box.height, box.width, box.height);
    }
    int notGreen(const Box& box)
    {
        const Testing::PixelImage image = drawn(box);
        return box.width * box.height - image.count(kGreen);
    }
};

TEST_F(ModalDrawing, ADialogueIsDrawnOverTheScreenAndGoneOnceAnswered)
{
    // The panel's middle, a button, the header line and a corner outside
    // the panel.
    const Box panel{100, 190, 120, 40};
    const Box button{70, 302, 50, 20};
    const Box header{40, 125, 240, 30};
    const Box corner{0, 0, 10, 10};
    frame();
    ASSERT_EQ(notGreen(panel), 0);
    ASSERT_EQ(notGreen(button), 0);

    PropertyList properties;
    properties.setValueForKey("DialogueType", Property(1));
    properties.setValueForKey("Header", Property("WWWW"));
    properties.setValueForKey("Body", Property("Every level starts again."));
    push(Zorrit::SID_Dialogue, properties);
    frame();
    ASSERT_NE(dynamic_cast<Zorrit::Screen_Dialogue*>(top()), nullptr);
    run(0.55f);

    EXPECT_EQ(notGreen(panel), panel.width * panel.height) << "the panel's picture covers its middle";
    EXPECT_GT(notGreen(button), button.width * button.height / 2) << "the yes button";
    // Outside the panel the screen under the question stays in view, dimmed.
    const Testing::PixelImage outside = drawn(corner);
    for (int y = 0; y < corner.height; ++y)
    {
        for (int x = 0; x < corner.width; ++x)
        {
            const Testing::Rgba pixel = outside.atFromTop(x, y);
            EXPECT_TRUE(pixel.g > 20 && pixel.g < kGreen.g && pixel.r < 20 && pixel.b < 20)
                << "the green screen, dimmed, outside the panel at " << x << "," << y << ": " << pixel;
        }
    }

    // The header's letters: the same frame with an empty header differs
    // only inside the header line.
    const Testing::PixelImage withText = drawn(header);
    labelOf(100)->setText("");
    const Testing::PixelImage without = drawn(header);
    EXPECT_GT(withText.countDiffering(without, 60), 100);

    tap(widgetOf(310));
    run(0.6f);
    EXPECT_EQ(top()->mName, 9000u);
    EXPECT_EQ(notGreen(panel), 0);
    EXPECT_EQ(notGreen(button), 0);
}

TEST_F(ModalDrawing, AnAchievementToastIsDrawnOverTheScreenWhileItShows)
{
    Zorrit::NotificationSingleton* overlay = Zorrit::NotificationSingleton::getInstancePtr();
    overlay->clearNotifications();
    overlay->setBusy(false);
    overlay->mBusyTimer = 1.0f;
    overlay->mBusyPos = overlay->mBusyHiddenPos;
    auto* toast = new Zorrit::Notification();
    toast->buildUI("/Zorrit/Data/Notifications/Standard_Notification_lite.xml");
    CurveManager::getManager()->getCurve(&toast->mEnterBehavior.scaleYCurve, "/Zorrit/Curves/ease_in_out.xml",
                                         SharedPtr<Callback>());
    toast->mEnterBehavior.baseScale = Vector2(1.0f, 1.0f);
    toast->mEnterBehavior.startColor = Color::White;
    toast->mEnterBehavior.endColor = Color::White;
    toast->mEnterBehavior.calcTransitionLength();
    ASSERT_TRUE(overlay->addNotification("standard", toast));
    ScreenManager::mPostUpdateCallback = SharedPtr<Callback>(
        new MemberCallback<Zorrit::NotificationSingleton>(overlay, &Zorrit::NotificationSingleton::update));
    ScreenManager::mPostDrawCallback = SharedPtr<Callback>(
        new MemberCallback<Zorrit::NotificationSingleton>(overlay, &Zorrit::NotificationSingleton::draw));

    // The toast's strip at the top, its middle, and the rest of the screen.
    const Box strip{40, 26, 240, 24};
    const Box below{0, 120, 320, 300};
    frame();
    ASSERT_EQ(notGreen(strip), 0);

    AchievementNotificationParameters params{"Ten drops saved", 1.0f};
    overlay->notifyAchievement(&params);
    // In, shown for a second, out.
    bool seen = false;
    for (int f = 0; f < 150 && !seen; ++f)
    {
        frame();
        seen = overlay->mCurrentNotification != nullptr && overlay->mCurrentNotification->getState() == 2;
    }
    ASSERT_TRUE(seen) << "the toast never showed";
    EXPECT_EQ(notGreen(strip), strip.width * strip.height) << "the toast covers its strip";
    EXPECT_EQ(notGreen(below), 0) << "and nothing else";
    const Testing::PixelImage withText = drawn(strip);
    overlay->mCurrentNotification->mTextLabel->setText("");
    EXPECT_GT(withText.countDiffering(drawn(strip), 60), 100) << "its text is drawn";

    run(3.0f);
    EXPECT_EQ(notGreen(strip), 0) << "gone once it has shown";
    overlay->clearNotifications();
    ScreenManager::mPostUpdateCallback = SharedPtr<Callback>();
    ScreenManager::mPostDrawCallback = SharedPtr<Callback>();
}

} // namespace
