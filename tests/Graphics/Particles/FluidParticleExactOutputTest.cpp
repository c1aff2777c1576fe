// The teardrop writers' output, byte for byte: spelled out for a handful of
// particles with different tails, sizes, densities and mixes, and as
// checksums for a crowd of four hundred. The expected values were taken from
// the plain scalar writer; any faster writer must reproduce them exactly (no
// contraction into fused multiply-adds, no reordered arithmetic).

#include "Graphics/Particles/FluidParticleSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <vector>

using namespace Kestovar;

namespace
{

// One particle's inputs as the writers see them. The expected tables are matched to these by
// position, so a new or moved sample needs the same change in both tables and new checksums.
struct Sample
{
    Vector2 position, middle, tail; // history[0], history[1] and history[3]
    float size, density, mixAmount, temperature;
};

// Densities fall below, inside, at and above the 0.2 to 0.8 range, and a mix of 1.5 goes past the
// end of its range. Temperatures cover negative, zero, -0 and positive values.
const Sample kSamples[] = {
    {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 2.0f, -0.5f, 0.0f, -1.0f},             // at rest
    {{12.5f, -3.25f}, {12.9f, -3.25f}, {13.7f, -3.25f}, 3.0f, 0.45f, 0.3f, 0.0f},     // short tail right
    {{-40.125f, 7.75f}, {-41.2f, 6.1f}, {-44.9f, 1.3f}, 1.6f, 1.2f, 0.8f, 2.5f},      // long tail down-left
    {{99.3f, 55.1f}, {99.35f, 55.17f}, {99.41f, 55.29f}, 4.4f, 0.6137f, 0.0f, -0.0f}, // tiny slanted tail
    {{-7.7f, -61.9f}, {-7.7f, -60.4f}, {-7.7f, -58.0f}, 5.0f, 0.8f, 1.5f, 0.1f},      // tail straight up
};

const Color kLow(40, 252, 255, 200);
const Color kHigh(0, 175, 205, 90);
const Color kMix(250, 10, 128, 30);
constexpr float kMinDensity = 0.2f;
constexpr float kMaxDensity = 0.8f;
constexpr int kHistoryIndex = 3;
constexpr float kExtraRadius = 0.25f;

// Fills a fresh set, whose slots are handed out as 0, 1, 2 and so on. The particles are therefore
// written in the order of kSamples, which expectDrops relies on.
void makeSamples(FluidParticleSet& set)
{
    set.initParticles(unsigned(std::size(kSamples)));
    for (const Sample& s : kSamples)
    {
        int index = -1;
        set.addParticle(1.0f, s.position, {s.size, s.size}, index);
        FluidParticle& p = set.mParticles[size_t(index)];
        // Two entries get the middle point, so with history index 3 the output is the same
        // whichever of them the writer takes as the middle. history[0] already holds the position
        // from the add.
        p.history[1] = s.middle;
        p.history[2] = s.middle;
        p.history[3] = s.tail;
        // Density and temperature have to be set after the add, which resets both to zero.
        p.density = s.density;
        p.mixAmount = s.mixAmount;
        p.temperature = s.temperature;
    }
}

// One particle as written: its colour and its eight points in strip order.
struct Drop
{
    Color color;
    // In the drawIntoVertBuffer tables point 0 lies around the tail, points 1 and 2 around the
    // middle and the other five around the head. The raw writer puts the first three around the
    // tail when the drop is stretched.
    Vector2 points[8];
};

// clang-format off
// drawIntoVertBuffer by density, radius from the size.
const Drop kTeardrops[] = {
    {{40, 252, 255, 200},
     {{1.25f, -5.46392371e-08f}, {0.883883536f, 0.883883357f}, {0.883883357f, -0.883883536f},
      {5.46392371e-08f, 1.25f}, {-5.46392371e-08f, -1.25f}, {-0.883883357f, 0.883883536f},
      {-0.883883536f, -0.883883357f}, {-1.25f, 5.46392371e-08f}}},
    {{91, 157, 203, 118},
     {{15.1700001f, -3.25f}, {13.9960155f, -2.15398455f}, {13.9960155f, -4.34601545f},
      {12.5f, -1.5f}, {12.5f, -5.0f}, {11.2625628f, -2.01256323f},
      {11.2625628f, -4.48743677f}, {10.75f, -3.25f}}},
    {{200, 43, 144, 42},
     {{-45.191555f, 0.906175852f}, {-41.1040688f, 5.45711803f}, {-41.8428841f, 6.00406885f},
      {-39.2810898f, 7.12524557f}, {-40.9689102f, 8.37475395f}, {-39.0864983f, 7.9049654f},
      {-40.2799644f, 8.78850174f}, {-39.5002441f, 8.59390831f}}},
    {{13, 199, 221, 125},
     {{100.61187f, 57.3659668f}, {98.7281494f, 57.501915f}, {101.681915f, 55.791851f},
      {97.1797028f, 56.3275299f}, {101.420303f, 53.872467f}, {96.9327316f, 54.4687157f},
      {99.931282f, 52.7327232f}, {98.0724716f, 52.9796982f}}},
    {{250, 10, 128, 30},
     {{-7.69999981f, -56.1599998f}, {-9.18492413f, -58.9150772f}, {-6.21507597f, -58.9150772f},
      {-10.4499998f, -61.9000015f}, {-4.94999981f, -61.9000015f}, {-9.64454365f, -63.8445435f},
      {-5.75545597f, -63.8445435f}, {-7.69999981f, -64.6500015f}}},
};

// writeIntoBuffer by density, radius from the size.
const Drop kRawTeardrops[] = {
    {{40, 252, 255, 200},
     {{0.0f, 1.0f}, {-0.707106769f, 0.707106769f}, {0.707106769f, 0.707106769f},
      {-1.0f, 0.0f}, {1.0f, 0.0f}, {-0.707106769f, -0.707106769f},
      {0.707106769f, -0.707106769f}, {0.0f, -1.0f}}},
    {{91, 157, 203, 118},
     {{14.1499996f, -3.25f}, {14.018198f, -2.93180203f}, {14.018198f, -3.56819797f},
      {12.5f, -1.75f}, {12.5f, -4.75f}, {11.4393396f, -2.18933988f},
      {11.4393396f, -4.31066036f}, {11.0f, -3.25f}}},
    {{200, 43, 144, 42},
     {{-45.0428009f, 1.10710657f}, {-44.8645821f, 1.06262815f}, {-45.1373749f, 1.2645793f},
      {-39.4820213f, 7.27399683f}, {-40.7679787f, 8.22600365f}, {-39.3337593f, 7.86806917f},
      {-40.2430687f, 8.54123878f}, {-39.6489983f, 8.39297771f}}},
    {{13, 199, 221, 125},
     {{99.3000031f, 57.2999992f}, {97.7443695f, 56.655632f}, {100.855637f, 56.655632f},
      {97.1000061f, 55.0999985f}, {101.5f, 55.0999985f}, {97.7443695f, 53.5443649f},
      {100.855637f, 53.5443649f}, {99.3000031f, 52.8999977f}}},
    {{250, 10, 128, 30},
     {{-7.69999981f, -57.25f}, {-8.23032951f, -57.4696693f}, {-7.16966963f, -57.4696693f},
      {-10.1999998f, -61.9000015f}, {-5.19999981f, -61.9000015f}, {-9.46776676f, -63.6677704f},
      {-5.93223286f, -63.6677704f}, {-7.69999981f, -64.4000015f}}},
};
// clang-format on

uint32_t bitsOf(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Bit patterns, so that -0 and +0 (or two NaNs) are told apart.
void expectDrops(const PositionTextureColorVert* got, const Drop* drops, size_t count)
{
    // Maps the ten written vertices to the eight points. The first and last points are written
    // twice, so that drops can follow each other in one triangle strip with only degenerate
    // triangles between them.
    static constexpr int kPointOfVertex[FluidParticleSet::VertsPerParticle] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 7};
    for (size_t p = 0; p < count; ++p)
    {
        for (int i = 0; i < FluidParticleSet::VertsPerParticle; ++i)
        {
            SCOPED_TRACE(testing::Message() << "particle " << p << ", vertex " << i);
            const PositionTextureColorVert& v = got[p * FluidParticleSet::VertsPerParticle + size_t(i)];
            const int k = kPointOfVertex[i];
            // The comparison is on integers, so the float is streamed out as well to make a
            // failure readable.
            EXPECT_EQ(bitsOf(v.x), bitsOf(drops[p].points[k].x)) << v.x;
            EXPECT_EQ(bitsOf(v.y), bitsOf(drops[p].points[k].y)) << v.y;
            // The texture coordinates are compared with the set's own table, not with literals. A
            // change to that table passes here and shows up only in the checksums.
            EXPECT_EQ(bitsOf(v.u), bitsOf(FluidParticleSet::mTeardropUVs[k].x));
            EXPECT_EQ(bitsOf(v.v), bitsOf(FluidParticleSet::mTeardropUVs[k].y));
            EXPECT_EQ(Color(v.r, v.g, v.b, v.a), drops[p].color);
        }
    }
}

// FNV-1a over every field's bits, for the writer forms not spelled out above.
uint64_t checksum(const PositionTextureColorVert* v, size_t count)
{
    uint64_t h = 14695981039346656037ull;
    // Takes a whole 32-bit word per round where the standard hash takes a byte, so the results
    // differ from those of a bytewise FNV-1a tool. The unsigned product wraps at 64 bits by
    // definition.
    auto mixIn = [&h](uint32_t word) { h = (h ^ word) * 1099511628211ull; };
    for (size_t i = 0; i < count; ++i)
    {
        mixIn(bitsOf(v[i].x));
        mixIn(bitsOf(v[i].y));
        mixIn(bitsOf(v[i].u));
        mixIn(bitsOf(v[i].v));
        // Shifting the channels into place keeps the word independent of the machine's byte order.
        // Colour (40, 252, 255, 200) becomes 0x28FCFFC8.
        mixIn(uint32_t(v[i].r) << 24 | uint32_t(v[i].g) << 16 | uint32_t(v[i].b) << 8 | v[i].a);
    }
    return h;
}

constexpr size_t kVertexCount = std::size(kSamples) * FluidParticleSet::VertsPerParticle;

// The second sample shows the arithmetic. Its radius is 3 / 2 = 1.5 and its tail 1.2 long, so t =
// 1.2 / 4.5 = 0.267 and the tail radius is 1.5 * (1 - 0.7 * 0.267) + 0.25 = 1.47. The tip lands at
// x = 13.7 + 1.47 = 15.17.
TEST(FluidParticleExactOutput, DensityTeardrops)
{
    FluidParticleSet set;
    makeSamples(set);
    std::vector<PositionTextureColorVert> v(kVertexCount);
    unsigned count = 0;
    set.drawIntoVertBuffer(v.data(), count, kLow, kHigh, kMinDensity, kMaxDensity, 1, true, kHistoryIndex, kExtraRadius,
                           kMix, 0);
    // Stops the test on a wrong count, because expectDrops reads a fixed number of vertices.
    ASSERT_EQ(count, kVertexCount);
    expectDrops(v.data(), kTeardrops, std::size(kTeardrops));
    EXPECT_EQ(checksum(v.data(), count), 0x26bdbb264ebfe6d2u);
}

// The raw form takes no extra radius and knows two shapes. A tail longer than 0.7 of the radius
// shrinks the tail end to 0.3 of it: 13.7 + 0.3 * 1.5 = 14.15 for the second sample. The fourth
// sample's tail of about 0.22 is under 0.7 * 2.2 = 1.54, so it gets the unrotated resting shape,
// with its tip at 55.1 + 2.2 = 57.3.
TEST(FluidParticleExactOutput, RawDensityTeardrops)
{
    FluidParticleSet set;
    makeSamples(set);
    std::vector<PositionTextureColorVert> v(kVertexCount);
    const unsigned bytes =
        set.writeIntoBuffer(v.data(), kLow, kHigh, kMinDensity, kMaxDensity, 1, true, kHistoryIndex, kMix, 0);
    // This writer reports bytes, not vertices, and begins at the pointer it is given.
    ASSERT_EQ(bytes, kVertexCount * sizeof(PositionTextureColorVert));
    expectDrops(v.data(), kRawTeardrops, std::size(kRawTeardrops));
    EXPECT_EQ(checksum(v.data(), kVertexCount), 0x1c4e575673917ad1u);
}

TEST(FluidParticleExactOutput, OtherWriterForms)
{
    FluidParticleSet set;
    makeSamples(set);
    std::vector<PositionTextureColorVert> v(kVertexCount);

    unsigned count = 0;
    // The radius now runs from 0.5 to 2 with the density instead of coming from the size. A
    // density of 0.45 is 0.417 of the way from 0.2 to 0.8, which gives a radius of 1.125.
    set.drawIntoVertBuffer(v.data(), count, kLow, kHigh, kMinDensity, kMaxDensity, 0.5f, 2.0f, 1, true, kHistoryIndex,
                           kExtraRadius, kMix, 0);
    ASSERT_EQ(count, kVertexCount);
    EXPECT_EQ(checksum(v.data(), count), 0xa6452aca834ae201u) << "radius by density";

    // The draw form appends at count and the buffer holds a single draw, so without this reset the
    // next call would write past its end.
    count = 0;
    // Here kHigh is the middle colour, the one for temperature zero, and kMix is the colour for
    // the hot end.
    set.drawIntoVertBuffer(v.data(), count, kLow, kHigh, kMix, 1, true, kHistoryIndex, kExtraRadius, 0);
    ASSERT_EQ(count, kVertexCount);
    EXPECT_EQ(checksum(v.data(), count), 0x5e9101f582def66cu) << "three colours by temperature";

    const unsigned bytes = set.writeIntoBuffer(v.data(), kLow, kHigh, kMinDensity, kMaxDensity, 0.5f, 2.0f, 1, true,
                                               kHistoryIndex, kMix, 0);
    ASSERT_EQ(bytes, kVertexCount * sizeof(PositionTextureColorVert));
    EXPECT_EQ(checksum(v.data(), kVertexCount), 0x788bc056dc2008bbu) << "raw, radius by density";
}

// Four hundred particles from a fixed sequence: every size, tail length and
// direction, density and mix, some at rest. Each draw from the sequence is a
// statement of its own: compilers evaluate a call's arguments in different
// orders, which would hand them different crowds.
void makeCrowd(FluidParticleSet& set)
{
    constexpr int kCount = 400;
    set.initParticles(kCount);
    uint32_t seed = 12345;
    auto next = [&seed](float from, float to) {
        // The sequence depends on unsigned wraparound at 32 bits. Each call advances the seed, so
        // adding, dropping or moving a single draw changes the particles after it and with them
        // the checksums.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low eight bits leaves 24, which a float holds exactly, and dividing by a
        // power of two is exact too. The fraction is thus at least 0 and below 1, the same on any
        // IEEE machine.
        return from + (to - from) * (float(seed >> 8) / float(1u << 24));
    };
    for (int i = 0; i < kCount; ++i)
    {
        const float positionY = next(-300.0f, 300.0f);
        const float positionX = next(-300.0f, 300.0f);
        const Vector2 position(positionX, positionY);
        int index = -1;
        // A draw inside the call is harmless here because it is the only one among the arguments.
        set.addParticle(1.0f, position, {next(0.2f, 8.0f), 1.0f}, index);
        FluidParticle& p = set.mParticles[size_t(index)];
        float reach = 0.0f;
        // Every seventh particle, 58 of the 400, keeps a reach of zero. Its history then equals
        // its position and it is drawn at rest. It also skips two draws from the sequence.
        if (i % 7 != 0)
        {
            const float scale = next(0.0f, 1.0f);
            // Multiplying two draws makes short tails more common than long ones, so the tapering
            // range gets plenty of cases.
            reach = scale * next(0.0f, 12.0f);
        }
        const float directionY = next(-1.0f, 1.0f);
        const float directionX = next(-1.0f, 1.0f);
        const Vector2 direction(directionX, directionY);
        for (int h = 1; h < 8; ++h)
        {
            // Entries lie evenly on a line from the position to the full reach at entry 7. The
            // history index of a draw thus sets the tail length: index 3 sees 3/7 of the reach,
            // index 7 the whole.
            p.history[h] = position + direction * (reach * float(h) / 7.0f);
        }
        // Density and mix deliberately overshoot their ranges at both ends, so the clamps are
        // exercised too.
        p.density = next(-0.5f, 1.5f);
        p.mixAmount = next(-0.3f, 1.3f);
        // One particle in five has a temperature of exactly zero, which random draws would hardly
        // ever hit.
        p.temperature = i % 5 == 0 ? 0.0f : next(-1.0f, 1.0f);
    }
}

// A rounding that the samples above happen to hide shows in some of these.
TEST(FluidParticleExactOutput, CrowdChecksums)
{
    FluidParticleSet set;
    makeCrowd(set);
    std::vector<PositionTextureColorVert> v(set.mCapacity * FluidParticleSet::VertsPerParticle);
    const size_t all = v.size();
    auto drawn = [&v](unsigned count) { return checksum(v.data(), count); };
    // Turns the returned byte count into vertices for checksum().
    auto written = [&v](unsigned bytes) { return checksum(v.data(), bytes / sizeof(PositionTextureColorVert)); };
    unsigned count = 0;

    set.drawIntoVertBuffer(v.data(), count, kLow, kHigh, kMinDensity, kMaxDensity, 1, true, 3, kExtraRadius, kMix, 0);
    ASSERT_EQ(count, all);
    EXPECT_EQ(drawn(count), 0x45696ccf416e316cu) << "by density";
    count = 0;
    set.drawIntoVertBuffer(v.data(), count, kLow, kHigh, kMinDensity, kMaxDensity, 0.5f, 2.0f, 1, true, 5, kExtraRadius,
                           kMix, 0);
    // There is no separate count check here: a wrong count changes how many vertices are hashed,
    // so the checksum fails as well.
    EXPECT_EQ(drawn(count), 0xe08261df339d6370u) << "radius by density";
    count = 0;
    set.drawIntoVertBuffer(v.data(), count, kLow, kHigh, kMix, 1, true, 7, 0.0f, 0);
    EXPECT_EQ(drawn(count), 0x0cead315409655c2u) << "three colours by temperature";

    unsigned bytes = set.writeIntoBuffer(v.data(), kLow, kHigh, kMinDensity, kMaxDensity, 1, true, 3, kMix, 0);
    ASSERT_EQ(bytes, all * sizeof(PositionTextureColorVert));
    EXPECT_EQ(written(bytes), 0x30a98d2e1d42dca5u) << "raw";
    bytes = set.writeIntoBuffer(v.data(), kLow, kHigh, kMinDensity, kMaxDensity, 0.5f, 2.0f, 1, true, 6, kMix, 0);
    EXPECT_EQ(written(bytes), 0x00ad283ded313b69u) << "raw, radius by density";
}

} // namespace
