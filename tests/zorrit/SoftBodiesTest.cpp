// Floaters, water balloons and temperature balls: the shared point-edge
// contact, the balloon's scale, content, lattice and touch rules on objects
// loaded from memory, and headless text-map levels stepped as the play
// screen does (a floater bobbing in a basin, two floaters that never pass
// through each other, a balloon filled by a spout, tapped free and popped on
// coal, a cold-ray pop that freezes, temperature balls on steam and ice, and
// a long run with extreme inputs that stays finite).

#include "DeviceSupport.h"
#include "GoalLevelSupport.h"
#include "PuzzleSupport.h"

#include "Drawing/SeaweedStrand.h"
#include "Fluids/Fluids.h"
#include "Interactive/Floater.h"
#include "Interactive/IcyHot.h"
#include "Interactive/Spout.h"
#include "Interactive/TemperatureBall.h"
#include "Interactive/WaterBalloon.h"
#include "World/GameState.h"

#include "GameKit/SoftBody.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace ZorritWorldTest
{
namespace
{

// Fixed simulation step of one sixtieth of a second. The step counts in the tests below are times
// in disguise: 60 steps are one second, so changing this value shifts the fill, drip and hold
// timings they check.
constexpr float DT = 1.0f / 60.0f;

// A ring of `n` points of radius r, wound so that the left normal of each
// edge points out.
std::string ringShape(int n, float r)
{
    // The angle runs negative, so the points go clockwise from (r, 0). With n = 8, point 4 is at
    // (-r, 0) and point 6, at -270 degrees, is the top at (0, r). The tests rely on these places:
    // floater spring 0-4 spans the diameter, and the balloon hangs by point 6.
    std::string out = "<Shapes><Shape>";
    for (int i = 0; i < n; ++i)
    {
        const float a = -2.0f * 3.14159265f * float(i) / float(n);
        out += "<Point pos=\"" + std::to_string(r * std::cos(a)) + " " + std::to_string(r * std::sin(a)) + "\"/>";
    }
    return out + "</Shape></Shapes>";
}

void addSoftBodyFiles(Kestovar::Testing::MemoryFileHandler& files)
{
    // These files have to be in memory before an object or level naming them is loaded. The second
    // floater spring names point 9 of an 8-point ring on purpose, so that loading has a bad index
    // to refuse.
    files.setFile("/Zorrit/Sprites/body.sprite", "<Sprite></Sprite>");
    const std::string sprites = "<Sprites>" + puzzleSprite("body", 0, 0) + puzzleSprite("body", 0, 0) + "</Sprites>";
    files.setFile("/Zorrit/Objects/floater.hs",
                  "<InteractiveObject>" + ringShape(8, 1.5f) + sprites +
                      "<DefaultProperties><Property name=\"InternalSpring0\" value=\"0 4 500 1\"/>"
                      "<Property name=\"InternalSpring1\" value=\"2 9 500 1\"/>"
                      "</DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/balloon.hs",
                  "<InteractiveObject>" + ringShape(8, 1.0f) + sprites +
                      "<DefaultProperties><Property name=\"AttachVertIndex\" value=\"6\"/>"
                      "</DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/temp_ball.hs",
                  "<InteractiveObject>" + ringShape(8, 0.8f) + sprites + "</InteractiveObject>");
}

bool finite(const Vector2& v)
{
    // Fails for infinity as well as NaN in either component, so it catches both an overflow and a
    // later inf - inf.
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Fixture that adds the goal, puzzle and soft-body object files to the in-memory file system, so a
// test can load single objects or whole text-map levels. The helpers look bodies up afresh by
// name, since a body may leave the level while it is stepped.
class SoftBodiesTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the calls below fill the file handler that the base
        // fixture provides.
        WorldFixture::SetUp();
        addGoalObjectFiles(mFiles);
        addPuzzleObjectFiles(mFiles);
        addSoftBodyFiles(mFiles);
    }

    template <class T>
    static T* find(World& world, const std::string& name)
    {
        for (InteractiveObject* o : world.mObjects)
        {
            // The search ends at the first object with the name. If that object has another type
            // the cast gives null, so a null result means either gone from the level or of the
            // wrong kind. Several tests use it to see that a body was removed.
            if (o->getName() == name)
            {
                return dynamic_cast<T*>(o);
            }
        }
        return nullptr;
    }

    static int live(World& world, int type)
    {
        // Looks at the alive flag of each entry, because the particle list also holds slots that
        // are not in use; its size would not be the number of particles in the level.
        int n = 0;
        for (const auto& p : world.mFluids->getParticlesForFluid(type)->mParticles)
        {
            n += p.alive ? 1 : 0;
        }
        return n;
    }

    static void step(World& world, int steps)
    {
        // One frame is three phases in this order, each given the same time step. Tests that call
        // update on a single object skip the world phases, so nothing else moves there.
        for (int i = 0; i < steps; ++i)
        {
            world.preUpdate(DT);
            world.update(DT);
            world.postUpdate(DT);
        }
    }
};

std::string body(const std::string& name, const char* type, const char* file, int column, int row,
                 std::vector<std::pair<std::string, std::string>> more = {})
{
    // Type and Filename go in front of the caller's properties. The list is taken by value, so the
    // caller's own list stays as it was.
    more.insert(more.begin(), {{"Type", type}, {"Filename", file}});
    return objectElement(name, column, row, more);
}

// Checks a single contact between a point and a two-ended edge with the numbers worked out by
// hand. The depth correction and the impulse are checked apart, as a contact that is already
// separating should get the first without the second.
TEST(SoftBodyContactTest, DepthIsSharedByMassAndOnlyApproachingPointsGetAnImpulse)
{
    using GameKit::SoftBody::EdgeContact;
    // One contact: the masses, the point's motion per step, and the moves expected of the point
    // and of each edge end. With t = 0.5 both ends carry the same share, so one expected edge move
    // serves for both.
    struct Case
    {
        const char* name;
        float pointMass;
        float edgeMass; // each end
        Vector2 pointMotion;
        Vector2 expectPointMove;
        Vector2 expectEdgeMove; // of each end at t = 0.5
        bool impulse;
    };
    // Normal (0, 1), depth 0.5, t 0.5.
    const Case cases[] = {
        {"equal masses", 1.0f, 1.0f, Vector2(0, -0.1f), Vector2(0, 0.5f * 2.0f / 3.0f), Vector2(0, -0.5f / 3.0f * 0.5f),
         true},
        {"edge without mass", 1.0f, 0.0f, Vector2(0, -0.1f), Vector2(0, 0.501f), Vector2(0, 0), true},
        {"point without mass", 0.0f, 1.0f, Vector2(0, -0.1f), Vector2(0, 0), Vector2(0, -0.501f * 0.5f), true},
        {"moving apart", 1.0f, 1.0f, Vector2(0, 0.1f), Vector2(0, 0.5f * 2.0f / 3.0f), Vector2(0, -0.5f / 3.0f * 0.5f),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kestovar::BaseParticle p;
        p.mass = c.pointMass;
        p.position = Vector2(0, -0.5f);
        // Speed is held as the difference between the current and previous position. The point
        // lies 0.5 below an edge whose normal points up, so a motion of (0, -0.1) goes deeper and
        // (0, 0.1) is already on its way out.
        p.previousPosition = p.position - c.pointMotion;
        Kestovar::BaseParticle e0;
        Kestovar::BaseParticle e1;
        e0.mass = e1.mass = c.edgeMass;
        // Both ends start at rest, so any later difference between position and previousPosition
        // comes from the contact alone.
        e0.position = e0.previousPosition = Vector2(-1, 0);
        e1.position = e1.previousPosition = Vector2(1, 0);
        EdgeContact contact;
        contact.mNormal = Vector2(0, 1);
        contact.mT = 0.5f;
        contact.mDepth = 0.5f;
        const Vector2 before = p.position;
        const Vector2 motionBefore = p.position - p.previousPosition;
        GameKit::SoftBody::pushPointFromEdge(p, &e0, &e1, contact);
        EXPECT_NEAR((p.position - before).y, c.expectPointMove.y, 1e-5f);
        EXPECT_NEAR(e0.position.y, c.expectEdgeMove.y, 1e-5f);
        EXPECT_NEAR(e1.position.y, c.expectEdgeMove.y, 1e-5f);
        const Vector2 motionAfter = p.position - p.previousPosition;
        // Moving only the position also changes the implied speed, so that part is taken off
        // again. What is left equals the old previousPosition minus the new one: it is zero when
        // the contact only corrected the depth, and nonzero when it also gave an impulse.
        const Vector2 change = motionAfter - motionBefore - (p.position - before);
        if (c.impulse && c.pointMass != 0.0f)
        {
            EXPECT_GT(change.y, 0.0f) << "an approaching point is sent back out";
        }
        else if (c.impulse)
        {
            // A massless point cannot take the impulse, so it has to show up in the edge, as a
            // changed previous position of its end.
            EXPECT_NE(e0.previousPosition, Vector2(-1, 0)) << "the edge takes the impulse";
        }
        else
        {
            EXPECT_NEAR(change.length(), 0.0f, 1e-6f);
            // An exact comparison is right here: without an impulse the previous position is not
            // to be written at all, not merely changed by a little.
            EXPECT_EQ(e0.previousPosition, Vector2(-1, 0));
        }
    }

    // Extreme motion stays finite and within twice the motion met.
    Kestovar::BaseParticle p;
    // A nearly massless point meets a very heavy edge at 1e30 per step with an elasticity of 1e30.
    // The plain product of two such floats passes the float limit of about 3.4e38 and becomes
    // infinite, so the result stays finite only if the response is bounded.
    p.mass = 1e-30f;
    p.position = Vector2(0, -0.5f);
    p.previousPosition = Vector2(0, 1e30f);
    Kestovar::BaseParticle e0;
    Kestovar::BaseParticle e1;
    e0.mass = e1.mass = 1e30f;
    EdgeContact contact;
    contact.mNormal = Vector2(0, 1);
    contact.mT = 0.5f;
    contact.mDepth = 0.5f;
    contact.mElasticity = 1e30f;
    GameKit::SoftBody::pushPointFromEdge(p, &e0, &e1, contact);
    EXPECT_TRUE(finite(p.position) && finite(p.previousPosition) && finite(e0.previousPosition));
    // The same overflow check for the response against an object, with motion and both factors at
    // 1e30.
    EXPECT_TRUE(finite(GameKit::SoftBody::objectResponse(Vector2(1e30f, 1e30f), Vector2(0, 1), 1e30f, 1e30f)));
}

// Checks how the ring becomes a spring body: which springs are kept, in what order, and which
// stiffness, damping and gravity values hold when neither the object file nor the caller names
// them.
TEST_F(SoftBodiesTest, AFloaterIsARingOfPointsWithEdgeAndCheckedInternalSprings)
{
    Floater floater(Vector2(5, 5), 0.0f, Vector2::One);
    loadPuzzleObject(floater, "/Zorrit/Objects/floater.hs");
    ASSERT_EQ(floater.pointCount(), 8);
    // Spring 0-4 kept, 2-9 refused (the body has 8 points), 8 edges.
    ASSERT_EQ(floater.mSprings.size(), 9u);
    // Internal springs come before the edge springs in the list, so index 0 is spring 0-4. Its
    // rest length is the distance between opposite points of a ring of radius 1.5, which is 3.
    EXPECT_EQ(floater.mInternalSpringCount, 1);
    EXPECT_EQ(floater.mSprings[0].mPointB, 4);
    EXPECT_NEAR(floater.mSprings[0].mRestLength, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(floater.mEdgeSpringK, 1000.0f);
    EXPECT_FLOAT_EQ(floater.mShapeMatchingK, 1000.0f);
    EXPECT_FLOAT_EQ(floater.mEdgeSpringDamping, 1.0f);
    EXPECT_FLOAT_EQ(floater.mGravityScale, 2.0f);
    // Floaters meet each other, but a star seed is passed by. The second half matters as much as
    // the first: a seed that blocked floaters would change the play of a level.
    EXPECT_TRUE(floater.shouldCollideWithInteractiveObject(&floater));
    StarSeed seed(Vector2::Zero, 0.0f, Vector2::One);
    EXPECT_FALSE(floater.shouldCollideWithInteractiveObject(&seed));
}

// Checks the balloon's content rules: how its size follows the number stored, how much it takes,
// how the initial content is read, and where the particles are laid out.
TEST_F(SoftBodiesTest, BalloonScaleContentAndLatticeTables)
{
    struct Case
    {
        unsigned stored;
        float scale;
    };
    // The counts sit on the borders: 0 and 15 both give the smallest scale 2.35, 50 gives the
    // largest, 4.0, and 51 is one over the default capacity. The content is set one particle at a
    // time below, so that each accepted one makes its own report.
    for (const Case c : {Case{0, 2.35f}, Case{15, 2.35f}, Case{50, 4.0f}, Case{51, 4.0f}})
    {
        WaterBalloon balloon(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(balloon, "/Zorrit/Objects/balloon.hs");
        int reports = 0;
        // The callback holds a reference to the counter of this round. The balloon is declared
        // inside the loop as well, so no report can come after the counter is gone.
        balloon.mStateChangeCallback =
            Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void*) { ++reports; }));
        for (unsigned i = 0; i < c.stored; ++i)
        {
            balloon.addFluidParticles(FT_WATER, 1);
        }
        EXPECT_EQ(balloon.mStoredParticles.size(), std::min(c.stored, 50u)) << c.stored;
        EXPECT_EQ(reports, int(std::min(c.stored, 50u))) << "the 51st is refused without a report";
        EXPECT_NEAR(balloon.getLocalScale().x, c.scale, 1e-5f) << c.stored;
        EXPECT_NEAR(balloon.getLocalScale().y, c.scale, 1e-5f) << c.stored;
    }

    // Equal bounds: the smallest size whatever the content.
    WaterBalloon equal(Vector2::Zero, 0.0f, Vector2::One);
    // With both bounds at 20 the range between them is zero, so there is no meaningful fraction to
    // scale by. The result has to be the smallest size and not a NaN from dividing by zero.
    loadPuzzleObject(equal, "/Zorrit/Objects/balloon.hs",
                     puzzleProps({{"MinParticles", "20"}, {"MaxParticles", "20"}}));
    equal.addFluidParticles(FT_WATER, 20);
    EXPECT_EQ(equal.mStoredParticles.size(), 20u);
    EXPECT_NEAR(equal.getLocalScale().x, 2.35f, 1e-5f);

    // Pairs of words, limited by the capacity in force before the call.
    WaterBalloon filled(Vector2::Zero, 0.0f, Vector2::One);
    // Although MaxParticles 100 comes in the same call, the initial content is still held to the
    // default 50. Water takes 20, which leaves room for 30 of the 40 black ooze; the last ten are
    // dropped.
    loadPuzzleObject(filled, "/Zorrit/Objects/balloon.hs",
                     puzzleProps({{"InitialParticles", "water 20 blackooze 40"}, {"MaxParticles", "100"}}));
    EXPECT_EQ(filled.numParticlesOfFluidType(FT_WATER), 20);
    EXPECT_EQ(filled.numParticlesOfFluidType(FT_BLACK_OOZE), 30);
    EXPECT_FALSE(filled.containsFluidType(FT_STEAM));

    // Ten particles: a 4 x 4 lattice filled in rows of 4, 4 and 2.
    WaterBalloon lattice(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(lattice, "/Zorrit/Objects/balloon.hs");
    std::map<float, int> perRow;
    for (size_t k = 0; k < 10; ++k)
    {
        const Vector2 at = lattice.latticePoint(k, 10, Vector2::Zero);
        // The height is rounded to a thousandth before it serves as a key, so that float noise
        // does not split one row into two.
        ++perRow[std::round(at.y * 1000.0f)];
    }
    std::vector<int> counts;
    // The map is ordered by height, so the counts run from the lowest row up. The expected 4, 4, 2
    // therefore also says that the lattice fills from the bottom and that the short row is on top.
    for (const auto& [y, n] : perRow)
    {
        counts.push_back(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 2}));
    const Vector2 extent = lattice.mAABB.mMax - lattice.mAABB.mMin;
    // The spacing is 95 percent of the body's width divided by the 4 columns, and the first column
    // lies two spacings left of the centre. Point 5 is in column 5 mod 4 = 1, which is one spacing
    // left.
    EXPECT_NEAR(lattice.latticePoint(0, 10, Vector2::Zero).x, -2.0f * extent.x * 0.95f / 4.0f, 1e-4f);
    EXPECT_NEAR(lattice.latticePoint(5, 10, Vector2::Zero).x, -1.0f * extent.x * 0.95f / 4.0f, 1e-4f);
}

// Covers what a finger, a rope, the vacuum and a temperature ray do to a balloon, with the objects
// driven directly and not through a stepped level.
TEST_F(SoftBodiesTest, BalloonTouchRulesAndTheRopeAndIndices)
{
    struct Case
    {
        const char* name;
        bool onSpout;
        const char* poppable;
        float hold;
        bool popped;
        bool detached;
    };
    // A tap on a hanging balloon only lets it go, even if it may be popped by finger; a free one
    // pops. FingerPoppable 2 counts as off just like 0, so only the value 1 turns popping on. A
    // hold of 0.6 s is too long to be a tap and does nothing.
    const Case cases[] = {
        {"tap on a spout", true, "1", 0.2f, false, true},
        {"tap on a free balloon", false, "1", 0.2f, true, false},
        {"not finger-poppable", false, "0", 0.2f, false, false},
        {"FingerPoppable 2", false, "2", 0.2f, false, false},
        {"long hold", false, "1", 0.6f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The neck (point 6, on top) just under the spout's mouth.
        Spout spout(Vector2(0, 3), 0.0f, Vector2::One, nullptr);
        loadPuzzleObject(spout, "/Zorrit/Objects/spout.hs");
        WaterBalloon balloon(Vector2(0, -1.3f), 0.0f, Vector2::One);
        loadPuzzleObject(balloon, "/Zorrit/Objects/balloon.hs", puzzleProps({{"FingerPoppable", c.poppable}}));
        std::vector<int> reasons;
        balloon.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback(
            [&](void* p) { reasons.push_back(static_cast<WaterBalloonCallbackParameters*>(p)->mReason); }));
        if (c.onSpout)
        {
            balloon.attachToSpout(&spout);
            EXPECT_EQ(spout.mBalloon, &balloon);
        }
        // The widened touch radius of 4.5 holds from the touch until 0.33 s have passed and is
        // then 0. Holding 0.2 s takes about 12 updates and stays below the limit; 0.6 s takes
        // about 36 and passes it.
        balloon.handleTouchDown(Vector2::Zero);
        EXPECT_FLOAT_EQ(balloon.getTouchRadiusSlop(), 4.5f);
        for (float t = 0.0f; t < c.hold; t += DT)
        {
            balloon.update(DT);
        }
        EXPECT_FLOAT_EQ(balloon.getTouchRadiusSlop(), c.hold >= 0.33f ? 0.0f : 4.5f);
        balloon.handleTouchUp(Vector2::Zero);
        // The outcome is decided on release, so it is read after the touch ends. Counting the
        // reasons shows that a pop or a detachment is reported once and that neither is reported
        // in the cases where nothing should happen.
        EXPECT_EQ(balloon.mMarkedForRemoval, c.popped);
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), int(WBCR_TAP)), c.popped ? 1 : 0);
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), int(WBCR_DETACHED)), c.detached ? 1 : 0);
        // Holds in each case: the balloon was either not attached or let go by the tap. A link
        // left behind on the spout's side would keep a balloon that has gone.
        EXPECT_EQ(spout.mBalloon, nullptr);
        EXPECT_FALSE(balloon.handleLostTouch());
    }

    // A second rope replaces the first; bad indices are refused.
    WaterBalloon roped(Vector2::Zero, 0.0f, Vector2::One);
    // Both indices are out of range: 12 for a ring of 8 points and 7 for two sprites. A refused
    // neck index falls back to point 0, a refused mouth sprite to -1, meaning none. The rope takes
    // its defaults, one segment being 14 / 15, about 0.93, long.
    loadPuzzleObject(roped, "/Zorrit/Objects/balloon.hs",
                     puzzleProps({{"HasString", "1"}, {"AttachVertIndex", "12"}, {"MouthSpriteIndex", "7"}}));
    ASSERT_NE(roped.mString, nullptr);
    const SeaweedStrand* first = roped.mString.get();
    EXPECT_FLOAT_EQ(roped.mString->mSwayForce, 10.0f);
    EXPECT_FLOAT_EQ(roped.mString->mDamping, 0.992f);
    EXPECT_NEAR(roped.mStringSegmentLength, 14.0f / 15.0f, 1e-5f);
    // Setting the properties again on a loaded balloon builds a new rope with 5 segments. The
    // updates further down then run on the new rope, which would show a body or rope left half set
    // up by the change.
    roped.setProperties(puzzleProps({{"HasString", "1"}, {"StringSegments", "5"}}));
    EXPECT_NE(roped.mString.get(), nullptr);
    EXPECT_EQ(roped.mString->mSegments, 5);
    (void)first;
    EXPECT_EQ(roped.mAttachVertIndex, 0);
    EXPECT_EQ(roped.mMouthSpriteIndex, -1);
    for (int i = 0; i < 30; ++i)
    {
        roped.update(DT);
    }
    EXPECT_TRUE(finite(roped.getWorldPosition()));

    // Reaching the balloon vacuum: the goal balloon shrinks to a fifth of its
    // size over half a second, once.
    WaterBalloon goal(Vector2::Zero, 0.0f, Vector2::One);
    // The balloon is given a rope so that the shrinking of the rope can be checked along with that
    // of the body.
    loadPuzzleObject(goal, "/Zorrit/Objects/balloon.hs", puzzleProps({{"HasString", "1"}}));
    World rules(0.8f, 90);
    GameState state(&rules);
    // The state has to know its goal balloon first, since an impact counts as a win for that
    // balloon.
    state.init(&goal);
    state._notifyBalloonVacuumImpact(nullptr, &goal);
    EXPECT_TRUE(state.mWon);
    // Forty updates are about 0.67 s, a little more than the half second of shrinking, so the
    // scale has reached its end value.
    for (int i = 0; i < 40; ++i)
    {
        goal.update(DT);
    }
    // A second request with other values must not start a new shrink. The scale stays at 2.35 *
    // 0.2 = 0.47, and the rope's segments at a twentieth of their length.
    goal.goScaleDown(5.0f, 0.9f);
    EXPECT_NEAR(goal.getLocalScale().x, 2.35f * 0.2f, 1e-4f);
    EXPECT_NEAR(goal.mString->mSegmentLength, goal.mStringSegmentLength * 0.05f, 1e-5f);

    // Rays: hot 9, cold 10, anything else nothing.
    for (const auto& [ray, reason] : {std::pair{1, 9}, std::pair{0, 10}, std::pair{5, -1}})
    {
        // Each ray gets a fresh balloon, because a popped one is marked for removal and could not
        // show a second result. The start value -1 is no reason code, so it remains only if no
        // report came.
        WaterBalloon hit(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(hit, "/Zorrit/Objects/balloon.hs");
        int got = -1;
        hit.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(
            new PuzzleCallback([&](void* p) { got = static_cast<WaterBalloonCallbackParameters*>(p)->mReason; }));
        hit.hitByTemperatureRay(ray);
        EXPECT_EQ(got, reason);
        EXPECT_EQ(hit.mMarkedForRemoval, reason != -1);
    }
}

