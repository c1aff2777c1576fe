/*
 * Parses short XML texts and checks the curve that Curve::loadFromXml makes of them. The root
 * chooses the kind: XnaContent gives a Hermite curve, Curve the kind its type attribute names, and
 * another root gives null. Faults among the keys cost less: a bad number counts as 0 and a refused
 * key is left out, while the curve itself is kept. fromXml frees the document before a test sees
 * the curve, so the curve must not point into it.
 */
#include "Math/BezierCurve.h"
#include "Math/HermiteCurve.h"
#include "Math/LinearCurve.h"
#include "Math/TweenedLinearCurve.h"
#include "Utilities/Logger.h"
#include "support/QuietLogs.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Kestovar;

namespace
{

// Parses text and builds the curve its root names; null when none.
std::unique_ptr<Curve> fromXml(const std::string& text)
{
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    // Text that does not parse gives a null document; a null root is then passed on, and
    // loadFromXml answers null for it.
    std::unique_ptr<Curve> curve(Curve::loadFromXml(doc ? xmlDocGetRootElement(doc) : nullptr));
    xmlFreeDoc(doc);
    return curve;
}

class CurveXmlTest : public KestovarTest::QuietLogs
{
};

TEST_F(CurveXmlTest, XnaContentFormGivesAHermiteCurve)
{
    // Keys is a flat list read five words at a time: position, value, two tangents and continuity.
    auto curve = fromXml(R"(<XnaContent><Asset Type="Framework:Curve">
        <PreLoop>Oscillate</PreLoop><PostLoop>CycleOffset</PostLoop>
        <Keys>0 1 0 0 Smooth 1 3 0 0 Step 2 6 0 0 Smooth</Keys></Asset></XnaContent>)");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getKindCode(), Curve::KIND_HERMITE);
    EXPECT_EQ(curve->getPreLoop(), CLT_Oscillate);
    EXPECT_EQ(curve->getPostLoop(), CLT_CycleOffset);
    ASSERT_EQ(curve->getKeyCount(), 3u);
    EXPECT_EQ(curve->getKeys()[1].continuity, CC_Step);
    EXPECT_EQ(curve->evaluate(1.5f), 3.0f);
    // One cycle on: shifted by 6 - 1; half a cycle back: run backwards.
    EXPECT_NEAR(curve->evaluate(2.5f), 7.0f, 1e-6f);
    // The range is 2 long, so -0.5 mirrors to 0.5, half way up the flat-ended ease from 1 to 3,
    // which is 2.
    EXPECT_NEAR(curve->evaluate(-0.5f), 2.0f, 1e-6f);
}

TEST_F(CurveXmlTest, XnaContentRefusals)
{
    struct Case
    {
        const char* what;
        const char* xml;
        // False expects null, and then keys is not looked at.
        bool curve;
        unsigned keys;
    };
    // A root or Asset type that names no curve gives null, while a missing Asset still gives an
    // empty curve. Bad keys do not undo good ones: eight words make one key with three left over,
    // and a second key at 0 after 1 is dropped.
    const Case cases[] = {
        {"no Type", "<XnaContent><Asset><Keys>0 1 0 0 Smooth</Keys></Asset></XnaContent>", false, 0},
        {"wrong Type", R"(<XnaContent><Asset Type="Framework:Texture"/></XnaContent>)", false, 0},
        {"no Asset", "<XnaContent><Other/></XnaContent>", true, 0},
        {"pieces not a multiple of five",
         R"(<XnaContent><Asset Type="Framework:Curve"><Keys>0 1 0 0 Smooth 1 2 0</Keys></Asset></XnaContent>)", true,
         1},
        {"keys out of order",
         R"(<XnaContent><Asset Type="Framework:Curve"><Keys>1 1 0 0 Smooth 0 2 0 0 Smooth</Keys></Asset></XnaContent>)",
         true, 1},
        {"other root", "<Sprite/>", false, 0},
        {"unknown Curve type", R"(<Curve type="spline"/>)", false, 0},
        {"Curve without type", "<Curve/>", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto curve = fromXml(c.xml);
        ASSERT_EQ(curve != nullptr, c.curve);
        if (curve)
        {
            EXPECT_EQ(curve->getKeyCount(), c.keys);
        }
    }
    EXPECT_EQ(Curve::loadFromXml(nullptr), nullptr);
}

// Numbers that are not finite or not whole texts are refused (logged) and
// count as 0, as a missing number does; a curve never holds a NaN.
TEST_F(CurveXmlTest, RefusedKeyNumbersCountAsZero)
{
    // One text per kind of curve, mixing nan, inf, trailing letters and handles with a bad number
    // or too many numbers.
    const char* const kinds[] = {
        R"(<Curve type="linear"><Keys><Key position="0" value="nan"/><Key position="1" value="2x"/></Keys></Curve>)",
        R"(<Curve type="tweenedlinear"><Keys><Key position="0" value="inf"/><Key position="1" value="2x"/></Keys>
           </Curve>)",
        R"(<Curve type="bezier"><Keys><Key position="0" value="nan" handle_left="nan 1"/>
           <Key position="1" value="2x" handle_right="1 2 3"/></Keys></Curve>)",
        R"(<XnaContent><Asset Type="Framework:Curve"><Keys>0 nan 0 0 Smooth 1 2x inf 0 Smooth</Keys></Asset>
           </XnaContent>)",
    };
    for (const char* xml : kinds)
    {
        SCOPED_TRACE(xml);
        auto curve = fromXml(xml);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->getKeyCount(), 2u);
        for (unsigned i = 0; i < 2; ++i)
        {
            const CurveKey& key = curve->getKeys()[i];
            EXPECT_EQ(key.value, 0.0f) << i;
            // A NaN value would spread into the slopes derived from it, so the tangents are
            // checked as well.
            for (float word : {key.position, key.tangentIn, key.tangentOut})
            {
                EXPECT_TRUE(std::isfinite(word)) << i;
            }
        }
        // Half way both keys enter the result, and a NaN in it would fail since NaN equals
        // nothing.
        EXPECT_EQ(curve->evaluate(0.5f), 0.0f);
    }
}

