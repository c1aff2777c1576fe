// The temperature ray: its properties, the beam's trace through mirrors and
// stoppers, the particle search and the effects, the crossing test, and
// the beam's drawing.

#include "Interactive/TemperatureRay.h"

#include "Fluids/Fluids.h"
#include "Interactive/Mirror.h"
#include "Interactive/StarSeed.h"
#include "Interactive/WaterBalloon.h"
#include "World/World.h"

#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Zorrit
{

using Kestovar::Vector2;

namespace
{

// Traces a beam through mirrors as a list of points, finds what it strikes, applies heat or cold
// there and draws the result. Each update of an active ray runs _activeTrace, which rebuilds
// mRayPath and records terrain or star seed hits, then _searchAndApply, which looks for fluid
// along that path and calls the world. A useful hit sets mFired, and the next update turns this
// into _fired, which switches the beam off and starts its fade. rayIntersectCheck works on the
// finished paths of two rays, and draw reads the same path.
constexpr const char* HEAT_TEXTURE = "/Zorrit/Textures/part_heat_texture.png";
constexpr const char* FREEZE_TEXTURE = "/Zorrit/Textures/part_freeze_texture.png";

std::string lowered(std::string text)
{
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Normalises a vector longer than 1e-8; shorter ones are left alone.
void normaliseIfLong(Vector2& v)
{
    if (v.length() > 1e-8f)
    {
        v.normalise();
    }
}

// The square root estimated from the float's bits: halving the exponent
// around that of 1.0.
float bitSqrt(float squared)
{
    int32_t bits = 0;
    // Copying the bytes reads the float's bits without breaking the aliasing rules.
    std::memcpy(&bits, &squared, sizeof bits);
    const int32_t one = 0x3f800000;
    // 4.0 is 0x40800000, which gives 0x40000000, exactly 2.0; 2.0 gives 0x3fc00000, which is 1.5
    // where the true root is about 1.414. Larger inputs never give smaller results, so the
    // estimate is good enough for finding the nearest particle. Zero gives a tiny positive number.
    bits = ((bits - one) >> 1) + one;
    float out = 0.0f;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

Kestovar::SharedPtr<Kestovar::Texture> loadTexture(const std::string& file)
{
    Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
    // Without a texture manager the result is an empty pointer, and draw leaves out the beam or
    // glow that would have used it.
    if (textures == nullptr)
    {
        return Kestovar::SharedPtr<Kestovar::Texture>();
    }
    return textures->getTexture(file, Kestovar::SharedPtr<Kestovar::Callback>(), Kestovar::FileManager::PLATFORM_TAGGED,
                                false);
}

} // namespace

TemperatureRay::TemperatureRay(const Vector2& position, float angle, const Vector2& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, true, false), mFluids(fluids)
{
    mType = IOT_TEMPERATURE_RAY;
    for (Kestovar::Color& colour : mBeamColors)
    {
        colour = Kestovar::Color(0, 0, 0, 255);
    }
    mFilterCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<TemperatureRay>>(
        new GameKit::DetachableCallback<TemperatureRay>(this, &TemperatureRay::_raycastFilter));
    mImpactCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<TemperatureRay>>(
        new GameKit::DetachableCallback<TemperatureRay>(this, &TemperatureRay::_gotImpactSprite));
}

TemperatureRay::~TemperatureRay()
{
    // Both callbacks refer to this ray and are shared with others, so they are detached before the
    // sprites are deleted.
    mFilterCallback->detach();
    mImpactCallback->detach();
    for (Kestovar::Sprite*& sprite : mImpactSprites)
    {
        delete sprite;
        sprite = nullptr;
    }
}

World* TemperatureRay::_world() const
{
    // Gives null when the ray is in no world or in one that isn't a World; the traces then fall
    // back to a straight beam.
    return dynamic_cast<World*>(mWorld);
}

void TemperatureRay::_playSound(int group)
{
    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

// --- Properties and state -------------------------------------------------------------

void TemperatureRay::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("TemperatureType", text))
    {
        text = lowered(text);
        if (text == "hot")
        {
            mTemperatureType = TT_HOT;
            mBeamTexture = loadTexture(HEAT_TEXTURE);
        }
        else if (text == "cold")
        {
            mTemperatureType = TT_COLD;
            mBeamTexture = loadTexture(FREEZE_TEXTURE);
        }
    }
    if (in.read("RayBeamType", text))
    {
        text = lowered(text);
        if (text == "oneshot")
        {
            mBeamType = BEAM_ONE_SHOT;
        }
        else if (text == "touch")
        {
            mBeamType = BEAM_TOUCH;
            // A touch beam takes touches and starts switched off, but StartActive, read further
            // down, can still switch it on.
            mInteractive = true;
            mActive = false;
        }
    }
    in.read("RayStartOffset", mStartOffset);
    float degrees = 0.0f;
    if (in.read("RayAngle", degrees))
    {
        mRayAngle = degrees * Kestovar::kDegreesToRadians;
    }
    int startActive = 0;
    if (in.read("StartActive", startActive))
    {
        // The temperature has to be known by now, since _setActive picks its sound and fills its
        // report from it.
        _setActive(startActive == 1);
    }
    in.read("ButtonIndex", mButtonSpriteIndex);
    in.read("RayIndex", mRaySpriteIndex);
    if (in.read("ImpactSprite", text))
    {
        // For now the local scale holds the size wanted in the world; _gotImpactSprite divides it
        // by the frame size once the sprite has loaded.
        const Vector2 scale = getWorldScale() * (mHalfWidth * 3.5f);
        for (Kestovar::Sprite*& slot : mImpactSprites)
        {
            delete slot;
            slot = new Kestovar::Sprite("IMPACT", getWorldPosition(), 0.0f, Vector2(1.0f, 1.0f), 0);
            slot->setLocalScale(scale);
        }
        // Loading starts only after both slots are filled, so _gotImpactSprite can recognise its
        // sprite however early the callback comes.
        for (Kestovar::Sprite* sprite : mImpactSprites)
        {
            sprite->loadFromXML(text, Kestovar::static_pointer_cast<Kestovar::Callback>(mImpactCallback));
        }
    }
    float speed = 0.0f;
    if (in.read("BeamTextureSpeed", speed))
    {
        // Update subtracts this speed, so a positive property makes the offset grow: speed 2 over
        // 0.1 seconds adds 0.2.
        mTextureSpeed = Vector2(-speed, 0.0f);
    }
    int flips = 0;
    if (in.read("BeamTextureFlips", flips))
    {
        mTextureFlips = flips == 1;
        if (mTextureFlips)
        {
            in.read("BeamTextureFlipDuration", mFlipDuration);
            mFlipTimer = mFlipDuration;
        }
    }
    if (in.read("HeatGlowTexture", text))
    {
        mGlowTexture = loadTexture(text);
        in.read("HeatGlowTextureSize", mGlowSize);
        // The glow sits at the beam's start unless the next property moves it, so this has to come
        // first.
        mGlowPosition = mStartOffset;
        in.read("HeatGlowTexturePosition", mGlowPosition);
        mGlowPhase = 0.0f;
    }
    if (mActive)
    {
        _setActive(true);
    }
}

// The sound plays only on going from off to on, and the callback hears only real changes, so
// repeating the current state is silent. The record lives on the stack and is valid only during
// the call.
void TemperatureRay::_setActive(bool on)
{
    if (!mActive && on)
    {
        _playSound(mTemperatureType == TT_HOT ? SOUND_HOT_ON : SOUND_COLD_ON);
    }
    const bool changed = mActive != on;
    mActive = on;
    if (mStateChangeCallback && changed)
    {
        TemperatureRayCallbackParameters record{mTemperatureType, mActive};
        mStateChangeCallback->invoke(&record);
    }
}

namespace
{

Kestovar::Sprite* spriteAt(const InteractiveObject& object, int index)
{
    if (index < 0)
    {
        return nullptr;
    }
    // One index runs over both lists, background first: with three background sprites, index 4 is
    // foreground sprite 1. An index past both gives null.
    const size_t i = size_t(index);
    if (i < object.mBackgroundSprites.size())
    {
        return object.mBackgroundSprites[i].mSprite;
    }
    if (i - object.mBackgroundSprites.size() < object.mForegroundSprites.size())
    {
        return object.mForegroundSprites[i - object.mBackgroundSprites.size()].mSprite;
    }
    return nullptr;
}

// Plays the animation unless the sprite already shows one of that name.
void playIfOther(Kestovar::Sprite* sprite, const std::string& name)
{
    const auto& current = sprite->getCurrentAnimation();
    if (!current || current->getName() != name)
    {
        sprite->playAnimation(name);
    }
}

} // namespace

// Ends a beam that has done its work. The fade timer keeps draw showing the beam for a while
// although mActive is already false.
void TemperatureRay::_fired()
{
    if (mActive)
    {
        _setActive(false);
        mFadeTimer = mFadeDuration;
        _playSound(mTemperatureType == TT_HOT ? SOUND_HOT_FIRED : SOUND_COLD_FIRED);
    }
    if (mBeamType == BEAM_TOUCH)
    {
        if (Kestovar::Sprite* button = spriteAt(*this, mButtonSpriteIndex))
        {
            button->playAnimation(mActive ? "PRESSED" : "IDLE");
        }
    }
}

void TemperatureRay::handleTouchDown(const Vector2&)
{
    if (mBeamType == BEAM_TOUCH)
    {
        // The beam toggles when the finger goes down; lifting it only clears mPressed, which
        // selects the pressed animations.
        _setActive(!mActive);
        mPressed = true;
    }
}

void TemperatureRay::handleTouchUp(const Vector2&)
{
    if (mBeamType == BEAM_TOUCH)
    {
        mPressed = false;
    }
}

void TemperatureRay::_raycastFilter(void* params)
{
    auto* record = static_cast<ObjectWorld::RaycastFilterParameters*>(params);
    // The ray itself is left out of its own raycasts, or a beam starting inside its body could
    // stop there at once.
    record->mSkip = record->mObject == this;
}

void TemperatureRay::_gotImpactSprite(void* params)
{
    // The parameter points to a sprite pointer, which is matched by address against the two slots
    // to tell which one has loaded.
    Kestovar::Sprite* sprite = *static_cast<Kestovar::Sprite**>(params);
    for (int slot = 0; slot < 2; ++slot)
    {
        if (mImpactSprites[slot] != sprite)
        {
            continue;
        }
        const Vector2 scale = sprite->getLocalScale();
        const Vector2 size = sprite->getCurrentSize();
        // A sprite without a frame keeps its scale.
        if (size.x > 0.0f && size.y > 0.0f)
        {
            // Slot 0 is scaled by its width alone and keeps its proportions, while slot 1 is
            // fitted on both axes. With a wanted size of 2 by 2 and a frame of 4 by 8, slot 0 gets
            // 0.5 and 0.5, slot 1 gets 0.5 and 0.25.
            sprite->setLocalScale(slot == 0 ? Vector2(scale.x / size.x, scale.x / size.x)
                                            : Vector2(scale.x / size.x, scale.y / size.y));
        }
        sprite->playAnimation(slot == 0 ? "FULL" : "HALF");
    }
}

void TemperatureRay::_initFinished()
{
    if (World* world = _world(); world != nullptr && world->mGrid)
    {
        mCellSize = Vector2(world->mGrid->mCellWidthAbs, world->mGrid->mCellHeightAbs);
    }
    // Six outline points as (along, across) in beam half-widths: three round off the start and
    // three the end. The two middle points are equal here, and draw moves the last three by the
    // segment's length, which opens up the straight part between them.
    mCapProfile = {{-1.0f, 0.1f}, {-0.707f, 0.707f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.707f, 0.707f}, {1.0f, 0.1f}};
    // White moved 15 % toward black, truncated.
    for (Kestovar::Color& colour : mBeamColors)
    {
        colour = Kestovar::Color(217, 217, 217, 255);
    }
    if (Kestovar::Sprite* ray = spriteAt(*this, mRaySpriteIndex))
    {
        ray->playAnimation("IDLE");
    }
    const char* name = mActive ? "SHOOT" : "IDLE";
    for (auto* list : {&mBackgroundSprites, &mForegroundSprites})
    {
        for (SpriteInfo& info : *list)
        {
            info.mSprite->playAnimation(name);
        }
    }
    // The starting state is reported even though nothing has changed, so a listener knows it from
    // the beginning.
    if (mStateChangeCallback)
    {
        TemperatureRayCallbackParameters record{mTemperatureType, mActive};
        mStateChangeCallback->invoke(&record);
    }
}

// --- The frame ---------------------------------------------------------------------------

void TemperatureRay::update(float dt)
{
    // Taken before the base update, which may move the ray, so that a switched-off ray can tell
    // below whether its path is out of date.
    const Vector2 before = getWorldPosition();
    // A hit from the last search or crossing takes effect here, ahead of this frame's trace, so
    // the beam that struck stays active until now.
    if (mFired)
    {
        mFired = false;
        _fired();
    }
    InteractiveObject::update(dt);
    for (Kestovar::Sprite* sprite : mImpactSprites)
    {
        if (sprite != nullptr)
        {
            sprite->update(dt);
        }
    }
    if (!mTimers.empty() && mBeamType != BEAM_TOUCH)
    {
        // For a ray with timers the current entry decides, whatever _fired left behind; touch
        // beams are left to the player.
        mActive = mTimers[size_t(mTimerIndex)].mOn;
    }
    if (mFadeTimer > 0.0f)
    {
        mFadeTimer -= dt;
    }
    if (mActive)
    {
        // The search walks the path and the hit records the trace leaves, so the trace has to run
        // first.
        _activeTrace();
        _searchAndApply();
    }
    else if (getWorldPosition() != before)
    {
        // A switched-off ray applies nothing and needs a new path only after moving.
        _passiveTrace();
    }

    std::string name = mActive ? "SHOOT" : "IDLE";
    if (mBeamType == BEAM_TOUCH && mPressed)
    {
        name += "_PRESSED";
    }
    for (auto* list : {&mBackgroundSprites, &mForegroundSprites})
    {
        for (SpriteInfo& info : *list)
        {
            // The name is worked out anew each frame, and playIfOther keeps an animation already
            // running from starting over.
            playIfOther(info.mSprite, name);
        }
    }
    mTextureOffset -= mTextureSpeed * dt;
    if (mTextureFlips)
    {
        mFlipTimer -= dt;
        if (mFlipTimer <= 0.0f)
        {
            mFlipState = !mFlipState;
            mFlipTimer = mFlipDuration;
        }
    }
    if (Kestovar::Sprite* button = spriteAt(*this, mButtonSpriteIndex))
    {
        // Cancels the ray's own rotation, so the button stays upright.
        button->setLocalAngle(-getWorldAngle());
    }
    if (mGlowTexture)
    {
        mGlowPhase += dt;
        if (mGlowPhase > 2.0f * Kestovar::kPi)
        {
            // Draw uses the sine of four times this phase, which completes four whole waves in
            // this span, so the wrap causes no jump in brightness.
            mGlowPhase -= 2.0f * Kestovar::kPi;
        }
    }
}

// --- The trace ---------------------------------------------------------------------------

void TemperatureRay::_beamStart(Vector2& origin, Vector2& direction)
{
    // Both traces begin here with an empty path whose first point is the beam's start in world
    // space.
    mRayPath.clear();
    origin = transformPoint(mStartOffset);
    direction = transformVector(Node::rotate(Vector2(1.0f, 0.0f), mRayAngle));
    // The transform can change the length, and the traces multiply the direction by distances, so
    // it has to have length one.
    normaliseIfLong(direction);
    mRayPath.push_back(origin);
}

namespace
{

// One reflection off a mirror hit at `end`: the new origin and direction,
// and whether the trace goes on after it.
bool reflect(Vector2& origin, Vector2& direction, const Vector2& end, const Vector2& normal, int& bounces)
{
    const Vector2 old = direction;
    origin = end;
    // Takes away twice the part of the direction along the normal. Travelling along (1, 0) onto
    // the normal (-0.707, 0.707), the product is -0.707 and the new direction is (0, 1).
    direction = old - normal * (2.0f * old.dot(normal));
    // The count is compared before it is raised, so from zero the trace goes on after at most
    // MAX_BOUNCES_BEFORE + 1 reflections. The second test ends a beam thrown back too nearly the
    // way it came.
    const bool goesOn =
        bounces <= TemperatureRay::MAX_BOUNCES_BEFORE && old.dot(direction) >= TemperatureRay::HEAD_ON_DOT;
    ++bounces;
    return goesOn;
}

} // namespace

void TemperatureRay::_activeTrace()
{
    // The records of the previous trace are cleared first, or _searchAndApply would act on terrain
    // or a seed the beam no longer reaches.
    mHitTerrain = false;
    mHitStarSeed = nullptr;
    mStarSeedDistance = 0.0f;
    Vector2 origin;
    Vector2 direction;
    _beamStart(origin, direction);
    World* world = _world();
    if (world == nullptr)
    {
        mRayPath.push_back(origin + direction * RAY_LENGTH);
        return;
    }
    const std::vector<int> ignored{TRANSPARENT_MATERIAL};
    const auto filter = Kestovar::static_pointer_cast<Kestovar::Callback>(mFilterCallback);
    int bounces = 0;
    for (;;)
    {
        Vector2 end = origin + direction * RAY_LENGTH;
        World::RaycastResults results;
        if (!world->raycast(origin, end, 0.0f, filter, ignored, results))
        {
            mRayPath.push_back(end);
            return;
        }
        // The end is pulled back by half the beam's width, leaving room for the rounded cap: with
        // a half-width of 0.5, a hit at 5 ends the segment at 4.5. A hit closer than that ends it
        // at the origin, not behind it.
        end = origin + direction * std::max(0.0f, results.hitDistance - mHalfWidth);
        mRayPath.push_back(end);
        InteractiveObject* hit = results.hitObject;
        if (hit == nullptr)
        {
            mHitTerrain = true;
            mHitCell = results.hitCell;
            mHitMaterial = results.hitMaterial;
            return;
        }
        switch (hit->mType)
        {
            case IOT_STAR_SEED:
                // The seed is only remembered here; fluid found by the later search may use up the
                // beam and spare it.
                mHitStarSeed = hit;
                mStarSeedDistance = results.hitDistance;
                return;
            case IOT_WATER_BALLOON:
                // The beam pops the balloon and ends on it.
                static_cast<WaterBalloon*>(hit)->hitByTemperatureRay(mTemperatureType);
                return;
            case IOT_MIRROR:
                // The beam ends on a mirror object struck outside its reflecting part, and on one
                // where reflect says the trace is over.
                if (!static_cast<Mirror*>(hit)->pointIsOnMirror(results.hitPosition) ||
                    !reflect(origin, direction, end, results.hitNormal, bounces))
                {
                    return;
                }
                break;
            case IOT_MIRROR_STOPPER:
                // The point just added is dropped, so the path keeps one straight segment through
                // the stopper, and the next cast starts STOPPER_STEP further on in the same
                // direction.
                mRayPath.pop_back();
                origin = end + direction * STOPPER_STEP;
                break;
            default: return;
        }
    }
}

// Refreshes only the path's shape. It follows mirrors as the active trace does but ends on every
// other object, records no hits and pops no balloon, because a switched-off beam must not affect
// the level.
void TemperatureRay::_passiveTrace()
{
    Vector2 origin;
    Vector2 direction;
    _beamStart(origin, direction);
    World* world = _world();
    if (world == nullptr)
    {
        mRayPath.push_back(origin + direction * RAY_LENGTH);
        return;
    }
    const std::vector<int> ignored{TRANSPARENT_MATERIAL};
    const auto filter = Kestovar::static_pointer_cast<Kestovar::Callback>(mFilterCallback);
    int bounces = 0;
    for (;;)
    {
        Vector2 end = origin + direction * RAY_LENGTH;
        World::RaycastResults results;
        if (!world->raycast(origin, end, 0.0f, filter, ignored, results))
        {
            mRayPath.push_back(end);
            return;
        }
        end = origin + direction * std::max(0.0f, results.hitDistance - mHalfWidth);
        mRayPath.push_back(end);
        InteractiveObject* hit = results.hitObject;
        if (hit == nullptr || hit->mType != IOT_MIRROR ||
            !static_cast<Mirror*>(hit)->pointIsOnMirror(results.hitPosition) ||
            !reflect(origin, direction, end, results.hitNormal, bounces))
        {
            return;
        }
    }
}

void TemperatureRay::_searchAndApply()
{
    // Without at least one segment there is nothing to search, and the line below would read
    // before the first point.
    if (mRayPath.size() < 2)
    {
        return;
    }
    // Particle distances are measured from the start of the last segment.
    const Vector2 traceOrigin = mRayPath[mRayPath.size() - 2];
    // Minus one stands for no particle yet; bitSqrt gives positive results for squared lengths, so
    // the two can't be confused.
    float best = -1.0f;
    bool chosen = false;
    ParticleDescription particle;
    Vector2 chosenA;
    Vector2 chosenDir;
    float chosenT = 0.0f;
    float chosenLength = 0.0f;
    if (mFluids != nullptr)
    {
        for (int type = ZC::FT_STEAM; type <= ZC::FT_BLACK_OOZE; ++type)
        {
            // A hot beam has no use for steam and passes through it.
            if (type == ZC::FT_STEAM && mTemperatureType == TT_HOT)
            {
                continue;
            }
            Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
            if (set == nullptr)
            {
                continue;
            }
            // The highest index is itself a slot in use, hence the one added; the smaller of the
            // two bounds keeps the loop inside the array.
            const size_t last = std::min(size_t(set->mHighestIndex) + 1, set->mParticles.size());
            for (size_t slot = 0; slot < last; ++slot)
            {
                const Kestovar::FluidParticle& p = set->mParticles[slot];
                if (!p.alive)
                {
                    continue;
                }
                for (size_t s = 0; s + 1 < mRayPath.size(); ++s)
                {
                    const Vector2 a = mRayPath[s];
                    const Vector2 b = mRayPath[s + 1];
                    Vector2 dir = b - a;
                    const float len = dir.length();
                    // A segment of no length keeps a zero direction and avoids a division by zero.
                    if (len > 1e-8f)
                    {
                        dir /= len;
                    }
                    const Vector2 normal(-dir.y, dir.x);
                    float t = 0.0f;
                    const float d = Kestovar::VectorTools::distToLineSegment(a, b, dir, normal, len, p.position, t);
                    // Particles further from the segment than half the beam's width are missed;
                    // the sign of the distance only tells the side.
                    if (std::fabs(d) > mHalfWidth)
                    {
                        continue;
                    }
                    const float approx = bitSqrt((p.position - traceOrigin).lengthSquared());
                    if (best == -1.0f || approx < best)
                    {
                        best = approx;
                        chosen = true;
                        // The handle, not a pointer to the particle, is kept for the world calls
                        // after the search.
                        particle = mFluids->makeHandle(type, int(slot));
                        chosenA = a;
                        chosenDir = dir;
                        chosenT = t;
                        // The seed distance is zero when no seed was hit, so this holds only for a
                        // particle in front of a seed. The beam is then cut short of it: an
                        // estimate of 3 with a half-width of 0.5 leaves a last segment of 2.5.
                        if (approx < mStarSeedDistance)
                        {
                            chosenLength = std::max(0.0f, approx - mHalfWidth);
                            mRayPath.back() = traceOrigin + dir * chosenLength;
                        }
                        else
                        {
                            chosenLength = len;
                        }
                    }
                }
            }
        }
    }

    World* world = _world();
    const World::TempChange change = mTemperatureType == TT_HOT ? World::TC_HEAT : World::TC_COOL;
    if (chosen && world != nullptr)
    {
        const float temperature =
            mFluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)].temperature;
        const bool hot = mTemperatureType == TT_HOT;
        if (particle.mFluidType == ZC::FT_BLACK_OOZE && ((hot && temperature > 0.0f) || (!hot && temperature < 0.0f)))
        {
            // Ooze that already holds the ray's temperature stops the beam.
            mRayPath.back() = chosenA + chosenDir * (chosenLength * chosenT);
        }
        else if (particle.mFluidType == ZC::FT_BLACK_OOZE && temperature != 0.0f)
        {
            // What remains here is ooze of the opposite temperature, cold under a hot beam or hot
            // under a cold one, and its pool explodes.
            world->explodePool(particle, ZC::POOL_H_SCALE_GENEROUS);
            mFired = true;
        }
        else
        {
            // Water, steam and ooze at temperature zero are heated or cooled; only the calls that
            // act on a pool set mFired.
            world->changePoolTemperature(particle, change, ZC::POOL_H_SCALE_GENEROUS, false);
            mFired = true;
        }
    }
    // Ice melts only under a hot beam and only if no pool has used the beam up, since mFired would
    // already be set.
    if (mHitTerrain && !mFired && world != nullptr && mHitMaterial == unsigned(ZC::MT_ICE) &&
        mTemperatureType == TT_HOT)
    {
        world->changeMaterialPoolTemperature(mHitCell, World::TC_HEAT);
        mFired = true;
    }
    // The seed comes last for the same reason: a beam spent on fluid or ice doesn't kill it.
    if (mHitStarSeed != nullptr && !mFired)
    {
        static_cast<StarSeed*>(mHitStarSeed)->killMe();
    }
    if (mImpactSprites[0] != nullptr)
    {
        mImpactSprites[0]->setLocalPosition(mRayPath.back());
    }
}

