// The door: its generators' news filling the light panel, the tick and the
// surplus loop, the running pattern once satisfied, flashes, the frame's
// fade and the panel's drawing.

#include "Interactive/Door.h"

#include "Interactive/Generator.h"

#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using Kestovar::Color;
using Kestovar::SoundManager;
using Kestovar::Vector2;

namespace
{

// Shortest wait in seconds between two lights coming on, so a burst of fluid fills the panel
// visibly instead of in one step.
constexpr float kLightStep = 0.025f;
// Serves twice: as the gap between ticks within a column, and as the time the surplus loop plays
// on after the last arrival.
constexpr float kTickInterval = 0.25f;
// How long a full panel goes on counting fluid. Later arrivals add nothing to mReceived and so
// make no sound either.
constexpr float kSurplusTime = 2.0f;
constexpr float kBlinkInterval = 0.5f;
constexpr float kPatternStep = 0.15f;

// from + trunc(f x (to - from)) per channel.
Color blend(const Color& from, const Color& to, float f)
{
    // The cast truncates towards zero for rising and falling channels alike, and f = 1 gives
    // exactly the target. From 223 to 149 at f = 0.5 the result is 223 - 37 = 186.
    const auto channel = [f](int a, int b) { return a + int(f * float(b - a)); };
    return Color(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a));
}

} // namespace

const Color Door::COLOR_BOTTOM_HEAT(217, 83, 30, 255);
const Color Door::COLOR_TOP_HEAT(253, 185, 19, 255);
const Color Door::COLOR_BOTTOM_COOL(45, 149, 229, 255);
const Color Door::COLOR_TOP_COOL(45, 223, 229, 255);
const Color Door::COLOR_OFF(53, 64, 73, 255);

Door::Door(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false), mTopColor(COLOR_TOP_COOL),
      mBottomColor(COLOR_BOTTOM_COOL)
{
    mType = IOT_DOOR;
    mLights.assign(size_t(mLightCount), false);
    // The sound is delivered through a callback, possibly after the door is gone. The door keeps
    // its own reference so that the destructor can detach it.
    mLoopSoundCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<Door>>(
        new GameKit::DetachableCallback<Door>(this, &Door::_gotLoopSound));
    SoundManager::getInstancePtr()->newSoundFromGroup(
        SOUND_LOOP, Kestovar::static_pointer_cast<Kestovar::Callback>(mLoopSoundCallback), Kestovar::PropertyList());
}

Door::~Door()
{
    // Detach before anything else, so that a late delivery cannot call into a destroyed door.
    mLoopSoundCallback->detach();
    if (mLoopSound)
    {
        mLoopSound->stop();
    }
}

void Door::_gotLoopSound(void* params)
{
    // Until this has run mLoopSound is null, which is why each use of it checks first.
    mLoopSound = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params)->mInstance;
}

void Door::_playSound(int group, float volume, float pitch)
{
    SoundManager::getInstancePtr()->playSoundFromGroup(group, volume, pitch);
}

void Door::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    in.read("DoorSpriteIndex", mDoorSpriteIndex);
    in.read("DoorFrameIndex", mFrameSpriteIndex);
    // The panel's area needs both corners. With only one given, neither index is read,
    // mHasLightCorners stays false, and the door neither earns nor draws lights.
    if (in.has("LightUpperLeft") && in.has("LightLowerRight"))
    {
        in.read("LightUpperLeft", mLightUpperLeftIndex);
        in.read("LightLowerRight", mLightLowerRightIndex);
    }
    std::string animation;
    // A name that matches none of the three leaves the default, ANIM_PULSE.
    if (in.read("DoorAnimation", animation))
    {
        if (animation == "Blink")
        {
            mAnimation = ANIM_BLINK;
        }
        else if (animation == "BlinkAlt")
        {
            mAnimation = ANIM_BLINK_ALT;
        }
        else if (animation == "Pulse")
        {
            mAnimation = ANIM_PULSE;
        }
    }
    // Must follow the reads above, because it looks up the sprites by the indices they set.
    _initFinished();
}

