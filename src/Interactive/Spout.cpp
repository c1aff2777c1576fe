// The spout's set-up, its properties and touches, particle contact and the
// routing of particles from inlets to their linked spouts.

#include "Interactive/Spout.h"
#include "Interactive/PropertyReader.h"

#include "Fluids/Fluids.h"
#include "World/GameState.h"
#include "World/LevelLimits.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::SoundManager;
using Kestovar::Vector2;

// Turns level text into spout settings and moves particles from first contact into a queue. When a
// particle touches an active inlet, particleHasCollided passes it to _addParticleToRandomSpout,
// which draws a link by weight and calls addParticles on that spout. With mQueueThreshold at -1
// the particle joins mQueue at once. Otherwise a live particle is parked in mPendingParticles
// until pickFinalParticles, which has to run after the contacts of the step, draws from the
// offers. The emission step then pours from the same mQueue, and mActive, which touches and timers
// switch, decides whether a spout accepts anything.
YSwitchPort strToYSwitchPort(const std::string& text)
{
    const std::string lower = Kestovar::StringHelper::toLower(text);
    if (lower == "left")
    {
        return YSWITCH_LEFT;
    }
    if (lower == "right")
    {
        return YSWITCH_RIGHT;
    }
    // Unrecognised text, an empty string included, falls back to the top port without any report.
    return YSWITCH_TOP;
}

// The names match those strToYSwitchPort accepts, so left, right and top survive a round trip
// through text.
std::string ySwitchPortToStr(YSwitchPort port)
{
    switch (port)
    {
        case YSWITCH_LEFT: return "left";
        case YSWITCH_RIGHT: return "right";
        default: return "top";
    }
}

Spout::Spout(const Vector2& position, float angle, const Vector2& scale, Fluids* fluids, SpoutType type)
    : InteractiveObject(position, angle, scale, true, false), mSpoutType(type), mFluids(fluids)
{
    mType = IOT_SPOUT;
}

Spout::~Spout() = default;

// No text yields SPOUT_YSWITCH, so that type can come from the constructor but not from the
// "SpoutType" property.
SpoutType Spout::strToSpoutType(const std::string& text)
{
    const std::string lower = Kestovar::StringHelper::toLower(text);
    if (lower == "openspout")
    {
        return SPOUT_OPEN;
    }
    if (lower == "touchspout")
    {
        return SPOUT_TOUCH;
    }
    if (lower == "drain")
    {
        return SPOUT_DRAIN;
    }
    return SPOUT_INLET;
}

// The order of the reads matters: the type sets the starting activity, and the dryness must be
// known before "FluidType" fills the queue.
void Spout::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (spout \"" + getName() + "\")");
    std::string text;
    if (in.read("SpoutType", text))
    {
        mSpoutType = strToSpoutType(text);
        // A touch spout takes touches and starts shut until handleTouchDown; the other types start
        // open and take none.
        mInteractive = mSpoutType == SPOUT_TOUCH;
        mActive = mSpoutType != SPOUT_TOUCH;
    }
    in.readDegrees("ExpulsionAngle", mExpulsionAngle);
    in.readDegrees("ExpulsionAngleVariation", mExpulsionAngleVariation);
    in.read("ParticleSpeed", mParticleSpeed, PARTICLE_SPEED_RANGE);
    in.read("OffsetToMouth", mMouthOffset);
    in.read("OffsetToBlock", mBlockOffset);
    in.read("SprinklerWidth", mSprinklerWidth);
    in.read("SprinklerSteps", mSprinklerSteps, Kestovar::IntRange::between(1, 10000));
    in.readFlag("LegacySprinkler", mLegacySprinkler);
    in.read("OffsetVariation", mOffsetVariation);
    int noCutHole = 0;
    if (in.read("NoCutHole", noCutHole))
    {
        // The property is phrased negatively: 0 gives mCutHole true and 1 gives false.
        mCutHole = noCutHole == 0;
    }
    // Read before the fluid because the entries queued below copy it. The default of -1 is raised
    // to 0 in those entries.
    in.read("ParticleDryness", mParticleDryness);
    if (in.read("FluidType", text))
    {
        const int fluid = stringToFluidType(text);
        // Without "NumberParticles" the count stays -1, which means an endless source.
        int count = -1;
        in.read("NumberParticles", count, Kestovar::IntRange::between(-1, MAX_LEVEL_PARTICLE_COUNT));
        if (count == -1)
        {
            setInfiniteParticles(fluid, true);
        }
        else
        {
            // Queued directly: even a touch spout, which refuses offers while
            // nobody holds it, starts with its own particles.
            setInfiniteParticles(fluid, false);
            QueuedParticle entry;
            entry.mFluidType = fluid;
            entry.mDryness = std::max(0.0f, mParticleDryness);
            // The queue was cleared just above, so applying properties twice replaces the
            // particles instead of adding to them: a count of 40 leaves 40 entries and 0 leaves
            // none.
            mQueue.insert(mQueue.end(), size_t(count), entry);
        }
        if (fluid == FT_STEAM || fluid == FT_WATER)
        {
            mWaterRemaining = count;
        }
    }
    // -1 means no limit, which lets addParticles queue a particle at once instead of deferring it.
    in.read("ParticleQueueThreshold", mQueueThreshold, Kestovar::IntRange::atLeast(-1));
    in.read("ParticlesPerSecond", mParticlesPerSecond, LEVEL_PARTICLE_COUNT_RANGE);
    int goal = 0;
    if (in.read("Goal", goal))
    {
        mIsGoal = goal != 0;
        // The size test has to come before the access below, since a goal spout may have fewer
        // than two sprites.
        if (in.read("GoalPreset", mGoalPreset) && mGoalPreset == "Vexley" && mSprites.size() > 1)
        {
            mSprites[1].mSprite->setVisible(false);
        }
    }
    in.readFlagOne("Blockable", mBlockable);
    in.read("ValveIndex", mValveIndex);
    in.readFlagOne("IsMysterious", mIsMysterious);
}

