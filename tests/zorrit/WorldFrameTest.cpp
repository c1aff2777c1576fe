// The sibling world's frame: who takes a finger (slop, flags, collectibles),
// fingers passed between objects, the efficient-cut achievement, objects
// retired after the step, fluids against the level's sides, algae and buried
// cells, and a scripted run repeated bit for bit.

#include "ZorritWorldSupport.h"

#include "Interactive/InteractiveObject.h"

#include "Utilities/Random.h"
#include "support/engine/AchievementFixtures.h"
#include "support/engine/TempDatabase.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

using Kestovar::Testing::AchievementDatabase;
using Kestovar::Testing::AchievementListener;
using Kestovar::Testing::achievementRow;
using Kestovar::Testing::kAchievementsTable;

using namespace ZorritWorldTest;

// A square object of half side `half` that records what it is told.
class RecordingObject : public InteractiveObject
{
public:
    RecordingObject(const std::string& name, const Vector2& centre, float half, std::vector<std::string>* log = nullptr)
        : InteractiveObject(centre), mLog(log)
    {
        setName(name);
        mShapes = {{Vector2(-half, -half), Vector2(-half, half), Vector2(half, half), Vector2(half, -half)}};
        updateShapes();
        mInteractive = true;
    }
    void handleTouchDown(const Vector2&) override { ++mDowns; }
    void handleTouchMoved(const Vector2&, const Vector2&) override { ++mMoves; }
    void handleTouchUp(const Vector2&) override { ++mUps; }
    bool handleLostTouch() override { return mKeepTouch; }
    float getTouchRadiusSlop() override { return mSlop; }
    int getRevealState() const override { return mReveal; }
    void update(float) override { mMarkedForRemoval = mLeave; }
    void notifyObjectDestroyed(InteractiveObject* other) override
    {
        if (mLog != nullptr)
        {
            mLog->push_back(std::string(getName()) + ":" + other->getName());
        }
    }

    int mDowns = 0;
    int mMoves = 0;
    int mUps = 0;
    bool mKeepTouch = false;
    float mSlop = INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS;
    int mReveal = 2;
    bool mLeave = false;
    std::vector<std::string>* mLog;
};

// A 40 x 30 level: open air on rows 0-9, dirt below.
std::string airOverDirt()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        map += std::string(40, y < 10 ? '.' : '#') + "\n";
    }
    return map;
}

int dirtCells(const World& world)
{
    int n = 0;
    for (int y = 0; y < world.getRows(); ++y)
    {
        for (int x = 0; x < world.getColumns(); ++x)
        {
            n += world.cellInfo(x, y).mMaterial == MT_DIRT ? 1 : 0;
        }
    }
    return n;
}

class FrameTest : public WorldFixture
{
protected:
    static Vector2 at(const World& world, int x, int y) { return world.mGrid->getCellPos(GridCell{x, y}); }
    // The finger's owner kind, -1 when it has none.
    static int ownerKind(const World& world, int finger)
    {
        auto found = world.mTouchOwners.find(finger);
        return found == world.mTouchOwners.end() ? -1 : found->second.mKind;
    }
};

