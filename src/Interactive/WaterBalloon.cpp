// The water balloon: what it stores and how that changes its size, mass and
// weight, hanging on a spout, taps, pops and pouring the contents out, and
// its overlay and spout mouth drawing.

#include "Interactive/WaterBalloon.h"

#include "Fluids/Fluids.h"
#include "Interactive/PropertyReader.h"
#include "Interactive/Spout.h"
#include "World/LevelLimits.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Logger.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Ondrel
{

using Kestovar::FloatRange;
using Kestovar::IntRange;
using Kestovar::PropertyList;
using Kestovar::Vector2;
using namespace OndrelConstants;

// Keeps a list of stored fluid particles and lets the fill between the minimum and maximum counts
// set the balloon's size, neck and point mass. Particles enter through addFluidParticles, which
// also handles lava, contamination and the lift of steam. The end comes in two steps: doPop, or
// contact with lava, reports the cause and sets mRemoveMe, after which fills and further pops are
// ignored; pop then pours the contents into the fluids. While mSpout is set, update pins one point
// of the body to the spout's mouth after the base class has moved it.
WaterBalloon::WaterBalloon(const Vector2& position, float angle, const Vector2& scale) : Floater(position, angle, scale)
{
    mType = IOT_WATER_BALLOON;
}

// Lets go of the spout without the detach report that _detachFromSpout would bring.
WaterBalloon::~WaterBalloon()
{
    _releaseSpoutHold();
}

void WaterBalloon::setProperties(const PropertyList& properties)
{
    Floater::setProperties(properties);
    // The weight steam takes off is measured from the gravity the balloon
    // has without steam: taken once, and again whenever a list sets it.
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    if (!mBaseGravityTaken || in.has("GravityScale"))
    {
        mBaseGravityScale = mGravityScale;
        mBaseGravityTaken = true;
    }

    in.read("ParticleDryness", mParticleDryness, FloatRange::between(0.0f, 1.0f));
    // Read here but applied last, because addFluidParticles needs the dryness and the maximum
    // count from this same list.
    std::string initial;
    const bool hasInitial = in.read("InitialParticles", initial);
    int count = 0;
    if (in.read("MinParticles", count, LEVEL_PARTICLE_COUNT_RANGE))
    {
        mMinParticles = unsigned(count);
    }
    if (in.read("MaxParticles", count, LEVEL_PARTICLE_COUNT_RANGE))
    {
        mMaxParticles = unsigned(count);
    }
    // A balloon of no size has no body to fill.
    in.read("MinScale", mMinScale, FloatRange::above(0.0f));
    in.read("MaxScale", mMaxScale, FloatRange::above(0.0f));
    in.read("AttachVertIndex", mAttachVertIndex, IntRange::atLeast(0));
    readSharedSettings(in);
    in.read("MudSpriteIndex", mMudSpriteIndex);

    // "InitialParticles": pairs of a fluid name and a count, stored with the
    // limits given above.
    if (hasInitial)
    {
        mStoredParticles.clear();
        std::istringstream words(initial);
        std::string fluid;
        std::string amount;
        // Stops at the end of the text or at a name without a count. A count that is not a number
        // comes out as 0 and, like a negative one, is passed over without a message.
        while (words >> fluid && words >> amount)
        {
            char* end = nullptr;
            const long n = std::strtol(amount.c_str(), &end, 10);
            if (n > MAX_LEVEL_PARTICLE_COUNT)
            {
                Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                         "%s (object \"%s\"): property \"InitialParticles\" names %s particles of "
                                         "\"%s\"; at most %d are read\n",
                                         mFileName.c_str(), getName(), amount.c_str(), fluid.c_str(),
                                         MAX_LEVEL_PARTICLE_COUNT);
            }
            else if (n > 0)
            {
                addFluidParticles(stringToFluidType(fluid), mParticleDryness, int(n));
            }
        }
        // addFluidParticles resizes only when it stores something; after the clear above, a list
        // that adds nothing still has to shrink the balloon.
        _updateScale();
    }
}

