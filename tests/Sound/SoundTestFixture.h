#pragma once

// A sound manager on the silent output at 16 kHz, with its files served from
// memory, so tests hear exactly what was mixed.

#include "Containers/Callback.h"
#include "Containers/MemberCallback.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"
#include "support/AudioFixtures.h"
#include "support/MemoryFileHandler.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace soundtest
{

inline constexpr int kRate = 16000;

// A WAV of a constant level, as file bytes.
inline std::string levelWav(float level, int frames)
{
    const auto bytes = KestovarTest::wavBytes(KestovarTest::makeTone(kRate, 1, frames, 0.0f, level));
    return std::string(bytes.begin(), bytes.end());
}

// Collects every instance a ready callback hands over.
struct Received
{
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> instances;
    std::vector<int> indices;
    std::vector<std::string> fileNames;
    std::vector<Kestovar::PropertyList> userData;
    std::vector<bool> loaded;

    void groupReady(void* data)
    {
        auto* params = static_cast<Kestovar::SoundManager::SoundInstanceLoadedParameters*>(data);
        loaded.push_back(params->mLoaded);
        instances.push_back(params->mInstance);
        indices.push_back(params->mIndex);
        userData.push_back(params->mUserData);
    }

    void fileReady(void* data)
    {
        auto* params = static_cast<Kestovar::SoundManager::SoundFileInstanceLoadedParameters*>(data);
        loaded.push_back(params->mLoaded);
        instances.push_back(params->mInstance);
        fileNames.push_back(params->mFileName);
        userData.push_back(params->mUserData);
    }

    Kestovar::SharedPtr<Kestovar::Callback> groupCallback()
    {
        return Kestovar::SharedPtr<Kestovar::Callback>(
            new Kestovar::MemberCallback<Received>(this, &Received::groupReady));
    }

    Kestovar::SharedPtr<Kestovar::Callback> fileCallback()
    {
        return Kestovar::SharedPtr<Kestovar::Callback>(
            new Kestovar::MemberCallback<Received>(this, &Received::fileReady));
    }
};

class SoundManagerTest : public ::testing::Test
{
protected:
    SoundManagerTest()
    {
        Kestovar::SoundManager::teardown();
        Kestovar::TextManager::mCurrentLanguage = Kestovar::ENGLISH_NTSC;
        Kestovar::PlatformManager::getInstancePtr()->mIsSimulator = 0;
        Kestovar::Host::AudioSystem::setOtherAudioPlaying(false);
    }

    ~SoundManagerTest() override
    {
        Kestovar::SoundManager::teardown();
        Kestovar::Host::AudioSystem::setOtherAudioPlaying(false);
    }

    // Serves the list as "/Audio/sounds.xml" and starts the manager on it.
    Kestovar::SoundManager* start(const std::string& soundList)
    {
        mFiles.setFile("/Audio/sounds.xml", soundList);
        Kestovar::SoundManager* manager = Kestovar::SoundManager::getInstancePtr();
        manager->init("/Audio/sounds.xml", kRate);
        return manager;
    }

    // Mixes `frames` frames; the left channel of each.
    std::vector<float> mix(int frames)
    {
        std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
        EXPECT_EQ(Kestovar::SoundManager::getInstancePtr()->getAudioSystem()->pull(stereo.data(), frames),
                  Kestovar::Host::AudioResult::Ok);
        std::vector<float> left;
        for (int i = 0; i < frames; ++i)
        {
            left.push_back(stereo[2 * static_cast<std::size_t>(i)]);
        }
        return left;
    }

    // The level heard over the next few frames (all equal for level sounds).
    float heard(int frames = 8)
    {
        const auto left = mix(frames);
        return left.empty() ? 0.0f : left.back();
    }

    KestovarTest::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
    KestovarTest::MemoryFileHandler mFiles;
};

} // namespace soundtest
