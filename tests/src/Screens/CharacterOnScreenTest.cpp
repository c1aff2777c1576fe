// The lead character as drawn: on the main menu, walking through the credits
// and standing in his room in a level. Each frame is drawn twice, with the
// character in place and moved off the screen; the pixels that differ are his,
// and they hold his blue head above his orange dungarees. The second
// character stands in the room of a level of his own.

#include "MenuTestSupport.h"

#include "Interactive/AlgaeHider.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Credits.h"
#include "Screens/Screen_MainMenu.h"
#include "Screens/Screen_WaterTest.h"
#include "World/GameConstants.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"
#include "Screens/ScreenManager.h"
#include "Utilities/PlatformManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

class CharacterOnScreenTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        resetMenuStatics();
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(0);
        mDb->exec("UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'");
    }

    void TearDown() override
    {
        clearScreens();
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(0);
        for (OndrelConstants::FluidDescription& fluid : OndrelConstants::FluidDescriptions)
        {
            fluid.mColorTexture = fluid.mMurkTexture = fluid.mAlphaTexture = SharedPtr<Texture>();
        }
        resetMenuStatics();
        MenuTest::TearDown();
    }

    static void resetMenuStatics()
    {
        Screen_MainMenu::sStatics =
            MenuScreen::BootStatics{Screen_MainMenu::mAtlasesToLoad, Screen_MainMenu::ATLAS_COUNT};
    }

    bool runUntil(const std::function<bool()>& condition, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += STEP)
        {
            if (condition())
            {
                return true;
            }
            frame();
        }
        return condition();
    }

    static SkeletonActor* lead() { return CharacterManager::getInstancePtr()->getSkeletonActorWithID(0); }

    // At least `least` pixels of each colour, the head above the body.
    static void expectStandingCharacter(const CharacterPixels& p, int least)
    {
        EXPECT_GE(p.skin, least) << "blue head, arms and body";
        EXPECT_GE(p.cloth, least / 4) << "orange dungarees";
        EXPECT_LT(p.skinY, p.clothY) << "the head (most of the blue) above the dungarees: he stands upright";
    }
};

TEST_F(CharacterOnScreenTest, HeStandsOnTheMainMenu)
{
    push(ST_MainMenu);
    frame(0.0f);
    auto* menu = topAs<Screen_MainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(runUntil([&] { return menu->isLoadingDone(); }, 10.0f));
    run(1.5f);
    ASSERT_NE(lead(), nullptr);
    EXPECT_EQ(menu->getCharacter(), lead());
    EXPECT_TRUE(lead()->isCurrentAnimationMemberOfGroup("Idle")) << lead()->getCurrentAnimationName();
    expectStandingCharacter(characterPixels(lead(), "character_main_menu"), 400);
}

TEST_F(CharacterOnScreenTest, HeWalksThroughTheCredits)
{
    // The main menu loads him; the credits borrow him.
    SkeletonActor* actor = CharacterManager::getInstancePtr()->createSkeletonActorWithID(0);
    ASSERT_NE(actor, nullptr);
    actor->loadSkeletonWithAnimationDescriptions("TOBBEL", "/Skeletons/Armature_51.skeleton", "/Animations/Tobbel.xml");
    ASSERT_TRUE(runUntil([&] { return actor->isLoaded(); }, 5.0f));
    open(ST_Credits);
    ASSERT_NE(topAs<Screen_Credits>(), nullptr);
    EXPECT_EQ(actor->getCurrentAnimationName(), "Walk");
    // He enters from the right; wait until he is in the middle third.
    const float width = screenSize().x;
    ASSERT_TRUE(runUntil(
        [&] {
            const float x = actor->getSkeleton()->getWorldPosition().x;
            return x > width / 3.0f && x < 2.0f * width / 3.0f;
        },
        30.0f));
    const float before = actor->getSkeleton()->getWorldPosition().x;
    frame();
    EXPECT_LT(actor->getSkeleton()->getWorldPosition().x, before) << "he walks to the left";
    expectStandingCharacter(characterPixels(actor, "character_credits"), 300);
}

