/*
 * Builds a whole PNG file in memory and writes it in one go. The pixels are first copied into rows
 * with a filter byte in front, then compressed with zlib, then wrapped in chunks that each carry a
 * length and a checksum. Nothing is opened on disk until the compression has succeeded.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <cstdio>

namespace KestovarTools
{

namespace
{

// Most significant byte first, the order PNG uses for its numbers: 258 becomes 0, 0, 1, 2.
void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The length counts the data alone, while the checksum covers the type and the data. The type's
// position is kept as an index because the inserts may move the vector's storage. Empty data is
// fine, as for IEND: length 0 and a checksum over the four type letters.
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    putU32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putU32(out, static_cast<uint32_t>(crc));
}

} // namespace

bool writePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // The row copies below trust this check, since they read width * 4 bytes per row without
    // testing the buffer's end.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    {
        std::fprintf(stderr, "writePngRgba: %s: pixel buffer does not match %dx%d\n", path.c_str(), width, height);
        return false;
    }
    // Each row is preceded by filter type 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0);
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        raw.insert(raw.end(), row, row + width * 4);
    }
    // compressBound gives the worst-case size, so the output buffer is large enough. compress2
    // then replaces packedSize with the bytes really used, and the resize drops the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    {
        std::fprintf(stderr, "writePngRgba: %s: compression failed\n", path.c_str());
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header.push_back(8); // bit depth
    header.push_back(6); // colour type RGBA
    header.push_back(0); // compression
    header.push_back(0); // filter
    header.push_back(0); // no interlace
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
    {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes buffered bytes, so its own failure counts as a failed write.
    if (std::fclose(out) != 0 || !ok)
    {
        std::fprintf(stderr, "writePngRgba: %s: write failed\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace KestovarTools
