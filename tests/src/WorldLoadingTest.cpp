// Loading a level: the image's pixels become the grid, the fluid seeds, the
// goal room and the blocks; the load chain answers exactly once, also when
// something is missing or refused.

#include "WorldTestSupport.h"

#include "Progress/GameSettings.h"
#include "World/GameState.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/AudioFixtures.h"
#include "support/host/HostileImages.h"
#include "support/host/PngVariants.h"
#include "support/host/PngWriter.h"
#include "support/host/ScopedEnv.h"

#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <vector>

using namespace WorldTest;
using Kestovar::Color;

namespace
{

// PNG bytes of a text map.
std::string pngOf(const std::string& map)
{
    LevelTextMap::Image image;
    std::string error;
    // A failed parse is reported with its message but does not stop here: gtest's ASSERT macros
    // need a void function, and this one returns the bytes.
    EXPECT_TRUE(LevelTextMap::parse(map, image, error)) << error;
    return Kestovar::Testing::encodePNG(image.rgba, image.width, image.height);
}

// Level files served from memory, answered only when the test says so: the
// world can be looked at between the image and the objects file.
class HeldLevelTest : public Kestovar::Testing::QuietLogs
{
protected:
    // With deferred answers a read stays queued until a test calls answerNext or answerPending, so
    // each test of this fixture decides how far the load chain has got when it looks at the world.
    HeldLevelTest() { mFiles.setDeferred(true); }

