#include "FluidTestSupport.h"
#include "support/game/FluidScenes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace FluidTest;

namespace
{

// Positions after 120 fixed steps of the full box, hashed. The simulation
// must give these bits on every build; a change here means the numbers of
// the step changed.
constexpr uint64_t kFullBoxHashAfter120Steps = 0x20aed61e33dd3844ull;

TEST(FluidsDeterminism, FixedRunGivesTheCommittedPositions)
{
    auto box = Kestovar::Testing::makeFullFluidBox();
    ASSERT_EQ(box->liveCount(), 2000);
    box->run(120);
    const uint64_t hash = box->positionHash();
    EXPECT_EQ(hash, kFullBoxHashAfter120Steps) << std::hex << "0x" << hash;

    auto again = Kestovar::Testing::makeFullFluidBox();
    again->run(120);
    EXPECT_EQ(again->positionHash(), hash);
    EXPECT_EQ(box->liveCount(), 2000);
}

uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The density pass written out plainly: every cell list walked as it stands,
// every handle looked up in its pool. The simulation's own pass must find the
// same pairs, sums, contacts and temperatures, bit for bit.
struct ReferencePass
{
    struct Pair
    {
        ParticleDescription a, b;
        float distance, q;
        Vector2 normal;
    };
    std::vector<Pair> pairs;
    std::vector<std::vector<float>> density, nearDensity, temperature;
    std::vector<FluidCollisionRecord> records[NUM_FLUID_TYPES][NUM_FLUID_TYPES];

