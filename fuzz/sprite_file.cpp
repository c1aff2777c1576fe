// Feeds arbitrary bytes to the sprite reader as a ".sprite" file (its atlases
// are not found, so every animation ends without frames), then plays what
// was read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

using namespace Kestovar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    Sprite sprite("fuzz", Vector2(0, 0), 0.0f, Vector2(1, 1), -1);

    char* buffer = new char[size ? size : 1];
    if (size)
    {
        std::memcpy(buffer, data, size);
    }
    PropertyList userData;
    FileManager::ReadFileCallbackParameters params{"/Sprites/fuzz.sprite", buffer, static_cast<unsigned long>(size),
                                                   "/Sprites/fuzz.sprite", "FUZZ", userData};
    sprite._xmlFileLoaded(&params);

    for (const auto& entry : sprite.getAnimations())
    {
        sprite.playAnimation(entry.first, 0.25f);
        for (int i = 0; i < 4; ++i)
        {
            sprite.update(0.3f);
        }
    }
    return 0;
}
