#include "Text/TextManager.h"

#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

namespace Kestovar
{

namespace
{

void requestTable(const std::string& path, std::vector<Language>& languages, Callback::Function reader)
{
    TextManager::mLanguagesToLoad = languages;
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(reader)), PropertyList(),
                                            FileManager::PLATFORM_TAGGED);
}

// Takes the buffer out of the read result; false (filter emptied) when the
// file was not found.
bool takeTable(void* parameters, std::string& text)
{
    FileManager::ReadFileCallbackParameters* read =
        static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (!read->buffer)
    {
        Logger::printf("Kestovar", Logger::Error, "text table not found: %s\n", read->path.c_str());
        TextManager::mLanguagesToLoad.clear();
        return false;
    }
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
