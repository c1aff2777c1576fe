/*
 * Checks screen transitions by calling setup with a duration and optional properties, then feeding
 * update chosen time steps and comparing the returned phases and the object's state; no draw call
 * is made. Behaviour shared by the kinds is tested on objects made by TransitionLoader from a
 * number, while colours, positions and block counts are read from concrete objects built in the
 * test. The expected pixel values follow from the 320 by 480 screen that the fixture installs.
 * Elapsed values are deltas that add up across calls, so the order of the steps matters.
 */
#include "Graphics/GUI/ScreenCoord.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Screens/Transition_Block.h"
#include "Screens/Transition_Fade.h"
#include "Screens/Transition_Wipe.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// GoogleTest builds a new fixture object for each test, so the saved fields link SetUp and
// TearDown of one test. The logger threshold and screen size are static and outlive it, which is
// why they must be put back.
class SimpleTransitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        // One above Fatal, so that messages up to and including Fatal fall below the threshold
        // while the tests run.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        mSavedScreen = ScreenCoord::sScreenSize;
        // Must follow the save above, or TearDown would restore the test size. Changing 320 by 480
        // invalidates the wipe, caption and block numbers below.
        ScreenCoord::setScreen(Vector2(320, 480), Vector2());
    }
    void TearDown() override
    {
        ScreenCoord::sScreenSize = mSavedScreen;
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // Phases as run-length text: "1x14 1 2 3x19 4".
    static std::string runLengths(const std::vector<unsigned int>& phases)
    {
        std::string text;
        for (size_t i = 0; i < phases.size();)
        {
            size_t j = i;
            // The first comparison is of phases[i] with itself, so j ends at least one past i and
            // the outer loop advances. For {1, 1, 2} the runs are 0-2 and 2-3, giving "1x2 2"; an
            // empty vector gives an empty string.
            while (j < phases.size() && phases[j] == phases[i])
            {
                ++j;
            }
            if (!text.empty())
            {
                text += ' ';
            }
            text += std::to_string(phases[i]);
            if (j - i > 1)
            {
                text += "x" + std::to_string(j - i);
            }
            i = j;
        }
        return text;
    }

    Vector2 mSavedScreen;
    int mSavedSeverity = 0;
};

TEST_F(SimpleTransitionTest, DefaultLoaderKnowsTheSimpleKinds)
{
    struct Case
    {
        unsigned int number;
        bool made;
    } cases[] = {{0, true}, {1, true}, {2, true}, {6, false}, {7, false}, {1000, false}};
    for (const Case& c : cases)
    {
        // The caller owns the returned pointer; a number the default loader does not know yields
        // null, not a fallback transition.
        std::unique_ptr<Transition> transition(TransitionLoader::createTransition(c.number));
        EXPECT_EQ(c.made, transition != nullptr) << c.number;
    }
    std::unique_ptr<Transition> wipe(TransitionLoader::createTransition(0));
    std::unique_ptr<Transition> fade(TransitionLoader::createTransition(1));
    std::unique_ptr<Transition> block(TransitionLoader::createTransition(2));
    // dynamic_cast of a null pointer is null too, so these checks fail both for a missing
    // transition and for one of the wrong kind.
    EXPECT_NE(nullptr, dynamic_cast<Transition_Wipe*>(wipe.get()));
    EXPECT_NE(nullptr, dynamic_cast<Transition_Fade*>(fade.get()));
    EXPECT_NE(nullptr, dynamic_cast<Transition_Block*>(block.get()));

    // Without any setup, the base class reports finished on its first update.
    Transition base;
    EXPECT_EQ(static_cast<unsigned int>(TP_Finished), base.update(0.0f));
}

