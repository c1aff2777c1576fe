#pragma once

#include "Containers/RingBuffer.h"

namespace Ondrel
{

// The two tap sequences hidden on the menus' pack completion badges. Badge i
// sounds note i mod 5. The melody is six notes: it starts only on the badge
// whose index is its first note, and each later note is matched by any badge
// with that note. The cheat is ten badge indices, matched exactly. Finishing
// either earns a secret level.
//
// One instance per menu screen: a new menu starts with no sequence.
class HiddenSequence
{
public:
    static constexpr int MELODY_LENGTH = 6;
    static constexpr int CHEAT_LENGTH = 10;
    static constexpr int MELODY[MELODY_LENGTH] = {3, 1, 4, 0, 2, 1};
    static constexpr int CHEAT[CHEAT_LENGTH] = {2, 0, 3, 1, 5, 2, 4, 3, 0, 5};

    // Notes sound as sound groups 190 to 194; the error is sound 1 of group 11.
    static constexpr int NOTE_SOUND_GROUP = 190;
    static constexpr int ERROR_SOUND_GROUP = 11;
    static constexpr int ERROR_SOUND_INDEX = 1;

    enum Mode
    {
        NONE = 0,
        MELODY_MODE = 1,
        CHEAT_MODE = 2,
    };

    // What a tap asks of the screen.
    struct Outcome
    {
        // Sound group of the note to play; -1 for none.
        int noteGroup = -1;
        // The error sound plays (a wrong tap after two or more matched).
        bool error = false;
        // The sequence just finished: MELODY_MODE or CHEAT_MODE; else NONE.
        int completed = NONE;
    };

    HiddenSequence();

    // One badge tap. Indexes below 0 (taps on widgets that are no badge)
    // match nothing and sound no note of their own.
    Outcome tap(int index);

    int mode() const { return mMode; }
    // Taps matched so far (notes of a melody, badge indices of a cheat).
    const Kestovar::RingBuffer<int>& taps() const { return mTaps; }
    int matched() const { return mTaps.mCount; }

private:
    void clear();
    void start(int mode, int value);
    static int noteOf(int index) { return index % 5; }

    Kestovar::RingBuffer<int> mTaps;
    int mMode = NONE;
};

} // namespace Ondrel
