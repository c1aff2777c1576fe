// The hand-over screen: nothing until the fade has ended, the request on the
// third update after it, and the unloading of the main game's characters,
// sounds and atlases.

#include "support/game/GameScreenFixtures.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_GameTransition.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Reads a whole test file as raw bytes. A file that cannot be opened gives an empty string, not an
// error.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(KESTOVAR_FIXTURES_DIR) + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Serves the screen's files from two handlers, the fixtures folder on disk and atlases held in
// memory. Tests hand over as the main game does, then judge the screen by the message log and by
// which characters and atlases are still loaded.
class GameTransitionTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        mFixtures.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        // The file manager is given a pointer to a member of this fixture, so TearDown has to
        // remove it before the fixture is destroyed.
        FileManager::getInstancePtr()->addFileHandler(45, &mFixtures);
        // The object and particle atlases, stood in for by the test atlas.
        mAtlases.setFile("/Textures/objects.imagelist", fixture("/Sprites/counter.imagelist"));
        mAtlases.setFile("/Textures/particles.imagelist", fixture("/Sprites/counter.imagelist"));
    }

    void TearDown() override
    {
        // The character manager outlives the test, and some tests leave actors behind on purpose,
        // so all of them are removed here whether or not the screen did it.
        for (int id : Screen_GameTransition::UNLOADED_ACTORS)
        {
            CharacterManager::getInstancePtr()->removeSkeletonActorWithID(id);
        }
        FileManager::getInstancePtr()->removeFileHandler(&mFixtures);
        GameScreenTest::TearDown();
    }

    // Pops everything and pushes the hand-over behind the 0.5 s fade that
    // holds 0.1 s, as the screens leading to the sibling game do.
    void handOver(const PropertyList& properties)
    {
        // The pop and the push are only queued; the commit at the end starts both behind the fade.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_GameTransition, properties);
        PropertyList fade;
        fade.setValueForKey(Transition::tk_pauseLength, Property(0.1f));
        ScreenManager::commitScreenChanges(1, 0.5f, fade);
    }

    // Loads the atlas and reports whether its callback received a texture. The result is read as
    // soon as the call returns, so this relies on the callback running inside it; the callback
    // also writes to a local variable and must not run later.
    bool atlasLoaded(const std::string& path)
    {
        bool loaded = false;
        class Probe : public Callback
        {
        public:
            explicit Probe(bool& loaded) : mLoaded(loaded) {}
            void invoke(void* data) override
            {
                mLoaded = !static_cast<TextureAtlasLoadedParameters*>(data)->texture.isNull();
            }
            bool& mLoaded;
        };
        TextureManager::getManager()->loadTextureAtlas(path, SharedPtr<Callback>(new Probe(loaded)));
        return loaded;
    }

    FileManager::FH_StandardFileSystem mFixtures;
    Kestovar::Testing::MemoryFileHandler mAtlases{5};
};

// Takes a number rather than a bool so that tests can also try values other than 0 and 1.
PropertyList unloading(int value)
{
    PropertyList properties;
    properties.setValueForKey("UnloadCharacters", Property(value));
    return properties;
}

