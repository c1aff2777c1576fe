/*
 * Matches badge taps against two fixed sequences. The first matching tap picks the mode, later
 * taps are compared with the entry at the current match count, and the outcome tells the caller
 * what to play and whether a sequence was completed.
 */
#include "Screens/HiddenSequence.h"

namespace Ondrel
{

// Sized for the longer of the two sequences.
HiddenSequence::HiddenSequence() : mTaps(CHEAT_LENGTH) {}

void HiddenSequence::clear()
{
    mTaps.mHead = 0;
    mTaps.mCount = 0;
    mMode = NONE;
}

void HiddenSequence::start(int mode, int value)
{
    mMode = mode;
    mTaps.push(value);
}

HiddenSequence::Outcome HiddenSequence::tap(int index)
{
    Outcome out;
    const int matched = mTaps.mCount;

    bool cheatTap = false;
    bool melodyTap = false;
    if (index >= 0)
    {
        if (mMode == CHEAT_MODE)
        {
            cheatTap = matched < CHEAT_LENGTH && index == CHEAT[matched];
        }
        else if (mMode == MELODY_MODE)
        {
            // The second note, 1, is matched by badge 1 and also by badge 6, as 6 mod 5 is 1.
            melodyTap = matched < MELODY_LENGTH && noteOf(index) == MELODY[matched];
        }
        else if (index == MELODY[0])
        {
            mMode = MELODY_MODE;
            melodyTap = true;
        }
        else if (index == CHEAT[0])
        {
            mMode = CHEAT_MODE;
            cheatTap = true;
        }
    }

    if (cheatTap)
    {
        mTaps.push(index);
        out.noteGroup = NOTE_SOUND_GROUP + noteOf(index);
        if (mTaps.mCount >= CHEAT_LENGTH)
        {
            clear();
            out.completed = CHEAT_MODE;
        }
        return out;
    }
    if (melodyTap)
    {
        const int note = MELODY[matched];
        mTaps.push(note);
        out.noteGroup = NOTE_SOUND_GROUP + note;
        if (mTaps.mCount >= MELODY_LENGTH)
        {
            clear();
            out.completed = MELODY_MODE;
        }
        return out;
    }

    // With fewer than two matches a wrong tap may open a new sequence: after badge 2, badge 3
    // breaks the cheat but starts the melody.
    if (matched >= 2)
    {
        // A broken sequence: the error sound, and this tap starts nothing.
        out.error = true;
        clear();
        return out;
    }
    if (index >= 0)
    {
        out.noteGroup = NOTE_SOUND_GROUP + noteOf(index);
    }
    clear();
    if (index >= 0 && index == CHEAT[0])
    {
        start(CHEAT_MODE, index);
    }
    else if (index >= 0 && index == MELODY[0])
    {
        start(MELODY_MODE, index);
    }
    return out;
}

} // namespace Ondrel