void Spout::_initFinished()
{
    // The first timer sets the starting state. A touch spout is left out because its mActive tells
    // whether it is being held.
    if (!mTimers.empty() && mSpoutType != SPOUT_TOUCH)
    {
        mActive = mTimers.front().mOn;
    }
}

// An endless source is a single entry that _emit pours from without removing it. Both settings
// empty the queue first; with endless false it stays empty and fluidType goes unused.
void Spout::setInfiniteParticles(int fluidType, bool endless)
{
    mQueue.clear();
    mInfiniteParticles = endless;
    if (endless)
    {
        QueuedParticle entry;
        entry.mFluidType = fluidType;
        entry.mDryness = std::max(0.0f, mParticleDryness);
        mQueue.push_back(entry);
    }
}

// The probabilities are weights and need not add up to 1. A null target may be linked, as the
// routing treats it as one that refuses.
void Spout::addConnectedSpout(Spout* target, float probability, int port)
{
    SpoutConnection connection;
    connection.mSpout = target;
    connection.mProbability = probability;
    connection.mPort = port;
    mConnectedSpouts.push_back(connection);
    // This also drops whatever the touch spout had queued, so from here on it pours what its
    // inlets send.
    if (target != nullptr && target->mSpoutType == SPOUT_TOUCH)
    {
        target->setInfiniteParticles(FT_WATER, false);
    }
}

// Scales the offset, rotates it by the world angle and adds the position, then goes extra units
// further in the same direction. With scale 1 and angle 0, offset (0, 2) and extra 3 give the
// position plus (0, 5); turned by a quarter turn they give the position plus (-5, 0).
Vector2 Spout::_worldPoint(const Vector2& offset, float extra) const
{
    const Vector2 scale = getWorldScale();
    const float angle = getWorldAngle();
    const Vector2 scaled(offset.x * scale.x, offset.y * scale.y);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vector2 v(scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c);
    const float length = v.length();
    // An offset of almost no length has no direction to normalise, and dividing by it would blow
    // up; extra then has practically no effect.
    const Vector2 unit = length > 1e-8f ? v * (1.0f / length) : v;
    return getWorldPosition() + v + unit * extra;
}

Vector2 Spout::getWorldMouthPosition(float extra) const
{
    return _worldPoint(mMouthOffset, extra);
}

Vector2 Spout::getWorldBlockPosition(float extra) const
{
    // The block offset is measured from the mouth, not from the centre of the spout, so moving the
    // mouth moves the tested point too.
    return _worldPoint(mMouthOffset + mBlockOffset, extra);
}

// --- Touches -------------------------------------------------------------------

void Spout::handleTouchDown(const Vector2&)
{
    if (mSpoutType != SPOUT_YSWITCH)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(90, 1.0f, 1.0f);
    }
    // While held, the spout both pours and accepts offers, as update and addParticles test this
    // flag.
    mActive = true;
}

void Spout::handleTouchUp(const Vector2&)
{
    if (mSpoutType != SPOUT_YSWITCH)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(91, 1.0f, 1.0f);
    }
    // After release addParticles refuses new particles, yet a finite touch spout goes on pouring
    // what is already queued, because update lets it through without mActive.
    mActive = false;
}

// --- Records --------------------------------------------------------------------

