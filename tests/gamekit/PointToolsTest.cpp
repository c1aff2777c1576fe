// What both object-file editors share: adding, deleting and selecting
// points, snapping, the gesture steps, the object file they write back, and
// the palette's rows.

#include "GameKit/PointTools.h"
#include "GameKit/ObjectDefinition.h"

#include "IO/XML.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

using Kestovar::Vector2;

// Radians in one degree, so that the twist test can write its angles in degrees while the gesture
// calls and atan2 work in radians.
constexpr float DEG = 0.017453292f;

// Turns a point list into text for failure messages, because a failing index alone would not show
// which points were inserted, dropped or reordered.
std::string show(const std::vector<Vector2>& points)
{
    std::string out;
    for (const Vector2& p : points)
    {
        out += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    }
    return out;
}

void expectPoints(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected, const std::string& what)
{
    // The fatal check leaves only this helper, which is enough to keep the loop from indexing past
    // the shorter list; the calling test carries on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << what << ": " << show(actual);
    for (std::size_t k = 0; k < actual.size(); ++k)
    {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-4f) << what << " point " << k << ": " << show(actual);
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-4f) << what << " point " << k << ": " << show(actual);
    }
}

TEST(PointTools, OnePressAddsPointsNextToTheSelectedOne)
{
    // The flags are given by position: the first makes the list grow by whole curve segments, the
    // second nudges a new point when the list is short. The defaults give neither.
    const GameKit::AddPointRules mainGame;             // plain midpoints
    const GameKit::AddPointRules sibling{false, true}; // short lists nudged
    const GameKit::AddPointRules curve{true, true};
    // A nudge adds (5, 5) to the midpoint: the second of (0, 0) and (4, 0) wraps round to the
    // first, so the midpoint (2, 0) becomes (7, 5). A curve grows in steps of (5, 2) from its end,
    // so (10, 0) is followed by (15, 2), (20, 4) and (25, 6). At its start the new points stand in
    // reverse order, farthest first. Five points need only two more to reach seven, the next count
    // of the form 3k + 1.
    const struct
    {
        const char* what;
        std::vector<Vector2> points;
        int selected;
        GameKit::AddPointRules rules;
        std::vector<Vector2> after;
        // The expected return value: the index to select next, or -1 when the press added nothing.
        int selectedAfter;
    } cases[] = {
        {"one point is nudged off itself", {{1, 1}}, 0, sibling, {{1, 1}, {6, 6}}, 1},
        {"between points 1 and 2", {{0, 0}, {4, 0}, {4, 4}}, 1, sibling, {{0, 0}, {4, 0}, {4, 2}, {4, 4}}, 2},
        {"after the last, towards point 0", {{0, 0}, {4, 0}, {4, 4}}, 2, sibling, {{0, 0}, {4, 0}, {4, 4}, {2, 2}}, 3},
        {"the second of two is nudged", {{0, 0}, {4, 0}}, 1, sibling, {{0, 0}, {4, 0}, {7, 5}}, 2},
        {"the first of two is not", {{0, 0}, {4, 0}}, 0, sibling, {{0, 0}, {2, 0}, {4, 0}}, 1},
        {"the main game never nudges", {{0, 0}, {4, 0}}, 1, mainGame, {{0, 0}, {4, 0}, {2, 0}}, 2},
        {"a curve's end grows a segment",
         {{0, 0}, {3, 3}, {7, 3}, {10, 0}},
         3,
         curve,
         {{0, 0}, {3, 3}, {7, 3}, {10, 0}, {15, 2}, {20, 4}, {25, 6}},
         6},
        {"a curve's start grows one in front",
         {{0, 0}, {3, 3}, {7, 3}, {10, 0}},
         0,
         curve,
         {{15, 6}, {10, 4}, {5, 2}, {0, 0}, {3, 3}, {7, 3}, {10, 0}},
         0},
        {"a short curve is filled to 3k + 1",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
         4,
         curve,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 2}, {14, 4}},
         6},
        {"a curve's inner point adds nothing",
         {{0, 0}, {3, 3}, {7, 3}, {10, 0}},
         1,
         curve,
         {{0, 0}, {3, 3}, {7, 3}, {10, 0}},
         -1},
        {"an index past the end adds nothing", {{0, 0}, {4, 0}}, 2, sibling, {{0, 0}, {4, 0}}, -1},
    };
    for (const auto& c : cases)
    {
        // The call edits its list in place, so each case works on a copy; the cases that return -1
        // also prove that the list was left alone.
        std::vector<Vector2> points = c.points;
        EXPECT_EQ(GameKit::addPointsOnPress(points, c.selected, c.rules), c.selectedAfter) << c.what;
        expectPoints(points, c.after, c.what);
    }
}

