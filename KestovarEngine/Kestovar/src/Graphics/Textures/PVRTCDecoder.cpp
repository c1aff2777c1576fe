#include "Graphics/Textures/PVRTCDecoder.h"

#include "Graphics/Textures/TextureFormats.h"
#include "TextureBytes.h"

#include <algorithm>

namespace Kestovar
{

namespace
{

// A block's end-point colour: red, green and blue on 5 bits, alpha on 4.
struct Endpoint
{
    int r, g, b, a;
};

Endpoint colourA(uint32_t word)
{
    if (word & 0x8000u)
    {
        // Opaque: R5 G5 B4.
        const int b4 = int((word >> 1) & 0xF);
        return {int((word >> 10) & 0x1F), int((word >> 5) & 0x1F), (b4 << 1) | (b4 >> 3), 0xF};
    }
    // Translucent: A3 R4 G4 B3.
    const int a3 = int((word >> 12) & 0x7);
    const int r4 = int((word >> 8) & 0xF);
    const int g4 = int((word >> 4) & 0xF);
    const int b3 = int((word >> 1) & 0x7);
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), (b3 << 2) | (b3 >> 1), a3 << 1};
}

Endpoint colourB(uint32_t word)
{
    if (word & 0x80000000u)
    {
        // Opaque: R5 G5 B5.
        return {int((word >> 26) & 0x1F), int((word >> 21) & 0x1F), int((word >> 16) & 0x1F), 0xF};
    }
    // Translucent: A3 R4 G4 B4.
    const int a3 = int((word >> 28) & 0x7);
    const int r4 = int((word >> 24) & 0xF);
    const int g4 = int((word >> 20) & 0xF);
    const int b4 = int((word >> 16) & 0xF);
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), (b4 << 1) | (b4 >> 3), a3 << 1};
}

bool isPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// How the modulation weight of a pixel is found.
enum class ModKind : uint8_t
{
    Stored,    // the weight is in the block's data
    AverageHV, // mean of the four direct neighbours
    AverageH,  // mean of the left and right neighbours
    AverageV,  // mean of the neighbours above and below
};

constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchWeights[4] = {0, 4, 4, 8};

} // namespace

uint32_t pvrtcBlockIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t minSide = std::min(blocksX, blocksY);
    uint32_t rest = blocksY < blocksX ? x : y;
    uint32_t index = 0;
    uint32_t shift = 0;
    for (uint32_t bit = 1; bit < minSide; bit <<= 1, ++shift)
    {
        if (y & bit)
        {
            index |= 1u << (2 * shift);
        }
        if (x & bit)
        {
            index |= 1u << (2 * shift + 1);
        }
    }
    rest >>= shift;
    return index | (rest << (2 * shift));
}

