#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/Grid.h"

#include "Graphics/Textures/Texture.h"

#include <utility>
#include <vector>

namespace Zorrit
{

class World;

// An emitter of a hot or a cold beam. While the ray is active (mActive) its
// beam is traced through the level every update: straight from the
// emitter, reflected by mirrors, through mirror stoppers, ending on terrain,
// on an object or after 500 units. What it reaches decides the effect: a
// pool of steam, water or black ooze is heated or cooled (ooze already of
// the other sign explodes, ooze of the ray's own sign cuts the beam), a hot
// beam melts ice, a star seed dies, a water balloon pops. Once it changed
// or exploded a pool or melted ice the ray switches itself off at the next
// update and the beam fades out over half a second.
//
// A one-shot ray ("RayBeamType" "oneshot", the default) is on from the
// start unless "StartActive" says otherwise, and follows the timer
// schedule; a touch ray toggles with each tap. A hot and a cold beam that
// cross are both cut there and explode (the world runs rayIntersectCheck
// after its steps).
class TemperatureRay : public InteractiveObject
{
public:
    enum TemperatureType
    {
        TT_COLD = 0,
        TT_HOT = 1
    };

    enum BeamType
    {
        BEAM_ONE_SHOT = 0,
        BEAM_TOUCH = 1
    };

    static constexpr int SOUND_COLD_ON = 300;
    static constexpr int SOUND_HOT_ON = 301;
    static constexpr int SOUND_COLD_FIRED = 310;
    static constexpr int SOUND_HOT_FIRED = 311;
    // Length of one leg of the beam.
    static constexpr float RAY_LENGTH = 500.0f;
    // The twelfth reflection ends the trace: it ends when the count of
    // earlier reflections exceeds this.
    static constexpr int MAX_BOUNCES_BEFORE = 10;
    // A reflection turning the beam back onto itself (old . new below this)
    // ends the trace.
    static constexpr float HEAD_ON_DOT = -0.98f;
    // The step past a mirror stopper's hit.
    static constexpr float STOPPER_STEP = 0.01f;
    // Terrain material the beam passes through (algae).
    static constexpr int TRANSPARENT_MATERIAL = 4;
    static constexpr int NUM_CAP_POINTS = 6;
    static constexpr int NUM_BEAM_VERTICES = 2 * NUM_CAP_POINTS;

    // What the state-change callback receives when the active state changes.
    struct TemperatureRayCallbackParameters
    {
        int mTemperatureType = TT_COLD;
        bool mActive = false;
    };

    TemperatureRay(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale, Fluids* fluids);
    ~TemperatureRay() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void handleTouchUp(const Kestovar::Vector2& position) override;
    void _initFinished() override;

    void _setActive(bool on);
    // An effect took place: off, the fade, the fired sound.
    void _fired();
    // The crossing test against the other rays of the world (hot rays only).
    void rayIntersectCheck();
    // Cuts the path at `point` after segment `index` (nothing when there is
    // no such segment).
    void clipRay(unsigned index, const Kestovar::Vector2& point);
    // The ray cast's object filter: the ray never hits itself.
    void _raycastFilter(void* params);
    void _gotImpactSprite(void* params);
    virtual void _playSound(int group);

    // The beam's start: the path holds only the origin.
    void _beamStart(Kestovar::Vector2& origin, Kestovar::Vector2& direction);
    // The trace of an active beam: reflections, stoppers passed, and what it
    // ended on remembered.
    void _activeTrace();
    // The trace of an inactive ray that moved: reflections only.
    void _passiveTrace();
    // The nearest fluid particle within the beam, the beam cut at it; then
    // the effects of what the beam reached.
    void _searchAndApply();

    Fluids* mFluids;
    int mTemperatureType = TT_COLD;
    int mBeamType = BEAM_ONE_SHOT;
    int mButtonSpriteIndex = -1;
    int mRaySpriteIndex = -1;
    bool mFired = false;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    Kestovar::SharedPtr<Kestovar::Texture> mBeamTexture;
    float mTextureScaleDivisor = 16.0f;
    Kestovar::Vector2 mTextureOffset;
    Kestovar::Vector2 mTextureSpeed{-1.25f, 0.0f};
    bool mFlipState = false;
    bool mTextureFlips = false;
    float mFlipTimer = 0.0f;
    float mFlipDuration = 0.1f;
    Kestovar::SharedPtr<Kestovar::Texture> mGlowTexture;
    Kestovar::Vector2 mGlowPosition;
    Kestovar::Vector2 mGlowSize;
    float mGlowPhase = 0.0f;
    Kestovar::Vector2 mCellSize{1.0f, 1.0f};
    float mRayAngle = 1.5707964f;
    Kestovar::Vector2 mStartOffset{0.0f, 7.0f};
    // Beam vertices in world coordinates: the start, then each segment's end.
    std::vector<Kestovar::Vector2> mRayPath;
    float mHalfWidth = 0.8f;
    float mFadeTimer = 0.0f;
    float mFadeDuration = 0.5f;
    // The end sprite ("FULL") and the bounce sprite ("HALF"), owned.
    Kestovar::Sprite* mImpactSprites[2] = {nullptr, nullptr};
    std::vector<std::pair<float, float>> mCapProfile;
    Kestovar::Vector2 mBeamPositions[NUM_BEAM_VERTICES];
    Kestovar::Vector2 mBeamUVs[NUM_BEAM_VERTICES];
    Kestovar::Color mBeamColors[NUM_BEAM_VERTICES];
    bool mPressed = false;

    // What the last active trace ended on.
    bool mHitTerrain = false;
    GameKit::GridCell mHitCell;
    unsigned mHitMaterial = 0;
    InteractiveObject* mHitStarSeed = nullptr;
    float mStarSeedDistance = 0.0f;

private:
    World* _world() const;

    Kestovar::SharedPtr<GameKit::DetachableCallback<TemperatureRay>> mFilterCallback;
    Kestovar::SharedPtr<GameKit::DetachableCallback<TemperatureRay>> mImpactCallback;
};

} // namespace Zorrit
