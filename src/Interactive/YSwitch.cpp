// The Y-switch: routing by position, flips, the toggle's turn and the plug.

#include "Interactive/YSwitch.h"
#include "Interactive/PropertyReader.h"
#include "Math/MathConstants.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::SharedPtr;
using Kestovar::Vector2;

namespace
{

using Kestovar::kPi;
constexpr float kQuarterTurn = 1.5707963f;
// 120 degrees: the toggle's travel between right (0) and left, about 0.4 s at kToggleSpeed.
constexpr float kLeftAngle = 2.0f * kPi / 3.0f;
constexpr float kToggleSpeed = 300.0f * kPi / 180.0f; // radians per second
// Tied to the factor 35.9039 in update: 0.175 * 35.9039 is about 6.283, one full sine wave, so a
// pop starts and ends with the plug near rest. Changing one without the other makes the plug jump
// at the start of a pop.
constexpr float kPlugPopTime = 0.175f;
constexpr float kRecordInterval = 0.1f;
constexpr float kBubbleInterval = 0.2f;
constexpr int kFlipSoundGroup = 270;

Vector2 rotated(const Vector2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

} // namespace

YSwitch::YSwitch(const Vector2& position, float angle, const Vector2& scale)
    : Spout(position, angle, scale, nullptr, SPOUT_YSWITCH)
{
    mType = IOT_Y_SWITCH;
    mInteractive = true;
    mConverter = nullptr;
}

YSwitch::~YSwitch() = default;

void YSwitch::setProperties(const Kestovar::PropertyList& properties)
{
    // The spout's own keys do not apply: a Y-switch has no queue or fluid.
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (Y-switch \"" + getName() + "\")");
    in.readFlag("YSwitchPosition", mSwitchPosition);
    // Both bounds serve as iterator offsets in addParticles, which limits them only from above, so
    // the lower limit of 0 has to be held here.
    in.read("FirstLeftSpout", mFirstLeftSpout, Kestovar::IntRange::atLeast(0));
    in.read("FirstRightSpout", mFirstRightSpout, Kestovar::IntRange::atLeast(0));
    in.read("ToggleSpriteIndex", mToggleSpriteIndex);
    in.read("WindowSpriteIndex", mWindowSpriteIndex);
    in.read("PlugSpriteIndex", mPlugSpriteIndex);
    in.readDegrees("LightDirection", mLightDirection);
}

// Hands one particle on per call, whatever the count, and returns the outlet's result or
// ADD_REFUSED. A particle from the top port passes the side check in either position.
int YSwitch::addParticles(const ParticleDescription& particle, int, int port, int fluidOverride, float dryness)
{
    if ((port == YSWITCH_RIGHT && !mSwitchPosition) || (port == YSWITCH_LEFT && mSwitchPosition))
    {
        return ADD_REFUSED;
    }
    // Group bounds past the links stop at the last link.
    const int links = int(mConnectedSpouts.size());
    const int firstLeft = std::min(mFirstLeftSpout, links);
    // Held between firstLeft and links, so the ranges below stay valid even when the properties
    // give the bounds in reverse; the left group is then empty. With three links and bounds 1 and
    // 2, link 0 is open in both positions, link 1 only on the left and link 2 only on the right.
    const int firstRight = std::max(firstLeft, std::min(mFirstRightSpout, links));
    mCandidates.clear();
    mCandidates.insert(mCandidates.end(), mConnectedSpouts.begin(), mConnectedSpouts.begin() + firstLeft);
    if (mSwitchPosition)
    {
        mCandidates.insert(mCandidates.end(), mConnectedSpouts.begin() + firstRight, mConnectedSpouts.end());
    }
    else
    {
        mCandidates.insert(mCandidates.end(), mConnectedSpouts.begin() + firstLeft,
                           mConnectedSpouts.begin() + firstRight);
    }
    if (mCandidates.empty())
    {
        // Particles refused while a pop is running do not prolong it; the next pop can start only
        // once the time has run out.
        if (mPlugTime <= 0.0f)
        {
            mPlugTime += kPlugPopTime;
        }
        return ADD_REFUSED;
    }
    const int result = _addParticleToRandomSpout(particle, mCandidates, fluidOverride, dryness);
    // Routed reports come at most once per kRecordInterval, however many particles pass. The timer
    // starts at 0, so particles routed in the first 0.1 s go unreported.
    if (result != ADD_REFUSED && mRecordTimer >= kRecordInterval)
    {
        mRecordTimer = 0.0f;
        _report(YSWITCH_ROUTED, getWorldPosition());
    }
    return result;
}

void YSwitch::handleTouchDown(const Vector2&)
{
    _flip(!mSwitchPosition);
}

void YSwitch::setYSwitchPosition(bool right)
{
    if (right != mSwitchPosition)
    {
        _flip(right);
    }
}

// Stores the new position before invoking the callback, so a handler already sees the switch
// flipped. mToggleAngle is left alone: a flip in mid-turn runs back from the angle reached.
void YSwitch::_flip(bool right)
{
    mSwitchPosition = right;
    Kestovar::SoundManager::getInstancePtr()->playSoundSpecific(kFlipSoundGroup, right ? 1 : 0, 1.0f);
    mToggleMotion = right ? 2 : 1;
    if (mSwitchedCallback)
    {
        YSwitchSwitchedParameters record;
        record.mYSwitch = this;
        // The local copy keeps the callback alive if its handler replaces or clears
        // mSwitchedCallback.
        const SharedPtr<Kestovar::Callback> callback = mSwitchedCallback;
        callback->invoke(&record);
    }
}

// Advances the toggle and the plug by dt. While a pop runs, each call sends exactly one plug
// report, bubble or wobble, before the time is reduced, so the record carries a positive
// mPlugTime.
void YSwitch::update(float dt)
{
    // The spout's emission does not run: a Y-switch only routes.
    InteractiveObject::update(dt);
    if (mToggleMotion == 1)
    {
        mToggleAngle += dt * kToggleSpeed;
        if (mToggleAngle >= kLeftAngle)
        {
            mToggleAngle = kLeftAngle;
            mToggleMotion = 0;
        }
    }
    else if (mToggleMotion == 2)
    {
        mToggleAngle -= dt * kToggleSpeed;
        if (mToggleAngle <= 0.0f)
        {
            mToggleAngle = 0.0f;
            mToggleMotion = 0;
        }
    }
    // Counting stops once the interval has passed, so the timer does not grow while nothing is
    // routed.
    if (mRecordTimer <= kRecordInterval)
    {
        mRecordTimer += dt;
    }
    _placeToggle();
    Kestovar::Sprite* plug = _mainSprite(mPlugSpriteIndex);
    if (mPlugTime > 0.0f)
    {
        // w swings between -1 and 1, which turns the plug by up to 6 degrees and shifts it by up
        // to 0.45 along its own resting x axis.
        const float w = std::sin(mPlugTime * 35.9039f);
        if (plug != nullptr)
        {
            plug->setLocalAngle(mPlugBaseAngle - 0.10472f * w);
            plug->setLocalPosition(mPlugBasePosition +
                                   Vector2(std::cos(mPlugBaseAngle), std::sin(mPlugBaseAngle)) * (0.45f * w));
        }
        const Vector2 at = getWorldPosition() + rotated(mPlugBasePosition, getLocalAngle()) * 0.8f;
        if (mBubbleTimer > kBubbleInterval)
        {
            // Subtracting the interval instead of zeroing keeps the surplus. The timer advances
            // only during pops and carries over between them, so short pops add up to the next
            // bubble.
            mBubbleTimer -= kBubbleInterval;
            _report(YSWITCH_PLUG_BUBBLE, at);
        }
        else
        {
            _report(YSWITCH_PLUG_WOBBLE, at);
        }
        mBubbleTimer += dt;
        mPlugTime -= dt;
    }
    else if (plug != nullptr)
    {
        // The last step of a pop rarely lands on a zero of the sine, so the resting pose is put
        // back here.
        plug->setLocalAngle(mPlugBaseAngle);
        plug->setLocalPosition(mPlugBasePosition);
    }
}

// Records the sprites' resting poses, which update and _placeToggle write back on every step; it
// has to run before the first update, or the sprites would be moved to the zero defaults.
void YSwitch::_initFinished()
{
    if (const Kestovar::Sprite* toggle = _mainSprite(mToggleSpriteIndex))
    {
        mToggleBasePosition = toggle->getLocalPosition();
    }
    Kestovar::Sprite* plug = _mainSprite(mPlugSpriteIndex);
    if (plug != nullptr)
    {
        mPlugBasePosition = plug->getLocalPosition();
        mPlugBaseAngle = plug->getLocalAngle();
    }
    if (!mSwitchPosition)
    {
        // Starts a left-hand switch at the end of its travel, so it does not turn on loading.
        mToggleAngle = kLeftAngle;
    }
    const float worldAngle = getWorldAngle();
    if (Kestovar::Sprite* window = _mainSprite(mWindowSpriteIndex))
    {
        // Taking off the switch's world angle keeps the window facing the light however the
        // junction is turned.
        window->setLocalAngle(mLightDirection - kQuarterTurn - worldAngle);
    }
    if (plug != nullptr)
    {
        // Only the sign of the wrapped angle counts: a negative one mirrors the plug in x to suit
        // the side the light comes from.
        float a = mLightDirection - kQuarterTurn - mPlugBaseAngle - worldAngle;
        a = Kestovar::VectorTools::wrapAngle(a);
        if (a < 0.0f)
        {
            const Vector2 scale = plug->getLocalScale();
            plug->setLocalScale(Vector2(-scale.x, scale.y));
        }
    }
    _placeToggle();
}

void YSwitch::_placeToggle()
{
    if (Kestovar::Sprite* toggle = _mainSprite(mToggleSpriteIndex))
    {
        toggle->setLocalPosition(mToggleBasePosition);
        // The art is offset by 120 degrees: the toggle is drawn at 120 for right and at 240 for
        // left.
        toggle->setLocalAngle(mToggleAngle + kLeftAngle);
    }
}

void YSwitch::_report(int reason, const Vector2& position)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    YSwitchCallbackParameters record;
    record.mYSwitch = this;
    record.mReason = reason;
    record.mPosition = position;
    record.mPlugTime = mPlugTime;
    record.mConverter = mConverter;
    const SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
    callback->invoke(&record);
}

Kestovar::Sprite* YSwitch::_mainSprite(int index) const
{
    // Gives null for the default index -1 and for one past the sprites, so callers must test the
    // result.
    return index >= 0 && size_t(index) < mSprites.size() ? mSprites[size_t(index)].mSprite : nullptr;
}

} // namespace Ondrel