// Touch-downs on and near one object over dirt: whether the object takes the
// finger, and whether the down point is dug.
TEST_F(FrameTest, TheOwnerOfATouchFollowsFlagsRevealAndSlop)
{
    struct Case
    {
        const char* what;
        float offset; // from the centre along x; the square's half side is 1
        bool interactive;
        int type;
        int reveal;
        float slop;
        int owner;
        int downs;
        bool dug;
    };
    const Case cases[] = {
        {"inside", 0.0f, true, IOT_PLAIN, 2, 4.5f, 1, 1, false},
        {"4 from the edge", 5.0f, true, IOT_PLAIN, 2, 4.5f, 1, 1, false},
        {"5 from the edge", 6.0f, true, IOT_PLAIN, 2, 4.5f, 0, 0, true},
        {"own slop 1", 3.0f, true, IOT_PLAIN, 2, 1.0f, 0, 0, true},
        {"own slop 1, closer", 1.8f, true, IOT_PLAIN, 2, 1.0f, 1, 1, false},
        // Only interactive objects and collectibles take touches.
        {"not interactive", 0.0f, false, IOT_PLAIN, 2, 4.5f, 0, 0, true},
        // A revealed collectible is taken without the flag: the finger then
        // digs, but not at the down point.
        {"revealed collectible", 0.0f, false, IOT_COLLECTIBLE, 2, 4.5f, 0, 0, false},
        {"revealed collectible near", 3.0f, false, IOT_COLLECTIBLE, 2, 4.5f, 0, 0, false},
        {"buried collectible", 0.0f, true, IOT_COLLECTIBLE, 1, 4.5f, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        auto world = load(airOverDirt());
        const Vector2 centre = at(*world, 20, 20);
        auto* object = new RecordingObject("o", centre, 1.0f);
        object->mInteractive = c.interactive;
        object->mType = c.type;
        object->mReveal = c.reveal;
        object->mSlop = c.slop;
        world->mObjects.push_back(object);
        const int before = dirtCells(*world);
        world->handleTouchDown(3, centre + Vector2(c.offset, 0.0f));
        world->preUpdate(PhysicsUpdateRate);
        EXPECT_EQ(ownerKind(*world, 3), c.owner) << c.what;
        EXPECT_EQ(object->mDowns, c.downs) << c.what;
        EXPECT_EQ(dirtCells(*world) < before, c.dug) << c.what;
        // The first move of a digging finger digs.
        if (c.owner == 0)
        {
            const int now = dirtCells(*world);
            world->handleTouchMoved(3, centre + Vector2(c.offset, -3.0f), centre + Vector2(c.offset, 0.0f));
            world->preUpdate(PhysicsUpdateRate);
            EXPECT_LT(dirtCells(*world), now) << c.what;
        }
        world->handleTouchUp(3, centre);
        world->preUpdate(PhysicsUpdateRate);
        EXPECT_EQ(ownerKind(*world, 3), -1) << c.what;
        EXPECT_EQ(object->mUps, c.owner) << c.what;
    }
}

// The last object in the list is on top; a finger dragged onto another
// object moves to it without a touch-down unless the holder keeps it, and
// dragged into the open it digs from then on.
TEST_F(FrameTest, ADraggedFingerPassesBetweenObjects)
{
    for (const bool keep : {false, true})
    {
        auto world = load(airOverDirt());
        auto* a = new RecordingObject("a", at(*world, 10, 5), 1.0f);
        auto* b = new RecordingObject("b", at(*world, 30, 5), 1.0f);
        auto* top = new RecordingObject("top", at(*world, 10, 5), 1.0f);
        top->mInteractive = false;
        a->mKeepTouch = keep;
        world->mObjects = {a, b, top};
        world->handleTouchDown(1, a->getWorldPosition());
        world->preUpdate(PhysicsUpdateRate);
        // The object on top takes no touches: a, below it, does.
        ASSERT_EQ(ownerKind(*world, 1), 1);
        world->handleTouchMoved(1, b->getWorldPosition(), a->getWorldPosition());
        world->preUpdate(PhysicsUpdateRate);
        EXPECT_EQ(a->mMoves, 1);
        EXPECT_EQ(world->mTouchOwners[1].mObject, keep ? static_cast<InteractiveObject*>(a) : b) << keep;
        EXPECT_EQ(b->mDowns, 0);
        if (!keep)
        {
            // Into the dirt: b lets go and the finger digs.
            world->handleTouchMoved(1, at(*world, 30, 20), b->getWorldPosition());
            world->preUpdate(PhysicsUpdateRate);
            EXPECT_EQ(ownerKind(*world, 1), 0);
            const int before = dirtCells(*world);
            world->handleTouchMoved(1, at(*world, 25, 20), at(*world, 30, 20));
            world->preUpdate(PhysicsUpdateRate);
            EXPECT_LT(dirtCells(*world), before);
            world->handleTouchUp(1, at(*world, 25, 20));
            world->preUpdate(PhysicsUpdateRate);
            EXPECT_EQ(world->mCutCount, 1);
            EXPECT_EQ(world->mDigTouchId, -1);
        }
    }
    // An up without a down changes nothing.
    auto world = load(airOverDirt());
    world->handleTouchUp(7, at(*world, 5, 5));
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_TRUE(world->mTouchOwners.empty());
    EXPECT_EQ(world->mCutCount, 0);
}

class CutTest : public FrameTest, protected AchievementDatabase
{
protected:
    CutTest() : AchievementDatabase(std::string(kAchievementsTable) + achievementRow("ACH_EFFICIENT_CUT")) {}
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_TRUE(openAchievements());
    }
    void TearDown() override
    {
        closeAchievements();
        FrameTest::TearDown();
    }

    AchievementListener mListener;
};

