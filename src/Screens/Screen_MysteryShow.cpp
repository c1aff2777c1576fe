/*
 * Runs a timed cinematic as a small state machine: update() adds up the time spent in the current
 * state and moves on from the hopping entrance to the landing, then to one of four reveals picked
 * by the pack index. States change only in _playAnimation(), which also restarts the clock that
 * the curtain and box timelines read. Those timelines advance mStep, so that a cue fires once
 * although many frames fall into its time window. The natural ending, the second tap and the back
 * key all meet in _exit(), and mExiting keeps it from running twice.
 */
#include "Screens/Screen_MysteryShow.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Popup.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_SKIP_HINT = 2;
constexpr int TAP = 3;

constexpr const char* kSkeleton = "/Skeletons/mystery_duck.skeleton";
constexpr const char* kAnimations = "/Animations/Mystery_Duck.xml";
constexpr const char* kEntrySound = "/Audio/Duckies/DANI003.wav";
constexpr const char* kExitSound = "/Audio/Duckies/DANI019.wav";
constexpr const char* kRollInSound = "/Audio/Duckies/DANI006.wav";
constexpr const char* kCurtainOpenSound = "/Audio/Duckies/DANI007.wav";
constexpr const char* kCurtainCloseSound = "/Audio/Duckies/DANI008.wav";
constexpr const char* kBoxOpenSound = "/Audio/Duckies/DANI011.wav";
constexpr const char* kBoxMoveSound = "/Audio/Duckies/DANI012.wav";
constexpr const char* kBoxSettleSound = "/Audio/Duckies/DANI013.wav";

void playFile(const char* path)
{
    SoundManager::getInstancePtr()->playSoundFile(path, 1.0f, 1.0f, false);
}

// An animation the sprite lacks counts as 0 seconds, so the sums in the curtain and box timelines
// can be formed without a null test.
float animationLength(const Sprite* sprite, const char* name)
{
    SharedPtr<SpriteAnimation> animation = sprite->getAnimation(name);
    return animation.isNull() ? 0.0f : animation->getDuration();
}

void restart(Sprite* sprite, const char* name)
{
    if (!sprite->getCurrentAnimation().isNull())
        sprite->getCurrentAnimation()->stop();
    sprite->playAnimation(name);
}

// Slides in from the left over the first 1.5 s and stops at the centre.
float slideX(float t)
{
    // The sine climbs from 0 at t = 0 to 1 at t = 1.5, so x runs from -0.4 (off screen) to 0.5,
    // slowing as it arrives; at 0.75 s it is 0.707 * 0.9 - 0.4, about 0.24. Past 1.5 s the sine
    // falls and the prop would slide back, so callers must stop using it then.
    return std::sin(t * Kestovar::kPi / 3.0f) * 0.9f - 0.4f;
}

} // namespace

Screen_MysteryShow::Screen_MysteryShow() : OndrelScreen(ST_MysteryShow)
{
    // The reveal plays over the result popup, which stays in view under it.
    mShowsScreensBelow = true;
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The factor is 1 on a 320 x 480 screen, whose diagonal is about 576.9 points, and 2 on 640 x
    // 960. It is taken once here, whereas positions are worked out anew on every frame.
    mScale = std::sqrt(screen.x * screen.x + screen.y * screen.y) * SCALE_PER_POINT;
    const Vector2 scale(mScale, mScale);
    // Each entry holds the address of a member pointer, so the loop fills the members themselves.
    // The three sprites exist from construction on, which is why later code uses them without the
    // null tests it makes for mActor.
    const std::pair<Sprite**, std::pair<const char*, const char*>> sprites[] = {
        {&mCurtain, {"MysteryCurtain", "/Sprites/mystery_curtain.sprite"}},
        {&mBoxTop, {"BoxTop", "/Sprites/mystery_box_top.sprite"}},
        {&mBoxBottom, {"BoxBottom", "/Sprites/mystery_box_bottom.sprite"}},
    };
    for (const auto& [slot, names] : sprites)
    {
        *slot = new Sprite(names.first, Vector2::Zero, 0.0f, scale, 0);
        (*slot)->loadFromXML(names.second, SharedPtr<Callback>());
        (*slot)->setEventCallback(guarded(&Screen_MysteryShow::_spriteEventCallback));
        // The props come on with their reveal.
        (*slot)->setVisible(false);
    }
}

Screen_MysteryShow::~Screen_MysteryShow()
{
    // Null when exit() has already run; the delete matters for a screen destroyed without it.
    delete mActor;
    delete mCurtain;
    delete mBoxTop;
    delete mBoxBottom;
    mBoxSound = SharedPtr<SoundEffectInstance>();
}

