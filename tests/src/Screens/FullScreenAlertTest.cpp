// The full-screen alert: its two modes, pictures, the text size by language,
// and closing once without a message.

#include "support/game/GameScreenFixtures.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_FullScreenAlert.h"
#include "Text/TextManager.h"
#include "World/GameConstants.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Tests work on the alert as the top screen and find its parts by widget id: 0 the backdrop, 100
// the panel, 101 the title and 200 the close button. Each test calls open() with the properties it
// needs, then reads the widgets or steps frames until the alert has left the stack.
class FullScreenAlertTest : public GameScreenTest
{
protected:
    // Pushes the alert, applies the push with one frame and lets 0.55 s pass before handing it
    // over. A wrong top screen is reported but does not stop the test, and null is then returned.
    Screen_FullScreenAlert* open(const PropertyList& properties)
    {
        push(ST_FullScreenAlert, properties);
        frame();
        auto* screen = topAs<Screen_FullScreenAlert>();
        EXPECT_NE(screen, nullptr);
        run(0.55f);
        return screen;
    }

    // Asks the top screen, so it must not be called once the alert has closed and top() is null.
    Widget* widgetOf(int id) const { return top()->mWidgetManager->getWidget(id); }
    Widget_Label* panel() const { return dynamic_cast<Widget_Label*>(widgetOf(100)); }

    // The flag only marks the key as pressed; the frame after it lets the screens react.
    void backKey()
    {
        ScreenManager::mBackKeyPressed = true;
        frame();
    }

    // The scale at which one line of the "normal" font comes out DESIRED_TEXT_LINE_HEIGHT tall.
    // Tests compare against it instead of a fixed number, so a changed font does not break them.
    float baseScale() const
    {
        return OndrelConstants::DESIRED_TEXT_LINE_HEIGHT /
               FontManager::getInstancePtr()->getFont("normal")->getLineHeight();
    }
};

PropertyList text(const std::string& value)
{
    PropertyList properties;
    properties.setValueForKey("Text", Property(value));
    return properties;
}

TEST_F(FullScreenAlertTest, ShowsItsTextWrappedToThePanel)
{
    PropertyList properties = text("This pack opens on the first of May, come back then");
    // A decoy: the word appears nowhere in Text, so finding it in the panel would mean that Text1
    // had been shown too.
    properties.setValueForKey("Text1", Property("unused"));
    open(properties);
    ASSERT_NE(panel(), nullptr);
    EXPECT_NE(panel()->getText().find('\n'), std::string::npos) << "wrapped";
    EXPECT_EQ(panel()->getText().find("unused"), std::string::npos);
    EXPECT_EQ(widgetOf(101), nullptr) << "no title outside the full-screen mode";
    EXPECT_FLOAT_EQ(panel()->mTextScale, baseScale());
    // The room for text is the panel less its left and right padding. The wrapped text is measured
    // at the panel's own scale, so its widest line must fit in that room.
    const float width = panel()->getSize().x - (panel()->mPaddingLeft + panel()->mPaddingRight);
    const Vector2 measured = panel()->mFont->measureString(panel()->getText(), panel()->mTextScale);
    EXPECT_LE(measured.x, width);
}

TEST_F(FullScreenAlertTest, ChineseTextIsSmaller)
{
    // Set before the alert opens, since the panel's text scale is checked right after opening.
    TextManager::mCurrentLanguage = CHINESE_SIMPLIFIED;
    open(text("Soon"));
    EXPECT_FLOAT_EQ(panel()->mTextScale, 0.8f * baseScale());
}

TEST_F(FullScreenAlertTest, FullScreenPictureKeepsItsAspectAndCentres)
{
    PropertyList properties = text("Title");
    properties.setValueForKey("ImageFullScreen", Property(1));
    properties.setValueForKey("ImageAspectRatio", Property(0.75f));
    properties.setValueForKey("Image", Property("alert_panel.png"));
    properties.setValueForKey("BGImage", Property("picture_mega.png"));
    open(properties);
    // The panel is 1% taller than the screen, and its width follows from the aspect ratio: on a
    // screen 480 high that is 484.8 by 363.6.
    const float height = 1.01f * screenSize().y;
    EXPECT_NEAR(panel()->mBaseSize.y, height, 0.01f);
    EXPECT_NEAR(panel()->mBaseSize.x, 0.75f * height, 0.01f);
    EXPECT_NEAR(panel()->getWorldPosition().x, 0.5f * screenSize().x, 0.01f);
    EXPECT_NEAR(panel()->getWorldPosition().y, 0.5f * screenSize().y, 0.01f);
    // In this mode Text goes to the title, so the panel holds nothing but separators.
    EXPECT_EQ(panel()->getText(), "\n \n") << "empty paragraphs keep their separator";

    auto* title = dynamic_cast<Widget_Label*>(widgetOf(101));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Title");
    EXPECT_NEAR(title->getWorldPosition().y, 0.07f * screenSize().y, 0.01f);
    EXPECT_EQ(title->mFontName, "outlined");

    // Only the panel's picture is used when both are given.
    const SharedPtr<Texture> picture = TextureManager::getManager()->getTexture(
        "/Textures/alert_panel.png", SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
    // Comparing pointers relies on the texture manager handing out the same texture for the same
    // path.
    EXPECT_EQ(panel()->mBGTexture.get(), picture.get());
    auto* backdrop = dynamic_cast<Widget_Label*>(widgetOf(0));
    const SharedPtr<Texture> unused = TextureManager::getManager()->getTexture(
        "/Textures/picture_mega.png", SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
    EXPECT_NE(backdrop->mBGTexture.get(), unused.get());
}

TEST_F(FullScreenAlertTest, ClosesOnceAndSaysNothing)
{
    Screen_FullScreenAlert* screen = open(text("Soon"));
    backKey();
    EXPECT_TRUE(screen->isClosing());
    run(0.3f);
    const float timer = screen->getTimer();
    backKey();
    ASSERT_NE(widgetOf(200), nullptr);
    top()->touchDown(0, widgetOf(200)->getWorldPosition());
    frame();
    top()->touchUp(0, widgetOf(200)->getWorldPosition());
    frame();
    EXPECT_LT(screen->getTimer(), timer) << "neither press restarted the closing";
    run(0.3f);
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(mLog.entries.empty());
}

TEST_F(FullScreenAlertTest, TheCloseButtonClosesIt)
{
    open(text("Soon"));
    tap(widgetOf(200));
    run(0.6f);
    EXPECT_EQ(top(), nullptr);
}

TEST_F(FullScreenAlertTest, WithoutItsLayoutTheBackKeyStillClosesIt)
{
    Kestovar::Testing::MemoryFileHandler broken(5);
    // Must be in place before the alert opens, because the layout is read then. Without a usable
    // layout there is no panel to find, and the back key is the way out being tested.
    broken.setFile("/Data/SN_FullScreenAlert.xml", "not a layout");
    Screen_FullScreenAlert* screen = open(text("Soon"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(widgetOf(100), nullptr);
    backKey();
    run(0.6f);
    EXPECT_EQ(top(), nullptr);
}

} // namespace
