// The sibling transition loader and the orb transition: only id 6 is made,
// the factory is listed once, the phases by time and pause, and where the
// pieces stay or go.

#include "Transitions/CustomTransitionLoader.h"
#include "Transitions/Transition_Gadget.h"
#include "support/engine/QuietLogs.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Screens/TransitionLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ZorritTransitions
{

using Kestovar::PropertyList;
using Kestovar::TransitionLoader;
using Kestovar::Vector2;
using Zorrit::Transition_Gadget;

class TransitionGadgetTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        mSavedList = TransitionLoader::mTransitionFunctions;
        mSavedScreen = Kestovar::ScreenCoord::sScreenSize;
        Kestovar::ScreenCoord::sScreenSize = Vector2(320.0f, 480.0f);
    }
    void TearDown() override
    {
        TransitionLoader::mTransitionFunctions = mSavedList;
        Kestovar::ScreenCoord::sScreenSize = mSavedScreen;
        QuietLogs::TearDown();
    }

    std::vector<Kestovar::SharedPtr<Kestovar::Callback>> mSavedList;
    Vector2 mSavedScreen;
};

TEST_F(TransitionGadgetTest, OnlyIdSixIsTheOrbAndTheFactoryIsListedOnce)
{
    const size_t before = TransitionLoader::mTransitionFunctions.size();
    Zorrit::CustomTransitionLoader::init();
    Zorrit::CustomTransitionLoader::init();
    EXPECT_EQ(TransitionLoader::mTransitionFunctions.size(), before + 1);
    for (unsigned id = 0; id < 9; ++id)
    {
        std::unique_ptr<Kestovar::Transition> made(TransitionLoader::createTransition(id));
        EXPECT_EQ(made != nullptr, id <= 6) << id;
        EXPECT_EQ(dynamic_cast<Transition_Gadget*>(made.get()) != nullptr, id == 6) << id;
    }
    // The game's own factory answers only 6.
    Zorrit::CustomTransitionLoader loader;
    for (unsigned id : {0u, 5u, 6u, 7u})
    {
        Kestovar::TransitionLoadRequest request;
        request.name = id;
        loader.transitionFromName(&request);
        EXPECT_EQ(request.transition != nullptr, id == 6) << id;
        delete request.transition;
    }
}

// Updates of 1/8 s over a duration of 1 s: phase 1 to half-time, 2 once,
// then 3 until the duration and the pause are over, then 4.
TEST_F(TransitionGadgetTest, PhasesFollowTheTimeAndThePause)
{
    for (float pause : {0.0f, 0.5f})
    {
        SCOPED_TRACE(::testing::Message() << "pause " << pause);
        Transition_Gadget orb;
        PropertyList properties;
        properties.setValueForKey(Kestovar::Transition::tk_pauseLength, Kestovar::Property(pause));
        orb.setup(1.0f, properties);
        std::vector<unsigned> phases;
        for (int i = 0; i < 14; ++i)
        {
            phases.push_back(orb.update(0.125f));
        }
        // Elapsed 0.125, 0.25, ... : half-time at the fourth update.
        std::vector<unsigned> expected;
        for (int i = 1; i <= 14; ++i)
        {
            const float elapsed = 0.125f * float(i);
            expected.push_back(elapsed < 0.5f ? 1u : (elapsed == 0.5f ? 2u : (elapsed >= 1.0f + pause ? 4u : 3u)));
        }
        EXPECT_EQ(phases, expected);
        EXPECT_TRUE(orb.mCovered);
        EXPECT_EQ(orb.mCurrentOffset, orb.mEndOffset);
    }
}

// Without "Open" the rows stay at 5 % and 95 % of the height; with it they
// start in the middle and leave over the top, the upper pieces faster.
TEST_F(TransitionGadgetTest, ThePiecesStayUnlessTheOrbOpens)
{
    for (int open : {0, 1})
    {
        SCOPED_TRACE(::testing::Message() << "open " << open);
        Transition_Gadget orb;
        PropertyList properties;
        properties.setValueForKey(Transition_Gadget::tk_open, Kestovar::Property(open));
        orb.setup(1.0f, properties);
        ASSERT_EQ(orb.mTextures.size(), 11u);
        EXPECT_EQ(orb.mStartOffset, Vector2(160.0f, 720.0f));
        EXPECT_EQ(orb.mEndOffset, Vector2(160.0f, -720.0f));
        std::vector<Vector2> start;
        for (const auto& [texture, layer] : orb.mTextures)
        {
            EXPECT_FLOAT_EQ(texture->mPosition.y, open ? 240.0f : (texture->mMovesOpposite ? 24.0f : 456.0f));
            start.push_back(texture->mPosition);
        }
        orb.update(0.25f); // halfway through the first half: the offset moved by -720
        for (size_t i = 0; i < start.size(); ++i)
        {
            const Transition_Gadget::TransitionTexture& t = *orb.mTextures[i].first;
            const float moved = open ? (t.mMovesOpposite ? -1440.0f : -720.0f) : 0.0f;
            EXPECT_FLOAT_EQ(t.mPosition.y, start[i].y + moved) << i;
            EXPECT_EQ(t.mPosition.x, start[i].x) << i;
        }
    }
    // The right-hand long arms are mirrored.
    Transition_Gadget orb;
    orb.setup(1.0f, PropertyList());
    EXPECT_LT(orb.mTextures[9].first->mSize.x, 0.0f);
    EXPECT_EQ(orb.mTextures[9].second, 0);
    EXPECT_EQ(orb.mTextures[0].second, 4);
}

} // namespace ZorritTransitions