TEST(PointTools, DeletingAndSelectingAll)
{
    const std::vector<Vector2> five = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    const struct
    {
        // Indices refer to the list as it was before the call. For {1, 3}, taking out 1 and then
        // index 3 of the shortened list would wrongly remove (4, 0) instead of (3, 0).
        std::set<int> selected;
        std::vector<Vector2> after;
    } deletions[] = {
        {{1, 3}, {{0, 0}, {2, 0}, {4, 0}}},
        {{1, 2, 9}, {{0, 0}, {3, 0}, {4, 0}}}, // 9 lies past the end
        {{4, 5}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{}, five},
    };
    for (const auto& c : deletions)
    {
        std::vector<Vector2> points = five;
        GameKit::deletePoints(points, c.selected);
        expectPoints(points, c.after, "delete " + std::to_string(c.selected.size()));
    }

    // A partial selection counts as not everything, so the first call fills it up to 0 to 3; only
    // a full selection is emptied by the second call.
    std::set<int> selection = {2};
    GameKit::selectAllOrNone(selection, 4);
    EXPECT_EQ(selection, (std::set<int>{0, 1, 2, 3}));
    GameKit::selectAllOrNone(selection, 4);
    EXPECT_TRUE(selection.empty());

    GameKit::toggleIndex(selection, 3);
    EXPECT_EQ(selection, std::set<int>{3});
    GameKit::toggleIndex(selection, 3);
    EXPECT_TRUE(selection.empty());
}

TEST(PointTools, SnappingAndTheNearestPoint)
{
    // Each axis is rounded to the nearest multiple of its step: 0.26 / 0.1 = 2.6 goes to 3 steps,
    // or 0.3. Halves go away from zero on both sides, so 2.5 becomes 3 and -2.5 becomes -3.
    const struct
    {
        Vector2 in;
        Vector2 step;
        Vector2 out;
    } snaps[] = {
        {{0.26f, -0.34f}, {0.1f, 0.1f}, {0.3f, -0.3f}},
        {{2.5f, -2.5f}, {1, 1}, {3, -3}},
        {{0.04f, -0.04f}, {0.1f, 0.1f}, {0, 0}},
        {{0, 0}, {1, 1}, {0, 0}},
    };
    for (const auto& c : snaps)
    {
        const Vector2 out = GameKit::snapToStep(c.in, c.step);
        EXPECT_NEAR(out.x, c.out.x, 1e-6f) << c.in.x;
        EXPECT_NEAR(out.y, c.out.y, 1e-6f) << c.in.y;
    }

    float distance = 0.0f;
    // An empty list has no nearest point and answers -1, so a caller must check the index before
    // using it.
    EXPECT_EQ(GameKit::nearestPoint({}, Vector2(), distance), -1);
    EXPECT_EQ(GameKit::nearestPoint({{3, 0}, {0, 1}, {1, 0}}, Vector2(0, 0), distance), 1)
        << "the first of equal distances";
    EXPECT_FLOAT_EQ(distance, 1.0f);
    // Points 1 and 2 have y values 0 and 2, which gives 1. Counting the stray index 7 in the
    // divisor would give 2/3 instead.
    EXPECT_EQ(GameKit::selectionCentre({{0, 0}, {2, 0}, {2, 2}}, {1, 2, 7}).y, 1.0f) << "7 lies past the end";
}

