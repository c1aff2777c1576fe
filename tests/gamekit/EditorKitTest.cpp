// What both level editors share: the grid width, snapping to half cells and
// to 5 degrees, the two-finger turn, pinch and pan, the spout links' shares,
// the groups, the track plan with its guards, new names, indexed keys and the
// companion file's groups.

#include "GameKit/EditorKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

using Kestovar::Vector2;

constexpr float DEG = 0.017453292f;

TEST(EditorKit, GridColumnsAreAtLeastNinety)
{
    const struct
    {
        Vector2 screen;
        int columns;
    } cases[] = {
        {{320, 480}, 90}, // 80 computed
        {{480, 320}, 180}, {{768, 1024}, 90}, {{1024, 768}, 160}, {{640, 960}, 90},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameKit::editorColumns(c.screen), c.columns) << c.screen.x << " x " << c.screen.y;
    }
}

TEST(EditorKit, ScreenPointsMapIntoTheView)
{
    // Camera (10, 20) showing 64 x 96 on a 320 x 480 screen.
    const Vector2 pos(10, 20), size(64, 96), screen(320, 480);
    const struct
    {
        Vector2 point;
        Vector2 world;
    } cases[] = {{{0, 0}, {-22, 68}}, {{160, 240}, {10, 20}}, {{320, 480}, {42, -28}}};
    for (const auto& c : cases)
    {
        const Vector2 w = GameKit::editorScreenToWorld(c.point, pos, size, screen);
        EXPECT_FLOAT_EQ(w.x, c.world.x);
        EXPECT_FLOAT_EQ(w.y, c.world.y);
    }
}

TEST(EditorKit, PointsSnapToHalfCellsAndAnglesToFiveDegreesHalvesAwayFromZero)
{
    const struct
    {
        Vector2 point;
        float cellW, cellH;
        Vector2 snapped;
    } points[] = {
        {{0.26f, -0.74f}, 1.0f, 1.0f, {0.5f, -0.5f}},
        {{0.0f, 0.0f}, 1.0f, 1.0f, {0.0f, 0.0f}},
        {{0.25f, -0.25f}, 1.0f, 1.0f, {0.5f, -0.5f}}, // halves away from zero
        {{0.24f, -0.24f}, 1.0f, 1.0f, {0.0f, 0.0f}},
        {{1.3f, 2.1f}, 0.8f, -0.8f, {1.2f, 2.0f}}, // the sign of a cell side does not matter
        {{1.3f, 2.1f}, 0.0f, 1.0f, {1.3f, 2.1f}},  // no cells: unchanged
    };
    for (const auto& c : points)
    {
        const Vector2 s = GameKit::snapToHalfCell(c.point, c.cellW, c.cellH);
        EXPECT_NEAR(s.x, c.snapped.x, 1e-5f) << c.point.x;
        EXPECT_NEAR(s.y, c.snapped.y, 1e-5f) << c.point.y;
    }
    const struct
    {
        float degrees;
        float snapped;
    } angles[] = {{7, 5}, {9, 10}, {2.6f, 5}, {-2.6f, -5}, {-7, -5}, {0, 0}, {92, 90}};
    for (const auto& c : angles)
    {
        EXPECT_NEAR(GameKit::snapAngle(c.degrees * DEG) / DEG, c.snapped, 1e-3f) << c.degrees;
    }
}