void Spout::_sendRecord(int reason, const Vector2& position, int fluidType, bool wasPlaying)
{
    if (mSpoutType == SPOUT_YSWITCH || !mStateChangeCallback)
    {
        return;
    }
    SpoutCallbackParameters record;
    record.mSpout = this;
    record.mReason = reason;
    record.mPosition = position;
    record.mFluidType = fluidType;
    record.mMute = mMute;
    record.mConverter = mConverter;
    record.mHasVacuum = mVacuumShape >= 0;
    record.mWasPlaying = wasPlaying;
    // The local copy keeps the callback alive if the receiver replaces mStateChangeCallback during
    // the call.
    const SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
    callback->invoke(&record);
}

void Spout::_converterOutput(int& fluidType, float& dryness) const
{
    fluidType = FT_WATER;
    dryness = 0.0f;
    if (mConverter != nullptr)
    {
        mConverter->getCurrentConversion(fluidType, dryness);
    }
}

float Spout::_currentDryness(Fluids* fluids, const ParticleDescription& particle)
{
    // Must come before the lookup: once the particle is gone, its index may be out of use or
    // belong to another one.
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return 0.0f;
    }
    return fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)].mixAmount;
}

// --- Particle contact and routing --------------------------------------------------

void Spout::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    // Tested ahead of mActive, so a mysterious spout swallows water even while it is switched off.
    if (mIsMysterious && particle.mFluidType == FT_WATER)
    {
        // The music stops and the sound plays for the first particle alone. The count being at
        // least 1 is also what starts the reveal clock in update.
        if (mMysteryCount == 0)
        {
            SoundManager* sounds = SoundManager::getInstancePtr();
            sounds->stopMusic();
            sounds->playSoundSpecific(290, 1, 1.0f);
        }
        mMysteryCount += 1;
        consume = true;
        return;
    }
    if (mActive && shape != mVacuumShape)
    {
        if (mSpoutType == SPOUT_INLET && !mBlocked)
        {
            // A deferred particle is not consumed here: it stays in the fluid until
            // pickFinalParticles selects it. A refused one stays as well.
            consume = _addParticleToRandomSpout(particle, mConnectedSpouts, -1, 0.0f) == ADD_QUEUED;
            return;
        }
        if (mSpoutType == SPOUT_DRAIN)
        {
            consume = true;
            return;
        }
    }
    _handleCollision(fluids, particle, shape);
}

// Draws a link by weight and strikes it out if it refuses, then draws again among the rest. With
// weights 1 and 3 the total is 4; a draw of 5000 gives r = 2, which passes the first running sum
// of 1 and lands on the second link. Each refusal removes a candidate, so the loop ends.
int Spout::_addParticleToRandomSpout(const ParticleDescription& particle, std::vector<SpoutConnection>& connections,
                                     int fluidOverride, float dryness)
{
    std::vector<bool> candidate(connections.size(), true);
    for (;;)
    {
        float total = 0.0f;
        for (size_t i = 0; i < connections.size(); ++i)
        {
            if (candidate[i])
            {
                total += connections[i].mProbability;
            }
        }
        const float r = total * float(Kestovar::Random::global().next() % 10001) * 0.0001f;
        int chosen = -1;
        float running = 0.0f;
        for (size_t i = 0; i < connections.size(); ++i)
        {
            if (!candidate[i])
            {
                continue;
            }
            running += connections[i].mProbability;
            // The draw can be 0, which a leading link of weight 0 would already satisfy; the
            // second test keeps such links from being chosen.
            if (running >= r && connections[i].mProbability != 0.0f)
            {
                chosen = int(i);
                break;
            }
        }
        // Reached when there are no links, when all have refused, or when those left have weight
        // 0.
        if (chosen < 0)
        {
            return ADD_REFUSED;
        }
        const SpoutConnection& connection = connections[size_t(chosen)];
        if (mConverter != nullptr)
        {
            // A converter replaces the fluid and dryness the caller passed in, so the chosen spout
            // receives the converted fluid.
            _converterOutput(fluidOverride, dryness);
        }
        const int result = connection.mSpout != nullptr
                               ? connection.mSpout->addParticles(particle, 1, connection.mPort, fluidOverride, dryness)
                               : int(ADD_REFUSED);
        if (result == ADD_REFUSED)
        {
            candidate[size_t(chosen)] = false;
            continue;
        }
        const float b = getLocalAngle();
        const float k = getLocalScale().y;
        // The reported point lies one local y scale from the centre, turned by the local angle:
        // with k = 2 it is (0, -2) at angle 0 and (2, 0) at a quarter turn.
        const Vector2 at = getWorldPosition() + Vector2(k * std::sin(b), -k * std::cos(b));
        if (result == ADD_DEFERRED)
        {
            // A deferred particle stays in the fluid and can be offered again on later steps, so
            // these records are held to one per 0.1 seconds; update runs the timer down.
            if (mSpoutType != SPOUT_YSWITCH && mInletRecordTimer <= 0.0f && mStateChangeCallback)
            {
                mInletRecordTimer = 0.1f;
                _sendRecord(SPOUT_EMITTED, at, -1, mPlayTime > 0.0f);
            }
            return ADD_DEFERRED;
        }
        _sendRecord(SPOUT_EMITTED, at, -1, mPlayTime > 0.0f);
        return ADD_QUEUED;
    }
}