// --- Crossings ---------------------------------------------------------------------------

void TemperatureRay::clipRay(unsigned index, const Vector2& point)
{
    if (size_t(index) + 1 < mRayPath.size())
    {
        // The point becomes the end of the given segment and later ones are dropped: clipping
        // segment 1 of a four-point path leaves points 0 and 1 and the new one. An index without a
        // segment is ignored.
        mRayPath[size_t(index) + 1] = point;
        mRayPath.resize(size_t(index) + 2);
    }
}

void TemperatureRay::rayIntersectCheck()
{
    World* world = _world();
    // Only an active hot ray searches, and only for active cold ones, so a pair is not handled a
    // second time from the cold side.
    if (world == nullptr || !mActive || mTemperatureType != TT_HOT)
    {
        return;
    }
    // A crossing explosion reports to the world, which adds no objects, so
    // the list stays as it is during the test.
    for (InteractiveObject* object : world->mObjects)
    {
        if (object == this || object->mType != IOT_TEMPERATURE_RAY)
        {
            continue;
        }
        auto* other = static_cast<TemperatureRay*>(object);
        if (!other->mActive || other->mTemperatureType != TT_COLD)
        {
            continue;
        }
        for (unsigned i = 0; size_t(i) + 1 < mRayPath.size(); ++i)
        {
            for (unsigned j = 0; size_t(j) + 1 < other->mRayPath.size(); ++j)
            {
                Vector2 point;
                float ta = 0.0f;
                float tb = 0.0f;
                if (size_t(i) + 1 >= mRayPath.size() ||
                    !Kestovar::VectorTools::lineIntersect(mRayPath[i], mRayPath[i + 1], other->mRayPath[j],
                                                          other->mRayPath[j + 1], point, ta, tb))
                {
                    continue;
                }
                // After clipping, the crossing segment is the last one in both paths, so both
                // inner loops end and a pair explodes at most once per check.
                clipRay(i, point);
                other->clipRay(j, point);
                // Both rays are marked, and each switches itself off in its own next update.
                mFired = true;
                other->mFired = true;
                world->goExplosion(point, ZC::MIX_EXPLOSION_RADIUS_MAX, ZC::MIX_EXPLOSION_POWER_MAX, false, false);
            }
        }
    }
}