int Screen_MysteryShow::revealFor(int packIndex)
{
    // C++ gives a negative remainder for a negative index, so 4 is added and the remainder taken
    // again. Index 5 gives 1 and thus state 4, the curtain; index -1 gives -1, then 3 and thus
    // state 6, the hat. The sum relies on the four reveal states being consecutive and starting at
    // MDAS_Wand.
    return MDAS_Wand + ((packIndex % 4) + 4) % 4;
}

void Screen_MysteryShow::loadPropertyList(const PropertyList& properties)
{
    // Without the key the index stays 0, which selects the wand.
    if (const Property* pack = properties.getValueForKey("PackIndex"))
        mPackIndex = pack->asInt();
}

Vector2 Screen_MysteryShow::_stageCoord(float fx, float fy) const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    Vector2 position = Vector2::Zero + Vector2(fx * screen.x, fy * screen.y);
    // The popup is looked up on each call, so the scene follows its translation while it moves and
    // falls back to plain screen fractions once it is gone.
    if (auto* popup = dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(ST_Popup)))
        position = position + popup->getStageTranslation();
    return position;
}

void Screen_MysteryShow::enter()
{
    mActor = new SkeletonActor();
    mActor->loadSkeletonWithAnimationDescriptions("MysteryDuckActor", kSkeleton, kAnimations);
    // The starting x of 1.2 lies beyond the right edge and matches the point where draw() begins
    // the hop path.
    mActor->init(_stageCoord(1.2f, 0.75f), "", Vector2(mScale, mScale), true);
    _buildUI();
    sendMessage(MID_HideAd);
    playFile(kEntrySound);
}

void Screen_MysteryShow::_buildUI()
{
    loadLayout("/Data/SN_MysteryShow.xml", &Screen_MysteryShow::_finishedLoadingWidgets);
}

void Screen_MysteryShow::_finishedLoadingWidgets(void* data)
{
    // The data points to a success flag. If the layout fails, the state stays MDAS_None and no
    // reveal ever starts, but the back key still leads out through _skip().
    if (data != nullptr && *static_cast<bool*>(data))
        _playAnimation(MDAS_HopEntrance);
}

void Screen_MysteryShow::exit()
{
    delete mActor;
    // The pointer must be cleared because update() and draw() test it and the destructor deletes
    // it again.
    mActor = nullptr;
}

// Asking for the current state again changes nothing, so its animation and clock are not
// restarted. The state advances even without an actor, which keeps the timeline going. mStep is
// not reset here: a show performs a single reveal, and a second one would start with its steps
// already used up.
void Screen_MysteryShow::_playAnimation(int state)
{
    if (state == mState)
        return;
    switch (state)
    {
        case MDAS_Arrival:
            if (mActor != nullptr)
                mActor->playAnimation("Arrival", 0.0f, APM_Once, -1, false);
            break;
        case MDAS_HopEntrance:
            if (mActor != nullptr)
                mActor->playAnimation("HopEntrance", 0.0f, APM_Loop, -1, false);
            break;
        case MDAS_Wand:
            if (mActor != nullptr)
                mActor->playAnimation("WandIntro", 0.0f, APM_Once, -1, false);
            break;
        case MDAS_Curtain: mCurtain->playAnimation("roll_in"); break;
        case MDAS_Box:
            mBoxTop->playAnimation("CLOSED");
            mBoxBottom->playAnimation("CLOSED");
            // The instance comes back through _gotSE(), which stores it in mBoxSound. It is
            // started here only if it has been stored by the time this call returns.
            SoundManager::getInstancePtr()->newSoundFromGroup(BOX_SOUND_GROUP, guarded(&Screen_MysteryShow::_gotSE),
                                                              PropertyList());
            if (!mBoxSound.isNull())
                mBoxSound->play(1.0f);
            break;
        case MDAS_Hat:
            if (mActor != nullptr)
                mActor->playAnimation("HatIntro", 0.0f, APM_Once, -1, false);
            break;
        default: break;
    }
    mState = state;
    mStateTime = 0.0f;
}

void Screen_MysteryShow::_gotSE(void* data)
{
    auto* params = static_cast<SoundManager::SoundInstanceLoadedParameters*>(data);
    if (params != nullptr)
        mBoxSound = params->mInstance;
}

float Screen_MysteryShow::_hopLength() const
{
    return mActor != nullptr ? mActor->getAnimationLength("HopEntrance") : 0.0f;
}

void Screen_MysteryShow::_playExitSound()
{
    playFile(kExitSound);
}

