#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Particles/ParticleSet.h"
#include "SceneGraph/Node.h"
#include "Utilities/Assert.h"
#include "Utilities/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <libxml/tree.h>

namespace Kestovar
{

class ContentReader;
class SpriteBatch;
class Texture;

// A scene node that keeps spawning effect particles into its own pool, as an
// ".emitter" file (root "Emitter") or its owner describes: emission zones,
// textures, gravity and ranges for rate, speed, direction, size, mass, angle,
// spin, lifetime and fade. Emission uses the node's world position, scale and
// transform. The owner calls update once per frame and draw while drawing.
//
// Values from files are checked where they come in: an element whose values
// are out of range (a minimum above its maximum, an angle outside [0, 360), a
// negative rate, mass, lifetime or time, a value that is not a number) is
// refused with a logged error and leaves the emitter's earlier values.
class ParticleEmitter : public Node
{
public:
    // Largest pool a file may ask for.
    static constexpr int MaxFileParticles = 65536;
    // Most particles one emission of one zone may spawn.
    static constexpr int MaxRingParticles = 4096;

    struct EmitterZone
    {
        // Offset from the emitter in its local units.
        Vector2 position;
        // Particles start at a uniform radius within this around the position.
        float radius = 0.0f;
        // Full width and height of a further uniform offset.
        Vector2 rect;
        // Particles per emission, spread evenly around a circle of directions.
        int32_t ringParticles = 1;
        // Distance from the origin at which ring particles start.
        float ringRadius = 0.0f;

        // A zone at the emitter's origin with one particle per emission; the
        // values a file's "EmitterZone" element starts from.
        static EmitterZone defaults() { return EmitterZone(); }
    };

    // Reads an "EmitterZone" element ("position", "radius", "rect",
    // "ringparticles", "ringradius") over `zone`. False (logged) when a value
    // is refused; a ring count outside 1 to MaxRingParticles is clamped.
    static bool readZone(ContentReader& in, EmitterZone& zone);

    explicit ParticleEmitter(int maxParticles);
    // Unlinks the emitter from its parent node.
    ~ParticleEmitter() override;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Reads the file through the file manager; `loaded` then receives the
    // address of a bool: true when file data arrived, false when the read
    // failed. The answer may come before or after the call returns.
    void loadFromXML(const std::string& path, SharedPtr<Callback> loaded);
    // The file manager's answer (a FileManager::ReadFileCallbackParameters).
    void _xmlFileLoaded(void* parameters);
    // Reads an emitter description from memory; `source` names it in log
    // lines. False when the bytes are not an "Emitter" document.
    bool loadFromMemory(const char* buffer, std::size_t length, const std::string& source);

    // Emission, then one particle step, then gravity for the next step.
    void update(float dt);
    // Every particle with white on layer 100. Draws nothing without textures.
    void draw(SpriteBatch* batch);

    // Code callers' range setters; their arguments must satisfy the stated
    // conditions (file values are checked before they get here).
    void addDirectionRangeDegrees(float minDir, float maxDir)
    {
        checkDegrees(minDir, "minDir >= 0 && minDir < 360.0f");
        checkDegrees(maxDir, "maxDir >= 0 && maxDir < 360.0f");
        KESTOVAR_ASSERT(minDir <= maxDir, "minDir <= maxDir");
        mDirections.emplace_back(minDir * 0.017453292f, maxDir * 0.017453292f);
    }
    void setSpeedRange(float minSpeed, float maxSpeed)
    {
        storeRange(mSpeedMin, mSpeedMax, minSpeed, maxSpeed, "minSpeed <= maxSpeed");
    }
    void setScreenSpeedRange(float minSpeed, float maxSpeed)
    {
        storeRange(mScreenSpeedMin, mScreenSpeedMax, minSpeed, maxSpeed, "minSpeed <= maxSpeed");
    }
    // Stores the bounds, draws a rate between them and sets the emission
    // interval to its reciprocal (0, no emission, for a rate of 0).
    void setParticlesPerSecond(float minPPS, float maxPPS);
    void setMassRange(float minMass, float maxMass)
    {
        storeRange(mMassMin, mMassMax, minMass, maxMass, "minMass <= maxMass");
    }
    void setAngleRange(float minAngle, float maxAngle)
    {
        checkDegrees(minAngle, "minAngle >= 0 && minAngle < 360.0f");
        checkDegrees(maxAngle, "maxAngle >= 0 && maxAngle < 360.0f");
        storeRange(mAngleMin, mAngleMax, minAngle, maxAngle, "minAngle <= maxAngle");
    }
    void setOmegaRange(float minOmega, float maxOmega)
    {
        storeRange(mOmegaMin, mOmegaMax, minOmega, maxOmega, "minOmega <= maxOmega");
    }
    void setLifeTimeRange(float minLifeTime, float maxLifeTime)
    {
        storeRange(mLifeTimeMin, mLifeTimeMax, minLifeTime, maxLifeTime, "minLifeTime <= maxLifeTime");
    }
    void setFadeTimeRange(float minFadeTime, float maxFadeTime)
    {
        storeRange(mFadeTimeMin, mFadeTimeMax, minFadeTime, maxFadeTime, "minFadeTime <= maxFadeTime");
    }
    void setApexTimeSpan(float startApexTime, float endApexTime)
    {
        storeRange(mApexStartTime, mApexEndTime, startApexTime, endApexTime, "startApexTime <= endApexTime");
    }