TEST_F(SimpleTransitionTest, EveryCoveringKindRunsTheSamePhasesAt60Hz)
{
    // Half a second with a pause of 0.1 s: covering until 0.25 s, the cover
    // shown once more, the covered report, held and uncovering until 0.6 s.
    PropertyList properties;
    properties.setValueForKey("pauseLength", 0.1f);
    for (unsigned int number : {0u, 1u, 2u})
    {
        std::unique_ptr<Transition> transition(TransitionLoader::createTransition(number));
        transition->setup(0.5f, properties);
        std::vector<unsigned int> phases;
        for (int frame = 1; frame <= 36; ++frame)
        {
            phases.push_back(transition->update(1.0f / 60.0f));
        }
        // The runs add up to the 36 frames: 15 + 1 + 19 + 1. The pause lengthens the total from
        // 0.5 s to 0.6 s, and the frame that reports phase 2 uses up its time like the others.
        EXPECT_EQ("1x15 2 3x19 4", runLengths(phases)) << "transition " << number;
    }
}

TEST_F(SimpleTransitionTest, FadeGoesToTheColourAndBack)
{
    struct Step
    {
        float elapsed;
        unsigned int phase;
        Color colour;
    };
    // With a duration of 1 s each half lasts 0.5 s. Reaching 0.5 s exactly still returns TP_In
    // with the full cover; TP_Covered comes from the next update, even one of zero length. On the
    // way out the expected values match a truncated change: a quarter of 255 is 63.75, cut to 63,
    // and 255 - 63 = 192.
    struct Case
    {
        const char* colour; // "color" key, or null for the default
        std::vector<Step> steps;
    } cases[] = {
        {nullptr,
         {{0.25f, TP_In, {0, 0, 0, 127}},
          {0.25f, TP_In, {0, 0, 0, 255}},
          {0.0f, TP_Covered, {0, 0, 0, 255}},
          {0.25f, TP_Out, {0, 0, 0, 128}},
          {0.25f, TP_Finished, {0, 0, 0, 0}}}},
        // White: transparent black to opaque white, each channel truncated.
        {"255 255 255 255",
         {{0.25f, TP_In, {127, 127, 127, 127}},
          {0.25f, TP_In, {255, 255, 255, 255}},
          {0.0f, TP_Covered, {255, 255, 255, 255}},
          {0.125f, TP_Out, {192, 192, 192, 192}},
          {0.375f, TP_Finished, {0, 0, 0, 0}}}},
        // A colour's own alpha does not matter: the cover is opaque.
        {"10 20 30 40", {{0.5f, TP_In, {10, 20, 30, 255}}}},
    };
    for (const Case& c : cases)
    {
        Transition_Fade fade;
        PropertyList properties;
        if (c.colour)
        {
            properties.setValueForKey("color", c.colour);
        }
        fade.setup(1.0f, properties);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& step = c.steps[i];
            EXPECT_EQ(step.phase, fade.update(step.elapsed)) << (c.colour ? c.colour : "default") << " step " << i;
            const Color& got = fade.mCurrentColor;
            // The int casts make the channels print as numbers, since a byte-sized value would be
            // streamed as a character.
            EXPECT_EQ(step.colour, got) << (c.colour ? c.colour : "default") << " step " << i << ": " << int(got.r)
                                        << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
        }
    }
}