// Moves, twists and scales work from where the points were when the gesture
// began.
TEST(PointTools, GesturesStartFromTheCapturedPoints)
{
    std::vector<Vector2> points = {{1, 0}, {3, 0}, {5, 5}};
    // The gesture never receives the live list after its start; it hands each new position to this
    // callback by index, and the callback stores it.
    const auto write = [&](int k, const Vector2& p) { points[std::size_t(k)] = p; };
    const auto plain = [](const Vector2& p) { return p; };
    const auto tenths = [](const Vector2& p) { return GameKit::snapToStep(p, Vector2(0.1f, 0.1f)); };
    GameKit::PointGesture g;

    // Beginning a gesture captures the positions and puts the pivot at the centre of the selected
    // points: (1, 0) and (3, 0) give (2, 0).
    g.beginGesture(GameKit::PointGesture::GESTURE_MOVE, points, {0, 1});
    EXPECT_EQ(g.mPivot.x, 2.0f);
    // Two moves add up to (0.26, -0.34), so point 0 goes from (1, 0) to (1.26, -0.34) and snaps to
    // (1.3, -0.3). Snapping after each move and going on from there would end at (1.2, -0.4),
    // which is why the sum is applied to the captured points.
    g.movePoints(Vector2(0.13f, -0.17f), {0, 1}, tenths, write);
    g.movePoints(Vector2(0.13f, -0.17f), {0, 1}, tenths, write);
    expectPoints(points, {{1.3f, -0.3f}, {3.3f, -0.3f}, {5, 5}}, "moved by the sum, snapped");

    // 7 degrees shows as 5, 8 as 10; the sum goes on unrounded.
    points = {{1, 0}, {3, 0}, {5, 5}};
    g.beginGesture(GameKit::PointGesture::GESTURE_TWIST, points, {1});
    // This has to follow beginGesture, which sets the pivot itself. With point 1 alone selected
    // the pivot would be that very point, and twisting would not move it.
    g.mPivot = Vector2(0, 0);
    g.twistPoints(7 * DEG, true, {1}, write);
    EXPECT_NEAR(std::atan2(points[1].y, points[1].x), 5 * DEG, 1e-5f);
    EXPECT_NEAR(g.mRotation, 7 * DEG, 1e-6f);
    // The raw sum is now 8 degrees, which rounds to 10. Had the rounded 5 been kept as the running
    // value, 5 + 1 = 6 would still show as 5.
    g.twistPoints(1 * DEG, true, {1}, write);
    EXPECT_NEAR(std::atan2(points[1].y, points[1].x), 10 * DEG, 1e-5f);
    // A zero step with rounding switched off shows the raw sum of 8 degrees, so nothing was lost
    // while the display was rounded.
    g.twistPoints(0, false, {1}, write);
    EXPECT_NEAR(std::atan2(points[1].y, points[1].x), 8 * DEG, 1e-5f);

    // Scaling by 2 is about the origin, not the points' centre.
    points = {{1, 0}, {3, 0}, {5, 5}};
    g.beginGesture(GameKit::PointGesture::GESTURE_TWIST, points, {0, 1});
    // About the pivot (2, 0) the two points would land on (0, 0) and (4, 0); about the origin they
    // land on (2, 0) and (6, 0). Index 8 lies past the end and must be skipped, not written.
    g.scalePoints(1.0f, {0, 1, 8}, plain, write);
    expectPoints(points, {{2, 0}, {6, 0}, {5, 5}}, "scaled about the origin");

    // Ending clears the running sums back to their neutral values, 0 for rotation and 1 for scale,
    // so that they cannot leak into a later gesture.
    g.endGesture();
    EXPECT_EQ(g.mDragMode, GameKit::PointGesture::GESTURE_NONE);
    EXPECT_EQ(g.mRotation, 0.0f);
    EXPECT_EQ(g.mScale, 1.0f);
}

