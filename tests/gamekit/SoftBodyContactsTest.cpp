// The shared soft-body contact loops on small stand-ins for a game's floater,
// rigid object and terrain: which hook runs when, what moves and what stays.

#include "GameKit/SoftBodyContacts.h"
#include "GameKit/Grid.h"
#include "GameKit/ObjectShapes.h"
#include "GameKit/SoftBodyParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using GameKit::SoftBody::Shapes;
using Kestovar::Particle;
using Kestovar::Vector2;
namespace Shape = GameKit::ObjectShapes;

// A rectangle wound so that the left normals point out.
std::vector<Vector2> box(float x0, float y0, float x1, float y1)
{
    // The corners run from (x0, y0) up the left side and down the right, so in the tests below
    // points 0 and 1 form a box's left edge and points 2 and 3 its right edge.
    return {Vector2(x0, y0), Vector2(x0, y1), Vector2(x1, y1), Vector2(x1, y0)};
}

// An object without point masses that answers the geometry questions the contact loops ask. Its
// bounds are taken from the shapes once, on construction, and do not follow later changes to them.
struct Rigid
{
    Shapes mShapes;
    Kestovar::AABB mBounds;

    explicit Rigid(Shapes shapes) : mShapes(std::move(shapes))
    {
        for (const auto& shape : mShapes)
        {
            for (const Vector2& p : shape)
            {
                mBounds.expandToInclude(p);
            }
        }
    }
    // The first shape that holds the point wins where shapes overlap; a miss sets the index to -1,
    // so the index is valid only when the answer is true.
    bool contains(const Vector2& p, int& shape) const
    {
        for (size_t i = 0; i < mShapes.size(); ++i)
        {
            if (Shape::polygonContains(mShapes[i], p))
            {
                shape = int(i);
                return true;
            }
        }
        shape = -1;
        return false;
    }
    // Besides the closest point and normal this reports the edge and the place along it, which a
    // push needs in order to share itself between the edge's two end points. The shape index must
    // be valid, as it is not checked.
    float getClosestPointOnShape(const Vector2& p, int shape, Vector2& closest, Vector2& n, int& edge, float& t) const
    {
        return Shape::closestPointOnPolygon(p, mShapes[size_t(shape)], closest, n, edge, t);
    }
    float getClosestPointOnShape(const Vector2& p, int shape, Vector2& closest, Vector2& n) const
    {
        int edge = -1;
        float t = 0.0f;
        return getClosestPointOnShape(p, shape, closest, n, edge, t);
    }
    Vector2 getShapePointNormal(int shape, int point) const
    {
        return Shape::pointNormal(mShapes[size_t(shape)], point);
    }
};

// Point masses on the first shape; further shapes have none.
struct Body : Rigid, GameKit::SoftBodyParts
{
    // Counts the refreshes, so that a test can tell one update per call from one per point.
    int mUpdates = 0;

    // The base class comes first and takes over the shapes, so the outline is ready when the
    // masses are built from it. At least one shape is required, and mass i stands for corner i of
    // shape 0.
    explicit Body(Shapes shapes) : Rigid(std::move(shapes)) { buildSoftBody(mShapes[0], "test body"); }
    bool hasBody() const { return size_t(pointCount()) == mShapes[0].size(); }
    // Copies the moved point masses back into the outline. The bounds are cleared first because
    // expanding alone could never make them smaller.
    void _updateGlobalShape(bool)
    {
        ++mUpdates;
        mBounds.clear();
        readPointsInto(mShapes[0], mBounds);
    }
    Vector2 getWorldPosition() const { return Vector2::Zero; }
};

// As the games do, the body follows its points after each push.
struct ObjectHooks
{
    // Must be set before the hooks are used, since after() follows it without a check.
    Body* mBody = nullptr;
    bool mPops = false;
    int mStops = 0;
    int mVacuums = 0;
    std::vector<int> mTouched;
    std::vector<Vector2> mAfter;

    // Asked for each point found inside the object; answering true ends the handling before that
    // point is moved.
    bool stop()
    {
        ++mStops;
        return mPops;
    }
    void vacuum(Particle&, const Vector2&) { ++mVacuums; }
    void touched(int shape) { mTouched.push_back(shape); }
    // The refresh has to happen here, between pushes, so that the next contact is tested against
    // the outline as already moved.
    void after(const Vector2& at)
    {
        mBody->_updateGlobalShape(false);
        mAfter.push_back(at);
    }
};

