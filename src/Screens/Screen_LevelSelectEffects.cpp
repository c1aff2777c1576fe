// What the level select plays for what opened on this visit: the gifts of
// dated levels unwrapping one after another, the bonus level rising out of the
// treasure chest, and the bubbles and gift particles around them.

#include "Screens/Screen_LevelSelect.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/LevelSelectIds.h"
#include "World/GameConstants.h"
#include "World/WorldEffectParticles.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Ondrel
{

using namespace Kestovar;
using namespace LevelSelectIds;

namespace
{

constexpr int SOUND_UNWRAP = 210;
constexpr int SOUND_UNWRAP_THEMED = 4000;
constexpr int SOUND_CHEST = 400;
constexpr float FALLING_FORCE = 32.0f;

using WorldEffects::r10001;

bool onTablet()
{
    return PlatformManager::getInstancePtr()->getDeviceClass() == TABLET;
}

} // namespace

int Screen_LevelSelect::liveParticles() const
{
    if (!mParticles)
    {
        return 0;
    }
    int live = 0;
    for (const auto& particle : mParticles->mParticles)
    {
        live += particle.alive ? 1 : 0;
    }
    return live;
}

// Adds one particle and notes for its slot whether it falls. There is no velocity argument: the
// motion at the start comes from the step between previous and position.
void Screen_LevelSelect::_addParticle(const Vector2& position, const Vector2& previous, float angle, float size,
                                      float life, int textureIndex, bool falls)
{
    int index = -1;
    if (mParticles && mParticles->addParticle(1.0f, position, previous, angle, Vector2(size, size), Vector2(),
                                              Vector2(), life, 0.0f, textureIndex, index))
    {
        // addParticle reports the slot it used through index. The flag is written for particles
        // that do not fall as well, since a reused slot may still carry true from its last
        // particle.
        mParticleFalls[static_cast<std::size_t>(index)] = falls;
    }
}

// Starts gift k: plays its animation, throws a ring of falling particles around its button and
// plays the button's sound. An index outside the gifts is ignored.
void Screen_LevelSelect::_playUnlockAnimationForSprite(int k)
{
    if (k < 0 || static_cast<std::size_t>(k) >= mUnlockSprites.size())
    {
        return;
    }
    Sprite& gift = *mUnlockSprites[static_cast<std::size_t>(k)];
    SharedPtr<SpriteAnimation> current = gift.getCurrentAnimation();
    // A gift with no current animation plays the first one it has; one without any animation still
    // gets its particles and sound.
    if (current.isNull() && !gift.getAnimations().empty())
    {
        current = gift.getAnimations().begin()->second;
    }
    if (!current.isNull())
    {
        gift.playAnimation(current->getName(), 0.0f);
    }

    Widget* button = mUnlockButtons[static_cast<std::size_t>(k)];
    const float w = mButtonWorldSize.x;
    const Vector2 p = button->getWorldPosition() - Vector2(0.0f, 0.25f * mButtonWorldSize.y);
    const int n = 6 + Random::global().below(3);
    const int r = Random::global().below(361);
    const float screenWidth = ScreenCoord::sScreenSize.x;
    for (int j = 0; j < n; ++j)
    {
        // Odd particles start at half speed, which spreads the ring into two circles.
        const float v = 0.01f * screenWidth * (j % 2 == 1 ? 0.5f : 1.0f);
        // Spaces the particles evenly from the random start angle r: with n = 6 they are 60
        // degrees apart, so r = 30 gives 30, 90, 150 and so on.
        const double a = (r + static_cast<double>(j) / n * 360.0) * std::numbers::pi / 180.0;
        // The previous position lies one step behind p against the wanted direction, so the
        // particle sets out along angle a.
        const Vector2 previous = p - Vector2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) * v;
        _addParticle(p, previous, 0.0f, w / 3.0f, 1.5f, 2 + Random::global().below(4), true);
    }

    const int group = GameSettings::currentLevelPackName == "LP_BOLTWICK" ? SOUND_UNWRAP_THEMED : SOUND_UNWRAP;
    SoundManager* sound = SoundManager::getInstancePtr();
    const int tracks = sound->getLiveTracksInSoundGroup(group);
    // A group without tracks has nothing to play.
    if (tracks > 0)
    {
        const int id = button->getWidgetNameAsInt();
        // Picks the track by button, so neighbouring levels sound different where the group has
        // several tracks. Button 23 with 5 tracks gives 13 % 5 = 3. Adding tracks before the
        // second remainder keeps the result from being negative, and the test above keeps the
        // divisor from being 0.
        sound->playSoundSpecific(group, ((id - FIRST_LEVEL_BUTTON) % tracks + tracks) % tracks, 1.0f);
    }
}

