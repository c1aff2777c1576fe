/*
 * Compresses a square picture in two passes and stores the result as a file. The first pass fits
 * two quantised end colours to each 4 x 4 block; the second picks a 2-bit blend for each pixel.
 * The second can start only when all the end colours are known, because a pixel's colours are
 * interpolated from four blocks. A last loop packs each block into eight bytes at the place
 * pvrtcBlockIndex gives, and writePvr4 puts a 52-byte header before that data.
 */
#include "Pvrtc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace KestovarTools
{

namespace
{

// The centre offset of 2, the reach of 3 pixels and the widening shifts in encodePvrtc4 are
// written for this size, so it cannot be changed alone.
constexpr int kBlock = 4;
// The four blends of the standard modulation, in eighths of colour B.
constexpr int kWeights[4] = {0, 3, 5, 8};

// Stores the lowest byte first whatever the machine's own byte order. It overwrites and never
// grows the vector, so at + 4 bytes must already exist.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

// Maps 0..255 to 0..levels, rounding to the nearest: 128 with 31 levels is 15.56, so 16. The clamp
// keeps values outside the range from spilling into the neighbouring bit fields.
int quantise(float value, int levels)
{
    return std::clamp(int(std::lround(value * float(levels) / 255.0f)), 0, levels);
}

float luminance(const std::array<float, 3>& c)
{
    return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
}

// A block's two end colours: their words in the block's colour half-words
// and their channels on five bits (A's four-bit blue widened as the decoder
// widens it).
struct Ends
{
    uint16_t wordA = 0;
    uint16_t wordB = 0;
    std::array<int, 3> a{};
    std::array<int, 3> b{};
};

// The darker colour must come first: it becomes A, and kWeights counts eighths of B, so modulation
// 0 gives the dark end and 3 the light one.
Ends quantiseEnds(const std::array<float, 3>& low, const std::array<float, 3>& high)
{
    Ends e;
    const int ar = quantise(low[0], 31), ag = quantise(low[1], 31), ab = quantise(low[2], 15);
    const int br = quantise(high[0], 31), bg = quantise(high[1], 31), bb = quantise(high[2], 31);
    // Opaque colour A: R5 G5 B4 above the mode bit (clear: the standard
    // modulation); opaque colour B: R5 G5 B5.
    e.wordA = uint16_t(0x8000u | unsigned(ar) << 10 | unsigned(ag) << 5 | unsigned(ab) << 1);
    e.wordB = uint16_t(0x8000u | unsigned(br) << 10 | unsigned(bg) << 5 | unsigned(bb));
    // Repeats the top bit of the four-bit blue at the bottom, so 15 becomes 31 and 8 becomes 17.
    // Without it the blends would be chosen against a blue the decoder does not produce.
    e.a = {ar, ag, (ab << 1) | (ab >> 3)};
    e.b = {br, bg, bb};
    return e;
}

} // namespace

// In a 4 x 4 grid, x = 2 and y = 1 give 1 from y's low bit and 8 from x's second bit, so index 9.
uint32_t pvrtcBlockIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t minSide = blocksX < blocksY ? blocksX : blocksY;
    // Only the longer side has bits left after the loop. With 8 x 4 blocks, x = 5 and y = 1
    // interleave to 3, and 5 >> 2 adds 1 << 4, which makes 19. In a square grid this part is 0.
    uint32_t rest = blocksY < blocksX ? x : y;
    uint32_t index = 0;
    uint32_t shift = 0;
    for (uint32_t bit = 1; bit < minSide; bit <<= 1, ++shift)
    {
        index |= (y & bit) ? 1u << (2 * shift) : 0u;
        index |= (x & bit) ? 1u << (2 * shift + 1) : 0u;
    }
    return index | ((rest >> shift) << (2 * shift));
}

