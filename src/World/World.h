#pragma once

#include "Fluids/Fluids.h"
#include "World/DetachableCallback.h"
#include "World/GameConstants.h"
#include "World/Grid.h"
#include "World/TerrainTypes.h"
#include "World/WorldRecords.h"

#include "GameKit/LevelLoadChain.h"
#include "GameKit/TerrainDecorations.h"
#include "GameKit/TerrainPolicy.h"

#include "Containers/Callback.h"
#include "Containers/RingBuffer.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Particles/RibbonParticleSet.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Screens/TouchKind.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/AABB.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kestovar
{
class SkeletonActor;
class SpriteBatch;
} // namespace Kestovar

namespace Ondrel
{

class AlgaeHider;
class Bomb;
class Floater;
class GameState;
class IcyHot;
class InteractiveObject;
struct MysteryCaveCallbackParameters;
class Spout;
class StarSeed;
class Switch;

// One level in play: the material grid built from the level image, the
// fluids, the terrain's collision data and meshes per visibility block of
// 32 x 32 cells, the level's objects and the rules object.
//
// The behaviour is spread over files by concern:
//   WorldRecords.h          the records the world keeps and hands out
//   World.cpp               construction, lookup tables, sound preloads, destruction
//   WorldLoading.cpp        the load chain from the level image to the done callback
//   WorldObjectsFile.cpp    the level objects file reader
//   WorldObjects.cpp        starting, finishing and discarding object loads
//   WorldObjectTypes.cpp    the object kinds by their level file "Type"
//   WorldObjectEvents.cpp   what loaded objects change, parents, the kinds' records
//   WorldGoalItemEvents.cpp the goal items' records: splashes, stars, blasts, kill count
//   WorldDeviceEvents.cpp   collectibles, icicles, dirty walls, algae, fans, caves, the chomp
//   WorldRules.cpp          the level's requirement words and what it can still produce
//   WorldCells.cpp          cell edits every other part uses (clear, redraw flags, decorations)
//   WorldCollision.cpp      the collision clean-up, edge masks and segments
//   WorldQueries.cpp        terrain searches and the ray cast
//   WorldMeshing.cpp        per-block meshing: greedy quads, buffers
//   WorldStrips.cpp         the strip walker: slopes, outlines and collision segments
//   WorldTerrainDrawing.cpp the terrain buffers and decorations on screen
//   WorldDrawing.cpp        the world's layers and the fluid renderer's callbacks
//   WorldFrame.cpp          touch routing, the fixed step, the frame's closing work
//   WorldEmitters.cpp       the effect particles the step emits on its own
//   WorldSounds.cpp         the timer-driven looping sounds
//   WorldDigging.cpp        capsule clears, plops, imprints, algae areas, exposure
//   WorldParticleCollisions.cpp particles against the level's edges, terrain and objects
//   WorldReactions.cpp      what happens where two fluids meet
//   WorldEffects.cpp        kill radius, bomb force, poof, splash, converter sparkle
//
// Every member is public: the objects, the rules object and the screens read
// and write the world's state directly.
class World : public WorldRecords, public GameKit::LevelLoadChain<World>
{
public:
    // --- Construction and loading (WorldLoading.cpp, World.cpp) -------------

    World(float cellSize, int maxWidthCells);
    // Deletes the terrain's GL objects when it has drawn: the graphics
    // context it drew in must still be current.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The load chain (GameKit/LevelLoadChain.h) reads the image and the
    // objects file and reports once. A load clears the last level's spouts,
    // goal items and objects and reads level images from "/Levels/".
    void _startLevelLoad();
    // Builds the grid, blocks, fluids and seeds from a LevelImagePixels
    // record, then goes on to the objects file.
    void createGridFromFileDataCallback(void* params);
    // The objects file's read callback (FileManager::ReadFileCallbackParameters).
    void loadLevelMetaFileCallback(void* params);
    void loadLevelPart2();
    void _levelDoneLoadingCheck();
    void loadLevelDone();
    void _initLookupTables();

    // Drops everything a load built, after a failed one.
    void _discardLevel();

    // The objects file reader (objects, room, regions, level properties); a
    // null root reads as a file without elements.
    void _readLevelObjects(xmlNodePtr root);
    void _setupObjectParents();
    // Deletes every object, last first.
    void _deleteObjects();

