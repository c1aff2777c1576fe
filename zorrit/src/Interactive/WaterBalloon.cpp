// The water balloon: content, size and mass by fill level, the lift, the
// neck pinned on a spout's mouth, the stretch test, the rope, touches, the
// pops and the release of the content on a square lattice.

#include "Interactive/WaterBalloon.h"

#include "Drawing/SeaweedStrand.h"
#include "Fluids/Fluids.h"
#include "Interactive/Spout.h"

#include "GameKit/PropertyReader.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/Logger.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Zorrit
{

using Kestovar::Particle;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

// c clamped to [0, 1], where anything not above 0 (NaN included) is 0.
float unitClamp(float c)
{
    return c > 0.0f ? std::min(c, 1.0f) : 0.0f;
}

} // namespace

// The last clause is a range test on the enumerators' order: a reason added between WBCR_EXPLOSION
// and WBCR_COLD_RAY counts as a pop without a change here, and reordering them changes the answer.
bool isPoppingReason(int reason)
{
    return reason == WBCR_TAP || reason == WBCR_STRETCH || reason == WBCR_OTHER ||
           (reason >= WBCR_EXPLOSION && reason <= WBCR_COLD_RAY);
}

WaterBalloon::WaterBalloon(const Vector2& position, float angle, const Vector2& scale) : Floater(position, angle, scale)
{
    mType = IOT_WATER_BALLOON;
    mMouthAnimationPlays = true;
}

WaterBalloon::~WaterBalloon()
{
    // The spout must not hand particles to a balloon that is gone.
    _releaseSpoutHold();
}

void WaterBalloon::setProperties(const PropertyList& properties)
{
    Floater::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);

    std::string initial;
    if (in.read("InitialParticles", initial))
    {
        // A list in the properties replaces the content held so far; without one the content
        // stays.
        mStoredParticles.clear();
        std::vector<std::string> words;
        size_t start = 0;
        // Splitting at single blanks keeps empty words: a trailing blank adds one last empty word,
        // which the pair loop ignores, but a double blank in the middle shifts the type and count
        // pairs after it.
        while (start <= initial.size())
        {
            const size_t blank = initial.find(' ', start);
            const size_t end = blank == std::string::npos ? initial.size() : blank;
            words.push_back(initial.substr(start, end - start));
            if (blank == std::string::npos)
            {
                break;
            }
            start = blank + 1;
        }
        // Words go in pairs of type and count, so "a 5 b 3" makes two calls; a last word without a
        // partner is dropped.
        for (size_t i = 0; i + 1 < words.size(); i += 2)
        {
            int count = 0;
            // %i also reads prefixed numbers: "0x10" is 16 and "010" is 8. A word that is no
            // number counts as 0 and its pair is skipped.
            if (std::sscanf(words[i + 1].c_str(), "%i", &count) != 1)
            {
                count = 0;
            }
            if (count > 0)
            {
                addFluidParticles(ZC::stringToFluidType(words[i]), unsigned(count));
            }
        }
    }

    int number = 0;
    if (in.read("MinParticles", number, Kestovar::IntRange::atLeast(0)))
    {
        mMinParticles = unsigned(number);
    }
    if (in.read("MaxParticles", number, Kestovar::IntRange::atLeast(0)))
    {
        mMaxParticles = unsigned(number);
    }
    in.read("MinScale", mMinScale);
    in.read("MaxScale", mMaxScale);
    in.read("AttachVertIndex", mAttachVertIndex);
    readSharedSettings(in);
    in.readFlagOne("FingerPoppable", mFingerPoppable);

    int hasString = 0;
    if (in.read("HasString", hasString) && hasString == 1)
    {
        _makeString(properties);
    }
    // Once the points exist, new indices must be checked at once, since update uses
    // mAttachVertIndex without a test of its own. Before that the check is left to _initFinished.
    if (mPointMasses)
    {
        _checkIndices();
    }
}

