// Feeds arbitrary bytes to the text and subtitle table loaders.
#include <cstddef>
#include <cstdint>

#include "Text/TextManager.h"
#include "Utilities/Logger.h"

using namespace Kestovar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    TextManager::mDictionary.clear();
    TextManager::mSubtitles.clear();

    // The first byte picks the column filter: none, one language, or two.
    const uint8_t pick = size ? data[0] : 0;
    std::vector<Language> filter;
    if (pick & 1)
    {
        filter.push_back(static_cast<Language>((pick >> 1) % 19));
    }
    if (pick & 0x80)
    {
        filter.push_back(FRENCH_NTSC);
    }
    const char* text = reinterpret_cast<const char*>(data);

    TextManager::mLanguagesToLoad = filter;
    TextManager::parseScriptTable(text, size);
    TextManager::mLanguagesToLoad = filter;
    TextManager::parseSubtitleTable(text, size);

    // The same bytes behind each header, so the body parser is always reached.
    std::string withHeader = std::string("TEXT_ID\tENGLISH\tFRENCH\n") + std::string(text, size);
    TextManager::mLanguagesToLoad = filter;
    TextManager::parseScriptTable(withHeader.data(), withHeader.size());
    withHeader = std::string("SOUND_FILE_REFERENCE\tcharacter_name\tENGLISH\n") + std::string(text, size);
    TextManager::mLanguagesToLoad = filter;
    TextManager::parseSubtitleTable(withHeader.data(), withHeader.size());

    TextManager::getString("A");
    TextManager::getSubtitle("A");
    return 0;
}
