// What the world asks of the sound manager: the tap and the dig loop, the
// rock scrape, sounds kept alive by timers, the plops of drying mud, and
// stopping everything.

#include "WorldFrameSupport.h"

#include "Sound/SoundManager.h"
#include "audio/AudioSystem.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/SoundFixtures.h"
#include "support/host/AudioFixtures.h"
#include "support/host/ScopedEnv.h"
#include "support/host/TempFolder.h"

#include "IO/FileManager.h"

#include <gtest/gtest.h>

using namespace WorldTest;
using Kestovar::SharedPtr;
using Kestovar::SoundEffectInstance;
using Kestovar::SoundManager;

namespace
{

constexpr int kRate = 16000;

std::string levelWav(float level, int frames)
{
    const auto bytes = Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 1, frames, 0.0f, level));
    return std::string(bytes.begin(), bytes.end());
}

// A sound manager on the silent output with one sound for each group the
// world uses; the tap (group 0) is the only one heard at level 0.5.
class WorldSoundsTest : public WorldFixture, protected Kestovar::Testing::SilentSoundOutput
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        SoundManager::teardown();
        Kestovar::Host::AudioSystem::setOtherAudioPlaying(false);
        std::string list = "<SoundList><Group id=\"0\"><Sound filename=\"/Audio/tap.wav\"/></Group>";
        // The fans (250) and the drains (260) are heard at 0.5 and 0.25 at
        // full volume; every other loop is all but silent.
        const auto file = [](int group) -> std::string {
            return group == 250 ? "fan" : group == 260 ? "drain" : "quiet";
        };
        for (int group :
             {1, 30, 31, 32, 42, 43, 44, 70, 71, 72, 73, 74, 113, 180, 201, 202, 250, 260, 261, 271, 285, 300, 301})
        {
            list += "<Group id=\"" + std::to_string(group) + "\" loop=\"true\"><Sound filename=\"/Audio/" +
                    file(group) + ".wav\"/></Group>";
        }
        // The music streams from a file on disk.
        mMusicFolder.write("/Music/mystery.wav", levelWav(0.1f, 1600));
        Kestovar::FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mMusicFolder.path(), 0);
        list += "<Music><Group id=\"0\"><Track filename=\"/Music/mystery.wav\"/></Group></Music>";
        list += "</SoundList>";
        mFiles.setFile("/Audio/sounds.xml", list);
        mFiles.setFile("/Audio/tap.wav", levelWav(0.5f, 1600));
        mFiles.setFile("/Audio/quiet.wav", levelWav(0.001f, 1600));
        mFiles.setFile("/Audio/fan.wav", levelWav(0.5f, 1600));
        mFiles.setFile("/Audio/drain.wav", levelWav(0.25f, 1600));
        SoundManager::getInstancePtr()->init("/Audio/sounds.xml", kRate);
    }
    void TearDown() override
    {
        SoundManager::teardown();
        WorldFixture::TearDown();
    }

    Kestovar::Testing::MemoryFileHandler mFiles;
    Kestovar::Testing::TempFolder mMusicFolder;
};

std::string soilLevel()
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(30, y < 4 ? '.' : '#') + "\n";
    }
    return map;
}

TEST_F(WorldSoundsTest, EveryGroupTheWorldUsesArrivesInItsSlot)
{
    auto world = load(soilLevel());
    EXPECT_TRUE(world->mDigLoopSound);
    EXPECT_TRUE(world->mRockScrapeSound);
    for (const auto& sound : world->mLoopSounds)
    {
        EXPECT_TRUE(sound);
    }
    EXPECT_FALSE(world->mReactionSounds[0]);
    EXPECT_FALSE(world->mReactionSounds[1]);
    for (int type = 2; type < NUM_FLUID_TYPES; ++type)
    {
        EXPECT_TRUE(world->mReactionSounds[size_t(type)]);
    }
    EXPECT_TRUE(world->mPlopBurstSound);
    EXPECT_TRUE(world->mPlopLoopSound);
}

TEST_F(WorldSoundsTest, ATapPlaysOnceADragLoopsUntilItDigsNothing)
{
    auto world = load(soilLevel());
    const Vector2 tap = cellCentre(*world, 10, 10);
    world->handleTouchDown(1, tap);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_NEAR(heard(), 0.5f, 1e-3f);
    EXPECT_NE(state(world->mDigLoopSound), SoundEffectInstance::Playing);

    world->handleTouchMoved(1, cellCentre(*world, 20, 10), tap);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mDigLoopSound), SoundEffectInstance::Playing);
    // Moving through what is dug already clears nothing: the loop pauses.
    world->handleTouchMoved(1, cellCentre(*world, 12, 10), cellCentre(*world, 20, 10));
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mDigLoopSound), SoundEffectInstance::Paused);
    world->handleTouchMoved(1, cellCentre(*world, 12, 17), cellCentre(*world, 12, 10));
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mDigLoopSound), SoundEffectInstance::Playing);
    world->handleTouchUp(1, cellCentre(*world, 12, 17));
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mDigLoopSound), SoundEffectInstance::Paused);
}

