// Loading samples on demand, instances, fire-and-forget playback, volumes,
// freeing memory, and bad sound files.

#include "SoundTestFixture.h"
#include "Utilities/Random.h"

#include <cmath>

using namespace soundtest;
using Kestovar::PropertyList;
using Kestovar::SharedPtr;
using Kestovar::SoundEffectInstance;
using Kestovar::SoundManager;

namespace
{

// Groups 1 and 2 differ in looping, 3 in staying loaded, 4 in counting as voice. Group 5 names two
// files that fail to load in different ways, and group 6 has no sounds at all, for the picks that
// must find nothing.
const char* const kPlayList = R"(<SoundList>
  <Group id="1"><Sound filename="/Audio/a.wav"/><Sound filename="/Audio/b.wav"/></Group>
  <Group id="2" loop="true"><Sound filename="/Audio/loop.wav"/></Group>
  <Group id="3" alwaysInMemory=""><Sound filename="/Audio/kept.wav"/></Group>
  <Group id="4" isVO=""><Sound filename="/Audio/voice.wav"/></Group>
  <Group id="5"><Sound filename="/Audio/broken.wav"/><Sound filename="/Audio/gone.wav"/></Group>
  <Group id="6"/>
</SoundList>)";

// Levels are chosen so that the mixed level tells which sounds are playing: a.wav and b.wav give
// 0.25 each, the loop 0.5, and levels of sounds playing together add up.
class SoundPlayTest : public SoundManagerTest
{
protected:
    // Registers all files before the manager starts, since start() loads the always-in-memory
    // group at once. At 16000 frames a second, 1600 frames last 0.1 seconds and the loop's 100
    // frames come round every 6.25 ms.
    SoundManager* startWithFiles()
    {
        mFiles.setFile("/Audio/a.wav", levelWav(0.25f, 1600));
        mFiles.setFile("/Audio/b.wav", levelWav(0.25f, 1600));
        mFiles.setFile("/Audio/loop.wav", levelWav(0.5f, 100));
        mFiles.setFile("/Audio/kept.wav", levelWav(0.5f, 1600));
        mFiles.setFile("/Audio/voice.wav", levelWav(0.5f, 1600));
        mFiles.setFile("/Audio/broken.wav", "RIFF....WAVE but nothing a sound is made of");
        mFiles.setFile("/Audio/gone.wav", levelWav(0.5f, 1600));
        SoundManager* manager = start(kPlayList);
        // Taken away only after the list has been read, so group 5 still has its second entry but
        // the later load of it fails.
        mFiles.removeFile("/Audio/gone.wav");
        return manager;
    }

    // Works only while file reads are answered at once: the callback points at the local Received,
    // which is gone when this returns. If no answer came, the caller gets a null pointer to assert
    // on instead of an index past the end.
    SharedPtr<SoundEffectInstance> instanceOf(int group, int index)
    {
        Received received;
        SoundManager::getInstancePtr()->newSoundSpecific(group, index, received.groupCallback(), PropertyList());
        EXPECT_EQ(received.instances.size(), 1u);
        return received.instances.empty() ? SharedPtr<SoundEffectInstance>() : received.instances[0];
    }
};

// Requests made while a sample is still being read must join that read. Each one still gets its
// own instance and its own user data, in the order of asking.
TEST_F(SoundPlayTest, TwoEarlyRequestsShareOneReadAndGetTwoInstances)
{
    SoundManager* manager = startWithFiles();
    // Reads now queue up until answerPending(), which opens the gap between request and answer
    // that this test needs.
    mFiles.setDeferred(true);
    Received received;
    for (int n : {1, 2})
    {
        PropertyList userData;
        userData.setValueForKey("n", Kestovar::Property(n));
        manager->newSoundSpecific(1, 0, received.groupCallback(), userData);
    }
    // Two requests but one queued read, and no callback has run yet.
    EXPECT_EQ(mFiles.pendingCount(), 1u);
    EXPECT_TRUE(received.instances.empty());
    mFiles.answerPending();
    EXPECT_EQ(mFiles.readCount("/Audio/a.wav"), 1);
    ASSERT_EQ(received.instances.size(), 2u);
    EXPECT_NE(received.instances[0].get(), received.instances[1].get());
    EXPECT_EQ(received.userData[0]["n"].asInt(), 1);
    EXPECT_EQ(received.userData[1]["n"].asInt(), 2);
    EXPECT_EQ(manager->getPendingLoadCount(), 0u);

    // The same for fire-and-forget calls: one read, both heard.
    manager->playSoundSpecific(1, 1, 1.0f);
    // Reads are still deferred here, so both calls wait for b.wav together. Once answered, they
    // play on top of each other: 0.25 + 0.25 = 0.5.
    manager->playSoundSpecific(1, 1, 1.0f);
    mFiles.answerPending();
    EXPECT_EQ(mFiles.readCount("/Audio/b.wav"), 1);
    EXPECT_NEAR(heard(), 0.5f, 1e-4f);

    // Once in memory, requests are answered at once without a read.
    manager->newSoundSpecific(1, 0, received.groupCallback(), PropertyList());
    // The files are still in deferred mode and answerPending() is not called again, so the third
    // instance can only have come straight from memory.
    EXPECT_EQ(received.instances.size(), 3u);
    EXPECT_EQ(mFiles.readCount("/Audio/a.wav"), 1);
}