std::vector<uint8_t> encodePvrtc4(const RgbPicture& picture)
{
    const int n = picture.side;
    const int blocks = n / kBlock;
    const auto at = [&](int x, int y) {
        // The second modulo is needed because % keeps the sign in C++: -1 must become n - 1, not
        // stay negative.
        x = ((x % n) + n) % n;
        y = ((y % n) + n) % n;
        const float* p = &picture.rgb[(size_t(y) * size_t(n) + size_t(x)) * 3];
        return std::array<float, 3>{p[0], p[1], p[2]};
    };

    // A block's end colours stand at its pixel (2, 2) and fade out over four
    // pixels each way: they are the means of the darker and the lighter
    // colours around there, weighted as the decoder weighs them.
    std::vector<Ends> ends(size_t(blocks) * size_t(blocks));
    for (int by = 0; by < blocks; ++by)
    {
        for (int bx = 0; bx < blocks; ++bx)
        {
            const int cx = bx * kBlock + 2;
            const int cy = by * kBlock + 2;
            std::array<float, 3> mean{};
            float total = 0.0f;
            for (int dy = -3; dy <= 3; ++dy)
            {
                for (int dx = -3; dx <= 3; ++dx)
                {
                    // The weight is 16 at the centre and 1 at the corners of the 7 x 7 window.
                    // Four pixels away it would be 0, which is why the loops stop at 3.
                    const float w = float((4 - std::abs(dx)) * (4 - std::abs(dy)));
                    const std::array<float, 3> c = at(cx + dx, cy + dy);
                    for (int k = 0; k < 3; ++k)
                    {
                        mean[k] += w * c[k];
                    }
                    total += w;
                }
            }
            for (float& v : mean)
            {
                v /= total;
            }
            const float middle = luminance(mean);
            std::array<float, 3> low{}, high{};
            float lowWeight = 0.0f, highWeight = 0.0f;
            for (int dy = -3; dy <= 3; ++dy)
            {
                for (int dx = -3; dx <= 3; ++dx)
                {
                    const float w = float((4 - std::abs(dx)) * (4 - std::abs(dy)));
                    const std::array<float, 3> c = at(cx + dx, cy + dy);
                    // Strictly lighter, so in a flat area every pixel counts as dark and the light
                    // half stays empty.
                    const bool lighter = luminance(c) > middle;
                    for (int k = 0; k < 3; ++k)
                    {
                        (lighter ? high : low)[k] += w * c[k];
                    }
                    (lighter ? highWeight : lowWeight) += w;
                }
            }
            for (int k = 0; k < 3; ++k)
            {
                // An empty half takes the mean, which avoids a division by zero and gives a flat
                // area two ends from the same colour.
                low[k] = lowWeight > 0.0f ? low[k] / lowWeight : mean[k];
                high[k] = highWeight > 0.0f ? high[k] / highWeight : mean[k];
            }
            ends[size_t(by) * size_t(blocks) + size_t(bx)] = quantiseEnds(low, high);
        }
    }

    // Each pixel takes the blend nearest its colour, between the end colours
    // as the decoder interpolates them.
    std::vector<uint32_t> modulation(ends.size(), 0u);
    for (int py = 0; py < n; ++py)
    {
        // Moves the origin to the block centres, where the end colours stand. With n = 8, row 0
        // becomes 6: it lies between block row 1 and, across the edge, block row 0, with fy = 2.
        const int yw = (py + n - kBlock / 2) % n;
        const int byP = yw / kBlock;
        const int byR = (byP + 1) % blocks;
        const int fy = yw % kBlock;
        for (int px = 0; px < n; ++px)
        {
            const int xw = (px + n - kBlock / 2) % n;
            const int bxP = xw / kBlock;
            const int bxQ = (bxP + 1) % blocks;
            const int fx = xw % kBlock;
            // The four bilinear weights add up to 16 for every pixel.
            const int wP = (kBlock - fx) * (kBlock - fy), wQ = fx * (kBlock - fy), wR = (kBlock - fx) * fy,
                      wS = fx * fy;
            const Ends& eP = ends[size_t(byP) * size_t(blocks) + size_t(bxP)];
            const Ends& eQ = ends[size_t(byP) * size_t(blocks) + size_t(bxQ)];
            const Ends& eR = ends[size_t(byR) * size_t(blocks) + size_t(bxP)];
            const Ends& eS = ends[size_t(byR) * size_t(blocks) + size_t(bxQ)];
            std::array<int, 3> a{}, b{};
            for (int k = 0; k < 3; ++k)
            {
                const int va =
                    eP.a[size_t(k)] * wP + eQ.a[size_t(k)] * wQ + eR.a[size_t(k)] * wR + eS.a[size_t(k)] * wS;
                const int vb =
                    eP.b[size_t(k)] * wP + eQ.b[size_t(k)] * wQ + eR.b[size_t(k)] * wR + eS.b[size_t(k)] * wS;
                // Scales sixteen times a five-bit value to 0..255: the largest sum, 31 * 16 = 496,
                // gives 248 + 7 = 255.
                a[size_t(k)] = (va >> 1) + (va >> 6);
                b[size_t(k)] = (vb >> 1) + (vb >> 6);
            }
            const std::array<float, 3> want = at(px, py);
            int best = 0;
            float bestError = 0.0f;
            for (int m = 0; m < 4; ++m)
            {
                float error = 0.0f;
                for (int k = 0; k < 3; ++k)
                {
                    // The blend is an integer division on purpose, done before the comparison, so
                    // the error is measured on whole colour values.
                    const float got =
                        float((a[size_t(k)] * (8 - kWeights[m]) + b[size_t(k)] * kWeights[m]) / 8) - want[size_t(k)];
                    error += got * got;
                }
                // On a tie the lower modulation stays, so a pixel whose two ends are equal gets 0.
                if (m == 0 || error < bestError)
                {
                    best = m;
                    bestError = error;
                }
            }
            const size_t block = size_t(py / kBlock) * size_t(blocks) + size_t(px / kBlock);
            // Two bits a pixel, row by row from the lowest: column 1 of row 2 lands at bit 18. The
            // OR relies on the zeroed words and on visiting each pixel once.
            modulation[block] |= uint32_t(best) << (2 * ((py % kBlock) * kBlock + px % kBlock));
        }
    }

    std::vector<uint8_t> data(ends.size() * 8, 0);
    for (int by = 0; by < blocks; ++by)
    {
        for (int bx = 0; bx < blocks; ++bx)
        {
            const size_t i = size_t(by) * size_t(blocks) + size_t(bx);
            const size_t offset =
                size_t(pvrtcBlockIndex(uint32_t(blocks), uint32_t(blocks), uint32_t(bx), uint32_t(by))) * 8;
            // The modulation word comes first, then the colours with B in the upper half.
            put32(data, offset, modulation[i]);
            put32(data, offset + 4, uint32_t(ends[i].wordB) << 16 | ends[i].wordA);
        }
    }
    return data;
}

// The data must be what encodePvrtc4 returns for the same side, side * side / 2 bytes; the sizes
// are not compared here.
bool writePvr4(const std::string& path, int side, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes(52, 0);
    put32(bytes, 0, 52);             // header size
    put32(bytes, 4, uint32_t(side)); // height
    put32(bytes, 8, uint32_t(side)); // width
    put32(bytes, 12, 0);             // mip levels below the top
    put32(bytes, 16, 25);            // PVRTC, 4 bits per pixel
    put32(bytes, 20, uint32_t(data.size()));
    put32(bytes, 24, 4); // bits per pixel
    put32(bytes, 40, 0); // no alpha
    bytes[44] = 'P';
    bytes[45] = 'V';
    bytes[46] = 'R';
    bytes[47] = '!';
    put32(bytes, 48, 1); // surfaces
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // If the file could not be opened, the stream has already failed, this writes nothing and the
    // result is false.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace KestovarTools
