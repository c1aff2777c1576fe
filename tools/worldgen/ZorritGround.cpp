// The sibling world's ground, painted in the pictures' own units (0 to 1
// across, repeating both ways): noise and cells whose periods divide the
// picture, and stones whose distances wrap round its edges.

#include "ZorritGround.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace KestovarTools
{

namespace
{

using Colour = std::array<float, 3>;

constexpr float kTau = 6.2831853f;
// Rows of the pictures run down the screen as the world draws them: the
// light falls from the screen's top left, so a stone is lit on the side
// towards smaller u and v and casts its shadow the other way.
constexpr float kLightU = -0.5f, kLightV = -0.6f, kLightUp = 0.62f;

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

int wrap(int i, int period)
{
    return ((i % period) + period) % period;
}

// Value noise on `period` cells across the picture, repeating with it.
float valueNoise(float u, float v, int period, uint32_t seed)
{
    const float x = u * float(period);
    const float y = v * float(period);
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const int x0 = int(fx0);
    const int y0 = int(fy0);
    const auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    const float tx = fade(x - fx0);
    const float ty = fade(y - fy0);
    const auto at = [&](int cx, int cy) {
        return float(hash(uint32_t(wrap(cx, period)), uint32_t(wrap(cy, period)), seed) & 0xFFFFu) / 65535.0f;
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Six octaves of value noise, from six cells across to 192, from 0 to 1.
float fbm(float u, float v, uint32_t seed)
{
    float sum = 0.0f;
    float weight = 0.0f;
    float amplitude = 0.5f;
    int period = 6;
    for (int octave = 0; octave < 6; ++octave)
    {
        sum += amplitude * valueNoise(u, v, period, seed + uint32_t(octave) * 101u);
        weight += amplitude;
        amplitude *= 0.5f;
        period *= 2;
    }
    return sum / weight;
}

float smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Colour mix(const Colour& a, const Colour& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

void scale(Colour& c, float k)
{
    for (float& channel : c)
    {
        channel *= k;
    }
}

// The nearest difference along a repeating axis of length 1.
float wrapped(float d)
{
    return d - std::floor(d + 0.5f);
}

class Random
{
public:
    explicit Random(uint32_t seed) : mState(seed) {}
    float next()
    {
        mState = mState * 1664525u + 1013904223u;
        return float(mState >> 8) / 16777216.0f;
    }
    float between(float a, float b) { return a + (b - a) * next(); }

private:
    uint32_t mState;
};

// Specks in some cells of a fine grid, each lighter or darker than the
// ground under it.
struct Grit
{
    int cells;      // across the picture
    uint32_t share; // of 256 cells, those with a speck
    float lighter, darker;
    uint32_t seed;

    void apply(float u, float v, Colour& c) const
    {
        const float x = u * float(cells);
        const float y = v * float(cells);
        const int cx = wrap(int(std::floor(x)), cells);
        const int cy = wrap(int(std::floor(y)), cells);
        const uint32_t h = hash(uint32_t(cx), uint32_t(cy), seed);
        if ((h & 255u) >= share)
        {
            return;
        }
        const float ox = 0.25f + 0.5f * float((h >> 8) & 255u) / 255.0f;
        const float oy = 0.25f + 0.5f * float((h >> 16) & 255u) / 255.0f;
        const float radius = 0.12f + 0.13f * float((h >> 24) & 15u) / 15.0f;
        const float dx = x - std::floor(x) - ox;
        const float dy = y - std::floor(y) - oy;
        if (dx * dx + dy * dy < radius * radius)
        {
            scale(c, (h >> 28) & 1u ? lighter : darker);
        }
    }
};

// Points scattered one to a cell of an n x n grid: the distances to the
// nearest and the next nearest (in picture units) and the nearest's number.
// Where the two are near equal lies a border between cells.
class CellPoints
{
public:
    CellPoints(int cells, uint32_t seed) : mCells(cells), mSeed(seed) {}

    struct Near
    {
        float first = 1.0f;
        float second = 1.0f;
        uint32_t id = 0;
    };

    Near nearest(float u, float v) const
    {
        const float x = u * float(mCells);
        const float y = v * float(mCells);
        const int cx = int(std::floor(x));
        const int cy = int(std::floor(y));
        Near n{1e9f, 1e9f, 0u};
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int gx = cx + dx;
                const int gy = cy + dy;
                const uint32_t h = hash(uint32_t(wrap(gx, mCells)), uint32_t(wrap(gy, mCells)), mSeed);
                const float px = float(gx) + 0.15f + 0.7f * float(h & 1023u) / 1023.0f;
                const float py = float(gy) + 0.15f + 0.7f * float((h >> 10) & 1023u) / 1023.0f;
                const float d = std::hypot(x - px, y - py) / float(mCells);
                if (d < n.first)
                {
                    n.second = n.first;
                    n.first = d;
                    n.id = h;
                }
                else if (d < n.second)
                {
                    n.second = d;
                }
            }
        }
        return n;
    }

private:
    int mCells;
    uint32_t mSeed;
};

// Rounded stones scattered over the ground, lit from the top left, each
// casting a soft shadow below and right of it.
class Stones
{
public:
    struct Kind
    {
        int count;
        float smallest, largest; // half-axes, picture units
        float skew;              // larger: more of them small
        std::vector<Colour> palette;
        float shadow; // how much the shadow darkens
        uint32_t seed;
    };

    explicit Stones(const Kind& kind) : mShadow(kind.shadow), mCells(size_t(kGrid) * kGrid)
    {
        Random random(kind.seed);
        for (int i = 0; i < kind.count; ++i)
        {
            Stone s{};
            s.u = random.next();
            s.v = random.next();
            s.rx = kind.smallest + (kind.largest - kind.smallest) * std::pow(random.next(), kind.skew);
            s.ry = s.rx * random.between(0.6f, 1.0f);
            const float turn = random.between(0.0f, kTau);
            s.c = std::cos(turn);
            s.s = std::sin(turn);
            const Colour& base = kind.palette[size_t(random.next() * float(kind.palette.size())) % kind.palette.size()];
            const float k = random.between(0.85f, 1.15f);
            s.colour = {base[0] * k, base[1] * k, base[2] * k};
            mStones.push_back(s);
            // Every cell the stone or its shadow reaches.
            const float reach = s.rx * 1.9f;
            const int x0 = int(std::floor((s.u - reach) * kGrid)), x1 = int(std::floor((s.u + reach) * kGrid));
            const int y0 = int(std::floor((s.v - reach) * kGrid)), y1 = int(std::floor((s.v + reach) * kGrid));
            for (int y = y0; y <= y1; ++y)
            {
                for (int x = x0; x <= x1; ++x)
                {
                    mCells[size_t(wrap(y, kGrid)) * kGrid + size_t(wrap(x, kGrid))].push_back(i);
                }
            }
        }
        const float length = std::sqrt(kLightU * kLightU + kLightV * kLightV + kLightUp * kLightUp);
        mLight = {kLightU / length, kLightV / length, kLightUp / length};
    }

    // The shadows over the ground `c` at (u, v), then the stones, the later
    // over the earlier.
    void apply(float u, float v, Colour& c) const
    {
        const std::vector<int>& near =
            mCells[size_t(wrap(int(v * kGrid), kGrid)) * kGrid + size_t(wrap(int(u * kGrid), kGrid))];
        float shade = 1.0f;
        for (int i : near)
        {
            const Stone& s = mStones[size_t(i)];
            const float a = wrapped(u - s.u - 0.45f * s.rx);
            const float b = wrapped(v - s.v - 0.55f * s.rx);
            const float ea = (a * s.c + b * s.s) / (s.rx * 1.2f);
            const float eb = (-a * s.s + b * s.c) / (s.ry * 1.2f);
            shade = std::min(shade, 1.0f - mShadow * (1.0f - smooth(0.55f, 1.15f, std::sqrt(ea * ea + eb * eb))));
        }
        scale(c, shade);
        for (int i : near)
        {
            const Stone& s = mStones[size_t(i)];
            const float du = wrapped(u - s.u);
            const float dv = wrapped(v - s.v);
            const float a = (du * s.c + dv * s.s) / s.rx;
            const float b = (-du * s.s + dv * s.c) / s.ry;
            const float d2 = a * a + b * b;
            if (d2 >= 1.0f)
            {
                continue;
            }
            // A rounded stone: its normal leans out towards its rim.
            const float nu = 0.85f * (a * s.c - b * s.s);
            const float nv = 0.85f * (a * s.s + b * s.c);
            const float nz = std::sqrt(1.0f - d2);
            const float length = std::sqrt(nu * nu + nv * nv + nz * nz);
            const float lit = std::max(0.0f, (nu * mLight[0] + nv * mLight[1] + nz * mLight[2]) / length);
            const float rim = 1.0f - 0.35f * smooth(0.8f, 1.0f, std::sqrt(d2));
            const float gloss = 22.0f * std::pow(lit, 14.0f);
            for (size_t k = 0; k < 3; ++k)
            {
                c[k] = (s.colour[k] * (0.35f + 0.9f * lit) + gloss) * rim;
            }
        }
    }

private:
    // Cells of the stones' look-up grid across the picture.
    static constexpr int kGrid = 64;

    struct Stone
    {
        float u, v;   // middle
        float rx, ry; // half-axes
        float c, s;   // cosine and sine of its turn
        Colour colour;
    };

    float mShadow;
    std::vector<Stone> mStones;
    std::vector<std::vector<int>> mCells;
    Colour mLight{};
};

// The picture of `ground` at `side` pixels, taken at each pixel's middle.
RgbPicture paintGround(int side, const std::function<Colour(float u, float v)>& ground)
{
    RgbPicture picture;
    picture.side = side;
    picture.rgb.assign(size_t(side) * size_t(side) * 3, 0.0f);
    const float step = 1.0f / float(side);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const Colour c = ground((float(x) + 0.5f) * step, (float(y) + 0.5f) * step);
            float* out = &picture.rgb[(size_t(y) * size_t(side) + size_t(x)) * 3];
            for (size_t k = 0; k < 3; ++k)
            {
                out[k] = std::clamp(c[k], 0.0f, 255.0f);
            }
        }
    }
    return picture;
}

} // namespace

