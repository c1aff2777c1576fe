/*
 * Checks the shape, colour and selection of the teardrops that the particle set writes. The
 * general shape is compared with a slow reference that rotates the offset table by trigonometry,
 * within a small tolerance; other tests use positions simple enough to work out by hand. Small
 * helpers lay particles in a row ten units apart and turn written vertices back into slot numbers.
 * The draw forms append at a running vertex count, while the raw forms start at the given pointer
 * and return bytes.
 */
#include "Graphics/Particles/FluidParticleSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

using namespace Kestovar;

namespace
{

Color colorOf(const PositionTextureColorVert& v)
{
    return Color(int(v.r), int(v.g), int(v.b), int(v.a));
}

// The teardrop exactly as written out: rotation through atan2, cos and sin.
void referenceTeardrop(std::vector<PositionTextureColorVert>& out, const Vector2& head, const Vector2& middle,
                       const Vector2& tail, float r, float e)
{
    const Vector2 d = tail - head;
    const float L = d.length();
    // The taper grows with the tail and is complete once the tail is three radii long.
    const float ratio = L / (3.0f * r);
    const float t = ratio <= 0.0f ? 0.0f : std::min(ratio, 1.0f);
    // With r = 1, e = 0 and a tail of length 1, t is 1/3 and the radii are 1 at the head, 0.833 at
    // the middle and 0.767 at the tail. The extra e is added after the taper, so it does not
    // shrink with it.
    const float radii[3] = {r + e, r * (1.0f - 0.5f * t) + e, r * (1.0f - 0.7f * t) + e};
    // The table's tip points along +y, so a quarter turn is taken off the tail's angle. A tail to
    // the right has angle 0, and turning (0, 1) by -90 degrees gives (1, 0). A resting drop has
    // atan2(0, 0) = 0 and is turned the same way.
    const float theta = static_cast<float>(std::atan2(double(d.y), double(d.x)) - 1.57079633);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    std::vector<PositionTextureColorVert> eight;
    for (int k = 0; k < 8; ++k)
    {
        const Vector2 o = FluidParticleSet::mTeardropOffsets[k];
        const Vector2 rotated{o.x * c - o.y * s, o.x * s + o.y * c};
        const Vector2 centre = k == 0 ? tail : (k <= 2 ? middle : head);
        const float radius = k == 0 ? radii[2] : (k <= 2 ? radii[1] : radii[0]);
        PositionTextureColorVert v;
        v.x = centre.x + rotated.x * radius;
        v.y = centre.y + rotated.y * radius;
        v.u = FluidParticleSet::mTeardropUVs[k].x;
        v.v = FluidParticleSet::mTeardropUVs[k].y;
        eight.push_back(v);
    }
    // The first and last points are doubled, which makes ten vertices out of eight.
    out.push_back(eight[0]);
    out.insert(out.end(), eight.begin(), eight.end());
    out.push_back(eight[7]);
}

void expectSamePositions(const PositionTextureColorVert* got, const std::vector<PositionTextureColorVert>& want)
{
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f);
        EXPECT_FLOAT_EQ(got[i].u, want[i].u);
        EXPECT_FLOAT_EQ(got[i].v, want[i].v);
    }
}

// Four floats and four colour bytes without padding. Ten such vertices make the 200 bytes per
// particle that the raw writer tests count on.
TEST(FluidParticleWriters, VertexLayoutIsTwentyBytes)
{
    EXPECT_EQ(sizeof(PositionTextureColorVert), 20u);
    EXPECT_EQ(offsetof(PositionTextureColorVert, x), 0u);
    EXPECT_EQ(offsetof(PositionTextureColorVert, u), 8u);
    EXPECT_EQ(offsetof(PositionTextureColorVert, r), 16u);
    EXPECT_EQ(offsetof(PositionTextureColorVert, a), 19u);
}