void Door::_initFinished()
{
    const auto sprite = [this](int index) -> Kestovar::Sprite* {
        return index >= 0 && size_t(index) < mForegroundSprites.size() ? mForegroundSprites[size_t(index)].mSprite
                                                                       : nullptr;
    };
    if (Kestovar::Sprite* door = sprite(mDoorSpriteIndex))
    {
        door->playAnimation("CLOSED");
    }
    mLightCount = NUM_LIGHTS;
    mLights.assign(size_t(mLightCount), false);
    Kestovar::Sprite* upperLeft = sprite(mLightUpperLeftIndex);
    Kestovar::Sprite* lowerRight = sprite(mLightLowerRightIndex);
    if (upperLeft != nullptr && lowerRight != nullptr)
    {
        mHasLightCorners = true;
        mLightUpperLeft = upperLeft->getLocalPosition();
        mLightLowerRight = lowerRight->getLocalPosition();
        // The two corner sprites only mark where the panel lies. Their positions are kept and they
        // are hidden, as drawLights() paints the lights itself.
        upperLeft->setVisible(false);
        lowerRight->setVisible(false);
    }
}

void Door::addGenerator(Generator* generator)
{
    mInputs.push_back(InputData{generator, 0, 0});
    generator->addDoor(this);
    // Each new generator lowers the requirement of those already there, so all entries are set
    // again. The division drops the remainder: with three generators each needs 20 / 3 = 6.
    for (InputData& input : mInputs)
    {
        input.mRequired = NUM_LIGHTS / int(mInputs.size());
    }
    _setLightColors();
}

bool Door::removeGenerator(Generator* generator)
{
    // The link is held on both sides, so a match is erased here and the generator is told to drop
    // the door. An unknown generator changes nothing and gives false.
    const auto found = std::find_if(mInputs.begin(), mInputs.end(),
                                    [generator](const InputData& input) { return input.mGenerator == generator; });
    if (found == mInputs.end())
    {
        return false;
    }
    mInputs.erase(found);
    generator->removeDoor(this);
    return true;
}

bool Door::hasGenerator(Generator* generator) const
{
    return std::any_of(mInputs.begin(), mInputs.end(),
                       [generator](const InputData& input) { return input.mGenerator == generator; });
}

std::vector<Generator*> Door::getGenerators() const
{
    std::vector<Generator*> out;
    for (const InputData& input : mInputs)
    {
        out.push_back(input.mGenerator);
    }
    return out;
}

std::set<int> Door::getAcceptableFluids() const
{
    std::set<int> out;
    for (const InputData& input : mInputs)
    {
        out.insert(input.mGenerator->mAllowedFluids.begin(), input.mGenerator->mAllowedFluids.end());
    }
    return out;
}

int Door::getOverflow() const
{
    int overflow = 0;
    for (const InputData& input : mInputs)
    {
        // Surplus is counted per input and does not make up for another's shortage: 12 of 10 and 4
        // of 10 give an overflow of 2, not 0.
        overflow += std::max(0, input.mReceived - input.mRequired);
    }
    return overflow;
}

void Door::open()
{
    // A door without a valid door sprite is not opened at all: mOpened stays false and no sound
    // plays. A second call on an open door does nothing.
    if (mOpened || mDoorSpriteIndex < 0 || size_t(mDoorSpriteIndex) >= mForegroundSprites.size())
    {
        return;
    }
    mForegroundSprites[size_t(mDoorSpriteIndex)].mSprite->playAnimation("OPEN");
    _playSound(SOUND_OPEN, 1.0f, 1.0f);
    mOpened = true;
}

void Door::fadeDoor(bool fadeIn)
{
    // 1 fades in, 2 fades out and 0 is idle. mFadeValue is left as it is, so reversing a running
    // fade continues from the current opacity.
    mFadeMode = fadeIn ? 1 : 2;
}

