// The load chain: the level image becomes the material grid, its blocks, the
// fluids and their seeds; the objects file creates the objects; the last
// stage meshes the terrain and reports the level loaded.

#include "World/World.h"

#include "Progress/GameSettings.h"
#include "World/ContentRoots.h"
#include "World/GameState.h"

#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Math/CurveManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Callback;
using Kestovar::Color;
using Kestovar::FileManager;
using Kestovar::Logger;
using Kestovar::SharedPtr;
using Kestovar::TextureManager;
using Kestovar::Vector2;

namespace
{

constexpr const char* kLevelChannel = "ZQJ";

// What each palette index puts into a cell: its material, and the fluid it
// seeds (-1 for none).
struct PaletteMeaning
{
    // Goes into the cell as it stands. Any value other than MT_EMPTY also makes the cell solid, so
    // a fluid seed is paired with MT_EMPTY in every row below.
    uint8_t material;
    int seed;
};
// Rows stand in the order of LevelEditorPalette, because the index of the nearest palette colour
// picks the row. If the palette grows, add a row here too: a row left out would be zero-filled,
// and its seed of 0 passes the `seed >= 0` test where -1 would not.
constexpr PaletteMeaning kPaletteMeanings[NumColorsInLevelEditorPalette] = {
    {MT_EMPTY, -1},      {MT_DIRT, -1},        {MT_ROCK, -1},      {MT_ROCK_HILIGHT, -1},       {MT_ROCK_SHADOW, -1},
    {MT_ALGAE, -1},      {MT_COAL, -1},        {MT_ROOM, -1},      {MT_EMPTY, FT_CONTAMINATED}, {MT_EMPTY, FT_WATER},
    {MT_EMPTY, FT_LAVA}, {MT_EMPTY, FT_STEAM}, {MT_EMPTY, FT_MUD},
};

// The palette index of a pixel: the nearest colour by red, green and blue.
int nearestPaletteIndex(const Color& c)
{
    int index = 0;
    Color::getClosestColor(c, index, LevelEditorPalette, NumColorsInLevelEditorPalette);
    return index;
}

} // namespace

// Clears what the previous level left in the game state, spouts, ducks, fluids and objects, and
// only then asks for the new image. The grids are not released in this method;
// createGridFromFileDataCallback replaces them once it has usable pixels.
void World::_startLevelLoad()
{
    // Stays at (-1, -1) for a level whose image has no room cells, since the grid stage sets it
    // only when it has met one.
    mRoomPosition = Vector2(-1.0f, -1.0f);

    std::fill(std::begin(mConverterFluids), std::end(mConverterFluids), false);
    std::fill(std::begin(mTouchSpoutFluids), std::end(mTouchSpoutFluids), false);
    std::fill(std::begin(mOpenSpoutFluids), std::end(mOpenSpoutFluids), false);
    mGameState->reset();
    mSpouts.clear();
    mDucks.clear();
    mGoalPreset.clear();
    mContaminatedDucks.clear();
    mFluids.reset();
    _deleteObjects();
    std::fill(mFanSoundTimers.begin(), mFanSoundTimers.end(), -1.0f);

    _readLevelImage({ContentRoots::LEVELS});
}