// Seven points are two segments, six only one; the curve leaves p0 towards
// p1 and reaches p3 coming from p2.
TEST(PointTools, CurvesDrawWholeSegments)
{
    // Neighbouring segments share an end point: points 0 to 3 make the first and points 3 to 6 the
    // second, so n segments take 3n + 1 points.
    const std::vector<Vector2> seven = {{0, 0}, {0, 3}, {6, 3}, {6, 0}, {6, -3}, {12, -3}, {12, 0}};
    const GameKit::CurveLines two = GameKit::curveLines(seven);
    ASSERT_EQ(two.mCurve.size(), 18u);
    ASSERT_EQ(two.mHandles.size(), 4u);
    EXPECT_EQ(two.mCurve.front().first, Vector2(0, 0));
    EXPECT_NEAR(two.mCurve[8].second.x, 6.0f, 1e-4f) << "the first segment ends at p3";
    EXPECT_NEAR(two.mCurve[17].second.x, 12.0f, 1e-4f);
    EXPECT_NEAR(two.mCurve[17].second.y, 0.0f, 1e-4f);
    // Near its start the curve heads up towards p1 = (0, 3), and its middle
    // is the plain cubic's: (p0 + 3 p1 + 3 p2 + p3) / 8 = (3, 2.25).
    EXPECT_NEAR(two.mCurve.front().second.x, 0.0f, 0.25f);
    // The first line ends at t = 1/9, where the cubic gives about (0.21, 0.89): nearly straight
    // up, as the handle towards p1 demands.
    EXPECT_GT(two.mCurve.front().second.y, 0.5f);
    // The handles of a segment join p0 to p1 and p2 to p3, in that order, so the second pair
    // starts at the control point and not at the curve's end.
    EXPECT_EQ(two.mHandles[0], std::make_pair(Vector2(0, 0), Vector2(0, 3)));
    EXPECT_EQ(two.mHandles[1], std::make_pair(Vector2(6, 3), Vector2(6, 0)));
    std::vector<Vector2> six(seven.begin(), seven.end() - 1);
    EXPECT_EQ(GameKit::curveLines(six).mCurve.size(), 9u) << "points 4 and 5 are not a segment";
    EXPECT_TRUE(GameKit::curveLines({{0, 0}, {1, 1}, {2, 2}}).mCurve.empty());

    // At t = 1/2 (between lines 4 and 5 the curve passes t = 4/9 and 5/9):
    // the midpoint lies between them.
    const Vector2 a = two.mCurve[3].second;
    // At t = 4/9 and 5/9 the curve's x is about 2.50 and 3.50, either side of the middle at 3.
    const Vector2 b = two.mCurve[4].second;
    EXPECT_LT(a.x, 3.0f);
    EXPECT_GT(b.x, 3.0f);
    // Both ends have y = 9 * 4/9 * 5/9, about 2.22. The straight line cuts slightly below the
    // curve's true 2.25, which the tolerance allows for.
    EXPECT_NEAR((a.y + b.y) * 0.5f, 2.25f, 0.05f);
}

TEST(PointTools, ZoomKeepsTheAspect)
{
    Vector2 size(12, 18);
    // The distance grows from 100 to 132, which is 32 of the screen's 320 pixels or a tenth, so
    // the width shrinks from 12 to 10.8. The height follows from the ratio 18 / 12 = 1.5 and
    // becomes 16.2.
    GameKit::zoomView(size, Vector2(320, 480), Vector2(100, 0), Vector2(132, 0));
    EXPECT_NEAR(size.x, 12 - 12 * 32.0f / 320, 1e-5f) << "apart is a zoom in";
    EXPECT_NEAR(size.y, size.x * 1.5f, 1e-5f);
}

// --- The object file written back ----------------------------------------------

const char* const kEdited = R"(<?xml version="1.0"?>
<InteractiveObject>
  <!-- made by hand -->
  <Shapes>
    <Shape><Point pos="0 2"/><Point pos="2 -2"/><Point pos="-2 -2"/></Shape>
    <Shape><Point pos="1 1"/></Shape>
    <Shape/>
  </Shapes>
  <Sprites>
    <Sprite zeta="last" filename="/Zorrit/Sprites/bomb.sprite" shimmer="0.25 &amp; more" pos="0 0"><Extra/></Sprite>
    <Sprite filename="/Zorrit/Sprites/fuse.sprite"/>
  </Sprites>
  <Unknown keep="no"/>
  <DefaultProperties>
    <Property name="Type" value="bomb"/>
    <Property name="IgnoreVacuum" value="01"/>
  </DefaultProperties>
</InteractiveObject>
)";

// Parses text into a definition as a sibling object file. The parsed tree owns the root node, so
// it may be freed only after read has finished with it.
GameKit::ObjectDefinition readBack(const std::string& text)
{
    GameKit::ObjectDefinition definition;
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = Kestovar::XML::loadDocMemory(text.data(), text.size(), "InteractiveObject", doc);
    EXPECT_TRUE(GameKit::ObjectDefinition::read("edited.hs", root, definition, GameKit::siblingObjectRules()));
    xmlFreeDoc(doc);
    return definition;
}

