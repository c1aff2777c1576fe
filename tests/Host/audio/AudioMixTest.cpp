// The mixer: channels add up, and volume, pause, stop, loop, pitch and
// channel groups change what is heard and when sounds end.

#include "AudioTestHelpers.h"

#include <cmath>

using namespace audiotest;
using Host::AudioLoopMode;
using Host::AudioResult;

namespace
{

// The samples are interleaved stereo, so i moves two at a time and i / 2 is the frame named in a
// failure: sample 201 is the right side of frame 100. A failed ASSERT_NEAR leaves only this
// function, so the calling test goes on. An empty buffer passes without a check.
void expectAll(const std::vector<float>& out, float left, float right, const char* what)
{
    for (std::size_t i = 0; i < out.size(); i += 2)
    {
        ASSERT_NEAR(out[i], left, 1e-4f) << what << " frame " << i / 2;
        ASSERT_NEAR(out[i + 1], right, 1e-4f) << what << " frame " << i / 2;
    }
}

// The caller must keep the returned pointer for as long as the group should act: dropping the last
// reference releases the group and hands its channels to the master.
std::shared_ptr<Host::AudioChannelGroup> group(Host::AudioSystem& system, const char* name)
{
    std::shared_ptr<Host::AudioChannelGroup> g;
    EXPECT_EQ(system.createChannelGroup(name, g), AudioResult::Ok);
    return g;
}

} // namespace

TEST(AudioMixing, TwoChannelsAddUpAndTheSumIsClipped)
{
    auto system = makeSilentSystem();
    auto quarter = makeSound(*system, level(0.25f, 1000));
    // Left 0.125, right -0.5.
    Kestovar::Testing::Pcm split{kRate, 2, {}};
    for (int i = 0; i < 1000; ++i)
    {
        split.samples.push_back(0.125f);
        split.samples.push_back(-0.5f);
    }
    auto splitSound = makeSound(*system, split);
    auto a = start(*quarter);
    auto b = start(*splitSound);
    // The mono sound is heard at full level on both sides, so left is 0.25 + 0.125 = 0.375 and
    // right is 0.25 - 0.5 = -0.25.
    expectAll(pull(*system, 100), 0.375f, -0.25f, "two channels");

    auto loud = makeSound(*system, level(0.9f, 1000));
    auto c = start(*loud);
    // Left would reach 0.375 + 0.9 = 1.275 and is cut to 1.0, while right is -0.25 + 0.9 = 0.65
    // and stays. Clipping therefore works on each side's finished sum, not on single channels.
    expectAll(pull(*system, 100), 1.0f, 0.65f, "clipped");
}