TEST_F(WorldSoundsTest, RockScrapesForAQuarterSecondFadingOut)
{
    auto world = load(soilLevel());
    world->_clearMaterialInCapsule(Vector2(0, 0), Vector2(0, 0), 2.0f, {MT_ROCK, MT_DIRT}, false, true, true);
    EXPECT_FLOAT_EQ(world->mRockScrapeTimer, 0.0f);
    world->cellInfo(15, 10).mMaterial = MT_ROCK;
    world->_clearMaterialInCapsule(cellCentre(*world, 15, 10), cellCentre(*world, 15, 10), 1.0f, {MT_ROCK}, false, true,
                                   true);
    EXPECT_FLOAT_EQ(world->mRockScrapeTimer, 0.25f);
    EXPECT_EQ(state(world->mRockScrapeSound), SoundEffectInstance::Playing);
    int steps = 0;
    while (state(world->mRockScrapeSound) == SoundEffectInstance::Playing && steps < 60)
    {
        world->update(PhysicsUpdateRate);
        ++steps;
    }
    // 0.25 s is 15 steps (16 with rounding) to run the timer out, one more
    // to pause.
    EXPECT_GE(steps, 16);
    EXPECT_LE(steps, 17);
    EXPECT_EQ(state(world->mRockScrapeSound), SoundEffectInstance::Paused);
}

TEST_F(WorldSoundsTest, ATimerKeepsAReactionSoundPlayingWhileItRuns)
{
    auto world = load(soilLevel());
    world->mReactionSoundTimers[FT_LAVA] = 0.1f;
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mReactionSounds[FT_LAVA]), SoundEffectInstance::Playing);
    EXPECT_EQ(state(world->mReactionSounds[FT_MUD]), SoundEffectInstance::Stopped);
    // Six steps of 1/60 s run it out (seven with rounding).
    for (int i = 0; i < 6; ++i)
    {
        world->update(PhysicsUpdateRate);
    }
    EXPECT_EQ(state(world->mReactionSounds[FT_LAVA]), SoundEffectInstance::Paused);
    // An empty slot only runs its timer down.
    world->mReactionSoundTimers[FT_WATER] = 0.05f;
    world->update(PhysicsUpdateRate);
    EXPECT_LT(world->mReactionSoundTimers[FT_WATER], 0.05f);

    // Algae sounds take their pitch while they play.
    world->mLoopSoundTimers[2] = 1.0f;
    world->mLoopSoundPitches[2] = 1.5f;
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mLoopSounds[2]), SoundEffectInstance::Playing);
}

TEST_F(WorldSoundsTest, ManyPlopsBurstOnceAndHoldTheLoopBack)
{
    auto world = load(soilLevel());
    // One plop per step: the loop.
    world->mDriedParticleCount = 1;
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(state(world->mPlopLoopSound), SoundEffectInstance::Playing);
    EXPECT_EQ(state(world->mPlopBurstSound), SoundEffectInstance::Stopped);
    // Five steps averaging five or more: the burst, and the loop falls silent.
    for (int i = 0; i < 5; ++i)
    {
        world->mDriedParticleCount = 25;
        world->update(PhysicsUpdateRate);
    }
    EXPECT_EQ(state(world->mPlopBurstSound), SoundEffectInstance::Playing);
    EXPECT_NE(state(world->mPlopLoopSound), SoundEffectInstance::Playing);
    EXPECT_FLOAT_EQ(world->mPlopPitch, 1.0f);
    // While the hold runs down (two steps' worth per update) single plops
    // stay silent; the average falls below five after a few quiet steps.
    int silent = 0;
    for (int i = 0; i < 60 && state(world->mPlopLoopSound) != SoundEffectInstance::Playing; ++i)
    {
        world->mDriedParticleCount = 1;
        world->update(PhysicsUpdateRate);
        ++silent;
    }
    EXPECT_GE(silent, 25);
    EXPECT_LE(silent, 40);
}

