#pragma once

#include "Fluids/Fluids.h"
#include "Interactive/ObjectWorld.h"
#include "World/TerrainVertex.h"
#include "World/WorldRecords.h"
#include "World/ZC.h"

#include "GameKit/DetachableCallback.h"
#include "GameKit/Grid.h"
#include "GameKit/LevelLoadChain.h"
#include "GameKit/LevelObjectsFile.h"
#include "GameKit/TerrainDecorations.h"
#include "GameKit/TerrainPolicy.h"
#include "GameKit/TerrainStrips.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Particles/RibbonParticleSet.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/AABB.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Zorrit
{

using GameKit::DetachableCallback;

class AlgaeHider;
class Bomb;
class Door;
class Floater;
class WaterBalloon;
class GameState;
class Generator;
class InteractiveObject;
class Pipe;
class Portal;
class Spout;
} // namespace Zorrit

namespace Kestovar
{
class Node;
class SkeletonActor;
class SpriteBatch;
} // namespace Kestovar

namespace Zorrit
{
class Switch;

// One sibling level in play: the material grid and fluid seeds built from
// the level image, the objects file's objects, links, regions and level
// properties, the terrain's clean-up, meshes and collision data per block of
// 32 x 32 cells, and the digging that changes it.
//
// The behaviour is spread over files by concern:
//   WorldRecords.h       the records of cells, objects-file entries and links
//   World.cpp            construction, lookup tables, the material policy, sounds
//   WorldLoading.cpp     the load chain from the level image to the done callback
//   WorldObjectsFile.cpp the objects file: objects, links, regions, properties
//   WorldCells.cpp       cell edits (clear, redraw flags, decorations)
//   WorldMeshing.cpp     the re-meshing driver: clean-up, collision, quads
//   WorldQueries.cpp     nearest-cell searches, ray cast, material at a point
//   WorldDigging.cpp     capsule clears, exposure, object shapes in the grid
//   WorldObjectEvents.cpp objects that have loaded, their wiring and events,
//                        the element counts and what can still be produced
//   WorldDrawing.cpp     one frame on screen: terrain, background, objects,
//                        fluids, decorations, effects
//   WorldTerrainDrawing.cpp the block buffers, the rock mask and the terrain
//   WorldPuzzleEvents.cpp the puzzle kinds (star seeds, bombs, switches,
//                        converters, collectibles): made, linked, heard
//   WorldRayEvents.cpp   temperature rays, mirrors and stoppers: made, the
//                        beam loops, the crossing test
//   WorldDeviceEvents.cpp fans, grates, pipes and tracks, algae hiders and
//                        vacuum tubes: made and heard
//
// Every member is public: the objects, the rules and the screens read and
// write the world's state directly.
class World : public ObjectWorld, public WorldRecords, public GameKit::LevelLoadChain<World>
{
public:
    // The files of the effect texture slots, in slot order: the 71 that
    // every level loads, then the slots 71-78 of the coal sparks and the
    // icy-hot effects.
    static const std::vector<std::string>& effectTextureNames();
    static constexpr int NUM_LEVEL_EFFECT_TEXTURES = 71;
    static constexpr int NUM_EFFECT_TEXTURES = 79;
    // The channel the world logs on.
    static constexpr const char* LOG_CHANNEL = "ZQJ";

    // The name of the n-th door made by the level's portals.
    static std::string portalDoorName(int n);
    // The kind of an objects-file "Type" (any case); KIND_PLAIN for an
    // unknown or empty type.
    static int objectKindForType(const std::string& type);

    // --- Construction and loading (World.cpp, WorldLoading.cpp) ------------

    World(float cellSize, int maxGridWidth);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The load chain (GameKit/LevelLoadChain.h) reads the image and the
    // objects file and reports once. A load starts a fresh rules object,
    // clears the last level's objects, links and regions, and reads level
    // images from "/Zorrit/" or "/Levels/".
    void _startLevelLoad();
    // Builds the grids, blocks, fluids and seeds from a LevelImagePixels
    // record, then goes on to the objects file.
    void createGridFromFileDataCallback(void* params);
    // The objects file's read callback (FileManager::ReadFileCallbackParameters).
    void loadLevelMetaFileCallback(void* params);
    void loadLevelPart2();
    void _levelDoneLoadingCheck();
    void loadLevelDone();
    // Drops everything a load built, after a failed one.
    void _discardLevel();
    void _initLookupTables();
    // The level property "LevelTag", or "" without one.
    std::string getWorldlocationTag() const;

