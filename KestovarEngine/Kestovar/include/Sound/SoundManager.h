#pragma once

// The engine's single owner of audio: numbered sound groups read from a sound
// list, samples loaded through the file manager when first needed, playable
// instances, voice lines with subtitles, sound files played by path, three
// channel groups (effects, voice, music) and the looping music stream.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundResource.h"
#include "Text/Language.h"
#include "Utilities/PropertyList.h"
#include "host/audio/AudioChannel.h"
#include "host/audio/AudioChannelGroup.h"
#include "host/audio/AudioSound.h"
#include "host/audio/AudioSystem.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar
{

class ContentReader;

class SoundManager
{
public:
    struct SoundInfo
    {
        std::string mFileName;
        SharedPtr<SoundResource> mResource;
        float mBaseVolume = 1.0f;
        bool mLoop = false;
        bool mIsMusic = false;
        bool mIsVoice = false;
        std::string mSubtitleKey;
    };

    struct SoundGroup
    {
        std::vector<SoundInfo> mSounds;
        std::vector<SoundInfo> mMissingSounds;
    };

    struct MusicGroup
    {
        std::vector<std::string> mTracks;
        std::vector<std::string> mMissingTracks;
        int mCurrentTrack = 0;
    };

    struct GotSoundCallbackData
    {
        PropertyList mUserData;
        SharedPtr<Callback> mCallback;
    };

    // What a group sound's ready callback receives. A sample that could not be
    // loaded still answers every request waiting for it, with mLoaded false and
    // an instance that holds no sound (playing it plays nothing).
    struct SoundInstanceLoadedParameters
    {
        int mGroup;
        int mIndex;
        SharedPtr<SoundEffectInstance> mInstance;
        PropertyList mUserData;
        bool mLoaded = true;
    };

    // What a sound file's ready callback receives; mLoaded as above.
    struct SoundFileInstanceLoadedParameters
    {
        std::string mFileName;
        SharedPtr<SoundEffectInstance> mInstance;
        PropertyList mUserData;
        bool mLoaded = true;
    };

    // What the subtitle callback receives.
    struct SubtitlePlayedParameters
    {
        std::string mSubtitleKey;
        float mDuration;
    };

    static SoundManager* getInstancePtr();
    static void teardown();

    void init(const std::string& soundListPath, unsigned int sampleRate);
    // Once a frame. `dt` also moves time on when there is no audio device.
    void update(float dt);

    // Sound list and groups.
    void addSound(int group, std::string fileName, bool loop, float volume, bool loadNow, bool isMusic, bool isVoice);
    void setLocalizedFolderMapping(Language language, const std::string& folder);
    int soundCountForGroup(int group) const;
    int getLiveTracksInSoundGroup(int group) const;
    void refreshSound(const std::string& fileName, bool load, int group);
    void initDefaultSubtitleText();

    // Playing.
    void newSoundFromGroup(int group, SharedPtr<Callback> ready, const PropertyList& userData);
    void newSoundSpecific(int group, int index, SharedPtr<Callback> ready, const PropertyList& userData);
    void playSoundFromGroup(int group, float volume, float pitch);
    void playSoundSpecific(int group, int index, float volume);
    void playSoundSpecific(int group, int index, float volume, float pitch);
    void getSoundFile(const std::string& path, SharedPtr<Callback> ready, const PropertyList& userData, bool isVoice);
    void playSoundFile(const std::string& path, float volume, float pitch, bool isVoice);
    void subtitlePlayed(const std::string& key, float seconds);
    void setSubtitleCallback(SharedPtr<Callback> callback) { mSubtitleCallback = callback; }

    // Volumes, pausing, memory.
    void setSoundVolume(float volume);
    void setVoiceVolume(float volume);
    void setMusicVolume(float volume);
    float getSoundVolume() const { return mSoundVolume; }
    float getVoiceVolume() const { return mVoiceVolume; }
    float getMusicVolume() const { return mMusicVolume; }
    bool isSoundEnabled() const { return mSoundEnabled; }
    bool isVoiceEnabled() const { return mVoiceEnabled; }
    void setSoundEnabled(bool enabled) { mSoundEnabled = enabled; }
    void setVoiceEnabled(bool enabled) { mVoiceEnabled = enabled; }
    void setAllPaused(bool paused);
    void freeGroup(int group, bool force);
    void optimize(bool force);
    void unloadAllSounds();
    void debugLogMemory();

    // Music and streamed tracks.
    bool playMusicFromGroup(int group, bool restart);
    void stopMusic();
    bool isMusicPlaying();
    bool isMusicPaused();
    void pauseMusic();
    void resumeMusic();
    void setMusicPaused(bool paused);
    bool systemMusicIsPlaying();
    void updateMusicMuteStatus();
    void modifyMusicFilePath(const std::string& oldPath, const std::string& newPath);
    void refreshStreamedTrack(const std::string& path, int group);
    int getCurrentMusicGroup() const { return mCurrentMusicGroup; }

    // Read access for tools and tests.
    const SoundGroup* getSoundGroup(int group) const;
    const MusicGroup* getMusicGroup(int group) const;
    const std::vector<SoundInfo>& getFileSounds() const { return mFileSounds; }
    std::size_t getPendingLoadCount() const { return mPendingGroupLoads.size() + mPendingFileLoads.size(); }
    Host::AudioSystem* getAudioSystem() const { return mSystem.get(); }
    const std::shared_ptr<Host::AudioChannelGroup>& getChannelGroup(int which) const;

    enum ChannelGroupId
    {
        GroupSFX = 0,
        GroupVoice = 1,
        GroupMusic = 2
    };

    std::string mContentBasePath;

private:
    friend class SoundEffectInstance;

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Sound list.
    void _soundListRead(void* data);
    void _readSoundGroup(ContentReader& group);
    void _readMusicSection(ContentReader& music);
    void _readFolderMappings(ContentReader& mappings);
    void _fileExistsAnswered(void* data);

    // Samples.
    void _loadSound(int group, int index, SharedPtr<Callback> callback, const PropertyList& userData);
    void _soundFileRead(void* data);
    void _soundFileForPathRead(void* data);
    std::string _localizedPath(const std::string& path, PropertyList& request) const;
    // A read of a language folder's file that found nothing is tried again at
    // the listed path; false when the read was not a language-folder read.
    bool _retryUnlocalized(const PropertyList& request, void (SoundManager::*handler)(void*));
    // Answers every request waiting for the sample with failure.
    void _failPendingGroupLoad(int group, int index);
    void _failPendingFileLoad(const std::string& path, bool isVoice);
    std::unique_ptr<Host::AudioSound> _createSample(const std::string& path, char* buffer, unsigned long length,
                                                    bool loop);
    SharedPtr<SoundEffectInstance> _newInstance(const SoundInfo& info) const;
    static void _playInstance(void* data);

    // Music.
    bool _streamMusicAtPath(const std::string& path, int group, int index);

    static SoundManager* sInstance;

    std::map<Language, std::string> mFolderMappings;
    std::map<unsigned int, SoundGroup> mSoundGroups;
    std::set<unsigned int> mAlwaysInMemoryGroups;
    std::vector<SoundInfo> mFileSounds;
    std::map<unsigned int, MusicGroup> mMusicGroups;
    bool mSoundEnabled = true;
    bool mVoiceEnabled = true;
    float mSoundVolume = 1.0f;
    float mVoiceVolume = 1.0f;
    float mMusicVolume = 0.3f;
    std::unique_ptr<Host::AudioSystem> mSystem;
    std::shared_ptr<Host::AudioChannelGroup> mSfxGroup;
    std::shared_ptr<Host::AudioChannelGroup> mVoiceGroup;
    std::shared_ptr<Host::AudioChannelGroup> mMusicGroup;
    std::unique_ptr<Host::AudioSound> mMusicStream;
    Host::AudioChannel mMusicChannel;
    int mCurrentMusicGroup = -1;
    std::multimap<std::pair<int, int>, GotSoundCallbackData> mPendingGroupLoads;
    std::multimap<std::string, GotSoundCallbackData> mPendingFileLoads;
    SharedPtr<Callback> mSubtitleCallback;
};

} // namespace Kestovar