TEST(AudioMixing, ChannelVolumeScalesAndIsClamped)
{
    auto system = makeSilentSystem();
    auto sound = makeSound(*system, level(0.5f, 4000));
    auto channel = start(*sound);
    struct Case
    {
        float set;
        float stored;
    };
    // Volumes outside 0 to 1 are accepted with Ok and stored at the nearer limit. The last case
    // follows a volume of 0, which shows that silence by volume does not end the channel.
    for (const Case c : {Case{0.5f, 0.5f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{1.0f, 1.0f}})
    {
        ASSERT_EQ(channel.setVolume(c.set), AudioResult::Ok);
        // No case stores -1, so a getVolume that wrote nothing would be noticed.
        float volume = -1;
        channel.getVolume(volume);
        EXPECT_EQ(volume, c.stored);
        expectAll(pull(*system, 50), 0.5f * c.stored, 0.5f * c.stored, "volume");
    }
    // NaN has no nearer limit to be clamped to, so it is refused instead of stored.
    EXPECT_EQ(channel.setVolume(std::nanf("")), AudioResult::InvalidParameter);
}

TEST(AudioMixing, PausedChannelIsSilentHoldsItsPlaceAndStillPlays)
{
    auto system = makeSilentSystem();
    Kestovar::Testing::Pcm steps = level(0.1f, 200);
    // The second half gets its own level, so the output tells where in the sound playback resumes
    // after a pause.
    for (int i = 100; i < 200; ++i)
    {
        steps.samples[static_cast<std::size_t>(i)] = 0.3f;
    }
    auto sound = makeSound(*system, steps);
    auto channel = start(*sound, true);
    // 500 frames is more than the whole 200-frame sound. If a paused channel moved on, it would
    // have ended here and the first half could not follow.
    expectAll(pull(*system, 500), 0.0f, 0.0f, "started paused");
    bool paused = false;
    channel.getPaused(paused);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(playing(channel));

    channel.setPaused(false);
    expectAll(pull(*system, 100), 0.1f, 0.1f, "first half");
    channel.setPaused(true);
    expectAll(pull(*system, 300), 0.0f, 0.0f, "paused again");
    channel.setPaused(false);
    expectAll(pull(*system, 100), 0.3f, 0.3f, "second half");
    // All 200 frames have been heard by now, but a channel ends only when the mixer asks for a
    // frame past its last one. The extra frame makes it do so.
    pull(*system, 1);
    EXPECT_FALSE(playing(channel));
}

TEST(AudioMixing, StoppedOrFinishedChannelRefusesEveryCall)
{
    auto system = makeSilentSystem();
    auto sound = makeSound(*system, level(0.5f, 100));
    auto stopped = start(*sound);
    EXPECT_EQ(stopped.stop(), AudioResult::Ok);
    auto finished = start(*sound);
    // 100 frames of sound and one more to let the channel notice its end.
    pull(*system, 101);
    for (Host::AudioChannel* channel : {&stopped, &finished})
    {
        // Starting from true proves that isPlaying writes false even when it answers
        // InvalidHandle, which the playing() helper's callers can rely on.
        bool isPlaying = true;
        EXPECT_EQ(channel->isPlaying(isPlaying), AudioResult::InvalidHandle);
        EXPECT_FALSE(isPlaying);
        EXPECT_EQ(channel->setVolume(1.0f), AudioResult::InvalidHandle);
        EXPECT_EQ(channel->setPaused(false), AudioResult::InvalidHandle);
        EXPECT_EQ(channel->setFrequency(100.0f), AudioResult::InvalidHandle);
        EXPECT_EQ(channel->stop(), AudioResult::InvalidHandle);
    }
    expectAll(pull(*system, 50), 0.0f, 0.0f, "nothing left");

    // A new sound on the same channel is not reachable through an old handle.
    auto other = start(*sound);
    EXPECT_EQ(stopped.stop(), AudioResult::InvalidHandle);
    EXPECT_TRUE(playing(other));
    // A default-made handle is null and gives the same result code as one whose sound is over, so
    // callers need only one check.
    EXPECT_TRUE(Host::AudioChannel().isNull());
    EXPECT_EQ(Host::AudioChannel().stop(), AudioResult::InvalidHandle);
}

TEST(AudioMixing, LoopModeDecidesWhetherTheSoundRepeats)
{
    auto system = makeSilentSystem();
    Kestovar::Testing::Pcm ramp = level(0.0f, 50);
    for (int i = 0; i < 50; ++i)
    {
        ramp.samples[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i);
    }
    auto looping = makeSound(*system, ramp, AudioLoopMode::Normal);
    EXPECT_EQ(looping->loopMode(), AudioLoopMode::Normal);
    auto channel = start(*looping);
    AudioLoopMode mode = AudioLoopMode::Off;
    channel.getLoopMode(mode);
    EXPECT_EQ(mode, AudioLoopMode::Normal);
    // 175 frames are three passes of 50 and half of a fourth, which leaves the channel at frame 25
    // of the ramp.
    const auto out = pull(*system, 175);
    for (int i = 0; i < 175; ++i)
    {
        // The index wraps with the length: output frame 60 must be ramp frame 10, level 0.1. A
        // frame lost or doubled at the seam would shift everything after it.
        ASSERT_NEAR(out[2 * i], 0.01f * static_cast<float>(i % 50), 1e-4f) << i;
    }
    EXPECT_TRUE(playing(channel));

    // Turned off while playing, it finishes the pass it is in.
    channel.setLoopMode(AudioLoopMode::Off);
    // 25 frames are left of the current pass, and the 26th makes the channel end.
    pull(*system, 26);
    EXPECT_FALSE(playing(channel));

    // The mode set on the sound is taken up by channels started from then on, so this one plays a
    // single pass of 50 frames and ends on the 51st.
    EXPECT_EQ(looping->setLoopMode(AudioLoopMode::Off), AudioResult::Ok);
    auto once = start(*looping);
    pull(*system, 50);
    EXPECT_TRUE(playing(once));
    pull(*system, 1);
    EXPECT_FALSE(playing(once));
    // The cast takes a raw 7 past the compiler, so the check at run time has to refuse it.
    EXPECT_EQ(looping->setLoopMode(static_cast<AudioLoopMode>(7)), AudioResult::InvalidParameter);
}

TEST(AudioMixing, FrequencySetsPitchAndSpeed)
{
    auto system = makeSilentSystem();
    Kestovar::Testing::Pcm half = Kestovar::Testing::makeTone(kRate / 2, 1, 400, 0.0f, 0.5f);
    auto slowSource = makeSound(*system, half); // 8 kHz: plays at half a frame per output frame
    auto normal = makeSound(*system, level(0.5f, 400));

    // 400 frames at half a frame per output frame last 800 output frames: still playing after 799,
    // over after 801. The test steps around the exact end so that rounding of the position does
    // not matter.
    auto slow = start(*slowSource);
    pull(*system, 799);
    EXPECT_TRUE(playing(slow));
    pull(*system, 2);
    EXPECT_FALSE(playing(slow));

    auto fast = start(*normal);
    float base = 0;
    fast.getFrequency(base);
    // Until it is changed, a channel's frequency is the sample rate of its sound.
    EXPECT_EQ(base, static_cast<float>(kRate));
    ASSERT_EQ(fast.setFrequency(base * 2), AudioResult::Ok);
    // At twice the rate the 400 frames are used up in 200 output frames, so the checks stand at
    // 199 and 201.
    pull(*system, 199);
    EXPECT_TRUE(playing(fast));
    pull(*system, 2);
    EXPECT_FALSE(playing(fast));

    auto held = start(*normal);
    // Zero is a legal frequency that holds the position: the 400-frame sound is still playing
    // after 1000 frames.
    ASSERT_EQ(held.setFrequency(0.0f), AudioResult::Ok);
    pull(*system, 1000);
    EXPECT_TRUE(playing(held));
    // Negative, NaN and far too high values are refused, so there is no playing backwards through
    // a negative frequency.
    for (float bad : {-1.0f, std::nanf(""), 1e9f})
    {
        EXPECT_EQ(held.setFrequency(bad), AudioResult::InvalidParameter);
    }
}

TEST(AudioMixing, FullSystemTakesOverTheOldestOneShotButNeverALoop)
{
    auto system = makeSilentSystem(2);
    auto oneShot = makeSound(*system, level(0.1f, 1000));
    auto loop = makeSound(*system, level(0.1f, 1000), AudioLoopMode::Normal);

    auto first = start(*oneShot);
    auto second = start(*oneShot);
    // Both channels are taken, so this play succeeds by ending the oldest one-shot, and the handle
    // to it goes dead.
    auto third = start(*oneShot);
    EXPECT_FALSE(playing(first));
    EXPECT_TRUE(playing(second));
    EXPECT_TRUE(playing(third));

    // Both one-shots are stopped first, so the loops get free channels and nothing that may be
    // taken over is left.
    second.stop();
    third.stop();
    auto loopA = start(*loop);
    auto loopB = start(*loop);
    Host::AudioChannel refused;
    // With a loop on each of the two channels, play fails and the handle it was given stays null.
    EXPECT_EQ(oneShot->play(false, refused), AudioResult::NoFreeChannel);
    EXPECT_TRUE(refused.isNull());
    EXPECT_TRUE(playing(loopA));
    EXPECT_TRUE(playing(loopB));
}

TEST(AudioMixing, DestroyingASoundStopsItsChannels)
{
    auto system = makeSilentSystem();
    auto sound = makeSound(*system, level(0.5f, 1000), AudioLoopMode::Normal);
    auto a = start(*sound);
    auto b = start(*sound);
    // Looping channels never end by themselves, so only the release of the sound can have stopped
    // them. Were they still mixed, they would add up to 1.0.
    sound.reset();
    EXPECT_FALSE(playing(a));
    EXPECT_FALSE(playing(b));
    expectAll(pull(*system, 20), 0.0f, 0.0f, "after release");
}

TEST(AudioChannelGroups, VolumeMultipliesAndStaysInItsGroup)
{
    auto system = makeSilentSystem();
    auto sfx = group(*system, "SFX");
    auto music = group(*system, "MUSIC");
    EXPECT_EQ(sfx->name(), "SFX");
    auto sound = makeSound(*system, level(0.4f, 4000));
    // Started paused, so nothing is heard before each channel is in its group.
    auto a = start(*sound, true);
    auto b = start(*sound, true);
    ASSERT_EQ(a.setChannelGroup(sfx), AudioResult::Ok);
    ASSERT_EQ(b.setChannelGroup(music), AudioResult::Ok);
    a.setPaused(false);
    b.setPaused(false);
    a.setVolume(0.5f);

    ASSERT_EQ(sfx->setVolume(0.5f), AudioResult::Ok);
    // The sfx channel gives 0.4 * 0.5 (its own volume) * 0.5 (the group's) = 0.1, and the music
    // channel adds an untouched 0.4.
    expectAll(pull(*system, 10), 0.4f * 0.25f + 0.4f, 0.4f * 0.25f + 0.4f, "sfx at half");
    // A group clamps its volume as a channel does: 3.0 is stored as 1.0.
    music->setVolume(3.0f);
    float stored = 0;
    music->getVolume(stored);
    EXPECT_EQ(stored, 1.0f);
    music->setVolume(0.0f);
    expectAll(pull(*system, 10), 0.1f, 0.1f, "music at zero");
    EXPECT_EQ(music->setVolume(std::nanf("")), AudioResult::InvalidParameter);
}

TEST(AudioChannelGroups, PauseHoldsMuteSilencesButTimeGoesOn)
{
    auto system = makeSilentSystem();
    auto voice = group(*system, "VOICE");
    auto sound = makeSound(*system, level(0.5f, 300));
    auto channel = start(*sound, true);
    channel.setChannelGroup(voice);
    channel.setPaused(false);

    voice->setPaused(true);
    bool flag = false;
    voice->getPaused(flag);
    EXPECT_TRUE(flag);
    // The channel itself is not paused; the group alone holds it. 1000 frames would otherwise have
    // run through its 300.
    expectAll(pull(*system, 1000), 0.0f, 0.0f, "group paused");
    EXPECT_TRUE(playing(channel));
    voice->setPaused(false);

    voice->setMute(true);
    voice->getMute(flag);
    EXPECT_TRUE(flag);
    // Unlike a pause, a mute lets the position move: 200 of the 300 frames pass unheard, so just
    // 100 are left to hear below.
    expectAll(pull(*system, 200), 0.0f, 0.0f, "muted");
    voice->setMute(false);
    expectAll(pull(*system, 100), 0.5f, 0.5f, "unmuted, last 100 frames");
    pull(*system, 1);
    EXPECT_FALSE(playing(channel));
}

TEST(AudioChannelGroups, StopEndsOnlyItsOwnChannels)
{
    auto system = makeSilentSystem();
    auto sfx = group(*system, "SFX");
    auto music = group(*system, "MUSIC");
    // The sound loops, so a channel that is no longer playing can only have been stopped.
    auto sound = makeSound(*system, level(0.25f, 1000), AudioLoopMode::Normal);
    auto a = start(*sound);
    auto b = start(*sound);
    auto c = start(*sound);
    a.setChannelGroup(sfx);
    b.setChannelGroup(sfx);
    c.setChannelGroup(music);
    ASSERT_EQ(sfx->stop(), AudioResult::Ok);
    EXPECT_FALSE(playing(a));
    EXPECT_FALSE(playing(b));
    EXPECT_TRUE(playing(c));
    // Only the one music channel is left at 0.25; each sfx channel still mixed would add as much
    // again.
    expectAll(pull(*system, 10), 0.25f, 0.25f, "music left");
}

TEST(AudioChannelGroups, ReleasedGroupHandsItsChannelsToTheMaster)
{
    auto system = makeSilentSystem();
    auto sfx = group(*system, "SFX");
    auto sound = makeSound(*system, level(0.5f, 1000));
    auto channel = start(*sound);
    channel.setChannelGroup(sfx);
    // Zero volume and a pause would each silence the channel, so hearing 0.5 afterwards shows that
    // neither outlives the group.
    sfx->setVolume(0.0f);
    sfx->setPaused(true);
    // This must be the last reference: a channel does not keep its group alive, it falls back to
    // the master group.
    sfx.reset();
    EXPECT_TRUE(playing(channel));
    expectAll(pull(*system, 10), 0.5f, 0.5f, "in the master group");
    EXPECT_EQ(channel.setChannelGroup(nullptr), AudioResult::Ok);

    auto otherSystem = makeSilentSystem();
    auto foreign = group(*otherSystem, "SFX");
    // A group belongs to the system that made it, and an equal name in another system does not
    // help.
    EXPECT_EQ(channel.setChannelGroup(foreign), AudioResult::InvalidParameter);
}

TEST(SilentOutput, UpdateAdvancesTimeAndCapturesTheMix)
{
    auto system = makeSilentSystem();
    auto sound = makeSound(*system, level(0.5f, 1600)); // 100 ms
    system->setCapture(true);
    auto channel = start(*sound);
    // Five updates of 1/60 s make about 83 ms, short of the sound's 100 ms; the 20 ms after them
    // go past its end.
    for (int frame = 0; frame < 5; ++frame)
    {
        ASSERT_EQ(system->update(1.0f / 60.0f), AudioResult::Ok);
    }
    EXPECT_TRUE(playing(channel));
    system->update(0.02f);
    EXPECT_FALSE(playing(channel));
    const auto captured = system->takeCaptured();
    // 5/60 s + 0.02 s at 16 kHz, fractions of a frame carried over.
    EXPECT_NEAR(static_cast<double>(captured.size()) / 2.0, 16000.0 * (5.0 / 60.0 + 0.02), 1.0);
    EXPECT_FLOAT_EQ(captured[0], 0.5f);
    // Captured samples are stereo pairs, so 2 * 1599 is the left side of the sound's last frame
    // and 2 * 1600 the first frame of silence.
    EXPECT_FLOAT_EQ(captured[2 * 1599], 0.5f);
    EXPECT_FLOAT_EQ(captured[2 * 1600], 0.0f);
    // takeCaptured hands the samples over and leaves the buffer empty.
    EXPECT_TRUE(system->takeCaptured().empty());

    for (float bad : {-0.1f, std::nanf(""), INFINITY})
    {
        EXPECT_EQ(system->update(bad), AudioResult::InvalidParameter);
    }
    // A long stall moves time by at most a second.
    auto longSound = makeSound(*system, level(0.5f, kRate * 2));
    auto longChannel = start(*longSound);
    system->update(10.0f);
    EXPECT_TRUE(playing(longChannel));
}