// Builds everything whose size depends on the image, then turns each pixel into a cell. The order
// matters: the bounds come before the grids and fluids, and the fluids before the pixel loop that
// adds particles to them.
void World::createGridFromFileDataCallback(void* params)
{
    const auto* image = static_cast<const LevelImagePixels*>(params);
    const int columns = std::min(image->mWidth, mMaxWidthCells);
    const int rows = image->mHeight;
    // A wide image loses columns on both sides, while its height is kept whole. With 131 pixels
    // and a maximum of 100, the crop is 31 / 2 = 15, so pixels 15 to 114 are used and 15 are
    // dropped on the left, 16 on the right.
    const int crop = image->mWidth > mMaxWidthCells ? (image->mWidth - mMaxWidthCells) / 2 : 0;
    // Checked before any grid is replaced, so a bad image ends the load here with the old grids
    // untouched by this method.
    if (columns < 1 || rows < 1 || image->mPixels == nullptr)
    {
        _failLevelLoad("level image \"" + mLevelImagePath + "\" has no pixels");
        return;
    }

    // The level is centred on the world origin: 100 columns of size 2 run from x = -100 to x =
    // 100.
    const float s = mCellSize;
    const Vector2 minimum(-float(columns) * s / 2.0f, -float(rows) * s / 2.0f);
    const Vector2 maximum(float(columns) * s / 2.0f, float(rows) * s / 2.0f);
    mLevelBounds = Kestovar::AABB(minimum, maximum);

    // The grid starts at the top left corner and gets a negative height, so row 0 of the image is
    // the top row and y falls as the row number grows.
    const Vector2 origin(minimum.x, maximum.y);
    mGrid = std::make_unique<Grid>(origin, maximum.x - minimum.x, minimum.y - maximum.y, columns, rows);
    mMaterialInfo = std::make_unique<IndexGrid<MaterialInfo>>(columns, rows);
    mQuadCoverGrid = std::make_unique<IndexGrid<int>>(columns, rows);

    // The scratch arrays depend only on the block size, not on the level, so they are made once
    // and kept for later levels.
    if (mBlockCellScratch.empty())
    {
        // Twice the shift gives the square of the block's side: a shift of 4 would mean 16 by 16,
        // or 256 cells.
        mCellsPerBlock = 1 << (2 * VIS_BLOCK_SHIFT_SIZE);
        mBlockCellScratch.assign(size_t(mCellsPerBlock), StripCell());
        mBlockCellBits.assign(size_t(mCellsPerBlock), Vector2::Zero);
    }

    // The extra block takes the cells left over by the division. With blocks of 16, 40 columns
    // give 2 + 1 = 3 blocks. An exact multiple such as 32 also gives 3, the last one without
    // cells, so loops over a block's cells must clamp to the grid.
    const int blocksX = (columns >> VIS_BLOCK_SHIFT_SIZE) + 1;
    const int blocksY = (rows >> VIS_BLOCK_SHIFT_SIZE) + 1;
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    // Must come before mFillVBOs and mEdgeVBOs are replaced below, because they hold the records
    // of the old buffers.
    _deleteTerrainBuffers();
    // Shares the origin and cell size of mGrid, so shifting a cell's index right by
    // VIS_BLOCK_SHIFT_SIZE gives its block. It is sized in whole blocks and therefore reaches past
    // the level's right and bottom edges.
    mVisBlockGrid =
        std::make_unique<Grid>(origin, float(blockCells) * mGrid->mCellWidthAbs * float(blocksX),
                               -(float(blockCells) * mGrid->mCellHeightAbs * float(blocksY)), blocksX, blocksY);
    mVisBlockDirty = std::make_unique<IndexGrid<int>>(blocksX, blocksY);
    mFillVBOs = std::make_unique<IndexGrid<std::map<int, VBOData>>>(blocksX, blocksY);
    mEdgeVBOs = std::make_unique<IndexGrid<std::map<int, VBOData>>>(blocksX, blocksY);
    mAlgaeDots.clear();
    mCoalDots.clear();

    mBackgroundTileScale = mTexScaleU;

    mFluids = std::make_unique<Fluids>(NUM_PARTICLES, mLevelBounds);
    // The fluid-pair reactions and the fluids' draw callbacks (background,
    // refraction colour and alpha).
    _setupFluidCollisions();
    _setFluidDrawCallbacks();

    bool haveRoom = false;
    Vector2 firstRoomCell;
    Vector2 lastRoomCell;
    for (int y = 0; y < rows; ++y)
    {
        // Rows are mRowLength pixels apart, which need not equal the image width, so the width
        // must not be used as the stride.
        const Color* row = image->mPixels + size_t(y) * size_t(image->mRowLength);
        for (int x = 0; x < columns; ++x)
        {
            const int index = nearestPaletteIndex(row[x + crop]);
            const PaletteMeaning meaning = kPaletteMeanings[index];
            const GridCell cell{x, y};
            const Vector2 centre = mGrid->getCellPos(cell);

            MaterialInfo& info = mMaterialInfo->at(x, y);
            info.mSegmentStart = centre;
            info.mSegmentEnd = Vector2::Zero;
            // Each cell begins as its own closest edge cell, stored as a flat index: with 100
            // columns, cell (3, 2) holds 203. The mesh rebuild works out the real links later.
            info.mClosestEdgeIndex = x + y * columns;
            info.mMaterial = meaning.material;
            info.mContactCount = 0;
            info.mCollisionStatus = meaning.material != MT_EMPTY ? CS_SOLID : CS_OPEN;
            info.mCollisionLayers = 3;
            info.mSmoothEdges = 0;
            info.mOutlineEdges = 0;
            info.mCollisionEdges = 0;

            if (meaning.material == MT_ALGAE)
            {
                AlgaeDot& dot = _addAlgaeDot(cell);
                // A random start between 0.5 and 30.5 keeps the dots from animating in step.
                dot.mAnimTime = 0.5f + float(Kestovar::Random::global().next() % 10001) * 0.003f;
            }
            else if (meaning.material == MT_COAL)
            {
                _addCoalDot(cell);
            }
            else if (meaning.material == MT_ROOM)
            {
                // The scan runs left to right and top to bottom, so for a rectangular room the
                // first and last cells are opposite corners and their midpoint is the centre.
                // Cells (10, 5) and (13, 8) give the point midway between columns 11 and 12 and
                // rows 6 and 7.
                if (!haveRoom)
                {
                    firstRoomCell = centre;
                    haveRoom = true;
                }
                lastRoomCell = centre;
            }
            // Seeds one cell in three along diagonals: columns 0, 3, 6 in row 0 and 1, 4, 7 in row
            // 1. A full 3 by 3 patch of fluid pixels thus yields three particles.
            if (meaning.seed >= 0 && x % 3 == y % 3)
            {
                const FluidDescription& fluid = FluidDescriptions[meaning.seed];
                mFluids->addParticle(meaning.seed, fluid.mMass, centre, fluid.mStartTemperature);
            }
        }
    }
    if (haveRoom)
    {
        mRoomPosition = (firstRoomCell + lastRoomCell) * 0.5f;
    }

    mStrokeDug = false;
    mDigStrokes = 0;
    mAlgaeOozed = false;
    loadLevelMetaFile();
}

