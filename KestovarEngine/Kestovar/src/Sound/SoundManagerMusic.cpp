// Music groups: one looping stream at a time on the MUSIC channel group.

#include "Sound/SoundManager.h"

#include "IO/ContentPath.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdlib>

namespace Kestovar
{

using Host::AudioResult;

namespace
{

// A stored track path matches a file name when its own file name (after its
// last '/') is exactly that name.
bool sameFileName(const std::string& stored, const std::string& name)
{
    return StringHelper::removePath(stored) == name;
}

// Moves the first match of `name` out of `from` and appends `path` to
// `tracks`; false when nothing matched.
bool replaceFirstMatch(std::vector<std::string>& from, std::vector<std::string>& tracks, const std::string& name,
                       const std::string& path)
{
    const auto match =
        std::find_if(from.begin(), from.end(), [&](const std::string& stored) { return sameFileName(stored, name); });
    if (match == from.end())
    {
        return false;
    }
    // The two vectors may be the same one, as in the second call of refreshStreamedTrack. The
    // erase is done before the append for that reason, and match is not used afterwards. Replacing
    // b in [a, b, c] gives [a, c, new], so the track changes its index.
    from.erase(match);
    tracks.push_back(path);
    return true;
}

} // namespace

// Starts a random track of the group, unless that group is already playing and no restart is asked
// for. In that case the track goes on, and the result tells whether system music is silent. A
// track halted by pauseMusic does not count as playing, so it is replaced by a fresh pick.
bool SoundManager::playMusicFromGroup(int group, bool restart)
{
    const bool result = !systemMusicIsPlaying() && !mMusicGroups.empty();
    if (isMusicPlaying() && mCurrentMusicGroup == group && !restart)
    {
        return result;
    }
    const auto found = mMusicGroups.find(static_cast<unsigned>(group));
    if (group < 0 || found == mMusicGroups.end() || found->second.mTracks.empty())
    {
        return false;
    }
    const int track = Random::global().next() % static_cast<int>(found->second.mTracks.size());
    const std::string path = found->second.mTracks[static_cast<std::size_t>(track)];
    const bool started = _streamMusicAtPath(path, group, track);
    if (mMusicGroup)
    {
        // A successful start also lifts a pause set through setMusicPaused; a failed one leaves
        // the whole music group paused.
        mMusicGroup->setPaused(!started);
    }
    return started;
}

bool SoundManager::_streamMusicAtPath(const std::string& path, int group, int index)
{
    if (!mMusicChannel.isNull())
    {
        // The old channel has to stop before its stream is replaced below. It also means that a
        // track which then fails to open leaves silence, not the previous music.
        stopMusic();
    }
    if (!mSystem)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR loading streamed audio file {%s} - [%s]\n", path.c_str(),
                       Host::audioResultText(AudioResult::NotInitialized));
        return false;
    }
    std::unique_ptr<Host::AudioSound> stream;
    AudioResult result = mSystem->createStream(path, Host::AudioLoopMode::Normal, stream);
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR loading streamed audio file {%s} - [%s]\n", path.c_str(),
                       Host::audioResultText(result));
        return false;
    }
    // The member owns the stream for as long as the channel plays from it.
    mMusicStream = std::move(stream);
    mCurrentMusicGroup = group;
    mMusicGroups[static_cast<unsigned>(group)].mCurrentTrack = index;
    // Started paused and moved into its group first, so that not a sample
    // plays past the music volume.
    result = mMusicStream->play(true, mMusicChannel);
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR playing sound! [%s]\n", Host::audioResultText(result));
        return false;
    }
    mMusicChannel.setChannelGroup(mMusicGroup);
    mMusicChannel.setPaused(false);
    return true;
}

// The channel is stopped and let go before the stream it plays from is destroyed. Setting the
// group to -1 keeps a later playMusicFromGroup from taking the old group as current.
void SoundManager::stopMusic()
{
    mMusicChannel.stop();
    mMusicChannel.reset();
    mMusicStream.reset();
    mCurrentMusicGroup = -1;
}

