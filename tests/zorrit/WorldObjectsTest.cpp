// A sibling level's objects file makes its objects: each loads its
// definition file (counted into the level's load), links are applied
// between objects that exist, "Parent" hangs an object on another while
// keeping where it is, and the level finishes loading once, after the last
// object, also when an object's file cannot be used.

#include "ZorritWorldSupport.h"

#include "Interactive/InteractiveObject.h"

namespace ZorritWorldTest
{
namespace
{

using WorldObjectsTest = WorldFixture;

constexpr const char* kPlainObject = "<InteractiveObject><Shapes><Shape><Point pos=\"-1 -1\"/><Point pos=\"-1 1\"/>"
                                     "<Point pos=\"1 1\"/><Point pos=\"1 -1\"/></Shape></Shapes><DefaultProperties>"
                                     "<Property name=\"VelDamping\" value=\"0.5\"/></DefaultProperties>"
                                     "</InteractiveObject>";

constexpr const char* kObjects = R"(<Objects>
  <Object name="base"><GridLocation value="2,1"/><Properties>
    <Property name="Type" value="lamp"/><Property name="Filename" value="/Zorrit/Objects/plain.hs"/>
    <Property name="ConnectedObject0" value="arm"/><Property name="Angle" value="90"/></Properties></Object>
  <Object name="arm"><AbsoluteLocation value="3.5 2"/><Properties>
    <Property name="Type" value="Mirror"/><Property name="Filename" value="/Zorrit/Objects/plain.hs"/>
    <Property name="Parent" value="base"/></Properties></Object>
  <Object name="ghost"><Properties><Property name="Filename" value="/Zorrit/Objects/missing.hs"/>
    <Property name="Parent" value="nobody"/></Properties></Object>
</Objects>)";

TEST_F(WorldObjectsTest, TheObjectsFileMakesLinksAndParentsPlainObjects)
{
    mFiles.setFile("/Zorrit/Objects/plain.hs", kPlainObject);
    for (bool deferred : {false, true})
    {
        SCOPED_TRACE(deferred ? "answered one by one" : "answered at once");
        mFiles.setDeferred(deferred);
        const std::string path = addLevel(deferred ? "late" : "now", rows({"......", "......", "......"}), kObjects);
        World world(0.8f, 90);
        startLoad(world, path);
        if (deferred)
        {
            mFiles.answerNext(); // the image
            mFiles.answerNext(); // the objects file: three objects ask for their files
            EXPECT_EQ(mReport->mCalls, 0);
            EXPECT_EQ(world.mPendingLoads, 3);
            mFiles.answerNext();
            mFiles.answerNext();
            EXPECT_EQ(mReport->mCalls, 0);
            mFiles.answerPending();
        }
        EXPECT_EQ(mReport->mCalls, 1);
        EXPECT_TRUE(mReport->mSuccess) << mReport->mError;
        EXPECT_EQ(world.mPendingLoads, 0);

        ASSERT_EQ(world.mObjects.size(), 3u);
        InteractiveObject* base = world.mObjects[0];
        InteractiveObject* arm = world.mObjects[1];
        InteractiveObject* ghost = world.mObjects[2];
        EXPECT_STREQ(base->getName(), "base");
        EXPECT_EQ(base->mWorld, &world);
        // A child of any kind keeps its kind's class.
        EXPECT_EQ(arm->mType, IOT_MIRROR);
        EXPECT_EQ(world.mObjectEntries[1].mKind, World::KIND_MIRROR);
        EXPECT_EQ(base->mLoadState, InteractiveObject::LOAD_FINISHED);
        EXPECT_FLOAT_EQ(base->mVelDamping, 0.5f);
        EXPECT_EQ(ghost->mLoadState, InteractiveObject::LOAD_FAILED);
        // Sized by the cells, placed at its cell's centre.
        EXPECT_EQ(base->getLocalScale(), Vector2(world.mGrid->mCellWidthAbs, world.mGrid->mCellHeightAbs));
        const Vector2 cell = world.mGrid->getCellPos(GridCell{2, 1});
        EXPECT_NEAR(base->getWorldPosition().x, cell.x, 1e-5f);
        EXPECT_NEAR(base->getWorldPosition().y, cell.y, 1e-5f);
        // The link between two objects that exist is applied.
        ASSERT_EQ(world.mObjectLinks.size(), 1u);
        EXPECT_TRUE(world.mObjectLinks[0].mApplied);
        // The arm hangs on the turned base and stays where the file put it.
        EXPECT_EQ(arm->getParent(), base);
        EXPECT_NEAR(arm->getWorldPosition().x, 3.5f, 1e-4f);
        EXPECT_NEAR(arm->getWorldPosition().y, 2.0f, 1e-4f);
        EXPECT_NEAR(arm->getWorldAngle(), 0.0f, 1e-5f);
        EXPECT_NEAR(arm->getWorldScale().x, world.mGrid->mCellWidthAbs, 1e-5f);
        EXPECT_EQ(ghost->getParent(), nullptr);
        // A turn of the base carries the arm.
        base->setLocalAngle(base->getLocalAngle() + 0.5f);
        EXPECT_NEAR(arm->getWorldAngle(), 0.5f, 1e-5f);
    }
    mFiles.setDeferred(false);
}

} // namespace
} // namespace ZorritWorldTest
