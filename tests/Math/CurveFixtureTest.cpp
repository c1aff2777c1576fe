// The committed test curves: XML files and the collections packed from them
// by tools/curvepack, read through the file manager.
#include "Containers/MemberCallback.h"
#include "IO/FileManager.h"
#include "Math/CurveManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace Kestovar;

namespace
{

// Gives each test the fixture directory through the process-wide FileManager and wraps the
// manager's callback interface in plain return values. That works only while reads are answered
// before the requesting call returns, as both helpers look at the result at once.
class CurveFixtureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Error;
        mFiles.addBasePath(KESTOVAR_FIXTURES_DIR, 1);
        FileManager::getInstancePtr()->addFileHandler(5, &mFiles);
    }
    void TearDown() override
    {
        // The file manager was given the address of a member, so it must let go of it before the
        // fixture is destroyed.
        FileManager::getInstancePtr()->removeFileHandler(&mFiles);
        Logger::mMinimalSeverityToLog = mSaved;
    }

    SharedPtr<Curve> get(const std::string& name)
    {
        SharedPtr<Curve> c;
        // Passes the address of a local. An answer arriving after this function has returned would
        // be written to a variable that no longer exists.
        CurveManager::getManager()->getCurve(&c, name, SharedPtr<Callback>());
        return c;
    }

    bool loadCollection(const std::string& path)
    {
        // Cleared first, so that a callback that never runs counts as a failure and not as the
        // success of an earlier load.
        mLoaded = false;
        CurveManager::getManager()->loadCurveCollection(
            path, static_pointer_cast<Callback>(SharedPtr<MemberCallback<CurveFixtureTest>>(
                      new MemberCallback<CurveFixtureTest>(this, &CurveFixtureTest::onCollection))));
        return mLoaded;
    }
    void onCollection(void* data)
    {
        // The cast has to match the parameter type that loadCurveCollection passes, as the void
        // pointer gives the compiler nothing to check.
        mLoaded = static_cast<CurveManager::CurveCollectionLoadedCallbackParameters*>(data)->success;
    }

    FileManager::FH_StandardFileSystem mFiles;
    bool mLoaded = false;
    int mSaved = 0;
};

TEST_F(CurveFixtureTest, XmlCurvesEvaluateAsWritten)
{
    SharedPtr<Curve> ramp = get("/Curves/ramp_linear.xml");
    SharedPtr<Curve> wave = get("/Curves/wave_hermite.xml");
    SharedPtr<Curve> ease = get("/Curves/ease_tweened.xml");
    SharedPtr<Curve> arc = get("/Curves/arc_bezier.xml");
    // Fatal, since every line below dereferences one of the four.
    ASSERT_TRUE(ramp && wave && ease && arc);
    EXPECT_EQ(ramp->getKindCode(), Curve::KIND_LINEAR);
    EXPECT_NEAR(ramp->evaluate(2.25f), 2.5f, 1e-5f);
    EXPECT_EQ(wave->getKindCode(), Curve::KIND_HERMITE);
    EXPECT_EQ(wave->evaluate(0.75f), 2.0f);                         // the step key holds
    EXPECT_NEAR(wave->evaluate(3.0f), wave->evaluate(1.0f), 1e-5f); // oscillating back
    EXPECT_EQ(ease->getKindCode(), Curve::KIND_TWEENED_LINEAR);
    EXPECT_NEAR(ease->evaluate(1.0f), 3.0f, 1e-5f);        // quadratic in, half way
    EXPECT_NEAR(ease->evaluate(2.5f), 6.5f, 1e-5f);        // dual cubic, half way
    EXPECT_NEAR(ease->evaluate(4.0f), 3.0f + 3.0f, 1e-5f); // one cycle on, shifted by 4 - 1
    EXPECT_EQ(arc->getKindCode(), Curve::KIND_BEZIER);
    EXPECT_NEAR(arc->evaluate(1.0f), 6.0f, 1e-5f);
}

TEST_F(CurveFixtureTest, CollectionsMatchTheirSources)
{
    // Maps names inside the collections to the XML files they were packed from. Both are keys in
    // the same manager, so the two versions of a curve can be held side by side.
    const std::map<std::string, std::string> sources = {{"ramp", "/Curves/ramp_linear.xml"},
                                                        {"wave", "/Curves/wave_hermite.xml"},
                                                        {"ease", "/Curves/ease_tweened.xml"},
                                                        {"arc", "/Curves/arc_bezier.xml"}};
    struct Case
    {
        const char* path;
        std::vector<std::string> names;
        bool loops;      // loop types kept: compare outside the key range too
        float tolerance; // of values inside the key range
    };
    // The packed files are not asked for the arc: the compressed layouts have no room for Bezier
    // handles.
    const Case cases[] = {
        {"/Curves/all_v1.bin", {"ramp", "wave", "ease", "arc"}, true, 0.0f},
        {"/Curves/all_v2.bin", {"ramp", "wave", "ease", "arc"}, true, 0.0f},
        {"/Curves/packed_v2_16bit.bin", {"ramp", "wave", "ease"}, false, 0.002f},
        // Values only: Hermite tangents are gone, so the wave is not compared.
        {"/Curves/packed_v2_values8.bin", {"ramp", "ease"}, false, 0.08f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(loadCollection(c.path));
        for (const std::string& name : c.names)
        {
            SCOPED_TRACE(name);
            SharedPtr<Curve> packed = get(name);
            SharedPtr<Curve> source = get(sources.at(name));
            ASSERT_TRUE(packed && source);
            EXPECT_EQ(packed->getKindCode(), source->getKindCode());
            const float last = source->getLastTime();
            // Compressed bodies drop the loop types, so outside the key range packed and source
            // may rightly differ and the walk stays within 0 to last. Rounding in the repeated
            // 0.05 steps does no harm, because both curves get the same x.
            for (float x = c.loops ? -1.0f : 0.0f; x <= (c.loops ? 5.0f : last); x += 0.05f)
            {
                if (c.tolerance == 0.0f)
                {
                    // Unquantised files hold the same floats as the source, so even the results
                    // must be identical.
                    EXPECT_EQ(packed->evaluate(x), source->evaluate(x)) << x;
                }
                else
                {
                    EXPECT_NEAR(packed->evaluate(x), source->evaluate(x), c.tolerance) << x;
                }
            }
        }
        CurveManager::getManager()->unloadCurveCollection(c.path);
        // "ramp" is in every case's list. Its absence here shows that the next case will compare
        // curves from its own file and not leftovers.
        EXPECT_FALSE(CurveManager::getManager()->hasCurve("ramp"));
    }
}

} // namespace