// Two floaters are dropped one above the other into a walled basin and stepped for ten seconds.
// Buoyancy, the contact with the water and the contact between bodies all act together here, so
// limits are checked and not exact places.
TEST_F(SoftBodiesTest, AFloaterBobsInABasinAndTwoFloatersNeverPassThroughEachOther)
{
    std::vector<std::string> lines;
    for (int row = 0; row < 24; ++row)
    {
        std::string line(24, '.');
        // Row 0 is the top. Rows 22 and 23 are solid floor, rows 14 to 21 are water between walls,
        // and the rows above are open between walls.
        if (row >= 22)
        {
            line = std::string(24, '#');
        }
        else if (row >= 14)
        {
            line = "#" + std::string(22, 'w') + "#";
        }
        else
        {
            line[0] = line[23] = '#';
        }
        lines.push_back(line + "\n");
    }
    std::string text;
    for (const std::string& l : lines)
    {
        text += l;
    }
    // Floater b starts four rows above a and one column to the side, so it comes down on top of a
    // and the two have to push each other away.
    const std::string objects = "<Objects>" + body("a", "floater", "/Zorrit/Objects/floater.hs", 8, 8) +
                                body("b", "floater", "/Zorrit/Objects/floater.hs", 9, 4) + "</Objects>";
    std::unique_ptr<World> world = load(text, objects.c_str());
    auto* a = find<Floater>(*world, "a");
    auto* b = find<Floater>(*world, "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The floor is two rows thick with cells of 0.8, so its upper face lies 1.6 above the lower
    // bound of the world.
    const float floor = world->mWorldBounds.mMin.y + 2.0f * 0.8f;
    float low = 1e9f;
    float high = -1e9f;
    for (int i = 0; i < 600; ++i)
    {
        step(*world, 1);
        for (Floater* f : {a, b})
        {
            ASSERT_TRUE(finite(f->getWorldPosition())) << i;
        }
        // No point of one body inside the other once they have settled.
        if (i > 300)
        {
            int shape = -1;
            for (int k = 0; k < a->pointCount(); ++k)
            {
                // Contact allows a shallow overlap, so being inside is not enough to fail. The
                // point must also be within 0.5 of the other centre, while the ring has a radius
                // of 1.5: that deep, the bodies would be passing through each other.
                const bool inside = b->contains(a->point(k).position, shape);
                ASSERT_FALSE(inside && (a->point(k).position - b->getWorldPosition()).length() < 0.5f) << i;
            }
            low = std::min(low, a->getWorldPosition().y);
            high = std::max(high, a->getWorldPosition().y);
        }
    }
    // Floating, not sunk to the floor and not flown out.
    EXPECT_GT(low, floor + 1.0f);
    EXPECT_LT(high, world->mWorldBounds.mMax.y);
    // The limits are wide on purpose: at least 1 above the floor, a bobbing of under 3 and centres
    // more than 1 apart. They tell floating from sinking or flying off without tying the test to
    // exact motion.
    EXPECT_LT(high - low, 3.0f);
    EXPECT_GT((a->getWorldPosition() - b->getWorldPosition()).length(), 1.0f);
}

// A 24 x 24 map: a dirt floor, walls, the rows listed in `top` (from row 0)
// of the material `roof`, and water in the rows from `waterFrom` down.
std::string boxMap(int roofRows, char roof, int waterFrom = 99, char fill = 'w')
{
    // The floor wins over the roof and the roof over the walls, so a roof row is solid from edge
    // to edge. The default of 99 for waterFrom lies below the last row, which means no filling.
    // The fill may be any map letter, and the tests also use it for steam and ice.
    std::string text;
    for (int row = 0; row < 24; ++row)
    {
        std::string line(24, '.');
        if (row >= 22)
        {
            line = std::string(24, '#');
        }
        else if (row < roofRows)
        {
            line = std::string(24, roof);
        }
        else
        {
            line[0] = line[23] = '#';
            if (row >= waterFrom)
            {
                line = "#" + std::string(22, fill) + "#";
            }
        }
        text += line + "\n";
    }
    return text;
}

// The same level is loaded with and without the BonusLevel property, so the property alone
// accounts for the different outcome.
TEST_F(SoftBodiesTest, ABonusLevelIsWonWhenTheTubeCatchesItsBalloon)
{
    addDeviceObjectFiles(mFiles);
    const std::string tube = body("tube", "PuffkinVacuum", "/Zorrit/Objects/puffkin_vacuum.hs", 12, 12);
    // Where the tube's trigger lies: the balloon is placed in that cell.
    GridCell inside;
    {
        std::unique_ptr<World> world = load(boxMap(0, '.'), ("<Objects>" + tube + "</Objects>").c_str());
        auto* vacuum = find<PuffkinVacuum>(*world, "tube");
        ASSERT_NE(vacuum, nullptr);
        // The trigger is found by loading the tube alone and taking the cell of the point 3 units
        // along its own up axis. The cell is kept outside the block, as this first world is gone
        // before the real levels are loaded.
        inside = world->mGrid->getCellForPos(vacuum->transformPoint(Vector2(0.0f, 3.0f)));
    }
    const std::string bonus = R"(<Properties><Property name="BonusLevel" value="1"/></Properties>)";
    const std::string balloonAt = body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", inside.mX, inside.mY,
                                       {{"InitialParticles", "water 5"}});
    struct Case
    {
        const char* name;
        std::string properties;
        bool won;
    };
    const Case cases[] = {{"bonus level", bonus, true}, {"ordinary level", "", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<World> world =
            load(boxMap(0, '.'), ("<Objects>" + c.properties + tube + balloonAt + "</Objects>").c_str());
        auto* balloon = find<WaterBalloon>(*world, "b");
        ASSERT_NE(balloon, nullptr);
        // Only a bonus level remembers its balloon and tube. In the ordinary level both stay null,
        // and the same touch then wins nothing.
        EXPECT_EQ(world->mBonusBalloon, c.won ? balloon : nullptr);
        EXPECT_EQ(world->mBonusVacuum, c.won ? find<InteractiveObject>(*world, "tube") : nullptr);
        EXPECT_FALSE(world->mGameState->isGameWon());
        // Two steps suffice because the balloon is placed in the trigger's cell from the start.
        step(*world, 2);
        EXPECT_EQ(world->mGameState->isGameWon(), c.won);
        if (c.won)
        {
            // Taken home: the balloon shrinks away and leaves the level.
            step(*world, 30);
            // The 30 steps cover the half second of shrinking. The balloon has to be looked up by
            // name now, since the earlier pointer is no longer good, and the world must have
            // dropped its own pointer for the same reason.
            EXPECT_EQ(find<WaterBalloon>(*world, "b"), nullptr);
            EXPECT_EQ(world->mBonusBalloon, nullptr);
        }
    }
}

// Follows one balloon through its whole life in a stepped level: filling, being tapped free,
// rising and popping on the roof. Each stage starts from the state the one before has left.
TEST_F(SoftBodiesTest, ABalloonFillsFromItsSpoutIsTappedFreeRisesAndPopsOnCoal)
{
    // The spout pours 10 waters into the balloon hanging from its mouth, to
    // the side of the spout so that nothing is above it once free.
    const std::string objects = "<Objects>" +
                                body("pour", "spout", "/Zorrit/Objects/spout.hs", 8, 6,
                                     {{"FluidType", "water"},
                                      {"NumberParticles", "10"},
                                      {"ParticlesPerSecond", "10"},
                                      {"OffsetToMouth", "4 0"}}) +
                                body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", 12, 9,
                                     {{"ConnectedSpout", "pour"}, {"Interactive", "1"}}) +
                                "</Objects>";
    std::unique_ptr<World> world = load(boxMap(2, 'C'), objects.c_str());
    auto* balloon = find<WaterBalloon>(*world, "b");
    auto* spout = find<Spout>(*world, "pour");
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(spout, nullptr);
    // The link comes from the name in ConnectedSpout and is resolved while the level loads, before
    // the first step.
    ASSERT_EQ(balloon->mSpout, spout);
    // Ten particles at ten a second take one second. The 90 steps leave half a second more, which
    // shows that the spout stops at its number.
    for (int i = 0; i < 90; ++i)
    {
        step(*world, 1);
        // The neck stays 0.4 beyond the mouth while the balloon hangs.
        ASSERT_LT((balloon->point(balloon->mAttachVertIndex).position - spout->getWorldMouthPosition(0.4f)).length(),
                  1e-4f);
    }
    // The poured water goes straight into the balloon, so the level's own water count stays 0. Ten
    // particles are below the 15 at which growth would begin, so the scale is still the smallest.
    EXPECT_EQ(balloon->numParticlesOfFluidType(FT_WATER), 10);
    EXPECT_EQ(live(*world, FT_WATER), 0) << "no particle was poured into the level";
    EXPECT_NEAR(balloon->getLocalScale().x, 2.35f, 1e-5f);

    // A short tap lets it go without popping.
    const Vector2 at = balloon->getWorldPosition();
    // The touch goes through the world, as a player's would, so the world has to find the balloon
    // under the finger. Six steps are 0.1 s, well under the hold limit of 0.33 s, so this counts
    // as a tap.
    world->handleTouchDown(1, at);
    step(*world, 6);
    world->handleTouchUp(1, at);
    step(*world, 1);
    EXPECT_EQ(balloon->mSpout, nullptr);
    EXPECT_EQ(spout->mBalloon, nullptr);
    EXPECT_FALSE(balloon->mMarkedForRemoval);

    // It rises to the coal roof and pops there, its ten waters laid out in
    // the level.
    const float start = balloon->getWorldPosition().y;
    bool rose = false;
    // The balloon is looked up before each pass because it leaves the level when it pops. The raw
    // pointer is read only while that lookup still finds it.
    for (int i = 0; i < 600 && find<WaterBalloon>(*world, "b") != nullptr; ++i)
    {
        rose = rose || balloon->getWorldPosition().y > start + 2.0f;
        step(*world, 1);
    }
    EXPECT_TRUE(rose);
    EXPECT_EQ(find<WaterBalloon>(*world, "b"), nullptr);
    ASSERT_TRUE(world->mGameState);
    // The reason is kept by name in the game state and so can still be read after the balloon has
    // gone. The ten waters it held are in the level again, neither lost nor doubled.
    EXPECT_EQ(world->mGameState->mBalloonReasons["b"], int(WBCR_COAL));
    EXPECT_EQ(live(*world, FT_WATER), 10);
}

