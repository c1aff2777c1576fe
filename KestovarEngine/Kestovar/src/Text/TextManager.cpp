/*
 * Parses script and subtitle tables into static maps keyed by language and then by text key, and
 * answers lookups from them. A parse takes its column filter from mLanguagesToLoad and empties it,
 * checks the first header field, maps the header names to languages, and lets TSVCellReader feed
 * the body cells to a lambda that fills the map. Loading for exactly one language also makes it
 * the current one, which the lookups without a language argument use. Script lookups can fall back
 * to a second language, subtitle lookups cannot.
 */
#include "Text/TextManager.h"

#include <algorithm>

#include "TSVCellReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

std::map<Language, std::map<std::string, std::string>> TextManager::mDictionary;
std::map<Language, std::map<std::string, TextManager::SubtitleInfo>> TextManager::mSubtitles;
Language TextManager::mCurrentLanguage = ENGLISH_NTSC;
std::vector<Language> TextManager::mLanguagesToLoad;
// UNKNOWN_LANGUAGE means that no fallback is set; getString then skips the second lookup.
Language TextManager::mFallbackLanguage = UNKNOWN_LANGUAGE;
std::set<Language> TextManager::mTableLanguages;

namespace
{

const char* const kTextHeader = "TEXT_ID";
const char* const kSubtitleHeader = "SOUND_FILE_REFERENCE";
const char* const kSpeakerColumn = "character_name";

struct TableHeader
{
    std::vector<std::string> fields;
    // Offset of the first body byte.
    size_t bodyStart;
};

// The header is the first line; a byte-order mark before it is dropped.
TableHeader readHeader(const char* data, size_t length)
{
    // Stops at CR as well as LF. For a CRLF file the body therefore begins with the LF, which the
    // cell reader trims from the first key.
    size_t end = 0;
    while (end < length && data[end] != '\n' && data[end] != '\r')
    {
        ++end;
    }
    std::string line(data, end);
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        line.erase(0, 3);
    }
    TableHeader header;
    header.fields = StringHelper::split(StringHelper::cleanLineEnding(line), '\t');
    // A header without a line break leaves an empty body, with bodyStart equal to length.
    header.bodyStart = end < length ? end + 1 : length;
    return header;
}

// An empty filter lets all languages through.
bool wanted(const std::vector<Language>& filter, Language language)
{
    return filter.empty() || std::find(filter.begin(), filter.end(), language) != filter.end();
}

void logColumns(const std::vector<Language>& columns)
{
    Logger::printf("Kestovar", Logger::Debug, "===PARSED COLUMNS===\n");
    for (size_t i = 1; i < columns.size(); ++i)
    {
        Logger::printf("Kestovar", Logger::Debug, "column [%d] is %s\n", static_cast<int>(i),
                       TextManager::languageToString(columns[i]).c_str());
    }
    Logger::printf("Kestovar", Logger::Debug, "====================\n");
}

} // namespace

bool TextManager::parseScriptTable(const char* data, size_t length)
{
    // The filter is copied and cleared before any check, so a rejected table uses it up too and
    // the next parse cannot inherit it.
    const std::vector<Language> filter = mLanguagesToLoad;
    mLanguagesToLoad.clear();

    const TableHeader header = readHeader(data, length);
    if (header.fields.empty() || header.fields[0] != kTextHeader)
    {
        Logger::printf("Kestovar", Logger::Error, "text table does not start with \"%s\"; nothing loaded\n",
                       kTextHeader);
        return false;
    }
    // Sized like the header, so each column number the reader reports is a valid index. Column 0
    // holds the keys and keeps UNKNOWN_LANGUAGE, as do columns whose names are not recognised.
    std::vector<Language> columns(header.fields.size(), UNKNOWN_LANGUAGE);
    for (size_t i = 1; i < header.fields.size(); ++i)
    {
        stringToLanguage(header.fields[i], columns[i]);
        // Records every language column of the header, even those the filter keeps out of
        // mDictionary.
        mTableLanguages.insert(columns[i]);
    }
    logColumns(columns);

    std::string key = "ERROR";
    // The reader reports a row's key before its texts, and a held last cell before the next row's
    // key, so the captured key always belongs to the text being stored.
    TSVCellReader reader(columns.size(), [&](size_t column, const std::string& cell) {
        if (column == 0)
        {
            key = cell;
            return;
        }
        const Language language = columns[column];
        if (wanted(filter, language))
        {
            // A key that occurs again replaces the earlier text, both within a table and across
            // tables loaded one after another.
            mDictionary[language][key] = cell;
            Logger::printf("Kestovar", Logger::Debug, "Inserted \"%s\" into %s at key %s\n", cell.c_str(),
                           languageToString(language).c_str(), key.c_str());
        }
    });
    reader.read(data + header.bodyStart, length - header.bodyStart);

    // Switches the current language only for a filter of one language and a table with something
    // after its header; several languages leave the choice as it was.
    if (filter.size() == 1 && header.bodyStart < length)
    {
        mCurrentLanguage = filter[0];
    }
    return true;
}

