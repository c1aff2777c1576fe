#pragma once

// Result codes of the audio kit. Every call that can fail returns one; the
// caller turns it into text with audioResultText() for its log line.

namespace Kestovar::Host
{

enum class AudioResult : int
{
    Ok = 0,
    InvalidParameter,
    InvalidHandle,
    NotInitialized,
    AlreadyInitialized,
    FileNotFound,
    FileUnreadable,
    BadFormat,
    UnsupportedFormat,
    TooLarge,
    NoFreeChannel,
    OutputUnavailable,
    WrongOutput,
};

// Highest code the kit hands out; anything above is unknown.
inline constexpr int kAudioResultLastCode = static_cast<int>(AudioResult::WrongOutput);

// Human-readable text of a result; "Unknown error." for a code the kit does not know.
const char* audioResultText(AudioResult result);
const char* audioResultText(int code);

} // namespace Kestovar::Host
