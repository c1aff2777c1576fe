#pragma once

namespace Ondrel
{

// What the screens pushed over the play screen (screen 1) ask of it: the
// pause overlay commits the visit's progress before it leaves the level and
// hands the skip to the next level back to it; the result popup commits the
// finished play, freezes the level's drawing under its curtain, has the level
// replayed or the next one loaded, and waits until it has loaded. The play
// screen implements this beside its screen base; the others find it on the
// stack.
class PlayScreenControls
{
public:
    virtual ~PlayScreenControls() = default;

    // With true, writes the progress gathered since the last commit (plays,
    // finishes, stars, play time) to the player database and clears it; with
    // false, counts one more pending play.
    virtual void preloadLevel(bool commit) = 0;
    // Moves on to the next level of the pack, behind a fade when `fade`;
    // `skip` reports the move as a skip rather than a finish.
    virtual void nextLevel(bool fade, bool skip) = 0;
    // Plays the level again, behind a fade when `fade`.
    virtual void replayLevel(bool fade) = 0;
    // The level is loaded and no level change is under way.
    virtual bool finishedLoading() const = 0;
    // While set, the level is not drawn (a screen covers it whole).
    virtual void setIsDrawPause(bool pause) = 0;

    // The play screen on the stack, or null when there is none.
    static PlayScreenControls* find();
};

} // namespace Ondrel