    Kestovar::Testing::MemoryFileHandler mFiles{5};
};

using WorldLoadTest = WorldFixture;

int particleCount(const World& world, int type)
{
    // Reads the pool's own live counter, whereas particlePositions walks the slots and tests each
    // alive flag.
    return int(world.mFluids->getParticlesForFluid(type)->mLiveCount);
}

// Collects the positions of the live particles in slot order. Callers that compare by index rely
// on that order being the order in which the seeds were placed.
std::vector<Vector2> particlePositions(const World& world, int type)
{
    std::vector<Vector2> out;
    const auto* pool = world.mFluids->getParticlesForFluid(type);
    for (const auto& p : pool->mParticles)
    {
        // The pool's vector can hold slots without a live particle, and their positions mean
        // nothing to a caller.
        if (p.alive)
        {
            out.push_back(p.position);
        }
    }
    return out;
}

TEST_F(HeldLevelTest, TheImageGivesGridSeedsRoomAndBlocks)
{
    // 10 x 6 before the clean-up (the objects file is held back).
    mFiles.setFile("/Levels/a.png", pngOf(rows({
                                        "www.......",
                                        "www.......",
                                        "www.......",
                                        "....G.....",
                                        ".......G..",
                                        "##RHSACm.p",
                                    })));
    // The objects file has to exist before the load starts, because the world asks for it as soon
    // as the image has been answered.
    mFiles.setFile("/Levels/a.xml", "<Objects/>");
    auto world = Kestovar::Testing::makeWorld(90);
    world->loadLevel("/Levels/a.png", Kestovar::SharedPtr<Kestovar::Callback>());
    // Delivers the image only. The grid, seeds, room and blocks must already stand at this point,
    // which is why isLevelLoaded is true while one read is still pending.
    mFiles.answerNext();
    ASSERT_TRUE(world->isLevelLoaded());
    EXPECT_EQ(mFiles.pendingCount(), 1u); // the objects file

    // Water, mud and contaminated pixels leave air behind in the grid: they only seed particles,
    // so 'w', 'm' and 'p' come back as '.', while the other letters stay as drawn.
    EXPECT_EQ(materialMap(*world), rows({
                                       "..........",
                                       "..........",
                                       "..........",
                                       "....G.....",
                                       ".......G..",
                                       "##RHSAC...",
                                   }));
    // Bounds centred on the origin, cell (0, 0) at the top left.
    EXPECT_FLOAT_EQ(world->mLevelBounds.mMin.x, -4.0f);
    // With cells 0.8 wide, 10 columns span 8 units and 6 rows span 4.8, so half of each lies on
    // either side of the origin.
    EXPECT_FLOAT_EQ(world->mLevelBounds.mMin.y, -2.4f);
    EXPECT_FLOAT_EQ(world->mLevelBounds.mMax.x, 4.0f);
    EXPECT_FLOAT_EQ(world->mLevelBounds.mMax.y, 2.4f);
    const Vector2 centre00 = world->mGrid->getCellPos(GridCell{0, 0});
    // The centre lies half a cell inside the corner: -4.0 + 0.4 = -3.6 across and 2.4 - 0.4 = 2.0
    // up. World y grows upwards while row numbers grow downwards.
    EXPECT_FLOAT_EQ(centre00.x, -3.6f);
    EXPECT_FLOAT_EQ(centre00.y, 2.0f);

    // Seeds only where column and row agree modulo 3: the 3 x 3 block of
    // water gives (0,0), (1,1) and (2,2); the mud and contaminated seeds of
    // the last row give nothing.
    const std::vector<Vector2> water = particlePositions(*world, FT_WATER);
    // Must stop the test when the count is wrong, since the loop below indexes three entries.
    ASSERT_EQ(water.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // Seeds sit on the diagonal here, so cell (i, i) belongs to the i-th particle placed.
        const Vector2 expected = world->mGrid->getCellPos(GridCell{i, i});
        EXPECT_NEAR(water[size_t(i)].x, expected.x, 1e-5f);
        EXPECT_NEAR(water[size_t(i)].y, expected.y, 1e-5f);
    }
    // The 'm' is at column 7, row 5, with remainders 1 and 2, and the 'p' at column 9, row 5, with
    // remainders 0 and 2. Neither pair agrees, so neither pixel makes a particle.
    EXPECT_EQ(particleCount(*world, FT_MUD), 0);
    EXPECT_EQ(particleCount(*world, FT_CONTAMINATED), 0);
    const Kestovar::FluidParticle& first = world->mFluids->getParticlesForFluid(FT_WATER)->mParticles[0];
    // A seeded particle takes its temperature and mass from the description of its fluid type, not
    // from the pixel.
    EXPECT_FLOAT_EQ(first.temperature, FluidDescriptions[FT_WATER].mStartTemperature);
    EXPECT_FLOAT_EQ(first.mass, FluidDescriptions[FT_WATER].mMass);

    // The room is the midpoint of the first and the last room cell.
    const Vector2 room = (world->mGrid->getCellPos(GridCell{4, 3}) + world->mGrid->getCellPos(GridCell{7, 4})) * 0.5f;
    // Cell (4, 3) is centred at (-0.4, -0.4) and cell (7, 4) at (2.0, -1.2), which puts the room
    // at (0.8, -0.8), a point that need not be the centre of a room cell.
    EXPECT_FLOAT_EQ(world->mRoomPosition.x, room.x);
    EXPECT_FLOAT_EQ(world->mRoomPosition.y, room.y);

    // Every cell's record starts from the cell itself.
    const World::MaterialInfo& rock = world->cellInfo(2, 5);
    EXPECT_EQ(rock.mCollisionStatus, World::CS_SOLID);
    // Cell indices run along the rows: column + row * columns, here 2 + 50 = 52. Before any edge
    // search a cell names itself as its closest edge.
    EXPECT_EQ(rock.mClosestEdgeIndex, 2 + 5 * 10);
    EXPECT_EQ(rock.mCollisionLayers, 3);
    // This cell was the mud pixel. It counts as open because the pixel was turned into air.
    EXPECT_EQ(world->cellInfo(7, 5).mCollisionStatus, World::CS_OPEN);
    // One dot per algae or coal cell: the last row holds a single 'A' and a single 'C'.
    EXPECT_EQ(world->mAlgaeDots.size(), 1u);
    EXPECT_EQ(world->mCoalDots.size(), 1u);

    // Blocks along a side number cells / 32 + 1 in whole numbers, so 10 columns and 6 rows both
    // give a single block.
    EXPECT_EQ(world->mVisBlockGrid->mCellsX, 1);
    EXPECT_EQ(world->mVisBlockGrid->mCellsY, 1);
    // Lets the held objects file be answered while the world is still there, so the load started
    // above runs to its end.
    mFiles.answerPending();
}

TEST_F(WorldLoadTest, BlocksCropAndRoomFollowTheImageSize)
{
    // The block counts follow from cells / 32 + 1, rounded down before the 1 is added: 90 columns
    // give 2 + 1 = 3, 31 give 0 + 1 = 1, and 120 rows give 3 + 1 = 4. The count uses the columns
    // left after cropping, so an image 100 wide with a limit of 90 also has 3 block columns.
    struct Case
    {
        int width;
        int height;
        int maxWidth;
        int columns;
        int blocksX;
        int blocksY;
    };
    const Case cases[] = {
        {64, 40, 90, 64, 3, 2}, // a multiple of 32 has an empty block column
        {90, 120, 90, 90, 3, 4},
        {100, 10, 90, 90, 3, 1},
        {31, 32, 90, 31, 1, 2},
    };
    for (const Case& c : cases)
    {
        std::string map;
        for (int y = 0; y < c.height; ++y)
        {
            map += std::string(size_t(c.width), '.') + "\n";
        }
        auto world = load(map, c.maxWidth);
        EXPECT_EQ(world->getColumns(), c.columns) << c.width;
        EXPECT_EQ(world->getRows(), c.height);
        EXPECT_EQ(world->mVisBlockGrid->mCellsX, c.blocksX) << c.width;
        EXPECT_EQ(world->mVisBlockGrid->mCellsY, c.blocksY) << c.height;
        // No room cells: the room stays unset.
        EXPECT_FLOAT_EQ(world->mRoomPosition.x, -1.0f);
        // The pair (-1, -1) is the mark of a room that was not set, not a position computed from
        // the map.
        EXPECT_FLOAT_EQ(world->mRoomPosition.y, -1.0f);
    }
}

TEST_F(WorldLoadTest, AWideImageKeepsItsMiddle)
{
    // 100 columns into 90: the 5 leftmost and 5 rightmost are skipped. Rock
    // marks the first and last kept column, coal the skipped ones.
    std::string row = std::string(4, '.') + "C" + "R" + std::string(88, '.') + "R" + "C" + std::string(4, '.');
    // Guards the hand-built row: coal at columns 4 and 95, rock at 5 and 94. With 5 columns cut
    // from each side, image column 5 becomes grid column 0 and column 94 becomes column 89.
    ASSERT_EQ(row.size(), 100u);
    std::string map;
    for (int y = 0; y < 3; ++y)
    {
        map += (y == 1 ? row : std::string(100, '.')) + "\n";
    }
    auto world = load(map, 90);
    ASSERT_EQ(world->getColumns(), 90);
    EXPECT_EQ(world->cellInfo(0, 1).mMaterial, MT_ROCK);
    EXPECT_EQ(world->cellInfo(89, 1).mMaterial, MT_ROCK);
    // Coal in a kept column would have made a dot, so an empty map shows that columns 4 and 95
    // were both dropped.
    EXPECT_TRUE(world->mCoalDots.empty());
}

TEST_F(WorldLoadTest, ASingleRoomCellIsTheRoom)
{
    // The first and the last room cell are the same here, so their midpoint is that cell's own
    // centre.
    auto world = load(rows({".....", "...G.", "....."}));
    const Vector2 centre = world->mGrid->getCellPos(GridCell{3, 1});
    EXPECT_FLOAT_EQ(world->mRoomPosition.x, centre.x);
    EXPECT_FLOAT_EQ(world->mRoomPosition.y, centre.y);
}

TEST_F(WorldLoadTest, PixelsTakeTheNearestPaletteColour)
{
    // A spread of colours; each cell must hold what the nearest palette
    // entry (lower index on a tie) gives, computed here independently.
    const auto nearest = [](int r, int g, int b) {
        int best = INT_MAX;
        int index = 0;
        for (int i = 0; i < NumColorsInLevelEditorPalette; ++i)
        {
            const Color& p = LevelEditorPalette[i];
            // Squared distance over red, green and blue. Alpha takes no part, and no square root
            // is needed to compare distances.
            const int d = (r - p.r) * (r - p.r) + (g - p.g) * (g - p.g) + (b - p.b) * (b - p.b);
            // The strict comparison keeps the entry found first, which is what gives the lower
            // index the win on a tie.
            if (d < best)
            {
                best = d;
                index = i;
            }
        }
        return index;
    };
    const int side = 40;
    std::vector<uint8_t> rgba;
    std::vector<int> expected;
    // A fixed seed, so the same colours are tried on every run and a failing cell number can be
    // looked up again.
    Kestovar::Random colours(3);
    for (int i = 0; i < side * side; ++i)
    {
        int r = colours.below(256);
        int g = colours.below(256);
        int b = colours.below(256);
        if (i % 7 == 0)
        {
            // Exactly halfway between two palette colours.
            const Color& p = LevelEditorPalette[colours.below(NumColorsInLevelEditorPalette)];
            const Color& q = LevelEditorPalette[colours.below(NumColorsInLevelEditorPalette)];
            // Only an even sum in all three channels has an exact midpoint in whole numbers.
            // Otherwise the random colour drawn above stays, as rounding would tip the pixel
            // towards one of the two entries.
            if ((p.r + q.r) % 2 == 0 && (p.g + q.g) % 2 == 0 && (p.b + q.b) % 2 == 0)
            {
                r = (p.r + q.r) / 2;
                g = (p.g + q.g) / 2;
                b = (p.b + q.b) / 2;
            }
        }
        // Every third pixel is fully transparent. Its expected index is computed the same way, so
        // a loader that let alpha influence the match would fail here.
        rgba.insert(rgba.end(), {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(i % 3 == 0 ? 0 : 255)});
        expected.push_back(nearest(r, g, b));
    }
    // Held back before the clean-up, as in the first test.
    Kestovar::Testing::MemoryFileHandler files(5);
    // Switched on before the load, so that answerNext below delivers the image alone.
    files.setDeferred(true);
    files.setFile("/Levels/colours.png", Kestovar::Testing::encodePNG(rgba, side, side));
    auto world = Kestovar::Testing::makeWorld(90);
    world->loadLevel("/Levels/colours.png", Kestovar::SharedPtr<Kestovar::Callback>());
    files.answerNext();
    ASSERT_TRUE(world->isLevelLoaded());
    for (int i = 0; i < side * side; ++i)
    {
        const int index = expected[size_t(i)];
        // Palette entries up to MT_ROOM are materials with the same number. Those after it do not
        // become a cell material and leave the cell empty, as the fluid pixels do in the first
        // test.
        const int material = index <= MT_ROOM ? index : MT_EMPTY;
        ASSERT_EQ(world->cellInfo(i % side, i / side).mMaterial, material) << "cell " << i;
    }
    files.answerPending();
}

// Runs each case through a full load in a fresh world and checks the callback count, the verdict,
// the error text and whether a level stands. Problems with the objects file are reported but the
// load still succeeds; only a missing image or a refused path makes it fail.
TEST_F(WorldLoadTest, TheDoneCallbackComesOnceAndNamesWhatWentWrong)
{
    const std::string map = rows({"....", "####", "####"});
    enum Objects
    {
        None,
        File,
        Folder, // there, and cannot be read
    };
    struct Case
    {
        const char* what;
        std::string image;
        bool writeLevel;
        Objects objectsKind;
        std::string objects;
        bool success;
        const char* errorPart;
        // Tells apart two outcomes that both count as success with an error text: an absent
        // objects file leaves this false, one that is present but cannot be parsed or read sets
        // it.
        bool broken; // the level stands, but its objects file was there and unusable
    };
    // No file is written for the refused paths, yet their error must say "refused" and not "not
    // found": the path is turned down by its form before a read could miss the file. A leading
    // "/Levels/" is not enough, as the parent folder case shows.
    const Case cases[] = {
        {"complete", "/Levels/ok.png", true, File, "<Objects/>", true, "", false},
        {"objects file missing", "/Levels/noobjects.png", true, None, "", true, "not found", false},
        {"objects file not XML", "/Levels/badobjects.png", true, File, "not xml", true, "Objects", true},
        {"objects path a folder", "/Levels/folderobjects.png", true, Folder, "", true, "cannot be read", true},
        {"image missing", "/Levels/missing.png", false, None, "", false, "not found", false},
        {"parent folder", "/Levels/../secret.png", false, None, "", false, "refused", false},
        {"host path", "/home/someone/level.png", false, None, "", false, "refused", false},
        {"backslash", "/Levels\\x.png", false, None, "", false, "refused", false},
        {"relative", "Levels/x.png", false, None, "", false, "refused", false},
        {"outside the levels", "/Textures/dirt.png", false, None, "", false, "refused", false},
    };
    for (const Case& c : cases)
    {
        if (c.writeLevel)
        {
            // Cuts the 8 characters of "/Levels/" from the front and the 4 of ".png" from the end,
            // 12 in all: "/Levels/ok.png" has 14 characters, which leaves the 2 of "ok". Cases
            // with writeLevel set must therefore have that shape.
            const std::string name = std::string(c.image).substr(8, std::string(c.image).size() - 12);
            // For None and Folder no objects file is written; the folder case then needs the free
            // name for the directory it creates.
            mLevels.addLevel(name, map, c.objectsKind == File ? std::optional<std::string>(c.objects) : std::nullopt);
            if (c.objectsKind == Folder)
                std::filesystem::create_directory(mLevels.folder().path() + "/Levels/" + name + ".xml");
        }
        // A new world per case, so that isLevelLoaded below cannot still be true from the case
        // before.
        auto world = Kestovar::Testing::makeWorld(90);
        const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, c.image);
        // Refused paths must answer as well: a caller waiting for the callback would otherwise
        // never learn of the failure.
        EXPECT_EQ(result.mCalls, 1) << c.what;
        EXPECT_EQ(result.mSuccess, c.success) << c.what;
        EXPECT_NE(result.mError.find(c.errorPart), std::string::npos) << c.what << ": " << result.mError;
        EXPECT_EQ(result.mObjectsUnreadable, c.broken) << c.what;
        EXPECT_EQ(world->isLevelLoaded(), c.success) << c.what;
    }
}