// A failed query counts as not playing. This is not the opposite of isMusicPaused: with no
// channel, or one that has finished, both return false.
bool SoundManager::isMusicPlaying()
{
    bool playing = false;
    bool paused = false;
    return !mMusicChannel.isNull() && mMusicChannel.isPlaying(playing) == AudioResult::Ok && playing &&
           mMusicChannel.getPaused(paused) == AudioResult::Ok && !paused;
}

bool SoundManager::isMusicPaused()
{
    bool playing = false;
    bool paused = false;
    return !mMusicChannel.isNull() && mMusicChannel.isPlaying(playing) == AudioResult::Ok && playing &&
           mMusicChannel.getPaused(paused) == AudioResult::Ok && paused;
}

// Pauses the channel of the current track, whereas setMusicPaused acts on the channel group.
// resumeMusic undoes this one and does not touch the group's pause.
void SoundManager::pauseMusic()
{
    if (!mMusicChannel.isNull())
    {
        mMusicChannel.setPaused(true);
    }
}

void SoundManager::resumeMusic()
{
    if (!mMusicChannel.isNull())
    {
        mMusicChannel.setPaused(false);
    }
}

void SoundManager::setMusicPaused(bool paused)
{
    if (mMusicGroup)
    {
        mMusicGroup->setPaused(paused);
    }
}

bool SoundManager::systemMusicIsPlaying()
{
    if (!mSystem)
    {
        return false;
    }
    bool playing = false;
    const AudioResult result = mSystem->otherAudioIsPlaying(playing);
    if (result != AudioResult::Ok)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR checking for system music: [%s]\n",
                       Host::audioResultText(result));
    }
    // On the simulator the answer is dropped, so music there is neither muted nor reported as
    // blocked by other audio.
    if (PlatformManager::getInstancePtr()->mIsSimulator == 1)
    {
        return false;
    }
    return playing;
}

// Takes the state at the moment of the call, so it has to be called again when other audio starts
// or stops.
void SoundManager::updateMusicMuteStatus()
{
    if (mMusicGroup)
    {
        mMusicGroup->setMute(systemMusicIsPlaying());
    }
}

// Compares the whole stored path, unlike refreshStreamedTrack, and replaces it in place so that
// track indices hold. The first match ends the search, and a stream already open is not reopened.
void SoundManager::modifyMusicFilePath(const std::string& oldPath, const std::string& newPath)
{
    for (auto& entry : mMusicGroups)
    {
        for (std::string& track : entry.second.mTracks)
        {
            if (track == oldPath)
            {
                track = newPath;
                return;
            }
        }
    }
}

void SoundManager::refreshStreamedTrack(const std::string& path, int group)
{
    if (path.empty() || !ContentPath::hasNoParentReference(path))
    {
        Logger::printf("Kestovar", Logger::Error, "SoundManager::refreshStreamedTrack - refused path '%s'\n",
                       path.c_str());
        return;
    }
    // Matching is by file name alone, so a file may come from another folder: "dl/theme.ogg"
    // replaces a stored "music/theme.ogg".
    const std::string name = StringHelper::removePath(path);
    auto refreshIn = [&](MusicGroup& music) {
        // The missing list is tried first, so a track that has just arrived becomes playable
        // before a present one of the same name is replaced.
        return replaceFirstMatch(music.mMissingTracks, music.mTracks, name, path) ||
               replaceFirstMatch(music.mTracks, music.mTracks, name, path);
    };
    if (group == -1)
    {
        for (auto& entry : mMusicGroups)
        {
            if (refreshIn(entry.second))
            {
                return;
            }
        }
        return;
    }
    const auto found = mMusicGroups.find(static_cast<unsigned>(group));
    // Negative ids other than -1 are refused here; the cast above would have turned them into
    // large unsigned numbers.
    if (group >= 0 && found != mMusicGroups.end())
    {
        refreshIn(found->second);
    }
}

} // namespace Kestovar