// The fill as a fraction: with a minimum of 20, a maximum of 120 and 70 held it is 50 / 100 = 0.5.
// At or below the minimum it is 0. With equal limits anything above them counts as full, and a
// maximum below the minimum gives 0. The counts are turned into floats first, as an unsigned
// difference would wrap round below the minimum.
float WaterBalloon::getCapacityInterpVal() const
{
    const float excess = float(mStoredParticles.size()) - float(mMinParticles);
    if (!(excess > 0.0f))
    {
        return 0.0f;
    }
    const float range = float(mMaxParticles) - float(mMinParticles);
    if (!(range > 0.0f))
    {
        return range == 0.0f ? 1.0f : 0.0f;
    }
    return std::min(excess / range, 1.0f);
}

void WaterBalloon::_updateScale()
{
    const float v = getCapacityInterpVal();
    // The order matters: the scale has to be set before the neck is measured, since measureNeck is
    // given the new one.
    setLocalScale(mMinScale + (mMaxScale - mMinScale) * v);
    _updateSpringDs();
    static const std::vector<Vector2> noOutline;
    measureNeck(mLocalShapes.empty() ? noOutline : mLocalShapes[0], getLocalScale(), v);
}

// Every point gets the whole value, so the body weighs mPointMass times the number of points. With
// limits of 1 and 3 a half-full balloon has points of mass 2.
void WaterBalloon::_updateMass()
{
    mPointMass = mMinMass + getCapacityInterpVal() * (mMaxMass - mMinMass);
    for (int i = 0; i < pointCount(); ++i)
    {
        point(i).mass = mPointMass;
    }
}

Kestovar::Sprite* WaterBalloon::_mouthSprite() const
{
    if (mMouthSpriteIndex < 0 || size_t(mMouthSpriteIndex) >= mSprites.size())
    {
        return nullptr;
    }
    return mSprites[size_t(mMouthSpriteIndex)].mSprite;
}

void WaterBalloon::_initFinished()
{
    Floater::_initFinished();
    // Size and mass come before the constraints and the layout of the points, which have to work
    // with the values the contents give.
    _updateScale();
    _updateMass();
    setLocalPosition(getLocalPosition());
    _applyConstraints();
    // The points were laid out at the scale the level placed the balloon
    // with (often 1): they start at rest on the outline of the size its
    // contents give it, rather than springing out to it and popping from
    // the stretch.
    const Vector2 position = getLocalPosition();
    const float angle = getLocalAngle();
    _updateGlobalShape(true);
    _updateGlobalShape(false);
    // Laid out from the level's pose, the points give it back only up to
    // rounding: the balloon keeps the pose it was given, so the level editor
    // saves it where the level placed it, load after load.
    setLocalPosition(position);
    setLocalAngle(angle);
    if (Kestovar::Sprite* mouth = _mouthSprite())
    {
        // The mouth's own scale is kept because update sets a new one from it on each step;
        // scaling the current value instead would build up from step to step.
        mMouthSpriteScale = mouth->getLocalScale();
        mMouthSpriteAngle = mouth->getLocalAngle();
    }
}

// For a fill the contents are only the particles just added; for lava and pops they are all that
// is stored.
void WaterBalloon::_report(int reason, const std::vector<WaterBalloonStoredParticle>& contents, int fluidType)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    WaterBalloonCallbackParameters parameters;
    parameters.mBalloon = this;
    parameters.mReason = reason;
    parameters.mContents = contents;
    parameters.mFluidType = fluidType;
    mStateChangeCallback->invoke(&parameters);
}