    // The objects file (WorldObjectsFile.cpp): objects, level properties,
    // regions and links from the read document.
    void _applyObjectsDocument(const GameKit::LevelObjectsDocument& document);
    // The one point where the level's objects are made, with the world's
    // callbacks installed by kind. A kind that is not built yet makes a plain
    // object, as an unknown "Type" does.
    InteractiveObject* createObject(const ObjectEntry& entry);
    // An object's load answer (InteractiveObject::InitFinishedParameters):
    // one pending load less; an object that failed keeps its defaults.
    void interactiveObjectLoaded(void* params);
    // Makes each object whose "Parent" names another object a child of it,
    // keeping its world transform.
    void _setupObjectParents();
    // Deletes every object (children unlinked first).
    void _deleteObjects();
    void _applyObjectLinks();
    void _applyRegions();

    // Sound preload callbacks (SoundManager::SoundInstanceLoadedParameters).
    void _gotOtherSE(void* params);
    void _gotSpoutSE(void* params);
    void _gotFanSE(void* params);
    void _gotLaserSE(void* params);

    // --- Cells (WorldCells.cpp) --------------------------------------------

    bool isLevelLoaded() const { return mGrid != nullptr; }
    int getColumns() const { return mGrid ? mGrid->mCellsX : 0; }
    int getRows() const { return mGrid ? mGrid->mCellsY : 0; }
    MaterialInfo& cellInfo(int x, int y) { return mMaterialGrid->at(x, y); }
    const MaterialInfo& cellInfo(int x, int y) const { return mMaterialGrid->at(x, y); }
    bool isInsideGrid(int x, int y) const
    {
        return mGrid && x >= 0 && y >= 0 && x < mGrid->mCellsX && y < mGrid->mCellsY;
    }
    // Empties a cell: drops its frozen water and its algae or coal dot,
    // zeroes its material, collision status and edge masks (the absorb count
    // stays) and flags its blocks for re-meshing.
    void _clearCell(const GridCell& cell);
    // Flags the cell's block, and the neighbouring blocks whose edge lies
    // within 11 cells, for re-meshing.
    void _flagCellForRedraw(const GridCell& cell);
    AlgaeDot& _addAlgaeDot(const GridCell& cell);
    CoalDot& _addCoalDot(const GridCell& cell);

    // --- Terrain (WorldMeshing.cpp) ----------------------------------------

    // The sibling materials as the shared terrain code sees them.
    static const GameKit::TerrainMaterialPolicy& terrainPolicy();
    // Every block, materials 1, 2, 3.
    void rebuildPolygonsForGrid();
    // Every block, for the listed materials.
    void createPolygonsForGrid(const std::vector<int>& materials);
    // The flagged blocks, materials 1, 2, 3; nothing when none is flagged.
    void createPolygonsForGrid();
    // The clean-up and edge masks of a block (and the first column and row
    // of the next).
    void calculateCollisionForGrid(const GridCell& block);
    void _calculateCollisionGrid(GridCell from, GridCell to);
    // The collision outline of a block: strips over every solid material
    // leave their segments in the cells they cross.
    void createCollisionForGrid(const GridCell& block);
    // The fill quads, smoothing triangles and outline strips of one material
    // in one block, kept in the block's buffers.
    void createPolygonsForGrid(std::vector<PositionTwoTextureColorVert>& fill,
                               std::vector<PositionTwoTextureColorVert>& edge, const GridCell& block, int material);
    // Walks the strips of a region (WorldStrips.cpp); `same` is
    // SAME_DEFAULT, SAME_ROCK_OUTLINE or SAME_ALL.
    enum SameRegion
    {
        SAME_DEFAULT = 0,
        SAME_ROCK_OUTLINE = 1,
        SAME_ALL = 2,
    };
    void _processSmoothingStrips(SameRegion same, GridCell min, GridCell max, int material, GameKit::EdgeType type,
                                 std::vector<PositionTwoTextureColorVert>& fill,
                                 std::vector<PositionTwoTextureColorVert>& edge, int options, int smoothingLength);
    // Offers the segment a-b to a cell: an edge cell keeps the segment whose
    // point nearest its centre lies nearest the segment's middle.
    void _considerOutlineForCollision(const GridCell& cell, const Kestovar::Vector2& a, const Kestovar::Vector2& b,
                                      uint8_t material);
    // A terrain vertex at p for material m (its fill texture's coordinate and
    // the rock-mask coordinate) in the material's colour.
    PositionTwoTextureColorVert _terrainVertex(const Kestovar::Vector2& p, int material) const;
    void _addSmoothingTriangle(std::vector<PositionTwoTextureColorVert>& fill, const Kestovar::Vector2& p0,
                               const Kestovar::Vector2& p1, const Kestovar::Vector2& p2, int material);
    void _createPolyWithGridCells(int material, std::vector<PositionTwoTextureColorVert>& fill, const GridCell& topLeft,
                                  const GridCell& bottomRight);