void Door::flashAllLights(const Color& a, const Color& b, int count, bool silent)
{
    mFlashTotal = count;
    mFlashRemaining = count;
    mFlashA = a;
    mFlashB = b;
    mFlashSilent = silent;
    // All lights must start out equal, since update() flips them together and reads light 0 as the
    // phase of the whole flash. With the timer at zero the first flip comes after kBlinkInterval.
    std::fill(mLights.begin(), mLights.end(), false);
    mBlinkTimer = 0.0f;
}

void Door::_setLightColors()
{
    if (mInputs.empty())
    {
        return;
    }
    // The generator added last sets the colours, and among its fluids the last one visited
    // decides. Without inputs the current colours stay.
    for (int fluid : mInputs.back().mGenerator->mAllowedFluids)
    {
        const bool heat = fluid == ZC::FT_STEAM;
        mTopColor = heat ? COLOR_TOP_HEAT : COLOR_TOP_COOL;
        mBottomColor = heat ? COLOR_BOTTOM_HEAT : COLOR_BOTTOM_COOL;
    }
}

Color Door::litColor(int row) const
{
    // Row 0 gets the pure top colour and row 4 the pure bottom one. Row 2 of a cool panel is
    // halfway: (45, 186, 229).
    return blend(mTopColor, mBottomColor, float(row) / 4.0f);
}

