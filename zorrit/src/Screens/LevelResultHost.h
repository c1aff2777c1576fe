#pragma once

namespace Zorrit
{

// What the level-result popup asks of the play screen under it: restart or
// advance the level while the popup still covers it, say when the level has
// loaded, and stop or resume drawing under the popup. The play screen (513)
// implements it; the popup finds it on the screen stack by its id.
class LevelResultHost
{
public:
    virtual ~LevelResultHost() = default;

    virtual void replayLevel(bool slow) = 0;
    virtual void nextLevel(bool slow, bool unused) = 0;
    virtual bool finishedLoading() const = 0;
    virtual void setIsDrawPause(bool pause) = 0;
};

} // namespace Zorrit