TEST_F(SoundPlayTest, FireAndForgetTakesVolumeAndPitch)
{
    SoundManager* manager = startWithFiles();
    manager->playSoundSpecific(1, 0, 0.5f, 2.0f);
    // The sample's level times the volume: 0.25 * 0.5 = 0.125. Listening also moves playback on,
    // by 8 output frames, which at double pitch use up 16 sample frames.
    EXPECT_NEAR(heard(), 0.125f, 1e-4f);
    // Twice as fast: the 1600-frame sound is over after 800 frames.
    mix(790);
    // 8 + 790 = 798 frames have been mixed, so the sound ends two frames into the next 8. heard()
    // returns the last of them, which is already silent.
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);

    manager->playSoundFile("/Audio/b.wav", 1.0f, 1.0f, false);
    EXPECT_NEAR(heard(), 0.25f, 1e-4f);
    // The pick is random, but both sounds of group 1 have level 0.25, so the sum with b.wav is 0.5
    // whichever is chosen.
    manager->playSoundFromGroup(1, 1.0f, 1.0f);
    EXPECT_NEAR(heard(), 0.5f, 1e-4f);
    // Nothing for groups that are absent or empty, or indices out of range.
    manager->playSoundFromGroup(6, 1.0f, 1.0f);
    manager->playSoundFromGroup(77, 1.0f, 1.0f);
    manager->playSoundSpecific(1, 2, 1.0f);
    manager->playSoundSpecific(1, -1, 1.0f);
    EXPECT_NEAR(heard(), 0.5f, 1e-4f);
}

// Walks one instance through its states and checks the mixed output beside each reported state, so
// that a state change without effect on the sound is noticed.
TEST_F(SoundPlayTest, InstancesPlayPauseResumeAndStop)
{
    startWithFiles();
    SharedPtr<SoundEffectInstance> instance = instanceOf(1, 0);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Stopped);
    // 1600 frames / 16000 frames per second = 0.1 seconds.
    EXPECT_NEAR(instance->getDuration(), 0.1f, 1e-6f);
    instance->play(1.0f);
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Playing);
    instance->setVolume(0.5f);
    EXPECT_NEAR(heard(), 0.125f, 1e-4f);
    instance->pause();
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Paused);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
    instance->resume();
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Playing);
    instance->stop();
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Stopped);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);

    // A finished one-shot can be played again.
    instance->play(1.0f);
    // Longer than the 1600 frames of the sample, so the sound runs out by itself and the state
    // must fall back to Stopped without a call to stop().
    mix(1700);
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Stopped);
    // The volume given to play() replaces the 0.5 set earlier through setVolume(): the level is
    // back at the full 0.25.
    instance->play(1.0f);
    EXPECT_NEAR(heard(), 0.25f, 1e-4f);
    // Playing at volume 0 counts as not playing, even though the instance was sounding a moment
    // before.
    instance->play(0.0f);
    EXPECT_EQ(instance->getState(), SoundEffectInstance::Stopped);
}

// Dropping the last handle has to silence a loop, which would otherwise never end, while a
// one-shot may finish because it ends by itself.
TEST_F(SoundPlayTest, LoopingInstanceStopsWhenDestroyedAOneShotPlaysOut)
{
    startWithFiles();
    SharedPtr<SoundEffectInstance> loop = instanceOf(2, 0);
    loop->play(1.0f);
    mix(1000); // ten times round
    EXPECT_NEAR(heard(), 0.5f, 1e-4f);
    // The test's only handle goes away here.
    loop = SharedPtr<SoundEffectInstance>();
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);

    SharedPtr<SoundEffectInstance> once = instanceOf(1, 0);
    once->play(1.0f);
    mix(100);
    once = SharedPtr<SoundEffectInstance>();
    EXPECT_NEAR(heard(), 0.25f, 1e-4f);
    // 100 + 8 + 1500 = 1608 frames are past the sample's 1600, so the orphaned one-shot has ended
    // and does not start over.
    mix(1500);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
}