TEST_F(WorldLoadTest, AnImageThatIsNotAnImageFails)
{
    // The name passes the path check and the file can be read, so the failure has to come from the
    // content.
    mLevels.addFile("/Levels/text.png", "this is not a picture");
    auto world = Kestovar::Testing::makeWorld(90);
    const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, "/Levels/text.png");
    EXPECT_EQ(result.mCalls, 1);
    EXPECT_FALSE(result.mSuccess);
    EXPECT_FALSE(world->isLevelLoaded());
}

// A level image is checked from its header before it is decoded: a file cut
// short, another format under ".png" or sides no level has are refused, and
// the error line names the file.
TEST_F(WorldLoadTest, HostileImagesAreRefusedNamingTheFile)
{
    std::vector<Kestovar::Testing::HostileImage> files = Kestovar::Testing::hostileImages();
    // These two are well-formed PNGs with a single long side, so their dimensions are the only
    // ground for refusing them.
    files.push_back({"PNG wider than a level",
                     Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(4097, 1, 0, 0, 0, 255), 4097, 1)});
    files.push_back({"PNG taller than a level",
                     Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(1, 4097, 0, 0, 0, 255), 1, 4097)});
    // The severity is a static shared with other tests, so it is put back after the loop. The loop
    // body uses EXPECT and not ASSERT, which lets the test reach that line after a failed check.
    const int savedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
    // Error lines have to be written for the log checks below to find them.
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    int n = 0;
    for (const Kestovar::Testing::HostileImage& file : files)
    {
        SCOPED_TRACE(file.what);
        const std::string path = "/Levels/hostile" + std::to_string(n++) + ".png";
        mLevels.addFile(path, file.bytes);
        // A valid objects file stands next to each image, so a failed load cannot be put down to a
        // missing companion.
        mLevels.addFile(Kestovar::StringHelper::changeExtension(path, ".xml"), "<Objects/>");
        auto world = Kestovar::Testing::makeWorld(90);
        ::testing::internal::CaptureStderr();
        const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, path);
        // Ends the capture begun just before the load. It is fetched before the checks, so each
        // file's log is judged on its own.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.mCalls, 1);
        EXPECT_FALSE(result.mSuccess);
        // The path has to appear both in the error handed to the callback and in the log line,
        // since the two reach different readers.
        EXPECT_NE(result.mError.find(path), std::string::npos) << result.mError;
        EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        EXPECT_FALSE(world->isLevelLoaded());
    }
    Kestovar::Logger::mMinimalSeverityToLog = savedSeverity;
}

