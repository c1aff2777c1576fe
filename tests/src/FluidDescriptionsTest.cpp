// Every field of the five fluid descriptions, as plain values: the
// descriptions are written as differences from the defaults, and this table
// holds what each fluid must end up with.

#include "World/GameConstants.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Ondrel::OndrelConstants;
using Kestovar::Color;

namespace
{

// Columns: steam, water, mud, contaminated water, lava.
constexpr int N = NUM_FLUID_TYPES;
using D = FluidDescription;

// One field and the value each fluid must hold, in the column order above. A table has a single T
// because a pointer to member binds only to a field of exactly that type, so fields of different
// types need separate tables. In the numeric tables a row with fewer than N values still compiles
// and expects zero for the rest, so a new fluid needs a value in every row.
template <class T>
struct Row
{
    const char* field;
    T D::*member;
    T values[N];
};

// These have to stay above kColors: within a file, namespace-scope objects are initialised in
// order of definition, so a table placed earlier could copy colours that are not yet set.
const Color kBlack(0, 0, 0, 255);
const Color kWhite(255, 255, 255, 255);
const Color kGrey(100, 100, 100, 255);
const Color kSand(240, 177, 121, 255);

const Row<Color> kColors[] = {
    {"mColorLow",
     &D::mColorLow,
     {Color(180, 180, 180, 255), Color(40, 252, 255, 255), Color(184, 33, 12, 255), Color(210, 150, 254, 255),
      Color(199, 243, 49, 255)}},
    {"mColorHigh",
     &D::mColorHigh,
     {Color(200, 200, 200, 255), Color(0, 175, 205, 255), Color(184, 33, 12, 255), Color(160, 67, 241, 255),
      Color(156, 201, 0, 255)}},
    {"mMurkColorLow",
     &D::mMurkColorLow,
     {Color(80, 80, 80, 80), kWhite, Color(13, 82, 70, 200), Color(115, 54, 125, 200), kWhite}},
    {"mMurkColorHigh",
     &D::mMurkColorHigh,
     {Color(100, 100, 100, 100), kWhite, Color(13, 82, 70, 200), Color(115, 54, 125, 200), kWhite}},
    {"mDryColor", &D::mDryColor, {kGrey, kGrey, kSand, kSand, kGrey}},
    {"mCementColorLow", &D::mCementColorLow, {kBlack, kBlack, Color(99, 85, 148, 255), kBlack, kBlack}},
    {"mCementColorHigh", &D::mCementColorHigh, {kBlack, kBlack, Color(99, 85, 148, 255), kBlack, kBlack}},
    {"mCementMurkColorLow", &D::mCementMurkColorLow, {kBlack, kBlack, Color(165, 154, 198, 255), kBlack, kBlack}},
    {"mCementMurkColorHigh", &D::mCementMurkColorHigh, {kBlack, kBlack, Color(38, 39, 124, 255), kBlack, kBlack}},
    {"mCementDryColor", &D::mCementDryColor, {kBlack, kBlack, Color(165, 153, 198, 255), kBlack, kBlack}},
};

// Compared exactly, with no tolerance, so a literal here must round to the same float as the
// description's. mInteractionRadiusSqr is the square of mInteractionRadius (2.5 * 2.5 = 6.25), so
// the two rows change together.
const Row<float> kFloats[] = {
    {"mColorDensityMin", &D::mColorDensityMin, {0.2f, 0.2f, 0.9f, 0.9f, 0.9f}},
    {"mColorDensityMax", &D::mColorDensityMax, {0.8f, 0.8f, 1.3f, 1.3f, 1.3f}},
    {"mSizeMin", &D::mSizeMin, {5.0f, 1.6f, 1.6f, 1.6f, 1.6f}},
    {"mSizeMax", &D::mSizeMax, {6.5f, 6.0f, 6.0f, 6.0f, 6.0f}},
    {"mMurkSizeMin", &D::mMurkSizeMin, {2.0f, 1.6f, 0.5f, 1.6f, 1.6f}},
    {"mMurkSizeMax", &D::mMurkSizeMax, {3.0f, 1.6f, 1.0f, 2.5f, 1.6f}},
    {"mInteractionRadius", &D::mInteractionRadius, {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}},
    {"mInteractionRadiusSqr", &D::mInteractionRadiusSqr, {6.25f, 6.25f, 6.25f, 6.25f, 6.25f}},
    {"mGravityScale", &D::mGravityScale, {-0.8f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"mMass", &D::mMass, {0.25f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"mStiffness", &D::mStiffness, {1.0f, 3.0f, 3.0f, 3.0f, 9.0f}},
    {"mNearStiffness", &D::mNearStiffness, {100.0f, 1000.0f, 1000.0f, 1000.0f, 1500.0f}},
    {"mRestDensity", &D::mRestDensity, {1.0f, 16.0f, 16.0f, 16.0f, 36.0f}},
    {"mViscosityWet", &D::mViscosityWet, {0.4f, 0.2f, 0.6f, 0.2f, 0.6f}},
    {"mViscosityDry", &D::mViscosityDry, {0.4f, 0.2f, 0.4f, 0.2f, 0.6f}},
    {"mHeatTransfer", &D::mHeatTransfer, {0.1f, 0.3f, 0.1f, 0.1f, 0.003f}},
    {"mDryingRate", &D::mDryingRate, {0.0f, 0.0f, 0.1f, 0.0f, 0.0f}},
    {"mDrynessShare", &D::mDrynessShare, {1.0f, 1.0f, 0.05f, 1.0f, 1.0f}},
    {"mFreezeTemperature", &D::mFreezeTemperature, {30.0f, 30.0f, 30.0f, 30.0f, 3500.0f}},
    {"mBoilTemperature", &D::mBoilTemperature, {300.0f, 300.0f, 300.0f, 9999.9f, 10000.0f}},
    {"mStartTemperature", &D::mStartTemperature, {60.0f, 60.0f, 60.0f, 60.0f, 4000.0f}},
    {"mOrphanDensity", &D::mOrphanDensity, {9999999.0f, 9999999.0f, 9999999.0f, 0.25f, 0.5f}},
    {"mOrphanSpeedSqr", &D::mOrphanSpeedSqr, {9999999.0f, 9999999.0f, 9999999.0f, 0.75f, 0.8f}},
    {"mOrphanLifetime", &D::mOrphanLifetime, {9999999.0f, 9999999.0f, 9999999.0f, 3.0f, 3.0f}},
};

// The mBoilInto row holds -1 throughout, which is no fluid's index; a test that wants boiling to
// convert particles sets the field itself.
const Row<int> kInts[] = {
    {"mFluidType", &D::mFluidType, {FT_STEAM, FT_WATER, FT_MUD, FT_CONTAMINATED, FT_LAVA}},
    {"mSettleMaterial", &D::mSettleMaterial, {MT_EMPTY, MT_EMPTY, MT_DIRT, MT_EMPTY, MT_EMPTY}},
    {"mCementSettleMaterial", &D::mCementSettleMaterial, {MT_EMPTY, MT_EMPTY, MT_ROCK, MT_EMPTY, MT_EMPTY}},
    {"mAuxCount", &D::mAuxCount, {9, 0, 0, 0, 0}},
    {"mBoilInto", &D::mBoilInto, {-1, -1, -1, -1, -1}},
    {"mRenderMode", &D::mRenderMode, {1, 0, 2, 1, 2}},
};

// The layers are a bit mask: mud alone has the algae bit besides terrain. Brace initialisation
// refuses a constant that does not fit uint8_t, so a layer beyond bit 7 would not compile here.
const Row<uint8_t> kBytes[] = {
    {"mAuxPercent", &D::mAuxPercent, {100, 100, 0, 80, 0}},
    {"mCollisionLayers", &D::mCollisionLayers, {CL_TERRAIN, CL_TERRAIN, CL_TERRAIN | CL_ALGAE, CL_TERRAIN, CL_TERRAIN}},
};

const Row<bool> kFlags[] = {
    {"mSelfReacts", &D::mSelfReacts, {false, false, true, false, false}},
    {"mReactsAtRange", &D::mReactsAtRange, {false, false, true, false, false}},
};

// Takes the table by reference so that R is deduced, and a row added to a table is checked without
// further changes. EXPECT carries on after a mismatch, so one run names every wrong field and
// fluid.
template <class T, std::size_t R>
void expectRows(const Row<T> (&rows)[R])
{
    for (const Row<T>& row : rows)
    {
        // The defaults every fluid starts from are water's.
        EXPECT_EQ(fluidDescriptionDefaults().*row.member, row.values[FT_WATER]) << row.field << " of the defaults";
        for (int t = 0; t < N; ++t)
        {
            // t is both the index into the descriptions and the column of the row, so the fluid
            // type numbers must follow the column order.
            EXPECT_EQ(FluidDescriptions[t].*row.member, row.values[t]) << row.field << " of fluid " << t;
        }
    }
}

TEST(FluidDescriptions, EveryFieldOfEveryFluid)
{
    // Each table needs its own call; one left out here would go unchecked.
    expectRows(kColors);
    expectRows(kFloats);
    expectRows(kInts);
    expectRows(kBytes);
    expectRows(kFlags);
    for (int t = 0; t < N; ++t)
    {
        // Loaded by the progress module at start-up, not here.
        EXPECT_FALSE(FluidDescriptions[t].mColorTexture) << t;
        EXPECT_FALSE(FluidDescriptions[t].mMurkTexture) << t;
        EXPECT_FALSE(FluidDescriptions[t].mAlphaTexture) << t;
    }
}

} // namespace