TEST_F(SimpleTransitionTest, FadeCaptionFadesWithTheCoverAndStaysDuringThePause)
{
    Transition_Fade fade;
    PropertyList properties;
    properties.setValueForKey("fontName", "no such font");
    properties.setValueForKey("fontText", "LOADING");
    // Given as a fraction of the screen: 0.5 * 320 = 160 and 0.75 * 480 = 360.
    properties.setValueForKey("fontPosition", Vector2(0.5f, 0.75f));
    properties.setValueForKey("fontJustification", "LEFT");
    properties.setValueForKey("pauseLength", 0.5f);
    fade.setup(1.0f, properties);

    EXPECT_EQ(nullptr, fade.mFont); // an unknown font: no caption is drawn
    EXPECT_EQ("LOADING", fade.mFontText);
    EXPECT_EQ(Vector2(160, 360), fade.mFontPos);
    EXPECT_EQ(static_cast<int>(Transition::JustifyLeft), fade.mFontJustification);
    EXPECT_EQ(Color::White, fade.mFontColor);

    // Running times are 0.25, 0.5, 0.5, 0.75, 1.0 and 1.25 s. The 0.5 s pause keeps alpha at 255
    // up to 1.0 s, and 0.25 s later half of the fade out is done. The draw colour is updated
    // although no font was found.
    const std::vector<std::pair<float, uint8_t>> alphas = {{0.25f, 127}, {0.25f, 255}, {0.0f, 255},
                                                           {0.25f, 255}, {0.25f, 255}, {0.25f, 128}};
    for (size_t i = 0; i < alphas.size(); ++i)
    {
        fade.update(alphas[i].first);
        EXPECT_EQ(alphas[i].second, fade.mFontDrawColor.a) << "step " << i;
    }
}