TEST(EditorKit, TwoFingersTurnAtMostNinetyDegreesAnEvent)
{
    // The second finger goes round the first (at the origin) by `degrees`
    // counterclockwise on the screen (y down): the world turn is the other way.
    const auto turn = [](float degrees) {
        const Vector2 p(0, 0), q0(100, 0);
        const Vector2 q1(100 * std::cos(degrees * DEG), -100 * std::sin(degrees * DEG));
        return GameKit::fingerTurn(p, q0, p, q1) / DEG;
    };
    const struct
    {
        float degrees;
        float turn;
    } cases[] = {{7, 7}, {-7, -7}, {45, 45}, {90, 90}, {120, 90}, {180, 90}, {0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(std::fabs(turn(c.degrees)), std::fabs(c.turn), 1e-2f) << c.degrees;
    }
    EXPECT_LT(turn(7) * turn(-7), 0.0f) << "the two directions turn opposite ways";
    const Vector2 r = GameKit::turnOffset({1, 0}, 90 * DEG);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
}

TEST(EditorKit, PinchChangesTheWidthByTheFingersShareOfTheScreenAndKeepsTheAspect)
{
    const Vector2 screen(320, 480);
    // Fingers 32 points further apart (10 % of the width), midpoint fixed.
    Vector2 pos(5, 5), size(64, 96);
    GameKit::pinchCamera(pos, size, screen, {100, 200}, {200, 200}, {84, 200}, {216, 200});
    EXPECT_FLOAT_EQ(size.x, 64 * 0.9f);
    EXPECT_FLOAT_EQ(size.y, size.x * 480 / 320);
    EXPECT_FLOAT_EQ(pos.x, 5);
    EXPECT_FLOAT_EQ(pos.y, 5);
    // Closer together: wider; the midpoint moving right by 32 points takes
    // the view left by a tenth of the old width.
    GameKit::pinchCamera(pos, size, screen, {100, 200}, {200, 200}, {148, 200}, {216, 200});
    EXPECT_FLOAT_EQ(size.x, 64 * 0.9f * 1.1f);
    EXPECT_NEAR(pos.x, 5 - 64 * 0.9f * 0.1f, 1e-4f);
    // One finger dragging right and down moves the view left and up.
    Vector2 view(0, 0);
    GameKit::panCamera(view, {64, 96}, screen, {100, 100}, {132, 148});
    EXPECT_FLOAT_EQ(view.x, -6.4f);
    EXPECT_FLOAT_EQ(view.y, 9.6f);
}

struct Connection
{
    std::string mConnectedName;
    float mProbability = 1.0f;
};

TEST(EditorKit, LinkedSpoutsShareTheFluidEvenly)
{
    std::vector<Connection> drain;
    for (const char* spout : {"a", "b", "c"})
    {
        EXPECT_TRUE(GameKit::toggleConnection(drain, Connection{spout, 1.0f}));
    }
    ASSERT_EQ(drain.size(), 3u);
    for (const Connection& c : drain)
    {
        EXPECT_FLOAT_EQ(c.mProbability, 1.0f / 3.0f);
    }
    EXPECT_FALSE(GameKit::toggleConnection(drain, Connection{"b", 1.0f}));
    ASSERT_EQ(drain.size(), 2u);
    EXPECT_EQ(drain[0].mConnectedName, "a");
    EXPECT_EQ(drain[1].mConnectedName, "c");
    EXPECT_FLOAT_EQ(drain[0].mProbability, 0.5f);
    EXPECT_FLOAT_EQ(drain[1].mProbability, 0.5f);

    // Removing a name that is not there leaves the shares as they were.
    std::vector<Connection> other{{"x", 0.7f}, {"y", 0.3f}};
    EXPECT_FALSE(GameKit::removeConnection(other, "z"));
    EXPECT_FLOAT_EQ(other[0].mProbability, 0.7f);
    // Only the first of two equal names goes.
    std::vector<Connection> twice{{"x", 0.5f}, {"x", 0.5f}, {"y", 0.0f}};
    EXPECT_TRUE(GameKit::removeConnection(twice, "x"));
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].mConnectedName, "x");
    EXPECT_FLOAT_EQ(twice[1].mProbability, 0.5f);
}