TEST(FluidParticleWriters, TeardropMatchesTheRotatedTable)
{
    struct Case
    {
        Vector2 head, middle, tail;
        float r, e;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 0.25f},    // at rest
        {{1.0f, 2.0f}, {1.5f, 2.0f}, {2.0f, 2.0f}, 1.0f, 0.0f},     // short tail to the right
        {{0.0f, 0.0f}, {-2.0f, -3.0f}, {-4.0f, -6.0f}, 0.8f, 0.1f}, // long tail down-left
        {{5.0f, 5.0f}, {5.0f, 4.0f}, {5.0f, 3.0f}, 2.0f, 0.0f},     // straight down
        {{0.0f, 0.0f}, {0.0f, 0.0f}, {1e-4f, -3e-4f}, 1.0f, 0.0f},  // tiny tail
    };
    for (const Case& c : cases)
    {
        std::vector<PositionTextureColorVert> want;
        referenceTeardrop(want, c.head, c.middle, c.tail, c.r, c.e);
        std::vector<PositionTextureColorVert> got(12);
        // Starts at 1 in a buffer of twelve to show that the writer appends: the drop fills
        // entries 1 to 10 and the count ends at 11.
        unsigned count = 1;
        FluidParticleSet::_drawIntoVertBuffer(got.data(), count, 0x04030201u, c.head, c.middle, c.tail, c.r, c.e);
        EXPECT_EQ(count, 11u);
        expectSamePositions(got.data() + 1, want);
        // The packed colour holds red in its lowest byte and alpha in its highest.
        EXPECT_EQ(colorOf(got[5]), Color(1, 2, 3, 4));
        // Degenerate joins: first and last vertex repeated.
        EXPECT_EQ(got[1].x, got[2].x);
        EXPECT_EQ(got[9].y, got[10].y);
    }
}

// With no tail the three radii are equal, so the vertices lie at 1.5 + 0.5 = 2 from the position.
TEST(FluidParticleWriters, RestingParticleIsAnOctagonOfRadiusRPlusE)
{
    std::vector<PositionTextureColorVert> v(10);
    unsigned count = 0;
    const Vector2 p{3.0f, -2.0f};
    FluidParticleSet::_drawIntoVertBuffer(v.data(), count, 0u, p, p, p, 1.5f, 0.5f);
    for (const auto& vert : v)
    {
        EXPECT_NEAR(std::hypot(vert.x - p.x, vert.y - p.y), 2.0f, 1e-5f);
    }
}

// The spacing of ten units lets drawnSlots recover the slot number from a vertex. The size of 2
// gives a radius of 1, far below that spacing.
void makeRow(FluidParticleSet& set, int count, int subType = 0)
{
    set.initParticles(unsigned(count));
    for (int i = 0; i < count; ++i)
    {
        int index = -1;
        set.addParticle(1.0f, {float(i) * 10.0f, 0.0f}, {2.0f, 2.0f}, index);
        set.mParticles[size_t(index)].subType = subType;
    }
}

std::vector<int> drawnSlots(const FluidParticleSet& set, int modulo, bool multiples)
{
    std::vector<PositionTextureColorVert> v(set.mCapacity * 10);
    unsigned count = 0;
    set.drawIntoVertBuffer(v.data(), count, Color::Black, Color::White, 0.0f, 1.0f, modulo, multiples, 0, 0.0f,
                           Color::Red, 0);
    std::vector<int> slots;
    for (unsigned i = 0; i < count; i += 10)
    {
        // A vertex of a resting drop is at most one radius away in x, that is 0.1 after the
        // division, so rounding gives the exact slot.
        slots.push_back(int(std::lround(v[i + 5].x / 10.0f))); // head vertex (-1, 0) of a resting drop
    }
    return slots;
}

