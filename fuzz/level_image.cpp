// Fuzzes the level image reader with arbitrary bytes: a file is refused with
// a reason, or its header is read and the decoded pixels fill exactly the
// sides the header states.
#include "Graphics/Textures/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The level loader's largest side.
constexpr uint32_t kLevelSide = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Kestovar;
    ImageHeader header;
    std::string error;
    const bool headerRead = readImageHeader(data, size, kLevelSide, header, error);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (decodeImageFile(data, size, kLevelSide, rgba, width, height, error))
    {
        if (!headerRead || width != header.width || height != header.height ||
            rgba.size() != size_t(width) * size_t(height) * 4)
        {
            __builtin_trap();
        }
    }
    else if (error.empty() || !rgba.empty())
    {
        __builtin_trap();
    }
    return 0;
}