TEST(EditedObjectFile, ShapesSpritesAndDefaultsComeBackAsRead)
{
    // Sprite attributes are read from the raw text, apart from the definition, so that names the
    // object reader does not know still survive an edit.
    const std::vector<GameKit::SpriteAttributes> sprites =
        GameKit::readSpriteAttributes(kEdited, std::string(kEdited).size());
    ASSERT_EQ(sprites.size(), 2u);
    // The list keeps the file's attribute order, unknown names included, and holds decoded text:
    // the entity in shimmer is a plain ampersand here and is escaped again on writing.
    const GameKit::SpriteAttributes first = {
        {"zeta", "last"}, {"filename", "/Zorrit/Sprites/bomb.sprite"}, {"shimmer", "0.25 & more"}, {"pos", "0 0"}};
    EXPECT_EQ(sprites[0], first);

    const GameKit::ObjectDefinition loaded = readBack(kEdited);
    // The writer is given only shapes, sprite attributes and default properties, so the
    // hand-written comment, the Unknown element and the sprite's Extra child do not come back.
    const std::string written = GameKit::writeEditedObjectFile(loaded.mShapes, sprites, loaded.mDefaultProperties);
    // Points gain six decimals and the empty shape is kept, so shape indices do not shift. The
    // default properties come out in name order, IgnoreVacuum before Type, although they were read
    // the other way round; the value 01 stays text.
    const std::string expected = R"(<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="0.000000 2.000000"/>
      <Point pos="2.000000 -2.000000"/>
      <Point pos="-2.000000 -2.000000"/>
    </Shape>
    <Shape>
      <Point pos="1.000000 1.000000"/>
    </Shape>
    <Shape/>
  </Shapes>
  <Sprites>
    <Sprite zeta="last" filename="/Zorrit/Sprites/bomb.sprite" shimmer="0.25 &amp; more" pos="0 0"/>
    <Sprite filename="/Zorrit/Sprites/fuse.sprite"/>
  </Sprites>
  <DefaultProperties>
    <Property name="IgnoreVacuum" value="01"/>
    <Property name="Type" value="bomb"/>
  </DefaultProperties>
</InteractiveObject>
)";
    EXPECT_EQ(written, expected);

    // Read again and written again: the same bytes.
    const GameKit::ObjectDefinition again = readBack(written);
    EXPECT_EQ(GameKit::writeEditedObjectFile(again.mShapes,
                                             GameKit::readSpriteAttributes(written.data(), written.size()),
                                             again.mDefaultProperties),
              written);
}

TEST(EditedObjectFile, NoSpritesNoElementAndLongPointsAreCut)
{
    // Without sprites the whole element is left out, while empty shapes and default properties are
    // still written as empty elements.
    const std::string bare = GameKit::writeEditedObjectFile({}, {}, Kestovar::PropertyList());
    EXPECT_NE(bare.find("<Shapes/>"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("Sprites"), std::string::npos) << bare;
    EXPECT_NE(bare.find("<DefaultProperties/>"), std::string::npos) << bare;

    EXPECT_EQ(GameKit::editedPointText(Vector2(-2, -2)), "-2.000000 -2.000000");
    // The nearest float to -123456789 is -123456792, so each number takes 17 characters and the
    // full text would be 17 + 1 + 17 = 35. It is cut to 29, which leaves the second number ending
    // at its decimal point.
    const std::string wide = GameKit::editedPointText(Vector2(-123456789.0f, -123456789.0f));
    EXPECT_EQ(wide.size(), 29u) << wide;
    EXPECT_EQ(wide.substr(0, 18), "-123456792.000000 ");

    const struct
    {
        const char* what;
        std::string bytes;
    } unreadable[] = {
        {"not XML", "<InteractiveObject><Sprites>"},
        {"another root", "<Object><Sprites><Sprite a=\"1\"/></Sprites></Object>"},
        {"empty", ""},
    };
    for (const auto& c : unreadable)
    {
        // Unreadable input gives an empty list and no error, so a caller cannot tell it from a
        // file without sprites.
        EXPECT_TRUE(GameKit::readSpriteAttributes(c.bytes.data(), c.bytes.size()).empty()) << c.what;
    }
    // The nested element comes first in document order and wins over the one directly below the
    // root; the two lists are not merged.
    const std::string deep = "<InteractiveObject><Group><Sprites><Sprite a=\"1\"/></Sprites></Group>"
                             "<Sprites><Sprite b=\"2\"/></Sprites></InteractiveObject>";
    const auto found = GameKit::readSpriteAttributes(deep.data(), deep.size());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (GameKit::SpriteAttributes{{"a", "1"}})) << "the first \"Sprites\" depth first";
}

// --- The palette ------------------------------------------------------------------