TEST(SoftBodyContacts, PointsInsideAnObjectAnswerToItsHooks)
{
    // Two points of the body lie 0.2 inside the object's left side.
    struct Case
    {
        const char* name;
        bool pops;
        // The index of the object's shape that pulls instead of pushing, or -1 when there is none.
        int vacuumShape;
        bool pushed;
    };
    const Case cases[] = {
        {"pushed out", false, -1, true},
        {"a popping object ends the handling", true, -1, false},
        {"the vacuum shape only pulls", false, 0, false},
    };
    for (const Case& c : cases)
    {
        // Points 2 and 3 lie at x = 0.2, inside the object that starts at x = 0, so its left side
        // is the nearest way out for both.
        Body body({box(-1.0f, 0.5f, 0.2f, 1.5f)});
        Rigid object({box(0.0f, 0.0f, 2.0f, 2.0f)});
        ObjectHooks hooks;
        hooks.mBody = &body;
        hooks.mPops = c.pops;
        GameKit::SoftBody::pushBodyOutOfObject(body, body.mBounds, body.mShapes, object, object.mBounds, object.mShapes,
                                               c.vacuumShape, Vector2::Zero, hooks);
        SCOPED_TRACE(c.name);
        // A popping object is asked once, because its first answer ends the loop; otherwise both
        // inside points ask, even when the shape turns out to be the vacuum one.
        EXPECT_EQ(hooks.mStops, c.pops ? 1 : 2);
        EXPECT_EQ(hooks.mVacuums, c.vacuumShape == 0 ? 2 : 0);
        EXPECT_EQ(hooks.mTouched, c.pushed ? std::vector<int>({0, 0}) : std::vector<int>());
        ASSERT_EQ(hooks.mAfter.size(), c.pushed ? 2u : 0u);
        for (int i : {2, 3})
        {
            EXPECT_FLOAT_EQ(body.point(i).position.x, c.pushed ? 0.0f : 0.2f);
        }
        // The position handed to after() lies on the object's surface at x = 0, not at the point's
        // old place.
        for (const Vector2& at : hooks.mAfter)
        {
            EXPECT_FLOAT_EQ(at.x, 0.0f);
        }
        EXPECT_FLOAT_EQ(body.point(0).position.x, -1.0f);
    }
}

TEST(SoftBodyContacts, AnObjectCornerInsideTheOutlinePushesTheFacingEdge)
{
    Body body({box(-2.0f, -2.0f, 2.0f, 2.0f)});
    // The object pokes 0.2 into the body's right side.
    Rigid object({box(1.8f, -0.5f, 3.0f, 0.5f)});
    ObjectHooks hooks;
    hooks.mBody = &body;
    GameKit::SoftBody::pushBodyOutOfObject(body, body.mBounds, body.mShapes, object, object.mBounds, object.mShapes, -1,
                                           Vector2::Zero, hooks);
    // Points 2 and 3 make the right edge; the left edge stays.
    EXPECT_NEAR(body.point(2).position.x, 1.8f, 1e-5f);
    // Both ends of the edge reach 1.8, level with the object's side, although the corners at y =
    // -0.5 and 0.5 touch only the middle of the edge.
    EXPECT_NEAR(body.point(3).position.x, 1.8f, 1e-5f);
    EXPECT_FLOAT_EQ(body.point(0).position.x, -2.0f);
    EXPECT_FLOAT_EQ(body.point(1).position.x, -2.0f);
    ASSERT_FALSE(hooks.mAfter.empty());
    // The first contact is reported on the body's edge as it stood before the push, at x = 2.
    EXPECT_NEAR(hooks.mAfter[0].x, 2.0f, 1e-5f);
    // The touched hook belongs to body points inside the object, so corner contacts do not report
    // through it.
    EXPECT_TRUE(hooks.mTouched.empty());

    // A corner of the vacuum shape pushes nothing.
    Body other({box(-2.0f, -2.0f, 2.0f, 2.0f)});
    ObjectHooks quiet;
    quiet.mBody = &other;
    GameKit::SoftBody::pushBodyOutOfObject(other, other.mBounds, other.mShapes, object, object.mBounds, object.mShapes,
                                           0, Vector2::Zero, quiet);
    EXPECT_FLOAT_EQ(other.point(2).position.x, 2.0f);
    EXPECT_TRUE(quiet.mAfter.empty());
}