    // Object loading (WorldObjects.cpp). _loadObject gives the object this
    // world and starts its definition load, counted in mPendingObjectLoads;
    // interactiveObjectLoaded (the load-finished callback,
    // InteractiveObject::InitFinishedParameters) counts it down and finishes
    // the level when nothing is pending. _discardObject deletes an object
    // that is not kept in the level, giving back its count when its load is
    // still pending (no answer reaches the deleted object).
    void _loadObject(InteractiveObject* object, const std::string& fileName, const Kestovar::PropertyList& properties);
    void interactiveObjectLoaded(void* params);
    void _discardObject(InteractiveObject* object);

    // Sound preload callbacks (SoundManager::SoundInstanceLoadedParameters).
    void _gotOtherSE(void* params);
    void _gotAlgaeSE(void* params);
    void _gotMixSE(void* params);
    void _gotSpoutSE(void* params);
    void _gotFanSE(void* params);

    // --- Objects file, object events and rules --------------------------------
    // (WorldObjectsFile.cpp, WorldObjectTypes.cpp, WorldObjectEvents.cpp,
    // WorldGoalItemEvents.cpp, WorldRules.cpp)

    // The object of a level file's "Type" (lower-cased): the kind's class
    // with the world's callbacks set, or a plain object for a type without
    // one. Null when the kind is not made at all (see WorldObjectTypes.cpp).
    InteractiveObject* _createObjectOfType(const std::string& type, const Kestovar::Vector2& position, float angle,
                                           const Kestovar::Vector2& scale);
    // A callback on one of the world's handlers, for the objects it owns.
    Kestovar::SharedPtr<Kestovar::Callback> _handler(void (World::*method)(void*));
    // Whether an object takes part in this play mode (its PlatinumType
    // against the locked goal items or the mystery storyline; every object in
    // the editor).
    bool _isPresent(const InteractiveObject* object) const;
    // What a loaded object changes in the level (terrain it clears or fills,
    // the lists it joins), once its definition has loaded.
    void _objectLoaded(InteractiveObject* object);
    // Creates one of the character's shower-head spouts at the room.
    Spout* _createShowerHead(bool vexley);
    // The second character's food, chosen among the unlocked ones.
    void _createVexleyFood();
    // The character's skeleton at the room.
    void _setupCharacter(bool vexley);
    // Cuts the links the objects and the rules object hold to an object that
    // is going (spout, converter and balloon links, goal entries); called by
    // _forgetObject, which empties the world's own lists.
    void _forgetObjectLinks(InteractiveObject* object);

    // Object event handlers (the kinds' mStateChangeCallback).
    void _spoutStateChangeCallback(void* params);
    void _starSeedStateChangeCallback(void* params);

    // Device records (WorldDeviceEvents.cpp).
    void _collectibleCollected(void* params);
    void _icyHotStateChangeCallback(void* params);
    void _dirtyWallStateChangeCallback(void* params);
    void _algaeHiderCallback(void* params);
    void _fanCallback(void* params);
    void _fanParticleCallback(void* params);
    void _mysteryCaveStateChangeCallback(void* params);
    // The second character's "win_eat" animation events: its marker 0 eats
    // the food (the first algae hider of the level).
    void _vexleyChompAnimationCallback(void* params);
    enum class AlgaeEffect
    {
        Burn,
        Smoke,
        Pop,
        PopSmoke
    };
    void _emitAlgaeEffect(AlgaeEffect effect, const Kestovar::Vector2& at);
    // A cave's dust puff or a spawner's sparkle.
    void _emitCaveParticle(const MysteryCaveCallbackParameters& record);
    // One droplet of a spout's emission.
    void _emitDroplet(const Kestovar::Vector2& position);
    // Replaces the play screen by the level's mystery variant (queued screen
    // changes). A spout's reveal asks for it; update makes it at its end,
    // once per request, when nothing of the step needs the world any more.
    void _leaveForMysteryVariant();

    // Rules (WorldRules.cpp). The level's requirement words: the goal-item
    // set words are the world's, the rest go to the rules object when the
    // level has loaded.
    void setLevelRequirements(const std::string& text);
    // A fluid type (0-4) is in the level or can still appear; -1 asks for
    // any endless source.
    bool hasOrCanProduce(int fluidType) const;
    // Some spout's queue front is this fluid (-1: any of the five).
    bool _spoutQueueFrontIs(int fluidType) const;