RgbPicture paintDirt(int side)
{
    static const Stones crumbs({3400,
                                0.0012f,
                                0.0045f,
                                1.6f,
                                {{86, 58, 32}, {120, 84, 48}, {158, 116, 70}, {130, 78, 44}, {104, 74, 46}},
                                0.35f,
                                1201u});
    static const Stones stones(
        {90, 0.003f, 0.008f, 1.5f, {{112, 104, 96}, {96, 86, 78}, {130, 116, 98}}, 0.45f, 1301u});
    static const Grit grains{480, 110u, 1.3f, 0.7f, 173u};
    return paintGround(side, [](float u, float v) {
        Colour c = mix({98, 66, 36}, {150, 108, 62}, smooth(0.15f, 0.85f, fbm(u, v, 101u)));
        // A fine grain over it.
        scale(c, 0.92f + 0.16f * valueNoise(u, v, 640, 113u));
        const float warm = fbm(u, v, 131u);
        c[0] *= 0.95f + 0.1f * warm;
        c[1] *= 0.97f + 0.06f * warm;
        scale(c, 0.93f + 0.07f * (0.5f + 0.5f * std::sin(kTau * (v * 11.0f + 0.5f * fbm(u, v, 151u)))));
        grains.apply(u, v, c);
        crumbs.apply(u, v, c);
        stones.apply(u, v, c);
        return c;
    });
}