TEST_F(CutTest, ASecondFingerCuttingDirtInABusyFrameIsAnEfficientCut)
{
    auto world = load(airOverDirt());
    const Vector2 a = at(*world, 8, 15);
    const Vector2 b = at(*world, 30, 15);
    world->handleTouchDown(1, a);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(world->mDigTouchId, 1);
    // The second finger alone in its frame: no report.
    world->handleTouchDown(2, b);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_TRUE(mListener.reported.empty());
    // Both fingers cut in one frame; the second is not the first digger.
    world->handleTouchMoved(1, a + Vector2(0.0f, -3.0f), a);
    world->handleTouchMoved(2, b + Vector2(0.0f, -3.0f), b);
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(mListener.reported, std::vector<std::string>{"ACH_EFFICIENT_CUT"});
    EXPECT_EQ(world->mDigTouchId, 1);
}

// Objects that ask to leave go after every object has updated, the last
// noted first; the others hear of each; no finger or list keeps them.
TEST_F(FrameTest, MarkedObjectsRetireAfterTheUpdatesLastNotedFirst)
{
    auto world = load(airOverDirt());
    std::vector<std::string> log;
    auto* a = new RecordingObject("a", at(*world, 5, 5), 1.0f, &log);
    auto* b = new RecordingObject("b", at(*world, 15, 5), 1.0f, &log);
    auto* c = new RecordingObject("c", at(*world, 25, 5), 1.0f, &log);
    auto* d = new RecordingObject("d", at(*world, 35, 5), 1.0f, &log);
    b->mLeave = true;
    d->mLeave = true;
    world->mObjects = {a, b, c, d};
    World::ObjectEntry entry;
    entry.mObject = d;
    world->mObjectEntries.push_back(entry);
    world->handleTouchDown(4, d->getWorldPosition());
    world->preUpdate(PhysicsUpdateRate);
    ASSERT_EQ(world->mTouchOwners[4].mObject, static_cast<InteractiveObject*>(d));

    world->update(PhysicsUpdateRate);
    EXPECT_EQ(log, (std::vector<std::string>{"a:d", "b:d", "c:d", "a:b", "c:b"}));
    EXPECT_EQ(world->mObjects, (std::vector<InteractiveObject*>{a, c}));
    EXPECT_EQ(ownerKind(*world, 4), 0);
    EXPECT_EQ(world->mTouchOwners[4].mObject, nullptr);
    EXPECT_EQ(world->mObjectEntries.back().mObject, nullptr);
    // The finger now digs; its up tells no one.
    world->handleTouchUp(4, at(*world, 35, 5));
    world->preUpdate(PhysicsUpdateRate);
    EXPECT_EQ(a->mUps + c->mUps, 0);
}

// An open 20 x 20 level.
std::string openLevel()
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(20, '.') + "\n";
    }
    return map;
}