// Every valid PNG layout gives the level its 8-bit twin gives.
TEST_F(WorldLoadTest, SixteenBitPaletteAndInterlacedImagesLoadTheSameLevel)
{
    const std::string map = rows({
        "www.....#.",
        "....G.....",
        ".......G..",
        "##RHSACm.p",
    });
    LevelTextMap::Image image;
    std::string error;
    ASSERT_TRUE(LevelTextMap::parse(map, image, error)) << error;
    // The reference comes from an ordinary load of the same map, so it includes whatever the full
    // load does to the grid after reading the pixels. The temporary world lives until materialMap
    // has returned its string.
    const std::string expected = materialMap(*load(map));
    using Kestovar::Testing::PngVariant;
    for (const PngVariant variant : {PngVariant::Rgba16, PngVariant::InterlacedRgba, PngVariant::InterlacedPalette4})
    {
        SCOPED_TRACE(int(variant));
        const std::string path = "/Levels/layout" + std::to_string(int(variant)) + ".png";
        // The same pixels are encoded in each layout, so a difference in the grid can only come
        // from how the file is decoded.
        mLevels.addFile(path, Kestovar::Testing::encodePNGVariant(image.rgba, image.width, image.height, variant));
        mLevels.addFile(Kestovar::StringHelper::changeExtension(path, ".xml"), "<Objects/>");
        auto world = Kestovar::Testing::makeWorld(90);
        const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, path);
        ASSERT_TRUE(result.mSuccess) << result.mError;
        EXPECT_EQ(materialMap(*world), expected);
    }
}