// Takes over the read buffer, parses it and creates the objects. A missing or unusable file is
// logged but does not stop the load; the level goes on without objects.
void World::loadLevelMetaFileCallback(void* params)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    mMetaReadCallback = SharedPtr<DetachableCallback<World>>();
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    // Noted before the buffer is freed and nulled, so that the error path can still tell a failed
    // read from a file that would not parse.
    const bool bytesRead = read->buffer != nullptr;
    if (bytesRead)
    {
        root = Kestovar::XML::loadDocMemory(read->buffer, size_t(read->length), "Objects", document);
        delete[] read->buffer;
        read->buffer = nullptr;
    }
    if (root == nullptr)
    {
        _objectsFileUnusable(bytesRead);
        Logger::printf(kLevelChannel, Logger::Error, "%s; the level has no objects\n", mLoadError.c_str());
    }

    // The reader holds one count of its own while it creates the objects, so
    // that objects finishing their loads on the way cannot end the level.
    mPendingObjectLoads = 1;
    // Runs with a null root as well, so it has to accept one. The nodes belong to the document,
    // which is why that is freed only afterwards.
    _readLevelObjects(root);
    if (document != nullptr)
    {
        xmlFreeDoc(document);
    }
    // Gives back the reader's own count without testing for zero, as loadLevelPart2 ends with that
    // test. If two objects are still loading, 2 remains and the test returns early.
    mPendingObjectLoads -= 1;
    // Waits until the whole file has been read, so an object can refer to a parent that stands
    // later in the file.
    _setupObjectParents();
    loadLevelPart2();
}

