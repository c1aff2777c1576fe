// The main menu's frame: the menu update, the particles, widget events, the
// back key and drawing.

#include "Screens/Screen_MainMenu.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/WorldEffectParticles.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Turns degrees into radians for std::cos and std::sin: 180 * kDegrees is pi.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr int kSoundNotePop = 10;
constexpr int kSoundWaterPop = 21;
// Particle frames: two notes and the drop.
constexpr int kFrameDrop = 2;

using WorldEffects::r10001;

// Adds one square particle. Its starting motion is given as two positions rather than as a
// velocity: the step from previous to position sets direction and speed, so callers place previous
// behind the point of emission. The index handed to the set is a local that is dropped on return,
// so a caller cannot reach the particle again.
void addParticle(ParticleSet* particles, const Vector2& position, const Vector2& previous, float angle, float size,
                 float lifetime, int frame)
{
    int index = -1;
    particles->addParticle(1.0f, position, previous, angle, Vector2(size, size), Vector2(), Vector2(), lifetime, 0.0f,
                           frame, index);
}

} // namespace

// Walks the slots up to and including mHighestIndex. Dead slots can lie between live ones, so the
// index alone is no count and each alive flag has to be looked at. Without a particle set the
// answer is 0.
int Screen_MainMenu::liveParticles() const
{
    if (mParticles == nullptr)
    {
        return 0;
    }
    int count = 0;
    for (int i = 0; i <= mParticles->mHighestIndex; ++i)
    {
        if (mParticles->mParticles[static_cast<size_t>(i)].alive)
        {
            ++count;
        }
    }
    return count;
}

// ------------------------------------------------------------------ menu update

void Screen_MainMenu::updateMenu(float dt)
{
    // One frame of the loaded menu. mMenuTime advances before updateMusicNote() reads it. The
    // timers run in two directions: the pop times and mThemeCooldown count down towards zero,
    // while mCharacterTouchTime counts up and is then reset.
    updateSecretLevel();
    sendConnectionQueryOnce();

    mMenuTime += dt;
    if (mCharacter != nullptr)
    {
        mCharacter->update(dt);
    }
    if (mThemeCooldown > 0.0f)
    {
        mThemeCooldown -= dt;
    }
    if (mParticles != nullptr)
    {
        mParticles->updateParticles(dt);
    }

    if (GameSettings::musicOn)
    {
        updateMusicNote(dt);
    }
    // Has to follow updateMusicNote(): both write the note's base size, and the later write wins.
    // In the other order the bob would wipe out the squash of a tapped note.
    if (Widget* note = widget(W_MUSIC_NOTE); note != nullptr && mMusicNotePopTime > 0.0f)
    {
        popWidget(W_MUSIC_NOTE, mMusicNotePopTime, note->getSize(), dt);
    }
    updateBirthdayButton(dt);
    if (mWaterPopTime > 0.0f)
    {
        popWidget(W_WATER, mWaterPopTime, mWaterButtonSize, dt);
    }
    updateBadgePops(dt);
    sendStartupRequests(true);

    // Zero means unlocked, so the clock runs only once a tap has made it positive. At 2.5 seconds
    // it is set back to exactly 0.0f, the value handleEvent() compares with before it takes the
    // next tap.
    if (mCharacterTouchTime > 0.0f)
    {
        mCharacterTouchTime += dt;
        if (mCharacterTouchTime >= CHARACTER_TAP_LOCK)
        {
            mCharacterTouchTime = 0.0f;
        }
    }
    mWidgetMgr->update(dt);
    developerJump();
}