TEST_F(WorldSoundsTest, StoppingSoundsStopsEveryLoopAndClearsItsTimer)
{
    auto world = load(soilLevel());
    world->mReactionSoundTimers[FT_MUD] = 1.0f;
    world->mLoopSoundTimers[0] = 1.0f;
    world->mSpoutSoundTimers[FT_WATER] = 1.0f;
    world->update(PhysicsUpdateRate);
    ASSERT_EQ(state(world->mReactionSounds[FT_MUD]), SoundEffectInstance::Playing);
    world->stopSounds();
    EXPECT_EQ(state(world->mReactionSounds[FT_MUD]), SoundEffectInstance::Stopped);
    EXPECT_EQ(state(world->mLoopSounds[0]), SoundEffectInstance::Stopped);
    EXPECT_EQ(state(world->mSpoutSounds[FT_WATER]), SoundEffectInstance::Stopped);
    EXPECT_EQ(world->mReactionSoundTimers[FT_MUD], 0.0f);
    EXPECT_EQ(world->mLoopSoundTimers[0], 0.0f);
    EXPECT_EQ(world->mSpoutSoundTimers[FT_WATER], 0.0f);
}

TEST_F(WorldSoundsTest, FansFadeInWhileSpinningUpAndOutWhileRunningDown)
{
    auto world = load(soilLevel());
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            world->update(PhysicsUpdateRate);
        }
    };
    ASSERT_TRUE(world->mFanSounds[0]);
    ASSERT_TRUE(world->mFanSounds[1]);
    steps(1);
    EXPECT_NEAR(heard(), 0.0f, 0.01f); // both idle

    // A fan turns on: its timer falls from 2 s and the sound fades in.
    world->mFanSoundStates[0] = 1;
    world->mFanSoundTimers[0] = FAN_ACTIVATE_LENGTH;
    steps(30);
    EXPECT_NEAR(world->mFanSoundTimers[0], 1.5f, 1e-3f);
    EXPECT_NEAR(heard(), 0.5f * 0.25f, 0.01f);
    // A drain turns on too: while the fans are not idle it is heard at
    // 0.4 + 0.6 of the fans' timer over 2 s.
    world->mFanSoundStates[1] = 1;
    world->mFanSoundTimers[1] = FAN_ACTIVATE_LENGTH;
    steps(1);
    const float fanTimer = world->mFanSoundTimers[0];
    EXPECT_NEAR(heard(), 0.5f * (1.0f - fanTimer / 2.0f) + 0.25f * (0.4f + 0.6f * fanTimer / 2.0f), 0.01f);
    world->mFanSoundStates[1] = 0;
    world->mFanSoundTimers[1] = -1.0f;
    steps(29);
    EXPECT_NEAR(world->mFanSoundTimers[0], 1.0f, 1e-3f);
    EXPECT_NEAR(heard(), 0.5f * 0.5f, 0.01f);
    // Spun up: the fans at full volume, the timer stays where it stopped.
    steps(70);
    EXPECT_LE(world->mFanSoundTimers[0], 0.0f);
    EXPECT_GT(world->mFanSoundTimers[0], -PhysicsUpdateRate);
    EXPECT_NEAR(heard(), 0.5f, 0.01f);

    // All fans off: the timer rises back to 2 s, fading the sound out, and
    // the entry falls idle.
    world->mFanSoundStates[0] = 0;
    steps(60);
    EXPECT_NEAR(world->mFanSoundTimers[0], 1.0f, 0.02f);
    EXPECT_NEAR(heard(), 0.25f, 0.01f);
    steps(61);
    EXPECT_EQ(world->mFanSoundTimers[0], -1.0f);
    steps(1);
    EXPECT_NE(state(world->mFanSounds[0]), SoundEffectInstance::Playing);
    EXPECT_NEAR(heard(), 0.0f, 0.01f);
    // A drain alone is heard at full volume.
    world->mFanSoundStates[1] = 1;
    world->mFanSoundTimers[1] = FAN_ACTIVATE_LENGTH;
    steps(1);
    EXPECT_NEAR(heard(), 0.25f, 0.01f);
}

TEST_F(WorldSoundsTest, AMysteryLevelStartsItsMusicAfterSevenAndAHalfSeconds)
{
    for (bool mystery : {false, true})
    {
        auto world = load(soilLevel());
        world->mMysteryLevel = mystery;
        SoundManager* sounds = SoundManager::getInstancePtr();
        ASSERT_EQ(sounds->getCurrentMusicGroup(), -1);
        // 7.5 s is 450 steps (one more with rounding).
        for (int i = 0; i < 449; ++i)
        {
            world->update(PhysicsUpdateRate);
        }
        EXPECT_EQ(sounds->getCurrentMusicGroup(), -1) << mystery;
        for (int i = 0; i < 2; ++i)
        {
            world->update(PhysicsUpdateRate);
        }
        EXPECT_EQ(sounds->getCurrentMusicGroup(), mystery ? 0 : -1);
        EXPECT_EQ(sounds->isMusicPlaying(), mystery);
    }
}

} // namespace