void World::loadLevelPart2()
{
    // Empties the buffer records of every block, so it has to precede the meshing in
    // loadLevelDone.
    _initializeMaterialVBOs();
    mDiggableMaterials = {MT_DIRT};

    mEmberColors.clear();
    if (GameSettings::currentLevelPackName == "LP_BOLTWICK" ||
        GameSettings::currentLevelPackName == "LP_BONUS_BOLTWICK")
    {
        mEmberColors = {Color(191, 191, 191, 255), Color(128, 128, 128, 255), Color(89, 89, 89, 255),
                        Color(64, 64, 64, 255)};
    }
    else
    {
        mEmberColors = {Color(255, 218, 148, 255), Color(255, 167, 0, 255), Color(150, 10, 0, 255)};
    }

    mEffectParticles = std::make_unique<Kestovar::ParticleSet>(500u);
    mSplashParticles = std::make_unique<Kestovar::ParticleSet>(100u);
    mForegroundParticles = std::make_unique<Kestovar::ParticleSet>(100u);
    mRefractionParticles = std::make_unique<Kestovar::ParticleSet>(15u);
    mWindRibbonsUp = std::make_unique<Kestovar::RibbonParticleSet<10>>(100u);
    mWindRibbonsUp->mIntegrator.mDamping = 0.02f;
    mWindRibbonsDown = std::make_unique<Kestovar::RibbonParticleSet<10>>(100u);
    mWindRibbonsDown->mIntegrator.mDamping = -0.02f;

    TextureManager* textures = TextureManager::getManager();
    // Requests carry an empty callback and are not added to mPendingObjectLoads, so these textures
    // do not hold back the end of the load.
    const auto texture = [textures](const std::string& name) {
        return textures->getTexture(name, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
    };
    // Both ends are included: 1 to 17 adds seventeen textures.
    const auto numbered = [&](const std::string& prefix, int first, int last) {
        for (int i = first; i <= last; ++i)
        {
            mEffectTextures.push_back(texture(prefix + std::to_string(i) + ".png"));
        }
    };
    // The list keeps no names, only positions: the DIG frames take 0 to 16, the EXPLODE_FRAG
    // frames 17 to 22, and so on. Adding a texture in the middle shifts all that follow, so code
    // that uses an index has to change with it.
    mEffectTextures.clear();
    numbered("/Textures/DIG_", 1, 17);
    numbered("/Textures/EXPLODE_FRAG_", 1, 6);
    for (const char* name : {"/Textures/Bubble_MURKY.png", "/Textures/Bubble_SLUDGE.png"})
    {
        mEffectTextures.push_back(texture(name));
    }
    numbered("/Textures/STEAM_", 1, 3);
    for (const char* name : {"/Textures/STEAM_MURKY.png", "/Textures/SPRAY_MURKY.png", "/Textures/SPRAY_SLUDGE.png",
                             "/Textures/EXIT.png", "/Textures/EXPLODE_BLAST.png", "/Textures/Pulse_Pulse.png"})
    {
        mEffectTextures.push_back(texture(name));
    }
    for (const char* kind : {"water", "poison", "ooze", "steam", "mud"})
    {
        numbered(std::string("/Textures/converter_") + kind + "_", 0, 1);
    }
    numbered("/Textures/ember_", 0, 1);
    numbered("/Textures/frost_", 0, 2);
    for (const char* name :
         {"/Textures/frost_glow.png", "/Textures/frost_snowflake.png", "/Textures/frost_sparkle.png"})
    {
        mEffectTextures.push_back(texture(name));
    }
    numbered("/Textures/poison_duck_", 0, 1);
    // The prefix already ends in 0, giving red_01 and red_02; a number above 9 would need another
    // prefix.
    numbered("/Textures/gift_particle_red_0", 1, 2);
    for (const char* name : {"/Textures/magic_puff.png", "/Textures/magic_star_green.png",
                             "/Textures/magic_star_yellow.png", "/Textures/bubble_mud.png"})
    {
        mEffectTextures.push_back(texture(name));
    }

    if (mGameState->mPreset == 2)
    {
        mRoomTexture = texture("/Textures/Vexley_Room.png");
        mRoomOverlayTexture = texture("/Textures/Vexley_Room_Overlay.png");
    }
    else
    {
        mRoomTexture = texture("/Textures/room.png");
        mRoomOverlayTexture = texture("/Textures/room_overlay.png");
    }

    Kestovar::CurveManager* curves = Kestovar::CurveManager::getManager();
    curves->getCurve(&mPopCurve, "/Curves/zero_to_one_with_bounce.xml", SharedPtr<Callback>());
    curves->getCurve(&mRockingCurve, "/Curves/rocking_curve.xml", SharedPtr<Callback>());
    // The curve can be empty after the request, in which case no looping is set.
    if (mRockingCurve)
    {
        mRockingCurve->setPostLoop(Kestovar::CLT_Cycle);
    }

    mTouchQueue.clear();
    mTouchOwners.clear();
    mCoalTextures.clear();
    for (int i = 0; i <= 4; ++i)
    {
        mCoalTextures.push_back(texture("/Textures/coal_" + std::to_string(i) + ".png"));
    }
    mWindRibbonTexture = texture("/Textures/particle_wind_ribbon_4.png");
    _levelDoneLoadingCheck();
}

// Ends the load only when no object is pending, and does nothing once the level has been reported,
// so repeated calls do not mesh the terrain again.
void World::_levelDoneLoadingCheck()
{
    if (mPendingObjectLoads != 0 || mLoadReported)
    {
        return;
    }
    loadLevelDone();
    _reportLevelLoaded();
}

void World::loadLevelDone()
{
    rebuildPolygonsForGrid();
    if (!mRequirementsText.empty())
    {
        mGameState->setAdditionalRequirements(mRequirementsText);
    }
}

// Undoes the grid stage. The buffers go first, while the records in mFillVBOs and mEdgeVBOs still
// exist. With mGrid empty, the createPolygonsForGrid overloads that walk the blocks return at
// once.
void World::_discardLevel()
{
    _deleteTerrainBuffers();
    mGrid.reset();
    mMaterialInfo.reset();
    mQuadCoverGrid.reset();
    mVisBlockGrid.reset();
    mVisBlockDirty.reset();
    mFillVBOs.reset();
    mEdgeVBOs.reset();
    mAlgaeDots.clear();
    mCoalDots.clear();
    mFluids.reset();
}

} // namespace Ondrel