void WaterBalloon::addFluidParticles(int fluidType, float dryness, int count)
{
    // A popped balloon is about to be removed: it takes nothing more.
    if (mRemoveMe || count <= 0)
    {
        return;
    }
    const size_t held = mStoredParticles.size();
    // A maximum lowered below what is held leaves no room (rather than a
    // huge one).
    const size_t room = mMaxParticles > held ? mMaxParticles - held : 0;
    // Takes what fits and drops the rest: with a maximum of 100 and 95 held, 10 offered particles
    // become 5. A full balloon returns just below, before the lava case.
    const size_t k = std::min(size_t(count), room);
    if (k == 0)
    {
        return;
    }
    // Lava is never stored. The report goes out first, while the contents and the spout are still
    // as they were; then the balloon lets go and is marked for removal.
    if (fluidType == FT_LAVA)
    {
        _report(WBCR_LAVA, mStoredParticles);
        _detachFromSpout();
        mRemoveMe = true;
        return;
    }
    // Asked before the new particles go in, so it tells only what was there already.
    const bool heldContaminated = containsFluidType(FT_CONTAMINATED);
    const WaterBalloonStoredParticle record{fluidType, dryness};
    mStoredParticles.insert(mStoredParticles.end(), k, record);
    // Contaminated fluid spoils all the water and mud, and water added to a contaminated balloon
    // is spoilt too: 30 water and 1 contaminated become 31 contaminated. Steam and other fluids
    // stay as they are, and mud added to a contaminated balloon does not start the change.
    if (fluidType == FT_CONTAMINATED || (fluidType == FT_WATER && heldContaminated))
    {
        for (WaterBalloonStoredParticle& stored : mStoredParticles)
        {
            if (stored.mFluidType == FT_WATER || stored.mFluidType == FT_MUD)
            {
                stored.mFluidType = FT_CONTAMINATED;
                stored.mDryness = 0.0f;
            }
        }
    }
    _updateScale();
    // Copied from the last stored particle, which may just have been turned, so the report lists
    // what the balloon now holds while fluidType still names what came in.
    const std::vector<WaterBalloonStoredParticle> added(k, mStoredParticles.back());
    _report(mSpout != nullptr ? WBCR_FILLED_ON_SPOUT : WBCR_FILLED, added, fluidType);
    // A balloon that has become full drops off its spout, after the fill report that still counted
    // it as hanging.
    if (mStoredParticles.size() == mMaxParticles && mSpout != nullptr)
    {
        _detachFromSpout();
    }
    // Steam has its full effect at three quarters of the maximum. With a maximum of 100, 30 steam
    // give 30 / 75 = 0.4 and take 1.0 off the base gravity scale; from 75 on it is 2.5. The
    // divisor cannot be zero, since something was just stored.
    const float steam = float(numParticlesOfFluidType(FT_STEAM)) / (0.75f * float(mMaxParticles));
    if (steam > 0.0f)
    {
        mGravityScale = mBaseGravityScale - 2.5f * std::min(steam, 1.0f);
    }
}

bool WaterBalloon::containsFluidType(int fluidType) const
{
    return numParticlesOfFluidType(fluidType) > 0;
}

int WaterBalloon::numParticlesOfFluidType(int fluidType) const
{
    return int(std::count_if(mStoredParticles.begin(), mStoredParticles.end(),
                             [fluidType](const WaterBalloonStoredParticle& p) { return p.mFluidType == fluidType; }));
}