TEST(SoftBodyContacts, BodiesShareTheDepthOnlyAlongTheOutline)
{
    // Point 2 of a, (0.2, 0.5), lies 0.2 inside b's left side: of b's
    // outline (shape 0), or of a second shape that has no point masses.
    for (const bool outline : {true, false})
    {
        Body a({box(-1.0f, -0.5f, 0.2f, 0.5f)});
        const std::vector<Vector2> target = box(0.0f, -2.0f, 2.0f, 2.0f);
        // In the second layout the outline with the masses sits far away at 10 to 11 and the
        // target is shape 1, so a contact there has no masses to push back on.
        Body b(outline ? Shapes{target} : Shapes{box(10.0f, 10.0f, 11.0f, 11.0f), target});
        std::vector<int> touched;
        GameKit::SoftBody::pushBodyOutOfBody(a, b, b.mBounds, [&](int shape) { touched.push_back(shape); });
        SCOPED_TRACE(outline ? "outline" : "shape without masses");
        const int shape = outline ? 0 : 1;
        // Points 2 and 3 of the first body are both inside, so the struck shape is reported twice.
        EXPECT_EQ(touched, std::vector<int>({shape, shape}));
        // Both bodies are refreshed once per call, after two contacts, unlike the object loop
        // above, where the hook refreshes after each push.
        EXPECT_EQ(a.mUpdates, 1);
        EXPECT_EQ(b.mUpdates, 1);
        const float moved = a.point(2).position.x - 0.2f;
        if (outline)
        {
            // Equal point masses: the point takes two thirds of the depth.
            EXPECT_NEAR(moved, -0.2f * 2.0f / 3.0f, 1e-5f);
            // The rest of the push goes to the second body's left edge, points 0 and 1, which
            // moves right from x = 0.
            EXPECT_GT(b.point(0).position.x + b.point(1).position.x, 0.0f);
        }
        else
        {
            // With nothing to share it, the point takes the whole depth of 0.2 and a further
            // 0.001, which puts it just outside the side.
            EXPECT_NEAR(moved, -0.201f, 1e-5f);
            EXPECT_FLOAT_EQ(b.point(0).position.x, 10.0f);
        }
    }
}

// A four-by-four terrain of unit cells with the fields the loop reads.
struct Cell
{
    Vector2 mSegmentStart;
    Vector2 mSegmentEnd;
    // The index of a nearby edge cell in the flat cell array, or -1 when there is none.
    int mClosestEdgeIndex = -1;
    int mMaterial = 0;
    int mCollisionStatus = 0;
    int mOutlineEdges = 0;
};

// The first three are collision statuses and the last three are materials. They share numbers,
// EDGE and ROCK both being 1, so one must not be compared with the other; the loop learns the
// values through TerrainRules.
enum
{
    OPEN = 0,
    EDGE = 1,
    INSIDE = 2,
    ROCK = 1,
    ALGAE = 2,
    COAL = 3
};

// Records the calls without moving a point, so any movement the terrain tests see was made by the
// loop itself.
struct TerrainHooks
{
    std::vector<GameKit::GridCell> mCells;
    int mStuck = 0;
    std::vector<Vector2> mSegments;

    void cell(const GameKit::GridCell& c, const Cell&) { mCells.push_back(c); }
    void stuck(Particle&, const Vector2&) { ++mStuck; }
    // Keeps the segment's start alone, which is enough to tell which cell the loop chose, as the
    // cells under test have different starts.
    void backOut(Particle&, const Cell& segment) { mSegments.push_back(segment.mSegmentStart); }
};

