/*
 * Maps languages to their names, ISO codes, table column names and platform locale codes, and
 * back. One constant table holds a row for each language, and a row's position doubles as its
 * Language value. Lookups by language index the table through infoFor, while lookups by text scan
 * the rows in order and turn the matching index into a Language. The variants for the current
 * language read mCurrentLanguage, which the table parsers may change.
 */
#include "Text/TextManager.h"

#include "Utilities/StringHelper.h"

namespace Kestovar
{

namespace
{

struct LanguageInfo
{
    const char* name;
    const char* isoCode;
    const char* languageCountryCode;
    // Column names accepted in table headers (lower case), null-terminated.
    const char* columnNames[5];
    // Platform locale code mapped to the language (lower case), or null.
    const char* localeCode;
};

// Row order must follow the Language enum, because rows are indexed by enum value and a found
// index is cast back to one. The French PAL row, for example, is index 3. Inserting or moving a
// row without the same change in the enum would shift every later language.
const LanguageInfo kLanguages[] = {
    {"ENGLISH_NTSC", "en", "en_US", {"english_ntsc", "english", "text_string", "dialogue", nullptr}, nullptr},
    {"ENGLISH_PAL", "en", "en_US", {"english_pal", nullptr}, nullptr},
    {"FRENCH_NTSC", "fr", "fr_FR", {"french_ntsc", "french", nullptr}, "fr"},
    {"FRENCH_PAL", "fr", "fr_FR", {"french_pal", nullptr}, nullptr},
    {"ITALIAN", "it", "it_IT", {"italian", nullptr}, "it"},
    {"GERMAN", "de", "de_DE", {"german", nullptr}, "de"},
    {"SPANISH_NTSC", "es", "es_ES", {"spanish_ntsc", "spanish", nullptr}, "es"},
    {"CASTILIANSPANISH", "es-sp", "es_ES", {"spanish_pal", "castilianspanish", nullptr}, "es-sp"},
    {"AMERICAN", "en", "en_US", {"american", nullptr}, nullptr},
    {"JAPANESE", "ja", "ja_JP", {"japanese", nullptr}, "ja"},
    {"KOREAN", "ko", "ko_KR", {"korean", nullptr}, "ko"},
    {"CHINESE - SIMPLIFIED", "zh-Hans", "zh_CN", {"chinesesimple", "chinese - simplified", nullptr}, "zh-hans"},
    {"CHINESE - TRADITIONAL", "zh-Hant", "zh_TW", {"chinesetraditional", "chinese - traditional", nullptr}, "zh-hant"},
    {"RUSSIAN", "ru", "ru_RU", {"russian", nullptr}, "ru"},
    {"DUTCH", "nl", "nl_NL", {"dutch", nullptr}, "nl"},
    {"CZECH", "cs", "cs_CZ", {"czech", nullptr}, "cs"},
    {"POLISH", "pl", "pl_PL", {"polish", nullptr}, "pl"},
    {"PORTUGUESE_BRAZILIAN", "pt", "pt_BR", {"brazilianportuguese", "portuguese_brazilian", nullptr}, "pt"},
    {"UNKNOWN LANGUAGE", "en", "en-US", {nullptr}, nullptr},
};

const int kLanguageCount = sizeof(kLanguages) / sizeof(kLanguages[0]);

// Values outside the table, negative ones included, fall back to the UNKNOWN_LANGUAGE row, so
// callers get usable strings in every case.
const LanguageInfo& infoFor(Language language)
{
    const int index = static_cast<int>(language);
    return (index < 0 || index >= kLanguageCount) ? kLanguages[UNKNOWN_LANGUAGE] : kLanguages[index];
}

} // namespace

// Compares the whole lower-cased name with the accepted column names, so "Dialogue" gives row 0.
// Without a match, language is still written, as UNKNOWN_LANGUAGE.
bool TextManager::stringToLanguage(std::string name, Language& language)
{
    const std::string lower = StringHelper::toLower(name);
    for (int i = 0; i < kLanguageCount; ++i)
    {
        for (const char* const* column = kLanguages[i].columnNames; *column; ++column)
        {
            if (lower == *column)
            {
                language = static_cast<Language>(i);
                return true;
            }
        }
    }
    language = UNKNOWN_LANGUAGE;
    return false;
}

std::string TextManager::languageToString(Language language)
{
    return infoFor(language).name;
}

// Only whole codes match: "zh-Hans" is found once lower-cased, but "fr-CA" is not. English rows
// carry no locale code, so English reaches its result through the default at the end.
Language TextManager::CountryInfoToLanguage(std::string localeCode)
{
    const std::string lower = StringHelper::toLower(localeCode);
    for (int i = 0; i < kLanguageCount; ++i)
    {
        if (kLanguages[i].localeCode && lower == kLanguages[i].localeCode)
        {
            return static_cast<Language>(i);
        }
    }
    return ENGLISH_NTSC;
}

std::string TextManager::getISOCodeForLanguage(Language language)
{
    return infoFor(language).isoCode;
}

std::string TextManager::getISOCodeForCurrentLanguage()
{
    return getISOCodeForLanguage(mCurrentLanguage);
}

std::string TextManager::getISOLanguageCountryCodeForLanguage(Language language)
{
    return infoFor(language).languageCountryCode;
}

std::string TextManager::getISOLanguageCountryCodeForCurrentLanguage()
{
    return getISOLanguageCountryCodeForLanguage(mCurrentLanguage);
}

} // namespace Kestovar
