/*
 * Looks up the text for a result code in a fixed table; the AudioResult overload simply forwards
 * its number.
 */
#include "audio/AudioResult.h"

namespace Kestovar::Host
{

namespace
{

// Indexed by the numeric code, so the order must match the enum.
const char* const kTexts[] = {
    "No errors.",
    "An invalid parameter was passed to this function.",
    "An invalid object handle was used (the channel has finished or was stopped, or its system is gone).",
    "The audio system has not been initialized.",
    "The audio system is already initialized.",
    "File not found.",
    "The file could not be read.",
    "The data is corrupt or not in a format the audio kit recognises.",
    "The data is in a format the audio kit does not support (only WAV and Ogg Vorbis, mono or stereo).",
    "The sound is too long to be decoded into memory.",
    "Every channel is busy with a looping sound.",
    "No audio output could be opened.",
    "This call needs the silent output.",
};

// Catches a missing or surplus text but not two in the wrong order.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kAudioResultLastCode + 1, "one text per result code");

} // namespace

const char* audioResultText(int code)
{
    // Plain integers can hold anything, so both ends are checked before indexing.
    if (code < 0 || code > kAudioResultLastCode)
    {
        return "Unknown error.";
    }
    return kTexts[code];
}

const char* audioResultText(AudioResult result)
{
    return audioResultText(static_cast<int>(result));
}

} // namespace Kestovar::Host
