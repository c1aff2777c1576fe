// Loading an object from its definition file: the load ends exactly once
// whether the files answer at once or later, with an error for every file
// that cannot be used, and never touches an object deleted while loading.

#include "ObjectTestSupport.h"

#include "World/World.h"
#include "support/game/LevelFolder.h"

#include "Graphics/Sprite.h"

#include <cmath>
#include <memory>

namespace
{

using namespace ObjectTest;

// Records the hooks a kind gets while loading.
class HookedObject : public InteractiveObject
{
public:
    void _initFromXML(xmlDocPtr, xmlNodePtr root) override
    {
        events.push_back("fromXML:" + std::string(reinterpret_cast<const char*>(root->name)));
        dampingAtFromXML = mVelocityDamping;
    }
    void _spriteHasLoaded(Kestovar::Sprite*) override { events.push_back("sprite"); }
    void _initFinished() override { events.push_back("finished"); }

    std::vector<std::string> events;
    float dampingAtFromXML = 0.0f;
};

class ObjectLoadingTest : public ObjectGLTest
{
protected:
    // Copies a fixture into the memory handler under its content path.
    void inMemory(const std::string& contentPath) { memory().setFile(contentPath, readFixture(contentPath.substr(1))); }

    // Answers held requests one by one (the requests they lead to are held
    // in turn) until none is left.
    void answerOneByOne()
    {
        while (memory().pendingCount() > 0)
        {
            memory().answerNext();
        }
    }
};

TEST_F(ObjectLoadingTest, SynchronousLoadFinishesOnceWithLevelPropertiesOverTheDefaults)
{
    auto* object = new HookedObject();
    mObjects.emplace_back(object);
    object->setLocalPosition(Vector2(3, 1));
    LoadProbe probe;
    probe.atAnswer = [](InteractiveObject& o) {
        // Everything is in place when the callback comes.
        EXPECT_FLOAT_EQ(o.mVelocityDamping, 0.25f);
        EXPECT_TRUE(o.mDraggable);
        ASSERT_EQ(o.mSprites.size(), 1u);
        ASSERT_EQ(o.mBackgroundSprites.size(), 1u);
        EXPECT_TRUE(o.mSprites[0].mLoaded);
        EXPECT_TRUE(o.mBackgroundSprites[0].mLoaded);
    };
    object->init("/Objects/box.hs", props({{"VelDamping", "0.25"}, {"Draggable", "1"}}), probe.callback());

    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.success) << probe.error;
    EXPECT_EQ(probe.object, object);
    EXPECT_EQ(object->mLoadState, InteractiveObject::LOAD_FINISHED);
    // The hooks: the document while the file's defaults (0.5) stand, one call
    // per sprite, then the kind's set-up, before the callback.
    EXPECT_EQ(object->events, (std::vector<std::string>{"sprite", "sprite", "fromXML:InteractiveObject", "finished"}));
    EXPECT_FLOAT_EQ(object->dampingAtFromXML, 0.5f);
    // Sizes are world units: the background sprite is 6 x 6, the main 4 x 4.
    EXPECT_EQ(object->getSpriteWorldSizeAt(0), Vector2(6, 6));
    EXPECT_EQ(object->getSpriteWorldSizeAt(1), Vector2(4, 4));
    EXPECT_EQ(object->getSpriteWorldSizeAt(2), Vector2::Zero);
    // The square of the file, placed at the object.
    ASSERT_EQ(object->mWorldShapes.size(), 1u);
    EXPECT_EQ(object->mWorldShapes[0][0], Vector2(1, -1));
    EXPECT_EQ(object->mBounds.mMin, Vector2(1, -1));
    EXPECT_EQ(object->mBounds.mMax, Vector2(5, 3));
    EXPECT_EQ(object->mProperties["VelDamping"].asString(), "0.25");
}

