/*
 * Checks the structure and size of a PNG or JPEG file held in memory before its pixels are decoded
 * to RGBA. readImageHeader tells the format from the leading bytes, then walks the PNG chunks or
 * JPEG segments to fill an ImageHeader, which is written only on success. decodeImageFile runs
 * that check first and hands the same bytes to decodePNG or decodeJPEG only if it passes. Nothing
 * is kept between calls, and a failure comes back as false with a message in error.
 */
#include "Graphics/Textures/ImageFile.h"

#include "JpegDecoder.h"
#include "PngDecoder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Kestovar
{

namespace
{

uint32_t bigEndian32(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more moved up by 24 would not fit
    // a signed int. Callers make sure the four bytes exist.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t bigEndian16(const uint8_t* p)
{
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

bool checkSides(uint32_t width, uint32_t height, uint32_t maxSide, std::string& error)
{
    // Both limits are inclusive: with a maxSide of 4096, 4096 passes while 0 and 4097 fail.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
    {
        error = "the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; sides of 1 to " +
                std::to_string(maxSide) + " are read";
        return false;
    }
    return true;
}

// Bits per pixel of a PNG colour type and bit depth; 0 for a pair PNG does
// not define.
uint32_t pngBitsPerPixel(uint8_t colorType, uint8_t bitDepth)
{
    const auto depthIn = [bitDepth](std::initializer_list<uint8_t> depths) {
        for (uint8_t d : depths)
        {
            if (d == bitDepth)
            {
                return true;
            }
        }
        return false;
    };
    // Samples per pixel times depth, so RGBA at 16 bits gives 64; a palette pixel is a single
    // index and takes just its depth.
    switch (colorType)
    {
        case 0: return depthIn({1, 2, 4, 8, 16}) ? bitDepth : 0u; // grey
        case 2: return depthIn({8, 16}) ? 3u * bitDepth : 0u;     // RGB
        case 3: return depthIn({1, 2, 4, 8}) ? bitDepth : 0u;     // palette
        case 4: return depthIn({8, 16}) ? 2u * bitDepth : 0u;     // grey and alpha
        case 6: return depthIn({8, 16}) ? 4u * bitDepth : 0u;     // RGBA
        default: return 0u;
    }
}

// Deflate gives at most 258 bytes for two bits of compressed data.
constexpr uint64_t kMostInflation = 1032;

bool readPNGHeader(const uint8_t* bytes, size_t length, uint32_t maxSide, ImageHeader& header, std::string& error)
{
    constexpr size_t kSignature = 8;
    constexpr size_t kChunkFrame = 12; // length, type and CRC
    // IHDR has to come first with 13 bytes of data, which makes 8 + 12 + 13 = 33 bytes the
    // shortest input. The length is tested first so that the reads after it stay in range.
    if (length < kSignature + kChunkFrame + 13 || bigEndian32(bytes + kSignature) != 13 ||
        std::memcmp(bytes + kSignature + 4, "IHDR", 4) != 0)
    {
        error = "the PNG file has no IHDR chunk";
        return false;
    }
    const uint8_t* ihdr = bytes + kSignature + 8;
    const uint32_t width = bigEndian32(ihdr);
    const uint32_t height = bigEndian32(ihdr + 4);
    const uint8_t bitDepth = ihdr[8];
    const uint8_t colorType = ihdr[9];
    if (!checkSides(width, height, maxSide, error))
    {
        return false;
    }
    const uint32_t bitsPerPixel = pngBitsPerPixel(colorType, bitDepth);
    // PNG defines only 0 for the compression and filter methods, and 0 or 1 for interlacing.
    if (bitsPerPixel == 0 || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
    {
        error = "the PNG header has an unknown layout (bit depth " + std::to_string(bitDepth) + ", colour type " +
                std::to_string(colorType) + ")";
        return false;
    }

    // Every chunk must lie inside the bytes, up to IEND.
    uint64_t imageData = 0;
    bool ended = false;
    size_t offset = kSignature;
    while (!ended)
    {
        // offset never exceeds length, so the subtraction cannot wrap below zero.
        if (length - offset < kChunkFrame)
        {
            error = "the PNG file is cut short at byte " + std::to_string(length) + " before its IEND chunk";
            return false;
        }
        const uint32_t chunkLength = bigEndian32(bytes + offset);
        const uint8_t* type = bytes + offset + 4;
        // PNG caps a chunk length at 2^31 - 1. Comparing with the bytes left, without adding to
        // offset first, avoids overflow: at offset 60 of 100 bytes, a chunk may hold up to 28.
        if (chunkLength > 0x7fffffffu || chunkLength > length - offset - kChunkFrame)
        {
            // The bytes after the chunk's length and type, its CRC included.
            const size_t following = length - offset - 8;
            error = "the PNG chunk \"" + std::string(reinterpret_cast<const char*>(type), 4) + "\" at byte " +
                    std::to_string(offset) + " says it holds " + std::to_string(chunkLength) + " bytes; " +
                    std::to_string(following) + " follow";
            return false;
        }
        // Image data may be split over several IDAT chunks, so their lengths are summed.
        if (std::memcmp(type, "IDAT", 4) == 0)
        {
            imageData += chunkLength;
        }
        ended = std::memcmp(type, "IEND", 4) == 0;
        offset += kChunkFrame + chunkLength;
    }
    // The rows need at least this many bytes once inflated (without their
    // filter bytes, which interlacing only adds to).
    const uint64_t rowBytes = (uint64_t(width) * bitsPerPixel + 7) / 8;
    const uint64_t pixelBytes = rowBytes * height;
    // At 1000 x 1000 pixels of 32 bits the rows take 4,000,000 bytes, so fewer than 3,876 bytes of
    // image data are refused before the decoder runs.
    if (imageData == 0 || pixelBytes > imageData * kMostInflation)
    {
        error = "the PNG file holds " + std::to_string(imageData) + " bytes of image data, too few for " +
                std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    header.format = ImageFileFormat::PNG;
    header.width = width;
    header.height = height;
    return true;
}

bool isFrameMarker(uint8_t marker)
{
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readJPEGHeader(const uint8_t* bytes, size_t length, uint32_t maxSide, ImageHeader& header, std::string& error)
{
    // Skips the two-byte start marker that readImageHeader has matched.
    size_t offset = 2;
    for (;;)
    {
        if (offset >= length || bytes[offset] != 0xFF)
        {
            error = "the JPEG file has no frame header (damaged at byte " + std::to_string(offset) + ")";
            return false;
        }
        // A marker may be preceded by several 0xFF bytes; this stops at the first other byte,
        // which is the marker code.
        while (offset < length && bytes[offset] == 0xFF)
        {
            ++offset; // fill bytes
        }
        if (offset >= length)
        {
            error = "the JPEG file ends before its frame header";
            return false;
        }
        const uint8_t marker = bytes[offset++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            continue; // markers without a segment
        }
        // The frame header has to precede the scan (DA), after which compressed data follows that
        // cannot be walked by segment lengths.
        if (marker == 0xD9 || marker == 0xDA || marker == 0xD8 || marker == 0x00)
        {
            error = "the JPEG file has no frame header before its image data";
            return false;
        }
        if (length - offset < 2)
        {
            error = "the JPEG file ends before its frame header";
            return false;
        }
        // The length counts its own two bytes, so 2 is the least possible, and adding it to offset
        // lands just past the segment, where the next marker is expected.
        const uint32_t segment = bigEndian16(bytes + offset);
        if (segment < 2 || segment > length - offset)
        {
            error = "the JPEG segment at byte " + std::to_string(offset - 2) + " says it holds " +
                    std::to_string(segment) + " bytes; " + std::to_string(length - offset) + " follow";
            return false;
        }
        if (isFrameMarker(marker))
        {
            // Length (2), precision (1), height (2), width (2) and component count (1) fill the
            // first 8 bytes, with height before width.
            if (segment < 8)
            {
                error = "the JPEG frame header is too short";
                return false;
            }
            const uint32_t height = bigEndian16(bytes + offset + 3);
            const uint32_t width = bigEndian16(bytes + offset + 5);
            const uint32_t components = bytes[offset + 7];
            if (!checkSides(width, height, maxSide, error))
            {
                return false;
            }
            // Each component takes 3 bytes after those 8, so 3 components need a segment of at
            // least 17.
            if (components < 1 || components > 4 || segment < 8 + 3 * components)
            {
                error = "the JPEG frame header names " + std::to_string(components) + " components";
                return false;
            }
            header.format = ImageFileFormat::JPEG;
            header.width = width;
            header.height = height;
            return true;
        }
        offset += segment;
    }
}

} // namespace

bool readImageHeader(const uint8_t* bytes, size_t length, uint32_t maxSide, ImageHeader& header, std::string& error)
{
    if (bytes == nullptr || length == 0)
    {
        error = "the file is empty";
        return false;
    }
    if (isPNG(bytes, length))
    {
        return readPNGHeader(bytes, length, maxSide, header, error);
    }
    if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    {
        return readJPEGHeader(bytes, length, maxSide, header, error);
    }
    error = "the file is neither a PNG nor a JPEG image";
    return false;
}

bool decodeImageFile(const uint8_t* bytes, size_t length, uint32_t maxSide, std::vector<uint8_t>& rgba, uint32_t& width,
                     uint32_t& height, std::string& error)
{
    // Cleared first so that a refused header leaves no pixels from an earlier call.
    rgba.clear();
    ImageHeader header;
    if (!readImageHeader(bytes, length, maxSide, header, error))
    {
        return false;
    }
    if (header.format == ImageFileFormat::PNG)
    {
        return decodePNG(bytes, length, width, height, rgba, error);
    }
    if (!decodeJPEG(bytes, length, width, height, rgba, error))
    {
        error = "the JPEG file cannot be decoded: " + error;
        return false;
    }
    // maxSide was checked against the header's numbers alone, so the decoded size must equal them
    // for that limit to hold for the result.
    if (width != header.width || height != header.height)
    {
        rgba.clear();
        error = "the JPEG file decodes to another size than its frame header says";
        return false;
    }
    return true;
}

} // namespace Kestovar