TEST(SoftBodyContacts, TerrainPointsFindTheSegmentToAnswerTo)
{
    // Each case sets cell (1, 1), where the point lies, and cell (0, 0),
    // where it came from; (3, 3) is an edge cell with a segment from (30, 30).
    struct Case
    {
        const char* name;
        int material;
        int status;
        int fromStatus;
        // Flat index of the edge cell that the starting cell points to, used only when the point
        // was already inside there.
        int fromClosestEdge;
        bool coal;
        int stuck;
        // The segment start backOut sees; none for (0, 0).
        Vector2 segment;
        bool atRest;
    };
    const Vector2 none;
    // These starts are labels to recognise a cell by and need not lie near it: (11, 11) is far
    // outside the four-unit terrain.
    const Vector2 here(11.0f, 11.0f);
    const Vector2 there(30.0f, 30.0f);
    const Vector2 from(0.5f, 0.5f);
    const Case cases[] = {
        {"edge cell", ROCK, EDGE, OPEN, -1, false, 0, here, false},
        {"open cell", 0, OPEN, OPEN, -1, false, 0, none, false},
        {"inside, from open: back at rest", ROCK, INSIDE, OPEN, -1, false, 0, none, true},
        {"inside, from an edge cell", ROCK, INSIDE, EDGE, -1, false, 0, from, false},
        {"inside, from inside with an edge near", ROCK, INSIDE, INSIDE, 3 * 4 + 3, false, 0, there, false},
        {"inside, stuck", ROCK, INSIDE, INSIDE, -1, false, 1, here, false},
        {"coal", COAL, OPEN, OPEN, -1, true, 0, none, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Four units over four cells make each cell one unit wide, so (1.5, 1.5) falls in cell (1,
        // 1) and (0.5, 0.5) in cell (0, 0).
        const GameKit::Grid grid(Vector2::Zero, 4.0f, 4.0f, 4, 4);
        GameKit::IndexGrid<Cell> cells(4, 4);
        Cell& at = cells.at(1, 1);
        at.mMaterial = c.material;
        at.mCollisionStatus = c.status;
        at.mSegmentStart = here;
        cells.at(0, 0).mCollisionStatus = c.fromStatus;
        cells.at(0, 0).mClosestEdgeIndex = c.fromClosestEdge;
        cells.at(0, 0).mSegmentStart = from;
        cells.at(3, 3).mCollisionStatus = EDGE;
        cells.at(3, 3).mSegmentStart = there;

        // Point 0 moves from (0.5, 0.5) into (1.5, 1.5); the others rest in
        // open cells or outside the area.
        Body body({{Vector2(1.5f, 1.5f), Vector2(2.5f, 0.5f), Vector2(9.0f, 9.0f)}});
        body.point(0).previousPosition = from;
        body.point(2).previousPosition = body.point(2).position;
        TerrainHooks hooks;
        GameKit::SoftBody::TerrainRules rules;
        rules.mOpen = OPEN;
        rules.mEdge = EDGE;
        rules.mInside = INSIDE;
        rules.mAlgae = ALGAE;
        rules.mCoal = COAL;
        Kestovar::AABB area;
        area.expandToInclude(Vector2::Zero);
        area.expandToInclude(Vector2(4.0f, 4.0f));
        // The return value tells the caller that a point touched coal, and it is true even though
        // the coal cell's status is open.
        EXPECT_EQ(GameKit::SoftBody::pushPointsOutOfTerrain(body, grid, cells, area, rules, hooks), c.coal);
        // The cell hook is skipped for plain open ground but runs for coal, so open status alone
        // does not silence it.
        const bool seen = c.status != OPEN || c.coal;
        EXPECT_EQ(hooks.mCells.size(), seen ? 1u : 0u);
        EXPECT_EQ(hooks.mStuck, c.stuck);
        EXPECT_EQ(hooks.mSegments, c.segment == none ? std::vector<Vector2>() : std::vector<Vector2>({c.segment}));
        const Particle& p = body.point(0);
        // A point that came from open ground is put back on its previous position. With the two
        // positions equal it carries no motion into the next step.
        EXPECT_EQ(p.position, c.atRest ? from : Vector2(1.5f, 1.5f));
        EXPECT_EQ(p.previousPosition, from);
        // The loop refreshes the outline only when it moved a point itself; handing a segment to
        // backOut does not count as a move here.
        EXPECT_EQ(body.mUpdates, c.atRest ? 1 : 0);
    }
}

TEST(SoftBodyContacts, AlgaeShowsTheBodyASegmentUnlessTheGameKeepsItsOwn)
{
    for (const bool own : {false, true})
    {
        const GameKit::Grid grid(Vector2::Zero, 4.0f, 4.0f, 4, 4);
        GameKit::IndexGrid<Cell> cells(4, 4);
        Cell& algae = cells.at(1, 1);
        // The status stays open, so the segment that backOut receives is owed to the material
        // alone.
        algae.mMaterial = ALGAE;
        algae.mOutlineEdges = 2; // open to the right
        Body body({{Vector2(1.5f, 1.5f), Vector2(2.5f, 0.5f), Vector2(2.5f, 2.5f)}});
        TerrainHooks hooks;
        GameKit::SoftBody::TerrainRules rules;
        rules.mAlgae = ALGAE;
        rules.mCoal = COAL;
        // When switched off, the loop passes on the cell's own segment instead of building one
        // from the open sides.
        rules.mAlgaeSegments = !own;
        Kestovar::AABB area;
        area.expandToInclude(Vector2::Zero);
        area.expandToInclude(Vector2(4.0f, 4.0f));
        GameKit::SoftBody::pushPointsOutOfTerrain(body, grid, cells, area, rules, hooks);
        ASSERT_EQ(hooks.mSegments.size(), 1u);
        // Facing right, half a cell out from the centre (1.5, 1.5).
        EXPECT_EQ(hooks.mSegments[0], own ? Vector2::Zero : Vector2(2.0f, 1.75f));
    }
}

} // namespace