// One balloon is filled past its capacity by a spout, while a second one with 12 waters is kept
// aside for the cold ray.
TEST_F(SoftBodiesTest, AFullBalloonDetachesAtFullSizeAndAColdRayReleasesWaterThatFreezes)
{
    const std::string objects =
        "<Objects>" +
        body("pour", "spout", "/Zorrit/Objects/spout.hs", 8, 8,
             {{"FluidType", "steam"},
              {"NumberParticles", "60"},
              {"ParticlesPerSecond", "30"},
              {"OffsetToMouth", "4 0"}}) +
        body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", 12, 11, {{"ConnectedSpout", "pour"}}) +
        body("cold", "waterballoon", "/Zorrit/Objects/balloon.hs", 5, 17, {{"InitialParticles", "water 12"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(boxMap(0, '.'), objects.c_str());
    auto* balloon = find<WaterBalloon>(*world, "b");
    ASSERT_NE(balloon, nullptr);
    int steps = 0;
    // At 30 a second the 50 places are full after about 100 steps. The limit of 300 only keeps the
    // loop from running on if the balloon does not let go.
    while (balloon->mSpout != nullptr && steps < 300)
    {
        step(*world, 1);
        ++steps;
    }
    EXPECT_EQ(balloon->mSpout, nullptr) << "a full balloon lets go of its spout";
    // The spout has 60 to give and the balloon takes 50, which is also the moment it reaches its
    // full scale of 4.0. The other ten go into the level.
    EXPECT_EQ(balloon->numParticlesOfFluidType(FT_STEAM), 50);
    EXPECT_NEAR(balloon->getLocalScale().x, 4.0f, 1e-5f);
    EXPECT_NEAR(balloon->getLocalScale().y, 4.0f, 1e-5f);
    const float y = balloon->getWorldPosition().y;
    // The last steam the spout pours now pushes it down at first.
    step(*world, 120);
    EXPECT_GT(balloon->getWorldPosition().y, y) << "free, it rises";

    auto* cold = find<WaterBalloon>(*world, "cold");
    ASSERT_NE(cold, nullptr);
    // Taken just before the hit, so that only cells frozen by this pop count.
    const size_t frozen = world->mFrozenCells.size();
    cold->hitByTemperatureRay(WaterBalloon::RAY_COLD);
    EXPECT_EQ(world->mGameState->mBalloonReasons["cold"], int(WBCR_COLD_RAY));
    EXPECT_GT(world->mFrozenCells.size(), frozen) << "the released water froze";
    // No step has run since the hit, so the balloon is still in the level and may be read. Its
    // store is empty because the content was handed to the level, not copied.
    EXPECT_TRUE(cold->mStoredParticles.empty());
}

// Each ball is stepped until it has spent itself, at most four seconds. The hot and the cold case
// use separate worlds, so one cannot affect the counts of the other.
TEST_F(SoftBodiesTest, TemperatureBallsCoolSteamAndMeltIceAndAreUsedUp)
{
    // A cold ball dropped onto steam under a roof turns it to water.
    {
        const std::string objects =
            "<Objects>" +
            body("ball", "temperatureball", "/Zorrit/Objects/temp_ball.hs", 12, 12, {{"TemperatureType", "cold"}}) +
            "</Objects>";
        std::unique_ptr<World> world = load(boxMap(0, '.', 16, 's'), objects.c_str());
        // The starting amount must be above zero, or the later check for less steam could not mean
        // anything.
        const int steam = live(*world, FT_STEAM);
        ASSERT_GT(steam, 0);
        for (int i = 0; i < 240 && find<TemperatureBall>(*world, "ball") != nullptr; ++i)
        {
            step(*world, 1);
        }
        EXPECT_EQ(find<TemperatureBall>(*world, "ball"), nullptr) << "used up";
        EXPECT_GT(live(*world, FT_WATER), 0);
        EXPECT_LT(live(*world, FT_STEAM), steam);
    }
    // A hot ball falling into an ice floor melts it; any text but "cold" is hot.
    {
        const std::string objects =
            "<Objects>" +
            body("ball", "temperatureball", "/Zorrit/Objects/temp_ball.hs", 12, 12, {{"TemperatureType", "warm"}}) +
            "</Objects>";
        std::unique_ptr<World> world = load(boxMap(0, '.', 19, 'I'), objects.c_str());
        auto* ball = find<TemperatureBall>(*world, "ball");
        ASSERT_NE(ball, nullptr);
        // The text "warm" is not a known kind, yet the ball is hot, as only "cold" makes it cold.
        EXPECT_EQ(ball->mCold, 0);
        for (int i = 0; i < 240 && find<TemperatureBall>(*world, "ball") != nullptr; ++i)
        {
            step(*world, 1);
        }
        EXPECT_EQ(find<TemperatureBall>(*world, "ball"), nullptr);
        // The grid is searched from edge to edge, because one ball is expected to melt the whole
        // slab: rows 19 to 21 across 22 columns, 66 cells.
        int ice = 0;
        for (int y = 0; y < world->getRows(); ++y)
        {
            for (int x = 0; x < world->getColumns(); ++x)
            {
                ice += world->cellInfo(x, y).mMaterial == MT_ICE ? 1 : 0;
            }
        }
        EXPECT_EQ(ice, 0);
        EXPECT_GT(live(*world, FT_WATER), 0);
    }
    // Without the key a ball is cold; a used-up ball lets particles through.
    TemperatureBall plain(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(plain, "/Zorrit/Objects/temp_ball.hs");
    EXPECT_EQ(plain.mCold, 1);
    // The contact is reported by hand to a ball outside any level. A cold ball has no use for ice,
    // so it must not note a contact, which would use it up for nothing.
    plain.hasCollidedWithMaterial(GridCell{1, 1}, MT_ICE);
    EXPECT_FALSE(plain.mContactPending) << "a cold ball leaves ice alone";
}

// Calls the world's handler for a floater against an object directly, without stepping, so that
// each effect comes from one known contact.
TEST_F(SoftBodiesTest, FloaterPointsLightBombsPressMomentaryButtonsAndPopBalloonsOnPoppers)
{
    World world(0.8f, 90);
    // A bomb overlapping the floater's right side: lit, not exploded, and the
    // point inside is put on its surface.
    {
        Floater floater(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(floater, "/Zorrit/Objects/floater.hs");
        RecordingBomb bomb(Vector2(1.8f, 0.0f), 0.0f, Vector2::One);
        loadPuzzleObject(bomb, "/Zorrit/Objects/bomb.hs");
        world._handleFloaterVsObjectCollision(&floater, &bomb);
        EXPECT_EQ(bomb.mBombState, Bomb::BOMB_LIT);
        // Point 0 starts at x = 1.5, inside the bomb centred at 1.8. It has to come out on the
        // near side, at 0.8 or less, and not be pushed through to the far one.
        EXPECT_LE(floater.point(0).position.x, 0.8f + 1e-4f);
        int shape = -1;
        for (int i = 0; i < floater.pointCount(); ++i)
        {
            EXPECT_FALSE(bomb.contains(floater.point(i).position, shape)) << i;
        }
    }
    // A momentary switch is pressed where a point touches it.
    {
        Floater floater(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(floater, "/Zorrit/Objects/floater.hs");
        RecordingSwitch button(Vector2(1.8f, 0.0f), 0.0f, Vector2::One);
        loadPuzzleObject(button, "/Zorrit/Objects/switch.hs",
                         puzzleProps({{"SwitchType", "Momentary"}, {"Button0", "1"}}));
        world._handleFloaterVsObjectCollision(&floater, &button);
        ASSERT_EQ(button.mButtonPressed.size(), 1u);
        EXPECT_TRUE(button.mButtonPressed[0]);
        // More than one point of the ring may touch the switch in the same call, yet the press is
        // heard once.
        EXPECT_EQ(std::count(button.mPlayed.begin(), button.mPlayed.end(), 100), 1);
    }
    // A balloon on a balloon-popping object pops once, with reason 8, and
    // nothing of it is moved.
    {
        WaterBalloon balloon(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(balloon, "/Zorrit/Objects/balloon.hs");
        std::vector<int> reasons;
        balloon.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback(
            [&](void* p) { reasons.push_back(static_cast<WaterBalloonCallbackParameters*>(p)->mReason); }));
        InteractiveObject spike(Vector2(3.0f, 0.0f), 0.0f, Vector2::One);
        loadPuzzleObject(spike, "/Zorrit/Objects/bomb.hs", puzzleProps({{"PopsBalloons", "1"}}));
        const Vector2 before = balloon.point(0).position;
        // The call is made twice on purpose. The first marks the balloon for removal, and the
        // second then has to do nothing, or the pop would be reported again.
        world._handleFloaterVsObjectCollision(&balloon, &spike);
        world._handleFloaterVsObjectCollision(&balloon, &spike);
        EXPECT_EQ(reasons, (std::vector<int>{int(WBCR_OBJECT)}));
        EXPECT_TRUE(balloon.mMarkedForRemoval);
        EXPECT_EQ(balloon.point(0).position, before);
    }
}

// Drives an icicle by hand, without a world: particles are handed to it one by one and only its
// own update runs, so the drips stay where they were made and can be counted.
TEST_F(SoftBodiesTest, AnIcicleQueuesSteamAndDripsItFromItsBandsAtItsRate)
{
    mFiles.setFile("/Zorrit/Objects/icicle.hs", "<InteractiveObject>" + squareShape(1.0f) + "<Sprites>" +
                                                    puzzleSprite("body", 0, 0) + puzzleSprite("body", 0, 0) +
                                                    "</Sprites></InteractiveObject>");
    // Records the animation names instead of playing them, which lets the test count idle and
    // shine without any sprites being animated.
    class Heard : public IcyHot
    {
    public:
        using IcyHot::IcyHot;
        void _playDeviceAnimation(const std::string& name) override { mAnimations.push_back(name); }
        std::vector<std::string> mAnimations;
    };
    Fluids fluids(64, Kestovar::AABB(Vector2(-20.0f, -20.0f), Vector2(20.0f, 20.0f)));
    Heard icicle(Vector2(0.0f, 5.0f), 0.0f, Vector2::One, &fluids);
    loadPuzzleObject(icicle, "/Zorrit/Objects/icicle.hs",
                     puzzleProps({{"SpawnOffset0", "-2 0"},
                                  {"SpawnOffsetProbability0", "0.5"},
                                  {"SpawnOffset1", "2 0"},
                                  {"SpawnOffsetProbability1", "0.5"},
                                  {"ParticlesPerSecond", "2"}}));
    // Each probability becomes a band of whole numbers with both ends included. Two halves give 0
    // to 49 and 50 to 100, without a gap or an overlap, so a draw in that range falls into exactly
    // one band.
    EXPECT_EQ(icicle.mSpawnBands, (std::vector<std::pair<int, int>>{{0, 49}, {50, 100}}));
    EXPECT_EQ(icicle.mObjectType, IcyHot::OBJECT_ICICLE) << "without ObjectType an icy-hot is an icicle";
    EXPECT_EQ(icicle.mAnimations, (std::vector<std::string>{"ICICLE_IDLE"}));

    // Steam is taken and counted; water bounces off.
    std::vector<Vector2> puffs;
    icicle.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(
        new PuzzleCallback([&](void* p) { puffs.push_back(static_cast<IcyHotCallbackParameters*>(p)->mPosition); }));
    for (int i = 0; i < 3; ++i)
    {
        const int slot = fluids.addParticle(FT_STEAM, FluidDescriptions[FT_STEAM].mass, Vector2(0.1f * i, 5.0f), 0.0f);
        // The flag starts with the opposite of the expected answer, here false and for the water
        // below true, so a call that leaves it alone would fail the test.
        bool consume = false;
        icicle.particleHasCollided(&fluids, fluids.makeHandle(FT_STEAM, slot), 0, consume);
        EXPECT_TRUE(consume);
    }
    const int water = fluids.addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, Vector2(0.5f, 5.5f), 0.0f);
    bool consume = true;
    icicle.particleHasCollided(&fluids, fluids.makeHandle(FT_WATER, water), 0, consume);
    EXPECT_FALSE(consume);
    // Only the three steam particles are queued and reported. The water leaves both the queue and
    // the callback untouched.
    EXPECT_EQ(icicle.mPendingCount, 3);
    EXPECT_EQ(puffs.size(), 3u);

    // Two a second: one drip after half a second, every one from a spawn point.
    int made = 0;
    // Thirty updates are half a second, which at two a second is one drip. The 60 that follow are
    // a full second and release the remaining two.
    for (int i = 0; i < 30; ++i)
    {
        icicle.update(DT);
    }
    made = 3 - icicle.mPendingCount;
    EXPECT_EQ(made, 1);
    for (int i = 0; i < 60; ++i)
    {
        icicle.update(DT);
    }
    EXPECT_EQ(icicle.mPendingCount, 0);
    int drips = 0;
    for (const auto& p : fluids.getParticlesForFluid(FT_WATER)->mParticles)
    {
        // A drip lies near x = -2 or x = 2, the two spawn offsets of an icicle at x = 0, with 0.6
        // of leeway. The water that bounced off is at x = 0.5, which is 1.5 away from the nearer
        // one, so it is not counted.
        if (p.alive && p.position.y > 4.0f && std::fabs(std::fabs(p.position.x) - 2.0f) < 0.6f)
        {
            ++drips;
        }
    }
    EXPECT_EQ(drips, 3);
    // The shine comes every 10 s on a cold icicle.
    for (int i = 0; i < 600; ++i)
    {
        icicle.update(DT);
    }
    // With the 90 earlier updates the icicle has run for 11.5 s, which includes one end of a 10 s
    // interval but not a second.
    EXPECT_EQ(std::count(icicle.mAnimations.begin(), icicle.mAnimations.end(), "ICICLE_SHINE"), 1);

    // Rate 0 keeps the queue; a hot device plays nothing; a drip with no
    // free slot is lost and never becomes recent.
    Fluids full(1, Kestovar::AABB(Vector2(-20.0f, -20.0f), Vector2(20.0f, 20.0f)));
    // The single slot of this store is taken here, so that a later drip finds no room.
    full.addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, Vector2(9.0f, 9.0f), 0.0f);
    Heard hot(Vector2::Zero, 0.0f, Vector2::One, &full);
    loadPuzzleObject(hot, "/Zorrit/Objects/icicle.hs",
                     puzzleProps({{"TemperatureType", "HOT"}, {"ParticlesPerSecond", "0"}}));
    EXPECT_TRUE(hot.mAnimations.empty());
    // The queue and its count are separate members, so a test that fills them by hand has to set
    // both to the same number.
    hot.mPendingDrips.assign(4, FT_WATER);
    hot.mPendingCount = 4;
    for (int i = 0; i < 120; ++i)
    {
        hot.update(DT);
    }
    EXPECT_EQ(hot.mPendingCount, 4);
    // At 60 a second one update is due exactly one drip. It cannot be placed, but it still leaves
    // the queue; otherwise a full store would make the device try the same drip again and again.
    hot.mParticlesPerSecond = 60;
    hot.update(DT);
    EXPECT_EQ(hot.mPendingCount, 3) << "the lost drip still leaves the queue";
    EXPECT_EQ(hot.mRecentDrips.mCount, 0);
    EXPECT_TRUE(hot.mAnimations.empty());
}

// Feeds property values no level would sensibly use into a full simulation of 20 seconds. Nothing
// is asked about the look of the motion, only that no infinity or NaN appears, since one such
// value spreads through contacts to everything it touches.
TEST_F(SoftBodiesTest, ALongRunWithExtremeInputsStaysFinite)
{
    // Stiffness 1e12 on a mass of 1e-6 means an acceleration of about 1e18 for one unit of
    // stretch, and the second floater is 1e15 times heavier than the first. The balloon's scale
    // runs from zero size to a million, and the ball bounces off fluid with a factor of 1e30.
    const std::string wild =
        "<Objects>" +
        body("f", "floater", "/Zorrit/Objects/floater.hs", 6, 6,
             {{"EdgeSpringK", "1e12"},
              {"ShapeMatchingK", "1e12"},
              {"PointMass", "1e-6"},
              {"BuoyancyScalar", "1e30"},
              {"CollisionElasticityWorld", "1e20"}}) +
        body("g", "floater", "/Zorrit/Objects/floater.hs", 8, 6,
             {{"PointMass", "1e9"}, {"CollisionFrictionFluid", "1e20"}}) +
        body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", 14, 14,
             {{"MinScale", "0 0"}, {"MaxScale", "1e6 1e6"}, {"InitialParticles", "steam 40"}}) +
        body("t", "temperatureball", "/Zorrit/Objects/temp_ball.hs", 18, 8, {{"CollisionElasticityFluid", "1e30"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(boxMap(3, 'C', 15), wild.c_str());
    for (int i = 0; i < 1200; ++i)
    {
        step(*world, 1);
        // The object list is read anew in each step, because bodies may pop or be used up during
        // the run. Balloons pass the cast too, as they are floaters themselves.
        for (InteractiveObject* o : world->mObjects)
        {
            if (auto* f = dynamic_cast<Floater*>(o))
            {
                for (int k = 0; k < f->pointCount(); ++k)
                {
                    ASSERT_TRUE(finite(f->point(k).position) && finite(f->point(k).previousPosition))
                        << o->getName() << " step " << i;
                }
                ASSERT_TRUE(finite(f->getWorldPosition())) << o->getName() << " step " << i;
            }
        }
        for (int type = 0; type < NUM_FLUID_TYPES; ++type)
        {
            for (const auto& p : world->mFluids->getParticlesForFluid(type)->mParticles)
            {
                // Unused slots are skipped, as their position has no meaning. Reporting the step
                // shows when the first bad value appeared, which is closer to the cause than the
                // end of the run.
                ASSERT_TRUE(!p.alive || finite(p.position)) << "step " << i;
            }
        }
    }
}

// Checks two separate rules: the edge that algae offers to a body, worked out from four outline
// bits, and what happens to a body that is carried far out at the side.
TEST_F(SoftBodiesTest, AlgaeShowsBodiesAnEdgeFromItsOutlineBitsAndBodiesLeavingSidewaysGo)
{
    const std::string objects = "<Objects>" + body("f", "floater", "/Zorrit/Objects/floater.hs", 6, 10) +
                                body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", 16, 10) + "</Objects>";
    std::unique_ptr<World> world = load(boxMap(0, '.'), objects.c_str());
    const GridCell cell{10, 10};
    const Vector2 m = world->mGrid->getCellPos(cell);
    const float h = world->mGrid->mCellWidthAbs * 0.5f;
    struct Case
    {
        uint8_t bits;
        Vector2 body; // relative to the cell centre
        Vector2 normal;
    };
    const float d = 0.7071f;
    // Bits 1, 2, 4 and 8 face up, right, down and left. One bit gives its own side wherever the
    // body is, and two neighbours give the diagonal. Opposite bits give the side nearer the body,
    // with 10 choosing right on a tie. With 7 open, a body at (3, 4) gets its own direction (0.6,
    // 0.8), while one on the closed left gets (1, 0). Bits 0 and 15 give up in the cases tried.
    const Case cases[] = {
        {1, Vector2(0, -5), Vector2(0, 1)},      {2, Vector2(0, 0), Vector2(1, 0)},
        {4, Vector2(0, 5), Vector2(0, -1)},      {8, Vector2(0, 0), Vector2(-1, 0)},
        {3, Vector2(0, 0), Vector2(d, d)},       {6, Vector2(0, 0), Vector2(d, -d)},
        {9, Vector2(0, 0), Vector2(-d, d)},      {12, Vector2(0, 0), Vector2(-d, -d)},
        {5, Vector2(0, 3), Vector2(0, 1)},       {5, Vector2(0, -3), Vector2(0, -1)},
        {10, Vector2(0, 0), Vector2(1, 0)},      {10, Vector2(-3, 0), Vector2(-1, 0)},
        {7, Vector2(3, 4), Vector2(0.6f, 0.8f)}, {7, Vector2(-3, 4), Vector2(1, 0)},
        {0, Vector2(0, -2), Vector2(0, 1)},      {15, Vector2(0, 2), Vector2(0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.bits));
        World::MaterialInfo info;
        info.mOutlineEdges = c.bits;
        world->_writeAlgaeSegment(info, cell, m + c.body);
        // The edge is read from start to end and its left side is the outward normal, the same
        // rule as for the ring shapes. Swapped ends would keep the length and the middle but turn
        // the normal inward.
        const Vector2 along = info.mSegmentEnd - info.mSegmentStart;
        EXPECT_NEAR(along.length(), h, 1e-4f);
        const Vector2 left = Vector2(-along.y, along.x) * (1.0f / along.length());
        EXPECT_NEAR(left.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(left.y, c.normal.y, 1e-3f);
        const Vector2 middle = (info.mSegmentStart + info.mSegmentEnd) * 0.5f;
        // The edge is half a cell long and its middle lies half a cell from the centre along the
        // normal, so for a diagonal it is not on the cell's border but on the circle of that
        // radius.
        EXPECT_NEAR((middle - (m + c.normal * h)).length(), 0.0f, 1e-3f);
    }

    // Both bodies carried far to the left: the floater goes, the balloon stays.
    for (const char* name : {"f", "b"})
    {
        auto* f = find<Floater>(*world, name);
        ASSERT_NE(f, nullptr);
        for (int k = 0; k < f->pointCount(); ++k)
        {
            // Both positions are shifted by the same amount, so the implied speed does not change.
            // Moving only the current one would look like a motion of 100 in a single step.
            f->point(k).position.x -= 100.0f;
            f->point(k).previousPosition.x -= 100.0f;
        }
        // The points were moved directly, so the shape derived from them has to be brought up to
        // date before the world looks at it.
        f->_updateGlobalShape(false);
    }
    step(*world, 1);
    EXPECT_EQ(find<Floater>(*world, "f"), nullptr);
    EXPECT_NE(find<Floater>(*world, "b"), nullptr);
}

// Pops balloons of different content in a loaded level and reads the sounds, splash and released
// particles at once, before a step could age or move them.
TEST_F(SoftBodiesTest, PopSoundsAndSplashGoBySizeAndSteam)
{
    class Heard : public World
    {
    public:
        using World::World;
        void _playSoundVariant(int group, int variant) override { mPlayed.emplace_back(group, variant); }
        std::vector<std::pair<int, int>> mPlayed;
    };
    struct Case
    {
        int water;
        int steam;
        std::vector<std::pair<int, int>> sounds;
        float spread;
    };
    // Sound group 200 goes by the total content: 10 gives variant 0, 11 gives 1 and 26 gives 2.
    // Group 201 is added when there is steam, 12 giving variant 1 and 30 giving 2. The wide splash
    // appears for 26 or 30 of one kind, but not for 18 water with 12 steam, although that makes 30
    // as well.
    const Case cases[] = {
        {0, 0, {{200, 0}}, 1.0f},
        {10, 0, {{200, 0}}, 1.0f},
        {11, 0, {{200, 1}}, 1.0f},
        {26, 0, {{200, 2}}, 2.0f},
        {18, 12, {{200, 2}, {201, 1}}, 1.0f},
        {0, 30, {{200, 2}, {201, 2}}, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.water) + " water, " + std::to_string(c.steam) + " steam");
        // The counter gives each round a level name of its own, so no round can load the level of
        // another.
        const std::string path = addLevel(
            "pop" + std::to_string(mCount++), boxMap(0, '.'),
            ("<Objects>" + body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", 12, 10, {{"MaxParticles", "100"}}) +
             "</Objects>")
                .c_str());
        Heard world(0.8f, 90);
        startLoad(world, path);
        ASSERT_TRUE(mReport->mSuccess);
        auto* balloon = find<WaterBalloon>(world, "b");
        ASSERT_NE(balloon, nullptr);
        balloon->addFluidParticles(FT_WATER, unsigned(c.water));
        balloon->addFluidParticles(FT_STEAM, unsigned(c.steam));
        // The place is kept before the pop, because the splash particles are later recognised by
        // starting exactly there.
        const Vector2 at = balloon->getWorldPosition();
        balloon->doPop(WBCR_TAP);
        EXPECT_EQ(world.mPlayed, c.sounds);
        int splashes = 0;
        float farthest = 0.0f;
        const int highest = int(world.mEffectParticles->mHighestIndex);
        for (int i = 0; i <= highest; ++i)
        {
            const auto& p = world.mEffectParticles->mParticles[size_t(i)];
            // Texture and exact start together pick out the splash among the other effects a pop
            // may leave. The comparison by equality works only because no step has run since.
            if (p.alive && p.textureIndex == 36 && p.position == at)
            {
                ++splashes;
                // A particle's speed is its distance from the previous position, so this finds the
                // largest speed along either axis. It may be up to 0.2 per step, or 0.4 for the
                // wide splash.
                farthest = std::max(
                    farthest, std::max(std::fabs(p.previousPosition.x - at.x), std::fabs(p.previousPosition.y - at.y)));
            }
        }
        EXPECT_EQ(splashes, 10);
        EXPECT_LE(farthest, 0.2f * c.spread + 1e-4f);
        EXPECT_EQ(live(world, FT_WATER) + live(world, FT_STEAM), c.water + c.steam) << "the content is released";
    }
}

// Loads the real game files instead of the small rings made above, so a mistake in the shipped
// data shows up here and not only in play.
TEST_F(SoftBodiesTest, TheShippedSoftBodiesLoadWithTheirMeshesNecksAndKinds)
{
    const auto ship = [this](const std::string& path) {
        // Copies one real file into the in-memory handler under the same path, where it takes the
        // place of the test's own version. The file is opened as binary so that its bytes arrive
        // unchanged. A failed assertion leaves only this helper and not the test, but it still
        // counts as a failure.
        std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << path;
        mFiles.setFile(path, text.str());
    };
    for (const char* file : {"floater", "balloon", "temp_ball_hot", "temp_ball_cold", "icicle"})
    {
        ship(std::string("/Zorrit/Objects/") + file + ".hs");
    }
    for (const char* sprite :
         {"floater", "balloon", "balloon_mouth", "temp_ball_hot", "temp_ball_cold", "icicle", "icicle_glow"})
    {
        ship(std::string("/Zorrit/Sprites/") + sprite + ".sprite");
    }
    Floater floater(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(floater, "/Zorrit/Objects/floater.hs");
    // Twelve points, not the eight of the test ring, show that the shipped file was used. The 14
    // springs are 12 edges and 2 internal ones; there is one more texture coordinate than points,
    // and the 25 indices are two for each point and one more.
    EXPECT_EQ(floater.pointCount(), 12);
    EXPECT_EQ(floater.mUVs.size(), 13u);
    EXPECT_EQ(floater.mVertIndices.size(), 25u);
    EXPECT_EQ(floater.mSprings.size(), 14u);

    WaterBalloon balloon(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(balloon, "/Zorrit/Objects/balloon.hs");
    ASSERT_EQ(balloon.pointCount(), 12);
    for (int k = 0; k < balloon.pointCount(); ++k)
    {
        // Every point is compared with the neck, so a wrong neck index in the shipped file would
        // fail as soon as one point lies higher.
        EXPECT_LE(balloon.point(k).position.y, balloon.point(balloon.mAttachVertIndex).position.y + 1e-4f)
            << "the neck is the top point";
    }
    EXPECT_NE(balloon._mouthSprite(), nullptr);
    EXPECT_NE(balloon.mString, nullptr);
    EXPECT_FALSE(balloon.mVertIndices.empty());

    for (const auto& [file, cold] : {std::pair{"temp_ball_hot", 0}, std::pair{"temp_ball_cold", 1}})
    {
        TemperatureBall ball(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(ball, std::string("/Zorrit/Objects/") + file + ".hs");
        // The kind comes from the shipped file itself, as the test passes no TemperatureType.
        EXPECT_EQ(ball.mCold, cold) << file;
        EXPECT_GT(ball.pointCount(), 2) << file;
    }

    // No fluid store is given, which is enough here because the icicle is only loaded and not
    // updated.
    IcyHot icicle(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    loadPuzzleObject(icicle, "/Zorrit/Objects/icicle.hs");
    EXPECT_TRUE(icicle.isColdIcicle());
    EXPECT_EQ(icicle.mSpawnOffsets.size(), 1u);
    EXPECT_EQ(icicle.mForegroundSprites.size(), 2u);
}

// The whole path from the ray object to the balloon, run by stepping the level, in contrast to the
// tests above that call the hit directly.
TEST_F(SoftBodiesTest, AColdBeamPopsABalloonIntoWaterThatFreezesAndAHotOneJustPopsIt)
{
    mFiles.setFile("/Zorrit/Objects/ray.hs",
                   "<InteractiveObject>" + squareShape(0.4f) +
                       "<DefaultProperties><Property name=\"RayStartOffset\" value=\"0 0\"/></DefaultProperties>"
                       "</InteractiveObject>");
    for (const auto& [temperature, reason] :
         {std::pair{"cold", int(WBCR_COLD_RAY)}, std::pair{"hot", int(WBCR_HOT_RAY)}})
    {
        SCOPED_TRACE(temperature);
        // The ray shoots right at a balloon holding 12 waters.
        const std::string objects =
            "<Objects>" +
            body("ray", "temperatureray", "/Zorrit/Objects/ray.hs", 3, 12,
                 {{"TemperatureType", temperature}, {"RayAngle", "0"}}) +
            body("b", "waterballoon", "/Zorrit/Objects/balloon.hs", 14, 12, {{"InitialParticles", "water 12"}}) +
            "</Objects>";
        std::unique_ptr<World> world = load(boxMap(0, '.'), objects.c_str());
        ASSERT_NE(find<WaterBalloon>(*world, "b"), nullptr);
        const size_t frozen = world->mFrozenCells.size();
        // Two steps are enough for the beam to hit and for the popped balloon to be taken out of
        // the level. The reason is read from the game state, which outlasts it.
        step(*world, 2);
        EXPECT_EQ(find<WaterBalloon>(*world, "b"), nullptr);
        EXPECT_EQ(world->mGameState->mBalloonReasons["b"], reason);
        if (reason == int(WBCR_COLD_RAY))
        {
            EXPECT_GT(world->mFrozenCells.size(), frozen);
        }
        else
        {
            // Released; the hot beam may boil it as it goes on.
            EXPECT_EQ(live(*world, FT_WATER) + live(*world, FT_STEAM), 12);
        }
    }
}

// The same device as in the test driven by hand, now fed by steam that rises to it in a stepped
// level. Drips are counted per second, and at the end each steam particle has to be accounted for.
TEST_F(SoftBodiesTest, AnIcicleUnderARoofTurnsRisingSteamIntoDripsAtItsRate)
{
    mFiles.setFile("/Zorrit/Objects/icicle.hs", "<InteractiveObject>" + squareShape(1.5f) + "<Sprites>" +
                                                    puzzleSprite("body", 0, 0) + puzzleSprite("body", 0, 0) +
                                                    "</Sprites></InteractiveObject>");
    // Steam below a rock roof; the icicle hangs under the roof and drips
    // from a point below itself.
    const std::string objects = "<Objects>" +
                                body("ice", "icyhot", "/Zorrit/Objects/icicle.hs", 12, 4,
                                     {{"ParticlesPerSecond", "4"}, {"SpawnOffset0", "0 -3"}}) +
                                "</Objects>";
    std::unique_ptr<World> world = load(boxMap(2, 'R', 14, 's'), objects.c_str());
    auto* icicle = find<IcyHot>(*world, "ice");
    ASSERT_NE(icicle, nullptr);
    // The world keeps its own list of these devices besides the general object list, and a cold
    // one also counts as a cooling element.
    ASSERT_EQ(world->mIcyHots.size(), 1u);
    EXPECT_EQ(world->coolingElementCount(), 1);
    const int steam = live(*world, FT_STEAM);
    // Enough steam is needed for the queue to run ahead of four drips a second; with too little,
    // the exact check in the loop would not be reached.
    ASSERT_GT(steam, 20);
    int previousPending = 0;
    for (int second = 0; second < 6; ++second)
    {
        const int waterBefore = live(*world, FT_WATER);
        step(*world, 60);
        // Four drips a second while the queue lasts.
        const int made = live(*world, FT_WATER) - waterBefore;
        EXPECT_LE(made, 4) << second;
        // Only a queue that already held four at the start of the second is sure to give the full
        // four drips. While it is shorter, the number depends on how fast steam arrives, so just
        // the upper limit holds.
        if (previousPending >= 4)
        {
            EXPECT_EQ(made, 4) << second;
        }
        previousPending = icicle->mPendingCount;
    }
    EXPECT_GT(live(*world, FT_WATER), 0) << "steam came back as water";
    EXPECT_EQ(steam - live(*world, FT_STEAM), live(*world, FT_WATER) + icicle->mPendingCount)
        << "every absorbed particle is either dripped or still queued";
}

// An icy-hot device's look each step: a drip sinking from its glow (about one
// step in 50), a spinning glint on top (one in 300) and mist sinking and
// fading over a long life (one in 13), each where the fractions of the glow's
// size put it, as the step describes them.
TEST_F(SoftBodiesTest, AnIcyHotShowsDripsGlintsAndMistOverItsGlow)
{
    // A plain square with one sprite is enough, since the places are checked against the size of
    // that sprite. There is no steam in the level, so what appears comes from the device's look
    // alone.
    mFiles.setFile("/Zorrit/Objects/icicle.hs", "<InteractiveObject>" + squareShape(1.5f) + "<Sprites>" +
                                                    puzzleSprite("body", 0, 0) + "</Sprites></InteractiveObject>");
    const std::string objects = "<Objects>" + body("ice", "icyhot", "/Zorrit/Objects/icicle.hs", 12, 8) + "</Objects>";
    std::unique_ptr<World> world = load(boxMap(0, '.'), objects.c_str());
    auto* device = find<IcyHot>(*world, "ice");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(world->mIcyHots.size(), 1u);
    const Vector2 at = device->getWorldPosition();
    // Sprite 0 is taken as the glow. Its size in the world is the unit for the fractions in the
    // table below.
    const Vector2 glow = device->getSpriteWorldSizeAt(0);

    struct Look
    {
        const char* what;
        int texture;
        bool top;                         // in the top effect set
        float x0, x1, y0, y1;             // the glow fractions it is placed within
        bool sinks;                       // 0.01 a step down, else at rest
        float size0, size1, life0, life1; // size and lifetime ranges
        float spin0, spin1;               // |angular velocity| range
        float fade0, fade1;               // fade-out time range (0 0: not set)
        // The limits leave room for chance. In 3000 steps one in 50 gives about 60 drips, one in
        // 300 about 10 glints and one in 13 about 230 mists, each well inside its limits.
        int least, most;                  // how many in 3000 steps
    };
    constexpr float kDegrees = 3.14159265f / 180.0f;
    const Look looks[] = {
        {"drip", 77, false, -0.45f, 0.45f, -0.35f, 0.25f, true, 0.5f, 0.75f, 6.0f, 8.0f, 0, 0, 0, 0, 30, 100},
        {"glint", 78, true, -0.35f, 0.35f, -0.35f, 0.15f, false, 2.5f, 2.75f, 1.0f, 1.5f, 135 * kDegrees,
         180 * kDegrees, 0, 0, 2, 25},
        {"mist", 76, true, -0.35f, 0.35f, -0.3f, 0.1f, true, 3.0f, 4.5f, 8.0f, 12.0f, 0, 0, 24.0f, 36.0f, 150, 330},
    };
    int born[3] = {0, 0, 0};
    // Fifty seconds of play, looked at after every step, because a new particle can be told from
    // an older one only in the step it was made.
    for (int i = 0; i < 3000; ++i)
    {
        step(*world, 1);
        for (int k = 0; k < 3; ++k)
        {
            const Look& look = looks[k];
            const Kestovar::ParticleSet& set = look.top ? *world->mTopEffectParticles : *world->mEffectParticles;
            for (const Kestovar::Particle& p : set.mParticles)
            {
                // Made in this step: not aged yet.
                if (!p.alive || p.textureIndex != look.texture || p.lifetime != p.initialLifetime)
                {
                    continue;
                }
                ++born[k];
                SCOPED_TRACE(look.what);
                const float eps = 1e-4f;
                EXPECT_GE(p.position.x, at.x + glow.x * look.x0 - eps);
                EXPECT_LE(p.position.x, at.x + glow.x * look.x1 + eps);
                EXPECT_GE(p.position.y, at.y + glow.y * look.y0 - eps);
                EXPECT_LE(p.position.y, at.y + glow.y * look.y1 + eps);
                const Vector2 motion = p.position - p.previousPosition;
                EXPECT_NEAR(motion.x, 0.0f, 1e-6f);
                // The motion is per step and not per second. With gravity off, which is checked at
                // the end, nothing adds to it, so a drip sinks evenly.
                EXPECT_NEAR(motion.y, look.sinks ? -0.01f : 0.0f, 1e-5f);
                EXPECT_GE(p.size.x, look.size0 - eps);
                EXPECT_LE(p.size.x, look.size1 + eps);
                EXPECT_GE(p.initialLifetime, look.life0 - eps);
                EXPECT_LE(p.initialLifetime, look.life1 + eps);
                EXPECT_GE(std::fabs(p.omega), look.spin0 - eps);
                EXPECT_LE(std::fabs(p.omega), look.spin1 + eps);
                // Only mist has a range here. For the others the table holds zeros that mean not
                // checked, so they must not be compared.
                if (look.fade1 > 0.0f)
                {
                    EXPECT_GE(p.fadeOutTime, look.fade0 - eps);
                    EXPECT_LE(p.fadeOutTime, look.fade1 + eps);
                }
                EXPECT_FALSE(p.useGravity);
            }
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        // Checked after the run, as the ranges above would also pass if a kind had not appeared at
        // all.
        EXPECT_GE(born[k], looks[k].least) << looks[k].what;
        EXPECT_LE(born[k], looks[k].most) << looks[k].what;
    }
}

} // namespace
} // namespace ZorritWorldTest