// Places the note from mMenuTime alone, so the pose does not build up rounding errors from frame
// to frame. The angle grows by 4 per second: a full swing takes about 1.57 seconds, and since the
// height uses |sin| the note hops twice in that time.
void Screen_MainMenu::updateMusicNote(float dt)
{
    if (Widget* note = widget(W_MUSIC_NOTE))
    {
        const double a = 4.0 * static_cast<double>(mMenuTime);
        // The vertical offset runs from 0 to -5 and never goes positive, so the note bounces off
        // its base line. Its size peaks at 2.5 percent above normal where |cos| is 1, which is
        // where it touches that line.
        note->setLocalPosition(mMusicNoteBasePos + Vector2(static_cast<float>(5.0 * std::cos(a)),
                                                           static_cast<float>(-5.0 * std::fabs(std::sin(a)))));
        note->setBaseSize(mMusicNoteSize * static_cast<float>(1.0 + 0.025 * std::fabs(std::cos(a))));
        note->setRotation(static_cast<float>(10.0 * std::cos(a)));
    }
    if (Widget* side = widget(W_MUSIC_NOTE_SIDE))
    {
        // The companion swings half as far, in the opposite sense and six frames late: at 60
        // frames per second the lag is 0.1 seconds.
        side->setRotation(static_cast<float>(-5.0 * std::cos(4.0 * (static_cast<double>(mMenuTime) - 6.0 * dt))));
    }
    mNoteTimer += dt;
    if (mNoteTimer > 0.5f)
    {
        // Starting again from zero rather than subtracting 0.5 means a long frame yields one note,
        // not a backlog of them. The timer stands still while the music is off, as this method is
        // not called then.
        mNoteTimer = 0.0f;
        addDriftingNote();
    }
}

// Squashes and stretches a widget along the shared badge curve. popTime belongs to the caller and
// runs from 0.75 down to 0; it is the caller's sign that a pop is in progress. Until the curve is
// ready the method returns without touching it, so the pop waits instead of running out unseen.
void Screen_MainMenu::popWidget(int id, float& popTime, const Vector2& size, float dt)
{
    if (!mBadgePopCurveReady)
    {
        return;
    }
    // Clamping at zero makes the last frame read the very end of the curve. The factor maps the
    // elapsed time to 0..1: with 0.375 seconds left the curve is read at 0.5. Both constants
    // follow from POP_TIME and must change with it.
    const float t = std::max(0.0f, popTime - dt);
    popTime = t;
    const float c = mBadgePopCurve->evaluate((0.75f - t) * 1.3333334f);
    if (Widget* popped = widget(id))
    {
        // A curve value of 1 is the resting size. Width and height move in opposite ways: at 1.2
        // the width becomes 1.11 times and the height 0.89 times the given size.
        popped->setBaseSize(Vector2(size.x + (c - 1.0f) * 0.55f * size.x, size.y - (c - 1.0f) * 0.55f * size.y));
    }
}

// ------------------------------------------------------------------ particles

void Screen_MainMenu::addDriftingNote()
{
    if (mParticles == nullptr)
    {
        return;
    }
    // The start point comes from the base position, not from the bobbing one, so the stream of
    // notes has a steady source.
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float w = mMusicNoteSize.x;
    const Vector2 p(mMusicNoteBasePos.x + 0.25f * w, mMusicNoteBasePos.y);
    // Scaling by the screen size keeps the drift alike on different displays. A draw of 0 gives
    // offsets of -0.001 and 0.001 of the screen, a draw of 10000 gives -0.0005 and 0.002. These
    // place the previous position to the left with a larger y, so the note sets off to the right
    // and upwards.
    const float dx = -0.001f * screen.x + 5e-8f * screen.x * r10001();
    const float dy = 0.001f * screen.y + 1e-7f * screen.y * r10001();
    const float lifetime = 1.0f + 0.00005f * r10001();
    const float angle = static_cast<float>(Random::global().below(60) - 30);
    const int frame = Random::global().below(2);
    addParticle(mParticles, p, p + Vector2(dx, dy), angle, w / 3.0f, lifetime, frame);
}

// Sends ten notes out in a ring from where the note is at this moment, bob included. The
// directions are 36 degrees apart from a random start, and the speed alternates between 5 and 2.5,
// which gives an inner and an outer ring. With a0 = 10, k = 3 heads for 118 degrees at 2.5.
void Screen_MainMenu::burstNotes()
{
    Widget* note = widget(W_MUSIC_NOTE);
    if (mParticles == nullptr || note == nullptr)
    {
        return;
    }
    const Vector2 p = note->getLocalPosition() + Vector2(0.0f, 0.25f * mMusicNoteSize.y);
    const int a0 = Random::global().below(361);
    for (int k = 0; k < 10; ++k)
    {
        const double b = (a0 + 36 * k) * kDegrees;
        const float v = k % 2 == 0 ? 5.0f : 2.5f;
        const Vector2 previous = p - Vector2(static_cast<float>(std::cos(b)), static_cast<float>(std::sin(b))) * v;
        addParticle(mParticles, p, previous, 0.0f, mMusicNoteSize.x / 3.0f, 0.7f, Random::global().below(2));
    }
}