bool decodePVRTC(const uint8_t* data, size_t length, uint32_t width, uint32_t height, uint32_t internalFormat,
                 std::vector<uint8_t>& rgba)
{
    bool twoBpp = false;
    bool withAlpha = false;
    switch (internalFormat)
    {
        case kGLCompressedRGB_PVRTC_4BPP: break;
        case kGLCompressedRGBA_PVRTC_4BPP: withAlpha = true; break;
        case kGLCompressedRGB_PVRTC_2BPP: twoBpp = true; break;
        case kGLCompressedRGBA_PVRTC_2BPP: twoBpp = withAlpha = true; break;
        default: return false;
    }
    if (data == nullptr || !isPowerOfTwo(width) || !isPowerOfTwo(height) ||
        pvrtcTopLevelSize(width, height, twoBpp) > length)
    {
        return false;
    }

    const uint32_t bw = twoBpp ? 8 : 4;
    const uint32_t bh = 4;
    const uint32_t blocksX = std::max(width / bw, 2u);
    const uint32_t blocksY = std::max(height / bh, 2u);
    // The decoded grid covers whole blocks; images smaller than two blocks a
    // side are cut out of its upper-left corner.
    const uint32_t gridW = blocksX * bw;
    const uint32_t gridH = blocksY * bh;

    std::vector<Endpoint> endA(size_t(blocksX) * blocksY);
    std::vector<Endpoint> endB(endA.size());
    std::vector<int8_t> weight(size_t(gridW) * gridH, 0);
    std::vector<ModKind> kind(weight.size(), ModKind::Stored);
    std::vector<uint8_t> punch(weight.size(), 0);

    for (uint32_t by = 0; by < blocksY; ++by)
    {
        for (uint32_t bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = data + size_t(pvrtcBlockIndex(blocksX, blocksY, bx, by)) * 8;
            uint32_t mod = readU32(block);
            const uint32_t colour = readU32(block + 4);
            endA[by * blocksX + bx] = colourA(colour);
            endB[by * blocksX + bx] = colourB(colour);
            const bool modeBit = colour & 1u;

            auto at = [&](uint32_t x, uint32_t y) { return size_t(by * bh + y) * gridW + bx * bw + x; };
            if (!twoBpp)
            {
                for (uint32_t y = 0; y < bh; ++y)
                {
                    for (uint32_t x = 0; x < bw; ++x, mod >>= 2)
                    {
                        const uint32_t v = mod & 3u;
                        weight[at(x, y)] = int8_t(modeBit ? kPunchWeights[v] : kWeights[v]);
                        punch[at(x, y)] = modeBit && v == 2;
                    }
                }
            }
            else if (!modeBit)
            {
                // One bit per pixel: all of colour A or all of colour B.
                for (uint32_t y = 0; y < bh; ++y)
                {
                    for (uint32_t x = 0; x < bw; ++x, mod >>= 1)
                    {
                        weight[at(x, y)] = int8_t((mod & 1u) ? 8 : 0);
                    }
                }
            }
            else
            {
                // Two bits for every other pixel (a checkerboard); the others
                // are averaged from their neighbours. The lowest bit picks
                // the averaging: clear for all four neighbours, set for two,
                // with bit 20 choosing vertical (set) or horizontal (clear).
                // The value bits borrowed for that take their partner's value.
                ModKind fill = ModKind::AverageHV;
                if (mod & 1u)
                {
                    fill = (mod & (1u << 20)) ? ModKind::AverageV : ModKind::AverageH;
                    mod = (mod & (1u << 21)) ? (mod | (1u << 20)) : (mod & ~(1u << 20));
                }
                mod = (mod & 2u) ? (mod | 1u) : (mod & ~1u);
                for (uint32_t y = 0; y < bh; ++y)
                {
                    for (uint32_t x = 0; x < bw; ++x)
                    {
                        if (((x ^ y) & 1u) == 0)
                        {
                            weight[at(x, y)] = int8_t(kWeights[mod & 3u]);
                            mod >>= 2;
                        }
                        else
                        {
                            kind[at(x, y)] = fill;
                        }
                    }
                }
            }
        }
    }

    auto storedWeight = [&](int64_t nx, int64_t ny) {
        nx = (nx + gridW) % gridW;
        ny = (ny + gridH) % gridH;
        return int(weight[size_t(ny) * gridW + size_t(nx)]);
    };

    // Weights of the four surrounding end points sum to bw * bh; the shifts
    // below divide by it and widen 5-bit colour and 4-bit alpha to 8 bits by
    // repeating their high bits.
    const uint32_t sumShift = twoBpp ? 5 : 4;
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (uint32_t py = 0; py < height; ++py)
    {
        const uint32_t yw = (py + gridH - bh / 2) % gridH;
        const uint32_t byP = yw / bh;
        const uint32_t byR = (byP + 1) % blocksY;
        const int fy = int(yw % bh);
        for (uint32_t px = 0; px < width; ++px)
        {
            const uint32_t xw = (px + gridW - bw / 2) % gridW;
            const uint32_t bxP = xw / bw;
            const uint32_t bxQ = (bxP + 1) % blocksX;
            const int fx = int(xw % bw);
            const int wP = (int(bw) - fx) * (int(bh) - fy);
            const int wQ = fx * (int(bh) - fy);
            const int wR = (int(bw) - fx) * fy;
            const int wS = fx * fy;
            const size_t iP = byP * blocksX + bxP, iQ = byP * blocksX + bxQ;
            const size_t iR = byR * blocksX + bxP, iS = byR * blocksX + bxQ;

            auto blend = [&](const std::vector<Endpoint>& e, int Endpoint::*c) {
                return e[iP].*c * wP + e[iQ].*c * wQ + e[iR].*c * wR + e[iS].*c * wS;
            };
            auto to8colour = [&](int v) { return (v >> (sumShift - 3)) + (v >> (sumShift + 2)); };
            auto to8alpha = [&](int v) { return (v >> sumShift) + (v >> (sumShift - 4)); };
            const int a[4] = {to8colour(blend(endA, &Endpoint::r)), to8colour(blend(endA, &Endpoint::g)),
                              to8colour(blend(endA, &Endpoint::b)), to8alpha(blend(endA, &Endpoint::a))};
            const int b[4] = {to8colour(blend(endB, &Endpoint::r)), to8colour(blend(endB, &Endpoint::g)),
                              to8colour(blend(endB, &Endpoint::b)), to8alpha(blend(endB, &Endpoint::a))};

            const size_t cell = size_t(py) * gridW + px;
            const int64_t x = px, y = py;
            int m = weight[cell];
            switch (kind[cell])
            {
                case ModKind::Stored: break;
                case ModKind::AverageHV:
                    m = (storedWeight(x - 1, y) + storedWeight(x + 1, y) + storedWeight(x, y - 1) +
                         storedWeight(x, y + 1) + 2) /
                        4;
                    break;
                case ModKind::AverageH: m = (storedWeight(x - 1, y) + storedWeight(x + 1, y) + 1) / 2; break;
                case ModKind::AverageV: m = (storedWeight(x, y - 1) + storedWeight(x, y + 1) + 1) / 2; break;
            }
            uint8_t* o = out.data() + (size_t(py) * width + px) * 4;
            for (int c = 0; c < 4; ++c)
            {
                o[c] = uint8_t((a[c] * (8 - m) + b[c] * m) / 8);
            }
            if (punch[cell])
            {
                o[3] = 0;
            }
            if (!withAlpha)
            {
                o[3] = 255;
            }
        }
    }
    rgba.swap(out);
    return true;
}

} // namespace Kestovar