// Replaces unusable indices with ones the other methods can handle: point 0 for the neck, -1 for
// the mouth. With no shape loaded the point count is 0, so whatever neck index was given is
// reported and becomes 0.
void WaterBalloon::_checkIndices()
{
    const int points = mShapes.empty() ? 0 : int(mShapes[0].size());
    if (mAttachVertIndex < 0 || mAttachVertIndex >= points)
    {
        Kestovar::Logger::printf(LOG_CHANNEL, Kestovar::Logger::Error,
                                 "%s: AttachVertIndex %d is not one of the %d body points; point 0 is the neck\n",
                                 mFileName.c_str(), mAttachVertIndex, points);
        mAttachVertIndex = 0;
    }
    // -1 is the accepted way to say "no mouth", so it passes without a log entry.
    if (mMouthSpriteIndex != -1 && (mMouthSpriteIndex < 0 || size_t(mMouthSpriteIndex) >= mForegroundSprites.size()))
    {
        Kestovar::Logger::printf(LOG_CHANNEL, Kestovar::Logger::Error,
                                 "%s: MouthSpriteIndex %d is not one of the %zu sprites; the balloon has no mouth\n",
                                 mFileName.c_str(), mMouthSpriteIndex, mForegroundSprites.size());
        mMouthSpriteIndex = -1;
    }
}

void WaterBalloon::_makeString(const PropertyList& properties)
{
    GameKit::PropertyReader in(properties, mFileName);
    float width = 0.25f;
    float length = 14.0f;
    int segments = 15;
    float mass = 3.0f;
    std::string texture = "/Zorrit/Textures/white.png";
    in.read("StringWidth", width);
    in.read("StringLength", length);
    // At least one segment, because the length is divided by this number below.
    in.read("StringSegments", segments, Kestovar::IntRange::atLeast(1));
    in.read("StringParticleMass", mass);
    in.read("StringTexture", texture);
    Kestovar::Sprite* mouth = _mouthSprite();
    const Vector2 root = mouth != nullptr ? mouth->getWorldPosition() : getWorldPosition();
    // A second rope replaces the first.
    mString = std::make_unique<SeaweedStrand>();
    mString->init(width, length, segments, root, mass, 0.0f, Vector2(0.0f, -1.0f));
    if (Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager())
    {
        mString->setTexture(textures->getTexture(texture, Kestovar::SharedPtr<Kestovar::Callback>(),
                                                 Kestovar::FileManager::PLATFORM_TAGGED, false));
    }
    mString->mGravity = ZC::GRAVITY_MAG * -0.2f * Kestovar::ScreenCoord::sResConvert.y;
    mString->mSwayForce = 10.0f;
    mString->mDamping = 0.992f;
    // The unshrunk segment length, 14 / 15 or about 0.93 with the defaults. update shortens the
    // rope from this value each time, so the shrinking does not compound.
    mStringSegmentLength = length / float(segments);
}

void WaterBalloon::_initFinished()
{
    Floater::_initFinished();
    // The vertical pull comes from the force that update adds to each point.
    mGravityScale = 0.0f;
    _checkIndices();
    // Scale and mass both follow from the fill level, and the shape update further down needs the
    // final scale, so these come first.
    _updateScale();
    _updateMass();
    setLocalPosition(getLocalPosition());
    _applyConstraints();
    // The points were made at the file's size: they start on the body at
    // its new size, or the first stretch test would find every one of them
    // far from its place and pop the new balloon.
    _updateGlobalShape(true);
    if (Kestovar::Sprite* mouth = _mouthSprite())
    {
        // The mouth's own scale is kept because update overwrites the sprite's scale and works it
        // out afresh from this one.
        mMouthSpriteScale = mouth->getLocalScale();
        mMouthSpriteAngle = mouth->getLocalAngle();
    }
}

Kestovar::Sprite* WaterBalloon::_mouthSprite() const
{
    if (mMouthSpriteIndex < 0 || size_t(mMouthSpriteIndex) >= mForegroundSprites.size())
    {
        return nullptr;
    }
    return mForegroundSprites[size_t(mMouthSpriteIndex)].mSprite;
}

