// The digging's sounds: a tap plays the tap group once, a drag starts the
// digging loop, keeps it running while it clears and pauses it on the first
// step that clears nothing.

#include "ZorritWorldSupport.h"

#include "Sound/SoundManager.h"
#include "audio/AudioSystem.h"
#include "support/engine/SoundFixtures.h"
#include "support/host/AudioFixtures.h"
#include "support/host/ScopedEnv.h"

namespace ZorritWorldTest
{

namespace
{

using Kestovar::SharedPtr;
using Kestovar::SoundEffectInstance;
using Kestovar::SoundManager;

constexpr int kRate = 16000;

std::string levelWav(float level, int frames)
{
    const auto bytes = Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 1, frames, 0.0f, level));
    return std::string(bytes.begin(), bytes.end());
}

// A sound manager on the silent output: the tap (group 0) is heard at 0.5,
// the digging loop (group 1) all but silently.
class DigSoundTest : public WorldFixture, protected Kestovar::Testing::SilentSoundOutput
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        SoundManager::teardown();
        Kestovar::Host::AudioSystem::setOtherAudioPlaying(false);
        mFiles.setFile("/Audio/sounds.xml", "<SoundList><Group id=\"0\"><Sound filename=\"/Audio/tap.wav\"/></Group>"
                                            "<Group id=\"1\" loop=\"true\"><Sound filename=\"/Audio/quiet.wav\"/>"
                                            "</Group></SoundList>");
        mFiles.setFile("/Audio/tap.wav", levelWav(0.5f, 1600));
        mFiles.setFile("/Audio/quiet.wav", levelWav(0.001f, 1600));
        SoundManager::getInstancePtr()->init("/Audio/sounds.xml", kRate);
    }
    void TearDown() override
    {
        SoundManager::teardown();
        WorldFixture::TearDown();
    }
};

TEST_F(DigSoundTest, ATapPlaysOnceAndADragKeepsTheLoopUntilNothingIsCleared)
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(30, y < 4 ? '.' : '#') + "\n";
    }
    auto world = load(map);
    ASSERT_TRUE(world->mDigSound);
    const auto at = [&](int x, int y) { return world->mGrid->getCellPos(GridCell{x, y}); };

    // A tap: the tap group, not the loop.
    EXPECT_FLOAT_EQ(heard(), 0.0f);
    world->_clearMaterialInCapsule(at(10, 10), at(10, 10), TOUCH_RADIUS, world->mDiggableMaterials, false, true);
    EXPECT_NEAR(heard(), 0.5f, 0.01f);
    EXPECT_NE(state(world->mDigSound), SoundEffectInstance::Playing);

    // A drag through dirt starts the loop; the same stroke again clears
    // nothing and pauses it; new dirt resumes it.
    world->_clearMaterialInCapsule(at(3, 8), at(6, 8), TOUCH_RADIUS, world->mDiggableMaterials, false, true);
    EXPECT_EQ(state(world->mDigSound), SoundEffectInstance::Playing);
    world->_clearMaterialInCapsule(at(3, 8), at(6, 8), TOUCH_RADIUS, world->mDiggableMaterials, false, true);
    EXPECT_EQ(state(world->mDigSound), SoundEffectInstance::Paused);
    world->_clearMaterialInCapsule(at(20, 14), at(24, 14), TOUCH_RADIUS, world->mDiggableMaterials, false, true);
    EXPECT_EQ(state(world->mDigSound), SoundEffectInstance::Playing);
    world->stopSounds();
    EXPECT_EQ(state(world->mDigSound), SoundEffectInstance::Stopped);
}

} // namespace

} // namespace ZorritWorldTest