// The two switches are independent: voice groups obey only the voice flag, other groups only the
// sound flag. A refused request gets no callback at all, so the number of instances stays where it
// was.
TEST_F(SoundPlayTest, DisabledFlagsHandOutNothing)
{
    SoundManager* manager = startWithFiles();
    manager->setVoiceEnabled(false);
    Received received;
    manager->newSoundSpecific(4, 0, received.groupCallback(), PropertyList());
    EXPECT_TRUE(received.instances.empty());
    // The refusal comes before loading, so the file is not even read.
    EXPECT_EQ(mFiles.readCount("/Audio/voice.wav"), 0);
    manager->newSoundSpecific(1, 0, received.groupCallback(), PropertyList());
    EXPECT_EQ(received.instances.size(), 1u);

    manager->setVoiceEnabled(true);
    manager->setSoundEnabled(false);
    manager->newSoundSpecific(1, 1, received.groupCallback(), PropertyList());
    EXPECT_EQ(received.instances.size(), 1u);
    manager->newSoundSpecific(4, 0, received.groupCallback(), PropertyList());
    // Sound is off but voice is on, so the voice group still answers: the count goes from 1 to 2.
    EXPECT_EQ(received.instances.size(), 2u);
    EXPECT_FALSE(manager->isSoundEnabled());
    EXPECT_TRUE(manager->isVoiceEnabled());
}