void WaterBalloon::update(float dt)
{
    Floater::update(dt);

    Vector2 anchor;
    if (mSpout != nullptr)
    {
        if (mAttachVertIndex < pointCount())
        {
            // Position and previous position are set alike and the velocity is cleared, so the
            // pinned point carries no motion of its own into the next step.
            Kestovar::Particle& attach = point(mAttachVertIndex);
            attach.position = mSpout->getWorldMouthPosition(0.4f);
            attach.previousPosition = attach.position;
            attach.velocity = Vector2::Zero;
        }
        anchor = mSpout->getWorldMouthPosition(0.0f);
    }
    else if (mAttachVertIndex < pointCount())
    {
        anchor = point(mAttachVertIndex).position;
    }
    else
    {
        anchor = getWorldPosition();
    }

    if (Kestovar::Sprite* mouth = _mouthSprite())
    {
        const Vector2 scale = getWorldScale();
        const float angle = getWorldAngle();
        const Vector2 offset = anchor - getWorldPosition();
        mouth->setLocalPosition(rotate(Vector2(offset.x / scale.x, offset.y / scale.y), -angle));
        const float f = mSpout != nullptr ? mMouthSpriteAttachScaleFactor : 1.0f;
        // Cancels the balloon's growth, so the mouth keeps the size it has on the smallest
        // balloon: with a minimum scale of 0.5 and a current one of 1.0 its local scale is halved.
        mouth->setLocalScale(Vector2(f * mMouthSpriteScale.x * (mMinScale.x / scale.x),
                                     f * mMouthSpriteScale.y * (mMinScale.y / scale.y)));
        if (mSpout != nullptr)
        {
            mouth->setLocalAngle(mouthAngleOnSpout(mSpout->getWorldAngle(), angle));
        }
    }

    // Comes after the pinning, so that the shape and the stretch test below use the attached point
    // where the spout holds it.
    _updateGlobalShape(false);

    if (!mRemoveMe && hasBody())
    {
        // One stretched point is not enough unless the threshold says so: the number of points
        // over the limit decides.
        if (countStretchedPoints(mRadius, mStretchPopThreshold) >= mStretchPopVertThreshold)
        {
            doPop(WBCR_STRETCHED);
        }
    }

    if (mTouchHeld)
    {
        mTouchTime += dt;
    }
}

void WaterBalloon::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // Set before any return, so the caller gets an answer in every case; only lava that ends the
    // balloon is consumed.
    consume = false;
    if (mRemoveMe)
    {
        return;
    }
    if (particle.mFluidType == FT_LAVA)
    {
        _report(WBCR_LAVA, mStoredParticles);
        mRemoveMe = true;
        consume = true;
        return;
    }
    Floater::_handleCollision(fluids, particle, shape);
}

void WaterBalloon::handleTouchDown(const Vector2&)
{
    startTouch();
}

// A touch shorter than half a second is a tap: it takes a hanging balloon off its spout and pops a
// loose one. After 0.8 seconds, letting go does neither.
void WaterBalloon::handleTouchUp(const Vector2&)
{
    if (mTouchTime < 0.5f)
    {
        if (mSpout != nullptr)
        {
            _detachFromSpout();
        }
        else
        {
            doPop(WBCR_TAPPED);
        }
    }
    mTouchHeld = false;
    mTouchTime = -1.0f;
}

// The extra touch margin goes once the balloon has been held for a third of a second. The resting
// value of -1 is below that limit, so an untouched balloon has the margin.
float WaterBalloon::getTouchRadiusSlop()
{
    return mTouchTime >= 0.33f ? 0.0f : INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS;
}

void WaterBalloon::doPop(int reason)
{
    // One pop per balloon: a second cause in the same step reports nothing.
    if (mRemoveMe)
    {
        return;
    }
    // The contents stay stored here; pop is what pours them out and empties the list.
    _report(reason, mStoredParticles);
    mRemoveMe = true;
}

void WaterBalloon::attachToSpout(Spout* spout)
{
    if (spout == nullptr)
    {
        _detachFromSpout();
        return;
    }
    // Moved to another spout, the balloon leaves the first without a detach
    // report.
    if (mSpout != spout)
    {
        _releaseSpoutHold();
    }
    _hangOnSpout(spout);
}