// Sends five drops out in a narrow fan at 80, 83, 86, 89 and 92 degrees. The sine is close to 1
// there, so they start almost straight along positive y, against the way the drifting notes rise.
// Even drops get twice the speed range of odd ones, and each has its own random size.
void Screen_MainMenu::squirtDrops()
{
    Widget* water = widget(W_WATER);
    if (mParticles == nullptr || water == nullptr)
    {
        return;
    }
    const Vector2 p = water->getLocalPosition() + Vector2(0.0f, 0.25f * mWaterButtonSize.y);
    for (int k = 0; k < 5; ++k)
    {
        const double b = (80 + 3 * k) * kDegrees;
        const float v = k % 2 == 0 ? 4.0f + 0.0004f * r10001() : 2.0f + 0.0002f * r10001();
        const float s = mWaterButtonSize.x / (6.0f + 0.0002f * r10001());
        const Vector2 previous = p - Vector2(static_cast<float>(std::cos(b)), static_cast<float>(std::sin(b))) * v;
        addParticle(mParticles, p, previous, 0.0f, s, 0.7f, kFrameDrop);
    }
}

// ------------------------------------------------------------------ input

bool Screen_MainMenu::isSilentButton(int id) const
{
    return id == W_CHARACTER || id == W_DEBUG_ORDER || MenuScreen::isSilentButton(id);
}

void Screen_MainMenu::handleEvent(int id, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)result;
    (void)source;
    // Runs before the switch so that the tap on W_DEBUG_ORDER is already the newest entry when
    // checkDebugOrder() compares. Events of other widgets are recorded too, which is why ids below
    // the badges give negative values: 202 becomes -798.
    mTapHistory.push(id - W_BADGE_FIRST);

    // The badges, the music note and the water drop take part in the hidden
    // sequences; the note and the drop match no entry, so they can only break
    // one (with the error sound, in place of their own).
    bool errorSounded = false;
    if (isBadge(id) || id == W_MUSIC_NOTE || id == W_WATER)
    {
        const bool badge = isBadge(id);
        // Read before badgeTapped(), because that call takes this tap into the sequence and can
        // change the matched count. With fewer than two matches the note and the drop keep their
        // own sound.
        errorSounded = !badge && mSequence.matched() >= 2;
        badgeTapped(id - W_BADGE_FIRST, badge);
    }

    SoundManager* sound = SoundManager::getInstancePtr();
    switch (id)
    {
        case W_PLAY:
            ScreenManager::popAllScreens();
            ScreenManager::pushScreen(ST_WorldSelect);
            commitStandardFade();
            break;
        case W_ACHIEVEMENTS: sendMessage(MID_ShowAchievements); break;
        case W_ANIMATION_TEST: {
            PropertyList camera;
            camera.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
            camera.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
            ScreenManager::pushScreen(ST_AnimationTest, camera);
            commitStandardFade();
            break;
        }
        case W_ACHIEVEMENTS_TEST:
            ScreenManager::pushScreen(ST_AchievementsTest);
            commitStandardFade();
            break;
        case W_CHARACTER:
            if (mCharacter != nullptr && mCharacterTouchTime == 0.0f)
            {
                // A tiny positive value closes the lock and starts the clock in updateMenu(),
                // which advances only values above zero.
                mCharacterTouchTime = 0.00001f;
                mCharacter->playAnimationFromGroup("Touch", SkeletonActor::ASS_Always, APM_Once, -1, true);
            }
            break;
        case W_MUSIC_NOTE:
            // One pop at a time: a tap during a pop neither restarts the curve nor adds notes.
            // With the music off the tap still counts for the hidden sequences above.
            if (GameSettings::musicOn && mMusicNotePopTime <= 0.0f)
            {
                mMusicNotePopTime = POP_TIME;
                if (!errorSounded)
                {
                    sound->playSoundFromGroup(kSoundNotePop, 1.0f, 1.0f);
                }
                burstNotes();
            }
            break;
        case W_WATER:
            if (mWaterPopTime <= 0.0f)
            {
                mWaterPopTime = POP_TIME;
                if (!errorSounded)
                {
                    sound->playSoundFromGroup(kSoundWaterPop, 1.0f, 1.0f);
                }
                squirtDrops();
            }
            break;
        case W_TITLE:
            ScreenManager::popAllScreens();
            ScreenManager::pushScreen(ST_TitleMenu);
            commitStandardFade();
            break;
        case W_HIDE_DEVELOPER:
            for (int hidden : {int(W_HIDE_DEVELOPER), int(W_VERSION), int(W_ANIMATION_TEST), int(W_ACHIEVEMENTS_TEST)})
            {
                if (Widget* each = widget(hidden))
                {
                    each->mVisible = false;
                }
            }
            break;
        case W_DEBUG_ORDER: checkDebugOrder(); break;
        case W_BIRTHDAY:
            GameSettings::goPlayLevel("/Levels/make_a_wish", -1, {});
            GameSettings::mBirthdayLevelPlayed = true;
            break;
        default: break;
    }
}