    // True once a level image has been turned into a grid.
    bool isLevelLoaded() const { return mGrid != nullptr; }
    int getColumns() const { return mGrid ? mGrid->mCellsX : 0; }
    int getRows() const { return mGrid ? mGrid->mCellsY : 0; }
    MaterialInfo& cellInfo(int x, int y) { return mMaterialInfo->at(x, y); }
    const MaterialInfo& cellInfo(int x, int y) const { return mMaterialInfo->at(x, y); }
    bool isInsideGrid(int x, int y) const
    {
        return mGrid && x >= 0 && y >= 0 && x < mGrid->mCellsX && y < mGrid->mCellsY;
    }
    // The signed half step of the strip walker: half a cell to the right and
    // half a cell up.
    Kestovar::Vector2 _halfStep() const;

    // --- Cell edits (WorldCells.cpp) ----------------------------------------

    // Empties a cell: drops its algae or coal decoration, zeroes its material,
    // collision status and edge masks and flags its block for re-meshing.
    void _clearCell(const GridCell& cell);
    // Marks the cell's block, and the neighbouring blocks when the cell lies
    // near their edge, for re-meshing.
    void _flagCellForRedraw(const GridCell& cell);
    AlgaeDot& _addAlgaeDot(const GridCell& cell);
    CoalDot& _addCoalDot(const GridCell& cell);

    // --- Collision outlines (WorldCollision.cpp) ----------------------------

    void calculateCollisionForGrid(std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                   const GridCell& block);
    // The shared clean-up and edge masks over the cells from..to.
    void _calculateCollisionGrid(GridCell from, GridCell to);
    // The main game's materials as the shared terrain code sees them.
    static const GameKit::TerrainMaterialPolicy& terrainPolicy();
    void createCollisionForGrid(std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                const GridCell& block);
    void _considerOutlineForCollision(const GridCell& cell, const Kestovar::Vector2& start,
                                      const Kestovar::Vector2& end, const Kestovar::Vector2& unused, int layer);
    void _calculateClosestEdgeCellsForVisBlock(const GridCell& block);

    // --- Terrain queries (WorldQueries.cpp) ---------------------------------

    GridCell _getClosestGridCellFromColStatus(const GridCell& cell, int radius, int status) const;
    GridCell _getClosestGridCell(const GridCell& cell, int radius, int material) const;
    GridCell _getClosestGridCellAlongPath(const GridCell& from, const GridCell& to, int material) const;
    int getMaterialForPosition(const Kestovar::Vector2& position) const;
    bool _isMaterialInCircle(const Kestovar::Vector2& position, float radius, int material) const;
    bool raycast(const Kestovar::Vector2& from, const Kestovar::Vector2& to, float minimumTerrainDistance,
                 Kestovar::SharedPtr<Kestovar::Callback> objectFilter,
                 std::vector<OndrelConstants::MaterialType>& passThrough, RaycastResults& results);

    // --- Meshing (WorldMeshing.cpp, WorldStrips.cpp) ------------------------

    void rebuildPolygonsForGrid();
    // Every block, for the listed materials.
    void createPolygonsForGrid(const std::vector<OndrelConstants::MaterialType>& materials);
    // The dirty blocks, for materials 1-4.
    void createPolygonsForGrid();
    // One block and one material.
    void createPolygonsForGrid(std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                               const GridCell& block, OndrelConstants::MaterialType material);
    void _initializeMaterialVBOs();
    void _findLargestQuadFromStartingGridCell(IndexGrid<int>& cover, const GridCell& start, int startIndex,
                                              int material, int& width, int& height, int endX, int endY);
    int _searchRightWithHeight(IndexGrid<int>& cover, const GridCell& start, int startIndex, int material, int height,
                               int& width, int endX);
    int _searchDownWithWidth(IndexGrid<int>& cover, const GridCell& start, int startIndex, int material, int width,
                             int& height, int endY);
    void _createPolyWithGridCells(const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                                  std::vector<PositionTextureVert>& fill, const GridCell& topLeft,
                                  const GridCell& bottomRight);
    template <class P>
    void _processSmoothingStrips(GridCell from, GridCell to, int material, P predicate, EdgeTypeFlag edgeType,
                                 std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                 int outputs, int layer, int runLimit);
    template <class P>
    void _walkStrip(const GridCell& start, const GridCell& from, const GridCell& to, int material, P predicate,
                    EdgeTypeFlag edgeType, std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                    int outputs, int layer, int runLimit);
    void _addSmoothingTriangle(const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                               std::vector<PositionTextureVert>& fill, const Kestovar::Vector2& textureOrigin,
                               const Kestovar::Vector2& p1, const Kestovar::Vector2& p2, const Kestovar::Vector2& p3,
                               unsigned int unused);
    // The texture of material m (index m - 1), or null.
    Kestovar::SharedPtr<Kestovar::Texture> _materialTexture(int material) const;
    // The edge mask of a cell for an edge type.
    int _edgeMask(int x, int y, EdgeTypeFlag edgeType) const;

