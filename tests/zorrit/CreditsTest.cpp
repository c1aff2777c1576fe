// The sibling credits on their shipped layout: the version line, the bands'
// sway and the back key.

#include "Screens/ZorritPlatformMessages.h"
#include "ZorritMenuFixture.h"

#include "Screens/Screen_Credits.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Messages/BroadcastManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::Screen_Credits;

namespace ZorritCreditsTest
{
namespace
{

using Credits = ZorritTest::ZorritMenus;

// Plays the platform's side of the exchange: the credits ask with a query message, and this
// broadcasts the answer with the text under "version". The tests read the label straight after the
// call, with no frame in between.
void sendVersion(const std::string& version)
{
    Message reply(16, Zorrit::MID_Version);
    reply.mProperties.setValueForKey("version", Property(version));
    BroadcastManager::getInstancePtr()->messageTx(reply);
}

TEST_F(Credits, TheVersionReplyFillsTheLineAsATemplate)
{
    // The first column is the layout's text, the second the reply, the third the label. In the
    // last row 300 nines are cut so that the whole line has 127 characters: 8 from "Version " and
    // 119 nines.
    const struct
    {
        const char* layoutText;
        std::string version;
        std::string shown;
    } cases[] = {
        {"Version %s", "1.4.2", "Version 1.4.2"},
        // Conversions in the reply are text, never formats.
        {"Version %s", "%n%s%x", "Version %n%s%x"},
        {"v%s (100%%)", "2", "v2 (100%)"},
        {"Version %s", std::string(300, '9'), "Version " + std::string(119, '9')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layoutText);
        // Drops the previous case's screen, so the next open loads the layout again with the new
        // text.
        restart();
        addTexts(std::string("VERSION_LINE\t") + c.layoutText + "\n");
        ASSERT_NE(open<Screen_Credits>(Zorrit::SID_Credits), nullptr);
        EXPECT_EQ(count(Zorrit::MID_QueryVersion), 1);
        sendVersion(c.version);
        ASSERT_NE(labelOf(Screen_Credits::W_VERSION), nullptr);
        EXPECT_EQ(labelOf(Screen_Credits::W_VERSION)->getText(), c.shown);
        EXPECT_LE(labelOf(Screen_Credits::W_VERSION)->getText().size(), Screen_Credits::MAX_VERSION_TEXT);
        // Without this the next case would count this case's version query as well as its own.
        mMessages->sent.clear();
    }
}

TEST_F(Credits, AReplyBeforeTheLayoutChangesNothing)
{
    // The screen is built but not opened, so it has no widgets when the reply goes out, and the
    // lookup afterwards must still find none.
    Screen_Credits credits;
    sendVersion("1.0");
    EXPECT_EQ(credits.getWidgetManager()->getWidget(Screen_Credits::W_VERSION), nullptr);
}

TEST_F(Credits, TheBandsStartOnTheNegativeSide)
{
    // The opening frame (1/60 s) enters the screen, loads its layout and
    // moves the bands once.
    auto* credits = open<Screen_Credits>(Zorrit::SID_Credits);
    ASSERT_NE(credits, nullptr);
    // The expected phase is -1 + 1/60 = -0.98333, one opening frame on from -1. Both bands
    // therefore sit at negative horizontal offsets.
    EXPECT_NEAR(credits->getPhase(), -0.98333f, 1e-4f);
    EXPECT_NEAR(labelOf(Screen_Credits::W_WAVE_A)->mBGTexRect.position.x, -0.0644f, 1e-4f);
    EXPECT_NEAR(labelOf(Screen_Credits::W_WAVE_B)->mBGTexRect.position.x, -0.1258f, 1e-4f);
    EXPECT_FLOAT_EQ(labelOf(Screen_Credits::W_WAVE_A)->mBGTexRect.position.y, 0.0f);
}

TEST_F(Credits, TheLinksGoThroughTheShellAndTheBackKeyActsOnce)
{
    // The settings backdrop is not built yet: a stand-in takes its place.
    Testing::Journal journal;
    // The loader writes to a journal local to this test, so its screens must be gone before the
    // journal is.
    SharedPtr<Callback> backdrop(new Testing::RecordingScreenLoader(journal, {Zorrit::SID_SettingsBackground}));
    ScreenManager::addScreenLoader(backdrop, Zorrit::ScreenLoader::ORDER_KEY + 1);
    open<Screen_Credits>(Zorrit::SID_Credits);
    const struct
    {
        int widget, link;
    } links[] = {{300, 4}, {301, 5}, {402, 6}};
    for (const auto& l : links)
    {
        // Clearing before each tap lets the size check below mean one message per link.
        mMessages->sent.clear();
        tap(widgetOf(l.widget));
        const auto sent = mMessages->withId(Zorrit::MID_OpenURL);
        ASSERT_EQ(sent.size(), 1u) << l.widget;
        EXPECT_EQ(sent[0].properties["URLName"].asInt(), l.link);
    }
    // Two presses with no frame between them: the second arrives while the first one's change of
    // screen is still pending. Had both acted, the stack would not end at two screens.
    backKey();
    backKey();
    run(1.5f);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, Zorrit::SID_Settings);
    EXPECT_EQ(ScreenManager::mScreenStack.size(), 2u) << "the settings page over its backdrop, once";
    // The stand-in writes to the journal when it goes.
    restart();
}

} // namespace
} // namespace ZorritCreditsTest
