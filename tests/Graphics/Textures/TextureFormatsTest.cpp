/*
 * Checks the PVR and KEST header readers, the KEST writer and the power-of-two rounding on byte
 * buffers in memory, without GL. Files are built in a vector, sometimes damaged or given false
 * sizes, and passed with a length to loadPVR or loadKEST. A reader answers with a pointer to the
 * pixels or with null, and can also give a reason for refusing. KEST files are written by
 * encodeKEST and read back, so that writer and reader are held to the same layout.
 */
#include "Graphics/Textures/TextureFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Kestovar;

namespace
{

// Stores the low byte first on any host. The caller must leave four bytes free from `at`, as
// nothing here checks the range.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

// A PVR v2 file: header plus dataBytes bytes of pixel data.
std::vector<uint8_t> pvrFile(uint32_t width, uint32_t height, uint32_t flags, uint32_t alphaMask,
                             uint32_t headerDataSize, size_t dataBytes, const char* tag = "PVR!")
{
    std::vector<uint8_t> b(kPVRHeaderSize + dataBytes, 0);
    putU32(b, 0, 52);
    // Height comes before width in the header. The 64 x 32 cases would show a swap of the two.
    putU32(b, 4, height);
    putU32(b, 8, width);
    putU32(b, 16, flags);
    putU32(b, 20, headerDataSize);
    putU32(b, 40, alphaMask);
    std::memcpy(b.data() + 44, tag, 4);
    return b;
}

struct PVRCase
{
    const char* what;
    uint32_t width, height, flags, alphaMask, headerDataSize;
    size_t dataBytes;
    const char* tag;
    // For refused cases the test stops after checking the null result and the reason, so the
    // format and dataSize in those rows are not compared.
    bool accepted;
    uint32_t format, dataSize;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's text
// instead of its raw bytes.
void PrintTo(const PVRCase& c, std::ostream* os)
{
    *os << c.what;
}

class PVRHeader : public ::testing::TestWithParam<PVRCase>
{
};

TEST_P(PVRHeader, GivesFormatAndSizeOrRefuses)
{
    const PVRCase& c = GetParam();
    std::vector<uint8_t> file = pvrFile(c.width, c.height, c.flags, c.alphaMask, c.headerDataSize, c.dataBytes, c.tag);
    uint32_t w = 0, h = 0, format = 0, size = 0;
    const char* why = nullptr;
    const uint8_t* pixels = loadPVR(file.data(), file.size(), w, h, format, size, &why);
    if (!c.accepted)
    {
        EXPECT_EQ(pixels, nullptr) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        return;
    }
    // The result points into the caller's buffer just past the header, so the buffer must live as
    // long as the pixels are used. Streaming a null string is undefined, hence the guard on `why`.
    ASSERT_EQ(pixels, file.data() + kPVRHeaderSize) << c.what << ": " << (why ? why : "");
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(size, c.dataSize);
}

// The size comes from the dimensions: 256 * 256 / 2 = 32768 bytes at 4 bpp, 64 * 32 / 4 = 512 at 2
// bpp. A nonzero size in the header is not taken over, but 0 stays 0. A 4 x 4 image still needs 2
// x 2 blocks of 8 bytes, so 32. The type is the low byte of the flags, and 0x18019 gives 0x19 =
// 25. The huge case multiplies to 2 to the 62nd, which would wrap to 0 in 32 bits and seem to fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PVRHeader,
    ::testing::Values(
        PVRCase{"4bpp with alpha 256x256", 256, 256, 25, 0xFF, 1, 32768, "PVR!", true, 0x8C02, 32768},
        PVRCase{"4bpp opaque", 256, 256, 25, 0, 1, 32768, "PVR!", true, 0x8C00, 32768},
        PVRCase{"2bpp with alpha", 64, 32, 24, 1, 99, 512, "PVR!", true, 0x8C03, 512},
        PVRCase{"2bpp opaque", 64, 32, 24, 0, 99, 512, "PVR!", true, 0x8C01, 512},
        PVRCase{"flag bits above the type byte", 128, 128, 0x00018019, 0xFF, 1, 8192, "PVR!", true, 0x8C02, 8192},
        PVRCase{"tiny image takes two blocks a side", 4, 4, 25, 0, 7, 32, "PVR!", true, 0x8C00, 32},
        PVRCase{"data size 0 stays 0", 32, 32, 25, 0, 0, 512, "PVR!", true, 0x8C00, 0},
        PVRCase{"extra bytes after the top level", 8, 8, 25, 0, 1, 1000, "PVR!", true, 0x8C00, 32},
        PVRCase{"wrong tag", 256, 256, 25, 0, 1, 32768, "PVR?", false, 0, 0},
        PVRCase{"not PVRTC (type 0x12)", 256, 256, 0x12, 0, 1, 32768, "PVR!", false, 0, 0},
        PVRCase{"header promises more than the file holds", 256, 256, 25, 0xFF, 32768, 100, "PVR!", false, 0, 0},
        PVRCase{"one byte short of the top level", 16, 16, 25, 0, 1, 127, "PVR!", false, 0, 0},
        PVRCase{"huge sizes in a small file", 0x80000000u, 0x80000000u, 24, 0, 1, 64, "PVR!", false, 0, 0},
        PVRCase{"zero width", 0, 64, 25, 0, 1, 4096, "PVR!", false, 0, 0}));

TEST(PVRHeaderShort, RefusesFilesShorterThanTheHeader)
{
    std::vector<uint8_t> file = pvrFile(8, 8, 25, 0, 1, 32);
    uint32_t w = 0, h = 0, format = 0, size = 0;
    // 51 is one byte less than the 52-byte header.
    for (size_t len : {size_t(0), size_t(4), size_t(51)})
    {
        EXPECT_EQ(loadPVR(file.data(), len, w, h, format, size), nullptr) << len;
    }
    // The length claims 100 bytes, so the null pointer has to be checked by itself.
    EXPECT_EQ(loadPVR(nullptr, 100, w, h, format, size), nullptr);
}

struct KESTCase
{
    uint32_t width, height;
    int32_t colorspace;
    uint32_t rowPixels, rows; // the power-of-two block
};

void PrintTo(const KESTCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " colorspace " << c.colorspace;
}

class KESTRoundTrip : public ::testing::TestWithParam<KESTCase>
{
};

TEST_P(KESTRoundTrip, EncodedFileReadsBackTheSamePixels)
{
    const KESTCase& c = GetParam();
    const uint32_t bpp = bytesPerPixelForColorspace(c.colorspace);
    std::vector<uint8_t> pixels(size_t(c.rowPixels) * c.rows * bpp);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // The step of 7 is odd, so 256 bytes in a row are all different and a read that starts at
        // the wrong offset shows up.
        pixels[i] = uint8_t(i * 7 + 3);
    }
    std::vector<uint8_t> file = encodeKEST(c.width, c.height, c.colorspace, pixels);
    ASSERT_EQ(file.size(), kKESTHeaderSize + pixels.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "KEST");