TEST_F(HeldLevelTest, TheObjectsFileIsTheImagePathWithXml)
{
    mFiles.setFile("/Levels/pair.png", pngOf(rows({"...", "###"})));
    mFiles.setFile("/Levels/pair.xml", "<Objects/>");
    mFiles.setFile("/Levels/other.xml", "<Objects/>");
    auto world = Kestovar::Testing::makeWorld(90);
    world->loadLevel("/Levels/pair.png", Kestovar::SharedPtr<Kestovar::Callback>());
    // The objects file is asked for only after the image has been answered, so both answers must
    // have gone out before the reads are counted.
    mFiles.answerPending();
    mFiles.answerPending();
    EXPECT_EQ(mFiles.readCount("/Levels/pair.xml"), 1);

    // This overload names the objects file itself. The count for pair.xml must stay at 1 from the
    // first load, which shows that the derived path is not read in addition.
    world->loadLevel("/Levels/pair.png", "/Levels/other.xml", Kestovar::SharedPtr<Kestovar::Callback>());
    mFiles.answerPending();
    mFiles.answerPending();
    EXPECT_EQ(mFiles.readCount("/Levels/other.xml"), 1);
    EXPECT_EQ(mFiles.readCount("/Levels/pair.xml"), 1);
}

TEST_F(HeldLevelTest, AnswersAfterTheWorldIsGoneCallNothing)
{
    mFiles.setFile("/Levels/late.png", pngOf(rows({"...", "###"})));
    mFiles.setFile("/Levels/late.xml", "<Objects/>");
    // Declared outside the world's scope because the callback keeps a reference to it and may be
    // called late.
    int calls = 0;
    struct Count : Kestovar::Callback
    {
        explicit Count(int& n) : mN(n) {}
        void invoke(void*) override { ++mN; }
        int& mN;
    };
    {
        auto world = Kestovar::Testing::makeWorld(90);
        world->loadLevel("/Levels/late.png", Kestovar::SharedPtr<Kestovar::Callback>(new Count(calls)));
        // Stops the chain halfway: the image is in, the objects file is queued, and the callback
        // has not been called yet. The world is then destroyed with that read still open.
        mFiles.answerNext(); // the image; the objects file is asked for
    }
    // The answer now arrives for a world that no longer exists. It must neither touch that world
    // nor run the callback.
    mFiles.answerPending();
    EXPECT_EQ(calls, 0);

    // A second load abandons the first one's pending read.
    auto world = Kestovar::Testing::makeWorld(90);
    world->loadLevel("/Levels/late.png", Kestovar::SharedPtr<Kestovar::Callback>(new Count(calls)));
    // Both loads add to the same counter, so a total of 1 means that exactly one of the two
    // callbacks ran, although both image reads were queued.
    world->loadLevel("/Levels/late.png", Kestovar::SharedPtr<Kestovar::Callback>(new Count(calls)));
    mFiles.answerPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(WorldLoadTest, ReloadingReplacesTheLevel)
{
    auto world = load(rows({"......", "......", "######"}));
    // Smaller than the first level in both directions, so sizes or cells kept from the old grid
    // would show.
    const std::string second = mLevels.addLevel("second", rows({"wwwww", "RRRRR"}), std::string("<Objects/>"));
    const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, second);
    EXPECT_EQ(result.mCalls, 1);
    EXPECT_TRUE(result.mSuccess);
    EXPECT_EQ(world->getColumns(), 5);
    EXPECT_EQ(world->getRows(), 2);
    EXPECT_EQ(world->cellInfo(0, 1).mMaterial, MT_ROCK);
    // In row 0 only columns whose remainder modulo 3 is 0 give a seed, which among columns 0 to 4
    // leaves 0 and 3.
    EXPECT_EQ(particleCount(*world, FT_WATER), 2); // (0,0) and (3,0)

    // A failed reload leaves no level behind.
    EXPECT_FALSE(Kestovar::Testing::loadLevel(*world, "/Levels/absent.png").mSuccess);
    EXPECT_FALSE(world->isLevelLoaded());
    // The fluids are gone after a failed load, so code using a world must check that a level is
    // loaded before it reaches for them.
    EXPECT_EQ(world->mFluids, nullptr);
}