void Screen_MysteryShow::_exit()
{
    // Set before the popup is told to leave, since this screen may stay up during the popup's
    // exit: from here on taps, the back key and the end of the reveal no longer trigger another
    // exit.
    mExiting = true;
    if (auto* popup = dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(ST_Popup)))
    {
        popup->startExiting();
        return;
    }
    // Nothing below to take this screen away: it leaves by itself.
    Logger::printf("MysteryShow", Logger::Warn, "No result popup under the mystery show; it closes itself\n");
    closeScreen();
}

void Screen_MysteryShow::update(float elapsedSeconds, bool isTopScreen)
{
    if (!isTopScreen)
        return;
    if (mActor != nullptr)
        mActor->update(elapsedSeconds);
    mStateTime += elapsedSeconds;
    // The switch works on this copy, because _playAnimation() sets mStateTime back to 0 in the
    // middle of it.
    const float t = mStateTime;
    switch (mState)
    {
        case MDAS_HopEntrance:
            // With a hop of 0.5 s the entrance lasts 4 * 0.5 = 2 s. If the length is 0, the first
            // frame with any elapsed time goes straight on to the landing.
            if (t > HOPS * _hopLength())
                _playAnimation(MDAS_Arrival);
            break;
        case MDAS_Arrival:
            if (t > ARRIVAL_SECONDS)
                _playAnimation(revealFor(mPackIndex));
            break;
        case MDAS_Wand:
            // The wand has its exit sound in the third second, ahead of the exit, while the other
            // reveals play it together with the exit. mStep limits it to one playing.
            if (t > 2.0f && t < 3.0f && mStep == 0)
            {
                mStep = 1;
                _playExitSound();
            }
            if (t > 3.0f && !mExiting)
                _exit();
            break;
        case MDAS_Curtain:
            _updateCurtain(t);
            if (t > 6.0f && !mExiting)
            {
                _playExitSound();
                _exit();
            }
            break;
        case MDAS_Box:
            _updateBox(t);
            if (t > 6.0f && !mExiting)
            {
                _playExitSound();
                _exit();
            }
            break;
        case MDAS_Hat:
            if (t > 3.0f && !mExiting)
            {
                _playExitSound();
                _exit();
            }
            break;
        default: break;
    }

    mCurtain->update(elapsedSeconds);
    mBoxTop->update(elapsedSeconds);
    mBoxBottom->update(elapsedSeconds);
    mWidgetMgr->update(elapsedSeconds);

    if (mSkipHintTime > 0.0f)
    {
        // Once the hint runs out the time is normally below zero, as it was at the start, so the
        // next tap shows the hint again instead of skipping.
        mSkipHintTime -= elapsedSeconds;
        if (mSkipHintTime <= 0.0f)
        {
            if (Widget* hint = widget(W_SKIP_HINT))
                hint->mVisible = false;
        }
    }
}

void Screen_MysteryShow::_updateCurtain(float t)
{
    // The resting place is set on every frame, so the curtain keeps following the popup; during
    // the first 1.5 s the slide below overrides it.
    mCurtain->setLocalPosition(_stageCoord(0.5f, 0.79f));
    const float open = animationLength(mCurtain, "curtainopen");
    const float close = animationLength(mCurtain, "curtainclose");
    if (t < 1.5f)
    {
        mCurtain->setVisible(true);
        mCurtain->setLocalPosition(_stageCoord(slideX(t), 0.79f));
    }
    else if (t < 3.5f)
    {
        // Ends the rolling once the curtain has reached the centre and holds it still until 3.5 s.
        if (!mCurtain->getCurrentAnimation().isNull())
            mCurtain->getCurrentAnimation()->stop();
    }
    else if (t < open + 5.15f && mStep == 0)
    {
        mStep = 1;
        mCurtain->setLocalPosition(_stageCoord(0.5f, 0.79f));
        restart(mCurtain, "curtainopen");
        if (mActor != nullptr)
            mActor->playAnimation("CurtainIntro", 0.0f, APM_Once, -1, false);
    }
    else if (t >= open + 5.15f && t < open + close + 5.15f && mStep == 1)
    {
        mStep = 2;
        restart(mCurtain, "curtainclose");
    }
    else if (t >= open + close + 5.15f && mStep == 2)
    {
        mStep = 3;
        restart(mCurtain, "curtainopen");
    }
}