TEST(EditorKit, UngroupingWinsWhenAWholeGroupIsSelected)
{
    int a = 0, b = 0, c = 0, d = 0;
    using Groups = std::vector<GameKit::ObjectGroup<int>>;
    const auto toggle = [](Groups& groups, const std::vector<int*>& selection) {
        const std::set<int*> chosen(selection.begin(), selection.end());
        return GameKit::toggleGroups(groups, selection, [&](int* m) { return chosen.count(m) != 0; });
    };
    // {a, b} selected with c: the group goes, nothing new is made.
    Groups groups{{&a, &b}, {&c, &d}};
    EXPECT_TRUE(toggle(groups, {&a, &b, &c}));
    EXPECT_EQ(groups, (Groups{{&c, &d}}));
    // No whole group: b and c leave theirs and form a new one.
    groups = {{&a, &b}, {&c, &d}};
    EXPECT_FALSE(toggle(groups, {&b, &c}));
    EXPECT_EQ(groups, (Groups{{&a}, {&d}, {&b, &c}}));
    // Two whole groups selected: both go.
    groups = {{&a, &b}, {&c, &d}};
    EXPECT_TRUE(toggle(groups, {&a, &b, &c, &d}));
    EXPECT_TRUE(groups.empty());
    // A new group keeps the order of the selection given.
    groups = {};
    EXPECT_FALSE(toggle(groups, {&d, &a, &c}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(std::vector<int*>(groups[0].begin(), groups[0].end()), (std::vector<int*>{&d, &a, &c}));
    // An object leaving its groups takes empty groups with it.
    groups = {{&a}, {&a, &b}};
    GameKit::leaveGroups(groups, &a);
    EXPECT_EQ(groups, (Groups{{&b}}));
}

TEST(EditorKit, TrackPiecesCountHalfAPieceUpAndEveryGuardHolds)
{
    const struct
    {
        float distance;
        float length;
        int count;
    } counts[] = {
        {2.6f * 3.0f, 3.0f, 3}, // rest 0.6 of a piece: counted
        {2.4f * 3.0f, 3.0f, 2}, // rest 0.4: dropped
        {9.0f, 3.0f, 3},        // whole pieces, no rest
        {1.0f, 3.0f, 1},        // shorter than a piece: one
        {0.0f, 3.0f, 1},        // equal points: one
        {10.0f, 0.0f, 0},       // no length: nothing, and no endless loop
        {10.0f, -1.0f, 0},      {std::nanf(""), 3.0f, 0},
    };
    for (const auto& c : counts)
    {
        EXPECT_EQ(GameKit::trackCount(c.distance, c.length), c.count) << c.distance << " / " << c.length;
    }

    bool startIsA = false;
    // Left to right: starts at the left end, angle along the track.
    GameKit::TrackPlan plan = GameKit::planTrack({0, 0}, {6, 6}, 3.0f, startIsA);
    EXPECT_TRUE(plan.mValid);
    EXPECT_TRUE(startIsA);
    EXPECT_NEAR(plan.mAngle, 45 * DEG, 1e-5f);
    plan = GameKit::planTrack({6, 6}, {0, 0}, 3.0f, startIsA);
    EXPECT_FALSE(startIsA) << "the left object starts the track";
    // Nearly vertical with a negative slope: laid from the lower end upwards.
    plan = GameKit::planTrack({0, 10}, {1, 0}, 3.0f, startIsA);
    EXPECT_TRUE(plan.mReversed);
    EXPECT_FALSE(startIsA);
    EXPECT_GT(std::sin(plan.mAngle), 0.9f);
    // Straight up and down: towards the other end, never NaN.
    for (const Vector2& top : {Vector2(0, 10), Vector2(0, -10)})
    {
        plan = GameKit::planTrack({0, 0}, top, 3.0f, startIsA);
        const Vector2 start = startIsA ? Vector2(0, 0) : top;
        const Vector2 end = startIsA ? top : Vector2(0, 0);
        const Vector2 along(std::cos(plan.mAngle), std::sin(plan.mAngle));
        EXPECT_GT(along.x * (end.x - start.x) + along.y * (end.y - start.y), 0.0f) << top.y;
    }
    // Two equal points: a finite angle and one piece.
    plan = GameKit::planTrack({2, 2}, {2, 2}, 3.0f, startIsA);
    EXPECT_TRUE(std::isfinite(plan.mAngle));
    EXPECT_EQ(plan.mCount, 1);
    // A piece without length lays nothing.
    plan = GameKit::planTrack({0, 0}, {9, 0}, 0.0f, startIsA);
    EXPECT_FALSE(plan.mValid);
}

TEST(EditorKit, NewNamesTakeTheNextFreeNumberAndTheCounterNeverGoesBack)
{
    std::set<std::string> taken{"Spout13", "Spout15"};
    int counter = 13;
    const auto isTaken = [&](const std::string& name) { return taken.count(name) != 0; };
    EXPECT_EQ(GameKit::openObjectName("Spout", counter, isTaken), "Spout14");
    EXPECT_EQ(counter, 15);
    EXPECT_EQ(GameKit::openObjectName("Rarer", counter, isTaken), "Rarer15");
    taken.erase("Spout15");
    EXPECT_EQ(GameKit::openObjectName("Spout", counter, isTaken), "Spout16");
}

TEST(EditorKit, IndexedKeysStopAtTheFirstGap)
{
    Kestovar::PropertyList properties;
    properties.setValueForKey("Key0", Kestovar::Property("a"));
    properties.setValueForKey("Key1", Kestovar::Property("b"));
    properties.setValueForKey("Key3", Kestovar::Property("d"));
    std::vector<std::string> seen;
    const int n = GameKit::forEachIndexedKey(properties, "Key", [&](const std::string& key, int i) {
        seen.push_back(key + "=" + properties[key].asString() + "@" + std::to_string(i));
        properties.removeValueForKey(key);
    });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"Key0=a@0", "Key1=b@1"}));
    EXPECT_TRUE(properties.keyExists("Key3"));
}