TEST_F(WorldLoadTest, TheSameSeedGivesTheSameDecorations)
{
    const std::string map = rows({
        "..........",
        ".AAAA.CCC.",
        ".AAAA.CCC.",
        "..........",
    });
    auto first = load(map);
    // Moves the global generator on between the two loads. The decorations can only match if they
    // are drawn from the world's own seed.
    Kestovar::Random::global().next(); // whatever ran in between
    auto second = load(map);
    // The map has two rows of four 'A' and two rows of three 'C'.
    ASSERT_EQ(first->mAlgaeDots.size(), 8u);
    ASSERT_EQ(first->mCoalDots.size(), 6u);
    bool anglesDiffer = false;
    for (const auto& [cell, dot] : first->mAlgaeDots)
    {
        // Dots are keyed by cell, and at() throws when the second world has none for that cell, so
        // a missing dot also fails the test.
        const World::AlgaeDot& other = second->mAlgaeDots.at(cell);
        EXPECT_EQ(dot.mTextureIndex, other.mTextureIndex);
        EXPECT_EQ(dot.mAngle, other.mAngle);
        EXPECT_EQ(dot.mAnimTime, other.mAnimTime);
        // Equal worlds alone would also be satisfied by one constant angle. This checks that the
        // angles vary within a single level.
        anglesDiffer = anglesDiffer || dot.mAngle != first->mAlgaeDots.begin()->second.mAngle;
        // Sizes 1.8 to 3.087, texture picks below 5 without textures.
        EXPECT_GE(dot.mSize.x, 1.8f);
        // The limit lies slightly above 3.087 to leave room for float rounding.
        EXPECT_LE(dot.mSize.x, 3.0871f);
        EXPECT_LT(dot.mTextureIndex, 5);
        EXPECT_GE(dot.mAnimTime, 0.5f);
    }
    EXPECT_TRUE(anglesDiffer);
    // Every third coal dot glows, in reading order.
    int index = 0;
    for (const auto& [cell, dot] : first->mCoalDots)
    {
        // With six coal dots, numbers 0 and 3 sparkle. The count follows the order of the
        // container, so the loop relies on it being keyed in reading order.
        EXPECT_EQ(dot.mSparkles, index % 3 == 0) << index;
        EXPECT_EQ(dot.mGlowPhase, second->mCoalDots.at(cell).mGlowPhase);
        ++index;
    }

    // The seed is used while a level loads, so it has to be set before the reload; the dots
    // already present do not change.
    second->mRandomSeed = 77;
    const std::string path = mLevels.addLevel("reseeded", map, std::string("<Objects/>"));
    Kestovar::Testing::loadLevel(*second, path);
    bool differs = false;
    for (const auto& [cell, dot] : first->mAlgaeDots)
    {
        // One differing angle is enough, as single dots may agree by chance.
        differs = differs || dot.mAngle != second->mAlgaeDots.at(cell).mAngle;
    }
    EXPECT_TRUE(differs);
}

