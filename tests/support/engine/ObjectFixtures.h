#pragma once

// What the object tests of both games share, with the game's object class as
// a parameter: a callback made from a lambda, a probe that records an
// object's init-finished answers, the test content (tests/fixtures and the
// shipped content folder) served through the file manager behind a memory
// handler, and a headless GL fixture for tests that load or draw sprites.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing
{

class LambdaCallback : public Kestovar::Callback
{
public:
    explicit LambdaCallback(std::function<void(void*)> f) : mLambda(std::move(f)) {}
    void invoke(void* data) override { mLambda(data); }

private:
    std::function<void(void*)> mLambda;
};

// Records every init-finished answer of an object of class `Object`.
template <class Object>
struct LoadProbe
{
    int calls = 0;
    bool success = false;
    std::string error;
    Object* object = nullptr;
    // Checked at the moment of the answer.
    std::function<void(Object&)> atAnswer;

    SharedPtr<Kestovar::Callback> callback()
    {
        return SharedPtr<Kestovar::Callback>(new LambdaCallback([this](void* data) {
            auto* finished = static_cast<typename Object::InitFinishedParameters*>(data);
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

// The bytes of a file below tests/fixtures; empty when it cannot be read.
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

// What a game's object tests load and must drop again at a test's end: the
// sprite atlases and the textures that outlive their objects.
struct ObjectContent
{
    std::vector<std::string> atlases;
    std::vector<std::string> textures;
};

// The test fixtures and the shipped content readable through the file
// manager, a memory handler ahead of them; the content's atlases and
// textures are dropped again at the end.
class ContentFiles
{
public:
    explicit ContentFiles(ObjectContent loaded) : mLoaded(std::move(loaded))
    {
        mFolders.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        mFolders.addBasePath(KESTOVAR_CONTENT_DIR, 1);
        Kestovar::FileManager::getInstancePtr()->addFileHandler(40, &mFolders);
    }
    ~ContentFiles()
    {
        Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
        for (const std::string& atlas : mLoaded.atlases)
        {
            textures->unloadTextureAtlas(atlas);
        }
        for (const std::string& texture : mLoaded.textures)
        {
            textures->clearTexture(texture);
        }
        Kestovar::FileManager::getInstancePtr()->removeFileHandler(&mFolders);
    }
    ContentFiles(const ContentFiles&) = delete;
    ContentFiles& operator=(const ContentFiles&) = delete;

    MemoryFileHandler mMemory{10};

private:
    ObjectContent mLoaded;
    Kestovar::FileManager::FH_StandardFileSystem mFolders;
};

// A headless context with a camera on the world rectangle (-16, -16) to
// (16, 16) for a 64 x 64 surface (2 pixels per world unit, y up), the
// content files and quiet logs, with a sprite batch and read-back helpers for
// the drawing tests. Objects made by the test are deleted before the context
// goes.
template <class Object>
class ObjectGLTest : public HeadlessGLTest
{
protected:
    explicit ObjectGLTest(ObjectContent loaded) : HeadlessGLTest(64, 64), mLoaded(std::move(loaded)) {}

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
        mContent.reset(new ContentFiles(mLoaded));
    }

    void TearDown() override
    {
        mObjects.clear();
        mContent.reset();
        Kestovar::Logger::mMinimalSeverityToLog = mSavedSeverity;
        HeadlessGLTest::TearDown();
    }

    // An object owned by the test.
    template <class T = Object>
    T* make(const Vector2& position = Vector2::Zero, float angle = 0.0f, const Vector2& scale = Vector2::One)
    {
        auto* object = new T(position, angle, scale);
        mObjects.emplace_back(object);
        return object;
    }

    // An object loaded from its objects file; it must answer once, with success.
    Object* loaded(const std::string& file, const PropertyList& level = PropertyList())
    {
        Object* object = make();
        LoadProbe<Object> probe;
        object->init(file, level, probe.callback());
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.success) << probe.error;
        return object;
    }

    // Clears, draws what `pass` queues and reads the frame back.
    template <class Pass>
    PixelImage frame(Pass pass)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        mBatch.start();
        pass(&mBatch);
        mBatch.flush();
        return readSurface();
    }

    // The pixel at a world point (2 pixels per unit, the origin in the middle).
    static Rgba at(const PixelImage& image, const Vector2& world)
    {
        return image.at(int(std::floor((world.x + 16.0f) * 2.0f)), int(std::floor((world.y + 16.0f) * 2.0f)));
    }

    // The pixels not left clear (0, 0, 0, 0).
    static int litPixels(const PixelImage& image)
    {
        return image.width() * image.height() - image.count(Rgba{0, 0, 0, 0});
    }

    MemoryFileHandler& memory() { return mContent->mMemory; }

    Kestovar::SpriteBatch mBatch;
    std::vector<std::unique_ptr<Object>> mObjects;
    std::unique_ptr<ContentFiles> mContent;
    int mSavedSeverity = 0;

private:
    ObjectContent mLoaded;
};

} // namespace Kestovar::Testing
