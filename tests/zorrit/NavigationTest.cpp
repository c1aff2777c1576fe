// The sibling game's screen moves as a table: (stack before, call) ->
// (queued operations, transitions, duration, properties).

#include "ZorritFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_MenuBackground.h"

#include "Screens/Transition.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Kestovar;
using Zorrit::ScreenSettings;

namespace ZorritNavigationTest
{
namespace
{

using Navigation = ZorritTest::ZorritProgressTest;

// Runs the screen moves of ScreenSettings from a known stack and compares what they leave in
// ScreenManager. The table test walks a list of Move rows: it builds the stack, makes the call,
// compares the queued operations, the transitions and the duration, then hands the properties to
// the row's own check. Three smaller tests cover the scroll of the backdrop, a screen that cannot
// be built and the type key of a bonus level. The queue, the stack and the GameSettings values are
// static, so rows share them and the table loop has to clear up before the next row.
struct Move
{
    // More than a label: the loop searches it for "598" to decide whether that message is
    // expected. Those digits in the name of another row would make it expect the message too.
    const char* name;
    // Screen ids from the bottom to the top: {519, 531} has 519 at index 0 and 531 on top.
    std::vector<unsigned int> before;
    std::function<void()> call;
    // Operations in the order they are queued. An empty list demands that the call queued nothing.
    std::vector<std::string> queued;
    // Names of the transitions in order. An empty list demands that none was started.
    std::vector<unsigned int> transitions;
    // Compared with the first transition only, and only if there is one. Rows without a transition
    // write 0.0f here as a filler.
    float duration;
    // Checks of the properties: (pushed screen or 0 for the transition,
    // key, expected vector or text).
    std::function<void(const PropertyList* pushed, const PropertyList& transition)> check;
};

// A null list or a missing key gives (99, 99), a vector that no row expects. The comparison then
// fails with a readable value instead of crashing or passing as a zero vector.
Vector2 vectorOf(const PropertyList* list, const std::string& key)
{
    const Property* value = list ? list->getValueForKey(key) : nullptr;
    return value ? value->asVector2() : Vector2(99.0f, 99.0f);
}

TEST_F(Navigation, MovesBetweenScreens)
{
    // The rows with a caption expect this text, "Loading...", in the font text of the transition.
    loadTexts("LOADING\tLoading...\n");
    // The cut-scene screen looks for its show as it is built and leaves
    // without one: a stand-in keeps its place on the stack.
    SharedPtr<Callback> cutScene(new Testing::RecordingScreenLoader(mJournal, {Zorrit::SID_PuppetShow}));
    ScreenManager::addScreenLoader(cutScene, Zorrit::ScreenLoader::ORDER_KEY - 1);
    // Two rows capture this list by reference, so it has to outlive the loop that makes their
    // calls.
    PropertyList play;
    play.setValueForKey("Level", Property("/L/a1.png"));
    const std::vector<Move> moves = {
        {"forward to the level select over the backdrop",
         {519, 531},
         [] { ScreenSettings::goLevelSelect(true); },
         {"pop", "push 517"},
         {5},
         1.0f,
         [](const PropertyList* pushed, const PropertyList& transition) {
             // The pushed screen and the transition carry opposite vectors: (0, 1) here against
             // (0, -1) for the slide. Going back negates both.
             EXPECT_EQ(vectorOf(pushed, "AnimateDirection"), Vector2(0.0f, 1.0f));
             EXPECT_FLOAT_EQ((*pushed)["AnimateDuration"].asFloat(), 0.5f);
             EXPECT_EQ(vectorOf(&transition, Transition::tk_slideDirection), Vector2(0.0f, -1.0f));
             // The backdrop is on the stack already, so the key is absent. The row that has to
             // push the backdrop first finds it present with the value 0.
             EXPECT_EQ(transition.getValueForKey(Transition::tk_widgetSlideIn), nullptr);
             PropertyList t = transition;
             EXPECT_EQ(t[Transition::tk_numScreensInStack].asInt(), 1);
             EXPECT_FLOAT_EQ(t[Transition::tk_fontScale].asFloat(), 1.0f);
             EXPECT_EQ(t[Transition::tk_fontText].asString(), "Loading...");
         }},
        {"back to the world select",
         {519, 517},
         [] { ScreenSettings::goChapterSelect(false, PropertyList()); },
         {"pop", "push 531"},
         {5},
         1.0f,
         [](const PropertyList* pushed, const PropertyList& transition) {
             EXPECT_EQ(vectorOf(pushed, "AnimateDirection"), Vector2(0.0f, -1.0f));
             EXPECT_EQ(vectorOf(&transition, Transition::tk_slideDirection), Vector2(0.0f, 1.0f));
         }},
        {"without the backdrop it is pushed first",
         {513},
         [] { ScreenSettings::goLevelSelect(true); },
         {"pop", "push 519", "push 517"},
         {1, 5},
         1.0f,
         [](const PropertyList* pushed, const PropertyList& transition) {
             // Two screens are queued here, and the properties are those of the last one, 517, not
             // of the backdrop 519.
             EXPECT_EQ(vectorOf(pushed, "AnimateDirection"), Vector2(0.0f, 1.0f));
             PropertyList t = transition;
             // The check gets the properties of the first transition, so this key belongs to
             // transition 1 and not to the slide 5 that follows.
             EXPECT_EQ(t[Transition::tk_widgetSlideIn].asInt(), 0);
         }},
        {"the screen on top again fades under the caption",
         {519, 517},
         [] { ScreenSettings::goLevelSelect(true); },
         {"pop", "push 517"},
         {1},
         0.5f,
         [](const PropertyList*, const PropertyList& transition) {
             PropertyList t = transition;
             // The target is already on top, so it is popped and pushed anew under a single
             // transition of 0.5 s, with no slide 5.
             EXPECT_EQ(t[Transition::tk_fontText].asString(), "Loading...");
             EXPECT_EQ(t[Transition::tk_fontName].asString(), "outlined");
             EXPECT_EQ(t[Transition::tk_pauseLength].asInt(), 0);
         }},
        {"into play from the menus slides out",
         {519, 517},
         [&play] { ScreenSettings::goGame(play); },
         {"pop", "pop", "push 513"},
         {1, 5},
         1.0f,
         [](const PropertyList*, const PropertyList& transition) {
             PropertyList t = transition;
             // Both menu screens are popped before 513 is pushed, and the slide runs in the same
             // direction as a forward move between menus.
             EXPECT_EQ(vectorOf(&transition, Transition::tk_slideDirection), Vector2(0.0f, -1.0f));
             EXPECT_EQ(t[Transition::tk_widgetSlideOut].asInt(), 0);
         }},
        {"into play from the popup irises",
         {513, 522},
         [&play] { ScreenSettings::goGame(play); },
         {"pop"},
         {4},
         0.5f,
         [](const PropertyList*, const PropertyList& transition) {
             PropertyList t = transition;
             // The game screen 513 is still under the popup, so one pop is enough and nothing is
             // pushed.
             EXPECT_EQ(t[Transition::tk_irisTextureName].asString(), "/Zorrit/Textures/ui_iris.png");
         }},
        {"the result popup irises in",
         {513},
         [] { ScreenSettings::goLevelResults(PropertyList()); },
         {"push 522"},
         {4},
         0.5f,
         nullptr},
        {"the pause overlay is pushed at once",
         {513},
         [] { ScreenSettings::goGameMenu(PropertyList()); },
         {"push 520"},
         {},
         0.0f,
         nullptr},
        {"settings over their own backdrop",
         {519, 518},
         [] { ScreenSettings::goSettings(true, PropertyList()); },
         {"pop", "pop", "push 526", "push 525"},
         {1, 5},
         1.0f,
         [](const PropertyList* pushed, const PropertyList&) {
             // 526 is queued before 525 so that it lies beneath it. Unlike the level select, 525
             // gets no direction to animate in.
             EXPECT_EQ(pushed->getValueForKey("AnimateDirection"), nullptr);
         }},
        {"credits beside the settings",
         {526, 525},
         [] { ScreenSettings::goCredits(true); },
         {"pop", "push 504"},
         {5},
         1.0f,
         nullptr},
        {"leaving the sibling game only sends 598",
         {519, 531},
         [] { ScreenSettings::goMainMenu(false); },
         {},
         {},
         0.0f,
         nullptr},
        {"the main menu on a fresh stack",
         {526, 525},
         [] { ScreenSettings::goMainMenu(true); },
         {"popAll", "push 518"},
         {},
         0.0f,
         [](const PropertyList* pushed, const PropertyList&) {
             PropertyList p = *pushed;
             // With true the call empties the stack and pushes 518 with these flags. With false,
             // in the row above, it queues nothing and only the message goes out.
             EXPECT_EQ(p["FirstLoad"].asInt(), 1);
             EXPECT_EQ(p["PlayIntro"].asInt(), 0);
         }},
        {"refreshing drops the top screen",
         {519, 531, 520},
         [] { ScreenSettings::refreshStack(PropertyList(), 1, true); },
         {"popAll", "push 519", "push 531"},
         {1},
         0.5f,
         nullptr},
        {"refreshing everything pushes nothing back",
         {519, 531},
         [] { ScreenSettings::refreshStack(PropertyList(), 2, false); },
         {"popAll"},
         {1},
         0.5f,
         [](const PropertyList*, const PropertyList& transition) {
             // The number passed to refreshStack is how many screens are dropped from the top: 3
             // less 1 puts 519 and 531 back, while 2 less 2 leaves the popAll alone.
             EXPECT_EQ(transition.getValueForKey(Transition::tk_fontText), nullptr);
         }},
        {"the world select from a cut-scene dollies to the pack",
         {519, 523},
         [] {
             // Set inside the call because the loop puts the index back to -1 before each row.
             Zorrit::GameSettings::currentLevelPackIndex = 2;
             ScreenSettings::goChapterSelect(true, PropertyList());
         },
         {"pop", "push 531"},
         {5},
         1.0f,
         [](const PropertyList* pushed, const PropertyList&) {
             PropertyList p = *pushed;
             // The pushed value is one above the index set in the call: 2 gives 3.
             EXPECT_EQ(p["DollyToPackIndex"].asInt(), 3);
         }},
        {"collectibles through the scroll group",
         {519, 517},
         [] { ScreenSettings::goCollectibles(42); },
         {"push 524"},
         {},
         0.0f,
         [](const PropertyList* pushed, const PropertyList&) {
             PropertyList p = *pushed;
             // The screen pushed is the scroll group 524. The real target, the pressed widget and
             // the screen the player came from travel as properties, with 517 taken from the top
             // of the stack.
             EXPECT_EQ(p["NextScreen"].asInt(), 503);
             EXPECT_EQ(p["WidgetPressed"].asInt(), 42);
             EXPECT_EQ(p["CurrentScreen"].asInt(), 517);
             EXPECT_EQ(p.getValueForKey("OrbIcon"), nullptr);
         }},
        {"achievements through the scroll group",
         {519, 517},
         [] { ScreenSettings::goAchievements(7); },
         {"push 524"},
         {},
         0.0f,
         [](const PropertyList* pushed, const PropertyList&) {
             PropertyList p = *pushed;
             EXPECT_EQ(p["NextScreen"].asInt(), 500);
             // The icon tells the two uses of the scroll group apart: the collectibles row
             // requires that this key is absent.
             EXPECT_EQ(p["OrbIcon"].asString(), "ui_orb_icon_ach.png");
         }},
    };
    for (const Move& move : moves)
    {
        SCOPED_TRACE(move.name);
        // The cut-scene row leaves 2 behind, which would otherwise reach the rows after it.
        Zorrit::GameSettings::currentLevelPackIndex = -1;
        buildStack(move.before);
        move.call();
        EXPECT_EQ(queueSummary(), move.queued);
        EXPECT_EQ(transitionNames(), move.transitions);
        // Calling front() on an empty vector is undefined, so rows without a transition skip the
        // duration.
        if (!mTransitions.empty())
        {
            EXPECT_FLOAT_EQ(mTransitions.front().duration, move.duration);
        }
        // Takes the last queued entry, so where a backdrop goes first the check sees the screen
        // above it. An empty queue gives 0.
        const unsigned int pushedId = ScreenManager::mPrepList.empty() ? 0 : ScreenManager::mPrepList.back().name;
        if (move.check)
        {
            move.check(pushedProperties(pushedId),
                       mTransitions.empty() ? PropertyList() : mTransitions.front().properties);
        }
        // Checked for every row, so a move that sends 598 unasked fails as well. The count must
        // start from nothing in each row: the one after the sender expects 0 again.
        EXPECT_EQ(mMessages->withId(598).size(), std::string(move.name).find("598") != std::string::npos ? 1u : 0u);
        // The next row compares the whole queue and builds its own stack, so neither may keep
        // anything from this one.
        clearQueue();
        ScreenManager::reset();
    }
}

TEST_F(Navigation, TheBackdropScrollsAgainstTheSlide)
{
    const struct
    {
        bool forward;
        Vector2 scroll;
    } cases[] = {{true, Vector2(0.0f, 1.0f)}, {false, Vector2(0.0f, -1.0f)}};
    for (const auto& c : cases)
    {
        buildStack({519, 531});
        ScreenSettings::goLevelSelect(c.forward);
        // Index 0 is the bottom of the stack, the backdrop 519. It is read before any update runs
        // the queue, so the scroll has to be set during the call itself.
        auto* backdrop = dynamic_cast<Zorrit::Screen_MenuBackground*>(ScreenManager::getScreenAt(0));
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->getDirection(), c.scroll) << c.forward;
        // The same 1 s as the slide transition in the table, so that both end together.
        EXPECT_FLOAT_EQ(backdrop->getDuration(), 1.0f);
        EXPECT_FALSE(backdrop->isWholeEase());
        clearQueue();
        ScreenManager::reset();
    }
}

TEST_F(Navigation, AMoveToAScreenNoLoaderBuildsKeepsTheScreens)
{
    buildStack({519, 531});
    refuseScreens({Zorrit::SID_ScrollGroup});
    ScreenSettings::goCollectibles(5);
    EXPECT_TRUE(queueSummary().empty());
    EXPECT_TRUE(mTransitions.empty());
    // Runs whatever might have been queued. A pop that had slipped through without its push would
    // show up in the size of the stack below.
    ScreenManager::update(0.0f);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 2u);
    EXPECT_EQ(ScreenManager::peekTop()->mName, 531u);
}

// Tells a missing key from a type of 0: A1 carries 0, while B2 without the flag carries no key,
// which reads as -1.
TEST_F(Navigation, TheCollectiblesOfABonusLevelCarryItsType)
{
    const struct
    {
        const char* level;
        bool withType;
        int expected; // -1: no key
    } cases[] = {{"B2", true, 2}, {"A1", true, 0}, {"B2", false, -1}};
    for (const auto& c : cases)
    {
        Zorrit::GameSettings::currentLevelName = c.level;
        ScreenSettings::goCollectiblesWithType(5, c.withType);
        const PropertyList* pushed = pushedProperties(Zorrit::SID_ScrollGroup);
        ASSERT_NE(pushed, nullptr);
        const Property* type = pushed->getValueForKey("BonusLevelType");
        EXPECT_EQ(type ? type->asInt() : -1, c.expected) << c.level << c.withType;
        // Each case looks up the pushed scroll group by its id, so the entry of the case before
        // must be gone.
        clearQueue();
    }
}

} // namespace
} // namespace ZorritNavigationTest