void Screen_MysteryShow::_updateBox(float t)
{
    mBoxTop->setLocalPosition(_stageCoord(0.5f, 0.779f));
    mBoxBottom->setLocalPosition(_stageCoord(0.5f, 0.86f));
    const float open = animationLength(mBoxTop, "open");
    if (t < 1.5f)
    {
        mBoxTop->setVisible(true);
        mBoxBottom->setVisible(true);
        mBoxTop->setLocalPosition(_stageCoord(slideX(t), 0.779f));
        mBoxBottom->setLocalPosition(_stageCoord(slideX(t), 0.86f));
    }
    else if (t < 3.5f)
    {
        // The box sound accompanies the slide, so it is silenced when the box comes to rest at 1.5
        // s.
        if (!mBoxSound.isNull() && mBoxSound->getState() == SoundEffectInstance::Playing)
            mBoxSound->stop();
    }
    else if (t < open + 3.5f && mStep == 0)
    {
        mStep = 1;
        restart(mBoxTop, "open");
        restart(mBoxBottom, "open");
        playFile(kBoxOpenSound);
        if (mActor != nullptr)
            mActor->playAnimation("BoxIntro", 0.0f, APM_Once, -1, false);
    }
    else if (t >= open + 3.5f && t < open + 5.5f && mStep == 1)
    {
        mStep = 2;
        restart(mBoxTop, "opened");
        restart(mBoxBottom, "opened");
    }
    else if (t >= open + 5.5f && mStep == 2)
    {
        mStep = 3;
        restart(mBoxTop, "move");
        restart(mBoxBottom, "move");
        playFile(kBoxMoveSound);
    }
}

void Screen_MysteryShow::_spriteEventCallback(void* data)
{
    auto* event = static_cast<Sprite::EventParameters*>(data);
    if (event == nullptr || event->animation.isNull())
        return;
    const std::string& name = event->animation->getName();
    const int kind = event->eventType;
    if (event->sprite == mCurtain)
    {
        // The roll sound is played again on each loop, so it lasts as long as the curtain rolls.
        if (name == "roll_in" && (kind == SpriteAnimation::EVENT_PLAYED || kind == SpriteAnimation::EVENT_LOOPED))
            playFile(kRollInSound);
        else if (name == "curtainopen" && kind == SpriteAnimation::EVENT_PLAYED)
            playFile(kCurtainOpenSound);
        else if (name == "curtainclose" && kind == SpriteAnimation::EVENT_PLAYED)
            playFile(kCurtainCloseSound);
    }
    else if (event->sprite == mBoxTop && name == "move" && kind == SpriteAnimation::EVENT_STOPPED)
    {
        playFile(kBoxSettleSound);
    }
}

void Screen_MysteryShow::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)widgetId;
    (void)source;
    if (result.valInt1 != TAP || mExiting)
        return;
    // A negative time means no hint is showing, so this tap only brings it up for 2 s. A tap while
    // the time is still running skips the show.
    if (mSkipHintTime < 0.0f)
    {
        mSkipHintTime = SKIP_HINT_SECONDS;
        if (Widget* hint = widget(W_SKIP_HINT))
            hint->mVisible = true;
        return;
    }
    _skip();
}

void Screen_MysteryShow::_skip()
{
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property("mystery_cinematic_skipped"));
    event.setValueForKey("from_location", Property(GameSettings::currentLevelPackIndex));
    event.setValueForKey("target_url", Property("NULL"));
    sendMessage(MID_AnalyticsEvent, event);
    // The exit comes last, so the analytics message is sent before this screen can be closed.
    _exit();
}

void Screen_MysteryShow::backKeyPressed()
{
    // The back key skips the reveal at once (a tap first shows how to skip):
    // the popup under it leaves, as at the reveal's end.
    if (!mExiting)
        _skip();
}

void Screen_MysteryShow::draw(int layer)
{
    if (layer == 0)
        return;
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // The screen's projection, with the model view moved into the depth
    // range it keeps (an unmoved scene would lie on the near plane, unseen),
    // as every screen's widgets are drawn.
    loadScreenMatrices();
    if (mActor != nullptr)
    {
        const float hops = HOPS * _hopLength();
        // The path covers 0.7 of the width in the time of all hops: x is 1.2 at the start, 0.85
        // half way and 0.5 at the end, where the other states hold the duck, so it does not jump
        // on landing. The test for a positive length prevents a division by zero.
        if (mState == MDAS_HopEntrance && hops > 0.0f)
            mActor->setPosition(_stageCoord(1.2f - 0.7f * mStateTime / hops, 0.92f));
        else
            mActor->setPosition(_stageCoord(0.5f, 0.92f));
        mActor->draw(&mSpriteBatch, true, false);
        mActor->drawProps(&mSpriteBatch);
    }
    mCurtain->draw(&mSpriteBatch);
    mBoxBottom->draw(&mSpriteBatch);
    mBoxTop->draw(&mSpriteBatch);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 10, -1);
    mSpriteBatch.flush();
}

} // namespace Ondrel
