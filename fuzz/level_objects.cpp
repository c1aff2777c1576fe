// Feeds arbitrary bytes to the level objects file reader both games share:
// whatever the bytes, the reader answers with a document or false, and every
// element it kept is whole.

#include "GameKit/LevelObjectsFile.h"
#include "Utilities/Logger.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    GameKit::LevelObjectsDocument document;
    const bool read =
        GameKit::readLevelObjectsFile(reinterpret_cast<const char*>(data), size, "/Zorrit/Levels/fuzz.xml", document);
    if (!read && (!document.objects.empty() || !document.regions.empty() || !document.properties.empty()))
    {
        std::abort();
    }
    for (const GameKit::LevelObjectElement& object : document.objects)
    {
        if (object.positionKind < GameKit::LevelObjectElement::POSITION_NONE ||
            object.positionKind > GameKit::LevelObjectElement::POSITION_ABSOLUTE ||
            (!object.hasName && !object.name.empty()))
        {
            std::abort();
        }
    }
    return 0;
}
