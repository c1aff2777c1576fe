// Loading a sibling object from its definition file: the load ends exactly
// once whether the files answer at once or later, after the file and every
// sprite, with the file's defaults under the level's values, and with an
// error for every file that cannot be used.

#include "ObjectTestSupport.h"

#include "GameKit/ObjectDefinition.h"

#include "Graphics/Sprite.h"
#include "IO/XML.h"

namespace ZorritObjectLoading
{

using namespace ZorritObjectTest;

// Records the hooks a kind gets while loading.
class HookedObject : public InteractiveObject
{
public:
    using InteractiveObject::InteractiveObject;

    void _initFromXML(xmlDocPtr, xmlNodePtr) override { events.push_back("fromXML"); }
    void _spriteHasLoaded(Kestovar::Sprite*) override { events.push_back("sprite"); }
    void _initFinished() override { events.push_back("finished"); }

    std::vector<std::string> events;
};

class ZorritObjectLoadingTest : public ObjectGLTest
{
protected:
    void inMemory(const std::string& contentPath) { memory().setFile(contentPath, readFixture(contentPath.substr(1))); }
};

constexpr const char* BOX_FILES[] = {"/Zorrit/Objects/box.hs", "/Zorrit/Sprites/obj_back.sprite",
                                     "/Zorrit/Sprites/obj_mid.sprite", "/Zorrit/Sprites/obj_front.sprite"};

// Every file answered at once (so each sprite answers while the definition
// file is still being read), or every answer held and given one by one: the
// load finishes once, after the level's values were applied over the file's
// defaults, with every sprite loaded and sized in world units.
TEST_F(ZorritObjectLoadingTest, LoadsFinishOnceAfterTheFileAndEverySprite)
{
    for (const char* path : BOX_FILES)
    {
        inMemory(path);
    }
    for (bool deferred : {false, true})
    {
        SCOPED_TRACE(deferred ? "answered one by one" : "answered at once");
        memory().setDeferred(deferred);
        auto* object = make<HookedObject>(Vector2(3, 1));
        LoadProbe probe;
        probe.atAnswer = [](InteractiveObject& o) {
            // Everything is in place when the answer comes.
            EXPECT_FLOAT_EQ(o.mVelDamping, 0.25f);
            EXPECT_TRUE(o.mDraggable);
            for (const auto* list : {&o.mForegroundSprites, &o.mBackgroundSprites})
            {
                for (const InteractiveObject::SpriteInfo& info : *list)
                {
                    EXPECT_TRUE(info.mLoaded);
                }
            }
        };
        object->init("/Zorrit/Objects/box.hs", props({{"VelDamping", "0.25"}}), probe.callback());
        if (deferred)
        {
            EXPECT_EQ(probe.calls, 0);
            memory().answerNext(); // the file: its three sprites are counted and asked for
            EXPECT_EQ(probe.calls, 0);
            EXPECT_EQ(object->mPendingLoads, 3);
            while (memory().pendingCount() > 0)
            {
                EXPECT_EQ(probe.calls, 0);
                memory().answerNext();
            }
            EXPECT_EQ(object->events, (std::vector<std::string>{"fromXML", "sprite", "sprite", "sprite", "finished"}));
        }
        else
        {
            EXPECT_EQ(object->events, (std::vector<std::string>{"sprite", "sprite", "sprite", "fromXML", "finished"}));
        }
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.success) << probe.error;
        EXPECT_EQ(probe.object, object);
        EXPECT_EQ(object->mLoadState, InteractiveObject::LOAD_FINISHED);
        // Background 6 x 6, then the mid 4 x 4 and the front 2 x 2 sprite.
        EXPECT_EQ(object->getSpriteWorldSizeAt(0), Vector2(6, 6));
        EXPECT_EQ(object->getSpriteWorldSizeAt(1), Vector2(4, 4));
        EXPECT_EQ(object->getSpriteWorldSizeAt(2), Vector2(2, 2));
        ASSERT_EQ(object->mForegroundSprites.size(), 2u);
        EXPECT_EQ(object->mBackgroundSprites[0].mLayer, 0);
        EXPECT_EQ(object->mForegroundSprites[0].mLayer, 1);
        EXPECT_EQ(object->mForegroundSprites[1].mLayer, 2);
        // The 4 x 4 square placed at the object.
        EXPECT_EQ(object->mAABB.mMin, Vector2(1, -1));
        EXPECT_EQ(object->mAABB.mMax, Vector2(5, 3));
        // Later answers change nothing.
        memory().answerPending();
        EXPECT_EQ(probe.calls, 1);
    }
}

