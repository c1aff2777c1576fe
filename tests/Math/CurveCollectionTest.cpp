/*
 * Checks that curve collections survive being written to bytes and read back, and that damaged
 * bytes are refused. One test sends the sample curves through both format versions and seven V2
 * flag combinations, with an error bound worked out for each; another compares predicted with
 * written sizes. Files built byte by byte pin down the layout and the dequantising arithmetic
 * independently of the writer. The rest feed the reader cut, extended and inconsistent files, and
 * the writer curves that its layouts cannot hold.
 */
#include "Math/BezierCurve.h"
#include "Math/CurveCollectionFile.h"
#include "Math/HermiteCurve.h"
#include "Math/LinearCurve.h"
#include "Math/TweenedLinearCurve.h"
#include "Utilities/Logger.h"
#include "support/engine/QuietLogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Kestovar;
using Named = CurveCollectionFile::NamedCurve;

namespace
{

// Little-endian bytes for hand-made files.
struct Bytes
{
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 0xec55 is appended as 0x55, then 0xec. u32 relies on the same order for its
    // two halves.
    Bytes& u16(uint16_t v) { return u8(v & 0xff).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    // Copies the bit pattern, so the reader gets exactly this float; a plain cast would convert
    // the number instead.
    Bytes& f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    // The length in front counts the closing nul: "a" becomes the word 2, then 'a', then 0.
    Bytes& name(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size() + 1));
        b.insert(b.end(), s.begin(), s.end());
        return u8(0);
    }
};

// Needs four bytes from offset on. The top byte is widened before its shift, because a byte
// promotes to signed int and 0xc0 << 24 does not fit in one.
uint32_t wordAt(const std::vector<uint8_t>& b, size_t offset)
{
    return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) | (uint32_t(b[offset + 3]) << 24);
}

class CurveCollectionTest : public Kestovar::Testing::QuietLogs
{
protected:
    // A linear, a Hermite (with a step) and a tweened curve, and an empty one;
    // values and tangents both negative and positive.
    static std::vector<Named> sampleCurves()
    {
        auto* linear = new LinearCurve();
        linear->addCurveKey(CurveKey(0.0f, -4.0f));
        linear->addCurveKey(CurveKey(0.5f, 6.0f));
        linear->addCurveKey(CurveKey(2.0f, 1.5f));
        linear->computeTangents();
        linear->setPreLoop(CLT_Oscillate);
        linear->setPostLoop(CLT_CycleOffset);

        auto* hermite = new HermiteCurve();
        hermite->addCurveKey(CurveKey(0.25f, 2.0f, -1.0f, 3.0f));
        // The one sample key given a continuity of its own, so the continuity comparison has
        // something to find.
        hermite->addCurveKey(CurveKey(1.0f, -3.0f, 0.5f, 0.5f, CC_Step));
        hermite->addCurveKey(CurveKey(1.75f, 0.0f, 2.0f, -2.0f));
        hermite->setPostLoop(CLT_Linear);

        auto* tweened = new TweenedLinearCurve();
        tweened->addTweenedKey(CurveKey(0.0f, 0.0f), &Tweens::cubicEaseIn);
        tweened->addTweenedKey(CurveKey(1.0f, 5.0f), &Tweens::quinticEaseOutIn);
        tweened->addTweenedKey(CurveKey(2.0f, -1.0f), &Tweens::linearTween);
        tweened->computeTangents();

        // Tests rely on this order: index 0 must have plain linear sizes and index 2 is cast to
        // TweenedLinearCurve. A new sample curve belongs at the end.
        return {{"linear", SharedPtr<Curve>(linear)},
                {"hermite", SharedPtr<Curve>(hermite)},
                {"tweened", SharedPtr<Curve>(tweened)},
                {"empty", SharedPtr<Curve>(new LinearCurve())}};
    }
};