    // --- Terrain drawing (WorldTerrainDrawing.cpp) --------------------------

    void _drawGrid(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& cameraCentre,
                   const Kestovar::Vector2& cameraSize);
    void _drawGridSprites(Kestovar::SpriteBatch* batch);
    // Makes the GL objects of a block's mesh and fills them when the mesh
    // changed since the last upload.
    void _uploadTerrainBuffer(VBOData& data, bool fill);
    // Deletes every terrain GL object (the context that made them is current).
    void _deleteTerrainBuffers();
    // Forgets the terrain GL objects of a lost context without deleting them;
    // the next draw makes them again.
    void _forgetTerrainBuffers();

    // --- World drawing (WorldDrawing.cpp) -----------------------------------

    // Bits of draw's mask: which groups of the world are drawn.
    enum DrawMask
    {
        DRAW_TERRAIN = 1,
        DRAW_FLUIDS = 2,
        DRAW_OBJECTS = 4,
        DRAW_BACKGROUND = 8, // background, decorations and effects
        DRAW_ROOM = 16,      // room, character and top effects
        DRAW_ALL = 31
    };

    // Draws the groups of the mask in depth-offset layers, in the caller's
    // camera projection; the batch is started (mode 3) on return.
    void draw(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& cameraPosition,
              const Kestovar::Vector2& cameraSize, int mask);
    // The fluid renderer's drawing callbacks (FluidDrawCallbackParameters):
    // what is seen through the water, and the heat haze in its colour and
    // alpha passes.
    void _drawWaterBG(void* params);
    void _drawFluidRefractionColor(void* params);
    void _drawFluidRefractionAlpha(void* params);
    // Hands the three callbacks to mFluids.
    void _setFluidDrawCallbacks();
    // The background tile over the camera rectangle, its texture window
    // following the camera at 0.7 of its motion.
    void _drawBackgroundTile(Kestovar::SpriteBatch* batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                             const Kestovar::Vector2& cameraPosition, const Kestovar::Vector2& cameraSize,
                             const Kestovar::Color& colour);
    // The storyline band drifting along the top of the level; nothing
    // without a band texture.
    void _drawStorylineBand(Kestovar::SpriteBatch* batch, const Kestovar::Color& colour);

    // --- Frame and touch routing (WorldFrame.cpp, WorldEmitters.cpp, WorldSounds.cpp)

    // Queue touches (world positions) for the next preUpdate.
    void handleTouchDown(int touchId, const Kestovar::Vector2& position);
    void handleTouchMoved(int touchId, const Kestovar::Vector2& position, const Kestovar::Vector2& previousPosition);
    void handleTouchUp(int touchId, const Kestovar::Vector2& position);
    // Once per frame before the steps: routes the queued touches.
    void preUpdate(float dt);
    // One fixed step (PhysicsUpdateRate times the game speed).
    void update(float step);
    // Once per frame after the steps: character, ribbons, re-meshing.
    void postUpdate(float dt);
    void setAccelerometer(const Kestovar::Vector2& tilt);
    void stopSounds();
    // After the graphics context was lost: forgets the terrain's GL names
    // (they died with the old context) and re-meshes every block.
    void recreateGraphicsContext();
    void checkOneTimeAchievements();
    // 1 and the object when an object takes a touch at the position, else 0.
    int _getTouchOwnerForPos(const Kestovar::Vector2& position, InteractiveObject*& object);
    // Deletes an object and every reference the world keeps to it (touch
    // owners, the kind lists). During the object pass of update the object
    // is only forgotten and marked, and the pass deletes it when it ends.
    void deleteObject(InteractiveObject* object);

