/*
 * Builds a PNG in memory: signature, header, one data chunk with all rows deflated, end chunk.
 * `appendPngChunk` frames each part and uses `appendPngU32` for the length and the checksum; both
 * append at the end, so the order of calls is the order in the file. `solidRGBA` makes pixels in
 * the form `encodePNG` takes.
 */
#include "support/host/PngWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace Kestovar::Testing
{

// 320 is 0x00000140 and becomes the bytes 00 00 01 40.
void appendPngU32(std::string& out, uint32_t v)
{
    out.push_back(char((v >> 24) & 0xFF));
    out.push_back(char((v >> 16) & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

// `type` must hold at least four characters, as four are read. The length counts the data alone
// but the CRC covers type and data, so those two are joined first. An empty chunk has length 0 and
// a CRC over its type.
void appendPngChunk(std::string& out, const char* type, const std::string& data)
{
    appendPngU32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    appendPngU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string encodePNG(const std::vector<uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
    {
        throw std::invalid_argument("encodePNG: pixel count does not match the size");
    }
    std::string header;
    appendPngU32(header, uint32_t(width));
    appendPngU32(header, uint32_t(height));
    // The explicit length keeps the zero bytes; without it the string would end after 06.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace

    std::string raw;
    for (int y = 0; y < height; ++y)
    {
        raw.push_back('\0'); // filter: none
        // Each row is its filter byte and width * 4 bytes: 2 x 2 pixels make 2 * (1 + 8) = 18 raw
        // bytes.
        raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * width * 4, size_t(width) * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6) != Z_OK)
    {
        throw std::runtime_error("encodePNG: deflate failed");
    }
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", packed);
    appendPngChunk(png, "IEND", "");
    return png;
}

// A width or height of 0 gives an empty vector, which `encodePNG` refuses.
std::vector<uint8_t> solidRGBA(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return pixels;
}

} // namespace Kestovar::Testing