// The folder path of launch properties, read in index order; a depth no
// level path can have is refused (no folders), so no count can make the
// editors or browsers build millions of entries.
TEST(EditorKit, LaunchFoldersAreReadUpToABoundedDepth)
{
    const struct
    {
        const char* what;
        int size; // -99: no "FolderSize"
        std::vector<std::string> given;
        std::vector<std::string> folders;
    } cases[] = {
        {"no size", -99, {"A"}, {}},
        {"two", 2, {"A", "B"}, {"A", "B"}},
        {"a missing name", 2, {"A"}, {"A", ""}},
        {"none", 0, {"A"}, {}},
        {"negative", -1, {"A"}, {}},
        {"the deepest", GameKit::MAX_LAUNCH_FOLDERS, {}, std::vector<std::string>(GameKit::MAX_LAUNCH_FOLDERS)},
        {"one deeper", GameKit::MAX_LAUNCH_FOLDERS + 1, {"A"}, {}},
        {"two billion", 2000000000, {"A"}, {}},
    };
    for (const auto& c : cases)
    {
        Kestovar::PropertyList properties;
        if (c.size != -99)
        {
            properties.setValueForKey("FolderSize", Kestovar::Property(c.size));
        }
        for (std::size_t i = 0; i < c.given.size(); ++i)
        {
            properties.setValueForKey("Folder" + std::to_string(i), Kestovar::Property(c.given[i]));
        }
        EXPECT_EQ(GameKit::readLaunchFolders(properties, "test"), c.folders) << c.what;
    }
}

TEST(EditorKit, CompanionGroupsAreReadInFileOrder)
{
    const std::string file = "<?xml version=\"1.0\"?><LevelData><Groups>"
                             "<Group><Object name=\"a\"/><Note/><Object name=\"ghost\"/><Object/></Group>"
                             "<Group/>"
                             "<Other><Object name=\"x\"/></Other>"
                             "<Group><Object name=\"b\"/></Group>"
                             "</Groups><Groups><Group><Object name=\"late\"/></Group></Groups></LevelData>";
    const auto groups = GameKit::readEditorGroups(file.data(), file.size());
    EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"a", "ghost"}, {}, {"b"}}));
    for (const std::string bad :
         {"<Other><Groups><Group><Object name=\"a\"/></Group></Groups></Other>", "<LevelData/>", "not xml", ""})
    {
        EXPECT_TRUE(GameKit::readEditorGroups(bad.data(), bad.size()).empty()) << bad;
    }
}

} // namespace