// The share of the way from mMinParticles to mMaxParticles: with 10 and 50, 30 stored particles
// give 20 / 40 = 0.5. The counts become floats before the subtraction, as unsigned values would
// wrap below the minimum. If both limits are equal the division by zero still ends in range: 1
// above the limit, otherwise 0.
float WaterBalloon::fillLevel() const
{
    const float f =
        (float(mStoredParticles.size()) - float(mMinParticles)) / (float(mMaxParticles) - float(mMinParticles));
    return unitClamp(f);
}

// Scale from the fill level, times the shrink of goScaleDown. With scales 1 and 2 and a half-full
// balloon the first part is 1.5; halfway through a shrink to 0.2 the second is 1 - 0.8 * 0.5 =
// 0.6, giving 0.9. The springs and the neck are measured after the new scale is set, as they
// depend on it.
void WaterBalloon::_updateScale()
{
    float s = 1.0f;
    if (mScalingDown)
    {
        const float c = mScaleDownDuration > 0.0f ? unitClamp(mScaleDownTime / mScaleDownDuration) : 1.0f;
        s = 1.0f + (mScaleDownFactor - 1.0f) * c;
    }
    const float f = fillLevel();
    setLocalScale((mMinScale + (mMaxScale - mMinScale) * f) * s);
    _updateSpringDs();
    // A named empty outline lets the choice below yield a reference, so the real outline is not
    // copied.
    static const std::vector<Vector2> noOutline;
    measureNeck(mShapes.empty() ? noOutline : mShapes[0], getLocalScale(), f);
}

void WaterBalloon::_updateMass()
{
    // Each point gets the whole value, not a share of it, so the sum over the body grows with the
    // number of points.
    const float m = mMinMass + fillLevel() * (mMaxMass - mMinMass);
    mPointMass = m;
    for (int i = 0; i < pointCount(); ++i)
    {
        point(i).mass = m;
    }
}

// Adds as many particles as still fit: with a maximum of 40 and 35 stored, a count of 10 adds 5
// and drops the rest. The signed arithmetic lets an overfull balloon show negative room and leave
// early.
void WaterBalloon::addFluidParticles(int type, unsigned count)
{
    const long room = long(mMaxParticles) - long(mStoredParticles.size());
    const long n = std::min(room, long(count));
    if (n <= 0)
    {
        return;
    }
    const std::vector<int> added(size_t(n), type);
    mStoredParticles.insert(mStoredParticles.end(), added.begin(), added.end());
    _updateScale();
    // Only the particles really added are reported, and before the detaching below, so the portion
    // that fills the balloon still counts as filled on the spout.
    _report(mSpout != nullptr ? WBCR_FILLED_ON_SPOUT : WBCR_FILLED_FREE, added);
    if (mStoredParticles.size() == mMaxParticles && mSpout != nullptr)
    {
        _detachFromSpout();
    }
}

int WaterBalloon::numParticlesOfFluidType(int type) const
{
    return int(std::count(mStoredParticles.begin(), mStoredParticles.end(), type));
}

bool WaterBalloon::containsFluidType(int type) const
{
    return numParticlesOfFluidType(type) > 0;
}