TEST_F(SimpleTransitionTest, WipeSidesSetWhereThePanelEntersAndLeaves)
{
    // The numbers act as directions of travel: 0 left, 1 right, 2 up, 3 down, with y growing
    // downwards. wipeDirection sets both ends one screen away from the centre (160, 240), so 0
    // runs from x = 480 to x = -160. The In and Out keys replace a single end. With no keys the
    // end is y = -720, further out than the -240 of direction 2.
    struct Case
    {
        std::vector<std::pair<std::string, int>> keys;
        Vector2 start, end;
    } cases[] = {
        {{}, {160, 720}, {160, -720}},
        {{{"wipeDirection", 0}}, {480, 240}, {-160, 240}},
        {{{"wipeDirection", 1}}, {-160, 240}, {480, 240}},
        {{{"wipeDirection", 2}}, {160, 720}, {160, -240}},
        {{{"wipeDirection", 3}}, {160, -240}, {160, 720}},
        // Enters from the right, leaves at the bottom.
        {{{"wipeDirection", 0}, {"wipeDirectionOut", 3}}, {480, 240}, {160, 720}},
        {{{"wipeDirectionIn", 1}}, {-160, 240}, {160, -720}},
        // Values outside 0-3 change nothing.
        {{{"wipeDirection", 4}, {"wipeDirectionIn", -1}}, {160, 720}, {160, -720}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        Transition_Wipe wipe;
        PropertyList properties;
        for (const auto& [key, value] : cases[i].keys)
        {
            properties.setValueForKey(key, value);
        }
        wipe.setup(1.0f, properties);
        EXPECT_EQ(cases[i].start, wipe.mStartPosition) << "case " << i;
        EXPECT_EQ(cases[i].end, wipe.mEndPosition) << "case " << i;
        // The panel already stands at its start after setup, before the first update.
        EXPECT_EQ(cases[i].start, wipe.mCurrentPosition) << "case " << i;
    }
}

TEST_F(SimpleTransitionTest, WipePanelEasesAlongItsPath)
{
    Transition_Wipe wipe;
    PropertyList properties;
    properties.setValueForKey("wipeDirection", 0);
    properties.setValueForKey("wipeDirectionOut", 3);
    wipe.setup(1.0f, properties);
    // The samples fall on the ends and midpoints of each half, where a symmetric easing curve
    // agrees with a straight line; x = 320 is midway between 480 and 160.
    struct Step
    {
        float elapsed;
        Vector2 position;
    } steps[] = {
        {0.25f, {320, 240}},                      // half of the first half: halfway in
        {0.25f, {160, 240}},                      // covering the screen
        {0.0f, {160, 240}},  {0.25f, {160, 480}}, // halfway out at the bottom
        {0.25f, {160, 720}},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        wipe.update(steps[i].elapsed);
        EXPECT_NEAR(steps[i].position.x, wipe.mCurrentPosition.x, 1e-3f) << "step " << i;
        EXPECT_NEAR(steps[i].position.y, wipe.mCurrentPosition.y, 1e-3f) << "step " << i;
    }
}

TEST_F(SimpleTransitionTest, BlockGridFromItsDimensions)
{
    Transition_Block block;
    PropertyList properties;
    // Fractions are dropped, giving 4 columns and 3 rows, so a block measures 320 / 4 = 80 by 480
    // / 3 = 160.
    properties.setValueForKey("blockDimensions", Vector2(4.9f, 3.2f));
    block.setup(1.0f, properties);
    EXPECT_EQ(4, block.mColumns);
    EXPECT_EQ(3, block.mRows);
    EXPECT_EQ(12, block.mBlockCount);
    EXPECT_EQ(Vector2(80, 160), block.mBlockSize);
    EXPECT_EQ(Vector2(40, 80), block.blockCentre(0));
    // Blocks are numbered row by row from 0: index 5 is column 1, row 1, so its centre is (1.5 *
    // 80, 1.5 * 160).
    EXPECT_EQ(Vector2(120, 240), block.blockCentre(5));
    EXPECT_EQ(Vector2(280, 400), block.blockCentre(11));

    struct Step
    {
        float elapsed;
        unsigned int phase;
        int shown;
    } steps[] = {
        {0.25f, TP_In, 6},                           // half of the first half: half of the blocks
        {0.125f, TP_In, 9},     {0.125f, TP_In, 12}, // cover complete
        {0.0f, TP_Covered, 12}, {0.25f, TP_Out, 6},  {0.125f, TP_Out, 3}, {0.125f, TP_Finished, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        EXPECT_EQ(steps[i].phase, block.update(steps[i].elapsed)) << "step " << i;
        EXPECT_EQ(steps[i].shown, block.shownBlockCount()) << "step " << i;
    }
}

TEST_F(SimpleTransitionTest, BlockDefaultsAndGridsThatCannotBeDrawn)
{
    Transition_Block block;
    block.setup(1.0f);
    EXPECT_EQ(150, block.mBlockCount);
    EXPECT_NEAR(32.0f, block.mBlockSize.x, 1e-4f);
    EXPECT_NEAR(32.0f, block.mBlockSize.y, 1e-4f);

    // One bad dimension discards the whole pair: "0 5" gives 10 by 15, not 10 by 5. Zero,
    // negative, oversized and non-numeric grids all end at the same default.
    for (const char* bad : {"0 5", "5 0", "-2 -3", "1000 1000", "x y"})
    {
        Transition_Block other;
        PropertyList properties;
        properties.setValueForKey("blockDimensions", bad);
        other.setup(1.0f, properties);
        EXPECT_EQ(10, other.mColumns) << bad;
        EXPECT_EQ(15, other.mRows) << bad;
        EXPECT_EQ(150, other.mBlockCount) << bad;
        // Four steps of 0.3 s pass the 1 s duration, so the fallback grid must also run to its end
        // with no block left showing.
        for (int i = 0; i < 4; ++i)
        {
            other.update(0.3f);
        }
        EXPECT_EQ(0, other.shownBlockCount()) << bad;
    }
}

TEST_F(SimpleTransitionTest, ZeroDurationFinishesWithoutDividingByZero)
{
    for (unsigned int number : {0u, 1u, 2u})
    {
        std::unique_ptr<Transition> transition(TransitionLoader::createTransition(number));
        transition->setup(0.0f);
        std::vector<unsigned int> phases;
        for (int i = 0; i < 4; ++i)
        {
            phases.push_back(transition->update(1.0f / 60.0f));
        }
        // Covering and covered are still reported once each, so a caller waiting for the covered
        // phase gets it. Phase 3 is skipped, and further updates keep returning 4.
        EXPECT_EQ("1 2 4x2", runLengths(phases)) << number;
    }
}

} // namespace