    void _digForTouch(int touchId, const Kestovar::Vector2& a, const Kestovar::Vector2& b, int downsAndMoves);
    void _updateObjects(float step);
    void _forgetObject(InteractiveObject* object);
    void _destroyObject(InteractiveObject* object);
    void _updateEffectSets(float step);
    void _updateDecorations(float step);
    void _emitEmber(const CoalDot& dot);
    void _runEmitters(float step);
    void _emitPulse(const Kestovar::Vector2& position);
    void _updateSounds(float step);
    void _updateRibbons(float dt);

    // --- Digging and material editing (WorldDigging.cpp) --------------------

    // The finger: radius TOUCH_RADIUS over mDiggableMaterials, with effects
    // and sounds. Returns each cleared material once, in the order first
    // cleared (valid until the next clear).
    const std::vector<OndrelConstants::MaterialType>& _clearMaterialInCapsule(const Kestovar::Vector2& a,
                                                                              const Kestovar::Vector2& b);
    const std::vector<OndrelConstants::MaterialType>& _clearMaterialInCapsule(const Kestovar::Vector2& a,
                                                                              const Kestovar::Vector2& b, float radius,
                                                                              const std::vector<int>& materials,
                                                                              bool unused, bool effects, bool sounds);
    // With `snap`, the two points move to their nearest cell corners first.
    const std::vector<OndrelConstants::MaterialType>&
    _clearMaterialInCapsule(const Kestovar::Vector2& a, const Kestovar::Vector2& b, float radius,
                            const std::vector<int>& materials, bool unused, bool effects, bool sounds, bool snap);
    void _plopOntoGrid3x3(OndrelConstants::MaterialType material, int x, int y);
    void _fillMaterialGridUsingObjectShape(InteractiveObject* object, OndrelConstants::MaterialType material,
                                           bool overwrite);
    void _addAlgaeHiderAlgaeDots(InteractiveObject* hider);
    void _collectibleIsRevealedCheck(InteractiveObject* collectible);
    void setRoomPosition(const Kestovar::Vector2& position);

    // --- Particle collisions (WorldParticleCollisions.cpp) ------------------

    void _resolveParticleCollisions();
    // Right after a fluid step: a particle that moved more than a cell is
    // taken back, its velocity kept, to where its move first met terrain it
    // collides with, so that the collisions answer there and not past a
    // thin wall.
    void _catchFastParticles();
    void _resolveObjectCollisions();
    void _freezeFluids();

    // --- Floater collisions (WorldFloaterCollisions.cpp) ------------------------

    // Floating bodies against the terrain, other objects and each other; the
    // second half of the object pass.
    void _resolveFloaterCollisions();
    void _resolveFloaterVsTerrain(Floater* floater);
    void _handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object);
    void _handleFloaterVsFloaterCollision(Floater* a, Floater* b);
    // A teleporting goal item in the same pair loop: it sets off the bombs it
    // touches at once, and while gliding to a rock-cutting stop removes the
    // heat and cold devices it touches.
    void _handleTeleportingGoalItemContacts(StarSeed* seed);
    // The segment of an algae cell that faces the body (legacy balloon-algae
    // collisions), written into the cell.
    void _writeAlgaeSegment(MaterialInfo& info, const GridCell& cell, const Kestovar::Vector2& bodyPosition);

    // --- Bomb, switch and Y-switch records (WorldDeviceEvents.cpp) --------------

    // A BombCallbackParameters: lit, exploded (the blast), finished.
    void _bombStateChangeCallback(void* params);
    // A SwitchCallbackParameters: engaged or released.
    void _switchStateChangeCallback(void* params);
    // A YSwitchCallbackParameters: routed, plug bubble, plug wobble.
    void _ySwitchStateChangeCallback(void* params);
    // A YSwitchSwitchedParameters: the player flipped a Y-switch.
    void _ySwitchSwitchedCallback(void* params);
    void _emitBombSmoke(const Kestovar::Vector2& position);

