// The load chain: the level image becomes the material grid, its blocks, the
// fluids and their seeds; the objects file names and links the objects; the
// last stage meshes the terrain and reports the level loaded, once.

#include "World/World.h"

#include "World/GameState.h"

#include "GameKit/ContentRoots.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/CurveManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <algorithm>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Callback;
using Kestovar::Color;
using Kestovar::FileManager;
using Kestovar::Logger;
using Kestovar::SharedPtr;
using Kestovar::Vector2;
namespace ContentRoots = GameKit::ContentRoots;

// Resets the world and rebuilds it from two files, each stage starting the next. The image
// callback builds the grids before the objects file is read, because objects cut into the terrain
// as they finish loading. From then on the load is held open by mPendingLoads, which the object
// and track callbacks lower from outside this chain. Both they and the last stage end in
// _levelDoneLoadingCheck, so whichever finishes last triggers meshing, hero placement and the
// report. An image without pixels stops the chain early, while an unusable objects file only
// leaves the level without objects.
void World::_startLevelLoad()
{
    std::fill(std::begin(mConverterFluids), std::end(mConverterFluids), false);
    std::fill(std::begin(mTouchSpoutFluids), std::end(mTouchSpoutFluids), false);
    std::fill(std::begin(mInfiniteSpoutFluids), std::end(mInfiniteSpoutFluids), false);
    mGoalPresetName.clear();
    // A fresh rules object: nothing of the last level's goals or
    // requirements stays.
    mGameState = std::make_unique<GameState>(this);
    // The portal list holds plain pointers to level objects, so it is emptied in the same reset
    // that deletes the objects. Left filled, getPortalPosition would read a portal of the last
    // level.
    mPortals.clear();
    mStarSeeds.clear();
    mGoalLinkedSpouts.clear();
    mFluids.reset();
    _deleteObjects();
    mObjectEntries.clear();
    mObjectLinks.clear();
    mRegions.clear();
    mLevelProperties = Kestovar::PropertyList();
    mIsBonusLevel = false;
    std::fill(mFanSoundTimers.begin(), mFanSoundTimers.end(), -1.0f);

    _readLevelImage({ContentRoots::ZORRIT, ContentRoots::LEVELS});
}