int Spout::addParticles(const ParticleDescription& particle, int count, int, int fluidOverride, float dryness)
{
    if (!mActive)
    {
        return ADD_REFUSED;
    }
    // With a threshold of 5 and 5 entries queued the offer is refused; with 3 queued it is parked.
    // Parked offers are not counted here, so more can be waiting than there is room for.
    if (mQueueThreshold != -1 && particle.mAlive)
    {
        if (int(mQueue.size()) >= mQueueThreshold)
        {
            return ADD_REFUSED;
        }
        mPendingParticles.push_back(particle);
        QueuedParticle override;
        override.mFluidType = fluidOverride;
        override.mDryness = dryness;
        // The two pending lists run in parallel, one override per particle at the same index, and
        // must grow and shrink together.
        mPendingOverrides.push_back(override);
        return ADD_DEFERRED;
    }
    const int fluid = fluidOverride != -1 ? fluidOverride : particle.mFluidType;
    if (mAddParticleCallback)
    {
        GoalParticleParameters record;
        record.mSpout = this;
        record.mFluidType = fluid;
        record.mCount = count;
        const SharedPtr<Kestovar::Callback> callback = mAddParticleCallback;
        callback->invoke(&record);
        // The receiver may change the count. Setting it to 0 refuses the particle, and the inlet
        // then tries another link.
        count = record.mCount;
        if (count == 0)
        {
            return ADD_REFUSED;
        }
    }
    // The first accepted particle turns an endless source into a finite one and discards its
    // endless entry. This comes after the callback so that a refusal leaves the source as it was.
    if (mInfiniteParticles)
    {
        mInfiniteParticles = false;
        mQueue.clear();
    }
    QueuedParticle entry;
    if (fluidOverride != -1)
    {
        entry.mFluidType = fluidOverride;
        entry.mDryness = dryness;
    }
    else
    {
        entry.mFluidType = particle.mFluidType;
        entry.mDryness = _currentDryness(mFluids, particle);
    }
    // A negative count would become a huge size_t, so it is raised to 0 first.
    mQueue.insert(mQueue.end(), size_t(std::max(count, 0)), entry);
    return ADD_QUEUED;
}

void Spout::pickFinalParticles(Fluids* fluids, std::vector<ParticleDescription>* removed)
{
    if (mQueueThreshold == -1)
    {
        return;
    }
    // With a threshold of 5, 3 queued and 6 offers, 2 offers are taken and the other 4 stay in the
    // fluid.
    int free = mQueueThreshold - int(mQueue.size());
    while (free > 0 && !mPendingParticles.empty())
    {
        // A random pick keeps the order in which particles touched the inlets from deciding who
        // gets the room.
        const size_t pick = size_t(Kestovar::Random::global().next()) % mPendingParticles.size();
        // Both entries are copied before the erase, which would leave references to them dangling.
        const ParticleDescription particle = mPendingParticles[pick];
        const QueuedParticle override = mPendingOverrides[pick];
        mPendingParticles.erase(mPendingParticles.begin() + long(pick));
        mPendingOverrides.erase(mPendingOverrides.begin() + long(pick));
        if (fluids == nullptr || !fluids->isParticleCurrent(particle))
        {
            // No longer the particle that was offered.
            continue;
        }
        QueuedParticle entry = override;
        // Without an override the dryness is read now rather than when the offer was made, so
        // mixing in between is taken into account.
        if (override.mFluidType == -1)
        {
            entry.mFluidType = particle.mFluidType;
            entry.mDryness = _currentDryness(fluids, particle);
        }
        mQueue.push_back(entry);
        // The caller has to remove these from the fluid, or they would exist there and in the
        // queue at once.
        if (removed != nullptr)
        {
            removed->push_back(particle);
        }
        free -= 1;
    }
    // Offers that found no room are forgotten; such a particle has to touch an inlet again to get
    // another chance.
    mPendingParticles.clear();
    mPendingOverrides.clear();
}

} // namespace Ondrel
