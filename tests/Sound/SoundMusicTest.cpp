// Music groups: one looping stream on the MUSIC channel group, restarts,
// pausing and muting, and tracks that arrive later.

#include "SoundTestFixture.h"

#include "IO/FileManager.h"
#include "support/host/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace soundtest;
using Kestovar::SoundManager;

namespace
{

// Group 3 has one found track, group 4 a found and a missing one, group 5 only a missing one, and
// group 7 none. The last group has no id.
const char* const kMusicList = R"(<SoundList>
  <Music>
    <Group id="3"><Track filename="/Music/ramp.wav"/></Group>
    <Group id="4"><Track filename="/Music/tune.ogg"/><Track filename="/Music/ba.wav"/></Group>
    <Group id="5"><Track filename="/Music/later.wav"/></Group>
    <Group id="7"/>
    <Group><Track filename="/Music/ramp.wav"/></Group>
  </Music>
</SoundList>)";

constexpr int kRampFrames = 4000;

// Tracks live on disk: streams are opened by their file path.
class SoundMusicTest : public SoundManagerTest
{
protected:
    // The ramp rises evenly from 0 towards 0.8 over 4000 frames, so a single sample tells the
    // position: frame 1000 has the level 0.8 * 1000 / 4000 = 0.2. The folder is made known before
    // a test starts the manager, as reading the list looks for the files.
    SoundMusicTest()
    {
        Kestovar::Testing::Pcm ramp;
        ramp.sampleRate = kRate;
        for (int i = 0; i < kRampFrames; ++i)
        {
            ramp.samples.push_back(0.8f * static_cast<float>(i) / kRampFrames);
        }
        write("/Music/ramp.wav", Kestovar::Testing::wavBytes(ramp));
        write("/Music/tune.ogg",
              Kestovar::Testing::oggBytes(Kestovar::Testing::makeTone(kRate, 2, 8000, 330.0f, 0.5f)));
        Kestovar::FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mFolder.path(), 0);
    }

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // Copied by range, so zero bytes inside the audio data are kept.
        mFolder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    SoundManager* startMusic()
    {
        SoundManager* manager = start(kMusicList);
        // At full volume the levels heard are those in the files, which rampPosition relies on.
        manager->setMusicVolume(1.0f);
        return manager;
    }

    // Where in the ramp the music is: the next sample's level.
    float rampPosition() { return mix(1)[0] / 0.8f * kRampFrames; }

    Kestovar::Testing::TempFolder mFolder;
};

TEST_F(SoundMusicTest, TracksAreSortedIntoFoundAndMissing)
{
    SoundManager* manager = startMusic();
    const SoundManager::MusicGroup* three = manager->getMusicGroup(3);
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->mTracks.size(), 1u);
    // Found tracks are held by their path on disk, ready to be opened as streams, while missing
    // ones keep the name from the list.
    EXPECT_EQ(three->mTracks[0], mFolder.file("/Music/ramp.wav"));
    const SoundManager::MusicGroup* four = manager->getMusicGroup(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->mTracks.size(), 1u);
    ASSERT_EQ(four->mMissingTracks.size(), 1u);
    EXPECT_EQ(four->mMissingTracks[0], "/Music/ba.wav");
    EXPECT_EQ(manager->getMusicGroup(7), nullptr); // created only by an answer
    // -1 stands for no current group.
    EXPECT_EQ(manager->getCurrentMusicGroup(), -1);
    EXPECT_FALSE(manager->isMusicPlaying());
}

TEST_F(SoundMusicTest, MusicLoopsOnTheMusicGroupUntilStopped)
{
    SoundManager* manager = startMusic();
    ASSERT_TRUE(manager->playMusicFromGroup(3, false));
    EXPECT_TRUE(manager->isMusicPlaying());
    EXPECT_EQ(manager->getCurrentMusicGroup(), 3);
    // Two whole rounds of 4000 frames and 100 more, so the music must have started over twice to
    // be at frame 100.
    mix(kRampFrames * 2 + 100);
    EXPECT_TRUE(manager->isMusicPlaying());
    EXPECT_NEAR(rampPosition(), 100.0f, 1.0f);
    manager->setMusicVolume(0.5f);
    // Reading the position used up frame 100, so this is frame 101 at half volume: 0.8 * 101 /
    // 4000 * 0.5, about 0.01.
    EXPECT_NEAR(mix(1)[0], 0.8f * 101 / kRampFrames * 0.5f, 1e-3f);

    // Ogg tracks stream too.
    ASSERT_TRUE(manager->playMusicFromGroup(4, false));
    EXPECT_EQ(manager->getCurrentMusicGroup(), 4);
    float loudest = 0.0f;
    // A tone keeps passing through zero, so one sample proves nothing; the peak over a stretch
    // does.
    for (float v : mix(400))
    {
        loudest = std::max(loudest, std::abs(v));
    }
    EXPECT_GT(loudest, 0.1f);

    manager->stopMusic();
    EXPECT_EQ(manager->getCurrentMusicGroup(), -1);
    EXPECT_FALSE(manager->isMusicPlaying());
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
}