    bool isActive() const { return mActive; }
    void setActive(bool active) { mActive = active; }
    // Emissions still allowed; -1 for no limit.
    int getEmissionsLeft() const { return mEmissionsLeft; }
    void setEmissionsLeft(int count) { mEmissionsLeft = count; }
    bool isScreenSpace() const { return mScreenSpace; }
    // Switching between world space (y up) and screen space (y down) turns
    // the vertical direction of emission over.
    void setScreenSpace(bool screenSpace);
    float getEmitInterval() const { return mEmitInterval; }
    float getEmitTimer() const { return mEmitTimer; }

    // One uniform draw in [0, 1] in 10001 steps.
    static float randomUnit();
    static float randomIn(float a, float b) { return a + (b - a) * randomUnit(); }

    std::vector<SharedPtr<Texture>> mTextures;
    std::vector<EmitterZone> mZones;
    Vector2 mSizeMin{1.0f, 1.0f};
    Vector2 mSizeMax{1.0f, 1.0f};
    Vector2 mStartSizeMin{1.0f, 1.0f};
    Vector2 mStartSizeMax{1.0f, 1.0f};
    Vector2 mEndSizeMin{1.0f, 1.0f};
    Vector2 mEndSizeMax{1.0f, 1.0f};
    // (min, max) in radians.
    std::vector<std::pair<float, float>> mDirections;
    // Distances per update step.
    float mSpeedMin = 0.0f;
    float mSpeedMax = 0.0f;
    float mScreenSpeedMin = 0.0f;
    float mScreenSpeedMax = 0.0f;
    float mParticlesPerSecondMin = 0.0f;
    float mParticlesPerSecondMax = 0.0f;
    float mMassMin = 1.0f;
    float mMassMax = 1.0f;
    // Degrees.
    float mAngleMin = 0.0f;
    float mAngleMax = 0.0f;
    // Degrees per update.
    float mOmegaMin = 0.0f;
    float mOmegaMax = 0.0f;
    float mLifeTimeMin = 0.0f;
    float mLifeTimeMax = 0.0f;
    float mFadeTimeMin = 0.5f;
    float mFadeTimeMax = 0.5f;
    Vector2 mGravity;
    float mApexStartTime = 0.0f;
    float mApexEndTime = 0.0f;
    bool mEaseGrowth = false;
    bool mEaseShrink = false;
    SharedPtr<Callback> mLoadedCallback;
    // Seconds between emissions; 0 stops emission.
    float mEmitInterval = 0.0f;
    float mEmitTimer = 0.0f;
    float mGravityScale = 1.0f;
    int32_t mEmissionsLeft = -1;
    ParticleSet mParticles;
    bool mUseGravity = false;
    // An inactive emitter still moves and draws the particles it has.
    bool mActive = false;
    // Speeds come from the screen-speed range.
    bool mUseScreenSpeed = false;

private:
    class ReadCallback;

    // The range setters' checks; `condition` names the caller's condition
    // in the assertion message.
    static void checkDegrees(float degrees, const char* condition)
    {
        KESTOVAR_ASSERT(degrees >= 0 && degrees < 360.0f, condition);
    }
    static void storeRange(float& minField, float& maxField, float minValue, float maxValue, const char* condition)
    {
        KESTOVAR_ASSERT(minValue <= maxValue, condition);
        minField = minValue;
        maxField = maxValue;
    }

    void emitOnce();
    void detachPendingRead();
    void readParticles(ContentReader& particles);

    bool mScreenSpace = false;
    // +1 in world space, -1 in screen space.
    float mVerticalDirection = 1.0f;
    // The callback of a read still pending, and its forwarder, which is
    // told when the emitter goes away first.
    SharedPtr<Callback> mPendingRead;
    ReadCallback* mReader = nullptr;
};

} // namespace Kestovar