// Particles outside the level's rectangle, by kind, side and level flags.
TEST_F(FrameTest, ParticlesLeaveTheLevelBySideKindAndFlags)
{
    struct Case
    {
        const char* what;
        int type;
        Vector2 offset; // from the nearest side, outward
        int side;       // 0 right, 1 left, 2 bottom, 3 top
        bool bonus;
        bool openTop;
        float ceiling; // above the top side
        bool removed;
    };
    const float never = 3.0e38f;
    const Case cases[] = {
        {"water right", FT_WATER, Vector2(0.5f, 0.0f), 0, false, false, never, true},
        {"steam left", FT_STEAM, Vector2(-0.5f, 0.0f), 1, false, false, never, true},
        {"water bottom", FT_WATER, Vector2(0.0f, -0.5f), 2, false, false, never, true},
        {"ooze bottom", FT_BLACK_OOZE, Vector2(0.0f, -0.5f), 2, false, false, never, true},
        {"steam bottom", FT_STEAM, Vector2(0.0f, -0.5f), 2, false, false, never, false},
        {"steam bottom, bonus", FT_STEAM, Vector2(0.0f, -0.5f), 2, true, false, never, true},
        {"steam top", FT_STEAM, Vector2(0.0f, 0.5f), 3, false, false, never, false},
        {"steam top, open", FT_STEAM, Vector2(0.0f, 0.5f), 3, false, true, never, true},
        {"steam top, past the ceiling", FT_STEAM, Vector2(0.0f, 0.5f), 3, false, false, 0.25f, true},
        {"steam top, below the ceiling", FT_STEAM, Vector2(0.0f, 0.5f), 3, false, false, 1.0f, false},
        {"water top, open", FT_WATER, Vector2(0.0f, 0.5f), 3, false, true, never, false},
        {"water top, open, bonus", FT_WATER, Vector2(0.0f, 0.5f), 3, true, true, never, true},
    };
    for (const Case& c : cases)
    {
        auto world = load(openLevel());
        world->mIsBonusLevel = c.bonus;
        world->mOpenTop = c.openTop;
        const Kestovar::AABB& box = world->mWorldBounds;
        world->mSteamCeiling = c.ceiling == never ? never : box.mMax.y + c.ceiling;
        world->mTimeSinceWaterExit = 5.0f;
        const Vector2 sides[4] = {Vector2(box.mMax.x, 0.0f), Vector2(box.mMin.x, 0.0f), Vector2(0.0f, box.mMin.y),
                                  Vector2(0.0f, box.mMax.y)};
        const Vector2 p = sides[c.side] + c.offset;
        const int slot = world->mFluids->addParticle(c.type, 1.0f, p, 0.0f);
        ASSERT_GE(slot, 0);
        const ParticleDescription handle = world->mFluids->makeHandle(c.type, slot);
        world->_resolveParticleCollisions();
        EXPECT_EQ(!world->mFluids->isParticleCurrent(handle), c.removed) << c.what;
        const bool waterAtASide = c.type == FT_WATER && c.side <= 1;
        EXPECT_EQ(world->mTimeSinceWaterExit, waterAtASide ? 0.0f : 5.0f) << c.what;
    }
}

// Water on algae is eaten and grows algae into the nearest free cell; steam
// passes.
TEST_F(FrameTest, AlgaeEatsWaterAndGrows)
{
    auto world = load(rows({".......", ".......", ".AAA...", ".AAA...", ".AAA...", "XXXXXXX", "XXXXXXX"}));
    const auto algaeCells = [&world] {
        int n = 0;
        for (int y = 0; y < world->getRows(); ++y)
        {
            for (int x = 0; x < world->getColumns(); ++x)
            {
                n += world->cellInfo(x, y).mMaterial == MT_ALGAE ? 1 : 0;
            }
        }
        return n;
    };
    ASSERT_EQ(algaeCells(), 9) << materialMap(*world);
    const size_t dots = world->mAlgaeDots.size();
    const Vector2 algae = at(*world, 2, 3);
    const int steam = world->mFluids->addParticle(FT_STEAM, 1.0f, algae, 0.0f);
    world->_resolveParticleCollisions();
    EXPECT_TRUE(world->mFluids->isParticleCurrent(world->mFluids->makeHandle(FT_STEAM, steam)));
    EXPECT_EQ(algaeCells(), 9);
    const int water = world->mFluids->addParticle(FT_WATER, 1.0f, algae, 0.0f);
    world->_resolveParticleCollisions();
    EXPECT_FALSE(world->mFluids->isParticleCurrent(world->mFluids->makeHandle(FT_WATER, water)));
    EXPECT_EQ(algaeCells(), 10) << materialMap(*world);
    EXPECT_EQ(world->mAlgaeDots.size(), dots + 1);
    EXPECT_EQ(world->cellInfo(2, 3).mAbsorbCount, 0);
}

// A particle deep inside dirt goes back, at rest, to its newest history
// position that is open.
TEST_F(FrameTest, ABuriedParticleReturnsToItsNewestOpenPosition)
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(20, y < 6 ? '.' : '#') + "\n";
    }
    auto world = load(map);
    const int slot = world->mFluids->addParticle(FT_WATER, 1.0f, at(*world, 10, 14), 0.0f);
    Kestovar::FluidParticle& p = world->mFluids->getParticlesForFluid(FT_WATER)->mParticles[size_t(slot)];
    ASSERT_EQ(world->cellInfo(10, 14).mCollisionStatus, World::CS_INSIDE);
    p.previousPosition = at(*world, 10, 13);
    p.history[0] = at(*world, 10, 12); // inside
    p.history[1] = at(*world, 9, 3);   // open
    p.history[2] = at(*world, 8, 2);   // open, older
    p.history[3] = at(*world, 10, 13);
    world->_resolveParticleCollisions();
    EXPECT_EQ(p.position, at(*world, 9, 3));
    EXPECT_EQ(p.previousPosition, at(*world, 9, 3));
}