TEST_F(CurveCollectionTest, WriteThenReadKeepsEveryCurve)
{
    const std::vector<Named> curves = sampleCurves();
    // Half a quantisation step of a range, with room for float rounding.
    auto half = [](float lo, float hi, float levels) { return (hi - lo) / levels / 2 * 1.01f + 1e-5f; };
    // Both ranges start at 0 and so contain it. The sample values run from -4 to 6, so 8-bit
    // values only may be off by 10 / 255 / 2 * 1.01 + 0.00001, about 0.0198. Full keys quantise
    // values and tangents over one shared range, hence the wider lo and hi.
    float lo = 0, hi = 0, valueLo = 0, valueHi = 0;
    for (const Named& n : curves)
    {
        for (const CurveKey& k : n.curve->getKeys())
        {
            lo = std::min({lo, k.value, k.tangentIn, k.tangentOut});
            hi = std::max({hi, k.value, k.tangentIn, k.tangentOut});
            valueLo = std::min(valueLo, k.value);
            valueHi = std::max(valueHi, k.value);
        }
    }
    struct Case
    {
        const char* what;
        bool v1;
        uint32_t flags;
        float positionStep; // allowed error of positions; 0 = exact
        float valueStep;    // allowed error of values and tangents
        bool tangents;      // tangents and continuity kept
    };
    // Bit 1 asks for 8-bit, bit 2 for 16-bit and bit 4 for values only; 5 and 6 combine them. With
    // flags 3 the bound is the 8-bit one, which is looser than what 16-bit would have to meet.
    const Case cases[] = {
        {"V1", true, 0, 0.0f, 0.0f, true},
        {"V2 full", false, 0, 0.0f, 0.0f, true},
        {"V2 8-bit", false, 1, half(0, 2, 255), half(lo, hi, 255), true},
        {"V2 16-bit", false, 2, half(0, 2, 65535), half(lo, hi, 65535), true},
        {"V2 8-bit over 16-bit", false, 3, half(0, 2, 255), half(lo, hi, 255), true},
        {"V2 values only", false, 4, 0.0f, 0.0f, false},
        {"V2 values only 8-bit", false, 5, half(0, 2, 255), half(valueLo, valueHi, 255), false},
        {"V2 values only 16-bit", false, 6, half(0, 2, 65535), half(valueLo, valueHi, 65535), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(c.v1 ? CurveCollectionFile::writeV1(curves, bytes)
                         : CurveCollectionFile::writeV2(curves, c.flags, bytes));
        EXPECT_EQ(wordAt(bytes, 0), c.v1 ? 0xc081ec54u : 0xc081ec55u);
        // V1 puts the curve count straight after the magic. V2 has one more word in between, which
        // moves the count to byte 8 and the flags to byte 12.
        EXPECT_EQ(wordAt(bytes, c.v1 ? 4 : 8), curves.size());
        if (!c.v1)
        {
            EXPECT_EQ(wordAt(bytes, 12), c.flags);
        }

        std::vector<Named> read;
        ASSERT_TRUE(CurveCollectionFile::read("mem", bytes.data(), bytes.size(), read));
        ASSERT_EQ(read.size(), curves.size());
        // Flags 4 alone count as compressed too: the floats stay exact, but the body is still the
        // short one without loop types.
        const bool compressed = c.flags != 0;
        for (size_t i = 0; i < curves.size(); ++i)
        {
            const Curve& a = *curves[i].curve;
            const Curve& b = *read[i].curve;
            SCOPED_TRACE(curves[i].name);
            EXPECT_EQ(read[i].name, curves[i].name);
            EXPECT_EQ(b.getKindCode(), a.getKindCode());
            // Fatal, because the loop below indexes the keys of both curves with the count of the
            // first. A failure ends the whole test, so later cases do not run.
            ASSERT_EQ(b.getKeyCount(), a.getKeyCount());
            // Compressed bodies keep no loop types or ranges.
            EXPECT_EQ(b.getPreLoop(), compressed ? 0 : a.getPreLoop());
            EXPECT_EQ(b.getPostLoop(), compressed ? 0 : a.getPostLoop());
            EXPECT_EQ(b.getTimeRange(), compressed ? 0.0f : a.getTimeRange());
            for (uint32_t k = 0; k < a.getKeyCount(); ++k)
            {
                const CurveKey& x = a.getKeys()[k];
                const CurveKey& y = b.getKeys()[k];
                // A step of 0 turns this into a test for equality, which is what the unquantised
                // layouts must pass.
                EXPECT_NEAR(y.position, x.position, c.positionStep) << k;
                EXPECT_NEAR(y.value, x.value, c.valueStep) << k;
                if (c.tangents)
                {
                    EXPECT_NEAR(y.tangentIn, x.tangentIn, c.valueStep) << k;
                    EXPECT_NEAR(y.tangentOut, x.tangentOut, c.valueStep) << k;
                    EXPECT_EQ(y.continuity, x.continuity) << k;
                }
                else
                {
                    EXPECT_EQ(y.tangentIn, 0.0f);
                    EXPECT_EQ(y.continuity, 0);
                }
            }
        }
        // Tweened curves keep their easing functions in every layout.
        const auto& tweened = dynamic_cast<const TweenedLinearCurve&>(*read[2].curve);
        ASSERT_EQ(tweened.getEasingFunctions().size(), 3u);
        // Compares function addresses, so the reader has to hand back the very functions of Tweens
        // and not wrappers around them.
        EXPECT_EQ(tweened.getEasingFunctions()[0], &Tweens::cubicEaseIn);
        EXPECT_EQ(tweened.getEasingFunctions()[1], &Tweens::quinticEaseOutIn);
        ASSERT_EQ(tweened.getDurations().size(), 3u);
        // The bound is loose because in the 8-bit layouts the key positions and values around 0.5
        // are both slightly off.
        EXPECT_NEAR(read[2].curve->evaluate(0.5f), curves[2].curve->evaluate(0.5f), 0.1f);
    }
}

TEST_F(CurveCollectionTest, WriteSizeMatchesWhatIsWritten)
{
    const std::vector<Named> curves = sampleCurves();
    for (const Named& n : curves)
    {
        for (uint32_t flags : {0u, 1u, 2u, 4u, 5u, 6u})
        {
            std::vector<uint8_t> out;
            // The ranges passed here do not fit the keys, which reach -4 and 6. Only byte counts
            // matter in this test, and getWriteSize takes no ranges at all.
            const uint32_t written = n.curve->writeToBuffer(out, flags, {0, 1}, {0, 1});
            EXPECT_EQ(written, out.size()) << n.name << " " << flags;
            EXPECT_EQ(written, n.curve->getWriteSize(flags)) << n.name << " " << flags;
        }
    }
    const uint32_t k = curves[0].curve->getKeyCount();
    // The 20 fixed bytes are the key count, two words and two floats; each key takes 24. With
    // three keys that is 92.
    EXPECT_EQ(curves[0].curve->getWriteSize(0), 24 * k + 20);
    // One byte each for position, value, both tangents and continuity: 19 bytes for three keys.
    // The 16-bit form doubles the first four but keeps continuity at one byte, giving 9 per key.
    EXPECT_EQ(curves[0].curve->getWriteSize(1), 5 * k + 4);
    EXPECT_EQ(curves[0].curve->getWriteSize(2), 9 * k + 4);
    EXPECT_EQ(curves[0].curve->getWriteSize(5), 2 * k + 4);
    EXPECT_EQ(curves[0].curve->getWriteSize(6), 4 * k + 4);
    EXPECT_EQ(curves[0].curve->getWriteSize(4), 8 * k + 4);
    // Bit 8 alone selects no layout, and a size of 0 says so, since even a curve without keys
    // needs its four-byte count.
    EXPECT_EQ(curves[0].curve->getWriteSize(8), 0u);
    // Tweened: durations with their count, and one type byte per key.
    EXPECT_EQ(curves[2].curve->getWriteSize(0), 24 * 3 + 20 + 8 * 3 + 4 + 3u);
    // 13 bytes leave no room for durations. The round trip above still expects three of them, so
    // the reader must fill them in itself.
    EXPECT_EQ(curves[2].curve->getWriteSize(5), 2 * 3 + 4 + 3u);
}

TEST_F(CurveCollectionTest, QuantisedKeysDecodeWithTheirRecords)
{
    // Values only, 8-bit: the position record has id 3, the value records are
    // chosen per curve by selector - 1; an id missing from the table is {0, 0}.
    Bytes f;
    f.u32(0xc081ec55).u32(0).u32(3).u32(5);
    // Three records of id, minimum and maximum: id 3 is 0 to 10 for positions, id 0 is -1 to 1 and
    // id 1 is 100 to 200 for values. There is no id 2.
    f.u32(3).u8(3).f32(0.0f).f32(10.0f).u8(0).f32(-1.0f).f32(1.0f).u8(1).f32(100.0f).f32(200.0f);
    // Selector 1 picks record 0. Key one has position byte 255, giving 10, and value byte 0,
    // giving -1; key two has 128 / 255 * 10, about 5.02, and 255, giving 1.
    f.name("a").u8(Curve::KIND_LINEAR).u8(1).u32(2).u8(255).u8(0).u8(128).u8(255);
    f.name("b").u8(Curve::KIND_LINEAR).u8(2).u32(1).u8(0).u8(255);
    // Selector 3 asks for the absent id 2. With {0, 0} as its range the value byte 200 decodes to
    // 0, and the file is still accepted.
    f.name("c").u8(Curve::KIND_LINEAR).u8(3).u32(1).u8(0).u8(200);
    std::vector<Named> read;
    ASSERT_TRUE(CurveCollectionFile::readV2("mem", f.b.data(), f.b.size(), read));
    ASSERT_EQ(read.size(), 3u);
    const auto& a = read[0].curve->getKeys();
    // The later position comes first in the file and stays first: the reader keeps the stored
    // order and does not sort.
    EXPECT_NEAR(a[0].position, 10.0f, 1e-5f);
    EXPECT_EQ(a[0].value, -1.0f);
    EXPECT_NEAR(a[1].position, 5.02f, 0.005f);
    EXPECT_NEAR(a[1].value, 1.0f, 1e-5f);
    EXPECT_NEAR(read[1].curve->getKeys()[0].value, 200.0f, 1e-3f);
    EXPECT_EQ(read[2].curve->getKeys()[0].value, 0.0f);

    // Full keys, 16-bit: ranges in the header, value min/max then position min/max.
    Bytes g;
    g.u32(0xc081ec55).u32(0).u32(1).u32(2).f32(-2.0f).f32(2.0f).f32(0.0f).f32(4.0f);
    // Position 65535 decodes to 4 and value 0 to -2. Tangents use the value range: 32768 gives -2
    // + 4 * 32768 / 65535, just above 0, and 65535 gives 2. The last byte is continuity.
    g.name("h").u8(Curve::KIND_HERMITE).u8(0).u32(1).u16(65535).u16(0).u16(32768).u16(65535).u8(0xff);
    read.clear();
    ASSERT_TRUE(CurveCollectionFile::readV2("mem", g.b.data(), g.b.size(), read));
    const CurveKey& h = read[0].curve->getKeys()[0];
    EXPECT_NEAR(h.position, 4.0f, 1e-3f);
    EXPECT_EQ(h.value, -2.0f);
    EXPECT_NEAR(h.tangentIn, 0.0f, 1e-3f);
    EXPECT_NEAR(h.tangentOut, 2.0f, 1e-3f);
    // Continuity is a signed byte, so 0xff comes back as -1 and not 255.
    EXPECT_EQ(h.continuity, -1);
}

TEST_F(CurveCollectionTest, BadFilesAreRefusedAndLeaveNothing)
{
    std::vector<uint8_t> v1;
    std::vector<uint8_t> v2;
    std::vector<uint8_t> v2packed;
    ASSERT_TRUE(CurveCollectionFile::writeV1(sampleCurves(), v1));
    ASSERT_TRUE(CurveCollectionFile::writeV2(sampleCurves(), 0, v2));
    ASSERT_TRUE(CurveCollectionFile::writeV2(sampleCurves(), 5, v2packed));

    // The output starts with one entry, so a refusal has to leave the caller's list as it was,
    // neither cleared nor partly extended.
    auto refused = [](const std::vector<uint8_t>& bytes) {
        std::vector<Named> out{{"kept", SharedPtr<Curve>()}};
        const bool ok = CurveCollectionFile::read("bad", bytes.data(), bytes.size(), out);
        return !ok && out.size() == 1 && out[0].name == "kept";
    };

    // Every cut-short file and every file with a byte too many.
    for (const std::vector<uint8_t>* file : {&v1, &v2, &v2packed})
    {
        // Stops one short of the full size, since the whole file is valid. The cuts fall inside
        // every field, so each read in the parser needs its own bounds check.
        for (size_t n = 0; n < file->size(); ++n)
        {
            EXPECT_TRUE(refused(std::vector<uint8_t>(file->begin(), file->begin() + n))) << n;
        }
        std::vector<uint8_t> longer = *file;
        longer.push_back(0);
        EXPECT_TRUE(refused(longer));
    }

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // The huge counts must be refused before memory is set aside for them: 0x10000000 keys of 24
    // bytes would be 6 GiB. Selectors run from 1 to 3, because 0 would mean id -1 and 4 would mean
    // id 3, the position record. The tweened case is well formed up to its duration count, which
    // is 0 for one key.
    const Case cases[] = {
        {"unknown magic", Bytes().u32(0xc081ec56).u32(0)},
        {"name longer than the file", Bytes().u32(0xc081ec54).u32(1).u32(0xfffffff0)},
        {"key count beyond the file", Bytes().u32(0xc081ec54).u32(1).name("x").u32(2).u32(0x10000000)},
        {"V1 kind code 9", Bytes().u32(0xc081ec54).u32(1).name("x").u32(9).u32(0).u32(0).u32(0).f32(0).f32(0)},
        {"V2 kind code 4",
         Bytes().u32(0xc081ec55).u32(0).u32(1).u32(0).name("x").u8(4).u8(0).u32(0).u32(0).u32(0).f32(0).f32(0)},
        {"V2 flags with no layout", Bytes().u32(0xc081ec55).u32(0).u32(0).u32(8)},
        {"selector 0", Bytes().u32(0xc081ec55).u32(0).u32(1).u32(5).u32(0).name("x").u8(2).u8(0).u32(0)},
        {"selector 4", Bytes().u32(0xc081ec55).u32(0).u32(1).u32(5).u32(0).name("x").u8(2).u8(4).u32(0)},
        {"two records of one id",
         Bytes().u32(0xc081ec55).u32(0).u32(0).u32(5).u32(2).u8(3).f32(0).f32(1).u8(3).f32(0).f32(2)},
        {"record table beyond the file", Bytes().u32(0xc081ec55).u32(0).u32(0).u32(4).u32(0x20000000)},
        {"tweened durations not one per key", Bytes()
                                                  .u32(0xc081ec55)
                                                  .u32(0)
                                                  .u32(1)
                                                  .u32(0)
                                                  .name("t")
                                                  .u8(3)
                                                  .u8(0)
                                                  .u32(1)
                                                  .f32(0)
                                                  .f32(1)
                                                  .f32(0)
                                                  .f32(0)
                                                  .u32(0)
                                                  .u32(0)
                                                  .u32(0)
                                                  .u32(0)
                                                  .f32(0)
                                                  .f32(0)
                                                  .u32(0)
                                                  .u8(0)},
        {"more curves announced than present",
         Bytes().u32(0xc081ec54).u32(2).name("x").u32(2).u32(0).u32(0).u32(0).f32(0).f32(0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(refused(c.bytes.b)) << c.what;
    }
    std::vector<Named> none;
    EXPECT_FALSE(CurveCollectionFile::read("null", nullptr, 0, none));
}

TEST_F(CurveCollectionTest, NamesStopAtTheirNulAndEmptyCollectionsRead)
{
    Bytes f;
    f.u32(0xc081ec54).u32(1).u32(8);
    // The explicit length 8 keeps the inner nul and all that follows. The reader must step over
    // all eight bytes to find the kind code, though the name ends after "ab".
    for (char ch : std::string("ab\0cdefg", 8))
    {
        f.u8(static_cast<uint8_t>(ch));
    }
    f.u32(Curve::KIND_HERMITE).u32(0).u32(0).u32(0).f32(0).f32(0);
    std::vector<Named> read;
    ASSERT_TRUE(CurveCollectionFile::read("mem", f.b.data(), f.b.size(), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "ab");
    EXPECT_EQ(read[0].curve->getKeyCount(), 0u);
    EXPECT_EQ(read[0].curve->evaluate(3.0f), 0.0f);

    // Without keys there is nothing to take a range from, yet the quantised headers must still be
    // written in a form that reads back.
    for (uint32_t flags : {0u, 1u, 5u})
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(CurveCollectionFile::writeV2({}, flags, bytes));
        read.clear();
        EXPECT_TRUE(CurveCollectionFile::read("mem", bytes.data(), bytes.size(), read)) << flags;
        EXPECT_TRUE(read.empty());
    }
}

TEST_F(CurveCollectionTest, WriterRefusesWhatCannotBeReadBack)
{
    auto* bezier = new BezierCurve();
    CurveKey k(0.0f, 1.0f);
    // The fourth argument is the one checked below as rightHandleY.
    k.setHandles(-1.0f, 1.0f, 1.0f, 2.0f);
    bezier->addCurveKey(k);
    bezier->addCurveKey(CurveKey(1.0f, 3.0f));
    const std::vector<Named> curves{{"b", SharedPtr<Curve>(bezier)}};
    std::vector<uint8_t> out;
    // A quantised key has room for position, value, tangents and continuity only. Bezier handles
    // would be lost, so the writer refuses instead of dropping them.
    EXPECT_FALSE(CurveCollectionFile::writeV2(curves, 1, out));
    EXPECT_FALSE(CurveCollectionFile::writeV2(curves, 5, out));
    EXPECT_FALSE(CurveCollectionFile::writeV2({{"null", SharedPtr<Curve>()}}, 0, out));
    // None of the three refusals may leave a partial header or body behind in the buffer.
    EXPECT_TRUE(out.empty());

    // Bezier handles survive the full layouts of both versions.
    for (bool v1 : {true, false})
    {
        out.clear();
        ASSERT_TRUE(v1 ? CurveCollectionFile::writeV1(curves, out) : CurveCollectionFile::writeV2(curves, 0, out));
        std::vector<Named> read;
        ASSERT_TRUE(CurveCollectionFile::read("mem", out.data(), out.size(), read));
        EXPECT_EQ(read[0].curve->getKindCode(), Curve::KIND_BEZIER);
        EXPECT_EQ(read[0].curve->getKeys()[0].rightHandleY(), 2.0f);
        // Equality is fair here, because the full layouts store the floats and handles
        // unquantised.
        EXPECT_EQ(read[0].curve->evaluate(0.5f), bezier->evaluate(0.5f));
    }
}

} // namespace
