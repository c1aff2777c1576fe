// The sibling world's rock backdrop, painted in the picture's own units (0
// to 1 across, repeating), so every size shows the same wall.

#include "ZorritBackdrop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KestovarTools
{

namespace
{

using Colour = std::array<float, 3>;

constexpr float kTau = 6.2831853f;
// Rows of the picture run down the screen as the world draws it: the light
// falls from the screen's top left, so a pebble is lit on the side towards
// smaller u and v and casts its shadow the other way.
constexpr float kLightU = -0.5f, kLightV = -0.6f, kLightUp = 0.62f;
// Cells of the pebbles' look-up grid across the picture.
constexpr int kGrid = 64;
// Cells of grit across the picture, and the share of them with a speck.
constexpr int kGritCells = 320;
constexpr uint32_t kGritShare = 90; // of 256

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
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
        cx = ((cx % period) + period) % period;
        cy = ((cy % period) + period) % period;
        return float(hash(uint32_t(cx), uint32_t(cy), seed) & 0xFFFFu) / 65535.0f;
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

struct Pebble
{
    float u, v;   // middle
    float rx, ry; // half-axes
    float c, s;   // cosine and sine of its turn
    Colour colour;
};

class Wall
{
public:
    Wall()
    {
        const Colour stones[] = {{60, 58, 66}, {86, 70, 56}, {42, 40, 46}, {82, 56, 44}, {70, 62, 56}};
        Random random(20261217u);
        mCells.resize(size_t(kGrid) * kGrid);
        for (int i = 0; i < 520; ++i)
        {
            Pebble p{};
            p.u = random.next();
            p.v = random.next();
            p.rx = 0.003f + 0.01f * std::pow(random.next(), 2.2f);
            p.ry = p.rx * random.between(0.6f, 1.0f);
            const float turn = random.between(0.0f, kTau);
            p.c = std::cos(turn);
            p.s = std::sin(turn);
            const Colour& stone = stones[size_t(random.next() * 4.999f)];
            const float k = random.between(0.85f, 1.15f);
            p.colour = {stone[0] * k, stone[1] * k, stone[2] * k};
            mPebbles.push_back(p);
            // Every cell the pebble or its shadow reaches.
            const float reach = p.rx * 1.9f;
            const int x0 = int(std::floor((p.u - reach) * kGrid)), x1 = int(std::floor((p.u + reach) * kGrid));
            const int y0 = int(std::floor((p.v - reach) * kGrid)), y1 = int(std::floor((p.v + reach) * kGrid));
            for (int y = y0; y <= y1; ++y)
            {
                for (int x = x0; x <= x1; ++x)
                {
                    const int cx = ((x % kGrid) + kGrid) % kGrid;
                    const int cy = ((y % kGrid) + kGrid) % kGrid;
                    mCells[size_t(cy) * kGrid + size_t(cx)].push_back(i);
                }
            }
        }
        const float length = std::sqrt(kLightU * kLightU + kLightV * kLightV + kLightUp * kLightUp);
        mLight = {kLightU / length, kLightV / length, kLightUp / length};
    }

    // The soil at (u, v), each from 0 to 1 across the picture: dark and
    // lighter earth mottled by the noise, warmer or cooler by a second
    // noise, in faint layers. It changes slowly enough to be taken once a
    // pixel.
    static Colour soil(float u, float v)
    {
        const float t = smooth(0.2f, 0.8f, fbm(u, v, 11u));
        const float warm = fbm(u, v, 29u);
        Colour c{26.0f + 34.0f * t, 20.0f + 27.0f * t, 23.0f + 21.0f * t};
        c[0] *= 0.94f + 0.12f * warm;
        c[2] *= 1.06f - 0.12f * warm;
        const float layer = 0.5f + 0.5f * std::sin(kTau * (v * 7.0f + 0.6f * fbm(u, v, 47u)));
        for (float& channel : c)
        {
            channel *= 0.9f + 0.1f * layer;
        }
        return c;
    }

    // The wall at (u, v) over the soil `c` found there: grit, the pebbles'
    // shadows and the pebbles.
    Colour at(float u, float v, Colour c) const
    {
        grit(u, v, c);

        const std::vector<int>& near =
            mCells[size_t(int(v * kGrid) % kGrid) * kGrid + size_t(int(u * kGrid) % kGrid)];
        // Shadows first, each darkening the soil below and right of its
        // pebble; then the pebbles, the later over the earlier.
        float shade = 1.0f;
        for (int i : near)
        {
            const Pebble& p = mPebbles[size_t(i)];
            const float d = ellipse(p, wrapped(u - p.u - 0.45f * p.rx), wrapped(v - p.v - 0.55f * p.rx), 1.2f);
            shade = std::min(shade, 1.0f - 0.45f * (1.0f - smooth(0.55f, 1.15f, d)));
        }
        for (float& channel : c)
        {
            channel *= shade;
        }
        for (int i : near)
        {
            const Pebble& p = mPebbles[size_t(i)];
            const float du = wrapped(u - p.u);
            const float dv = wrapped(v - p.v);
            const float a = (du * p.c + dv * p.s) / p.rx;
            const float b = (-du * p.s + dv * p.c) / p.ry;
            const float d2 = a * a + b * b;
            if (d2 >= 1.0f)
            {
                continue;
            }
            // A rounded stone: its normal leans out towards its rim.
            const float nu = 0.85f * (a * p.c - b * p.s);
            const float nv = 0.85f * (a * p.s + b * p.c);
            const float nz = std::sqrt(1.0f - d2);
            const float length = std::sqrt(nu * nu + nv * nv + nz * nz);
            const float lit = std::max(0.0f, (nu * mLight[0] + nv * mLight[1] + nz * mLight[2]) / length);
            const float rim = 1.0f - 0.35f * smooth(0.8f, 1.0f, std::sqrt(d2));
            const float gloss = 22.0f * std::pow(lit, 14.0f);
            for (size_t k = 0; k < 3; ++k)
            {
                c[k] = (p.colour[k] * (0.35f + 0.9f * lit) + gloss) * rim;
            }
        }
        return c;
    }

private:
    // The distance of a point (du, dv) from the pebble's middle in its
    // half-axes grown by `scale`: 1 on the grown rim.
    static float ellipse(const Pebble& p, float du, float dv, float scale)
    {
        const float a = (du * p.c + dv * p.s) / (p.rx * scale);
        const float b = (-du * p.s + dv * p.c) / (p.ry * scale);
        return std::sqrt(a * a + b * b);
    }

    // A speck of grit in some cells of a fine grid, lighter or darker than
    // the soil.
    static void grit(float u, float v, Colour& c)
    {
        const float x = u * kGritCells;
        const float y = v * kGritCells;
        const int cx = int(x) % kGritCells;
        const int cy = int(y) % kGritCells;
        const uint32_t h = hash(uint32_t(cx), uint32_t(cy), 71u);
        if ((h & 255u) >= kGritShare)
        {
            return;
        }
        const float ox = 0.25f + 0.5f * float((h >> 8) & 255u) / 255.0f;
        const float oy = 0.25f + 0.5f * float((h >> 16) & 255u) / 255.0f;
        const float radius = 0.12f + 0.13f * float((h >> 24) & 15u) / 15.0f;
        if (std::hypot(x - float(cx) - ox, y - float(cy) - oy) >= radius)
        {
            return;
        }
        const float k = (h >> 28) & 1u ? 1.45f : 0.62f;
        for (float& channel : c)
        {
            channel *= k;
        }
    }

    std::vector<Pebble> mPebbles;
    std::vector<std::vector<int>> mCells;
    Colour mLight{};
};

} // namespace

RgbPicture paintRockBackdrop(int side)
{
    static const Wall wall;
    RgbPicture picture;
    picture.side = side;
    picture.rgb.assign(size_t(side) * size_t(side) * 3, 0.0f);
    // The soil once a pixel, the rest four times.
    const float step = 1.0f / float(side);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            float* out = &picture.rgb[(size_t(y) * size_t(side) + size_t(x)) * 3];
            const Colour soil = Wall::soil((float(x) + 0.5f) * step, (float(y) + 0.5f) * step);
            for (const float sy : {0.25f, 0.75f})
            {
                for (const float sx : {0.25f, 0.75f})
                {
                    const Colour c = wall.at((float(x) + sx) * step, (float(y) + sy) * step, soil);
                    for (size_t k = 0; k < 3; ++k)
                    {
                        out[k] += 0.25f * c[k];
                    }
                }
            }
        }
    }
    return picture;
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

} // namespace KestovarTools