    // --- Water balloon records (WorldBalloonEvents.cpp) -------------------------

    // A WaterBalloonCallbackParameters: pops, fills on a spout, detaching.
    void _waterBalloonCallback(void* params);
    void _emitBalloonBurst(const Kestovar::Vector2& position, float spread);
    void _emitBalloonDroplet(const Kestovar::Vector2& position);

    enum class TerrainEffect
    {
        CoalBurns,
        SteamHiss,
        AlgaeBurns,
        AlgaeDies,
        AlgaeFeeds,
        SoilBurns
    };
    void _emitTerrainEffect(TerrainEffect effect, const Kestovar::Vector2& at);
    void _emitExitSplash(const Kestovar::Vector2& position, const Kestovar::Vector2& offset);
    void _algaeContact(int type, const ParticleDescription& handle, const GridCell& cell, const Kestovar::Vector2& at);
    void _collideWithTerrain(int type, const ParticleDescription& handle, Kestovar::FluidParticle& particle,
                             const GridCell& cell);
    void _heatSoil(const GridCell& cell);
    void _removeListedParticles();

    // --- Fluid-pair reactions (WorldReactions.cpp) --------------------------

    void _setupFluidCollisions();
    // Each receives a FluidCollisionCallbackParameters.
    void _fluidCollisionCallback_AtoB(void* params);
    void _fluidCollisionCallback_BtoA(void* params);
    void _fluidCollisionCallbackWaterVsLava(void* params);
    void _fluidCollisionCallbackMudVsMud(void* params);
    void _fluidCollisionCallbackWaterVsMud(void* params);
    void _fluidCollisionCallbackMoisten(void* params);
    void _fluidCollisionCallbackContaminatedVsLava(void* params);
    // The handle's particle, or null when it is gone or its slot was reused.
    Kestovar::FluidParticle* _currentParticle(const ParticleDescription& handle);
    void _emitMixingBurst(const Kestovar::Vector2& at);
    void _emitSteamBurst(const Kestovar::Vector2& at);
    void _emitExplosionBurst(const Kestovar::Vector2& at);

    // --- Effects (WorldEffects.cpp) -----------------------------------------

    // Goal items die, balloons pop and heat/cold devices go within
    // killRadius, bombs go off within bombRadius; `except` is left alone.
    void _doKillRadius(const Kestovar::Vector2& position, float killRadius, float bombRadius,
                       InteractiveObject* except);
    // Every fluid particle closer than radius is pushed away with `force`.
    void _applyBombForce(const Kestovar::Vector2& position, float radius, float force);
    void makeMysteryPoof(const Kestovar::Vector2& position, float scale);
    // The first goal item's world position; (0, 0) without goal items.
    Kestovar::Vector2 getPlatinumDuckPosition() const;
    void makeMysteryBabySplash(const Kestovar::Vector2& position);
    void _spawnConverterParticle(InteractiveObject* converter);

    // --- Data ---------------------------------------------------------------

    // Terrain grid and meshing.
    std::unique_ptr<Grid> mGrid;
    float mCellSize;
    int mMaxWidthCells;
    std::unique_ptr<IndexGrid<MaterialInfo>> mMaterialInfo;
    std::unique_ptr<Grid> mVisBlockGrid;
    std::unique_ptr<IndexGrid<int>> mVisBlockDirty;
    bool mRockBuffersDynamic = false;
    std::vector<StripCell> mBlockCellScratch;
    std::vector<Kestovar::Vector2> mBlockCellBits;
    int mCellsPerBlock = 0;
    EdgeWalkInfo mEdgeWalkTable[16];
    std::vector<PositionTextureVert> mFillVerts;
    std::vector<PositionColorVert> mEdgeVerts;
    std::unique_ptr<IndexGrid<std::map<int, VBOData>>> mFillVBOs;
    std::unique_ptr<IndexGrid<std::map<int, VBOData>>> mEdgeVBOs;
    std::map<GridCell, AlgaeDot> mAlgaeDots;
    std::map<GridCell, CoalDot> mCoalDots;
    Kestovar::SharedPtr<Kestovar::Curve> mPopCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mRockingCurve;
    std::vector<Bomb*> mBombs;
    std::unique_ptr<IndexGrid<int>> mQuadCoverGrid;

