// The terrain clean-up the shared code runs for the sibling materials: what a
// level's shapes become once it has loaded.

#include "ZorritWorldSupport.h"

namespace ZorritWorldTest
{

namespace
{

using TerrainTest = WorldFixture;

struct CleanUpCase
{
    const char* what;
    std::string before;
    std::string after;
};

TEST_F(TerrainTest, CleanUpShapes)
{
    const CleanUpCase cases[] = {
        {"a closed pocket becomes a 3 x 3 hole in dirt",
         rows({"#########", "#########", "#########", "#########", "####.####", "#########", "#########", "#########",
               "#########"}),
         rows({"#########", "#########", "#########", "###...###", "###...###", "###...###", "#########", "#########",
               "#########"})},
        {"only the dirt around a pocket is cleared",
         rows({"RRRRRRR", "RRRRRRR", "RR###RR", "RR#.#RR", "RR###RR", "RRRRRRR", "RRRRRRR"}),
         rows({"RRRRRRR", "RRRRRRR", "RR...RR", "RR...RR", "RR...RR", "RRRRRRR", "RRRRRRR"})},
        {"a lone 2 x 2 dirt lump vanishes",
         rows({"........", "........", "........", "...##...", "...##...", "........", "........", "........"}),
         rows({"........", "........", "........", "........", "........", "........", "........", "........"})},
        {"a dirt rectangle loses its four corners",
         rows({"........", "........", "..####..", "..####..", "..####..", "........", "........"}),
         rows({"........", "........", "...##...", "..####..", "...##...", "........", "........"})},
        {"rock touching rock only diagonally goes",
         rows({"RRRRRRR", "R.....R", "R..R..R", "R...R.R", "R.....R", "RRRRRRR"}),
         rows({"RRRRRRR", "R.....R", "R.....R", "R.....R", "R.....R", "RRRRRRR"})},
        {"single coal and algae cells vanish, also on the border",
         rows({"C....A", "......", "..C...", "...A..", "......", "A....C"}),
         rows({"......", "......", "......", "......", "......", "......"})},
        {"coal and algae with a neighbour of their own stay",
         rows({"CC..AA", "......", "......", "......", "......", "......"}),
         rows({"CC..AA", "......", "......", "......", "......", "......"})},
        // (An empty cell beside a border cell can still clear it as a
        // one-cell tunnel; these lone cells have no such neighbour.)
        {"border cells are never eroded by the shape rules",
         rows({"......", "......", "#....R", "......", "......", "I....X", "......", "..#..."}),
         rows({"......", "......", "#....R", "......", "......", "I....X", "......", "..#..."})},
        {"the same lone cells inside the grid go", rows({"......", ".#..R.", "......", ".I..X.", "......", "......"}),
         rows({"......", "......", "......", "......", "......", "......"})},
    };
    for (const CleanUpCase& c : cases)
    {
        auto world = load(c.before);
        EXPECT_EQ(materialMap(*world), c.after) << c.what;
    }
}

} // namespace

} // namespace ZorritWorldTest

namespace ZorritWorldTest
{

namespace
{

TEST_F(TerrainTest, AOneCellCorridorWidensOnItsLeftAlongItsLength)
{
    // A corridor dug down from the open top: walked upwards from its dead
    // end, the cell on the walker's left (A) goes; a later walk over a cell
    // whose A side is already open takes its B side, so the corridor ends up
    // two or three cells wide, never one.
    auto world = load(
        rows({".........", ".........", "####.####", "####.####", "####.####", "####.####", "#########", "#########"}));
    const std::string map = materialMap(*world);
    for (int y = 2; y <= 5; ++y)
    {
        EXPECT_EQ(world->cellInfo(3, y).mMaterial, MT_EMPTY) << y << "\n" << map;
        EXPECT_EQ(world->cellInfo(4, y).mMaterial, MT_EMPTY) << y << "\n" << map;
        EXPECT_EQ(world->cellInfo(2, y).mMaterial, MT_DIRT) << y << "\n" << map;
        EXPECT_EQ(world->cellInfo(6, y).mMaterial, y == 2 ? MT_EMPTY : MT_DIRT) << y << "\n" << map;
    }
}

} // namespace

} // namespace ZorritWorldTest