// A collected collectible's ring: ten particles two updates later, each a
// step of 0.8 out along directions 36 degrees apart.
TEST_F(FrameTest, TheCollectibleRingBurstsTwoUpdatesLater)
{
    auto world = load(airOverDirt());
    const Vector2 centre = at(*world, 20, 5);
    world->mCollectibleFlash = 2;
    world->mCollectiblePos = centre;
    const auto alive = [&world] {
        std::vector<const Kestovar::Particle*> out;
        for (const auto& p : world->mEffectParticles->mParticles)
        {
            if (p.alive)
            {
                out.push_back(&p);
            }
        }
        return out;
    };
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mCollectibleFlash, 1);
    EXPECT_TRUE(alive().empty());
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mCollectibleFlash, -1);
    const auto ring = alive();
    ASSERT_EQ(ring.size(), 10u);
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const double a = 2.0 * 3.14159265358979 * double(i) / 10.0;
        const Kestovar::Particle& p = *ring[i];
        EXPECT_EQ(p.position, centre);
        EXPECT_NEAR(p.position.x - p.previousPosition.x, 0.8 * std::cos(a), 1e-5) << i;
        EXPECT_NEAR(p.position.y - p.previousPosition.y, 0.8 * std::sin(a), 1e-5) << i;
        EXPECT_EQ(p.textureIndex, 36);
        EXPECT_FLOAT_EQ(p.size.x, 2.5f);
        EXPECT_FLOAT_EQ(p.lifetime, 0.6f);
    }
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(alive().size(), 10u); // no second burst
}

// A ribbon's path after each frame against a plain reference in doubles: the
// damped Verlet step, the trail one point back, and the head's motion turned
// by the wave, or past half its life by a curl rate that grows by 1.175 a
// frame (over the fluids only). Dead ribbons are left alone.
TEST_F(FrameTest, RibbonsWaveAndTheOnesOverTheFluidsCurlAtTheEnd)
{
    struct Case
    {
        const char* what;
        bool over;
        int curlMode;
        double sign; // of the curl rate; 0: no curl
    };
    const Case cases[] = {
        {"over, mode 2", true, 2, 1.0},
        {"over, mode 0", true, 0, -1.0},
        {"over, mode 1", true, 1, 0.0},
        {"under", false, 0, 0.0},
    };
    constexpr float dt = 1.0f / 30.0f;
    constexpr double life0 = 0.51;
    for (const Case& c : cases)
    {
        auto world = load(airOverDirt());
        Kestovar::RibbonParticleSet<10>& set = c.over ? *world->mRibbonsOver : *world->mRibbonsUnder;
        int index = -1;
        ASSERT_TRUE(set.addParticle(1.0f, Vector2(10.0f, 5.0f), Vector2(9.8f, 5.1f), 0.0f, Vector2(1.0f, 1.0f),
                                    Vector2::Zero, Vector2::Zero, float(life0), 0.0f, 0, index));
        set.mParticles[size_t(index)].curlMode = c.curlMode;
        Kestovar::Random::global().setSeed(5);
        Kestovar::Random reference(5);

        const double damping = c.over ? 0.02 : -0.02;
        double x = 10.0, y = 5.0, px = 9.8, py = 5.1, life = life0, rate = 0.0;
        bool curling = false;
        std::vector<std::pair<double, double>> heads = {{x, y}};
        int frame = 0;
        for (; frame < 40; ++frame)
        {
            world->postUpdate(dt);
            life -= double(dt);
            const Kestovar::RibbonParticle<10>& p = set.mParticles[size_t(index)];
            if (life <= 0.0)
            {
                EXPECT_FALSE(p.alive) << c.what;
                break;
            }
            const double dx = (x - px) * (1.0 - damping), dy = (y - py) * (1.0 - damping);
            px = x;
            py = y;
            x += dx;
            y += dy;
            double turn = 0.035 * std::sin(15.0 * life);
            if (c.over && life <= life0 / 2.0)
            {
                if (!curling)
                {
                    curling = true;
                    rate = c.sign * (0.15 + double(reference.next() % 10001) * 7.5e-6);
                }
                rate *= 1.175;
                turn = rate;
            }
            const double mx = x - px, my = y - py;
            px = x - (mx * std::cos(turn) - my * std::sin(turn));
            py = y - (mx * std::sin(turn) + my * std::cos(turn));
            heads.insert(heads.begin(), {x, y});

            ASSERT_TRUE(p.alive) << c.what << " " << frame;
            EXPECT_NEAR(p.position.x, x, 1e-4) << c.what << " " << frame;
            EXPECT_NEAR(p.position.y, y, 1e-4) << c.what << " " << frame;
            EXPECT_NEAR(p.previousPosition.x, px, 1e-4) << c.what << " " << frame;
            EXPECT_NEAR(p.previousPosition.y, py, 1e-4) << c.what << " " << frame;
            for (size_t k = 0; k < 10; ++k)
            {
                const auto& head = heads[std::min(k, heads.size() - 1)];
                EXPECT_NEAR(p.trail[k].x, head.first, 1e-4) << c.what << " " << frame << " " << k;
                EXPECT_NEAR(p.trail[k].y, head.second, 1e-4) << c.what << " " << frame << " " << k;
            }
        }
        EXPECT_EQ(frame, 15) << c.what;
        EXPECT_EQ(curling, c.over) << c.what;
        // A dead ribbon's slot is not stepped any more.
        const Vector2 trail = set.mParticles[size_t(index)].trail[0];
        world->postUpdate(dt);
        EXPECT_EQ(set.mParticles[size_t(index)].trail[0], trail) << c.what;
    }
}

