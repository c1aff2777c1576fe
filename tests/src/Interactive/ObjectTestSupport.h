#pragma once

// The main game's object tests: the shared object fixtures (a callback made
// from a lambda, a probe that records init-finished answers, the test content
// behind a memory handler, a headless GL fixture) for its InteractiveObject,
// with the atlases and textures its objects load.

#include "Interactive/InteractiveObject.h"

#include "support/engine/ObjectFixtures.h"
#include "support/engine/QuietLogs.h"

namespace ObjectTest
{

using namespace Ondrel;
using Kestovar::PropertyList;
using Kestovar::SharedPtr;
using Kestovar::Vector2;
using Kestovar::Testing::LambdaCallback;
using Kestovar::Testing::props;
using Kestovar::Testing::readFixture;

constexpr float PI = 3.14159265f;
constexpr float DEG = 0.017453292f; // one degree in radians
constexpr float DT = 1.0f / 60.0f;  // one frame

using LoadProbe = Kestovar::Testing::LoadProbe<InteractiveObject>;

// What the main game's objects load.
inline Kestovar::Testing::ObjectContent objectContent()
{
    return {{"/Sprites/object_main.imagelist", "/Sprites/object_back.imagelist", "/Sprites/platform.imagelist"},
            {"/Textures/pattern_wind_zone.png"}};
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

} // namespace ObjectTest