TEST_F(WorldLoadTest, TheLastStageSetsUpEffectsAndColours)
{
    // The pack name is global state read during the load, so it is set before each one and cleared
    // afterwards to keep it from reaching later tests.
    GameSettings::currentLevelPackName = "LP_BOLTWICK";
    auto boltwick = load(rows({"....", "####"}));
    GameSettings::currentLevelPackName = "LP_TUTORIAL";
    auto plain = load(rows({"....", "####"}));
    GameSettings::currentLevelPackName.clear();
    // Same map, different pack name: the extra ember colour depends on the pack alone.
    EXPECT_EQ(boltwick->mEmberColors.size(), 4u);
    EXPECT_EQ(plain->mEmberColors.size(), 3u);

    EXPECT_EQ(plain->mEffectTextures.size(), 60u);
    // Effect textures are found by their position in the list, so a texture added or removed in
    // the middle would shift those behind it. Checking index 49 and the last index, 59, catches
    // that.
    EXPECT_EQ(plain->mEffectTextures[49]->getFileName(), "/Textures/frost_glow.png");
    EXPECT_EQ(plain->mEffectTextures[59]->getFileName(), "/Textures/bubble_mud.png");
    EXPECT_EQ(plain->mCoalTextures.size(), 5u);
    EXPECT_EQ(plain->mDiggableMaterials, std::vector<int>{MT_DIRT});
    ASSERT_NE(plain->mEffectParticles, nullptr);
    // All 500 slots exist as soon as the level is loaded, before any effect has been started.
    EXPECT_EQ(plain->mEffectParticles->mParticles.size(), 500u);
    EXPECT_FLOAT_EQ(plain->mWindRibbonsDown->mIntegrator.mDamping, -0.02f);
    // A level without goal spouts counts goal items only.
    EXPECT_EQ(plain->mGameState->mPreset, SP_GOAL_ITEMS);
    EXPECT_EQ(plain->mRoomTexture->getFileName(), "/Textures/room.png");
}

