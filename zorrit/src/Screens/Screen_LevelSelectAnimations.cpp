// The sibling level select's animations: the gifts standing on the tiles and
// their fitting, the unlock sequence that opens them one by one, the bursts
// and snow, and the jiggle of the tiles.

#include "Screens/Screen_LevelSelect.h"

#include "Drawing/PlatformTexture.h"
#include "World/ZC.h"

#include "GameKit/SelectRules.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Math/Curve.h"
#include "Math/MathConstants.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Animates the level select by the frame time: gifts over the tiles, the opening sequence, the
// bursts, the snow and the jiggles. _addGift puts a wrapped gift in mGifts and an opening one in
// mUnlockingGifts, where mUnlockIndex names the gift now opening. That sprite's stop event marks
// it as fading and starts the next one, while _updateUnlocking fades the gift and grows its
// button. Opened gifts stay in the list until the last has faded, so the index keeps its meaning
// throughout.
std::mt19937& randomSource()
{
    // The fixed seed gives the same sequence of draws in each run; gifts, bursts and snow share
    // it, so one extra draw shifts all later ones.
    static std::mt19937 source(5);
    return source;
}

// A uniform value from 0 to `range`.
float uniform(float range)
{
    return std::uniform_real_distribution<float>(0.0f, range)(randomSource());
}
int uniformInt(int low, int high)
{
    // Both ends are included: uniformInt(6, 8) can return 8.
    return std::uniform_int_distribution<int>(low, high)(randomSource());
}

} // namespace

Vector2 Screen_LevelSelect::_fittedScale(const Gift& gift) const
{
    const Vector2 frame = gift.sprite->getCurrentSize();
    const float larger = std::max(frame.x, frame.y);
    // A missing button or an empty frame gives scale one, which also keeps the division below from
    // dividing by zero.
    if (gift.button == nullptr || larger <= 0.0f)
    {
        return Vector2(1.0f, 1.0f);
    }
    const Vector2 size = gift.button->mBaseSize * gift.button->getWorldScale();
    // Both axes divide by the frame's longer side: a 200 by 100 frame over a 100 by 100 button
    // scales by 0.5 each way and covers 100 by 50.
    return Vector2(size.x / larger, size.y / larger);
}

void Screen_LevelSelect::_addGift(Widget_PushButton* button, int row, bool opening)
{
    // The pictures repeat every three rows, so row 4 takes picture 1. The row must not be
    // negative, or the cast makes a huge index.
    const std::size_t kind = static_cast<std::size_t>(row % 3);
    Gift gift;
    gift.button = button;
    gift.sprite = std::make_unique<Sprite>("gift" + std::to_string(row), button->getWorldPosition(), 0.0f,
                                           Vector2(1.0f, 1.0f), 0);
    gift.sprite->loadFromXML(CALENDAR_SPRITES[kind], SharedPtr<Callback>());
    // Reset before the button's world scale is read below, so a squash left by a jiggle does not
    // enter the gift's size.
    button->setLocalScale(Vector2(1.0f, 1.0f));
    if (!opening)
    {
        gift.sprite->setLocalScale(_fittedScale(gift));
        gift.sprite->setLayer(button->getLayer() + 1);
        // Between 0 and 2 seconds, so the gifts do not all start their idle animation together; a
        // draw of 5000 gives one second.
        gift.idleDelay = static_cast<float>(std::uniform_int_distribution<int>(0, 10000)(randomSource())) * 0.0002f;
        mGifts.push_back(std::move(gift));
        return;
    }
    // Only opening gifts report their events, so the end of an idle animation cannot advance the
    // unlock sequence.
    gift.sprite->setEventCallback(guarded(&Screen_LevelSelect::_spriteAnimationEventCallback));
    if (!mUnlockScalesSet)
    {
        // Every opening gift of the visit takes the first one's scales.
        SharedPtr<Texture> face = platformTexture(CALENDAR_TEXTURES[kind]);
        const Vector2 size = button->mBaseSize * button->getWorldScale();
        const Vector2 frame = gift.sprite->getCurrentSize();
        if (!face.isNull() && face->width_ > 0 && frame.x > 0.0f && frame.y > 0.0f)
        {
            // The width fits the button and the height follows the texture's proportions: a 100 by
            // 100 button, a 200 by 200 frame and a 100 by 150 texture give 0.5 by 0.75.
            mFinalScale = Vector2(size.x / frame.x, size.y * static_cast<float>(face->height_) /
                                                        (frame.y * static_cast<float>(face->width_)));
            mOpeningScale = mFinalScale * 2.0f;
        }
        // Set even when the texture or frame had no size; the scales then keep their earlier
        // values for the whole visit.
        mUnlockScalesSet = true;
    }
    gift.sprite->setLocalScale(mFinalScale);
    gift.sprite->setLayer(button->getLayer() + 1);
    mUnlockingGifts.push_back(std::move(gift));
}

