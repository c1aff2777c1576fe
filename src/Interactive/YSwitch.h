#pragma once

#include "Interactive/Spout.h"
#include "Interactive/YSwitchPort.h"

namespace Ondrel
{

class YSwitch;

// What a Y-switch tells its world about routing and its plug
// (mStateChangeCallback); valid only during the call.
struct YSwitchCallbackParameters
{
    YSwitch* mYSwitch = nullptr;
    int mReason = 0; // YSwitch::CallbackReason
    Kestovar::Vector2 mPosition;
    float mPlugTime = 0.0f;
    InteractiveObject* mConverter = nullptr;
};

// What a Y-switch tells its world when the player flips it (mSwitchedCallback).
struct YSwitchSwitchedParameters
{
    YSwitch* mYSwitch = nullptr;
};

// A pipe junction the player flips with a tap. Particles handed to it by a
// linked spout or inlet leave through its own links: links before
// "FirstLeftSpout" are always open, links from "FirstLeftSpout" up to
// "FirstRightSpout" form the left group, the rest the right group; the
// position picks the open group. A particle arriving through a link marked
// for the closed side is refused, and when no outlet is open at all a plug
// pops and wobbles. It is a spout of the kind SPOUT_YSWITCH with no
// emission, queue or fluid of its own.
class YSwitch : public Spout
{
public:
    enum CallbackReason
    {
        YSWITCH_ROUTED = 0,
        YSWITCH_PLUG_BUBBLE = 1,
        YSWITCH_PLUG_WOBBLE = 2
    };

    YSwitch(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~YSwitch() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void _initFinished() override;
    int addParticles(const ParticleDescription& particle, int count, int port, int fluidOverride,
                     float dryness) override;

    // Right (true) or left; acts only when the position changes.
    void setYSwitchPosition(bool right);

    bool mSwitchPosition = true;
    int mFirstLeftSpout = 0;
    int mFirstRightSpout = 1;
    int mToggleMotion = 0; // 0 still, 1 turning left, 2 turning right
    int mToggleSpriteIndex = -1;
    int mWindowSpriteIndex = -1;
    int mPlugSpriteIndex = -1;
    Kestovar::Vector2 mToggleBasePosition;
    float mToggleAngle = 0.0f;
    Kestovar::Vector2 mPlugBasePosition;
    float mPlugBaseAngle = 0.0f;
    float mPlugTime = 0.0f;
    float mBubbleTimer = 0.0f;
    float mRecordTimer = 0.0f;
    float mLightDirection = 1.5707963f;
    Kestovar::SharedPtr<Kestovar::Callback> mSwitchedCallback;

private:
    void _flip(bool right);
    void _report(int reason, const Kestovar::Vector2& position);
    void _placeToggle();
    Kestovar::Sprite* _mainSprite(int index) const;

    // The open outlets of the particle being routed (kept to reuse its room).
    std::vector<SpoutConnection> mCandidates;
};

} // namespace Ondrel