// The file's defaults come first: a key in both ends with the level's
// value, and the motor lists, which every list rebuilds, keep only what the
// level's list gives.
TEST_F(ZorritObjectLoadingTest, DefaultsApplyBeforeTheLevelValues)
{
    memory().setFile("/Zorrit/Objects/motor.hs",
                     "<InteractiveObject><Shapes><Shape><Point pos=\"-1 -1\"/><Point pos=\"-1 1\"/><Point pos=\"1 1\"/>"
                     "<Point pos=\"1 -1\"/></Shape></Shapes><DefaultProperties>"
                     "<Property name=\"GravityScale\" value=\"2\"/><Property name=\"OmegaDamping\" value=\"0.5\"/>"
                     "<Property name=\"PathPos0\" value=\"0 0\"/><Property name=\"PathPos1\" value=\"4 0\"/>"
                     "<Property name=\"MotorMoveSpeed\" value=\"7\"/></DefaultProperties></InteractiveObject>");
    InteractiveObject* object = make();
    LoadProbe probe;
    object->init("/Zorrit/Objects/motor.hs", props({{"GravityScale", "3"}, {"MotorWaitTime0", "2"}}), probe.callback());
    ASSERT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.success) << probe.error;
    EXPECT_FLOAT_EQ(object->mGravityScale, 3.0f);
    EXPECT_FLOAT_EQ(object->mOmegaDamping, 0.5f);
    EXPECT_EQ(object->mPath.size(), 2u);
    EXPECT_EQ(object->mMotorMoveSpeeds, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(object->mMotorWaitTimes, (std::vector<float>{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(object->mProperties["GravityScale"].asString(), "3");
}

// Each file that cannot be used ends the load once, with an error, whether
// it is answered at once or later; nothing of it is applied.
TEST_F(ZorritObjectLoadingTest, EachFailureFinishesOnceWithAnError)
{
    memory().setFile("/Zorrit/Objects/junk.hs", "this is not XML <");
    memory().setFile("/Zorrit/Objects/root.hs", "<Sprite><Animation/></Sprite>");
    memory().setFile("/Zorrit/Data/elsewhere.hs", readFixture("Zorrit/Objects/box.hs"));
    const char* const paths[] = {"/Zorrit/Objects/missing.hs",
                                 "/Zorrit/Objects/junk.hs",
                                 "/Zorrit/Objects/root.hs",
                                 "",
                                 "/Zorrit/Objects/.hs",
                                 "/Zorrit/Data/elsewhere.hs",
                                 "/Zorrit/Objects/../Data/elsewhere.hs",
                                 "Zorrit/Objects/box.hs",
                                 "/Objects/box.hs"};
    for (bool deferred : {false, true})
    {
        memory().setDeferred(deferred);
        for (const char* path : paths)
        {
            SCOPED_TRACE(std::string(path) + (deferred ? " (answered later)" : " (answered at once)"));
            auto* object = make<HookedObject>();
            LoadProbe probe;
            object->init(path, props({{"Draggable", "1"}}), probe.callback());
            memory().answerPending();
            EXPECT_EQ(probe.calls, 1);
            EXPECT_FALSE(probe.success);
            EXPECT_FALSE(probe.error.empty());
            EXPECT_EQ(object->mLoadState, InteractiveObject::LOAD_FAILED);
            EXPECT_TRUE(object->mShapes.empty());
            EXPECT_TRUE(object->mForegroundSprites.empty());
            EXPECT_FALSE(object->mDraggable);
            EXPECT_TRUE(object->events.empty());
        }
    }
}

// A file without sprites finishes while it is read; a sprite outside the
// sprite folder is left out, and a sprite file that fails to load still
// answers.
TEST_F(ZorritObjectLoadingTest, FilesWithoutUsableSpritesStillFinish)
{
    memory().setFile("/Zorrit/Objects/bare.hs",
                     "<InteractiveObject><Shapes><Shape><Point pos=\"0 0\"/><Point pos=\"0 1\"/>"
                     "<Point pos=\"1 0\"/></Shape></Shapes></InteractiveObject>");
    memory().setFile("/Zorrit/Objects/odd.hs",
                     "<InteractiveObject><Sprites>"
                     "<Sprite filename=\"/Zorrit/Sprites/../../Data/x.sprite\" gridSize=\"2 2\"/>"
                     "<Sprite filename=\"/Zorrit/Sprites/missing.sprite\" pos=\"1 x\" gridSize=\"2 2\"/>"
                     "</Sprites></InteractiveObject>");
    InteractiveObject* bare = make();
    LoadProbe bareProbe;
    bare->init("/Zorrit/Objects/bare.hs", PropertyList(), bareProbe.callback());
    EXPECT_EQ(bareProbe.calls, 1);
    EXPECT_TRUE(bareProbe.success);
    // Without sprites nothing bounds it but its shape.
    EXPECT_EQ(bare->mAABB.mMax, Vector2(1, 1));

    InteractiveObject* odd = make();
    LoadProbe oddProbe;
    odd->init("/Zorrit/Objects/odd.hs", PropertyList(), oddProbe.callback());
    EXPECT_EQ(oddProbe.calls, 1);
    EXPECT_TRUE(oddProbe.success);
    ASSERT_EQ(odd->mForegroundSprites.size(), 1u);
    EXPECT_TRUE(odd->mForegroundSprites[0].mLoaded);
    // The position that does not parse stays 0; the size stands as the scale.
    EXPECT_EQ(odd->mForegroundSprites[0].mSprite->getLocalPosition(), Vector2::Zero);
    EXPECT_EQ(odd->mForegroundSprites[0].mSprite->getLocalScale(), Vector2(2, 2));
}

TEST(ZorritObjectDefinition, DrawLayersAreReadLowerCased)
{
    const std::pair<const char*, int> cases[] = {{"mid", 1},  {"MID", 1}, {"Front", 2},  {"front", 2},
                                                 {"back", 0}, {"", 0},    {"middle", 0}, {"2", 0}};
    for (const auto& [text, layer] : cases)
    {
        EXPECT_EQ(GameKit::drawLayerFromText(text), layer) << text;
    }
    const std::string file = "<InteractiveObject><Sprites>"
                             "<Sprite filename=\"/Zorrit/Sprites/a.sprite\" drawLayer=\"Front\"/>"
                             "<Sprite filename=\"/Zorrit/Sprites/b.sprite\" angle=\"90\" isBackground=\"true\"/>"
                             "</Sprites></InteractiveObject>";
    xmlDocPtr document = nullptr;
    xmlNodePtr root =
        Kestovar::XML::loadDocMemory(file.data(), file.size(), "InteractiveObject", document, "/Zorrit/Objects/t.hs");
    ASSERT_NE(root, nullptr);
    GameKit::ObjectDefinition definition;
    EXPECT_TRUE(
        GameKit::ObjectDefinition::read("/Zorrit/Objects/t.hs", root, definition, GameKit::siblingObjectRules()));
    xmlFreeDoc(document);
    ASSERT_EQ(definition.mSprites.size(), 2u);
    EXPECT_EQ(definition.mSprites[0].mDrawLayer, 2);
    EXPECT_EQ(definition.mSprites[1].mDrawLayer, 0);
    EXPECT_TRUE(definition.mSprites[1].mIsBackground);
    EXPECT_FLOAT_EQ(definition.mSprites[1].mAngleDegrees, 90.0f);
    // Missing sizes are zero in the sibling's files.
    EXPECT_EQ(definition.mSprites[0].mGridSize, Vector2::Zero);
}

// Two callers asking for one file's defaults before the answer each hear
// once.
TEST_F(ZorritObjectLoadingTest, EveryDefaultPropertiesCallerIsAnswered)
{
    inMemory("/Zorrit/Objects/box.hs");
    memory().setDeferred(true);
    std::vector<std::string> heard;
    const auto caller = [&heard](const char* who) {
        return SharedPtr<Kestovar::Callback>(new LambdaCallback([&heard, who](void* data) {
            auto* answer = static_cast<InteractiveObject::DefaultPropertiesParameters*>(data);
            heard.push_back(std::string(who) + ":" + answer->mProperties["VelDamping"].asString());
        }));
    };
    InteractiveObject::getDefaultProperties("/Zorrit/Objects/box.hs", caller("first"));
    InteractiveObject::getDefaultProperties("/Zorrit/Objects/box.hs", caller("second"));
    memory().answerPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"first:0.5", "second:0.5"}));
    InteractiveObject::getDefaultProperties("/Zorrit/Objects/box.hs", caller("third"));
    memory().answerPending();
    EXPECT_EQ(heard.size(), 3u);
}

} // namespace ZorritObjectLoading