void Screen_LevelSelect::_playUnlockAnimationForSprite(std::size_t index)
{
    // An index past the end does nothing, so an empty list needs no check by the caller.
    if (index >= mUnlockingGifts.size())
    {
        return;
    }
    Gift& gift = mUnlockingGifts[index];
    gift.sprite->playAnimation("open");
    if (!mBursts || gift.button == nullptr)
    {
        return;
    }
    // A burst of 6 to 8 particles, evenly spread from a random angle.
    const Vector2 centre = gift.button->getWorldPosition() - Vector2(0.0f, 0.25f * mReferenceSize.y);
    const int count = uniformInt(6, 8);
    const float base = uniform(360.0f);
    const float step = 0.005f * ScreenCoord::sScreenSize.x;
    const float size = mReferenceSize.x / 3.0f;
    for (int k = 0; k < count; ++k)
    {
        // Six particles from a base of 30 degrees leave at 30, 90, 150 and so on, 60 degrees
        // apart.
        const float degrees = base + static_cast<float>(k) * 360.0f / static_cast<float>(count);
        const float radians = degrees * Kestovar::kPi / 180.0f;
        const Vector2 outward(std::cos(radians) * step, std::sin(radians) * step);
        int slot = -1;
        // The second position lies one step behind the first on the ray, so the outward motion is
        // given as a difference of positions.
        mBursts->addParticle(1.0f, centre, centre - outward, 0.0f, Vector2(size, size), Vector2::Zero, Vector2::Zero,
                             BURST_LIFE, 0.0f, uniformInt(2, 5), slot);
    }
}

void Screen_LevelSelect::_updateParticles(float dt)
{
    if (mBursts)
    {
        mBursts->updateParticles(dt);
        for (Particle& particle : mBursts->mParticles)
        {
            if (particle.alive)
            {
                // Added after the update, so this pull first counts in the next frame.
                particle.force = particle.force + Vector2(0.0f, BURST_FALL);
            }
        }
    }
    if (!mSnow)
    {
        return;
    }
    mSnow->updateParticles(dt);
    // At most one flake starts per frame, however long the frame was; the next follows after 0.5
    // to 0.8 seconds.
    if (mNextSnowflake > dt)
    {
        mNextSnowflake -= dt;
        return;
    }
    mNextSnowflake = 0.5f + uniform(0.3f);
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 position(uniform(screen.x), -0.05f * screen.y);
    // With y growing downwards, the flake starts just above the screen and its previous position
    // is higher still, so it moves down with a slight sideways drift.
    const Vector2 previous = position + Vector2(uniform(0.5f) - 0.25f, -(1.5f + uniform(1.5f)));
    const float size = screen.x * (0.025f + uniform(0.025f));
    const bool tablet = PlatformManager::getInstancePtr()->getDeviceClass() == PlatformManager::DeviceTablet;
    const float life = tablet ? 9.0f + uniform(4.0f) : 4.5f + uniform(2.0f);
    int slot = -1;
    mSnow->addParticle(1.0f, position, previous, static_cast<float>(uniformInt(0, 359)), Vector2(size, size),
                       Vector2::Zero, Vector2::Zero, life, 0.0f, uniformInt(0, 5), slot);
}

void Screen_LevelSelect::_spriteAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    // The event is not matched to a sprite: it is taken to come from the gift at mUnlockIndex, so
    // only one gift may be opening at a time.
    if (event == nullptr || event->eventType != SpriteAnimation::EVENT_STOPPED || mUnlockIndex < 0 ||
        static_cast<std::size_t>(mUnlockIndex) >= mUnlockingGifts.size())
    {
        return;
    }
    mUnlockingGifts[static_cast<std::size_t>(mUnlockIndex)].fading = true;
    // After the last gift the index equals the list's size, and the check above ignores further
    // stop events.
    ++mUnlockIndex;
    if (static_cast<std::size_t>(mUnlockIndex) < mUnlockingGifts.size())
    {
        _playUnlockAnimationForSprite(static_cast<std::size_t>(mUnlockIndex));
    }
}