    // --- Queries (WorldQueries.cpp) -----------------------------------------

    // What raycast reports.
    struct RaycastResults
    {
        InteractiveObject* hitObject = nullptr;
        unsigned hitMaterial = 0;
        GridCell hitCell;
        Kestovar::Vector2 hitPosition;
        Kestovar::Vector2 hitNormal;
        float hitDistance = 0.0f;
    };
    // What the ray cast's object filter receives; setting mSkip leaves the
    // object out.
    using RaycastFilterParameters = ObjectWorld::RaycastFilterParameters;

    // The nearest cell of the material by the ring search (rings 1 to
    // min(radius, 8) - 1), or the cell itself when there is none.
    GridCell _getClosestGridCell(const GridCell& cell, int radius, int material) const;
    // The same on the collision status, radius at most 2.
    GridCell _getClosestGridCellFromColStatus(const GridCell& cell, int radius, int status) const;
    // The nearest edge cell of every inside cell of a block.
    void _calculateClosestEdgeCellsForVisBlock(const GridCell& block);
    // A ray from start to end against the objects and then the terrain up to
    // the nearest object hit; true when something was hit.
    bool raycast(const Kestovar::Vector2& start, const Kestovar::Vector2& end, float minDistance,
                 Kestovar::SharedPtr<Kestovar::Callback> filter, const std::vector<int>& ignored,
                 RaycastResults& result);
    // The same for the objects' vacuum cones.
    bool raycast(const Kestovar::Vector2& start, const Kestovar::Vector2& end, float minimumDistance,
                 const Kestovar::SharedPtr<Kestovar::Callback>& filter, const std::vector<int>& ignoredMaterials,
                 ObjectWorld::RaycastResults& results) override;
    bool isLevelEditor() const override { return mEditorMode; }
    // The material of the clamped cell of the position.
    int getMaterialForPosition(const Kestovar::Vector2& p) const;
    void stopSounds();

    // --- The frame (WorldFrame.cpp) -------------------------------------------

    // Who holds a finger: kind 0 digs (no object), kind 1 an object.
    struct TouchOwner
    {
        int mKind = 0;
        InteractiveObject* mObject = nullptr;
    };

    // The fluids' gravity direction, once they exist.
    void setAccelerometer(const Kestovar::Vector2& gravity);
    // Once a frame before the fixed steps: the fluids' frame work, the
    // redraw flags cleared, and the queued touches routed.
    void preUpdate(float dt);
    // One fixed step (PhysicsUpdateRate).
    void update(float dt);
    // Once a frame after the fixed steps: ribbons, ice sparkles and the
    // re-meshing of the blocks flagged since the last call.
    void postUpdate(float dt);
    // 1 and the object when an object takes a touch at the position.
    int _getTouchOwnerForPos(const Kestovar::Vector2& position, InteractiveObject*& object);
    // The finger's digging: the touch radius (bonus levels a wider one), the
    // diggable materials, with effects.
    std::vector<int> _clearMaterialInCapsule(const Kestovar::Vector2& a, const Kestovar::Vector2& b);
    // Digs for a finger and keeps the dirt-cutting record: the first finger
    // to clear dirt, and a second one in a busy frame earns the achievement.
    void _digForFinger(int finger, const Kestovar::Vector2& a, const Kestovar::Vector2& b, int downsAndMoves);
    // Takes an object out of the level: out of the scene tree, out of every
    // finger and list that names it, the others told; then deleted.
    void _retireObject(InteractiveObject* object);
    void _updateDecorations(float dt);
    // The icy-hot devices' drips, glints and mist over their glow.
    void _updateIcyHotEffects();
    // `count` effect particles flying out from `at`, each starting `radius`
    // back along its direction, the directions evenly apart.
    void _ringBurst(int count, float radius, const Kestovar::Vector2& at);
    // Particles against the terrain (WorldCollisions.cpp): leaving the level,
    // algae, the way out of solid cells and the push off edges.
    void _resolveParticleCollisions();
    // Right after a fluid step: a particle that moved more than a cell is
    // taken back, its velocity kept, to where its move first met the
    // terrain, so that the collisions answer there and not past a thin wall.
    void _catchFastParticles();
    // Particles against the objects that collide with fluids; consumed
    // particles go after every object had its turn, the last first.
    void _resolveObjectCollisions();
    // What touching ice or coal does to a particle in an edge or inside
    // cell: slow water and steam cool on ice (freezing at the threshold) and
    // boil on coal; hot ooze melts the ice it touches and is used up.
    void _temperatureContact(int type, const ParticleDescription& handle, Kestovar::FluidParticle& p,
                             const GridCell& cell, const MaterialInfo& info);
    // One exit puff near where a particle left, side 0 right, 1 left,
    // 2 bottom, 3 top.
    void _exitPuff(const Kestovar::Vector2& at, int side);
    void _updateLoopSounds(float dt);