    // Fluids and bounds.
    std::unique_ptr<Fluids> mFluids;
    Kestovar::AABB mLevelBounds{Kestovar::Vector2::Zero, Kestovar::Vector2::Zero};

    // Textures handed in by the owner screen before loading.
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mMaterialTextures;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mAlgaeTextures;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mCoalTextures;
    Kestovar::SharedPtr<Kestovar::Texture> mStorylineTileTexture;

    // Objects (owned) and touches.
    std::vector<InteractiveObject*> mObjects;
    std::map<int, TouchOwner> mTouchOwners;
    std::vector<TouchEvent> mTouchQueue;

    // Per fluid type: what a converter, an endless touch spout and an endless
    // open spout can produce.
    bool mConverterFluids[OndrelConstants::NUM_FLUID_TYPES] = {};
    bool mTouchSpoutFluids[OndrelConstants::NUM_FLUID_TYPES] = {};
    bool mOpenSpoutFluids[OndrelConstants::NUM_FLUID_TYPES] = {};

    bool mWaterLost = false;

    // Digging.
    int mDigTouchId = -1;
    bool mConfidenceReported = false;
    int mDigStrokes = 0;
    bool mStrokeDug = false;
    bool mAlgaeOozed = false;

    // Terrain look.
    float mTexScaleU = 0.0f;
    float mTexScaleV = 0.0f;
    int mSmoothingRunLimits[8] = {};
    // Outline thickness by material: entry 0 is 0, then soil and the three
    // rock shades (mOutlineThicknessDirt ... mOutlineThicknessRockShadow).
    float mOutlineThickness[5] = {};
    float& mOutlineThicknessDirt = mOutlineThickness[1];
    float& mOutlineThicknessRock = mOutlineThickness[2];
    float& mOutlineThicknessRockHilight = mOutlineThickness[3];
    float& mOutlineThicknessRockShadow = mOutlineThickness[4];
    Kestovar::Color mOutlineColors[5];
    int mCellsPerFrozenParticle = OndrelConstants::CELLS_PER_FROZEN_PARTICLE;

    // Effects.
    std::unique_ptr<Kestovar::ParticleSet> mEffectParticles;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mEffectTextures;
    std::unique_ptr<Kestovar::ParticleSet> mSplashParticles;
    std::unique_ptr<Kestovar::ParticleSet> mForegroundParticles;
    std::unique_ptr<Kestovar::ParticleSet> mRefractionParticles;
    std::unique_ptr<Kestovar::RibbonParticleSet<10>> mWindRibbonsUp;
    std::unique_ptr<Kestovar::RibbonParticleSet<10>> mWindRibbonsDown;
    Kestovar::SharedPtr<Kestovar::Texture> mWindRibbonTexture;
    float mLastFrameTime = 0.0f;
    std::vector<int> mDiggableMaterials;
    Kestovar::SharedPtr<Kestovar::Texture> mBackgroundTile;
    Kestovar::SharedPtr<Kestovar::Texture> mBackgroundTileBright;
    float mBackgroundTileScale = 0.0f;
    std::vector<Kestovar::Color> mEmberColors;
    std::vector<IcyHot*> mIcyHots;

    // Room and character.
    Kestovar::Vector2 mRoomPosition{-1.0f, -1.0f};
    Kestovar::SharedPtr<Kestovar::Texture> mRoomTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mRoomOverlayTexture;
    Kestovar::Vector2 mRoomSize{27.5f, -27.5f};
    Kestovar::SkeletonActor* mCharacter = nullptr;

    // Water leaving the level.
    float mWaterExitTimer = 0.0f;
    int mWaterExitsLeft = 0;
    int mWaterExitsRight = 0;

    // Loading.
    int mPendingObjectLoads = 0;
    Kestovar::SharedPtr<Kestovar::Callback> mObjectLoadedCallback;
    bool mDigStarted = false;
    std::vector<StarSeed*> mContaminatedDucks;

