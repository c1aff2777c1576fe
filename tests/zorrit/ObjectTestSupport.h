#pragma once

// The sibling object tests: the shared object fixtures (a callback made from
// a lambda, a probe that records load answers, the test content behind a
// memory handler, a headless GL fixture) for the sibling's InteractiveObject,
// with the atlases and textures its objects load, and a stand-in for the
// world's ray cast.

#include "Interactive/InteractiveObject.h"
#include "Interactive/ObjectWorld.h"

#include "Utilities/Logger.h"
#include "support/engine/ObjectFixtures.h"

#include <vector>

namespace ZorritObjectTest
{

using namespace Zorrit;
using Kestovar::PropertyList;
using Kestovar::SharedPtr;
using Kestovar::Vector2;
using Kestovar::Testing::LambdaCallback;
using Kestovar::Testing::props;
using Kestovar::Testing::readFixture;

constexpr float DEG = 0.017453292f; // one degree in radians
constexpr float DT = 1.0f / 60.0f;

using LoadProbe = Kestovar::Testing::LoadProbe<InteractiveObject>;

// A world whose terrain stops every ray `mTerrainDistance` from its start
// (none when negative), and whose objects in `mObjects` each stop a ray
// `mObjectDistance` from its start unless the filter skips them.
class RayWorld : public ObjectWorld
{
public:
    bool raycast(const Vector2& start, const Vector2& end, float minimumDistance,
                 const SharedPtr<Kestovar::Callback>& filter, const std::vector<int>& ignoredMaterials,
                 RaycastResults& results) override
    {
        ++mCalls;
        mMinimumDistances.push_back(minimumDistance);
        mIgnoredMaterials = ignoredMaterials;
        float best = (end - start).length();
        bool hit = false;
        if (mTerrainDistance >= 0.0f && mTerrainDistance < best)
        {
            best = mTerrainDistance;
            hit = true;
        }
        for (InteractiveObject* object : mObjects)
        {
            RaycastFilterParameters parameters;
            parameters.mObject = object;
            filter->invoke(&parameters);
            if (!parameters.mSkip && mObjectDistance < best)
            {
                best = mObjectDistance;
                hit = true;
                results.mObject = object;
            }
        }
        results.mDistance = best;
        return hit;
    }

    float mTerrainDistance = -1.0f;
    float mObjectDistance = 4.0f;
    std::vector<InteractiveObject*> mObjects;
    int mCalls = 0;
    std::vector<float> mMinimumDistances;
    std::vector<int> mIgnoredMaterials;
};

// What the sibling's objects load.
inline Kestovar::Testing::ObjectContent objectContent()
{
    return {{"/Zorrit/Sprites/obj_back.imagelist", "/Zorrit/Sprites/obj_mid.imagelist",
             "/Zorrit/Sprites/obj_front.imagelist"},
            // The rays' beams: a texture kept past its test's context would
            // draw nothing in the next test's.
            {"/Zorrit/Textures/pattern_wind_zone.png", "/Zorrit/Textures/part_heat_texture.png",
             "/Zorrit/Textures/part_freeze_texture.png"}};
}

class ContentFiles : public Kestovar::Testing::ContentFiles
{
public:
    ContentFiles() : Kestovar::Testing::ContentFiles(objectContent()) {}
};

class ObjectGLTest : public Kestovar::Testing::ObjectGLTest<InteractiveObject>
{
protected:
    ObjectGLTest() : Kestovar::Testing::ObjectGLTest<InteractiveObject>(objectContent()) {}
};

} // namespace ZorritObjectTest