TEST(PaletteRows, TenUnitObjectsInASixtyFourUnitView)
{
    // Boxes from (-5, -5) to (5, 5) around an object at the origin.
    GameKit::PaletteRows rows(Vector2(0, 0), Vector2(64, 96));
    std::vector<Vector2> lefts;
    float lowestBottom = 1e9f;
    for (int i = 0; i < 4; ++i)
    {
        // The box is given relative to the object, and the result is where the object itself goes,
        // so the box edges are found by adding the corner offsets again.
        const Vector2 at = rows.place(Vector2(-5, -5), Vector2(5, 5));
        lefts.push_back(Vector2(at.x - 5, at.y + 5)); // the box's left and top
        lowestBottom = std::min(lowestBottom, at.y - 5);
    }
    for (int i = 0; i < 4; ++i)
    {
        // The view's left edge is -32 and a margin of 4 gives -28. Each box is 10 wide with a gap
        // of 4, so the lefts lie 14 apart.
        EXPECT_FLOAT_EQ(lefts[std::size_t(i)].x, -28.0f + 14.0f * float(i));
        EXPECT_FLOAT_EQ(lefts[std::size_t(i)].y, 48.0f - 8.0f) << "8 below the top";
    }
    const Vector2 fifth = rows.place(Vector2(-5, -5), Vector2(5, 5));
    EXPECT_FLOAT_EQ(fifth.x - 5, -28.0f) << "the fifth would end at 38, past 28";
    // The new row starts 4 below the first row's lowest bottom, and its box
    // sits 4 below that, as the first row's sits 4 below its start.
    EXPECT_FLOAT_EQ(fifth.y + 5, lowestBottom - 8.0f);

    // Wider than the view less 8: a row of its own even as the first, with
    // an extra 4 above; a taller object later does not move earlier ones.
    GameKit::PaletteRows wide(Vector2(0, 0), Vector2(64, 96));
    // The limit is 64 - 8 = 56, so a width of 57 is just enough to count as too wide.
    const Vector2 first = wide.place(Vector2(0, 0), Vector2(57, 2));
    EXPECT_FLOAT_EQ(first.x, -28.0f);
    EXPECT_FLOAT_EQ(first.y + 2, 48.0f - 12.0f);
    const Vector2 small = wide.place(Vector2(0, 0), Vector2(2, 2));
    const Vector2 tall = wide.place(Vector2(0, 0), Vector2(2, 10));
    EXPECT_FLOAT_EQ(small.x, -28.0f);
    EXPECT_FLOAT_EQ(small.y, first.y - 4 - 2 - 4) << "a new row below the wide one";
    // Undoing the small box's height of 2 and its gap of 4 gives the row's start: 24 + 2 + 4 = 30.
    // The tall box hangs from the same line, at 30 - 10 - 4 = 16.
    const float rowStart = small.y + 2 + 4;
    EXPECT_FLOAT_EQ(tall.y, rowStart - 10 - 4) << "the row grows down to the tall one";
    EXPECT_LT(tall.y, small.y) << "the small one stays where it was";

    // An empty box takes a 4-unit step.
    GameKit::PaletteRows empty(Vector2(0, 0), Vector2(64, 96));
    EXPECT_FLOAT_EQ(empty.place(Vector2(), Vector2()).x, -28.0f);
    // A box without width still advances by the gap alone, from -28 to -24, so empty objects do
    // not pile up on one spot.
    EXPECT_FLOAT_EQ(empty.place(Vector2(), Vector2()).x, -24.0f);
}

TEST(PaletteRows, PreviewPathsTakeTheFileNameAlone)
{
    const struct
    {
        const char* entry;
        // The folder joined with whatever follows the entry's last slash. An empty path means that
        // this remainder is no usable file name: nothing at all, a dot name, or one with a
        // backslash.
        const char* path;
    } cases[] = {
        {"sub/dir/bomb.hs", "/Zorrit/Objects/bomb.hs"},
        {"/com.kestovar.zorrit/Content/Zorrit/Objects/fan.hs", "/Zorrit/Objects/fan.hs"},
        {"plain.hs", "/Zorrit/Objects/plain.hs"},
        {"sub/..", ""},
        {".", ""},
        {"dir/", ""},
        {"a\\b.hs", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameKit::paletteObjectPath("/Zorrit/Objects/", c.entry), c.path) << c.entry;
    }
}

} // namespace
