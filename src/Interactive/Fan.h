#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Ondrel
{

class Spout;

// What the world receives when a fan turns on or off (mStateChangeCallback),
// valid during the call.
struct FanCallbackParameters
{
    // The linked drain spout, or the fan itself.
    InteractiveObject* mSource = nullptr;
    int mIsDrain = 0; // 1 when a drain is linked
    bool mOn = false;
};

// What the world receives every update while the fan is on
// (mParticleCallback): where its wind ribbons come from.
struct FanParticleCallbackParameters
{
    InteractiveObject* mSource = nullptr;
    int mIsDrain = 0;
};

// The machinery around an air current: a fan or a vacuum whose gears turn,
// whose blades spin up and down, whose pumps (vacuum tubes linked to it)
// squash and stretch, and whose on/off state follows its own vacuum or the
// vacuum of a linked drain spout. The pull or push on the fluid is the
// base object's vacuum cone.
class Fan : public InteractiveObject
{
public:
    // One linked pump.
    struct PumpInfo
    {
        InteractiveObject* mPump = nullptr;
        // The pump's root point in the fan's frame at link time.
        Kestovar::Vector2 mAnchor;
        float mAngleOffset = 0.0f;
        // "PumpRootPosition" of the pump (object space).
        Kestovar::Vector2 mRootPosition;
        Kestovar::Vector2 mBaseScale;
    };

    Fan(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
        const Kestovar::Vector2& scale = Kestovar::Vector2::One);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    void connectDrain(Spout* spout);
    void connectPump(InteractiveObject* pump);
    // Forgets a linked drain or pump that is going.
    void forgetObject(const InteractiveObject* object);

    // Gear speed in radians per second for the current vacuum force.
    float gearSpeed() const;
    InteractiveObject* _source();
    void _setState(bool on);

    bool mFanOn = false;
    bool mIsVacuum = false;
    std::vector<int> mGearIndices;  // into mSprites
    std::vector<int> mBladeIndices; // into mBackgroundSprites
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mParticleCallback;
    Spout* mDrain = nullptr;
    std::vector<PumpInfo> mPumps;
    std::vector<Kestovar::Vector2> mSpriteRestPositions;
    std::vector<float> mSpriteRestAngles;
};

} // namespace Ondrel