// Moves the chain on when a gift's animation stops: that gift is marked as unwrapped, which starts
// its fade in _updateUnlockChain, and the next gift begins at once. After the last gift the index
// equals the number of gifts, so later events fall out at the range test.
void Screen_LevelSelect::_spriteAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    if (event == nullptr || event->eventType != SpriteAnimation::EVENT_STOPPED || mUnlockIndex < 0 ||
        static_cast<std::size_t>(mUnlockIndex) >= mUnlockPlayed.size())
    {
        return;
    }
    mUnlockPlayed[static_cast<std::size_t>(mUnlockIndex)] = true;
    ++mUnlockIndex;
    if (static_cast<std::size_t>(mUnlockIndex) < mUnlockSprites.size())
    {
        _playUnlockAnimationForSprite(mUnlockIndex);
    }
}

// Runs the gifts' fades. Sprites, timers, played flags and buttons are parallel lists sharing one
// index, so gifts are not removed singly; the lists are emptied together once the last fade is
// over.
void Screen_LevelSelect::_updateUnlockChain(float dt)
{
    if (mStartUnlocks)
    {
        if (!mUnlockSprites.empty())
        {
            // The index must be set before the animation starts, because the stop event is
            // credited to whichever gift mUnlockIndex names.
            mUnlockIndex = 0;
            _playUnlockAnimationForSprite(0);
        }
        mStartUnlocks = false;
    }

    bool over = false;
    const std::size_t count = mUnlockSprites.size();
    for (std::size_t k = 0; k < count && k < mUnlockSprites.size(); ++k)
    {
        mUnlockSprites[k]->update(dt);
        if (!mUnlockPlayed[k])
        {
            continue;
        }
        // The timer advances only once the unwrap has ended, so each fade lasts one second from
        // then, however long the animation took.
        const float t = mUnlockTimers[k] + dt;
        mUnlockTimers[k] = t;
        if (t < 1.0f)
        {
            // Fades colour and alpha together: at t = 0.5 all four channels are 255 - 127 = 128.
            const int c = 255 - static_cast<int>(255.0f * t);
            mUnlockSprites[k]->setColor(Color(c, c, c, c));
            mUnlockSprites[k]->setLocalScale(mUnlockEndScale + (mUnlockStartScale - mUnlockEndScale) * t);
            // The button grows while its gift fades. The curve is read at 1.5 times the fade time,
            // so its input passes 1 after two thirds of a second.
            const float a = evaluateOr(mGrowCurve, 1.5f * t);
            if (auto* button = dynamic_cast<Widget_PushButton*>(mUnlockButtons[k]))
            {
                button->setBaseSize(Vector2(a * mButtonWorldSize.x, a * mButtonWorldSize.y));
                button->mTextScale = a * mButtonTextScale;
            }
        }
        else if (k + 1 < count)
        {
            // A gift that is done but not the last only stops being handled. It keeps its place,
            // so the indexes of the gifts after it stay valid.
            mUnlockPlayed[k] = false;
        }
        else
        {
            over = true;
        }
    }
    if (over)
    {
        mUnlockSprites.clear();
        mUnlockPlayed.clear();
        mUnlockTimers.clear();
        mUnlockButtons.clear();
    }
}

// Waits for the lid's marker with value 0, then puts the bonus button at its starting point and
// shows it. Other sprites, other events and a visit without a bonus button are ignored.
void Screen_LevelSelect::_treasureSpriteAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    if (event == nullptr || event->sprite == nullptr || std::strcmp(event->sprite->getName(), "treasureLid") != 0 ||
        event->eventType != SpriteAnimation::EVENT_MARKER || event->value != 0 || mBonusButtonId < 0)
    {
        return;
    }
    mRevealedButton = widget(mBonusButtonId);
    if (mRevealedButton == nullptr)
    {
        return;
    }
    const int layer = mRevealedButton->getLayer();
    // The button ends up between the two halves of the chest, with the lid one layer below it and
    // the body one above: for layer 5, lid 4 and body 6. The particles share the button's layer.
    mChestLid->setLayer(layer - 1);
    mChestBody->setLayer(layer + 1);
    mParticleLayer = layer;
    mRevealedButton->setLocalPosition(mRevealStart);
    mRevealedButton->mVisible = true;
}

// Lifts the button in one second. mRevealedButton doubles as the switch: it is null until the
// lid's marker arrives and again once the rise has ended.
void Screen_LevelSelect::_updateChestRise(float dt)
{
    if (mRevealedButton == nullptr)
    {
        return;
    }
    const float s = mRevealTime + dt;
    mRevealTime = std::min(1.0f, s);
    // Half a cosine wave, slow at both ends: a quarter of the time covers about 0.15 of the way,
    // half the time covers 0.5. Clamping the time to 1 makes the button stop exactly at
    // mRevealEnd, even after a long frame.
    const float f = 0.5f - 0.5f * static_cast<float>(std::cos(std::numbers::pi * mRevealTime));
    mRevealedButton->setLocalPosition(mRevealStart + (mRevealEnd - mRevealStart) * f);
    if (s >= 1.0f)
    {
        mRevealedButton = nullptr;
    }
}

