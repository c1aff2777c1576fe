#pragma once

// For tests of a game's frame-rate probe screen: frame times of the test's
// choosing fed to it as the top screen, so the speed of the machine running
// the tests decides nothing, and the answers the screen's render-to-texture
// hook can be given.

#include <utility>
#include <vector>

namespace Kestovar::Testing
{

// Runs of frames: (count, seconds each).
using Frames = std::vector<std::pair<int, float>>;

inline bool withRenderToTexture()
{
    return true;
}

inline bool withoutRenderToTexture()
{
    return false;
}

// Feeds frames to `probe` as the top screen until the sample ends: the probe
// finishes, or what `level` reads of it (its graphics level or quality)
// changes as it steps down.
template <class Probe, class Level>
void feedFrames(Probe* probe, const Frames& frames, Level level)
{
    const int start = level(*probe);
    for (const auto& [count, dt] : frames)
    {
        for (int i = 0; i < count && !probe->isFinished() && level(*probe) == start; ++i)
        {
            probe->update(dt, true);
        }
    }
}

} // namespace Kestovar::Testing