    // --- Pools, reactions and explosions (WorldPools.cpp) -----------------------

    // Gathers the pool of `start`: every live particle of its kind reachable
    // through particles whose swept paths come within hDistance x hScale,
    // not through terrain (unless closer than two cells), and that the rule
    // accepts. The start always joins; members already in `pool` are not
    // visited again. Depth first, in slot order, without recursion.
    template <PoolRule Rule>
    void _addParticleAndNeighbors(const ParticleDescription& start, float hScale, Pool& pool,
                                  Kestovar::FluidParticleSet* particles);
    void _fillPool(PoolRule rule, const ParticleDescription& start, float hScale, Pool& pool);
    unsigned changePoolTemperature(const ParticleDescription& p, TempChange change, float scale, bool eligibleOnly);
    unsigned changeMaterialPoolTemperature(const GridCell& cell, TempChange change);
    unsigned _killFluidPool(const ParticleDescription& p, float scale);
    void _convertPoolToFluidType(const ParticleDescription& p, const Pool& pool, int type);
    void _addParticlesOverPool(const ParticleDescription& p, const Pool& pool, int firstTexture, int lastTexture,
                               float chance, PoolParticleMovement movement, float speed, float lifetimeMin,
                               float lifetimeMax, float spinMin, float spinMax, float sizeMin, float sizeMax,
                               float endSizeMin, float endSizeMax);
    void _findMaterialPool(const GridCell& cell, int material, std::set<GridCell>& cells);
    unsigned explodePool(const ParticleDescription& p, float scale);
    // The explosion size of a pool of n particles: radius 4-15, power
    // 50-500 over 4-50 particles.
    static void mixExplosionSize(unsigned n, float& radius, float& power);
    void goExplosion(const Kestovar::Vector2& position, float radius, float power, bool pipes, bool spouts);
    void _goExplosion(const Kestovar::Vector2& position, float radius, float power, InteractiveObject* source,
                      bool pipes, bool spouts);
    // Adds power along the way out from the centre to the force of every
    // fluid particle within the radius.
    void _applyBombForce(const Kestovar::Vector2& centre, float radius, float power);
    void _fluidCollisionCallback_WaterVsBlackOoze(void* records);
    void _fluidCollisionCallback_BlackOozeVsBlackOoze(void* records);
    // Registers the two reactions with new fluids.
    void _registerFluidReactions();

    // --- Digging (WorldDigging.cpp) ------------------------------------------

    // A queued touch: kind 0 down, 1 moved, 2 up.
    struct TouchEvent
    {
        int mKind = 0;
        int mFinger = 0;
        Kestovar::Vector2 mPosition;
        Kestovar::Vector2 mSecondPosition;
    };
    void handleTouchDown(int finger, const Kestovar::Vector2& p);
    void handleTouchMoved(int finger, const Kestovar::Vector2& a, const Kestovar::Vector2& b);
    void handleTouchUp(int finger, const Kestovar::Vector2& p);
    // Clears the listed materials inside the capsule p0-p1; returns each
    // cleared material once, in the order first cleared. With `effects`,
    // dust, rock chips and the digging sound go with it.
    std::vector<int> _clearMaterialInCapsule(const Kestovar::Vector2& p0, const Kestovar::Vector2& p1, float radius,
                                             const std::vector<int>& materials, bool unused, bool effects);
    // How far a shape in the box is uncovered: over the cells from the
    // clamped cell of the box's (min x, max y) corner to that of (max x,
    // min y) whose centre `inside` accepts, 2 when all of them are empty (or
    // there are none), 1 when some are, 0 when none is.
    template <class Inside>
    int _exposureOfShape(const Kestovar::AABB& box, Inside&& inside) const
    {
        if (!mGrid)
        {
            return 2;
        }
        const GridCell a = mGrid->getCellForPos(Kestovar::Vector2(box.mMin.x, box.mMax.y));
        const GridCell b = mGrid->getCellForPos(Kestovar::Vector2(box.mMax.x, box.mMin.y));
        int total = 0;
        int exposed = 0;
        for (int y = std::min(a.mY, b.mY); y <= std::max(a.mY, b.mY); ++y)
        {
            for (int x = std::min(a.mX, b.mX); x <= std::max(a.mX, b.mX); ++x)
            {
                if (inside(mGrid->getCellPos(GridCell{x, y})))
                {
                    ++total;
                    exposed += mMaterialGrid->at(x, y).mMaterial == ZC::MT_EMPTY ? 1 : 0;
                }
            }
        }
        return exposed == total ? 2 : (exposed > 0 ? 1 : 0);
    }