    explicit ReferencePass(Fluids& fluids)
    {
        auto lists = fluids.mCellParticles.mData;
        std::vector<std::vector<Kestovar::FluidParticle>> pools;
        for (int t = 0; t < NUM_FLUID_TYPES; ++t)
        {
            pools.push_back(fluids.getParticlesForFluid(t)->mParticles);
        }
        const int columns = fluids.mGrid.mCellsX;
        // Grid update.
        for (int t = 0; t < NUM_FLUID_TYPES; ++t)
        {
            for (size_t i = 0; i < pools[size_t(t)].size(); ++i)
            {
                auto& p = pools[size_t(t)][i];
                if (!p.alive)
                {
                    continue;
                }
                const GridCell cell = fluids.mGrid.getCellForPos(p.position);
                const int index = cell.mX + cell.mY * columns;
                if (index != p.cellIndex)
                {
                    if (p.cellIndex >= 0)
                    {
                        auto& old = lists[size_t(p.cellIndex)];
                        for (auto it = old.begin(); it != old.end(); ++it)
                        {
                            if (it->mFluidType == t && it->mParticleIndex == int(i))
                            {
                                old.erase(it);
                                break;
                            }
                        }
                    }
                    p.cellIndex = index;
                    lists[size_t(index)].push_back(ParticleDescription{t, int(i), 1, 0});
                }
            }
        }
        for (auto& pool : pools)
        {
            for (auto& p : pool)
            {
                p.density = 0.0f;
                p.nearDensity = 0.0f;
            }
        }
        for (int ta = 0; ta < NUM_FLUID_TYPES; ++ta)
        {
            const FluidDescription& da = FluidDescriptions[ta];
            for (size_t ia = 0; ia < pools[size_t(ta)].size(); ++ia)
            {
                auto& a = pools[size_t(ta)][ia];
                if (!a.alive)
                {
                    continue;
                }
                bool produced = false;
                const NeighborList& neighbors = fluids.mNeighborGrid[a.cellIndex];
                for (int n = 0; n < neighbors.mCount; ++n)
                {
                    for (const ParticleDescription& hb : lists[size_t(neighbors.mCells[n])])
                    {
                        const int tb = hb.mFluidType;
                        if (tb < ta || (tb == ta && hb.mParticleIndex <= int(ia)))
                        {
                            continue;
                        }
                        auto& b = pools[size_t(tb)][size_t(hb.mParticleIndex)];
                        const FluidDescription& db = FluidDescriptions[tb];
                        const Vector2 diff = b.position - a.position;
                        const float d2 = diff.lengthSquared();
                        if (!(d2 < da.mInteractionRadiusSqr))
                        {
                            continue;
                        }
                        const float d = Fluids::fastSqrt(d2);
                        const Vector2 normal = d > 1e-8f ? diff / d : diff;
                        const ParticleDescription ha{ta, int(ia), 1, 0};
                        if (ta != FT_STEAM || tb == FT_STEAM)
                        {
                            const float q = 1.0f - d / fluids.mH;
                            pairs.push_back({ha, hb, d, q, normal});
                            a.density += q * q;
                            b.density += q * q;
                            a.nearDensity += q * q * q;
                            b.nearDensity += q * q * q;
                        }
                        if (ta == tb && !db.mSelfReacts)
                        {
                            continue;
                        }
                        if (d >= fluids.mCollisionDistance && !da.mReactsAtRange && !db.mReactsAtRange)
                        {
                            continue;
                        }
                        const bool self = ta == tb && db.mSelfReacts;
                        if (produced && !self)
                        {
                            continue;
                        }
                        if (fluids.mBehaviorTable[ta][tb])
                        {
                            records[ta][tb].push_back({ha, hb, a.position + normal * d * 0.5f});
                            if (!self)
                            {
                                produced = true;
                            }
                        }
                        if (ta == FT_STEAM && tb != FT_MUD)
                        {
                            continue;
                        }
                        const float rate = (da.mHeatTransfer + db.mHeatTransfer) * 0.5f;
                        const float delta = (b.temperature - a.temperature) * rate;
                        a.temperature += delta;
                        b.temperature -= delta;
                    }
                }
            }
        }
        for (auto& pool : pools)
        {
            density.emplace_back();
            nearDensity.emplace_back();
            temperature.emplace_back();
            for (auto& p : pool)
            {
                density.back().push_back(p.density);
                nearDensity.back().push_back(p.nearDensity);
                temperature.back().push_back(p.temperature);
            }
        }
    }
};

TEST(FluidsDeterminism, PassMatchesThePlainWalkOfTheCellLists)
{
    Kestovar::Testing::FluidBox box(Kestovar::AABB(Vector2(0.0f, 0.0f), Vector2(24.0f, 24.0f)), 120);
    Fluids& fluids = *box.mFluids;
    ContactProbe probes[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    for (int a = 0; a < NUM_FLUID_TYPES; ++a)
    {
        for (int b = a; b < NUM_FLUID_TYPES; ++b)
        {
            probes[a][b].attach(fluids, a, b);
        }
    }
    // A jumble of all five fluids at assorted temperatures below boiling.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 500; ++i)
    {
        const int type = int(next() * 5.0f) % 5;
        const Vector2 position(1.0f + next() * 22.0f, 1.0f + next() * 14.0f);
        fluids.addParticle(type, FluidDescriptions[type].mMass, position, 60.0f + 180.0f * next());
    }
    box.run(30);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        for (auto& row : probes)
        {
            for (auto& probe : row)
            {
                probe.records.clear();
            }
        }
        const ReferencePass expected(fluids);
        box.step();

        ASSERT_EQ(fluids.mPairCount, expected.pairs.size());
        for (size_t n = 0; n < expected.pairs.size(); ++n)
        {
            const FluidPair got = fluids.getPair(unsigned(n));
            const auto& want = expected.pairs[n];
            ASSERT_EQ(got.mA, want.a) << n;
            ASSERT_EQ(got.mB, want.b) << n;
            ASSERT_EQ(bitsOf(got.mQ), bitsOf(want.q)) << n;
            ASSERT_EQ(bitsOf(got.mDistance), bitsOf(want.distance)) << n;
            ASSERT_EQ(got.mNormal, want.normal) << n;
        }
        for (int t = 0; t < NUM_FLUID_TYPES; ++t)
        {
            const auto& pool = fluids.getParticlesForFluid(t)->mParticles;
            for (size_t i = 0; i < pool.size(); ++i)
            {
                if (!pool[i].alive)
                {
                    continue;
                }
                ASSERT_EQ(bitsOf(pool[i].density), bitsOf(expected.density[size_t(t)][i])) << t << " " << i;
                ASSERT_EQ(bitsOf(pool[i].nearDensity), bitsOf(expected.nearDensity[size_t(t)][i])) << t << " " << i;
                ASSERT_EQ(bitsOf(pool[i].temperature), bitsOf(expected.temperature[size_t(t)][i])) << t << " " << i;
            }
        }
        size_t contacts = 0;
        for (int a = 0; a < NUM_FLUID_TYPES; ++a)
        {
            for (int b = a; b < NUM_FLUID_TYPES; ++b)
            {
                const auto& got = probes[a][b].records;
                const auto& want = expected.records[a][b];
                ASSERT_EQ(got.size(), want.size()) << a << "-" << b;
                for (size_t n = 0; n < want.size(); ++n)
                {
                    EXPECT_EQ(got[n].mA, want[n].mA);
                    EXPECT_EQ(got[n].mB, want[n].mB);
                    EXPECT_EQ(got[n].mContact, want[n].mContact);
                }
                contacts += want.size();
            }
        }
        EXPECT_GT(contacts, 20u);
        EXPECT_GT(expected.pairs.size(), 500u);
    }
}

} // namespace