float Screen_LevelSelect::getJiggle(const Widget* button) const
{
    const auto it = mJiggles.find(const_cast<Widget*>(button));
    return it == mJiggles.end() ? 0.0f : it->second;
}

void Screen_LevelSelect::_updateGifts(float dt)
{
    for (Gift& gift : mGifts)
    {
        if (gift.idleDelay > 0.0f)
        {
            gift.idleDelay -= dt;
            if (gift.idleDelay <= 0.0f)
            {
                gift.sprite->playAnimation("idle");
                // The fit depends on the sprite's current size, so it is worked out again once the
                // animation has changed.
                gift.sprite->setLocalScale(_fittedScale(gift));
            }
        }
    }
}

void Screen_LevelSelect::_updateJiggles(float dt)
{
    auto amount = [this](float& left, float elapsed) {
        // The time is clamped at zero and the amount still applied, so the frame that ends a
        // jiggle also sets its final scale.
        left = std::max(left - elapsed, 0.0f);
        const float q = GameKit::SelectRules::jiggleProgress(left, ZC::JIGGLE_DURATION);
        const float bounce = mBounceCurve.isNull() ? 1.0f : mBounceCurve->evaluate(1.0f - q);
        return GameKit::SelectRules::jiggleAmount(bounce, ZC::JIGGLE_CURVE_FACTOR);
    };
    for (auto& [button, left] : mJiggles)
    {
        if (left > 0.0f)
        {
            const float k = amount(left, dt);
            // The axes move in opposite directions: k = 0.1 gives 1.1 wide by 0.9 high.
            button->setLocalScale(Vector2(1.0f + k, 1.0f - k));
        }
    }
    for (auto& [sprite, left] : mGiftJiggles)
    {
        if (left > 0.0f)
        {
            const float k = amount(left, dt);
            for (Gift& gift : mGifts)
            {
                // The key is only compared with the gifts' pointers, so an entry whose gift has
                // left mGifts is not dereferenced.
                if (gift.sprite.get() == sprite)
                {
                    sprite->setLocalScale(_fittedScale(gift) + Vector2(k, -k));
                }
            }
        }
    }
}

void Screen_LevelSelect::_updateUnlocking(float dt)
{
    for (std::size_t i = 0; i < mUnlockingGifts.size(); ++i)
    {
        Gift& gift = mUnlockingGifts[i];
        gift.sprite->update(dt);
        if (!gift.fading)
        {
            continue;
        }
        gift.progress += dt;
        const float p = gift.progress;
        if (p < 1.0f)
        {
            // All four channels fall together; at p = 0.5 the value is 255 - 127 = 128.
            const auto a = static_cast<unsigned char>(255 - static_cast<int>(p * 255.0f));
            gift.sprite->setColor(Color(a, a, a, a));
            gift.sprite->setLocalScale(mFinalScale + (mOpeningScale - mFinalScale) * p);
            // The curve is read half again as fast as the gift fades, so its position 1.0 is
            // reached at p = 2/3.
            const float v = mPopCurve.isNull() ? p : mPopCurve->evaluate(p * 1.5f);
            if (gift.button != nullptr)
            {
                gift.button->setBaseSize(mReferenceSize * v);
                gift.button->mTextScale = v * mReferenceTextScale;
            }
        }
        else if (i + 1 < mUnlockingGifts.size())
        {
            // Not the last gift: it stays in the list so later indices do not shift, and its
            // button gets the exact reference size.
            gift.fading = false;
            if (gift.button != nullptr)
            {
                gift.button->setBaseSize(mReferenceSize);
                gift.button->mTextScale = mReferenceTextScale;
            }
        }
        else
        {
            // The last gift has faded: every opened gift goes.
            for (Gift& done : mUnlockingGifts)
            {
                if (done.button != nullptr)
                {
                    done.button->setBaseSize(mReferenceSize);
                    done.button->mTextScale = mReferenceTextScale;
                }
            }
            mUnlockingGifts.clear();
            // Leave at once: the clear has destroyed the element that gift refers to.
            return;
        }
    }
}

} // namespace Zorrit