TEST_F(SoundMusicTest, PlayingGroupIsRestartedOnlyWhenAsked)
{
    SoundManager* manager = startMusic();
    ASSERT_TRUE(manager->playMusicFromGroup(3, false));
    mix(1000);
    // The call reports success although it changes nothing: the ramp goes on from frame 1000.
    EXPECT_TRUE(manager->playMusicFromGroup(3, false));
    EXPECT_NEAR(rampPosition(), 1000.0f, 1.0f);
    EXPECT_TRUE(manager->playMusicFromGroup(3, true));
    EXPECT_NEAR(rampPosition(), 0.0f, 1.0f);

    // A paused channel does not count as playing: the group starts again.
    mix(500);
    manager->pauseMusic();
    EXPECT_TRUE(manager->isMusicPaused());
    EXPECT_FALSE(manager->isMusicPlaying());
    EXPECT_TRUE(manager->playMusicFromGroup(3, false));
    EXPECT_TRUE(manager->isMusicPlaying());
    EXPECT_NEAR(rampPosition(), 0.0f, 1.0f);
    manager->pauseMusic();
    manager->resumeMusic();
    EXPECT_TRUE(manager->isMusicPlaying());
}

TEST_F(SoundMusicTest, OtherAudioMutesTheMusicUnlessOnTheSimulator)
{
    SoundManager* manager = startMusic();
    ASSERT_TRUE(manager->playMusicFromGroup(3, false));
    // Brings the ramp to about 0.4. At its start the music is almost silent, and muting could not
    // be told from playing.
    mix(2000);
    Kestovar::Host::AudioSystem::setOtherAudioPlaying(true);
    EXPECT_TRUE(manager->systemMusicIsPlaying());
    // Refused while other audio plays, even though the group is already running, and the running
    // channel is left as it is.
    EXPECT_FALSE(manager->playMusicFromGroup(3, false));
    EXPECT_TRUE(manager->isMusicPlaying());
    // Muting follows the other audio only when this is called, in both directions.
    manager->updateMusicMuteStatus();
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
    Kestovar::Host::AudioSystem::setOtherAudioPlaying(false);
    manager->updateMusicMuteStatus();
    EXPECT_GT(heard(), 0.1f);

    Kestovar::Host::AudioSystem::setOtherAudioPlaying(true);
    // On the simulator other audio is not counted, although it is still reported as playing here.
    Kestovar::PlatformManager::getInstancePtr()->mIsSimulator = 1;
    EXPECT_FALSE(manager->systemMusicIsPlaying());
    // The platform manager is shared, so the flag is put back for later tests.
    Kestovar::PlatformManager::getInstancePtr()->mIsSimulator = 0;
}

TEST_F(SoundMusicTest, PausingTheMusicGroupIsItsOwnSwitch)
{
    SoundManager* manager = startMusic();
    ASSERT_TRUE(manager->playMusicFromGroup(3, false));
    mix(2000);
    // Pauses the channel group and not the channel, unlike pauseMusic: it is silent, yet
    // isMusicPlaying stays true.
    manager->setMusicPaused(true);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
    EXPECT_TRUE(manager->isMusicPlaying()); // the channel itself is not paused
    manager->setMusicPaused(false);
    EXPECT_GT(heard(), 0.1f);
    // Pausing everything reaches the music as well.
    manager->setAllPaused(true);
    EXPECT_NEAR(heard(), 0.0f, 1e-4f);
    manager->setAllPaused(false);
    EXPECT_GT(heard(), 0.1f);
}

