/*
 * Checks the fixed mappings between languages and their names and codes, and the UTF-8 helper,
 * each from a table of inputs and expected answers. Names and locale codes are turned into
 * languages, and languages back into names and ISO codes. The functions are static and need no
 * loaded text; only the current language is shared state, and the test that changes it sets it
 * back.
 */
#include <gtest/gtest.h>

#include "Text/TextManager.h"
#include "Text/UTF8Helper.h"

using namespace Kestovar;

namespace
{

// Several headers may mean one language: "Text_String" and "DIALOGUE" both give English. "UNKNOWN
// LANGUAGE" is what languageToString() returns for bad values, yet it is not accepted as a name.
TEST(Language, ColumnNamesAnyCase)
{
    struct Case
    {
        const char* name;
        Language language;
        bool known;
    };
    const Case cases[] = {
        {"GeRmAn", GERMAN, true},
        {"english", ENGLISH_NTSC, true},
        {"Text_String", ENGLISH_NTSC, true},
        {"DIALOGUE", ENGLISH_NTSC, true},
        {"english_pal", ENGLISH_PAL, true},
        {"Spanish_PAL", CASTILIANSPANISH, true},
        {"Chinese - Simplified", CHINESE_SIMPLIFIED, true},
        {"chinesetraditional", CHINESE_TRADITIONAL, true},
        {"BrazilianPortuguese", PORTUGUESE_BRAZILIAN, true},
        {"klingon", UNKNOWN_LANGUAGE, false},
        {"", UNKNOWN_LANGUAGE, false},
        {"UNKNOWN LANGUAGE", UNKNOWN_LANGUAGE, false},
    };
    for (const Case& c : cases)
    {
        // No row expects DUTCH, so the result must have been written by the call, even for unknown
        // names.
        Language language = DUTCH;
        EXPECT_EQ(TextManager::stringToLanguage(c.name, language), c.known) << c.name;
        EXPECT_EQ(language, c.language) << c.name;
    }
}

TEST(Language, NamesAndCodes)
{
    struct Case
    {
        // A plain number, which pins the enum values and allows ones outside the list, such as 42
        // and -1.
        int value;
        const char* name;
        const char* iso;
        const char* languageCountry;
    };
    const Case cases[] = {
        {0, "ENGLISH_NTSC", "en", "en_US"},
        {7, "CASTILIANSPANISH", "es-sp", "es_ES"},
        {8, "AMERICAN", "en", "en_US"},
        {11, "CHINESE - SIMPLIFIED", "zh-Hans", "zh_CN"},
        {12, "CHINESE - TRADITIONAL", "zh-Hant", "zh_TW"},
        {17, "PORTUGUESE_BRAZILIAN", "pt", "pt_BR"},
        {18, "UNKNOWN LANGUAGE", "en", "en-US"},
        {42, "UNKNOWN LANGUAGE", "en", "en-US"},
        {-1, "UNKNOWN LANGUAGE", "en", "en-US"},
    };
    for (const Case& c : cases)
    {
        const Language language = static_cast<Language>(c.value);
        EXPECT_EQ(TextManager::languageToString(language), c.name);
        EXPECT_EQ(TextManager::getISOCodeForLanguage(language), c.iso);
        EXPECT_EQ(TextManager::getISOLanguageCountryCodeForLanguage(language), c.languageCountry);
    }
    TextManager::mCurrentLanguage = KOREAN;
    EXPECT_EQ(TextManager::getISOCodeForCurrentLanguage(), "ko");
    EXPECT_EQ(TextManager::getISOLanguageCountryCodeForCurrentLanguage(), "ko_KR");
    // The current language is static and would leak into later tests.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

// Case is ignored, but the whole code must match: "pt" is Portuguese, while "pt-br" is not cut
// down to it and gives English, as any unmatched code here does.
TEST(Language, LocaleCodesMatchExactly)
{
    struct Case
    {
        const char* code;
        Language language;
    };
    const Case cases[] = {
        {"ZH-Hans", CHINESE_SIMPLIFIED},
        {"zh-hant", CHINESE_TRADITIONAL},
        {"es-SP", CASTILIANSPANISH},
        {"es", SPANISH_NTSC},
        {"FR", FRENCH_NTSC},
        {"pt", PORTUGUESE_BRAZILIAN},
        {"en", ENGLISH_NTSC},
        {"pt-br", ENGLISH_NTSC},
        {"fr-ca", ENGLISH_NTSC},
        {"", ENGLISH_NTSC},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TextManager::CountryInfoToLanguage(c.code), c.language) << c.code;
    }
}

TEST(UTF8Helper, SequenceLengthsAndCodePoints)
{
    struct Length
    {
        unsigned lead;
        int bytes;
    };
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a sequence and give 0.
    // Only the low eight bits count: 0x141 is treated as 0x41, so 1.
    const Length lengths[] = {{0x41, 1}, {0x7F, 1}, {0x80, 0}, {0x9F, 0}, {0xBF, 0}, {0xC3, 2},  {0xDF, 2}, {0xE3, 3},
                              {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 0}, {0xFF, 0}, {0x141, 1}, {0x1E3, 3}};
    for (const Length& l : lengths)
    {
        EXPECT_EQ(UTF8Helper::getNumCodeBytes(l.lead), l.bytes) << std::hex << l.lead;
    }

    struct Point
    {
        std::string bytes;
        int count;
        int codePoint;
    };
    // Payload bits are joined six at a time: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A count
    // outside 1 to 4 gives 0.
    const Point points[] = {
        {"A", 1, 0x41},         {"\xC3\xA9", 2, 0xE9}, {"\xE3\x81\x82", 3, 0x3042}, {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xE3\x81\x82", 5, 0}, {"A", 0, 0},
    };
    for (const Point& p : points)
    {
        EXPECT_EQ(UTF8Helper::decimalForUTF8Bytes(reinterpret_cast<const unsigned char*>(p.bytes.data()), p.count),
                  p.codePoint);
    }
}

} // namespace