// One step, in an order that matters: the base update, the lift, the neck pin, then the mouth that
// follows the neck, the shape, the stretch test, and last the rope, which hangs on the mouth just
// placed.
void WaterBalloon::update(float dt)
{
    Floater::update(dt);
    if (!hasBody())
    {
        return;
    }
    const int count = pointCount();
    if (dt > 0.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            Particle& p = point(i);
            // Over one step of dt this force changes the speed by 0.01 * (8 - mVelocity.y),
            // closing one hundredth of the gap to 8: from rest, 0.08. Mass and dt cancel out, so
            // the pull is per step, not per second. The division is why a dt of 0 is kept out.
            p.force.y += 0.01f * p.mass * (8.0f - mVelocity.y) / dt;
        }
    }

    Vector2 anchor;
    Particle& neck = point(mAttachVertIndex);
    if (mSpout != nullptr)
    {
        // The previous position and the velocity are set with the position, so that the jump to
        // the pin is not taken for motion. The neck sits NECK_BEYOND_MOUTH past the mouth, while
        // the sprite is anchored at the mouth itself.
        const Vector2 pin = mSpout->getWorldMouthPosition(NECK_BEYOND_MOUTH);
        neck.position = pin;
        neck.previousPosition = pin;
        neck.velocity = Vector2::Zero;
        anchor = mSpout->getWorldMouthPosition(0.0f);
    }
    else
    {
        anchor = neck.position;
    }

    if (Kestovar::Sprite* mouth = _mouthSprite())
    {
        const Vector2 scale = getWorldScale();
        const Vector2 offset = anchor - getWorldPosition();
        // The sprite's place is set in the balloon's own space, so the world offset is divided by
        // the scale and turned back by the angle. An axis scaled to 0 gives 0 instead of a
        // division by zero.
        const Vector2 local(scale.x != 0.0f ? offset.x / scale.x : 0.0f, scale.y != 0.0f ? offset.y / scale.y : 0.0f);
        mouth->setLocalPosition(Kestovar::Node::rotate(local, -getWorldAngle()));
        // Dividing by the balloon's scale cancels its growth, so the mouth keeps the size it has
        // at mMinScale: at twice that scale its local scale is halved. During a scale-down this is
        // skipped and the mouth shrinks with the balloon.
        if (!mScalingDown)
        {
            const float k = mSpout != nullptr ? mMouthSpriteAttachScaleFactor : 1.0f;
            mouth->setLocalScale(Vector2(scale.x != 0.0f ? mMouthSpriteScale.x * k * mMinScale.x / scale.x : 0.0f,
                                         scale.y != 0.0f ? mMouthSpriteScale.y * k * mMinScale.y / scale.y : 0.0f));
        }
        if (mSpout != nullptr)
        {
            mouth->setLocalAngle(mouthAngleOnSpout(mSpout->getWorldAngle(), getWorldAngle()));
        }
    }

    _updateGlobalShape(false);

    if (!mMarkedForRemoval && mRadius > 0.0f)
    {
        // Enough points must be stretched at the same time; a single one pops the balloon only if
        // mStretchPopVertThreshold is 1 or less.
        if (countStretchedPoints(mRadius, mStretchPopThreshold) >= mStretchPopVertThreshold)
        {
            doPop(WBCR_STRETCH);
        }
    }

    if (mString)
    {
        // Rope particles inside the body are pulled to the nearest point of its outline by a
        // spring force: 0.5 deep gives 30. It is added before the rope's update so that it acts in
        // this step.
        for (int i = 0; i < int(mString->mParticles.mLiveCount); ++i)
        {
            Particle& r = mString->mParticles.mParticles[size_t(i)];
            int shape = -1;
            if (contains(r.position, shape))
            {
                Vector2 closest;
                Vector2 normal;
                getClosestPoint(r.position, closest, normal);
                r.force += (closest - r.position) * 60.0f;
            }
        }
        mString->update(dt);
        Kestovar::Sprite* mouth = _mouthSprite();
        // Pinned after the rope has moved, so its end finishes the step on the mouth, or on the
        // neck anchor when there is no mouth.
        mString->setBottomPosition(mouth != nullptr ? mouth->getWorldPosition() : anchor);
    }

    // The time may overshoot the duration in the last step; the clamps hold the progress at 1, so
    // the final size is met exactly. The condition also implies a duration above 0, which the
    // division below relies on. The rope shrinks to 5% of its segment length.
    if (mScalingDown && mScaleDownTime < mScaleDownDuration)
    {
        mScaleDownTime += dt;
        if (mString)
        {
            const float c = unitClamp(mScaleDownTime / mScaleDownDuration);
            mString->mSegmentLength = mStringSegmentLength * (1.0f - 0.95f * c);
        }
        _updateScale();
    }
    if (mTouchHeld)
    {
        mTouchTime += dt;
    }
}