void WaterBalloon::pop(Fluids* fluids)
{
    const size_t n = mStoredParticles.size();
    // The smallest square grid with room for all: 10 particles give a side of 4. The particle with
    // k = 5 then goes to row 1, column 1.
    const int g = int(std::ceil(std::sqrt(float(n))));
    if (fluids != nullptr && g >= 1)
    {
        // Without valid bounds the cells have no size and all the particles start at the balloon's
        // position.
        const Vector2 extent = mBounds.mValid ? mBounds.mMax - mBounds.mMin : Vector2::Zero;
        const float cellWidth = 0.95f * extent.x / float(g);
        const float cellHeight = 0.95f * extent.y / float(g);
        const Vector2 start = getWorldPosition() - Vector2(cellWidth * float(g) * 0.5f, cellHeight * float(g) * 0.5f);
        for (size_t k = 0; k < n; ++k)
        {
            const WaterBalloonStoredParticle& stored = mStoredParticles[k];
            // The type is an index into FluidDescriptions below, so one outside the table has to
            // be skipped.
            if (stored.mFluidType < 0 || stored.mFluidType >= NUM_FLUID_TYPES)
            {
                continue;
            }
            const int row = int(k) / g;
            const int column = int(k) % g;
            const Vector2 at = start + Vector2(cellWidth * float(column), cellHeight * float(row));
            const FluidDescription& fluid = FluidDescriptions[stored.mFluidType];
            const int slot =
                fluids->addParticle(stored.mFluidType, fluid.mMass, at, at, fluid.mStartTemperature, stored.mDryness);
            if (slot < 0)
            {
                continue; // the pool is full: the particle is dropped
            }
            // Each new particle is listed for damping with a factor of 0.1 and 8 frames left, by
            // handle rather than by its bare slot number.
            DampedParticle damped;
            damped.mParticle = fluids->makeHandle(stored.mFluidType, slot);
            damped.mFactor = 0.1f;
            damped.mFramesLeft = 8;
            fluids->mDampedParticles.push_back(damped);
        }
    }
    // Done even when no fluids are given, in which case the contents are simply lost.
    mStoredParticles.clear();
    _detachFromSpout();
}

void WaterBalloon::drawBackground(Kestovar::SpriteBatch* batch, bool debug, float width)
{
    _draw(batch, debug, width);
    if (!mStoredParticles.empty())
    {
        const int contaminated = numParticlesOfFluidType(FT_CONTAMINATED);
        const int steam = numParticlesOfFluidType(FT_STEAM);
        const int mud = numParticlesOfFluidType(FT_MUD);
        const int other = int(mStoredParticles.size()) - contaminated - steam - mud;
        const int most = std::max({contaminated, steam, mud, other});
        // The most numerous kind picks the overlay, and a tie goes to the first in this order: 5
        // steam and 5 water show steam. Fluids outside the three kinds have no overlay.
        const int overlay = contaminated == most ? mContaminatedSpriteIndex
                            : steam == most      ? mSteamSpriteIndex
                            : mud == most        ? mMudSpriteIndex
                                                 : -1;
        if (overlay >= 0)
        {
            _drawSprite(batch, overlay, 10);
        }
    }
    // A hanging balloon leaves this out; draw then adds the stretched mouth instead, in its own
    // pass.
    if (mSpout == nullptr)
    {
        InteractiveObject::draw(batch, debug, width);
    }
}

void WaterBalloon::draw(Kestovar::SpriteBatch* batch, bool, float)
{
    if (mSpout != nullptr)
    {
        _drawAttachMouth(batch);
    }
}

void WaterBalloon::_drawAttachMouth(Kestovar::SpriteBatch* batch)
{
    Kestovar::Sprite* mouth = _mouthSprite();
    // The neck runs from the balloon's position to the attached point and takes its picture from
    // the mouth's current animation, so all of these must exist.
    if (mouth == nullptr || mSpout == nullptr || !mouth->getCurrentAnimation() || mAttachVertIndex >= pointCount())
    {
        return;
    }
    static constexpr float frameRows[3] = {0.75f, 0.2f, 0.0f};
    _drawNeck(batch, *mouth->getCurrentAnimation(), getWorldPosition(), point(mAttachVertIndex).position, frameRows);
}

} // namespace Ondrel