void World::createGridFromFileDataCallback(void* params)
{
    const auto* image = static_cast<const LevelImagePixels*>(params);
    int width = image->mWidth;
    const int height = image->mHeight;
    int x0 = 0;
    // A wider image is cropped evenly at both sides. With a limit of 100 and an image 111 wide, x0
    // is 5, columns 5 to 104 are used, and the odd column is lost on the right. The height is not
    // limited.
    if (width > mMaxGridWidth)
    {
        x0 = (width - mMaxGridWidth) / 2;
        width = mMaxGridWidth;
    }
    // Checked before anything is built, so no grid is made with a zero side. Returning here also
    // leaves loadLevelMetaFile uncalled, which ends the chain.
    if (width < 1 || height < 1 || image->mPixels == nullptr)
    {
        _failLevelLoad("level image \"" + mLevelImagePath + "\" has no pixels");
        return;
    }

    const Vector2 half(float(width) * mCellSize / 2.0f, float(height) * mCellSize / 2.0f);
    mWorldBounds = Kestovar::AABB(-half, half);
    // The world is centred on zero and the grid starts at its upper left corner. The negative
    // height makes rows run downwards, so row 0 of the image is the top of the level. For 100 by
    // 50 cells of size 2 the origin is (-100, 50) and the extent is 200 by -100.
    const Vector2 origin(-half.x, half.y);
    mGrid = std::make_unique<Grid>(origin, 2.0f * half.x, -2.0f * half.y, width, height);
    mMaterialGrid = std::make_unique<IndexGrid<MaterialInfo>>(width, height);
    mVisitedGrid = std::make_unique<IndexGrid<int>>(width, height);

    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    // The extra block takes in the cells left over by the shift. If a block were 16 cells wide, 40
    // columns would give 3 blocks, and 32 columns would also give 3, the last one holding no
    // cells. Loops over a block's cells must therefore clamp to the grid.
    const int blocksX = (width >> VIS_BLOCK_SHIFT_SIZE) + 1;
    const int blocksY = (height >> VIS_BLOCK_SHIFT_SIZE) + 1;
    mVisBlockGrid =
        std::make_unique<Grid>(origin, float(blockCells) * mGrid->mCellWidthAbs * float(blocksX),
                               -(float(blockCells) * mGrid->mCellHeightAbs * float(blocksY)), blocksX, blocksY);
    mBlockDirtyFlags = std::make_unique<IndexGrid<int>>(blocksX, blocksY);
    // The last level's GL objects go with its buffers.
    _cleanupVboVao();
    mFillBuffers = std::make_unique<IndexGrid<std::map<int, VBOData>>>(blocksX, blocksY);
    mEdgeBuffers = std::make_unique<IndexGrid<std::map<int, VBOData>>>(blocksX, blocksY);
    if (mStripPoints.empty())
    {
        // The walker's scratch: one block's worth of points.
        mStripPoints.assign(size_t(blockCells * blockCells), GameKit::StripPoint());
        mStripPolyline.reserve(size_t(blockCells * blockCells));
    }
    // The rock mask covers the level in the next power of two of four
    // pixels per cell, from 2 to 1024.
    mRockMaskPixels = Vector2(float(rockMaskSide(width)), float(rockMaskSide(height)));
    // Taken from the widest grid allowed rather than from this level's width, so a narrow level
    // does not change the scale.
    mBackgroundScale = 1.0f / (mCellSize * float(mMaxGridWidth + 1));
    mFrozenCells.clear();
    mAlgaeDots.clear();
    mCoalDots.clear();

    mFluids = std::make_unique<Fluids>(NUM_PARTICLES, mWorldBounds);
    _registerFluidReactions();

    Kestovar::Random& random = Kestovar::Random::global();
    for (int y = 0; y < height; ++y)
    {
        // Rows are stepped by the image's row length, not by the cropped width, since the two
        // differ when columns are cut off.
        const Color* row = image->mPixels + size_t(y) * size_t(image->mRowLength);
        for (int x = 0; x < width; ++x)
        {
            int index = paletteIndexForColor(row[x + x0]);
            if (index >= NumColorsInLevelEditorPalette)
            {
                index = 0;
            }
            const GridCell cell{x, y};
            const Vector2 centre = mGrid->getCellPos(cell);
            // One palette index carries either a material or a fluid seed. Values above MT_SOLID
            // leave the cell empty, and those from 7 up are turned into a particle further down.
            const int material = index <= MT_SOLID ? index : MT_EMPTY;
            // Picks one cell in three along diagonals: columns 0, 3, 6 in row 0 and columns 1, 4,
            // 7 in row 1. A painted area of fluid thus gets about a third as many particles as it
            // has cells.
            const bool seedCell = x % 3 == y % 3;

            MaterialInfo& info = mMaterialGrid->at(x, y);
            info.mSegmentStart = centre;
            info.mSegmentEnd = Vector2::Zero;
            // Each cell starts as its own closest edge, stored as a flat index: cell (3, 2) in a
            // grid 100 wide is 203. Meshing later looks for the real one.
            info.mClosestEdgeIndex = y * width + x;
            info.mMaterial = uint8_t(material);
            info.mAbsorbCount = 0;
            info.mCollisionStatus = material != MT_EMPTY ? CS_INSIDE : CS_OPEN;

            switch (index)
            {
                case MT_ICE:
                    if (seedCell)
                    {
                        mFrozenCells[cell] = 1;
                    }
                    break;
                case MT_ALGAE: {
                    AlgaeDot& dot = _addAlgaeDot(cell);
                    // Start times are spread from 0.5 to 30.5 so that neighbouring dots do not
                    // move in step.
                    dot.mAnimTime = 0.5f + 0.003f * float(random.next() % 10001);
                    break;
                }
                case MT_COAL: _addCoalDot(cell); break;
                default: break;
            }
            if (index >= 7 && seedCell)
            {
                int type = FT_WATER;
                float temperature = 0.0f;
                switch (index)
                {
                    case 7: type = FT_WATER; break;
                    case 8: type = FT_STEAM; break;
                    case 9: type = FT_BLACK_OOZE; break;
                    case 10:
                        type = FT_BLACK_OOZE;
                        temperature = TEMP_THRESHOLD;
                        break;
                    // Index 11 and whatever lies above it within the palette becomes cold ooze;
                    // index 10 is the hot one.
                    default:
                        type = FT_BLACK_OOZE;
                        temperature = -TEMP_THRESHOLD;
                        break;
                }
                mFluids->addParticle(type, FluidDescriptions[type].mass, centre, temperature);
            }
        }
    }

    mIsDigging = false;
    mCutCount = 0;
    mElapsedTime = 0.0f;
    // Must stay last: _objectLoaded cuts into the material grid, so the grid has to be filled
    // before the first object can report.
    loadLevelMetaFile();
}

// Neither a missing file nor one that cannot be parsed stops the load. Both are recorded through
// _objectsFileUnusable, and the remaining stages still run.
void World::loadLevelMetaFileCallback(void* params)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    mMetaReadCallback = SharedPtr<DetachableCallback<World>>();
    GameKit::LevelObjectsDocument document;
    const bool bytesRead = read->buffer != nullptr;
    if (!bytesRead)
    {
        _objectsFileUnusable(false);
        Logger::printf(LOG_CHANNEL, Logger::Error, "World: %s; the level has no objects\n", mLoadError.c_str());
    }
    else if (!GameKit::readLevelObjectsFile(read->buffer, size_t(read->length), mMetaFilePath, document))
    {
        _objectsFileUnusable(true);
    }
    // The bytes are freed here, on the failure paths too, and the pointer is nulled so that the
    // record does not keep a dangling buffer.
    delete[] read->buffer;
    read->buffer = nullptr;

    // The reader holds one count of its own while it makes the objects, so
    // objects that finish loading on the way cannot end the level early.
    mPendingLoads = 1;
    _applyObjectsDocument(document);
    // Lowered by hand, without a check for the end, because effects, textures and curves are not
    // set up yet. The check at the end of loadLevelPart2 makes up for it. If one object is still
    // loading the count stays at 1, and that object's callback ends the load.
    mPendingLoads -= 1;
    _setupObjectParents();
    loadLevelPart2();
}

