// Feeds arbitrary bytes to the bitmap font reader as a font file, then
// measures, wraps and fits text made of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Graphics/BitmapFont.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

using namespace Kestovar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    BitmapFont font;

    // The reader owns and frees the buffer, as with a real read.
    char* buffer = new char[size ? size : 1];
    if (size)
    {
        std::memcpy(buffer, data, size);
    }
    PropertyList userData;
    FileManager::ReadFileCallbackParameters params{"/Fonts/fuzz.fnt", buffer, static_cast<unsigned long>(size),
                                                   "/Fonts/fuzz.fnt", "FUZZ", userData};
    font._xmlFileLoaded(&params);

    const std::string text(reinterpret_cast<const char*>(data), size < 256 ? size : 256);
    for (size_t i = 0; i < text.size(); ++i)
    {
        font.getGlyph(i, text);
    }
    font.measureString(text, 1.0f);
    int lines = 1;
    font.wrapString(lines, text, 1.0f, 50.0f);
    font.setWrapMode(0);
    font.wrapString(lines, text, 0.5f, 30.0f);
    float scale = 0.0f;
    font.wrapStringInSize(scale, text, 1.0f, Vector2(60.0f, 40.0f));
    return 0;
}