// Each row calls one setter on a fresh manager and gives all three volumes expected afterwards, so
// side effects on the others show up too. Untouched volumes keep their starting values of 1, 1 and
// 0.3.
TEST_F(SoundPlayTest, VolumesAreClampedStoredAndApplied)
{
    struct Case
    {
        const char* name;
        // A pointer to the setter under test, so that one loop can run all rows.
        void (SoundManager::*set)(float);
        float value;
        float sound;
        float voice;
        float music;
    };
    // Setting the sound volume carries the voice volume along, but not the other way round: voice
    // at 0.4 leaves sound at 1. NaN must end up as 0; it compares false with every number, so a
    // clamp made of plain comparisons can let it through.
    const Case cases[] = {
        {"sound above 1 sets voice too", &SoundManager::setSoundVolume, 1.5f, 1.0f, 1.0f, 0.3f},
        {"sound at half sets voice too", &SoundManager::setSoundVolume, 0.5f, 0.5f, 0.5f, 0.3f},
        {"sound below 0", &SoundManager::setSoundVolume, -2.0f, 0.0f, 0.0f, 0.3f},
        {"voice alone", &SoundManager::setVoiceVolume, 0.4f, 1.0f, 0.4f, 0.3f},
        {"music below 0", &SoundManager::setMusicVolume, -1.0f, 1.0f, 1.0f, 0.0f},
        {"music NaN", &SoundManager::setMusicVolume, std::nanf(""), 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, volumes set by the previous row would carry over into the next.
        SoundManager::teardown();
        SoundManager* manager = startWithFiles();
        (manager->*c.set)(c.value);
        EXPECT_FLOAT_EQ(manager->getSoundVolume(), c.sound);
        EXPECT_FLOAT_EQ(manager->getVoiceVolume(), c.voice);
        EXPECT_FLOAT_EQ(manager->getMusicVolume(), c.music);
        // Indexed by the channel group constants below, so the order here must follow their
        // values.
        const float expected[] = {c.sound, c.voice, c.music};
        for (int which : {SoundManager::GroupSFX, SoundManager::GroupVoice, SoundManager::GroupMusic})
        {
            // Starts outside the valid range, so a getVolume() that wrote nothing would fail the
            // check.
            float volume = -1.0f;
            manager->getChannelGroup(which)->getVolume(volume);
            EXPECT_FLOAT_EQ(volume, expected[which]) << which;
        }
    }
}

// The volumes are stored on the manager before it has any channel groups to apply them to; init()
// then has to pass them on. The sound is heard at 0.25 * 0.5 = 0.125.
TEST_F(SoundPlayTest, VolumesSetBeforeInitApplyFromTheStart)
{
    SoundManager* manager = SoundManager::getInstancePtr();
    manager->setSoundVolume(0.5f);
    manager->setMusicVolume(0.8f);
    startWithFiles();
    manager->playSoundSpecific(1, 0, 1.0f);
    EXPECT_NEAR(heard(), 0.125f, 1e-4f);
    float music = 0.0f;
    manager->getChannelGroup(SoundManager::GroupMusic)->getVolume(music);
    EXPECT_FLOAT_EQ(music, 0.8f);
}

// An unforced free drops a sample only if nobody holds it and its group need not stay in memory. A
// forced free makes the manager let go in any case.
TEST_F(SoundPlayTest, FreeGroupKeepsWhatIsHeldOrMustStay)
{
    SoundManager* manager = startWithFiles();
    // Looks the group up afresh on each call, so every check sees the current state of its first
    // sound.
    auto resourceOf = [&](int group) { return manager->getSoundGroup(group)->mSounds[0].mResource; };

    manager->freeGroup(42, false); // no such group: nothing happens
    manager->freeGroup(3, false);
    // Nothing here has asked for group 3, so its sample was loaded at the start, and it survives
    // the unforced free.
    EXPECT_FALSE(resourceOf(3).isNull());

    SharedPtr<SoundEffectInstance> playing = instanceOf(1, 0);
    playing->play(1.0f);
    // The playing instance holds the sample, so the unforced call leaves it; the forced one below
    // clears the manager's entry.
    manager->freeGroup(1, false);
    EXPECT_FALSE(resourceOf(1).isNull());
    manager->freeGroup(1, true);
    EXPECT_TRUE(resourceOf(1).isNull());
    EXPECT_NEAR(heard(), 0.25f, 1e-4f); // the instance keeps its sample

    SharedPtr<SoundEffectInstance> loop = instanceOf(2, 0);
    loop = SharedPtr<SoundEffectInstance>();
    // The loop was loaded and its only instance is gone, so here an unforced call is enough.
    manager->freeGroup(2, false);
    EXPECT_TRUE(resourceOf(2).isNull());

    // optimize: unforced keeps the always-in-memory group, forced does not.
    manager->optimize(false);
    EXPECT_FALSE(resourceOf(3).isNull());
    manager->optimize(true);
    EXPECT_TRUE(resourceOf(3).isNull());
    // A freed sound loads again when next asked for.
    EXPECT_TRUE(instanceOf(1, 0));
    // One read for the first instance and one after the forced free, although the first instance
    // still holds the old sample.
    EXPECT_EQ(mFiles.readCount("/Audio/a.wav"), 2);
}

// Files asked for by name are read anew on each request, unlike group sounds, but share one list
// entry per file name.
TEST_F(SoundPlayTest, SoundFilesAreReadEachTimeButListedOnce)
{
    SoundManager* manager = startWithFiles();
    Received received;
    manager->getSoundFile("/Audio/a.wav", received.fileCallback(), PropertyList(), false);
    manager->getSoundFile("/Audio/a.wav", received.fileCallback(), PropertyList(), false);
    EXPECT_EQ(mFiles.readCount("/Audio/a.wav"), 2);
    ASSERT_EQ(received.instances.size(), 2u);
    EXPECT_EQ(received.fileNames[1], "/Audio/a.wav");
    ASSERT_EQ(manager->getFileSounds().size(), 1u);
    for (int i = 0; i < 20; ++i)
    {
        manager->playSoundFile("/Audio/b.wav", 1.0f, 1.0f, false);
    }
    // One entry for a.wav and one for b.wav, however often b.wav was played.
    EXPECT_EQ(manager->getFileSounds().size(), 2u);

    // optimize empties what nothing else holds, and keeps the entries.
    received.instances.clear();
    // Lets the twenty one-shots of 1600 frames run out. While they play they hold their samples,
    // and the unforced optimize would have to keep them.
    mix(2000);
    manager->optimize(false);
    for (const SoundManager::SoundInfo& info : manager->getFileSounds())
    {
        EXPECT_TRUE(info.mResource.isNull()) << info.mFileName;
    }
    manager->unloadAllSounds();
    EXPECT_TRUE(manager->getFileSounds().empty());
    EXPECT_EQ(manager->soundCountForGroup(1), 0);
}

// A sample that cannot be loaded (damaged, or gone since the list was read)
// answers every waiting request with failure, plays nothing, keeps nothing and
// is read again on the next request.
TEST_F(SoundPlayTest, BadSoundFilesAnswerWithFailurePlayNothingAndAreTriedAgainLater)
{
    SoundManager* manager = startWithFiles();
    // Index 0 is the damaged file, index 1 the one removed after the start.
    for (int index : {0, 1})
    {
        SCOPED_TRACE(index);
        Received received;
        PropertyList userData;
        userData.setValueForKey("Id", Kestovar::Property(7));
        mFiles.setDeferred(true); // two requests wait for one read
        manager->newSoundSpecific(5, index, received.groupCallback(), userData);
        manager->newSoundSpecific(5, index, received.groupCallback(), PropertyList());
        // Joins the same waiting read but has no callback, which is why only two answers are
        // expected below.
        manager->playSoundSpecific(5, index, 1.0f);
        mFiles.setDeferred(false);
        mFiles.answerPending();
        ASSERT_EQ(received.loaded, (std::vector<bool>{false, false}));
        EXPECT_EQ(received.indices, (std::vector<int>{index, index}));
        EXPECT_EQ(received.userData[0]["Id"].asInt(), 7);
        // A failed request still hands over an instance, not null, and playing it must be
        // harmless; the silence check further down covers it.
        ASSERT_TRUE(received.instances[0]);
        received.instances[0]->play(1.0f);
        EXPECT_TRUE(manager->getSoundGroup(5)->mSounds[static_cast<std::size_t>(index)].mResource.isNull());
        EXPECT_EQ(manager->getPendingLoadCount(), 0u);
    }
    Received files;
    manager->getSoundFile("/Audio/broken.wav", files.fileCallback(), PropertyList(), false);
    manager->getSoundFile("/Audio/nowhere.wav", files.fileCallback(), PropertyList(), false);
    EXPECT_EQ(files.loaded, (std::vector<bool>{false, false}));
    EXPECT_EQ(files.fileNames, (std::vector<std::string>{"/Audio/broken.wav", "/Audio/nowhere.wav"}));
    // A failed file leaves no entry behind, unlike one that loaded.
    EXPECT_TRUE(manager->getFileSounds().empty());
    EXPECT_EQ(manager->getPendingLoadCount(), 0u);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);

    // Repaired files play on the next request.
    mFiles.setFile("/Audio/broken.wav", levelWav(0.25f, 1600));
    manager->playSoundSpecific(5, 0, 1.0f);
    EXPECT_NEAR(heard(), 0.25f, 1e-4f);
    // One read shared by the three requests in the loop, one for getSoundFile and one after the
    // repair.
    EXPECT_EQ(mFiles.readCount("/Audio/broken.wav"), 3);
}