void WaterBalloon::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // Cleared before the mark is tested, so the caller reads false for a popped balloon too.
    consume = false;
    if (!mMarkedForRemoval)
    {
        _handleCollision(fluids, particle, shape);
    }
}

void WaterBalloon::handleTouchDown(const Vector2&)
{
    startTouch();
}

// A short touch frees a balloon from its spout and does not pop it; popping takes another tap on
// the free balloon, and mFingerPoppable.
void WaterBalloon::handleTouchUp(const Vector2&)
{
    // An up without its down is no tap.
    if (mTouchHeld && mTouchTime < TAP_TIME)
    {
        if (mSpout != nullptr)
        {
            _detachFromSpout();
        }
        else if (mFingerPoppable)
        {
            doPop(WBCR_TAP);
        }
    }
    mTouchHeld = false;
    mTouchTime = -1.0f;
}

// Once a touch has lasted HOLD_TIME the extra radius around the balloon falls to zero; before
// that, and without a touch, the usual slop applies.
float WaterBalloon::getTouchRadiusSlop()
{
    return mTouchHeld && mTouchTime >= HOLD_TIME ? 0.0f : ZC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS;
}

void WaterBalloon::notifyObjectDestroyed(InteractiveObject* object)
{
    if (object != nullptr && object == mSpout)
    {
        // Only the pointer is dropped: the spout is going away, so nothing is called on it.
        mSpout = nullptr;
    }
}

// Keeps the pairing one to one: this balloon leaves its old spout before the new spout's balloon
// is sent off, and only then are the two joined. Null means detach, and the spout already held
// changes nothing.
void WaterBalloon::attachToSpout(Spout* spout)
{
    if (spout == nullptr)
    {
        _detachFromSpout();
        return;
    }
    if (mSpout == spout)
    {
        return;
    }
    _detachFromSpout();
    // A spout holds one balloon: the one it held lets go.
    if (spout->mBalloon != nullptr)
    {
        spout->mBalloon->_detachFromSpout();
    }
    _hangOnSpout(spout);
}

void WaterBalloon::_report(int reason, const std::vector<int>& fluids)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    // The record lives on the stack, so a callback must copy what it wants to keep beyond the
    // call.
    WaterBalloonCallbackParameters record;
    record.mBalloon = this;
    record.mReason = reason;
    record.mFluids = fluids;
    mStateChangeCallback->invoke(&record);
}

// Marks the balloon and reports the reason with its content, but releases nothing: the particles
// stay stored until pop or convertToWater.
void WaterBalloon::doPop(int reason)
{
    // A balloon pops once: later contacts of the same step find it gone.
    if (mMarkedForRemoval)
    {
        return;
    }
    // Set before the report, so a callback that calls doPop again returns at the test above.
    mMarkedForRemoval = true;
    _report(reason, mStoredParticles);
}

void WaterBalloon::hitByTemperatureRay(int type)
{
    if (type == RAY_HOT)
    {
        doPop(WBCR_HOT_RAY);
    }
    else if (type == RAY_COLD)
    {
        doPop(WBCR_COLD_RAY);
    }
}

// Place of particle k of n on a square lattice spread over 95% of the bounding box. For n = 10 the
// side is 4; k = 6 is column 2, row 1, which is 0 steps in x and -1 in y from the centre, and a
// box 40 wide has steps of 9.5. An n of 0 returns the centre before the division by the side, and
// an invalid box puts all points there.
Vector2 WaterBalloon::latticePoint(size_t k, size_t n, const Vector2& centre) const
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    if (side <= 0)
    {
        return centre;
    }
    const Vector2 extent = mAABB.mValid ? mAABB.mMax - mAABB.mMin : Vector2::Zero;
    const float sx = extent.x * 0.95f / float(side);
    const float sy = extent.y * 0.95f / float(side);
    const float half = float(side) / 2.0f;
    const int column = int(k) % side;
    const int row = int(k) / side;
    return Vector2(centre.x + (float(column) - half) * sx, centre.y + (float(row) - half) * sy);
}