bool TextManager::parseSubtitleTable(const char* data, size_t length)
{
    const std::vector<Language> filter = mLanguagesToLoad;
    mLanguagesToLoad.clear();

    const TableHeader header = readHeader(data, length);
    if (header.fields.empty() || header.fields[0] != kSubtitleHeader)
    {
        Logger::printf("Kestovar", Logger::Error, "subtitle table does not start with \"%s\"; nothing loaded\n",
                       kSubtitleHeader);
        return false;
    }
    // One speaker column: the first "character_name", or column 1.
    size_t speakerColumn = 1;
    for (size_t i = 1; i < header.fields.size(); ++i)
    {
        if (StringHelper::toLower(header.fields[i]) == kSpeakerColumn)
        {
            speakerColumn = i;
            break;
        }
    }
    std::vector<Language> columns(header.fields.size(), UNKNOWN_LANGUAGE);
    for (size_t i = 1; i < header.fields.size(); ++i)
    {
        // The speaker column is not looked up as a language and keeps UNKNOWN_LANGUAGE.
        if (i != speakerColumn)
        {
            stringToLanguage(header.fields[i], columns[i]);
        }
    }
    logColumns(columns);

    std::string key = "ERROR";
    std::string speaker;
    TSVCellReader reader(columns.size(), [&](size_t column, const std::string& cell) {
        if (column == 0)
        {
            key = cell;
            return;
        }
        // The speaker is remembered for the texts that come after it in the row, so language
        // columns belong to the right of the speaker column.
        if (column == speakerColumn)
        {
            speaker = cell;
            return;
        }
        const Language language = columns[column];
        if (wanted(filter, language))
        {
            // Creates the entry on first use; a repeated key overwrites both text and speaker.
            SubtitleInfo& info = mSubtitles[language][key];
            info.text = cell;
            info.speaker = speaker;
            Logger::printf("Kestovar", Logger::Debug, "Got subtitle for %s ['%s'] spoken by %s\n", key.c_str(),
                           cell.c_str(), speaker.c_str());
        }
    });
    reader.read(data + header.bodyStart, length - header.bodyStart);

    if (filter.size() == 1 && header.bodyStart < length)
    {
        mCurrentLanguage = filter[0];
    }
    return true;
}

namespace
{

// The stored text, or null when the language has no text for the key.
const std::string* storedText(const std::string& key, Language language)
{
    // Uses find rather than operator[], which would add an empty table for the language and so
    // turn a later "*L*" marker into "*S*". The returned pointer refers into the map and is meant
    // for immediate use.
    auto table = TextManager::mDictionary.find(language);
    if (table == TextManager::mDictionary.end())
    {
        return nullptr;
    }
    auto entry = table->second.find(key);
    return entry == table->second.end() ? nullptr : &entry->second;
}

} // namespace

// Prefers a non-empty text in the requested language, then a non-empty one in the fallback
// language, then the requested entry even if it is empty. If there is no entry, the key comes back
// with a marker, so that the gap shows on screen.
std::string TextManager::getString(std::string key, Language language)
{
    if (key.empty())
    {
        return std::string();
    }
    const std::string* text = storedText(key, language);
    // An empty entry counts as untranslated here, so it also triggers the fallback. Asking the
    // same language twice is avoided.
    if ((text == nullptr || text->empty()) && mFallbackLanguage != UNKNOWN_LANGUAGE && mFallbackLanguage != language)
    {
        const std::string* fallback = storedText(key, mFallbackLanguage);
        if (fallback != nullptr && !fallback->empty())
        {
            return *fallback;
        }
    }
    if (text != nullptr)
    {
        return *text;
    }
    // For a key "PLAY", "PLAY*S*" means the language is loaded but lacks the key, and "PLAY*L*"
    // means nothing is stored for the language.
    return key + (mDictionary.count(language) ? "*S*" : "*L*");
}

std::string TextManager::getString(std::string key)
{
    return getString(key, mCurrentLanguage);
}

// Uses the same markers as getString, in both text and speaker, so a missing entry looks like a
// real subtitle to the caller. Use subtitleExists to tell them apart.
TextManager::SubtitleInfo TextManager::getSubtitle(std::string key, Language language)
{
    if (key.empty())
    {
        return SubtitleInfo();
    }
    auto table = mSubtitles.find(language);
    if (table == mSubtitles.end())
    {
        return SubtitleInfo{key + "*L*", "ERR *L*"};
    }
    auto entry = table->second.find(key);
    if (entry == table->second.end())
    {
        return SubtitleInfo{key + "*S*", "ERR *S*"};
    }
    return entry->second;
}

TextManager::SubtitleInfo TextManager::getSubtitle(std::string key)
{
    return getSubtitle(key, mCurrentLanguage);
}

// Tests for the entry alone, so a subtitle with empty text still exists.
bool TextManager::subtitleExists(std::string key, Language language)
{
    if (key.empty())
    {
        return false;
    }
    auto table = mSubtitles.find(language);
    return table != mSubtitles.end() && table->second.count(key) != 0;
}

bool TextManager::subtitleExists(std::string key)
{
    return subtitleExists(key, mCurrentLanguage);
}

} // namespace Kestovar