void World::loadLevelPart2()
{
    mDiggableMaterials = {MT_DIRT};
    mCoalGlowColors = {Color(255, 218, 148, 255), Color(255, 167, 0, 255), Color(150, 10, 0, 255)};

    mEffectParticles = std::make_unique<Kestovar::ParticleSet>(200u);
    mTopEffectParticles = std::make_unique<Kestovar::ParticleSet>(100u);
    mSparkParticles = std::make_unique<Kestovar::ParticleSet>(15u);
    mRibbonsOver = std::make_unique<Kestovar::RibbonParticleSet<10>>(100u);
    mRibbonsOver->mIntegrator.mDamping = 0.02f;
    mRibbonsUnder = std::make_unique<Kestovar::RibbonParticleSet<10>>(100u);
    mRibbonsUnder->mIntegrator.mDamping = -0.02f;

    Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
    const auto texture = [textures](const std::string& name) {
        return textures->getTexture(name, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
    };
    // Filled in the order of effectTextureNames, so a texture's position here equals its position
    // in that list.
    mEffectTextures.clear();
    for (const std::string& name : effectTextureNames())
    {
        mEffectTextures.push_back(texture(name));
    }

    Kestovar::CurveManager* curves = Kestovar::CurveManager::getManager();
    curves->getCurve(&mAlgaeGrowCurve, "/Zorrit/Curves/zero_to_one_with_bounce.xml", SharedPtr<Callback>());
    curves->getCurve(&mAlgaeRockCurve, "/Zorrit/Curves/rocking_curve.xml", SharedPtr<Callback>());
    // The curve can still be null at this point. Cycling makes it start again after its last key,
    // so the rocking goes on.
    if (mAlgaeRockCurve)
    {
        mAlgaeRockCurve->setPostLoop(Kestovar::CLT_Cycle);
    }
    mWindRibbonTexture = texture("/Zorrit/Textures/particle_wind_ribbon_4.png");
    // The first slot holds no texture, which puts dirt, rock and ice at 1, 2 and 3.
    mOutlineTextures = {SharedPtr<Kestovar::Texture>(), texture("/Zorrit/Textures/material_outline_dirt.png"),
                        texture("/Zorrit/Textures/material_outline_rock.png"),
                        texture("/Zorrit/Textures/material_outline_ice.png")};
    _levelDoneLoadingCheck();
}

// Runs after each finished load as well as at the end of loadLevelPart2, and passes only when
// nothing is pending and the level is not yet reported. Meshing waits until here because loading
// objects still change the terrain; meshing earlier would show ground they have since cut away.
void World::_levelDoneLoadingCheck()
{
    if (mPendingLoads != 0 || mLoadReported)
    {
        return;
    }
    loadLevelDone();
    _createHero();
    _reportLevelLoaded();
}

void World::loadLevelDone()
{
    rebuildPolygonsForGrid();
}

// Leaves mHero null on a bonus level, in a level without portals, or when the skeleton cannot be
// had, so users of mHero must expect null. The actor is looked up by its id first and made only
// once, then placed anew for each level.
void World::_createHero()
{
    mHero = nullptr;
    if (mIsBonusLevel || mPortals.empty())
    {
        return;
    }
    Kestovar::CharacterManager* characters = Kestovar::CharacterManager::getInstancePtr();
    Kestovar::SkeletonActor* hero = characters->getSkeletonActorWithID(HERO_ACTOR);
    if (hero == nullptr)
    {
        hero = characters->createSkeletonActorWithID(HERO_ACTOR);
        if (hero == nullptr)
        {
            return;
        }
        hero->loadSkeletonWithAnimationDescriptions("ZORRIT", "/Zorrit/Skeletons/zorrit-skel.skeleton",
                                                    "/Zorrit/Animations/zorrit-skel.xml");
        hero->update(0.0f);
    }
    if (!hero->isLoaded() || hero->getSkeletonAnimationManager() == nullptr)
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "World: the hero's skeleton is not loaded; the level has no hero\n");
        return;
    }
    // Other screens place the same actor in their own space and scale.
    hero->setAngle(0.0f);
    hero->init(getPortalPosition() + ZC::TOBBEL_OFFSET, "GeneralLevel", Kestovar::Vector2(HERO_SCALE, HERO_SCALE),
               false);
    mHero = hero;
}

// With mGrid gone, createPolygonsForGrid and _objectLoaded return at once. The cell-keyed dots and
// frozen cells go too, as their keys mean nothing without the grid.
void World::_discardLevel()
{
    mGrid.reset();
    mMaterialGrid.reset();
    mVisitedGrid.reset();
    mVisBlockGrid.reset();
    mBlockDirtyFlags.reset();
    mFillBuffers.reset();
    mEdgeBuffers.reset();
    mFrozenCells.clear();
    mAlgaeDots.clear();
    mCoalDots.clear();
    mFluids.reset();
}

} // namespace Zorrit