// Slot 8 is dead and slot 6 has another sub-type, so both must be missing from each list. With
// modulo 1 every index is a multiple, which leaves nothing for the other choice. For -3 the
// remainder is still zero at 0, 3, 6 and 9.
TEST(FluidParticleWriters, SelectionByModuloAndSubType)
{
    FluidParticleSet set;
    makeRow(set, 10);
    set.removeParticle(8);
    set.mParticles[6].subType = 1;
    struct Case
    {
        int modulo;
        bool multiples;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {4, true, {0, 4}},     {4, false, {1, 2, 3, 5, 7, 9}}, {1, false, {}}, {1, true, {0, 1, 2, 3, 4, 5, 7, 9}},
        {-3, true, {0, 3, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.modulo);
        SCOPED_TRACE(c.multiples);
        EXPECT_EQ(drawnSlots(set, c.modulo, c.multiples), c.slots);
    }
}

TEST(FluidParticleWriters, DensityColourAndMix)
{
    const Color low(10, 200, 0, 100);
    const Color high(110, 100, 255, 255);
    const Color mix(0, 0, 0, 0);
    struct Case
    {
        float density;
        float mixAmount;
        Color expected;
    };
    // Density 1.5 is a quarter of the way from 1 to 3: red 10 + 25 = 35, green 200 - 25 = 175,
    // blue 63.75 cut to 63. The mix is then applied to that result, and a mix of -1 counts as 0.
    const Case cases[] = {
        {-5.0f, 0.0f, low},
        {1.0f, 0.0f, low},                     // at min
        {3.0f, 0.0f, high},                    // at max
        {9.0f, -1.0f, high},                   // above max
        {1.5f, 0.0f, Color(35, 175, 63, 138)}, // t = 0.25, truncated toward zero
        {3.0f, 2.0f, mix},                     // mix clamped to 1
        {1.0f, 0.5f, Color(5, 100, 0, 50)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.density);
        float t = -1.0f;
        const unsigned packed = FluidParticleSet::densityColor(low, high, 1.0f, 3.0f, c.density, c.mixAmount, mix, t);
        EXPECT_EQ(packed, FluidParticleSet::packColor(c.expected));
    }
}

TEST(FluidParticleWriters, EveryWriterAddsTenVerticesPerParticle)
{
    FluidParticleSet set;
    makeRow(set, 7);
    set.removeParticle(3);
    for (int i = 0; i < 7; ++i)
    {
        set.mParticles[size_t(i)].density = 0.5f;
        set.mParticles[size_t(i)].temperature = float(i) - 3.0f;
    }
    std::vector<PositionTextureColorVert> v(200);
    unsigned count = 0;
    set.drawIntoVertBuffer(v.data(), count, Color::Black, Color::White, 0.0f, 1.0f, 1, true, 3, 0.0f, Color::Red, 0);
    // Six of the seven particles are live, at ten vertices each.
    EXPECT_EQ(count, 60u);
    set.drawIntoVertBuffer(v.data(), count, Color::Black, Color::White, 0.0f, 1.0f, 0.5f, 1.0f, 1, true, 3, 0.0f,
                           Color::Red, 0);
    EXPECT_EQ(count, 120u - 0u) << "appends after what is there";
    count = 0;
    set.drawIntoVertBuffer(v.data(), count, Color::Blue, Color::Green, Color::Red, 1, true, 0, 0.0f, 0);
    EXPECT_EQ(count, 60u);
    // Temperatures -3, -2, -1, (3 removed), 1, 2, 3.
    EXPECT_EQ(colorOf(v[0]), Color::Blue);
    EXPECT_EQ(colorOf(v[20]), Color::Blue);
    // Dead slot 3 leaves no gap in the output, so vertex 30 already belongs to slot 4, whose
    // temperature is 1.
    EXPECT_EQ(colorOf(v[30]), Color::Red);
    set.mParticles[0].temperature = 0.0f;
    count = 0;
    set.drawIntoVertBuffer(v.data(), count, Color::Blue, Color::Green, Color::Red, 1, true, 0, 0.0f, 0);
    EXPECT_EQ(colorOf(v[9]), Color::Green);

    // Room for six particles plus sixteen marker bytes, the first of which must still be untouched
    // after the writes.
    std::vector<unsigned char> raw(6 * 200 + 16, 0xAB);
    EXPECT_EQ(set.writeIntoBuffer(raw.data(), Color::Black, Color::White, 0.0f, 1.0f, 1, true, 0, Color::Red, 0),
              1200u);
    EXPECT_EQ(
        set.writeIntoBuffer(raw.data(), Color::Black, Color::White, 0.0f, 1.0f, 0.1f, 0.2f, 2, false, 0, Color::Red, 0),
        400u); // odd live slots 1 and 5
    EXPECT_EQ(raw[1200], 0xAB) << "nothing written past the drawn particles";
    // No particle has sub-type 9, so nothing is written and the size is zero.
    EXPECT_EQ(set.writeIntoBuffer(raw.data(), Color::Black, Color::White, 0.0f, 1.0f, 1, true, 0, Color::Red, 9), 0u);
}

TEST(FluidParticleWriters, RadiusRangeFollowsDensity)
{
    FluidParticleSet set;
    makeRow(set, 1);
    set.mParticles[0].density = 2.0f; // halfway between 1 and 3
    std::vector<PositionTextureColorVert> v(10);
    unsigned count = 0;
    set.drawIntoVertBuffer(v.data(), count, Color::Black, Color::White, 1.0f, 3.0f, 1.0f, 2.0f, 1, true, 0, 0.25f,
                           Color::Red, 0);
    EXPECT_NEAR(std::hypot(v[5].x, v[5].y), 1.75f, 1e-5f); // 1.5 + 0.25
    // Halfway between 0 and 255 is 127.5, which is cut to 127.
    EXPECT_EQ(colorOf(v[5]), Color(127, 127, 127, 255));
}

TEST(FluidParticleWriters, SimplifiedTeardrops)
{
    FluidParticleSet set;
    set.initParticles(2);
    int index = -1;
    set.addParticle(1.0f, {0.0f, 0.0f}, {2.0f, 2.0f}, index); // r = 1, threshold 0.7
    set.addParticle(1.0f, {10.0f, 0.0f}, {2.0f, 2.0f}, index);
    // Only the entry that the writer is asked to use as the tail, index 2, is moved. The other
    // history entries stay at the position.
    set.mParticles[1].history[2] = {10.0f, -3.0f}; // tail 3 below: longer than 0.7

    std::vector<PositionTextureColorVert> v(20);
    ASSERT_EQ(set.writeIntoBuffer(v.data(), Color::Black, Color::White, 0.0f, 1.0f, 1, true, 2, Color::Red, 0), 400u);
    // Resting: the table unrotated around the position, radius r.
    for (int k = 0; k < 8; ++k)
    {
        // The + 1 skips the doubled first vertex.
        EXPECT_NEAR(v[size_t(k) + 1].x, FluidParticleSet::mTeardropOffsets[k].x, 1e-6f);
        EXPECT_NEAR(v[size_t(k) + 1].y, FluidParticleSet::mTeardropOffsets[k].y, 1e-6f);
    }
    EXPECT_EQ(v[0].x, v[1].x);
    EXPECT_EQ(v[9].y, v[8].y);
    // Moving: the first three points sit at the tail with radius 0.3 r; the
    // table's "up" now points down toward the tail.
    const PositionTextureColorVert* m = v.data() + 10;
    EXPECT_NEAR(m[1].x, 10.0f, 1e-5f);
    // The tail centre at -3 minus the tail radius of 0.3.
    EXPECT_NEAR(m[1].y, -3.3f, 1e-5f);
    EXPECT_NEAR(std::hypot(m[2].x - 10.0f, m[2].y + 3.0f), 0.3f, 1e-5f);
    EXPECT_NEAR(m[8].y, 1.0f, 1e-5f); // (0, -1) rotated half a turn, at the head
    EXPECT_NEAR(m[8].x, 10.0f, 1e-5f);
}

} // namespace