    // --- Object wiring and events (WorldObjectEvents.cpp) ---------------------

    // The kind's own work once an object has loaded: silent discs, the
    // spout fluid flags, the solid stamp, and a track for a motor path.
    void _objectLoaded(InteractiveObject* object);
    // Cells of the object's box whose centre lies in one of its shapes (only
    // empty ones unless `overwrite`) take the material.
    void _fillMaterialGridUsingObjectShape(InteractiveObject* object, int material, bool overwrite);
    // A track object's load answer: one pending load less.
    void trackObjectLoaded(void* params);
    // Once every object of the objects file has loaded: the portals' doors,
    // the kinds' links and the rules object.
    void _wireObjects();
    void _spoutStateChangeCallback(void* params);
    // Rebuilds mTouchSpoutFluids (touch spouts) or mInfiniteSpoutFluids
    // (infinite open spouts) from the spouts whose mouth is free.
    void updateSpoutFluids(int spoutType);
    // The type has live particles (and has had particles added).
    bool hasLiveParticles(int type) const;
    bool hasOrCanProduce(int type) const;
    bool hasSpoutFluidType(int type) const;
    // Some spout pours a fluid now.
    bool anySpoutPours() const;
    std::vector<Generator*> generators() const;
    // What can still cool or heat the level; 999 for a source that never
    // runs out.
    int coolingElementCount() const;
    int heatingElementCount() const;
    void checkOneTimeAchievements();
    // The number behind the next "_autotrack" name; never reset.
    static int sAutotrackCounter;
    // --- Drawing (WorldDrawing.cpp, WorldTerrainDrawing.cpp) -------------------

    // What draw's flags select; the background, the decorations and the
    // particle sets are drawn whatever the flags.
    enum DrawFlags
    {
        DRAW_TERRAIN = 1,
        DRAW_FLUIDS = 2,
        DRAW_OBJECTS = 4,
        DRAW_ALL = 7,
    };
    // One frame of the level into the current camera (p its centre, s its
    // size in world units). The GL objects are made on the first call, in
    // the context current then.
    void draw(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& cameraPosition,
              const Kestovar::Vector2& cameraSize, int flags);
    // After the graphics context was rebuilt: the old GL names are freed,
    // the block buffers, the rock target and the fluids' objects are made
    // again, every block re-meshed and the rock mask redrawn at the next
    // draw.
    void recreateGraphicsContext();
    // The rock silhouette, white on black over the whole level.
    void _renderRockRTT();
    void _drawGrid(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& cameraPosition,
                   const Kestovar::Vector2& cameraSize);
    void _drawGridMaterialOutline(int material, GridCell& firstBlock, GridCell& lastBlock, bool setUpTexturing);
    void _drawGridMaterialFill(int material, GridCell& firstBlock, GridCell& lastBlock, bool setUpTexturing);
    void _drawGridSprites(Kestovar::SpriteBatch* batch);
    // The colour of a coal dot's sparkle at a glow of 0 to 2.5.
    static Kestovar::Color coalSparkleColor(float glow);
    // The fluids' background callback (Fluids::DrawCallbackParameters): the
    // bright backdrop and the objects' backgrounds.
    void _drawWaterBG(void* parameters);
    void _drawFluidRefractionColor(void* parameters);
    void _drawFluidRefractionAlpha(void* parameters);
    void _initializeMaterialVBOs();
    void _setupRenderTextureBuffer();
    void _cleanupVboVao();
    // Makes the GL objects when they are not there yet.
    void _ensureGraphics();
    // Sends a block buffer's vertex copy to GL when it changed.
    void _uploadBlockBuffer(VBOData& data, bool fill);
    // The background quad: the texture scrolled at 0.7 of the camera.
    void _drawBackdrop(Kestovar::SpriteBatch* batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                       const Kestovar::Vector2& p, const Kestovar::Vector2& s);
    // The side of the rock mask for a number of cells: the next power of
    // two of 4 x cells, from 2 to 1024.
    static int rockMaskSide(int cells);
    // The rock mask's texture, 0 when its target is missing or incomplete.
    unsigned _rockMaskTexture() const;
    Kestovar::RenderTexture2D* rockTarget() const
    {
        return static_cast<Kestovar::RenderTexture2D*>(mRockRenderTexture.get());
    }
    // --- Puzzle kinds (WorldPuzzleEvents.cpp) ---------------------------------

