#pragma once

// What the sibling object tests share: a callback made from a lambda, a
// probe that records load answers, the test content (tests/fixtures and the
// shipped content folder) behind a memory handler, a stand-in for the
// world's ray cast, and a headless GL fixture for tests that load or draw
// sprites.

#include "Interactive/InteractiveObject.h"
#include "Interactive/ObjectWorld.h"

#include "Containers/Callback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ZorritObjectTest
{

using namespace Zorrit;
using Kestovar::PropertyList;
using Kestovar::SharedPtr;
using Kestovar::Vector2;

constexpr float DEG = 0.017453292f; // one degree in radians
constexpr float DT = 1.0f / 60.0f;

class LambdaCallback : public Kestovar::Callback
{
public:
    explicit LambdaCallback(std::function<void(void*)> f) : mLambda(std::move(f)) {}
    void invoke(void* data) override { mLambda(data); }

private:
    std::function<void(void*)> mLambda;
};

// Records every load answer.
struct LoadProbe
{
    int calls = 0;
    bool success = false;
    std::string error;
    InteractiveObject* object = nullptr;
    // Checked at the moment of the answer.
    std::function<void(InteractiveObject&)> atAnswer;

    SharedPtr<Kestovar::Callback> callback()
    {
        return SharedPtr<Kestovar::Callback>(new LambdaCallback([this](void* data) {
            auto* finished = static_cast<InteractiveObject::InitFinishedParameters*>(data);
            ++calls;
            success = finished->mSuccess;
            error = finished->mError;
            object = finished->mObject;
            if (atAnswer)
            {
                atAnswer(*finished->mObject);
            }
        }));
    }
};

inline std::string readFixture(const std::string& relative)
{
    std::ifstream in(std::string(KESTOVAR_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Property list from "key", "value" pairs.
inline PropertyList props(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    PropertyList list;
    for (const auto& entry : entries)
    {
        list.setValueForKey(entry.first, std::string(entry.second));
    }
    return list;
}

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

// The test fixtures and the shipped content readable through the file
// manager, a memory handler ahead of them; textures and atlases of the test
// are dropped again at its end.
class ContentFiles
{
public:
    ContentFiles()
    {
        mFolders.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        mFolders.addBasePath(KESTOVAR_CONTENT_DIR, 1);
        Kestovar::FileManager::getInstancePtr()->addFileHandler(40, &mFolders);
    }
    ~ContentFiles()
    {
        Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
        for (const char* atlas : {"/Zorrit/Sprites/obj_back.imagelist", "/Zorrit/Sprites/obj_mid.imagelist",
                                  "/Zorrit/Sprites/obj_front.imagelist"})
        {
            textures->unloadTextureAtlas(atlas);
        }
        textures->clearTexture("/Zorrit/Textures/pattern_wind_zone.png");
        Kestovar::FileManager::getInstancePtr()->removeFileHandler(&mFolders);
    }

    Kestovar::Testing::MemoryFileHandler mMemory{10};

private:
    Kestovar::FileManager::FH_StandardFileSystem mFolders;
};

// A headless context with a camera on the world rectangle (-16, -16) to
// (16, 16) for a 64 x 64 surface (2 pixels per world unit, y up), and the
// content files.
class ObjectGLTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    ObjectGLTest() : HeadlessGLTest(64, 64) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mSavedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
        Kestovar::GraphicsGL::resetState();
        Kestovar::ScreenCoord::setScreen(Vector2(64.0f, 64.0f), Vector2(0.0f, 0.0f));
        Kestovar::SpriteBatch::setCameraProjectionMatrix(Vector2::Zero, Vector2(32.0f, 32.0f));
        // The projection sees depths 0.1 to 1, so drawings sit just inside.
        glTranslatef(0.0f, 0.0f, -0.11f);
        Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        mContent.reset(new ContentFiles());
    }

    void TearDown() override
    {
        mObjects.clear();
        mContent.reset();
        Kestovar::Logger::mMinimalSeverityToLog = mSavedSeverity;
        HeadlessGLTest::TearDown();
    }

    // An object owned by the test (deleted before the context goes).
    template <class T = InteractiveObject>
    T* make(const Vector2& position = Vector2::Zero, float angle = 0.0f, const Vector2& scale = Vector2::One)
    {
        auto* object = new T(position, angle, scale);
        mObjects.emplace_back(object);
        return object;
    }

    Kestovar::Testing::MemoryFileHandler& memory() { return mContent->mMemory; }

    std::vector<std::unique_ptr<InteractiveObject>> mObjects;
    std::unique_ptr<ContentFiles> mContent;
    int mSavedSeverity = 0;
};

} // namespace ZorritObjectTest