TEST_F(WorldLoadTest, TheBenchmarkLevelLoadsWhole)
{
    const std::string path = mLevels.addLevelFromFile(
        "every_material", std::string(KESTOVAR_FIXTURES_DIR) + "/Levels/every_material_90x120.txt",
        std::string("<Objects/>"));
    auto world = Kestovar::Testing::makeWorld(90);
    const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, path);
    ASSERT_TRUE(result.mSuccess) << result.mError;
    EXPECT_EQ(world->getColumns(), 90);
    EXPECT_EQ(world->getRows(), 120);
    // 90 / 32 + 1 = 3 and 120 / 32 + 1 = 4 in whole numbers.
    EXPECT_EQ(world->mVisBlockGrid->mCellsX, 3);
    EXPECT_EQ(world->mVisBlockGrid->mCellsY, 4);
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        EXPECT_GT(particleCount(*world, type), 10) << type;
    }
    // An unset room has x = -1. Coordinates further left are possible in a level this wide, so the
    // check depends on where this map places its room.
    EXPECT_GT(world->mRoomPosition.x, -1.0f);
    EXPECT_FALSE(world->mAlgaeDots.empty());
    EXPECT_FALSE(world->mCoalDots.empty());
    // Covers each material number from MT_DIRT to MT_ROCK_SHADOW, both included. Vertices are
    // summed over the blocks because a material may be absent from some of them, but at() still
    // requires every block to have an entry for it.
    for (int m = MT_DIRT; m <= MT_ROCK_SHADOW; ++m)
    {
        int vertices = 0;
        for (const auto& block : world->mFillVBOs->mData)
        {
            vertices += block.at(m).mVertexCount;
        }
        EXPECT_GT(vertices, 0) << m;
    }
}

using WorldSoundTest = Kestovar::Testing::QuietLogs;

TEST_F(WorldSoundTest, EachPreloadedSoundKeepsTheSlotOfItsGroup)
{
    // A sound list that lacks groups 30, 42 and 250: the sounds of 31, 43
    // and 260 still land in the slots of their groups.
    Kestovar::Testing::ScopedEnv silent("KESTOVAR_AUDIO_OUTPUT", "silent");
    // Drops a sound manager left by earlier tests, so that init below starts with this test's
    // list.
    Kestovar::SoundManager::teardown();
    Kestovar::Testing::MemoryFileHandler files(5);
    const auto wav = Kestovar::Testing::wavBytes(Kestovar::Testing::makeTone(16000, 1, 160, 0.0f, 0.5f));
    files.setFile("/Audio/tone.wav", std::string(wav.begin(), wav.end()));
    std::string list = "<SoundList>";
    // The gaps in these numbers are the point: slots filled in the order of the sounds found would
    // move up into the places of the missing groups.
    for (int group : {1, 31, 43, 74, 201, 260})
    {
        list += "<Group id=\"" + std::to_string(group) + "\"><Sound filename=\"/Audio/tone.wav\"/></Group>";
    }
    files.setFile("/Audio/sounds.xml", list + "</SoundList>");
    // The sound list must be ready before the world is built, since the constructor already
    // fetches its sounds and no level is loaded here.
    Kestovar::SoundManager::getInstancePtr()->init("/Audio/sounds.xml", 16000);
    {
        World world(0.8f, 90);
        EXPECT_TRUE(world.mDigLoopSound);
        // The vector keeps its full length although only one sound was found. A missing group
        // leaves an empty entry, so code playing a slot must test it first.
        ASSERT_EQ(world.mLoopSounds.size(), 3u);
        EXPECT_FALSE(world.mLoopSounds[0]);
        EXPECT_TRUE(world.mLoopSounds[1]);
        EXPECT_FALSE(world.mLoopSounds[2]);
        ASSERT_EQ(world.mReactionSounds.size(), 5u);
        for (int slot = 0; slot < 5; ++slot)
        {
            // Slots without a sound must be empty too, so a sound put into a neighbouring slot
            // fails twice.
            EXPECT_EQ(bool(world.mReactionSounds[size_t(slot)]), slot == 3) << slot;
            EXPECT_EQ(bool(world.mSpoutSounds[size_t(slot)]), slot == 4) << slot;
        }
        ASSERT_EQ(world.mFanSounds.size(), 2u);
        EXPECT_FALSE(world.mFanSounds[0]);
        EXPECT_TRUE(world.mFanSounds[1]);
        // Each fan sound has a timer at the same index, also where the sound is missing, and each
        // starts at -1.
        EXPECT_EQ(world.mFanSoundTimers, (std::vector<float>{-1.0f, -1.0f}));
        EXPECT_EQ(world.mLoopSoundTimers.size(), 3u);
        EXPECT_EQ(world.mSpoutSoundTimers.size(), 5u);
        // One instance serves both balloon fill slots.
        EXPECT_TRUE(world.mBalloonLiquidSound);
        // Compares the pointers themselves: two separate instances of the same file would not do.
        EXPECT_EQ(world.mBalloonLoopSound.get(), world.mBalloonLiquidSound.get());
        EXPECT_FALSE(world.mBalloonSteamSound);
    }
    // Comes after the inner scope has ended, so the world and the sounds it holds are gone before
    // the manager is.
    Kestovar::SoundManager::teardown();
}

} // namespace
