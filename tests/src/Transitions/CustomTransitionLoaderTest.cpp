// The main game's transition factory: asked after the engine's default one,
// it makes nothing, so the engine's transitions serve ids 0 to 5 and any
// other id gives none.

#include "Transitions/CustomTransitionLoader.h"

#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Kestovar::TransitionLoader;

// The factory list is static, so it is shared by every test in the program, and init() adds to it.
// The fixture copies the list before each test and puts the copy back afterwards; otherwise the
// factories of earlier tests would pile up.
class CustomTransitionLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { mSaved = TransitionLoader::mTransitionFunctions; }
    void TearDown() override { TransitionLoader::mTransitionFunctions = mSaved; }

    std::vector<Kestovar::SharedPtr<Kestovar::Callback>> mSaved;
};

TEST_F(CustomTransitionLoaderTest, TheDefaultFactoryServesEveryIdTheGameUses)
{
    const size_t before = TransitionLoader::mTransitionFunctions.size();
    Ondrel::CustomTransitionLoader::init();
    ASSERT_EQ(TransitionLoader::mTransitionFunctions.size(), before + 1);
    // The old first entry is still first, so the new factory went in behind it. That order is what
    // lets the next test reach the game's factory with back().
    EXPECT_EQ(TransitionLoader::mTransitionFunctions.front().get(), mSaved.front().get());
    for (unsigned id = 0; id < 8; ++id)
    {
        std::unique_ptr<Kestovar::Transition> transition(TransitionLoader::createTransition(id));
        EXPECT_EQ(transition != nullptr, id <= 5) << id;
    }
}

TEST_F(CustomTransitionLoaderTest, TheGamesFactoryMakesNothing)
{
    Ondrel::CustomTransitionLoader::init();
    for (unsigned id : {0u, 1u, 5u, 6u, 500u})
    {
        Kestovar::TransitionLoadRequest request;
        request.name = id;
        // A non-null marker that is only compared, never followed. If the request started out
        // null, a factory that ignored it would pass as well.
        request.transition = reinterpret_cast<Kestovar::Transition*>(&request);
        TransitionLoader::mTransitionFunctions.back()->invoke(&request);
        EXPECT_EQ(request.transition, nullptr) << id;
    }
}

} // namespace
