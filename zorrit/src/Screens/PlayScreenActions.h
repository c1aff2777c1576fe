#pragma once

// What the pause overlay asks of the play screen (513) under it: go on to the
// next level, and stop the hero's talking when the voice is switched off. The
// play screen implements it; the overlay finds it on the stack.
namespace Zorrit
{

class PlayScreenActions
{
public:
    virtual ~PlayScreenActions() = default;
    virtual void nextLevel(bool countPlay, bool fromMenu) = 0;
    virtual void _stopTalkAnimation(bool immediately) = 0;
};

} // namespace Zorrit