    // The object of a star seed, bomb, switch, converter or collectible
    // entry with the world's callbacks installed; null for other kinds.
    InteractiveObject* _createPuzzleObject(const ObjectEntry& entry, const Kestovar::Vector2& size);
    // A "ConnectedObject" or "ConnectedConverter" link between two objects
    // that exist; false when it is not a puzzle kind's link.
    bool _applyPuzzleLink(const ObjectLink& link, InteractiveObject* from, InteractiveObject* to);
    void _starSeedStateChangeCallback(void* params);
    void _starChangeCallback(void* params);
    void _bombStateChangeCallback(void* params);
    void _switchStateChangeCallback(void* params);
    void _collectibleCollected(void* params);
    // Tells a buried collectible how far it is uncovered.
    void _collectibleIsRevealedCheck(InteractiveObject* collectible);
    // The objects an explosion sets off or kills (all but its source).
    void _explosionHitsObjects(const Kestovar::Vector2& position, float radius, InteractiveObject* source);
    // Drops a retired object from the puzzle lists.
    void _forgetPuzzleObject(InteractiveObject* object);
    // Each step: smoke from lit bombs, spray from switches that are on, and
    // the three pulses of a flip switch turned on.
    void _updatePuzzleEffects(float dt);
    void _switchPulse(const Kestovar::Vector2& at);
    // The puff over a bound converter when its spout pours water.
    void _converterPuff(const InteractiveObject* converter);
    // One spray particle of the given effect texture from `at`.
    void _sprayParticle(const Kestovar::Vector2& at, int texture);
    virtual void _playSound(int group);

    // --- Rays and mirrors (WorldRayEvents.cpp) ---------------------------------

    // The object of a temperature ray, mirror or mirror stopper entry; null
    // for other kinds.
    InteractiveObject* _createRayObject(const ObjectEntry& entry, const Kestovar::Vector2& size);
    // A ray switched on or off: the count of its temperature's beam loop;
    // loops whose count falls below 1 pause.
    void _temperatureRayStateChangeCallback(void* params);
    // The crossing test of every ray, after the steps.
    void _checkRayCrossings();
    // --- Devices (WorldDeviceEvents.cpp) ----------------------------------------

    // The object of a fan, grate, pipe, algae hider or vacuum tube entry
    // with the world's callbacks installed; null for other kinds.
    InteractiveObject* _createDeviceObject(const ObjectEntry& entry, const Kestovar::Vector2& size);
    // The vacuum state and wind callbacks every level object gets.
    void _installVacuumCallbacks(InteractiveObject* object);
    // A fan or vacuum switched (InteractiveObject::VacuumCallbackParameters,
    // the int naming the loop: 0 fans, 1 drains and other vacuums).
    void _fanCallback(void* params);
    // A running cone's wind: a ribbon one step in ten, blown out of the
    // mouth (flow 0) or drawn into it (flow 1).
    void _fanParticleCallback(void* params);
    void _algaeHiderCallback(void* params);
    // Seeds algae in the empty cells inside the hider's shapes, bottom row
    // first, then around its centre, for as long as it takes them.
    void _addAlgaeHiderAlgaeDots(AlgaeHider* hider);
    void _puffkinVacuumCallback(void* params);
    // Pipes set off at their ends within reach (with `pipes`) and spouts
    // within reach broken (with `spouts`), all but the source.
    void _explosionHitsDevices(const Kestovar::Vector2& position, float radius, InteractiveObject* source, bool pipes,
                               bool spouts);
    // A track follows the motor path of its "ReferenceObject".
    void _fitTrack(Pipe* track);
    // --- Soft bodies (WorldFloaterCollisions.cpp, WorldSoftBodyEvents.cpp) -----

    // Floaters, temperature balls and water balloons against the terrain,
    // the objects and each other.
    void _resolveSoftBodyCollisions();
    void _resolveSoftBodyVsTerrain(Floater* body);
    // The segment an algae cell shows a body, from its outline bits.
    void _writeAlgaeSegment(MaterialInfo& info, const GridCell& cell, const Kestovar::Vector2& bodyPosition);
    void _handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object);
    void _handleFloaterVsFloaterCollision(Floater* a, Floater* b);
    // The object of a floater, balloon, temperature ball or icy-hot entry
    // with the world's callbacks installed; null for other kinds.
    InteractiveObject* _createSoftBodyObject(const ObjectEntry& entry, const Kestovar::Vector2& size);
    // A balloon's "ConnectedSpout" link; false for other links.
    bool _applySoftBodyLink(const ObjectLink& link, InteractiveObject* from, InteractiveObject* to);
    void _waterBalloonCallback(void* params);
    // A steam particle absorbed by an icy-hot: a puff over the level.
    void _icyHotStateChangeCallback(void* params);
    // Temperature balls that are cold (or hot) and not used up.
    int temperatureBallCount(bool cold) const;
    // Balloons and icy-hots an explosion reaches (all but its source).
    void _explosionHitsSoftBodies(const Kestovar::Vector2& position, float radius, InteractiveObject* source);
    // Plays one sound of a group (the balloon's pops by their size).
    virtual void _playSoundVariant(int group, int variant);