void Door::update(float dt)
{
    InteractiveObject::update(dt);

    // Satisfied unless an input still needs more lights.
    if (mLitCount >= mLightCount)
    {
        mFullTimer += dt;
    }
    mTickTimer -= dt;
    mActive = true;

    bool news = false;
    for (InputData& input : mInputs)
    {
        // The generator is asked in every update, even when the surplus time is over and the count
        // is then dropped.
        const int arrived = input.mGenerator->getParticleData();
        if (arrived > 0 && mFullTimer < kSurplusTime)
        {
            input.mReceived += arrived;
            news = true;
        }
    }
    for (const InputData& input : mInputs)
    {
        // mLitCount is still the count from the previous update, because lights are added further
        // down. The door therefore turns active one update after the light that satisfies it.
        if (input.mRequired > mLitCount)
        {
            mActive = false;
        }
    }

    // How many lights the inputs have earned. Each input has an equal whole
    // share of the panel and the last one the remainder, so that the shares
    // fill all of it.
    int target = 0;
    if (mHasLightCorners && !mInputs.empty())
    {
        const int inputs = int(mInputs.size());
        const int share = mLightCount / inputs;
        for (int i = 0; i < inputs; ++i)
        {
            const InputData& input = mInputs[size_t(i)];
            // With three inputs on 20 lights the share is 6, and the last gets 20 - 12 = 8, so the
            // panel can fill completely.
            const int lights = i + 1 < inputs ? share : mLightCount - share * (inputs - 1);
            const float earned =
                input.mRequired > 0 ? std::min(1.0f, float(input.mReceived) / float(input.mRequired)) : 1.0f;
            // The ratio is capped at 1, so one input's surplus cannot light another's share.
            // Truncation withholds a light until it is fully earned: 2 received of 6 on a share of
            // 8 gives int(2.67) = 2.
            target += int(float(lights) * earned);
        }
    }

    bool sound = false;
    if (mLitCount < target)
    {
        // At most one light comes on per update, and the update that runs the timer down does not
        // add one itself.
        if (mLightStepTimer > 0.0f)
        {
            mLightStepTimer -= dt;
        }
        else
        {
            mLitCount += 1;
            mLightStepTimer = kLightStep;
            // All earlier lights are set again along with the new one, since the blink or a flash
            // may have left some of them dark.
            for (int k = 0; k < mLitCount; ++k)
            {
                mLights[size_t(fillOrderLight(k))] = true;
            }
            mBlinkTimer = 0.0f;
            sound = true;
        }
    }
    else
    {
        // Once the panel has caught up, only newly arrived fluid makes a sound.
        sound = news;
    }

    if (sound)
    {
        if (mLitCount < mLightCount)
        {
            // A completed column of five ticks at once; between those, the timer limits the ticks
            // so that fast filling does not run them together.
            if (mLitCount % 5 == 0 || mTickTimer <= 0.0f)
            {
                // Both divisions are whole-number ones, so the pitch climbs per finished column: 7
                // lights give 1 / 4 and a pitch of 1 + 0.65 * 0.25 = 1.1625.
                const float progress = std::min(1.0f, float(mLitCount / LIGHT_ROWS) / float(mLightCount / LIGHT_ROWS));
                _playSound(SOUND_TICK, 1.0f, 1.0f + 0.65f * progress);
                mTickTimer = kTickInterval;
            }
        }
        else
        {
            if (mLoopSound && mLoopSound->getState() != Kestovar::SoundEffectInstance::Playing)
            {
                // A paused loop is resumed where it stopped; play() is used only when it is not
                // paused.
                if (mLoopSound->getState() == Kestovar::SoundEffectInstance::Paused)
                {
                    mLoopSound->resume();
                }
                else
                {
                    mLoopSound->play(1.0f);
                }
            }
            // Each arrival on a full panel restarts this countdown, so the loop holds while fluid
            // keeps coming and is paused below about a quarter second after the last arrival.
            mLoopPauseTimer = kTickInterval;
        }
    }

    if (mLoopPauseTimer > 0.0f && mLoopSound)
    {
        mLoopPauseTimer -= dt;
        if (mLoopPauseTimer <= 0.0f && mLoopSound->getState() == Kestovar::SoundEffectInstance::Playing)
        {
            mLoopSound->pause();
        }
    }

    mBlinkTimer += dt;
    if (mBlinkTimer > kBlinkInterval)
    {
        mBlinkTimer = 0.0f;
        // A flash has priority over the blinking of the next light, because both use mBlinkTimer
        // and mLights.
        if (mFlashRemaining > 0)
        {
            if (mLights[0])
            {
                // A flash counts as done when its lit phase ends. With a count of 2 the panel goes
                // on, off, on, off, and the normal colours return with the last switch-off.
                mFlashRemaining -= 1;
                if (mFlashRemaining == 0)
                {
                    _setLightColors();
                }
            }
            else
            {
                // f falls as flashes are used up, moving the colour from mFlashA towards mFlashB:
                // with a count of 2 the first flash is pure mFlashA and the second the midpoint.
                const float f = std::min(1.0f, float(mFlashRemaining) / float(mFlashTotal));
                const Color colour = blend(mFlashB, mFlashA, f);
                mTopColor = colour;
                mBottomColor = colour;
                if (!mFlashSilent)
                {
                    // The pitch sinks along with f: 0.8 at f = 1, 0.55 at f = 0.5, and towards 0.3
                    // as f nears 0.
                    _playSound(SOUND_TICK, 1.0f, 0.55f + 0.25f * std::sin(Kestovar::kPi * f - Kestovar::kPi / 2.0f));
                }
            }
            for (size_t i = 0; i < mLights.size(); ++i)
            {
                mLights[i] = !mLights[i];
            }
        }
        else if (mLitCount < mLightCount)
        {
            // The light due next blinks as a hint. The check above keeps the index valid, since
            // fillOrderLight(20) would give -5.
            const size_t next = size_t(fillOrderLight(mLitCount));
            mLights[next] = !mLights[next];
        }
    }

    if (mActive)
    {
        if (mPatternState == 0)
        {
            for (int n = 0; n < mLightCount; ++n)
            {
                // Starting pattern, set once per door as mPatternState then leaves 0. Each column
                // gets three lit lights, one row lower than in the column before: rows 0 to 2,
                // then 1 to 3, then 2 to 4.
                mLights[size_t(n)] = n % 6 < 3;
            }
            // In the last column the band wraps round, and n % 6 misses the wrapped light: 15 % 6
            // is 3. Setting it by hand gives that column rows 3, 4 and 0.
            mLights[size_t(mLightCount - 5)] = true;
            mPatternState = 2;
        }
        mBlinkTimer += dt;
        if (mBlinkTimer >= kPatternStep)
        {
            mBlinkTimer = 0.0f;
            const bool first = mLights[0];
            if (mAnimation == ANIM_BLINK)
            {
                std::fill(mLights.begin(), mLights.end(), !first);
            }
            else if (mAnimation == ANIM_BLINK_ALT)
            {
                for (size_t n = 0; n < mLights.size(); ++n)
                {
                    // Neighbouring numbers are always opposite, and light 0 changes each time, so
                    // the two halves swap at each step.
                    mLights[n] = n % 2 == 0 ? !first : first;
                }
            }
            else if (mAnimation == ANIM_PULSE)
            {
                for (int column = 0; column < LIGHT_COLUMNS; ++column)
                {
                    const size_t base = size_t(column * LIGHT_ROWS);
                    // The bottom light is saved before the shift overwrites it, then goes back in
                    // at the top. Shifting from the bottom up lets each light read its neighbour's
                    // old value, so the number lit per column stays the same.
                    const bool last = mLights[base + LIGHT_ROWS - 1];
                    for (size_t row = LIGHT_ROWS - 1; row > 0; --row)
                    {
                        mLights[base + row] = mLights[base + row - 1];
                    }
                    mLights[base] = last;
                }
            }
        }
    }

    if (mFadeMode != 0)
    {
        mFadeValue += mFadeMode == 1 ? dt : -dt;
        // The fade ends as soon as the value leaves the open range 0 to 0.5; the clamp removes the
        // overshoot, so the frame stops at exactly 0 or 255.
        if (!(mFadeValue > 0.0f && mFadeValue < 0.5f))
        {
            mFadeValue = std::clamp(mFadeValue, 0.0f, 0.5f);
            mFadeMode = 0;
        }
        if (mFrameSpriteIndex >= 0 && size_t(mFrameSpriteIndex) < mForegroundSprites.size())
        {
            // The value runs to 0.5, hence the doubling: 0.25 gives int(255 * 0.5) = 127.
            const int a = mFadeValue > 0.0f ? int(255.0f * std::min(1.0f, 2.0f * mFadeValue)) : 0;
            mForegroundSprites[size_t(mFrameSpriteIndex)].mSprite->setColor(Color(a, a, a, a));
        }
    }
}

