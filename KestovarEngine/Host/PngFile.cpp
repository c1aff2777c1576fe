/*
 * Packs RGBA pixels into a PNG held in memory and saves it. The encoder puts a filter byte before
 * each row, compresses all rows as one zlib stream and wraps the result in three chunks. An empty
 * string is its only sign of failure, which the saving function turns into an error text.
 */
#include "PngFile.h"

#include "AtomicFile.h"

#include <zlib.h>

namespace Kestovar::Host
{

namespace
{

// PNG stores integers with the highest byte first, so shifts are used instead of copying memory:
// 258 becomes 00 00 01 02 on any machine.
void putU32(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>((value >> 24) & 0xFF));
    out.push_back(static_cast<char>((value >> 16) & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

void putChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers the type and the data, hence the
    // joined body.
    putU32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

std::string encodePng(const std::vector<uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return {};
    std::string header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::string raw;
    // One extra byte per row: a 2x3 image has 24 pixel bytes and gives (8 + 1) * 3 = 27.
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        // Filter type 0: the row follows unchanged.
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    // Holds the buffer's capacity going in and the real compressed size coming out, so the string
    // is cut down afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

bool writePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error)
{
    const std::string png = encodePng(rgba, width, height);
    if (png.empty())
    {
        error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return false;
    }
    return writeFileAtomically(file, png, error);
}

} // namespace Kestovar::Host