    uint32_t w = 0, h = 0;
    // Starts at a value that no case uses, so a reader that leaves it unset fails.
    int32_t space = -1;
    const uint8_t* read = loadKEST(file.data(), file.size(), w, h, space);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(space, c.colorspace);
    EXPECT_EQ(std::vector<uint8_t>(read, read + pixels.size()), pixels);

    // The same file cut by one byte is refused: the block must be whole.
    EXPECT_EQ(loadKEST(file.data(), file.size() - 1, w, h, space), nullptr);
}

// The block is the image size rounded up on each axis: 100 x 60 fills 128 x 64 and 3 x 5 fills 4 x
// 8. The header keeps the image's own size.
INSTANTIATE_TEST_SUITE_P(Layouts, KESTRoundTrip,
                         ::testing::Values(KESTCase{4, 4, 0, 4, 4}, KESTCase{100, 60, 0, 128, 64},
                                           KESTCase{16, 8, 1, 16, 8}, KESTCase{3, 5, 2, 4, 8},
                                           KESTCase{32, 32, 3, 32, 32}, KESTCase{2, 2, 7, 2, 2}));

TEST(KESTReader, RefusesBadHeaders)
{
    std::vector<uint8_t> good = encodeKEST(2, 2, 0, std::vector<uint8_t>(16, 9));
    ASSERT_FALSE(good.empty());
    struct
    {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {{"magic", 0, 'X'}, {"version 2", 4, 2}, {"version 0", 4, 0}, {"zero width", 6, 0}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        // The width takes bytes 6 and 7, so both must be 0 for it to read as zero.
        if (c.at == 6)
        {
            bad[7] = 0;
        }
        uint32_t w = 0, h = 0;
        int32_t space = 0;
        const char* why = nullptr;
        EXPECT_EQ(loadKEST(bad.data(), bad.size(), w, h, space, &why), nullptr) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
    }
    uint32_t w = 0, h = 0;
    int32_t space = 0;
    EXPECT_EQ(loadKEST(good.data(), 15, w, h, space), nullptr);
    EXPECT_EQ(loadKEST(nullptr, 0, w, h, space), nullptr);

    // A header that claims 65535 x 65535 pixels in a file of a few bytes.
    std::vector<uint8_t> lying = good;
    // Rounded up, 65535 becomes 65536, and 65536 * 65536 * 4 is 2 to the 34th. In 32 bits that
    // wraps to 0, which even this tiny file would satisfy.
    lying[6] = lying[7] = lying[8] = lying[9] = 0xFF;
    EXPECT_EQ(loadKEST(lying.data(), lying.size(), w, h, space), nullptr);
}

TEST(KESTWriter, RefusesSizesItCannotStore)
{
    EXPECT_TRUE(encodeKEST(0, 4, 0, {}).empty());
    // 70000 does not fit the 16-bit width field, whose limit is 65535. The buffer has the right
    // length for the padded width of 131072, so the width alone causes the refusal.
    EXPECT_TRUE(encodeKEST(70000, 1, 0, std::vector<uint8_t>(size_t(131072) * 4)).empty());
    // A 4 x 4 image at 4 bytes a pixel needs exactly 64 bytes.
    EXPECT_TRUE(encodeKEST(4, 4, 0, std::vector<uint8_t>(63)).empty());
    EXPECT_TRUE(encodeKEST(4, 4, 1, std::vector<uint8_t>(64)).empty()); // 16-bit: 32 bytes expected
}

TEST(PowerOfTwo, RoundsUp)
{
    // Powers of two map to themselves. Above 0x80000000 the next power does not fit in 32 bits and
    // the result is 0, so callers must treat 0 as no usable size.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},          {2, 2},     {3, 4},
                                                   {60, 64},        {100, 128}, {128, 128},
                                                   {129, 256},      {0, 0},     {0x80000000u, 0x80000000u},
                                                   {0x80000001u, 0}};
    for (auto [in, out] : cases)
    {
        EXPECT_EQ(nextPowerOfTwo(in), out) << in;
    }
}

} // namespace
