// A small baseline JPEG encoder for the content tools: one scan, three
// components at full resolution, the example tables of the JPEG standard.

#include "JpegWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace KestovarTools
{

namespace
{

// Maps a position in the coded order to a row-major index (v * 8 + u): position 2 is index 8, the
// first entry of the second row. The quantisation tables and the coefficients must both go out
// through this same table, or a decoder would pair them wrongly.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Kept row by row, as encodeBlock indexes it; the zigzag order is applied only when the table is
// written out.
constexpr uint8_t kLumaQuant[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

constexpr uint8_t kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                      24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// bits[n - 1] is the number of codes n bits long, and values lists the symbols in order of rising
// code. The counts must add up to values.size(), since buildCodes takes one value per counted
// code.
struct HuffmanSpec
{
    uint8_t bits[16];
    std::vector<uint8_t> values;
};

const HuffmanSpec kLumaDC{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanSpec kChromaDC{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
// An AC symbol packs two numbers: the high four bits are the zeros skipped, the low four the bit
// size of the coefficient that follows.
const HuffmanSpec kLumaAC{
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
     0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
     0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
     0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
     0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
     0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
     0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
     0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanSpec kChromaAC{
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
     0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
     0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
     0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
     0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
     0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
     0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
     0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

// Code and length of every symbol of a table.
struct HuffmanCodes
{
    uint16_t code[256] = {};
    // Zero marks a symbol that the table has no code for.
    uint8_t length[256] = {};
};

// Codes count upward within one length and gain a zero bit when the length grows. For kLumaDC,
// symbol 0 gets 00, symbols 1 to 5 get 010 to 110, then 7 shifted left gives 1110 for symbol 6.
HuffmanCodes buildCodes(const HuffmanSpec& spec)
{
    HuffmanCodes codes;
    unsigned code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length)
    {
        for (int i = 0; i < spec.bits[length - 1]; ++i)
        {
            const uint8_t symbol = spec.values[k++];
            codes.code[symbol] = uint16_t(code++);
            codes.length[symbol] = uint8_t(length);
        }
        code <<= 1;
    }
    return codes;
}

// Collects bits, highest first, and appends whole bytes to a vector it only refers to, which must
// outlive it. An unfinished byte is carried from one put to the next, so codes run on across
// blocks, and flush has to come before anything else is appended to that vector.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : mOut(out) {}

    void put(unsigned value, int bits)
    {
        // Only the low `bits` bits of value are used; a count of zero writes nothing.
        for (int i = bits - 1; i >= 0; --i)
        {
            mByte = uint8_t((mByte << 1) | ((value >> i) & 1u));
            if (++mCount == 8)
            {
                emit();
            }
        }
    }

    // Pads the last byte with one bits.
    void flush()
    {
        // emit sets mCount back to zero, which ends the loop; if the bits already end on a byte
        // boundary, nothing is added.
        while (mCount != 0)
        {
            put(1, 1);
        }
    }

private:
    void emit()
    {
        mOut.push_back(mByte);
        // In coded data 0xFF would read as the start of a marker, so a zero byte follows it. The
        // headers are pushed to the output directly because their 0xFF bytes are real markers.
        if (mByte == 0xFF)
        {
            mOut.push_back(0x00);
        }
        mByte = 0;
        mCount = 0;
    }

    std::vector<uint8_t>& mOut;
    uint8_t mByte = 0;
    int mCount = 0;
};

void putU16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// Bits needed for |value|, and the bits that stand for value.
int category(int value)
{
    // 5 and -5 both give 3, and 0 gives 0.
    int magnitude = value < 0 ? -value : value;
    int bits = 0;
    while (magnitude != 0)
    {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Negative values are stored as value - 1 cut to `bits` bits, so their top bit is 0 while a
// positive value's is 1. With 3 bits, 5 becomes 101 and -5 becomes 010, which is how a decoder
// recovers the sign.
unsigned valueBits(int value, int bits)
{
    return value < 0 ? unsigned(value - 1) & ((1u << bits) - 1u) : unsigned(value);
}

void scaledTable(const uint8_t* base, int quality, uint8_t* out)
{
    quality = std::clamp(quality, 1, 100);
    // A percentage applied to the base table: quality 25 gives 200, 50 gives 100 and 90 gives 20,
    // which turns an entry of 16 into 3.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    for (int i = 0; i < 64; ++i)
    {
        // At quality 100 the scale is 0, and the lower bound makes every entry 1; a zero would be
        // a divisor in encodeBlock. The upper bound keeps entries within the one byte they take in
        // the file.
        out[i] = uint8_t(std::clamp((base[i] * scale + 50) / 100, 1, 255));
    }
}

// One 8 x 8 block (values already shifted by -128): forward DCT,
// quantisation, and its Huffman codes; `dc` carries the component's last DC.
void encodeBlock(const float* block, const uint8_t* quant, const HuffmanCodes& dcCodes, const HuffmanCodes& acCodes,
                 int& dc, BitWriter& bits)
{
    // Filled on the first call and kept for later ones; the first index is the pixel position, the
    // second the frequency.
    static float cosines[8][8];
    static bool ready = false;
    if (!ready)
    {
        for (int x = 0; x < 8; ++x)
        {
            for (int u = 0; u < 8; ++u)
            {
                cosines[x][u] = float(std::cos((2.0 * x + 1.0) * u * 3.14159265358979 / 16.0));
            }
        }
        ready = true;
    }
    int coefficients[64];
    // The transform is summed directly, 64 products for each of 64 coefficients; u is the
    // horizontal frequency and v the vertical one.
    for (int v = 0; v < 8; ++v)
    {
        for (int u = 0; u < 8; ++u)
        {
            float sum = 0.0f;
            for (int y = 0; y < 8; ++y)
            {
                for (int x = 0; x < 8; ++x)
                {
                    sum += block[y * 8 + x] * cosines[x][u] * cosines[y][v];
                }
            }
            // The zero frequency is scaled by 1/sqrt(2) in each direction. A flat block of 100
            // sums to 6400 and gives a DC value of 800; a quantiser of 3 stores it as 267.
            const float cu = u == 0 ? 0.70710678f : 1.0f;
            const float cv = v == 0 ? 0.70710678f : 1.0f;
            const float value = 0.25f * cu * cv * sum;
            coefficients[v * 8 + u] = int(std::lround(value / float(quant[v * 8 + u])));
        }
    }

    // Only the change from the component's previous block is coded. dc takes the quantised value,
    // because that is what a decoder adds the differences to.
    const int diff = coefficients[0] - dc;
    dc = coefficients[0];
    const int dcBits = category(diff);
    bits.put(dcCodes.code[dcBits], dcCodes.length[dcBits]);
    if (dcBits > 0)
    {
        bits.put(valueBits(diff, dcBits), dcBits);
    }
    int run = 0;
    for (int k = 1; k < 64; ++k)
    {
        const int value = coefficients[kZigzag[k]];
        if (value == 0)
        {
            ++run;
            continue;
        }
        // A symbol has room for a run of at most 15, so 0xF0 stands for sixteen zeros. A run of 20
        // before the value 5 is written as one 0xF0, then symbol 0x43. This waits for a nonzero
        // value, so zeros at the end of the block don't produce it.
        while (run > 15)
        {
            bits.put(acCodes.code[0xF0], acCodes.length[0xF0]);
            run -= 16;
        }
        const int size = category(value);
        const int symbol = (run << 4) | size;
        bits.put(acCodes.code[symbol], acCodes.length[symbol]);
        bits.put(valueBits(value, size), size);
        run = 0;
    }
    // Symbol 0x00 ends the block early and covers all remaining zeros. When the last coefficient
    // is nonzero, run is 0 and no end symbol is written, as the block is already complete.
    if (run > 0)
    {
        bits.put(acCodes.code[0x00], acCodes.length[0x00]);
    }
}

// Class 0 is a DC table and 1 an AC table; id 0 serves luma and 1 chroma, matching the ids named
// in the scan header.
void putHuffmanTable(std::vector<uint8_t>& out, int tableClass, int id, const HuffmanSpec& spec)
{
    out.push_back(uint8_t((tableClass << 4) | id));
    out.insert(out.end(), spec.bits, spec.bits + 16);
    out.insert(out.end(), spec.values.begin(), spec.values.end());
}

} // namespace

std::vector<uint8_t> encodeJpegRgb(int width, int height, const std::vector<uint8_t>& rgb, int quality)
{
    std::vector<uint8_t> out;
    // The frame header stores each side in 16 bits. The empty result is the failure signal that
    // writeJpegRgb tests for; surplus bytes in rgb are ignored.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || rgb.size() < size_t(width) * size_t(height) * 3)
    {
        return out;
    }
    uint8_t luma[64];
    uint8_t chroma[64];
    scaledTable(kLumaQuant, quality, luma);
    scaledTable(kChromaQuant, quality, chroma);

    out.insert(out.end(), {0xFF, 0xD8});
    // JFIF header, no thumbnail.
    out.insert(out.end(), {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
                           0x00, 0x00});
    // Quantisation tables, in zigzag order.
    out.insert(out.end(), {0xFF, 0xDB});
    // The length counts its own two bytes plus, for each table, one id byte and 64 entries: 132.
    putU16(out, 2 + 2 * 65);
    for (int id = 0; id < 2; ++id)
    {
        out.push_back(uint8_t(id));
        for (int k = 0; k < 64; ++k)
        {
            out.push_back((id == 0 ? luma : chroma)[kZigzag[k]]);
        }
    }
    // Frame: 8 bits, three components sampled 1 x 1.
    out.insert(out.end(), {0xFF, 0xC0});
    // Two bytes of length, one of precision, four of size, one of count and three for each of
    // three components. Height comes before width.
    putU16(out, 17);
    out.push_back(8);
    putU16(out, unsigned(height));
    putU16(out, unsigned(width));
    out.push_back(3);
    for (int c = 0; c < 3; ++c)
    {
        // Component id, 1 x 1 sampling, and the quantisation table: 0 for luma, 1 shared by both
        // chroma components.
        out.insert(out.end(), {uint8_t(c + 1), 0x11, uint8_t(c == 0 ? 0 : 1)});
    }
    // Huffman tables.
    std::vector<uint8_t> tables;
    // Gathered in a separate vector first, because the segment's length has to be written ahead of
    // the tables.
    putHuffmanTable(tables, 0, 0, kLumaDC);
    putHuffmanTable(tables, 1, 0, kLumaAC);
    putHuffmanTable(tables, 0, 1, kChromaDC);
    putHuffmanTable(tables, 1, 1, kChromaAC);
    out.insert(out.end(), {0xFF, 0xC4});
    putU16(out, unsigned(2 + tables.size()));
    out.insert(out.end(), tables.begin(), tables.end());
    // Scan header.
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00});

    // The order is relied on below: 0 and 1 are luma DC and AC, 2 and 3 chroma DC and AC.
    const HuffmanCodes codes[4] = {buildCodes(kLumaDC), buildCodes(kLumaAC), buildCodes(kChromaDC),
                                   buildCodes(kChromaAC)};
    // Writes into the same vector as the headers, so nothing else may append to out until the
    // flush.
    BitWriter bits(out);
    // One running DC value per component, each starting at zero as a decoder assumes.
    int dc[3] = {0, 0, 0};
    float blocks[3][64];
    // Sizes that are not multiples of 8 still get whole blocks: a width of 10 makes two blocks per
    // row, the second repeating column 9 for its last six columns. Decoders crop to the size in
    // the frame header.
    for (int by = 0; by < height; by += 8)
    {
        for (int bx = 0; bx < width; bx += 8)
        {
            for (int y = 0; y < 8; ++y)
            {
                for (int x = 0; x < 8; ++x)
                {
                    // Pixels past the edge repeat the edge.
                    const int px = std::min(bx + x, width - 1);
                    const int py = std::min(by + y, height - 1);
                    const uint8_t* p = &rgb[(size_t(py) * size_t(width) + size_t(px)) * 3];
                    const float r = p[0], g = p[1], b = p[2];
                    // Only luma needs the -128 shift. Chroma is already centred on zero here,
                    // since its usual +128 offset and the shift cancel out.
                    blocks[0][y * 8 + x] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
                    blocks[1][y * 8 + x] = -0.168736f * r - 0.331264f * g + 0.5f * b;
                    blocks[2][y * 8 + x] = 0.5f * r - 0.418688f * g - 0.081312f * b;
                }
            }
            // The three components alternate block by block, as the single scan lists all of them.
            for (int c = 0; c < 3; ++c)
            {
                const bool isLuma = c == 0;
                encodeBlock(blocks[c], isLuma ? luma : chroma, codes[isLuma ? 0 : 2], codes[isLuma ? 1 : 3], dc[c],
                            bits);
            }
        }
    }
    // The end marker must start on a byte boundary, so the pending bits go out first.
    bits.flush();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

bool writeJpegRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality)
{
    const std::vector<uint8_t> bytes = encodeJpegRgb(width, height, rgb, quality);
    if (bytes.empty())
    {
        std::fprintf(stderr, "%s: nothing to encode\n", path.c_str());
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::perror(path.c_str());
        return false;
    }
    // The file is closed even after a short write, and the close is checked too, because buffered
    // bytes may only reach the disk then.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        std::fprintf(stderr, "%s: could not write the file\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace KestovarTools
