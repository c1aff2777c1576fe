#pragma once

namespace Kestovar
{

// Languages of text tables, subtitles, sound-folder mappings and the games'
// settings. The values are stored in player databases and settings files:
// never renumber them. The underlying type is fixed so that any number read
// from a file is a valid value (one past the list means "unknown"); without
// it only 0-31 could be held.
enum Language : int
{
    ENGLISH_NTSC = 0,
    ENGLISH_PAL = 1,
    FRENCH_NTSC = 2,
    FRENCH_PAL = 3,
    ITALIAN = 4,
    GERMAN = 5,
    SPANISH_NTSC = 6,
    CASTILIANSPANISH = 7,
    AMERICAN = 8,
    JAPANESE = 9,
    KOREAN = 10,
    CHINESE_SIMPLIFIED = 11,
    CHINESE_TRADITIONAL = 12,
    RUSSIAN = 13,
    DUTCH = 14,
    CZECH = 15,
    POLISH = 16,
    PORTUGUESE_BRAZILIAN = 17,
    // No language, or a name that was not recognised. Every value above 17
    // behaves like this one in the conversions.
    UNKNOWN_LANGUAGE = 18
};

} // namespace Kestovar