void Door::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    // Draws only what the base draws. The light panel needs its own call to drawLights().
    InteractiveObject::draw(batch, layer, debug, width);
}

void Door::drawLights(Kestovar::SpriteBatch* batch, DrawLayer layer)
{
    if (layer != 2 || !mHasLightCorners || batch == nullptr)
    {
        return;
    }
    const Vector2 p = getLocalPosition();
    const float w = mLightLowerRight.x - mLightUpperLeft.x;
    const float h = mLightLowerRight.y - mLightUpperLeft.y;
    for (int c = 0; c < LIGHT_COLUMNS; ++c)
    {
        for (int r = 0; r < LIGHT_ROWS; ++r)
        {
            Vector2 centre =
                p + mLightUpperLeft +
                Vector2((float(c) + 0.5f) * w / float(LIGHT_COLUMNS), (float(r) + 0.5f) * h / float(LIGHT_ROWS));
            Vector2 size(w / float(LIGHT_COLUMNS), h / float(LIGHT_ROWS));
            if (r == LIGHT_ROWS - 1)
            {
                // The bottom row is flatter than the others: 0.15 of the panel's height around
                // 0.85, where a regular row would be 0.2 around 0.9.
                size.y = 0.75f * h / float(LIGHT_ROWS);
                centre.y = p.y + mLightUpperLeft.y + 0.7f * h + 0.75f * h / float(LIGHT_ROWS);
            }
            // Lights are numbered column by column from the top, the same layout fillOrderLight()
            // uses.
            const bool lit = mLights[size_t(c * LIGHT_ROWS + r)];
            batch->drawQuadColored(0, centre, 0.0f, size, lit ? litColor(r) : COLOR_OFF);
        }
    }
}

} // namespace Zorrit
