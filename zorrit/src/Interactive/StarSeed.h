#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/StarSeedState.h"

#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"

#include <string>
#include <vector>

namespace Zorrit
{

// The fillable goal item of a sibling level: it absorbs particles of one
// fluid, one at a time, and is full (a star) after a set number; any fluid
// other than its own and the ignored one kills it. Mega and baby seeds stay
// dormant; a teleport seed hops to its waypoint every wait time, carving
// around it; a sponge soaks particles up between absorptions.
//
// Sprites by position among the foreground sprites: 0 and 1 behind, 2 the
// body ("EMPTY", "FULL"; the fill is drawn inside it), 3 over the body.
class StarSeed : public InteractiveObject, public GameKit::StarSeedState
{
public:
    enum StarState
    {
        STATE_NORMAL = 0,
        STATE_DORMANT = 1,
        STATE_FULL = 4,
        STATE_DEAD = 5
    };

    // What the state-change callback receives.
    struct StarSeedCallbackParameters
    {
        StarSeed* mSeed = nullptr;
        int mEvent = 0;
        Kestovar::Vector2 mPosition;
        bool mAbsorbed = false;
        float mRadius = 0.0f;
        float mPower = 0.0f;
        bool mCutsRock = false;
        Kestovar::Vector2 mFromPosition;
        int mAllowedFluid = 1;
    };

    // What the star callback receives: (true, false) when full, (false,
    // true) when the seed died.
    struct StarChangeParameters
    {
        StarSeed* mSeed = nullptr;
        bool mStarGained = false;
        bool mStarLost = false;
    };

    struct TeleportWaypoint
    {
        Kestovar::Vector2 mPosition;
        float mWaitTime = 0.0f;
        float mMoveTime = 0.0f;
        int mMoveEase = MOVE_EASE_NONE;
        bool mCutsRock = false;
    };

    StarSeed(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~StarSeed() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    bool shouldOccludeVacuums() override { return false; }
    void _initFinished() override;

    // Explosions and temperature rays kill the seed; it is removed at once.
    void killMe();
    Kestovar::Vector2 getPreviousTeleportPos() const;
    float absorbPeriod() const;
    // The fill level the next draw moves halfway to.
    float targetFillLevel() const;
    void _curveLoadCallback(void* params);

    Kestovar::SharedPtr<Kestovar::Callback> mStarChangeCallback;
    float mWobbleSpeed = 0.0f;
    Kestovar::Vector2 mDuckBaseScale = Kestovar::Vector2::One;
    Kestovar::Vector2 mDuckRestPosition;
    int mAllowedFluid = ZC::FT_WATER;
    int mIgnoreFluid = ZC::FT_STEAM;
    bool mShowing = true;
    // The fill texture (mFillTexture) is requested at the first front-layer
    // draw.
    std::string mFillTextureName = "/Zorrit/Textures/rarer_water_tile.png";
    int mFillDirection = 0;
    float mFillLevel = -0.85f;
    float mTextureClock = 0.0f;
    std::vector<TeleportWaypoint> mWaypoints;
    int mTeleportMoveEase = MOVE_EASE_NONE;
    Kestovar::Vector2 mMoveFrom;
    bool mMoveReported = false;
    int mSpongeStored = 0;
    bool mSpongeForeignAllowance = true;

private:
    Kestovar::Sprite* _sprite(size_t index) const;
    void _report(int event, bool absorbed, float radius, const Kestovar::Vector2& position,
                 const Kestovar::Vector2& from, bool cutsRock);
    void _reportStar(bool gained);
    // The seed has absorbed its last particle: full, its star earned.
    void _becomeFull(bool removeShapes);
    void _die();
    void _updateTeleport(float dt);
    // The vortex before a hop: its local scale, position and angle, and
    // whether it shows now.
    bool _placeVortex();

    Kestovar::SharedPtr<GameKit::DetachableCallback<StarSeed>> mCurveCallback;
};

} // namespace Zorrit