    // --- Data ---------------------------------------------------------------

    // Level geometry and materials.
    float mCellSize;
    int mMaxGridWidth;
    std::unique_ptr<Grid> mGrid;
    std::unique_ptr<IndexGrid<MaterialInfo>> mMaterialGrid;
    std::unique_ptr<IndexGrid<int>> mVisitedGrid;
    std::unique_ptr<Grid> mVisBlockGrid;
    std::unique_ptr<IndexGrid<int>> mBlockDirtyFlags;
    Kestovar::AABB mWorldBounds{Kestovar::Vector2::Zero, Kestovar::Vector2::Zero};
    std::map<GridCell, int> mFrozenCells;
    std::map<GridCell, AlgaeDot> mAlgaeDots;
    std::map<GridCell, CoalDot> mCoalDots;
    std::vector<int> mDiggableMaterials;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mMaterialTextures;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mAlgaeTextures;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mCoalTextures;
    // Texture scale of the material fills: (u, -u).
    Kestovar::Vector2 mTextureScale;
    // Meshing scratch and the blocks' meshes by material.
    std::vector<PositionTwoTextureColorVert> mFillVerts;
    std::vector<PositionTwoTextureColorVert> mEdgeVerts;
    std::vector<GameKit::StripPoint> mStripPoints;
    std::vector<Kestovar::Vector2> mStripPolyline;
    std::unique_ptr<IndexGrid<std::map<int, VBOData>>> mFillBuffers;
    std::unique_ptr<IndexGrid<std::map<int, VBOData>>> mEdgeBuffers;
    // Per drawn material (index = material 0-3): colour, rock-mask offset in
    // pixels of the rock target, rock-mask angle, outline width.
    Kestovar::Color mMaterialColors[4];
    Kestovar::Vector2 mRockMaskOffsets[4];
    float mRockMaskAngles[4] = {};
    float mOutlineWidths[4] = {};
    // The rock render target's texture rectangle and size in pixels, which
    // the rock-mask coordinate maps into.
    float mRockMaskRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Kestovar::Vector2 mRockMaskPixels{1.0f, 1.0f};

    // Fluids and objects.
    std::unique_ptr<Fluids> mFluids;
    std::vector<InteractiveObject*> mObjects;
    std::vector<ObjectEntry> mObjectEntries;
    std::vector<ObjectLink> mObjectLinks;
    std::unique_ptr<GameState> mGameState;
    std::vector<Portal*> mPortals;
    std::vector<InteractiveObject*> mStarSeeds;
    std::vector<Spout*> mGoalLinkedSpouts;
    // Objects of the objects file still loading, and whether the kinds'
    // links were made.
    int mPendingObjectFiles = 0;
    bool mObjectsWired = true;
    bool mConfidenceReported = false;
    bool mConverterFluids[ZC::NUM_FLUID_TYPES] = {};
    bool mTouchSpoutFluids[ZC::NUM_FLUID_TYPES] = {};
    bool mInfiniteSpoutFluids[ZC::NUM_FLUID_TYPES] = {};
    Kestovar::PropertyList mLevelProperties;
    bool mIsBonusLevel = false;
    std::vector<RegionInfo> mRegions;
    std::string mGoalPresetName;

    // Set by the owner.
    bool mPoisonStars = false;
    bool mNoCollectibles = false;
    bool mEditorMode = false;
    bool mOpenTop = false;
    // Steam above the level leaves past this height (world y); none by
    // default.
    float mSteamCeiling = 3.0e38f;

    // Loading.
    int mPendingLoads = 0;
    Kestovar::SharedPtr<DetachableCallback<World>> mObjectLoadedCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mTrackLoadedCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mSpoutStateCallback;
    // The puzzle kinds' records, by kind.
    Kestovar::SharedPtr<DetachableCallback<World>> mStarSeedStateCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mStarChangeCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mBombStateCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mSwitchStateCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mCollectedCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mRayStateCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mFanStateCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mFanParticleCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mAlgaeHiderCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mPuffkinVacuumCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mBalloonCallback;
    Kestovar::SharedPtr<DetachableCallback<World>> mIcyHotCallback;
    std::vector<Kestovar::SharedPtr<DetachableCallback<World>>> mSoundCallbacks;