TEST_F(SoundMusicTest, GroupsThatCannotPlayLeaveTheMusicAlone)
{
    SoundManager* manager = startMusic();
    ASSERT_TRUE(manager->playMusicFromGroup(3, false));
    // A group with only a missing track, one without tracks, one not in the list and a negative
    // id. Each is refused before the current music is touched.
    for (int group : {5, 7, 99, -1})
    {
        SCOPED_TRACE(group);
        EXPECT_FALSE(manager->playMusicFromGroup(group, false));
        EXPECT_EQ(manager->getCurrentMusicGroup(), 3);
        EXPECT_TRUE(manager->isMusicPlaying());
    }

    // A track whose file went away: the music stops and its group is paused.
    std::filesystem::remove(mFolder.file("/Music/tune.ogg"));
    EXPECT_FALSE(manager->playMusicFromGroup(4, false));
    EXPECT_FALSE(manager->isMusicPlaying());
    EXPECT_EQ(manager->getCurrentMusicGroup(), -1);
    bool paused = false;
    manager->getChannelGroup(SoundManager::GroupMusic)->getPaused(paused);
    EXPECT_TRUE(paused);
    // A track that plays again unpauses it.
    EXPECT_TRUE(manager->playMusicFromGroup(3, false));
    manager->getChannelGroup(SoundManager::GroupMusic)->getPaused(paused);
    EXPECT_FALSE(paused);
}

TEST_F(SoundMusicTest, ArrivedTracksMatchByTheirWholeFileName)
{
    SoundManager* manager = startMusic();
    // At 0 Hz the tone is a steady level, so one reading of 0.25 is enough to recognise the track.
    write("/Downloads/a.wav", Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 1, 800, 0.0f, 0.25f)));
    write("/Downloads/later.wav", Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(kRate, 1, 800, 0.0f, 0.25f)));
    const std::string similar = mFolder.file("/Downloads/a.wav");
    const std::string later = mFolder.file("/Downloads/later.wav");

    // "a.wav" is not the missing "ba.wav": nothing moves.
    manager->refreshStreamedTrack(similar, -1);
    EXPECT_EQ(manager->getMusicGroup(4)->mMissingTracks.size(), 1u);
    EXPECT_EQ(manager->getMusicGroup(4)->mTracks.size(), 1u);

    // Matched by file name although the folder differs: the list has it under /Music and it
    // arrived under /Downloads. The track is stored with its new path.
    manager->refreshStreamedTrack(later, -1);
    const SoundManager::MusicGroup* five = manager->getMusicGroup(5);
    ASSERT_EQ(five->mTracks.size(), 1u);
    EXPECT_EQ(five->mTracks[0], later);
    EXPECT_TRUE(five->mMissingTracks.empty());
    EXPECT_TRUE(manager->playMusicFromGroup(5, false));
    EXPECT_NEAR(heard(), 0.25f, 1e-3f);

    // A found track that is replaced moves to the end of its group.
    const std::string newTune = mFolder.file("/Downloads/tune.ogg");
    // No file was written at this path, so the entry is replaced by name alone. The count stays at
    // 1 because the old path goes.
    manager->refreshStreamedTrack(newTune, 4);
    EXPECT_EQ(manager->getMusicGroup(4)->mTracks.back(), newTune);
    EXPECT_EQ(manager->getMusicGroup(4)->mTracks.size(), 1u);
    // Only within the group named; paths that climb out are refused.
    manager->refreshStreamedTrack(mFolder.file("/Downloads/ramp.wav"), 4);
    EXPECT_EQ(manager->getMusicGroup(3)->mTracks[0], mFolder.file("/Music/ramp.wav"));
    manager->refreshStreamedTrack(mFolder.path() + "/../a.wav", -1);
    EXPECT_EQ(manager->getMusicGroup(4)->mMissingTracks.size(), 1u);
}

TEST_F(SoundMusicTest, RenamingATrackNeverMakesGroups)
{
    SoundManager* manager = startMusic();
    // The old path is in no group. The search must not create an entry for the ids it looks at, or
    // the groups checked below would no longer be null.
    manager->modifyMusicFilePath("/nowhere.wav", "/elsewhere.wav");
    for (int group : {0, 1, 2, 6})
    {
        EXPECT_EQ(manager->getMusicGroup(group), nullptr) << group;
    }
    const std::string old = mFolder.file("/Music/ramp.wav");
    manager->modifyMusicFilePath(old, "/Music/renamed.wav");
    // The new path is stored exactly as given, without being turned into a path on disk and
    // although no such file exists.
    EXPECT_EQ(manager->getMusicGroup(3)->mTracks[0], "/Music/renamed.wav");
}

} // namespace