// --- Drawing -----------------------------------------------------------------------------

void TemperatureRay::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    InteractiveObject::draw(batch, layer, debug, width);
    if (batch == nullptr)
    {
        return;
    }
    // A ray without a temperature has no beam texture and draws no beam.
    if ((mActive || mFadeTimer > 0.0f) && !mRayPath.empty() && mBeamTexture &&
        mCapProfile.size() == size_t(NUM_CAP_POINTS))
    {
        batch->flush();
        batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        // In the flipped state the texture coordinate u becomes 1 - u, which mirrors the pattern
        // along the beam.
        const float uBase = mFlipState ? 1.0f : 0.0f;
        const float uSign = mFlipState ? -1.0f : 1.0f;
        for (size_t s = 0; s + 1 < mRayPath.size(); ++s)
        {
            const Vector2 a = mRayPath[s];
            const Vector2 b = mRayPath[s + 1];
            float w = mHalfWidth;
            if (mFadeTimer > 0.0f)
            {
                // Progress through the fade, from 0 at its start to 1 at its end, kept within that
                // range.
                float x = std::min(1.0f, (mFadeDuration - mFadeTimer) / mFadeDuration);
                x = x > 0.0f ? x : 0.0f;
                const float swell = std::sin(Kestovar::kPi * x);
                // The beam swells to double width at half time and then shrinks to nothing. At
                // progress 0.25 it is about 1.71 times the normal width, at 0.5 both formulas give
                // 2, at 0.75 it is about 1.41 and at 1 it is 0.
                w = x <= 0.5f ? w + w * swell : 2.0f * w * swell;
            }
            Vector2 dir = b - a;
            const float len = dir.length();
            normaliseIfLong(dir);
            const Vector2 perp(-dir.y, dir.x);
            for (int i = 0; i < NUM_CAP_POINTS; ++i)
            {
                const auto [along, across] = mCapProfile[size_t(i)];
                // Points 3 to 5 form the far cap and are moved by the segment's length. With width
                // 0.5 and length 4 the outline runs from -0.5 through 0 and 4 to 4.5.
                const float alongOut = w * along + (i >= 3 ? len : 0.0f);
                const float acrossOut = w * across;
                const Vector2 centre = a + dir * alongOut;
                // Each outline point gives two vertices, one on either side of the centre line,
                // stored next to each other.
                mBeamPositions[2 * i] = centre + perp * acrossOut;
                mBeamPositions[2 * i + 1] = centre - perp * acrossOut;
                // Distance along the beam is subtracted from the offset, so a growing offset
                // carries the pattern from the start towards the end.
                const float u = uBase + uSign * (mTextureOffset.x - alongOut * mCellSize.x / mTextureScaleDivisor);
                mBeamUVs[2 * i] = Vector2(u, 0.0f);
                mBeamUVs[2 * i + 1] = Vector2(u, 1.0f);
            }
            batch->drawVerts(mBeamTexture, unsigned(NUM_BEAM_VERTICES), true, mBeamPositions, mBeamUVs, mBeamColors,
                             Kestovar::VertexColorBlendMultiply);
        }
        batch->flush();
        batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    InteractiveObject::draw(batch, layer, debug, width);
    if (mGlowTexture && mActive)
    {
        // The brightness swings between 0.4 and 1.0.
        const float a = 0.7f + 0.3f * std::sin(4.0f * mGlowPhase);
        const Kestovar::Color glow = Kestovar::Color(a, a, a, a);
        batch->drawQuad(mGlowTexture, transformPoint(mGlowPosition), 0.0f, mGlowSize * getWorldScale(), glow,
                        Kestovar::VertexColorBlendMultiply);
    }
    if (mImpactSprites[0] != nullptr && mImpactSprites[1] != nullptr && mActive && !mRayPath.empty())
    {
        if (mRayPath.size() >= 2)
        {
            const Vector2 last = mRayPath.back() - mRayPath[mRayPath.size() - 2];
            mImpactSprites[0]->setLocalAngle(std::atan2(last.y, last.x));
            // Set again here because clipRay can move the beam's end after _searchAndApply placed
            // the sprite.
            mImpactSprites[0]->setLocalPosition(mRayPath.back());
        }
        mImpactSprites[0]->draw(batch);
        // Only inner points of the path are visited, the places where the beam bends; a straight
        // beam has none.
        for (size_t k = 1; k + 1 < mRayPath.size(); ++k)
        {
            Vector2 back = mRayPath[k - 1] - mRayPath[k];
            Vector2 ahead = mRayPath[k + 1] - mRayPath[k];
            normaliseIfLong(back);
            normaliseIfLong(ahead);
            // Both directions have length one, so their sum halves the angle between them and
            // points into the bend. With back (-1, 0) and ahead (0, 1) it is (-1, 1), an angle of
            // 135 degrees.
            const Vector2 bisector = back + ahead;
            mImpactSprites[1]->setLocalAngle(std::atan2(bisector.y, bisector.x));
            // Subtracting the bisector moves the sprite to the outer side of the bend, towards the
            // mirror.
            mImpactSprites[1]->setLocalPosition(mRayPath[k] - bisector * (mHalfWidth * 0.5f));
            mImpactSprites[1]->draw(batch);
        }
    }
}

} // namespace Zorrit