// Turns the stored content into fluid particles, then empties the balloon and lets go of the
// spout. The result describes the last particle tried, with index -1 if the fluids had no slot for
// it.
ParticleDescription WaterBalloon::_release(Fluids* fluids, const Vector2& centre, bool asWater)
{
    ParticleDescription last{0, 0};
    const size_t n = mStoredParticles.size();
    if (fluids != nullptr)
    {
        for (size_t k = 0; k < n; ++k)
        {
            const int type = asWater ? int(ZC::FT_WATER) : mStoredParticles[k];
            // The type indexes FluidDescriptions, so one outside the table is skipped. Its lattice
            // place stays empty, as k and n count it all the same.
            if (type < 0 || type >= ZC::NUM_FLUID_TYPES)
            {
                continue;
            }
            const Vector2 at = latticePoint(k, n, centre);
            const int slot = fluids->addParticle(type, ZC::FluidDescriptions[type].mass, at, at, 0.0f);
            if (slot < 0)
            {
                // The fluids are full: this particle is lost.
                last.mFluidType = type;
                last.mParticleIndex = -1;
                continue;
            }
            GameKit::DampedParticle damped;
            damped.mParticle = fluids->makeHandle(type, slot);
            damped.mFactor = 0.1f;
            damped.mFramesLeft = 8;
            fluids->mDampedParticles.push_back(damped);
            last = damped.mParticle;
        }
    }
    // Emptied even when fluids is null or full, so a second release adds nothing.
    mStoredParticles.clear();
    _detachFromSpout();
    return last;
}

void WaterBalloon::pop(Fluids* fluids)
{
    _release(fluids, getWorldPosition(), false);
}

ParticleDescription WaterBalloon::convertToWater(Fluids* fluids)
{
    return _release(fluids, getWorldPosition() + Vector2(0.0f, 5.0f), true);
}

// Only starts the shrink; update advances it. The first call wins: while it is under way, later
// durations and factors are ignored.
void WaterBalloon::goScaleDown(float duration, float factor)
{
    if (mScalingDown)
    {
        return;
    }
    mScalingDown = true;
    mScaleDownTime = 0.0f;
    mScaleDownDuration = duration;
    mScaleDownFactor = factor;
}

void WaterBalloon::drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    _draw(batch, layer, debug, width);
    if (layer == 0 && mSpout == nullptr)
    {
        const int steam = numParticlesOfFluidType(ZC::FT_STEAM);
        // True when steam is at least half of the content: 5 of 10 is enough, 4 is not. An empty
        // balloon passes too, as 0 >= 0.
        if (steam >= int(mStoredParticles.size()) - steam)
        {
            InteractiveObject::draw(batch, 0, debug, width);
        }
    }
}

void WaterBalloon::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool, float)
{
    if (mSpout != nullptr)
    {
        _drawAttachMouth(batch, layer);
    }
    // The rope is tied to layer 0, so calls for other layers do not draw it again.
    if (layer == 0 && mString)
    {
        mString->draw(batch);
    }
}

void WaterBalloon::_drawAttachMouth(Kestovar::SpriteBatch* batch, DrawLayer)
{
    Kestovar::Sprite* mouth = _mouthSprite();
    // Without a mouth animation there is no neck to draw.
    if (batch == nullptr || mSpout == nullptr || mouth == nullptr || !mouth->getCurrentAnimation() || !hasBody())
    {
        return;
    }
    static constexpr float frameRows[3] = {1.0f, 0.55f, 0.3f};
    _drawNeck(batch, *mouth->getCurrentAnimation(), getWorldPosition(), point(mAttachVertIndex).position, frameRows);
}

} // namespace Zorrit