    // Sounds, each list indexed by its fixed slot (an empty pointer where
    // the group delivered no sound).
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mDigLoopSound;    // group 1
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mRockScrapeSound; // group 285
    float mRockScrapeTimer = 0.0f;
    std::vector<float> mLoopSoundTimers; // 3: algae growing, removed, burning
    std::vector<float> mLoopSoundPitches;
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mLoopSounds;     // groups 30-32
    std::vector<float> mReactionSoundTimers;                                         // 5, by fluid type
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mReactionSounds; // groups 42-44 at 2-4
    std::vector<float> mSpoutSoundTimers;                                            // 5, by fluid type
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mSpoutSounds;    // groups 70-74
    Kestovar::RingBuffer<int> mPlopHistory;
    int mDriedParticleCount = 0;
    float mPlopBurstHold = 0.0f;
    float mPlopLoopTimer = 0.0f;
    float mPlopPitch = 1.0f;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mPlopBurstSound; // group 300
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mPlopLoopSound;  // group 301
    float mSteamHissTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSteamHissSound; // group 180
    std::vector<int> mFanSoundStates;                                   // 2: fan, drain
    std::vector<float> mFanSoundTimers;
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mFanSounds; // groups 250, 260
    float mSpoutLoopTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSpoutLoopSound; // group 261
    float mBalloonLoopTimer = 0.0f;
    bool mBalloonSoundFlag = true;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mBalloonLoopSound;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mBalloonLiquidSound; // group 201
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mBalloonSteamSound;  // group 202
    float mYSwitchLoopTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mYSwitchLoopSound; // group 271
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSwitchSound;      // group 113

    // Switches.
    std::vector<Switch*> mSwitches;
    std::map<Switch*, SwitchAnimInfo> mSwitchAnims;

    // Ceiling (set by the play screen from its camera).
    bool mCeilingOpen = false;
    float mCeilingHeight = 0.0f;

    // Owner callbacks and the pending collectible burst.
    Kestovar::SharedPtr<Kestovar::Callback> mBombCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mCollectibleCallback;
    Kestovar::Vector2 mCollectibleBurstPos;
    int mCollectibleBurstDelay = -1;

    // Level description.
    Kestovar::PropertyList mLevelProperties;
    bool mBonusLevel = false;
    bool mMysteryLevel = false;
    float mMusicTimer = 0.0f;
    float mElapsedTime = 0.0f;
    std::vector<RegionInfo> mRegions;
    std::unique_ptr<GameState> mGameState;
    std::vector<Spout*> mSpouts;
    std::vector<StarSeed*> mDucks;
    std::string mGoalPreset;
    std::string mRequirementsText;
    bool mVexleyDucks = false;
    bool mTobbelDucks = false;
    bool mHalloweenDucks = false;
    bool mChallengeLevel = false;
    std::vector<StarSeed*> mSpecialDucks;
    // Where the ducklings' presentation looks, when the level names a place.
    Kestovar::Vector2 mDucklingRevealPoint;
    bool mHasDucklingRevealPoint = false;
    AlgaeHider* mVexleyFood = nullptr;
    bool mEditorMode = false;
    bool mDucksLocked = false;
    bool mWaterTurnsIntoMud = true;
    bool mCementEnabled = true;
    bool mLegacyBalloonAlgaeCollisions = false;
    std::vector<FluidCollisionCallbackParameters> mPendingConversions;
    float mEffectTimeScale = 1.0f;
    float mFluidStepAccumulator = 0.0f;

    // Requests that may be answered after the world is gone; detached by the
    // destructor.
    std::vector<Kestovar::SharedPtr<DetachableCallback<World>>> mSoundCallbacks;
    // The second character's "win_eat" event hook (the actor outlives us).
    Kestovar::SharedPtr<DetachableCallback<World>> mChompCallback;

    // Scratch of the frame, kept so that a step allocates nothing once warm.
    std::vector<OndrelConstants::MaterialType> mClearedMaterials;
    std::vector<int> mBlastMaterials;
    std::vector<ParticleDescription> mParticlesToRemove;
    std::vector<ParticleDescription> mCellParticlesScratch;
    std::vector<InteractiveObject*> mObjectsToRemove;
    std::vector<InteractiveObject*> mKillRadiusScratch;
    std::vector<Switch*> mFinishedSwitchAnims;
    // The object pass of update is walking mObjects.
    bool mUpdatingObjects = false;
    // A mysterious spout asked to leave for the mystery variant.
    bool mMysteryRevealPending = false;
};

} // namespace Ondrel