TEST_F(ObjectLoadingTest, AsynchronousLoadFinishesOnceAfterTheLastAnswer)
{
    for (const char* path : {"/Objects/box.hs", "/Sprites/object_main.sprite", "/Sprites/object_back.sprite"})
    {
        inMemory(path);
    }
    memory().setDeferred(true);
    auto* object = new HookedObject();
    mObjects.emplace_back(object);
    LoadProbe probe;
    probe.atAnswer = [](InteractiveObject& o) {
        // Only once both sprites have answered.
        EXPECT_FLOAT_EQ(o.mVelocityDamping, 0.25f);
        EXPECT_TRUE(o.mSprites[0].mLoaded && o.mBackgroundSprites[0].mLoaded);
    };
    object->init("/Objects/box.hs", props({{"VelDamping", "0.25"}}), probe.callback());
    EXPECT_EQ(probe.calls, 0);
    memory().answerNext(); // the definition file: the sprites are asked for now
    EXPECT_EQ(probe.calls, 0);
    EXPECT_TRUE(object->isLoadPending());
    EXPECT_FLOAT_EQ(object->mVelocityDamping, 0.25f);

    answerOneByOne();

    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.success) << probe.error;
    EXPECT_EQ(object->events, (std::vector<std::string>{"fromXML:InteractiveObject", "sprite", "sprite", "finished"}));
    EXPECT_EQ(object->getSpriteWorldSizeAt(1), Vector2(4, 4));
}

TEST_F(ObjectLoadingTest, AFileThatCannotBeUsedFinishesOnceWithAnError)
{
    memory().setFile("/Objects/junk.hs", "this is not XML <");
    memory().setFile("/Objects/root.hs", "<Sprite><Animation/></Sprite>");
    memory().setFile("/Objects/nosprites.hs",
                     "<InteractiveObject><Shapes><Shape><Point pos=\"0 0\"/><Point pos=\"0 1\"/>"
                     "<Point pos=\"1 0\"/></Shape></Shapes><DefaultProperties><Property name=\"VacuumOn\" "
                     "value=\"1\"/></DefaultProperties></InteractiveObject>");
    memory().setFile("/Data/elsewhere.hs", readFixture("Objects/box.hs"));
    memory().setFile("/Objects/.hs", readFixture("Objects/box.hs"));
    const char* const paths[] = {"/Objects/missing.hs",
                                 "/Objects/junk.hs",
                                 "/Objects/root.hs",
                                 "/Objects/nosprites.hs",
                                 "",
                                 "/Objects/.hs",
                                 "/Data/elsewhere.hs",
                                 "/Objects/../Data/elsewhere.hs",
                                 "Objects/box.hs",
                                 "/Objects\\box.hs"};
    for (bool deferred : {false, true})
    {
        memory().setDeferred(deferred);
        for (const char* path : paths)
        {
            SCOPED_TRACE(std::string(path) + (deferred ? " (answered later)" : " (answered at once)"));
            auto* object = new HookedObject();
            mObjects.emplace_back(object);
            LoadProbe probe;
            object->init(path, PropertyList(), probe.callback());
            memory().answerPending();
            EXPECT_EQ(probe.calls, 1);
            EXPECT_FALSE(probe.success);
            EXPECT_FALSE(probe.error.empty());
            EXPECT_EQ(object->mLoadState, InteractiveObject::LOAD_FAILED);
            // Nothing of the file was applied, and the kind was not set up.
            EXPECT_TRUE(object->mLocalShapes.empty());
            EXPECT_TRUE(object->mSprites.empty());
            EXPECT_EQ(object->mVacuumShape, -1);
            EXPECT_TRUE(object->events.empty());
        }
    }
}

TEST_F(ObjectLoadingTest, ASpriteThatCannotLoadDoesNotStopTheObject)
{
    memory().setFile("/Objects/ghost.hs", "<InteractiveObject><Sprites><Sprite filename=\"/Sprites/missing.sprite\" "
                                          "pos=\"0 0\" angle=\"0\" gridSize=\"2 2\"/></Sprites></InteractiveObject>");
    InteractiveObject* object = make();
    LoadProbe probe;
    object->init("/Objects/ghost.hs", PropertyList(), probe.callback());
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.success);
    ASSERT_EQ(object->mSprites.size(), 1u);
    EXPECT_TRUE(object->mSprites[0].mLoaded);
    // The requested size stands as the sprite's scale.
    EXPECT_EQ(object->mSprites[0].mSprite->getLocalScale(), Vector2(2, 2));
}

