#pragma once

namespace Ondrel
{

// What the screens pushed over the play screen (screen 1) ask of it: the
// pause overlay commits the visit's progress before it leaves the level and
// hands the skip to the next level back to it. The play screen implements
// this beside its screen base; the overlay finds it on the stack.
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

    // The play screen on the stack, or null when there is none.
    static PlayScreenControls* find();
};

} // namespace Ondrel
