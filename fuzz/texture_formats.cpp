// Fuzzes the PVR and raw "KEST" texture readers and the PVRTC decoder with
// arbitrary bytes: whatever a reader accepts must lie inside the input.
#include "Graphics/Textures/PVRTCDecoder.h"
#include "Graphics/Textures/TextureFormats.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Kestovar;
    uint32_t width = 0, height = 0, format = 0, dataSize = 0;
    if (const uint8_t* pixels = loadPVR(data, size, width, height, format, dataSize))
    {
        const size_t available = size - size_t(pixels - data);
        volatile uint8_t sink = 0;
        if (dataSize > 0)
        {
            sink = sink + pixels[dataSize - 1];
        }
        // Keep the decoded image small enough for the fuzzer's memory limit.
        if (uint64_t(width) * height <= (1u << 20))
        {
            std::vector<uint8_t> rgba;
            decodePVRTC(pixels, available, width, height, format, rgba);
        }
    }
    int32_t colorspace = 0;
    if (const uint8_t* pixels = loadKEST(data, size, width, height, colorspace))
    {
        const uint64_t block =
            uint64_t(nextPowerOfTwo(width)) * nextPowerOfTwo(height) * bytesPerPixelForColorspace(colorspace);
        volatile uint8_t sink = pixels[block - 1];
        (void)sink;
    }
    return 0;
}