void Screen_MainMenu::checkDebugOrder()
{
    // Too short a history is kept, so an early tap on the widget does not throw away what was
    // entered so far.
    if (mTapHistory.mCount < DEBUG_ORDER_LENGTH)
    {
        return;
    }
    bool matches = true;
    for (int i = 0; i < DEBUG_ORDER_LENGTH && matches; ++i)
    {
        // The i-th oldest of the ten held: the newest sits at the head.
        const int slot =
            (mTapHistory.mHead - (DEBUG_ORDER_LENGTH - 1 - i) + 2 * mTapHistory.mCapacity) % mTapHistory.mCapacity;
        // Twice the capacity is added because % keeps the sign of a negative dividend. For a
        // capacity of 10 and a head of 3, i = 0 gives 14 % 10 = 4, the oldest entry, and i = 9
        // gives 3, the newest.
        matches = mTapHistory.mData[slot] == DEBUG_ORDER[i];
    }
    // Cleared whether or not the order matched, so another try needs ten new events.
    mTapHistory.mHead = 0;
    mTapHistory.mCount = 0;
    if (matches)
    {
        PropertyList query;
        query.setValueForKey("verbose", Property(1));
        sendMessage(MID_BuildInfoQuery, query);
    }
}

void Screen_MainMenu::backKeyPressed()
{
    // Ignores the key while another screen is on top, while loading, or during a transition.
    // Unlike W_TITLE, this pushes the title menu without popping the stack and commits without the
    // standard fade.
    GameScreen* top = ScreenManager::peekTop();
    if (top == nullptr || top->mName != ST_MainMenu || !mLoadingDone || ScreenManager::isTransitioning())
    {
        return;
    }
    ScreenManager::pushScreen(ST_TitleMenu);
    ScreenManager::commitScreenChanges();
}

// ------------------------------------------------------------------ drawing

void Screen_MainMenu::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    // This blend function expects colours already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    loadScreenMatrices();

    // Each pass is a batch of its own, flushed before the next one starts. That keeps widgets,
    // character and particles stacked in call order; a single batch would leave their order to the
    // layers.
    auto pass = [this](auto&& body) {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        body();
        mSpriteBatch.flush();
    };
    if (mLoadingDone)
    {
        // The character stands in front of widget layers up to 3 and behind
        // those from 4 on.
        pass([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, -1, 3); });
        if (mCharacter != nullptr)
        {
            pass([this] {
                mCharacter->draw(&mSpriteBatch, true, false);
                mCharacter->drawProps(&mSpriteBatch);
            });
        }
        pass([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, 4, -1); });
        if (mParticles != nullptr)
        {
            pass([this] { mParticles->drawParticles(mSpriteBatch, mParticleTextures, Color(255, 255, 255, 255), 1); });
        }
    }
    // Drawn after the menu so that it covers it, but before the boot picture, which therefore
    // shows on top of the curtain.
    mCurtain.draw(&mSpriteBatch);
    if (!mLoadingDone)
    {
        // Set again so that the boot picture does not depend on the state the curtain leaves
        // behind.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        pass([this] {
            mWidgetMgr->drawAll(mSpriteBatch);
            const Vector2 screen = ScreenCoord::sScreenSize;
            const int alpha = mStatics.loadingAlpha;
            // The logo is sized by the screen width so that it keeps its shape: a width of 640
            // gives 420 by about 222. The same value goes into all four channels because the
            // blending expects premultiplied colours; alpha alone would not fade it.
            mSpriteBatch.drawQuad(mLogoTexture, Vector2(0.5f * screen.x, 0.46f * screen.y), 0.0f,
                                  Vector2(0.65625f * screen.x, 0.65625f * screen.x * 0.5283019f),
                                  Color(alpha, alpha, alpha, alpha), VertexColorBlendMode(0));
        });
    }
}

} // namespace Ondrel