TEST_F(CharacterOnScreenTest, HeStandsInHisRoomInALevel)
{
    ScreenManager::removeScreenLoader(mPlayStandIn);
    PlatformManager::getInstancePtr()->setMemoryTier(512);
    GameSettings::musicOn = false;
    GameSettings::loadFluidTextures();
    // As the shell sets it: the fluids' off-screen pass puts it back.
    GraphicsGL::setViewport(0, 0, surfaceWidth(), surfaceHeight());
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    ASSERT_TRUE(GameSettings::goPlayLevel("/Levels/one_02", -1, {0}));
    auto playing = [&] {
        auto* screen = dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(ST_WaterTest));
        return screen != nullptr && top() == screen && screen->finishedLoading() && !ScreenManager::isTransitioning();
    };
    ASSERT_TRUE(runUntil(playing, 10.0f));
    run(1.0f);
    auto* screen = dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(ST_WaterTest));
    ASSERT_NE(screen->mWorld, nullptr);
    ASSERT_NE(lead(), nullptr);
    EXPECT_EQ(screen->mWorld->mCharacter, lead());
    EXPECT_FALSE(lead()->getCurrentAnimationName().empty());
    expectStandingCharacter(characterPixels(lead(), "character_level"), 60);
}

// The second character in a level of his own: he stands in the room, and
// the bite of his winning animation eats the food the level set beside him.
// His first level (the first of his first pack) always sets out the
// drumstick, even in a new game; a later one sets out a food he has found.
TEST_F(CharacterOnScreenTest, TheSecondCharacterStandsInHisRoomAndEatsHisFood)
{
    struct Case
    {
        const char* level;
        const char* found; // the food unlocked before the level starts, if any
        int packIndex;
        int levelIndex;
        const char* foodFile;
    };
    ScreenManager::removeScreenLoader(mPlayStandIn);
    PlatformManager::getInstancePtr()->setMemoryTier(512);
    GameSettings::musicOn = false;
    GameSettings::loadFluidTextures();
    GraphicsGL::setViewport(0, 0, surfaceWidth(), surfaceHeight());
    for (const Case& c : {Case{"/Levels/vexley_01", nullptr, 0, 0, "/Objects/FOOD_DRUMSTICK.hs"},
                          Case{"/Levels/vexley_02", "food_apple", 0, 1, "/Objects/FOOD_APPLE.hs"}})
    {
        SCOPED_TRACE(c.level);
        clearScreens();
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(1);
        if (c.found != nullptr)
        {
            mDb->exec(std::string("UPDATE FoodInfo SET Unlocked=1 WHERE Basename='") + c.found + "'");
        }
        ASSERT_TRUE(GameSettings::goPlayLevel(c.level, -1, {OndrelConstants::ST_VEXLEY}));
        EXPECT_EQ(GameSettings::currentLevelPackIndex, c.packIndex);
        EXPECT_EQ(GameSettings::currentLevelIndex, c.levelIndex);
        auto playing = [&] {
            auto* screen = dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(ST_WaterTest));
            return screen != nullptr && top() == screen && screen->finishedLoading() &&
                   !ScreenManager::isTransitioning();
        };
        ASSERT_TRUE(runUntil(playing, 10.0f));
        run(1.0f);
        auto* screen = dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(ST_WaterTest));
        ASSERT_NE(screen->mWorld, nullptr);
        SkeletonActor* second = CharacterManager::getInstancePtr()->getSkeletonActorWithID(1);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(second->isLoaded());
        EXPECT_EQ(screen->mWorld->mCharacter, second);
        EXPECT_FALSE(second->getCurrentAnimationName().empty());
        EXPECT_GE(characterPixels(second, "second_character_level").changed, 60);

        // The food is there, loaded from its own file with its picture.
        AlgaeHider* food = screen->mWorld->mVexleyFood;
        ASSERT_NE(food, nullptr);
        EXPECT_EQ(food->mFileName, c.foodFile);
        EXPECT_FALSE(food->mLocalShapes.empty()) << "the food's file did not load";
        EXPECT_FALSE(food->mSprites.empty()) << "the food has no picture";
        // A first play opens on him, hungry, then frustrated: he eats after it.
        ASSERT_TRUE(runUntil([&] { return screen->mIdleAnimTimer <= 0.0f; }, 5.0f));
        ASSERT_TRUE(second->playAnimation("win_eat", SkeletonActor::ASS_Never, 0.0f, APM_Once, 0, false));
        ASSERT_TRUE(runUntil([&] { return screen->mWorld->mVexleyFood == nullptr; }, 3.0f)) << "the bite ate nothing";
    }
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(1);
}

} // namespace
