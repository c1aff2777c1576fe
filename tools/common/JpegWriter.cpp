#include "JpegWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace KestovarTools
{

namespace
{

// Position in the 8 x 8 block of the k-th coefficient in zig-zag order.
const int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                         41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                         30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The Huffman alphabets: DC categories 0-11 take 4-bit codes; AC symbols
// (run << 4 | size, with end-of-block 0x00 and the 16-zero run 0xF0) take
// 8-bit codes. Codes are given in symbol order, canonically.
struct HuffmanTable
{
    int length;
    std::vector<uint8_t> symbols;
    uint16_t code[256] = {};

    explicit HuffmanTable(int codeLength, std::vector<uint8_t> alphabet)
        : length(codeLength), symbols(std::move(alphabet))
    {
        for (std::size_t i = 0; i < symbols.size(); ++i)
        {
            code[symbols[i]] = static_cast<uint16_t>(i);
        }
    }
};

HuffmanTable dcTable()
{
    std::vector<uint8_t> alphabet;
    for (int i = 0; i <= 11; ++i)
    {
        alphabet.push_back(static_cast<uint8_t>(i));
    }
    return HuffmanTable(4, alphabet);
}

HuffmanTable acTable()
{
    std::vector<uint8_t> alphabet{0x00, 0xF0};
    for (int run = 0; run < 16; ++run)
    {
        for (int size = 1; size <= 10; ++size)
        {
            alphabet.push_back(static_cast<uint8_t>(run << 4 | size));
        }
    }
    return HuffmanTable(8, alphabet);
}

class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : mOut(out) {}

    void put(uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            mByte = static_cast<uint8_t>(mByte << 1 | ((bits >> i) & 1));
            if (++mCount == 8)
            {
                emit();
            }
        }
    }

    // Pads the last byte with ones.
    void flush()
    {
        while (mCount != 0)
        {
            put(1, 1);
        }
    }

private:
    void emit()
    {
        mOut.push_back(mByte);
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

// The magnitude category of a value and its bits as JPEG stores them.
int category(int value)
{
    int magnitude = std::abs(value);
    int bits = 0;
    while (magnitude > 0)
    {
        magnitude >>= 1;
        ++bits;
    }
    return bits;
}

uint32_t valueBits(int value, int size)
{
    return static_cast<uint32_t>(value >= 0 ? value : value + (1 << size) - 1);
}

void putU16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putHuffmanTable(std::vector<uint8_t>& out, int classAndId, const HuffmanTable& table)
{
    out.push_back(0xFF);
    out.push_back(0xC4);
    putU16(out, 2 + 1 + 16 + static_cast<int>(table.symbols.size()));
    out.push_back(static_cast<uint8_t>(classAndId));
    for (int length = 1; length <= 16; ++length)
    {
        out.push_back(static_cast<uint8_t>(length == table.length ? table.symbols.size() : 0));
    }
    out.insert(out.end(), table.symbols.begin(), table.symbols.end());
}

// Forward DCT of one block of level-shifted samples, then quantisation.
void transform(const float block[64], int quantiser, int out[64])
{
    constexpr double PI = 3.14159265358979323846;
    for (int v = 0; v < 8; ++v)
    {
        for (int u = 0; u < 8; ++u)
        {
            double sum = 0.0;
            for (int y = 0; y < 8; ++y)
            {
                for (int x = 0; x < 8; ++x)
                {
                    sum += block[y * 8 + x] * std::cos((2 * x + 1) * u * PI / 16.0) *
                           std::cos((2 * y + 1) * v * PI / 16.0);
                }
            }
            const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
            const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
            out[v * 8 + u] = static_cast<int>(std::lround(0.25 * cu * cv * sum / quantiser));
        }
    }
}

} // namespace

bool writeJpegRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quantiser)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || quantiser < 4 || quantiser > 255 ||
        rgb.size() != static_cast<std::size_t>(width) * height * 3)
    {
        std::fprintf(stderr, "%s: bad image size or quantiser\n", path.c_str());
        return false;
    }
    const HuffmanTable dc = dcTable();
    const HuffmanTable ac = acTable();
    std::vector<uint8_t> out{0xFF, 0xD8};

    // One quantisation table, flat.
    out.insert(out.end(), {0xFF, 0xDB});
    putU16(out, 2 + 1 + 64);
    out.push_back(0x00);
    out.insert(out.end(), 64, static_cast<uint8_t>(quantiser));

    // Frame: 8-bit samples, three components sampled 1 x 1, table 0.
    out.insert(out.end(), {0xFF, 0xC0});
    putU16(out, 8 + 3 * 3);
    out.push_back(8);
    putU16(out, height);
    putU16(out, width);
    out.push_back(3);
    for (uint8_t id = 1; id <= 3; ++id)
    {
        out.insert(out.end(), {id, 0x11, 0x00});
    }

    putHuffmanTable(out, 0x00, dc);
    putHuffmanTable(out, 0x10, ac);

    out.insert(out.end(), {0xFF, 0xDA});
    putU16(out, 6 + 2 * 3);
    out.push_back(3);
    for (uint8_t id = 1; id <= 3; ++id)
    {
        out.insert(out.end(), {id, 0x00});
    }
    out.insert(out.end(), {0x00, 0x3F, 0x00});

    BitWriter bits(out);
    int previousDc[3] = {0, 0, 0};
    for (int by = 0; by < height; by += 8)
    {
        for (int bx = 0; bx < width; bx += 8)
        {
            float blocks[3][64];
            for (int y = 0; y < 8; ++y)
            {
                for (int x = 0; x < 8; ++x)
                {
                    // Edge blocks repeat the last row and column.
                    const int sx = std::min(bx + x, width - 1);
                    const int sy = std::min(by + y, height - 1);
                    const uint8_t* p = &rgb[(static_cast<std::size_t>(sy) * width + sx) * 3];
                    const float r = p[0];
                    const float g = p[1];
                    const float b = p[2];
                    blocks[0][y * 8 + x] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
                    blocks[1][y * 8 + x] = -0.168736f * r - 0.331264f * g + 0.5f * b;
                    blocks[2][y * 8 + x] = 0.5f * r - 0.418688f * g - 0.081312f * b;
                }
            }
            for (int c = 0; c < 3; ++c)
            {
                int coefficients[64];
                transform(blocks[c], quantiser, coefficients);
                const int diff = coefficients[0] - previousDc[c];
                previousDc[c] = coefficients[0];
                const int dcSize = category(diff);
                bits.put(dc.code[dcSize], dc.length);
                bits.put(valueBits(diff, dcSize), dcSize);
                int run = 0;
                for (int k = 1; k < 64; ++k)
                {
                    const int value = coefficients[kZigZag[k]];
                    if (value == 0)
                    {
                        ++run;
                        continue;
                    }
                    while (run > 15)
                    {
                        bits.put(ac.code[0xF0], ac.length);
                        run -= 16;
                    }
                    const int size = category(value);
                    bits.put(ac.code[run << 4 | size], ac.length);
                    bits.put(valueBits(value, size), size);
                    run = 0;
                }
                if (run > 0)
                {
                    bits.put(ac.code[0x00], ac.length);
                }
            }
        }
    }
    bits.flush();
    out.insert(out.end(), {0xFF, 0xD9});

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0)
    {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

} // namespace KestovarTools