// The positions of every live particle and the material map after a seeded
// run of 90 frames of a level with all three fluids and two fingers digging.
std::string scriptedRun(std::unique_ptr<World> world)
{
    Kestovar::Random::global().setSeed(77);
    const Vector2 a = world->mGrid->getCellPos(GridCell{6, 14});
    const Vector2 b = world->mGrid->getCellPos(GridCell{30, 16});
    for (int frame = 0; frame < 90; ++frame)
    {
        if (frame == 10)
        {
            world->handleTouchDown(1, a);
        }
        else if (frame > 10 && frame < 60)
        {
            const Vector2 step(0.3f * float(frame - 10), -0.05f * float(frame - 10));
            world->handleTouchMoved(1, a + step, a + step - Vector2(0.3f, -0.05f));
        }
        else if (frame == 60)
        {
            world->handleTouchUp(1, a);
            world->handleTouchDown(2, b);
        }
        world->preUpdate(1.0f / 60.0f);
        world->update(PhysicsUpdateRate);
        if (frame % 2 == 0)
        {
            world->update(PhysicsUpdateRate);
        }
        world->postUpdate(1.0f / 60.0f);
    }
    std::string out = materialMap(*world);
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        const Kestovar::FluidParticleSet* set = world->mFluids->getParticlesForFluid(type);
        for (int i = 0; i <= int(set->mHighestIndex); ++i)
        {
            const Kestovar::FluidParticle& p = set->mParticles[size_t(i)];
            if (!p.alive)
            {
                continue;
            }
            char bytes[2 * sizeof(float)];
            std::memcpy(bytes, &p.position.x, sizeof(float));
            std::memcpy(bytes + sizeof(float), &p.position.y, sizeof(float));
            out += std::to_string(type) + ":" + std::to_string(i) + "=" + std::string(bytes, sizeof(bytes)) + ";";
        }
    }
    return out;
}

TEST_F(FrameTest, ASeededScriptedRunRepeatsBitForBit)
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        std::string row(40, '.');
        for (int x = 0; x < 40; ++x)
        {
            if (y >= 12 || x == 0 || x == 39)
            {
                row[size_t(x)] = y >= 26 ? 'R' : '#';
            }
            else if (y >= 8 && x < 14)
            {
                row[size_t(x)] = 'w';
            }
            else if (y >= 8 && x >= 26)
            {
                row[size_t(x)] = 'o';
            }
            else if (y < 4 && x > 15 && x < 24)
            {
                row[size_t(x)] = 's';
            }
        }
        map += row + "\n";
    }
    const std::string first = scriptedRun(load(map));
    const std::string second = scriptedRun(load(map));
    EXPECT_EQ(first, second);
    // The fingers dug and the fluids are still there.
    EXPECT_NE(first.find("1:"), std::string::npos);
    EXPECT_NE(first.find("2:"), std::string::npos);
}

} // namespace
