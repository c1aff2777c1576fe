// Image files are checked from their headers before any decoder sees them.

#include "Graphics/Textures/ImageFile.h"

#include "support/host/HostileImages.h"
#include "support/host/PngVariants.h"
#include "support/host/PngWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// Checks readImageHeader and decodeImageFile against broken and valid PNG and JPEG bytes. File
// bytes travel as std::string, and bytesOf lends the reader a pointer into that string, so the
// string must stay alive and unchanged while the pointer is in use. Refusals are judged by the
// error text as well as by the false result, with the side limit passed in by each test. Accepted
// files go through the header reader first and then the decoder, and the two must agree on the
// size.
const uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// A picture whose every pixel differs from its neighbours.
std::vector<uint8_t> patternRGBA(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
    {
        // Each byte is 13 more than the last, modulo 256, so a channel moves by 52 from one pixel
        // to the next: pixel 0 is 7, 20, 33, 46 and pixel 1 is 59, 72, 85, 98.
        rgba[i] = uint8_t(i * 13 + 7);
    }
    return rgba;
}

TEST(ImageFile, HostileFilesAreRefusedWithAReason)
{
    for (const HostileImage& file : hostileImages())
    {
        SCOPED_TRACE(file.what);
        // The three starting bytes make the emptiness check below meaningful: a refusal has to
        // clear the output, not just leave it alone.
        std::vector<uint8_t> rgba{1, 2, 3};
        uint32_t width = 7, height = 7;
        std::string error;
        EXPECT_FALSE(
            decodeImageFile(bytesOf(file.bytes), file.bytes.size(), kMaxTextureImageSide, rgba, width, height, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(rgba.empty());
    }
}

// The PNG with its IDAT chunk taken out.
std::string withoutImageData(std::string png)
{
    // A PNG chunk starts with its four-byte length, just before the type name. The input must
    // contain an IDAT chunk, and only the first one is removed.
    const size_t at = png.find("IDAT") - 4;
    const uint8_t* length = bytesOf(png) + at;
    // The stored length covers the data alone; 12 adds the length, type and CRC fields, four bytes
    // each. Length bytes 0, 0, 0, 20 therefore remove 32 bytes. The sum is taken before the erase,
    // which shifts the bytes that length points at.
    const size_t chunk =
        12 + ((size_t(length[0]) << 24) | (size_t(length[1]) << 16) | (size_t(length[2]) << 8) | length[3]);
    return png.erase(at, chunk);
}

// Picks the first hostile image whose description starts with the given text. Without a match it
// records a failure and returns an empty string, so the calling test still runs on.
std::string hostile(const std::string& what)
{
    for (const HostileImage& file : hostileImages())
    {
        if (file.what.find(what) == 0)
        {
            return file.bytes;
        }
    }
    ADD_FAILURE() << "no hostile image " << what;
    return {};
}

TEST(ImageFile, TheHeaderSaysWhatIsWrong)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The limit used below is 64, so a side of 65 is the smallest that is too large, tried once in
    // each direction. Byte 33 follows from the PNG layout: 8 bytes of signature plus a 25-byte
    // IHDR chunk.
    const Case cases[] = {
        {"IDAT cut short", pngCutInImageData(23), "\"IDAT\" at byte 33 says it holds"},
        {"a BMP", hostile("BMP"), "neither a PNG nor a JPEG"},
        {"a huge JPEG", hostile("JPEG 65535"), "65535 x 65535 pixels"},
        {"a PNG too wide", encodePNG(patternRGBA(65, 1), 65, 1), "65 x 1 pixels; sides of 1 to 64"},
        {"a PNG too tall", encodePNG(patternRGBA(1, 65), 1, 65), "1 x 65 pixels"},
        {"no image data", withoutImageData(encodePNG(patternRGBA(2, 2), 2, 2)), "bytes of image data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ImageHeader header;
        std::string error;
        EXPECT_FALSE(readImageHeader(bytesOf(c.bytes), c.bytes.size(), 64, header, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ImageFile, EveryPNGLayoutDecodesToTheSamePixels)
{
    const int w = 13, h = 7;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i)
    {
        // Only four colours occur, so a 2-bit palette can hold the picture without loss. As 13
        // leaves a remainder of 1 when divided by 4, each row starts one colour further on, and a
        // row mix-up would show.
        const int k = i % 4;
        rgba[size_t(i) * 4 + 0] = uint8_t(60 * k);
        rgba[size_t(i) * 4 + 1] = uint8_t(200 - 40 * k);
        rgba[size_t(i) * 4 + 2] = uint8_t(k % 2 ? 10 : 250);
        rgba[size_t(i) * 4 + 3] = 255;
    }
    const std::pair<const char*, std::string> files[] = {
        {"8-bit RGBA", encodePNG(rgba, w, h)},
        {"16-bit RGBA", encodePNGVariant(rgba, w, h, PngVariant::Rgba16)},
        {"2-bit palette", encodePNGVariant(rgba, w, h, PngVariant::Palette2)},
        {"interlaced RGBA", encodePNGVariant(rgba, w, h, PngVariant::InterlacedRgba)},
        {"interlaced palette", encodePNGVariant(rgba, w, h, PngVariant::InterlacedPalette4)},
    };
    for (const auto& [what, bytes] : files)
    {
        SCOPED_TRACE(what);
        ImageHeader header;
        std::string error;
        // The limit equals the width, which shows that a side exactly at the limit is accepted.
        ASSERT_TRUE(readImageHeader(bytesOf(bytes), bytes.size(), 13, header, error)) << error;
        EXPECT_EQ(header.format, ImageFileFormat::PNG);
        EXPECT_EQ(header.width, uint32_t(w));
        EXPECT_EQ(header.height, uint32_t(h));
        std::vector<uint8_t> decoded;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(decodeImageFile(bytesOf(bytes), bytes.size(), 13, decoded, width, height, error)) << error;
        EXPECT_EQ(width, uint32_t(w));
        EXPECT_EQ(height, uint32_t(h));
        EXPECT_TRUE(decoded == rgba);
    }
}

TEST(ImageFile, JPEGsAreSizedFromTheirFrameHeader)
{
    std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + "/Textures/level_end_cap.jpg", std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened also reads as empty, so this stops the test before the
    // header checks.
    ASSERT_FALSE(jpeg.empty());
    ImageHeader header;
    std::string error;
    ASSERT_TRUE(readImageHeader(bytesOf(jpeg), jpeg.size(), 256, header, error)) << error;
    EXPECT_EQ(header.format, ImageFileFormat::JPEG);
    EXPECT_EQ(header.width, 256u);
    EXPECT_EQ(header.height, 64u);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(decodeImageFile(bytesOf(jpeg), jpeg.size(), 256, rgba, width, height, error)) << error;
    EXPECT_EQ(rgba.size(), size_t(256) * 64 * 4);
    // One pixel less than the image's width is a refusal, before decoding.
    EXPECT_FALSE(decodeImageFile(bytesOf(jpeg), jpeg.size(), 255, rgba, width, height, error));
    EXPECT_NE(error.find("256 x 64 pixels"), std::string::npos) << error;
    // Cut before the frame header.
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // The five bytes kept from the marker on hold the marker, the segment length and the sample
    // precision; the height and width come next and are cut off.
    EXPECT_FALSE(readImageHeader(bytesOf(jpeg), frame + 5, 256, header, error));
}

// A JPEG whose Huffman tables and scan the fuzzer scrambled: SOIL's decoder
// read far past its tables and crashed on it; a damaged JPEG is refused or
// decoded to the size its header states, never read past.
TEST(ImageFile, DamagedJPEGDataStopsTheDecoderCleanly)
{
    std::ifstream in(std::string(KESTOVAR_FIXTURES_DIR) + "/Textures/damaged_huffman.jpg", std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(jpeg.empty());
    ImageHeader header;
    std::string error;
    // The header has to be accepted despite the damage, because its size is the reference for a
    // successful decode below.
    ASSERT_TRUE(readImageHeader(bytesOf(jpeg), jpeg.size(), 4096, header, error)) << error;
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (decodeImageFile(bytesOf(jpeg), jpeg.size(), 4096, rgba, width, height, error))
    {
        EXPECT_EQ(width, header.width);
        EXPECT_EQ(height, header.height);
        EXPECT_EQ(rgba.size(), size_t(width) * size_t(height) * 4);
    }
    else
    {
        EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
        EXPECT_TRUE(rgba.empty());
    }
}

} // namespace