RgbPicture paintStone(int side)
{
    static const CellPoints plates(18, 211u);
    static const CellPoints fine(40, 227u);
    static const Grit flecks{420, 80u, 1.25f, 0.75f, 241u};
    return paintGround(side, [](float u, float v) {
        // The cracks wander: the plates are found at a point pushed about by
        // the noise.
        const CellPoints::Near plate =
            plates.nearest(u + 0.008f * (fbm(u, v, 251u) - 0.5f), v + 0.008f * (fbm(u, v, 257u) - 0.5f));
        Colour c = mix({84, 84, 92}, {126, 124, 134}, smooth(0.2f, 0.8f, fbm(u, v, 223u)));
        scale(c, 0.9f + 0.2f * float(plate.id & 255u) / 255.0f);
        // Dark in the cracks between the plates.
        const float edge = plate.second - plate.first;
        scale(c, 0.55f + 0.45f * smooth(0.0f, 0.0018f, edge));
        // Finer cracks, here and there.
        if (fbm(u, v, 233u) > 0.6f)
        {
            const CellPoints::Near f = fine.nearest(u, v);
            scale(c, 0.86f + 0.14f * smooth(0.0f, 0.0007f, f.second - f.first));
        }
        flecks.apply(u, v, c);
        return c;
    });
}