    // Effects and sound.
    std::unique_ptr<Kestovar::ParticleSet> mEffectParticles;
    std::unique_ptr<Kestovar::ParticleSet> mTopEffectParticles;
    std::unique_ptr<Kestovar::ParticleSet> mSparkParticles;
    std::unique_ptr<Kestovar::RibbonParticleSet<10>> mRibbonsOver;
    std::unique_ptr<Kestovar::RibbonParticleSet<10>> mRibbonsUnder;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mEffectTextures;
    Kestovar::SharedPtr<Kestovar::Texture> mWindRibbonTexture;
    std::vector<Kestovar::Color> mCoalGlowColors;
    Kestovar::SharedPtr<Kestovar::Curve> mAlgaeGrowCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mAlgaeRockCurve;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mDigSound;                 // group 1
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSwitchSound;              // group 113
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mVacuumSound;              // group 261
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mSpoutSounds; // groups 70-72
    std::vector<float> mSpoutSoundTimers;
    // Seconds the vacuum loop keeps playing; the cones top it up.
    float mVacuumSoundTimer = 0.0f;
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mFanSounds; // groups 250, 260
    std::vector<float> mFanSoundTimers;
    std::vector<int> mFanCounts;
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> mRaySounds; // groups 320, 321
    std::vector<int> mRayCounts;

    // Touch and play state.
    std::vector<TouchEvent> mTouchEvents;
    std::map<int, TouchOwner> mTouchOwners;
    // Pool scratch: the depth-first stack of (particle, next slot to scan),
    // and a mark per slot for the particles already in the pool.
    std::vector<std::pair<unsigned, unsigned>> mPoolStack;
    std::vector<uint8_t> mPoolMarks;
    // Invoked with a record whose first byte is 1 when something explodes.
    Kestovar::SharedPtr<Kestovar::Callback> mExplosionCallback;
    std::vector<ParticleDescription> mParticlesToRemove;
    std::vector<ParticleDescription> mCellParticlesScratch;
    // Objects whose removal flag came up in this step, in the order noted.
    std::vector<InteractiveObject*> mRetiring;
    float mTimeSinceWaterExit = 0.0f;
    float mLastDeltaTime = 0.0f;
    float mIceSparkleTimer = 0.0f;
    int mDigTouchId = -1;
    bool mIsDigging = false;
    int mCutCount = 0;
    float mElapsedTime = 0.0f;
    // Updates left before the ring burst at mCollectiblePos; -1 when none.
    int mCollectibleFlash = -1;
    Kestovar::Vector2 mCollectiblePos;
    // Set by the play screen; told of every collectible collected
    // (CollectibleCollectedParameters).
    Kestovar::SharedPtr<Kestovar::Callback> mCollectibleCallback;
    // Lit bombs, from lighting until their own explosion.
    std::vector<Bomb*> mBurningBombs;
    // The switches whose last report was a press.
    std::vector<Switch*> mActiveSwitches;
    std::map<Switch*, SwitchAnim> mSwitchAnims;
    // The level's icy-hot devices; explosions take them out.
    std::vector<InteractiveObject*> mIcyHots;

    // --- What the play screen reads and sets ---------------------------------
    // The hero, when the level has one (not owned here), and where it is
    // drawn among the object passes: 0 before the later passes, 1 after the
    // second.
    Kestovar::SkeletonActor* mHero = nullptr;
    int mHeroDrawPass = 1;
    // The shared hero actor of the character manager, and its size in world
    // units per skeleton point.
    static constexpr int HERO_ACTOR = 1000;
    static constexpr float HERO_SCALE = 0.03f;
    // Every level with a portal, bonus levels aside, has the hero: made once
    // for the process, placed under the first portal.
    void _createHero();
    // The bonus level's balloon (forgotten when it pops) and the level's top
    // marker, when it has them.
    WaterBalloon* mBonusBalloon = nullptr;
    // The bonus level's first vacuum tube, which takes the balloon home.
    InteractiveObject* mBonusVacuum = nullptr;
    Kestovar::Node* mTopMarker = nullptr;
    // The first portal's world position, (-1, -1) without one.
    Kestovar::Vector2 getPortalPosition() const;
    bool mRockNeedsRender = true;

    // Drawing.
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mOutlineTextures;
    Kestovar::SharedPtr<Kestovar::Texture> mRockRenderTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mBackgroundTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mWaterBackgroundTexture;
    // 1 / (cell size x (maximum width + 1)): texture units per world unit
    // of the backdrops.
    float mBackgroundScale = 0.0f;
    int mCharacterLayer = 0;
    bool mRockBuffersDynamic = false;
    // The block buffers and the rock target exist.
    bool mGraphicsReady = false;
};

} // namespace Zorrit