TEST_F(ObjectLoadingTest, AnObjectDeletedWhileLoadingHearsNothingMore)
{
    for (const char* path : {"/Objects/box.hs", "/Sprites/object_main.sprite", "/Sprites/object_back.sprite"})
    {
        inMemory(path);
    }
    memory().setDeferred(true);
    LoadProbe probe;
    // Deleted before the definition file answers, and after it answered
    // while its sprites are still on their way.
    for (int answersBeforeDelete : {0, 1})
    {
        auto object = std::make_unique<HookedObject>();
        object->init("/Objects/box.hs", PropertyList(), probe.callback());
        for (int i = 0; i < answersBeforeDelete; ++i)
        {
            memory().answerNext();
        }
        EXPECT_TRUE(object->isLoadPending());
        object.reset();
        memory().answerPending();
    }
    EXPECT_EQ(probe.calls, 0);
}

TEST_F(ObjectLoadingTest, TheLevelsPendingCountComesDownForEveryObject)
{
    Kestovar::Testing::LevelFolder levels;
    const std::string level = levels.addLevel("objects", "........\n........\n........\n", std::string("<Objects/>"));
    std::unique_ptr<World> world = Kestovar::Testing::makeWorld();
    ASSERT_TRUE(Kestovar::Testing::loadLevel(*world, level).mSuccess);

    for (bool deferred : {false, true})
    {
        SCOPED_TRACE(deferred ? "answered later" : "answered at once");
        memory().setFile("/Objects/junk.hs", "junk");
        memory().setDeferred(deferred);
        // The objects reader's side of a load: its own count until it has
        // created every object.
        int done = 0;
        world->mLoadReported = false;
        world->mLoadedCallback = SharedPtr<Kestovar::Callback>(new LambdaCallback([&](void*) { ++done; }));
        world->mPendingObjectLoads = 1;
        for (const char* path : {"/Objects/box.hs", "/Objects/missing.hs", "/Objects/junk.hs", "", "/Objects/.hs"})
        {
            auto* object = new InteractiveObject();
            world->_loadObject(object, path, PropertyList());
            world->mObjects.push_back(object);
        }
        // An object left out of this level while its file may be loading.
        auto* leftOut = new InteractiveObject();
        world->_loadObject(leftOut, "/Objects/fan.hs", PropertyList());
        world->_discardObject(leftOut);
        world->mPendingObjectLoads -= 1;
        world->_levelDoneLoadingCheck();

        memory().answerPending();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(world->mPendingObjectLoads, 0);
        world->_deleteObjects();
    }
}

TEST_F(ObjectLoadingTest, DefaultPropertiesForTheEditorAnswerOncePerRequest)
{
    memory().setFile("/Objects/junk.hs", "junk");
    memory().setFile("/Objects/two.hs", "<InteractiveObject><DefaultProperties><Property name=\"A\" value=\"1\"/>"
                                        "</DefaultProperties><DefaultProperties><Property name=\"B\" value=\"2\"/>"
                                        "</DefaultProperties></InteractiveObject>");
    struct Case
    {
        const char* path;
        bool success;
        size_t keys;
    };
    const Case cases[] = {{"/Objects/box.hs", true, 1},
                          {"/Objects/two.hs", true, 2},
                          {"/Objects/junk.hs", false, 0},
                          {"/Objects/missing.hs", false, 0},
                          {"/Textures/box.hs", false, 0}};
    for (bool deferred : {false, true})
    {
        memory().setDeferred(deferred);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.path);
            int calls = 0;
            InteractiveObject::DefaultPropertiesParameters got;
            InteractiveObject::getDefaultProperties(
                c.path, SharedPtr<Kestovar::Callback>(new LambdaCallback([&](void* data) {
                    ++calls;
                    got = *static_cast<InteractiveObject::DefaultPropertiesParameters*>(data);
                })));
            memory().answerPending();
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(got.mFileName, c.path);
            EXPECT_EQ(got.mSuccess, c.success);
            EXPECT_EQ(got.mProperties.size(), c.keys);
        }
    }
    InteractiveObject::mPropertiesCallbacks.clear();
}

} // namespace
