// The sibling screen loader's table and the screen base's button sounds.

#include "Screens/ScreenLoader.h"
#include "Screens/ScreenIds.h"
#include "Screens/Screen_MenuBackground.h"

#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Screens/ScreenManager.h"
#include "support/engine/QuietLogs.h"
#include "support/engine/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestovar;

namespace ZorritLoaderTest
{
namespace
{

using ScreenLoaderTable = Testing::QuietLogs;

// What the loader answers for an id: "built", "known" (a row whose screen is
// not built yet: nothing, with a log line) or "none" (no row).
std::string answer(unsigned int id)
{
    Zorrit::ScreenLoader loader;
    ScreenLoadRequest request;
    request.name = id;
    // The bogus pointer shows whether the loader writes the field when it builds nothing. An id
    // without a screen has to come back as null; if the 0x1 stayed, the test below would take it
    // for a screen and read mName through it.
    request.screen = reinterpret_cast<GameScreen*>(0x1);
    loader.screenFromName(&request);
    // Takes ownership at once, so a built screen is deleted on either return path.
    std::unique_ptr<GameScreen> screen(request.screen);
    if (screen)
    {
        EXPECT_EQ(screen->mName, id);
        return "built";
    }
    return Zorrit::ScreenLoader::find(id) ? "known" : "none";
}

TEST_F(ScreenLoaderTable, EveryIdOfTheTable)
{
    const struct
    {
        unsigned int id;
        const char* expected;
    } cases[] = {
        {499, "none"},  {500, "built"}, {501, "built"}, {504, "built"}, {506, "built"}, {508, "built"},
        {512, "built"}, {513, "built"}, {514, "none"},  {515, "built"}, {516, "none"},  {517, "built"},
        {518, "built"}, {519, "built"}, {524, "built"}, {529, "none"},  {520, "built"}, {525, "built"},
        {530, "none"},  {531, "built"}, {532, "none"},  {533, "built"}, {534, "none"},  {1, "none"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(answer(c.id), c.expected) << c.id;
    }
    std::size_t count = 0;
    const Zorrit::ScreenLoader::Entry* entries = Zorrit::ScreenLoader::entries(count);
    // The ids 500 to 533 are 34 numbers. The cases above name five of them as gaps (514, 516, 529,
    // 530 and 532), which leaves 29, so a new row changes this count and perhaps a "none" case
    // too.
    EXPECT_EQ(count, 29u);
    for (std::size_t i = 0; i < count; ++i)
    {
        EXPECT_GE(entries[i].id, 500u);
        EXPECT_LE(entries[i].id, 533u);
        EXPECT_NE(entries[i].id, 532u);
    }
}

TEST_F(ScreenLoaderTable, EveryRowBuildsAScreenOfItsOwnId)
{
    // Every row, 500 included (the galleries' shared achievements screen),
    // builds its screen without a GL context or a layout.
    std::size_t count = 0;
    const Zorrit::ScreenLoader::Entry* entries = Zorrit::ScreenLoader::entries(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(answer(entries[i].id), "built") << entries[i].id << " " << entries[i].className;
    }
    // The loop above takes its ids from the table and cannot notice a row that has disappeared.
    // These ids are spelled out so that losing one of them fails.
    for (unsigned int id : {501u, 502u, 503u, 505u, 521u})
    {
        EXPECT_EQ(answer(id), "built") << id;
    }
}

TEST_F(ScreenLoaderTable, TheBackdropIsAMenuBackgroundAndProbesBuildNothing)
{
    Zorrit::ScreenLoader loader;
    ScreenLoadRequest request;
    request.name = Zorrit::SID_MenuBackground;
    loader.screenFromName(&request);
    std::unique_ptr<GameScreen> screen(request.screen);
    EXPECT_NE(dynamic_cast<Zorrit::Screen_MenuBackground*>(screen.get()), nullptr);

    // A probe asks only whether a screen could be built: the answer comes back in buildable and
    // screen stays null. 532 has no row, so it is the one id here that must answer false.
    for (unsigned int id : {519u, 513u, 533u, 532u})
    {
        ScreenLoadRequest probe;
        probe.name = id;
        probe.probe = true;
        loader.screenFromName(&probe);
        EXPECT_EQ(probe.screen, nullptr) << id;
        EXPECT_EQ(probe.buildable, id == 519u || id == 513u || id == 533u) << id;
    }
}

TEST(ScreenButtonSounds, PushButtonsSoundOnFingerDownAndRelease)
{
    Widget_PushButton normal(1, Vector2(), Vector2(10.0f, 10.0f), SharedPtr<Texture>(), false);
    // Differs from the first button, apart from its id, only in the last argument, and that alone
    // must silence both the press and the release.
    Widget_PushButton onPress(2, Vector2(), Vector2(10.0f, 10.0f), SharedPtr<Texture>(), true);
    Widget_PushButton disabled(3, Vector2(), Vector2(10.0f, 10.0f), SharedPtr<Texture>(), false);
    disabled.mEnabled = false;
    Widget_Label label(4, Vector2(), Vector2(10.0f, 10.0f));
    // A group of -1 means no sound. An enabled push button gives 140 on finger down and 141 when
    // the finger lifts or leaves; a disabled button, a label and a null widget give -1 even for
    // finger down.
    const struct
    {
        const Widget* widget;
        FocusEvent event;
        int group;
    } cases[] = {
        {&normal, FE_FINGER_DOWN, 140},   {&normal, FE_FINGER_LEFT, 141}, {&normal, FE_FINGER_UP, 141},
        {&normal, FE_FINGER_ENTERED, -1}, {&normal, FE_FINGER_MOVED, -1}, {&normal, FE_FINGER_STAYED, -1},
        {&normal, FE_FINGER_LOST, -1},    {&onPress, FE_FINGER_DOWN, -1}, {&onPress, FE_FINGER_UP, -1},
        {&disabled, FE_FINGER_DOWN, -1},  {&disabled, FE_FINGER_UP, -1},  {&label, FE_FINGER_DOWN, -1},
        {nullptr, FE_FINGER_DOWN, -1},
    };
    for (const auto& c : cases)
    {
        // The failure message guards against null itself, because the last case passes no widget.
        EXPECT_EQ(GameKit::buttonFocusSoundGroup(c.widget, c.event), c.group)
            << (c.widget ? c.widget->getName() : "null") << " event " << c.event;
    }
}

} // namespace
} // namespace ZorritLoaderTest
