/*
 * Builds small in-memory files whose headers promise images that their bytes can't supply, plus a
 * few with broken structure. The put helpers append integers in the byte order each format uses,
 * the per-format functions assemble headers from them, and hostileImages pairs each result with a
 * description. Two of the PNG cases start from a real 40 x 30 image made by encodePNG and are then
 * shortened in different ways.
 */
#include "support/host/HostileImages.h"

#include "support/host/PngWriter.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace Kestovar::Testing
{

namespace
{

void putBig32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(char((v >> shift) & 0xFF));
    }
}

void putBig16(std::string& out, uint32_t v)
{
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

// Appends the lowest `bytes` bytes, least significant first: 54 in four bytes is 36 00 00 00 in
// hex. Higher bits are dropped, so a value must fit its field.
void putLittle(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

void pngChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers the type and the data, so the
    // two are joined before crc32 runs.
    putBig32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putBig32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A whole, well-formed chunk layout with the given IHDR sides and a little
// compressed data, which cannot fill such an image.
std::string pngWithSides(uint32_t width, uint32_t height)
{
    std::string header;
    putBig32(header, width);
    putBig32(header, height);
    // The explicit lengths here and below keep the zero bytes; a plain literal would end at the
    // first one.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    pngChunk(png, "IHDR", header);
    pngChunk(png, "IDAT", std::string("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10));
    pngChunk(png, "IEND", "");
    return png;
}

// The offset of the first IDAT chunk's length field.
size_t firstImageData(const std::string& png)
{
    const size_t type = png.find("IDAT");
    if (type == std::string::npos || type < 4)
    {
        throw std::logic_error("no IDAT chunk");
    }
    // A chunk is length, type, data, checksum, so its four length bytes sit just before the type.
    // Callers add 8 to this offset to reach the data.
    return type - 4;
}

std::string pngOf40x30()
{
    std::vector<uint8_t> rgba(40 * 30 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
    {
        // A varied pattern keeps the image from compressing to almost nothing, so that the stream
        // is longer than the few bytes the callers keep.
        rgba[i] = uint8_t((i * 37) ^ (i >> 5));
    }
    return encodePNG(rgba, 40, 30);
}

// A complete chunk layout whose image data stops after `kept` bytes of a
// longer deflate stream.
std::string pngWithShortImageData(size_t kept)
{
    const std::string whole = pngOf40x30();
    const size_t at = firstImageData(whole);
    std::string png = whole.substr(0, at);
    // pngChunk writes a new length and checksum for the shortened data. With 23 bytes kept the
    // chunk says 23 and its checksum matches, so only the deflate stream inside is incomplete.
    pngChunk(png, "IDAT", whole.substr(at + 8, kept));
    pngChunk(png, "IEND", "");
    return png;
}

std::string bmpHeader(uint32_t width, uint32_t height, uint32_t bits)
{
    std::string bmp = "BM";
    // The 54 header bytes and the 64 filler bytes appended at the end. This is the file's true
    // size, whatever sides the header states.
    putLittle(bmp, 54 + 64, 4); // file size
    putLittle(bmp, 0, 4);
    putLittle(bmp, 54, 4); // pixel data offset
    putLittle(bmp, 40, 4); // info header size
    putLittle(bmp, width, 4);
    putLittle(bmp, height, 4);
    putLittle(bmp, 1, 2); // planes
    putLittle(bmp, bits, 2);
    putLittle(bmp, 0, 4); // no compression
    putLittle(bmp, 0, 4); // image size
    putLittle(bmp, 2835, 4);
    putLittle(bmp, 2835, 4);
    putLittle(bmp, 0, 4);
    putLittle(bmp, 0, 4);
    return bmp + std::string(64, '\x7f');
}

std::string tgaHeader(uint32_t width, uint32_t height)
{
    std::string tga;
    tga.push_back('\0');   // no image id
    tga.push_back('\0');   // no colour map
    tga.push_back('\x02'); // true colour, uncompressed
    tga += std::string(5, '\0');
    putLittle(tga, 0, 2);
    putLittle(tga, 0, 2);
    // Sides have two bytes here, so 65535 is the largest that can be stated; 65536 would be
    // written as 0.
    putLittle(tga, width, 2);
    putLittle(tga, height, 2);
    tga.push_back('\x20'); // 32 bits
    tga.push_back('\x28');
    return tga + std::string(64, '\x7f');
}

std::string hdrHeader(uint32_t width, uint32_t height)
{
    // The height comes before the width in this format's size line.
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) +
           "\n" + std::string(64, '\x7f');
}

std::string ddsHeader(uint32_t width, uint32_t height)
{
    std::string dds = "DDS ";
    putLittle(dds, 124, 4);    // header size
    putLittle(dds, 0x100F, 4); // caps, height, width, pitch, pixel format
    putLittle(dds, height, 4);
    putLittle(dds, width, 4);
    putLittle(dds, width * 4, 4);
    putLittle(dds, 0, 4);
    putLittle(dds, 0, 4);
    // The 28 bytes since the magic, these 44, the 32 of the pixel format and the 20 after it make
    // up the 124 stated as the header size.
    dds += std::string(44, '\0');
    putLittle(dds, 32, 4);   // pixel format size
    putLittle(dds, 0x41, 4); // RGB with alpha
    putLittle(dds, 0, 4);
    putLittle(dds, 32, 4);
    putLittle(dds, 0x00FF0000, 4);
    putLittle(dds, 0x0000FF00, 4);
    putLittle(dds, 0x000000FF, 4);
    putLittle(dds, 0xFF000000, 4);
    putLittle(dds, 0x1000, 4);
    dds += std::string(16, '\0');
    return dds + std::string(64, '\x7f');
}

std::string jpegWithFrame(uint32_t width, uint32_t height)
{
    std::string jpeg("\xFF\xD8", 2);
    jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    jpeg += std::string("\xFF\xC0", 2);
    // The segment length counts itself: 2 bytes, then 1 for precision, 2 for each side, 1 for the
    // component count and 9 for the three components make 17.
    putBig16(jpeg, 17);
    jpeg.push_back('\x08');
    putBig16(jpeg, height);
    putBig16(jpeg, width);
    jpeg.push_back('\x03');
    jpeg += std::string("\x01\x22\x00\x02\x11\x01\x03\x11\x01", 9);
    return jpeg + std::string("\xFF\xD9", 2);
}

} // namespace

std::string pngCutInImageData(size_t kept)
{
    // Unlike pngWithShortImageData, this leaves the chunk's original length in place and drops its
    // checksum and the end chunk. substr stops at the end of the file, so a `kept` beyond it
    // returns the whole PNG.
    const std::string whole = pngOf40x30();
    return whole.substr(0, firstImageData(whole) + 8 + kept);
}

std::vector<HostileImage> hostileImages()
{
    // Several sizes also test the arithmetic of a reader: 65536 x 16384 pixels at 4 bytes each is
    // exactly 2^32, which wraps to 0 in 32 bits. The PNG cut at 20 bytes has the signature, the
    // length and type of IHDR and the width, but no height.
    return {
        {"PNG cut 23 bytes into its image data", pngCutInImageData(23)},
        {"PNG whose image data stops early", pngWithShortImageData(23)},
        {"PNG cut in its header", pngOf40x30().substr(0, 20)},
        {"PNG 0 pixels wide", pngWithSides(0, 30)},
        {"PNG 100000 x 100000 pixels", pngWithSides(100000, 100000)},
        {"PNG of the largest sides it can state", pngWithSides(0x7fffffffu, 0x7fffffffu)},
        {"BMP 65536 x 16384 x 32 bits", bmpHeader(65536, 16384, 32)},
        {"TGA 65535 x 65535", tgaHeader(65535, 65535)},
        {"HDR 30000 x 30000", hdrHeader(30000, 30000)},
        {"DDS 65536 x 65536", ddsHeader(65536, 65536)},
        {"JPEG 65535 x 65535", jpegWithFrame(65535, 65535)},
        {"JPEG with no frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02\xFF\xD9", 8)},
        {"text", "this is not a picture"},
    };
}

} // namespace Kestovar::Testing
