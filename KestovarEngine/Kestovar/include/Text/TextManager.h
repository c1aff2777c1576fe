#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Text/Language.h"

namespace Kestovar
{

// Localised texts and voice-over subtitles from tab-separated tables: one row
// per key, one column per language. Tables are only ever added to; loading a
// table again overwrites the keys it holds and keeps all others.
//
// Lookups that find nothing show the gap on screen: the key followed by "*L*"
// (no table for the language) or "*S*" (no entry for the key). A game that
// names a fallback language shows that language's text instead wherever the
// asked language has none.
class TextManager
{
public:
    struct SubtitleInfo
    {
        std::string text;
        std::string speaker;
    };

    // Reads a text table (header "TEXT_ID", then one language name per
    // column) through the file manager. Only the listed languages are stored;
    // an empty list stores every column. With exactly one language listed that
    // language becomes the current one.
    static void loadScriptFromTSV(std::string path, std::vector<Language>& languages);
    // The same for a subtitle table (header "SOUND_FILE_REFERENCE", a
    // "character_name" speaker column, then the language columns).
    static void loadSubtitlesFromTSV(std::string path, std::vector<Language>& languages);
    // File-read callbacks of the two loads; they release the buffer.
    static void loadedScriptFile(void* parameters);
    static void loadedSubtitleFile(void* parameters);

    // Parse a table held in memory with the current column filter
    // (mLanguagesToLoad), then empty the filter. False when the header is not
    // that of the table kind (nothing is stored then).
    static bool parseScriptTable(const char* data, size_t length);
    static bool parseSubtitleTable(const char* data, size_t length);

    // The text of the key in the language; where that language has no text
    // for it (no table, no row, an empty cell), the fallback language's text
    // when it has one; otherwise the "*L*" or "*S*" marker of the language.
    static std::string getString(std::string key, Language language);
    static std::string getString(std::string key);
    static SubtitleInfo getSubtitle(std::string key, Language language);
    static SubtitleInfo getSubtitle(std::string key);
    static bool subtitleExists(std::string key, Language language);
    static bool subtitleExists(std::string key);

    // Case-insensitive column name to language; unknown names give
    // UNKNOWN_LANGUAGE and false.
    static bool stringToLanguage(std::string name, Language& language);
    static std::string languageToString(Language language);
    // Platform locale code (any case) to language; only exact codes match,
    // anything else is ENGLISH_NTSC.
    static Language CountryInfoToLanguage(std::string localeCode);
    static std::string getISOCodeForLanguage(Language language);
    static std::string getISOCodeForCurrentLanguage();
    static std::string getISOLanguageCountryCodeForLanguage(Language language);
    static std::string getISOLanguageCountryCodeForCurrentLanguage();

    static std::map<Language, std::map<std::string, std::string>> mDictionary;
    static std::map<Language, std::map<std::string, SubtitleInfo>> mSubtitles;
    static Language mCurrentLanguage;
    static std::vector<Language> mLanguagesToLoad;
    // The language whose texts stand in for missing ones; UNKNOWN_LANGUAGE
    // (the default) for none, so gaps show their markers.
    static Language mFallbackLanguage;
    // Every language a text table read so far has a column for, whatever the
    // load's filter kept (UNKNOWN_LANGUAGE for columns with other names).
    static std::set<Language> mTableLanguages;
};

} // namespace Kestovar
