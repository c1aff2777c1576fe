/*
 * Requests script and subtitle tables from the file manager and hands the loaded text to the
 * matching parser. The language filter travels with the request as a property string. When the
 * read completes, the handler puts that filter back into mLanguagesToLoad, takes the buffer over
 * and parses, and the parser then uses the filter up.
 */
#include "Text/TextManager.h"

#include <cstdlib>

#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

namespace
{

// Each request carries its own column filter ("2,5"), so a handler that
// answers later cannot apply the filter of a newer request to an older table.
const char* const kPropLanguages = "LanguagesToLoad";

// Languages are written as their enum numbers joined by commas, the form restoreFilter reads back.
// The list itself is not changed.
void requestTable(const std::string& path, std::vector<Language>& languages, Callback::Function reader)
{
    TextManager::mLanguagesToLoad = languages;
    std::string filter;
    for (Language language : languages)
    {
        filter += (filter.empty() ? "" : ",") + StringHelper::intToStr(language);
    }
    PropertyList userData;
    userData.setValueForKey(kPropLanguages, Property(filter));
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(reader)), userData,
                                            FileManager::PLATFORM_TAGGED);
}

// Replaces the shared filter with the request's own; without the property, the shared filter stays
// as it is.
void restoreFilter(const PropertyList& userData)
{
    if (!userData.keyExists(kPropLanguages))
    {
        return;
    }
    TextManager::mLanguagesToLoad.clear();
    for (const std::string& value : StringHelper::split(userData[kPropLanguages].asString(), ','))
    {
        TextManager::mLanguagesToLoad.push_back(static_cast<Language>(std::atoi(value.c_str())));
    }
}

// Takes the buffer out of the read result; false (filter emptied) when the
// file was not found.
bool takeTable(void* parameters, std::string& text)
{
    FileManager::ReadFileCallbackParameters* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    restoreFilter(read->userData);
    if (!read->buffer)
    {
        Logger::printf("Kestovar", Logger::Error, "text table not found: %s\n", read->path.c_str());
        // No parser will run to use up the filter, so it is cleared here and cannot reach the next
        // table.
        TextManager::mLanguagesToLoad.clear();
        return false;
    }
    // The text is copied by length before the buffer is freed, and the pointer is then nulled so
    // that the read result does not keep a dangling one.
    text.assign(read->buffer, read->length);
    delete[] read->buffer;
    read->buffer = nullptr;
    return true;
}

} // namespace

void TextManager::loadScriptFromTSV(std::string path, std::vector<Language>& languages)
{
    requestTable(path, languages, &TextManager::loadedScriptFile);
}

void TextManager::loadSubtitlesFromTSV(std::string path, std::vector<Language>& languages)
{
    requestTable(path, languages, &TextManager::loadedSubtitleFile);
}

// Nothing may change mLanguagesToLoad between takeTable and the parse, which reads the restored
// filter from there.
void TextManager::loadedScriptFile(void* parameters)
{
    std::string text;
    if (takeTable(parameters, text))
    {
        parseScriptTable(text.data(), text.size());
    }
}

void TextManager::loadedSubtitleFile(void* parameters)
{
    std::string text;
    if (takeTable(parameters, text))
    {
        parseSubtitleTable(text.data(), text.size());
    }
}

} // namespace Kestovar