TEST_F(SoundPlayTest, RandomPicksStayInTheGroup)
{
    SoundManager* manager = startWithFiles();
    // A fixed seed makes the picks repeatable, so the check that both sounds turn up cannot fail
    // by chance from run to run.
    Kestovar::Random::global().setSeed(11);
    Received received;
    for (int i = 0; i < 20; ++i)
    {
        manager->newSoundFromGroup(1, received.groupCallback(), PropertyList());
    }
    ASSERT_EQ(received.indices.size(), 20u);
    int seen[2] = {0, 0};
    for (int index : received.indices)
    {
        // Asserted before the count, since a bad index would write outside the two counters.
        ASSERT_TRUE(index == 0 || index == 1);
        ++seen[index];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    manager->newSoundFromGroup(6, received.groupCallback(), PropertyList());
    // An empty group has nothing to pick, so no callback runs and the count stays at 20.
    EXPECT_EQ(received.indices.size(), 20u);
}

// Uses the looping sound because it cannot run out, so silence can only come from the pause.
TEST_F(SoundPlayTest, PausingEverythingAndTearingDown)
{
    SoundManager* manager = startWithFiles();
    SharedPtr<SoundEffectInstance> effect = instanceOf(2, 0);
    effect->play(1.0f);
    manager->setAllPaused(true);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
    manager->setAllPaused(false);
    EXPECT_NEAR(heard(), 0.5f, 1e-4f);
    manager->debugLogMemory();

    // The instance outlives the manager without harm.
    SoundManager::teardown();
    // The audio system behind the instance is gone, so these calls must do nothing and the state
    // must read Stopped.
    effect->pause();
    effect->resume();
    effect->setPitch(2.0f);
    EXPECT_EQ(effect->getState(), SoundEffectInstance::Stopped);
    effect = SharedPtr<SoundEffectInstance>();
    // Asking for the manager again after the teardown gives one without the old groups.
    EXPECT_EQ(SoundManager::getInstancePtr()->soundCountForGroup(1), 0);
}

} // namespace