RgbPicture paintIce(int side)
{
    static const CellPoints fractures(14, 307u);
    return paintGround(side, [](float u, float v) {
        Colour c = mix({152, 206, 236}, {206, 236, 250}, smooth(0.2f, 0.8f, fbm(u, v, 311u)));
        // Broad lighter streaks across the grain of the ice.
        const float streak = 0.5f + 0.5f * std::sin(kTau * (3.0f * u + 5.0f * v + 0.7f * fbm(u, v, 317u)));
        const float s3 = streak * streak * streak;
        c = {c[0] + 14.0f * s3, c[1] + 8.0f * s3, c[2] + 3.0f * s3};
        // Fine bright fractures, here and there.
        if (fbm(u, v, 331u) > 0.45f)
        {
            const CellPoints::Near f = fractures.nearest(u, v);
            c = mix(c, {236, 248, 255}, 0.6f * (1.0f - smooth(0.0f, 0.0012f, f.second - f.first)));
        }
        // Small air bubbles: a bright rim round a lighter middle.
        const float x = u * 160.0f;
        const float y = v * 160.0f;
        const uint32_t h = hash(uint32_t(wrap(int(std::floor(x)), 160)), uint32_t(wrap(int(std::floor(y)), 160)), 337u);
        if ((h & 255u) < 24u)
        {
            const float radius = 0.1f + 0.15f * float((h >> 8) & 15u) / 15.0f;
            const float ox = 0.3f + 0.4f * float((h >> 12) & 255u) / 255.0f;
            const float oy = 0.3f + 0.4f * float((h >> 20) & 255u) / 255.0f;
            const float d = std::hypot(x - std::floor(x) - ox, y - std::floor(y) - oy);
            if (d < radius)
            {
                c = mix(c, {240, 250, 255}, d > radius * 0.7f ? 0.7f : 0.25f);
            }
        }
        for (float& channel : c)
        {
            channel = std::min(channel, 252.0f);
        }
        return c;
    });
}

RgbPicture paintRockBackdrop(int side)
{
    static const Stones pebbles({520,
                                 0.003f,
                                 0.013f,
                                 2.2f,
                                 {{60, 58, 66}, {86, 70, 56}, {42, 40, 46}, {82, 56, 44}, {70, 62, 56}},
                                 0.45f,
                                 20261217u});
    static const Grit grit{320, 90u, 1.45f, 0.62f, 71u};
    return paintGround(side, [](float u, float v) {
        // Dark and lighter earth mottled by the noise, warmer or cooler by a
        // second noise, in faint layers.
        Colour c = mix({26, 20, 23}, {60, 47, 44}, smooth(0.2f, 0.8f, fbm(u, v, 11u)));
        const float warm = fbm(u, v, 29u);
        c[0] *= 0.94f + 0.12f * warm;
        c[2] *= 1.06f - 0.12f * warm;
        scale(c, 0.9f + 0.1f * (0.5f + 0.5f * std::sin(kTau * (v * 7.0f + 0.6f * fbm(u, v, 47u)))));
        grit.apply(u, v, c);
        pebbles.apply(u, v, c);
        return c;
    });
}

RgbPicture brightRock(const RgbPicture& wall)
{
    RgbPicture bright = wall;
    const float lift[3] = {8.0f, 10.0f, 16.0f};
    for (size_t i = 0; i < bright.rgb.size(); ++i)
    {
        bright.rgb[i] = std::clamp(bright.rgb[i] * 2.15f + lift[i % 3], 0.0f, 255.0f);
    }
    return bright;
}

RgbPicture halved(const RgbPicture& picture)
{
    RgbPicture half;
    half.side = picture.side / 2;
    half.rgb.assign(size_t(half.side) * size_t(half.side) * 3, 0.0f);
    const size_t side = size_t(picture.side);
    for (size_t y = 0; y < size_t(half.side); ++y)
    {
        for (size_t x = 0; x < size_t(half.side); ++x)
        {
            for (size_t k = 0; k < 3; ++k)
            {
                const auto at = [&](size_t px, size_t py) { return picture.rgb[(py * side + px) * 3 + k]; };
                half.rgb[(y * size_t(half.side) + x) * 3 + k] =
                    0.25f * (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1));
            }
        }
    }
    return half;
}

} // namespace KestovarTools