void Screen_LevelSelect::_chestBurst()
{
    Widget* anchor = widget(W_CHEST_BODY);
    if (anchor == nullptr || !mChestBody)
    {
        return;
    }
    const Vector2 chest = anchor->mBaseSize * anchor->getWorldScale();
    const Vector2 q = mChestBody->getWorldPosition();
    const float screenWidth = ScreenCoord::sScreenSize.x;
    const bool tablet = onTablet();
    for (int i = 0; i < 20; ++i)
    {
        // The random draw is scaled to a share of the screen width: a draw of 5000 adds 0.0125 to
        // 0.025, so the size is 0.0375 of the width.
        const float size = screenWidth * (0.025f + r10001() * 0.0000025f);
        const Vector2 position(q.x - 0.5f * chest.x + r10001() * 0.0001f * (0.5f * chest.x + 0.5f * chest.y), q.y);
        const float bx = chest.x * (-0.006f + r10001() * 0.0000012f);
        // This offset is positive and goes into the previous position, which puts that point lower
        // on the screen, so the particle sets out upwards.
        const float by = chest.y * (0.0075f + r10001() * 0.00000075f);
        const float u5 = r10001();
        // Tablets get twice the life: a draw of 5000 gives 4.5 there and 2.25 elsewhere.
        const float life = tablet ? 3.0f + u5 * 0.0003f : 1.5f + u5 * 0.00015f;
        const float angle = static_cast<float>(Random::global().below(60) - 30);
        const int textureIndex = Random::global().below(2);
        _addParticle(position, position + Vector2(bx, by), angle, size, life, textureIndex, false);
    }
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_CHEST, 1.0f, 1.0f);
}

void Screen_LevelSelect::_updateParticles(float dt)
{
    if (!mParticles)
    {
        return;
    }
    mParticles->updateParticles(dt);
    for (std::size_t i = 0; i < mParticles->mParticles.size(); ++i)
    {
        auto& particle = mParticles->mParticles[i];
        if (particle.alive && mParticleFalls[i])
        {
            // Added after updateParticles, so the force takes effect with the next update.
            // mParticleFalls must have an entry for every slot of the set.
            particle.force.y += FALLING_FORCE;
        }
    }
    // The chance is taken once per call and does not depend on dt, so the number of bubbles
    // follows the number of updates.
    if (GameSettings::currentStoryline != OndrelConstants::ST_MYSTERY && Random::global().below(15) == 0)
    {
        _addAmbientBubble();
    }
}

void Screen_LevelSelect::_addAmbientBubble()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float size = screen.x * (0.025f + r10001() * 0.0000025f);
    // Starts just below the bottom edge, so the bubble rises into view instead of appearing on the
    // screen.
    const Vector2 position(r10001() * 0.0001f * screen.x, 1.05f * screen.y);
    const float dx = -0.25f + r10001() * 0.00005f;
    const float dy = 0.4f + r10001() * 0.00002f;
    const float u5 = r10001();
    // A draw of 5000 gives a life of 7.5 in the lost-levels storyline and 6 in the others; a
    // tablet doubles either value.
    float life = GameSettings::currentStoryline == OndrelConstants::ST_LOSTLEVELS ? 6.875f + u5 * 0.000125f
                                                                                  : 5.5f + u5 * 0.0001f;
    if (onTablet())
    {
        life *= 2.0f;
    }
    const float angle = static_cast<float>(Random::global().below(60) - 30);
    const int textureIndex = Random::global().below(2);
    _addParticle(position, position + Vector2(dx, dy), angle, size, life, textureIndex, false);
}

// Opens the pack's locked dated levels without looking at their start dates, either all of them or
// just the first, and queues their gifts. A level without a button is still opened in the
// database.
void Screen_LevelSelect::_openDatedLevelsNow(bool all)
{
    const std::string& pack = GameSettings::currentLevelPackName;
    auto it = PlayerDatabase::rows("SELECT Name, Unlocked, Type FROM LevelInfo WHERE PackName=?", {pack});
    int i = 0;
    bool any = false;
    while (i < MAX_ROWS && it.next())
    {
        // Counts rows that are skipped below as well, because the button's id comes from the
        // level's place in the whole pack: the fourth row belongs to button 13 even if it is the
        // first to open.
        const int row = i++;
        if (it.getIntAtIndex(2) != TYPE_DATED || it.getBoolAtIndex(1))
        {
            continue;
        }
        PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE Name=? AND PackName=?",
                                {it.getStringAtIndex(0), pack});
        if (auto* button = widgetAs<Widget_PushButton>(FIRST_LEVEL_BUTTON + row))
        {
            const std::string face =
                pack == "LP_BOLTWICK" ? "/Textures/Boltwick_UI_level_icon_0" : "/Textures/level_icon_0.png";
            button->setNormalTexture(TextureManager::getManager()->getTexture(face, SharedPtr<Callback>(),
                                                                              FileManager::PLATFORM_TAGGED, false));
            button->_applyTile();
            button->mText = std::to_string(row + 1);
            button->_resizeFont();
            _addGift(button, row, false);
            // Shrinks the button and its text to nothing; _updateUnlockChain grows both back while
            // the gift fades.
            button->setBaseSize(Vector2(0.0f, 0.0f));
            button->mTextScale = 0.0f;
        }
        any = true;
        if (!all)
        {
            break;
        }
    }
    if (any)
    {
        mStartUnlocks = true;
    }
}

} // namespace Ondrel