TEST_F(CurveXmlTest, LinearFormComputesTangentsAfterEveryKeysElement)
{
    // The type attribute is matched without regard to case, unlike the tween names below.
    auto curve = fromXml(R"(<Curve type="LINEAR"><PreLoop value="Cycle"/><PostLoop value="Linear"/>
        <Keys><Key position="0" value="0"/><Key position="2" value="4"/></Keys>
        <Keys><Key position="3" value="1"/><Key value="7"/></Keys></Curve>)");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getKindCode(), Curve::KIND_LINEAR);
    EXPECT_EQ(curve->getPreLoop(), CLT_Cycle);
    // The key without a position reads position 0 and is refused.
    ASSERT_EQ(curve->getKeyCount(), 3u);
    // The third key comes from the second Keys element. Its slope, (1 - 4) / (3 - 2) = -3, is
    // there only if tangents are computed again after that element; the Linear post loop then
    // gives 1 - 3 = -2 at 4.
    EXPECT_EQ(curve->getKeys()[2].tangentOut, -3.0f);
    EXPECT_NEAR(curve->evaluate(4.0f), -2.0f, 1e-6f);
    EXPECT_NEAR(curve->evaluate(1.0f), 2.0f, 1e-6f);
}

TEST_F(CurveXmlTest, BezierFormReadsHandles)
{
    auto curve = fromXml(R"(<Curve type="bezier"><Keys>
        <Key position="0" value="0" handle_left="-1 0" handle_right="0.5 10"/>
        <Key position="2" value="0" handle_left="1.5 10"/></Keys></Curve>)");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getKindCode(), Curve::KIND_BEZIER);
    const CurveKey& a = curve->getKeys()[0];
    const CurveKey& b = curve->getKeys()[1];
    EXPECT_EQ(a.leftHandleX(), -1.0f);
    EXPECT_EQ(a.rightHandleX(), 0.5f);
    EXPECT_EQ(a.rightHandleY(), 10.0f);
    EXPECT_EQ(b.leftHandleY(), 10.0f);
    EXPECT_EQ(b.rightHandleX(), 0.0f);
    EXPECT_NEAR(curve->evaluate(1.0f), 7.5f, 1e-5f);
}

TEST_F(CurveXmlTest, TweenedFormPicksEasingPerKey)
{
    auto curve = fromXml(R"(<Curve type="TweenedLinear"><Keys>
        <Key position="0" value="0"/>
        <Key position="1" value="10" tween="quadratic" tweenValue="0"/>
        <Key position="2" value="20" tween="quadratic" tweenValue="-0.5"/>
        <Key position="3" value="30" tween="quadratic" tweenValue="-1"/>
        <Key position="4" value="40" tween="cubic" tweenValue="7"/>
        <Key position="5" value="50" tween="Cubic" tweenValue="7"/>
        </Keys></Curve>)");
    ASSERT_NE(curve, nullptr);
    auto* tweened = dynamic_cast<TweenedLinearCurve*>(curve.get());
    ASSERT_NE(tweened, nullptr);
    // The sign of tweenValue picks the direction: -1 eases in and 7 eases out. 0 and -0.5 both end
    // up linear, as does "Cubic", because tween names are matched in exact case. A key without a
    // tween is linear too.
    const Tweens::EasingFunction expected[] = {&Tweens::linearTween,     &Tweens::linearTween,  &Tweens::linearTween,
                                               &Tweens::quadraticEaseIn, &Tweens::cubicEaseOut, &Tweens::linearTween};
    ASSERT_EQ(tweened->getEasingFunctions().size(), 6u);
    for (unsigned i = 0; i < 6; ++i)
    {
        EXPECT_EQ(tweened->getEasingFunctions()[i], expected[i]) << i;
    }
    EXPECT_NEAR(curve->evaluate(0.5f), 5.0f, 1e-5f);
    EXPECT_NEAR(curve->evaluate(3.5f), 32.5f, 1e-5f); // quadratic in, half way
    EXPECT_NEAR(curve->evaluate(4.0f), 40.0f, 1e-5f);
    // Linear tangents are derived as for the linear kind.
    EXPECT_EQ(tweened->getKeys()[0].tangentOut, 10.0f);
}

} // namespace