TEST_F(GameTransitionTest, AsksForTheSiblingGameOnTheThirdUpdateAfterTheFadeAndUnloads)
{
    ButtonSounds sounds;
    // Every actor the screen is to unload must exist beforehand, or finding none afterwards would
    // prove nothing. The same goes for the two atlases.
    for (int id : Screen_GameTransition::UNLOADED_ACTORS)
    {
        ASSERT_NE(CharacterManager::getInstancePtr()->createSkeletonActorWithID(id), nullptr);
    }
    ASSERT_TRUE(atlasLoaded("/Textures/objects.imagelist"));
    ASSERT_TRUE(atlasLoaded("/Textures/particles.imagelist"));

    handOver(unloading(1));
    int updatesAfterFade = 0;
    int requestedAt = -1;
    // Runs inside the broadcast itself, which is what lets it see the state at the very moment of
    // the request.
    mLog.respond = [&](const Message& message) {
        if (message.getId() == MID_RequestZorritGame)
        {
            requestedAt = updatesAfterFade + 1; // the update under way
            // The shell's work is done inside the broadcast: nothing is unloaded yet.
            EXPECT_NE(CharacterManager::getInstancePtr()->getSkeletonActorWithID(0), nullptr);
        }
        return false;
    };
    for (int i = 0; i < 120; ++i)
    {
        // Read before the frame, so a frame that starts during the fade still counts as part of
        // it. In the third frame after the fade the counter still holds 2, and the request is
        // noted as 3.
        const bool fading = ScreenManager::isTransitioning();
        frame();
        if (!fading)
        {
            ++updatesAfterFade;
        }
        if (fading)
        {
            EXPECT_EQ(mLog.count(MID_RequestZorritGame), 0) << "nothing while the fade runs";
        }
    }
    ASSERT_NE(topAs<Screen_GameTransition>(), nullptr);
    EXPECT_EQ(requestedAt, 3);
    // The order matters: the page view comes first, then the request, and the unloading is
    // announced last.
    EXPECT_EQ(mLog.ids(), (std::vector<int>{MID_AnalyticsEvent, MID_RequestZorritGame, MID_MainGameUnloaded}));
    EXPECT_EQ(mLog.entries[0].properties["Event"].asString(), "page_view");
    EXPECT_EQ(mLog.entries[0].properties["location"].asString(), "screen_game_transition");

    for (int id : Screen_GameTransition::UNLOADED_ACTORS)
    {
        EXPECT_EQ(CharacterManager::getInstancePtr()->getSkeletonActorWithID(id), nullptr) << id;
    }
    EXPECT_EQ(SoundManager::getInstancePtr()->getSoundGroup(140), nullptr) << "a new, empty sound manager";
    // Unloading returns false when there is no such atlas left, so false here means the screen has
    // already dropped it.
    EXPECT_FALSE(TextureManager::getManager()->unloadTextureAtlas("/Textures/objects.imagelist"));
    EXPECT_FALSE(TextureManager::getManager()->unloadTextureAtlas("/Textures/particles.imagelist"));
}

TEST_F(GameTransitionTest, WithoutUnloadCharactersOnlyTheRequestGoesOut)
{
    // Only exactly 1 turns the unloading on; 2 shows that a value other than zero is not enough.
    for (int value : {0, 2})
    {
        clearScreens();
        mLog.clear();
        // A witness: this actor must still be there after the request has gone out.
        CharacterManager::getInstancePtr()->createSkeletonActorWithID(0);
        handOver(unloading(value));
        run(1.0f);
        EXPECT_EQ(mLog.ids(), (std::vector<int>{MID_AnalyticsEvent, MID_RequestZorritGame})) << value;
        EXPECT_NE(CharacterManager::getInstancePtr()->getSkeletonActorWithID(0), nullptr) << value;
        EXPECT_FALSE(topAs<Screen_GameTransition>()->unloadsCharacters());
    }
}

// Pushed without a fade, so the very first frame already counts as update 1.
TEST_F(GameTransitionTest, ShowsItsLayoutForThreeUpdatesAndIgnoresTheBackKey)
{
    push(ST_GameTransition);
    frame();
    auto* screen = topAs<Screen_GameTransition>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getFrameCounter(), 1);
    drawFrame();
    // One pixel near the corner tells whether the layout is drawn: its colour while the screen is
    // shown, plain black once the hand-over is done.
    const Testing::Rgba shown = readSurface().atFromTop(10, 10);
    EXPECT_EQ(shown, (Testing::Rgba{16, 18, 30, 255}));

    // Pressed ahead of the second update, when a screen that obeyed the key would leave before
    // sending its request.
    ScreenManager::mBackKeyPressed = true;
    frame();
    frame();
    EXPECT_EQ(screen->getFrameCounter(), 3);
    EXPECT_EQ(top(), screen);
    drawFrame();
    EXPECT_EQ(readSurface().atFromTop(10, 10), (Testing::Rgba{0, 0, 0, 255})) << "nothing drawn after the hand-over";
    // A fourth update must neither move the counter past 3 nor send the request again.
    frame();
    EXPECT_EQ(screen->getFrameCounter(), 3);
    EXPECT_EQ(mLog.count(MID_RequestZorritGame), 1);
}

} // namespace
