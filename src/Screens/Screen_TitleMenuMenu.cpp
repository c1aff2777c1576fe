// The title menu: its layout, menu entry, animations and drawing.

#include "Screens/Screen_TitleMenu.h"

#include "Math/MathConstants.h"
#include "Progress/GameSettings.h"
#include "Screens/MenuSupport.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <GLES/gl.h>

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Names with a single choice are arrays as well, because playRandomAnimFrom takes a pointer and a
// count. The count is passed by hand and must match the array's length, 1 or 2 here.
const std::string kTobbelIdle[] = {"Tobbel_Idle"};
const std::string kTobbelSelected[] = {"Tobbel_Selected"};
const std::string kTobbelTimeouts[] = {"Tobbel_Timeout1", "Tobbel_Timeout2"};
const std::string kZorritIdle[] = {"Zorrit_Idle"};
const std::string kZorritSelected[] = {"Zorrit_Selected"};
const std::string kZorritTimeouts[] = {"Zorrit_Timeout1", "Zorrit_Timeout2"};

// The seasonal pack the lead character starts.
const char* const kSeasonalPack = OndrelConstants::SEASONAL_PACK;

using Kestovar::kPi;
// Platform device flag of tablets.
constexpr int kTabletFlag = 0x4000;

} // namespace

// Gives the position stored when the layout finished loading, not the current one, which the slide
// changes. An id without a widget, or one past W_LAST_OFFSET, gives a default vector.
Vector2 Screen_TitleMenu::getWidgetBasePosition(int id) const
{
    Widget* found = widget(id);
    auto it = mWidgetBasePositions.find(found);
    return it == mWidgetBasePositions.end() ? Vector2() : it->second;
}

// ------------------------------------------------------------------ layout

void Screen_TitleMenu::_buildUI()
{
    loadLayout("/Data/SN_TitleMenu.xml", &Screen_TitleMenu::_finishedLoadingWidgets);
}

// The order of the steps matters: fitLogo needs the menu offset from computeOffsets, and the base
// positions are stored only after fitLogo has moved the logo. Stored earlier, the first step of
// the slide would put the logo back where it was.
void Screen_TitleMenu::_finishedLoadingWidgets(void* data)
{
    // On a failed load mLayoutLoaded is not set and none of the widgets are touched.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    mLayoutLoaded = true;

    // A texture of the logo in the current language, when one exists.
    auto* logo = widgetAs<Widget_Label>(W_LOGO);
    if (logo != nullptr && logo->mBGTexture)
    {
        const std::string iso = TextManager::getISOCodeForCurrentLanguage();
        // These four languages keep the texture the layout names. For the others a file with a
        // dash and the language code before the extension is looked for, such as "-fr" for French.
        if (iso != "en" && iso != "nl" && iso != "pt" && iso != "es-sp")
        {
            const std::string name = logo->mBGTexture->getFileName();
            PropertyList request;
            // The mark comes back with the answer, and _fileExistsCallback ignores answers that do
            // not carry it.
            request.setValueForKey("loc_texture", Property(1));
            FileManager::getInstancePtr()->fileExists(
                StringHelper::removeExtension(name) + "-" + iso + StringHelper::getExtension(name),
                guarded(&Screen_TitleMenu::_fileExistsCallback), request, FileManager::PLATFORM_TAGGED);
        }
    }

    placeTvSprite();
    mTobbelAnchor = widget(W_TOBBEL);
    mZorritAnchor = widget(W_ZORRIT);
    CharacterManager* characters = CharacterManager::getInstancePtr();
    // A first placement on the anchor itself. The vertical offset is worked out later in
    // bindCharacters, and updateMenu then applies it on each update.
    if (SkeletonActor* tobbel = characters->getSkeletonActorWithID(TOBBEL_ACTOR); tobbel && mTobbelAnchor)
    {
        tobbel->setPosition(mTobbelAnchor->getWorldPosition());
    }
    if (SkeletonActor* zorrit = characters->getSkeletonActorWithID(ZORRIT_ACTOR); zorrit && mZorritAnchor)
    {
        zorrit->setPosition(mZorritAnchor->getWorldPosition());
    }
    computeOffsets();
    fitLogo();

    // Only widgets stored here take part in the slide, since _offsetWidgets walks this map. Ids
    // the layout does not use are skipped, and W_LAST_OFFSET itself is included.
    for (int id = 0; id <= W_LAST_OFFSET; ++id)
    {
        if (Widget* each = widget(id))
        {
            mWidgetBasePositions[each] = each->getWorldPosition();
        }
    }

    PropertyList version;
    version.setValueForKey("verbose", Property(1));
    sendMessage(MID_VersionQuery, version);

    rememberBadgeAndBirthdayGeometry();
    showCompletionBadges();
    showBirthdayButtonInWindow();
    showDeveloperButtons({W_ANIMATION_TEST, W_ACHIEVEMENTS_TEST, W_HIDE_DEVELOPER});
    // Sets the social buttons for the age known so far; messageRx repeats it when an age is
    // chosen.
    _handleAgeGateWigets();
}

// Replaces the logo's texture once the localized file is known to exist. If it does not, the one
// from the layout stays, so a language without its own logo still shows one.
void Screen_TitleMenu::_fileExistsCallback(void* data)
{
    const auto* params = static_cast<const FileManager::FileExistsCallbackParameters*>(data);
    if (params == nullptr || !params->exists || !params->userData.keyExists("loc_texture"))
    {
        return;
    }
    if (auto* logo = widgetAs<Widget_Label>(W_LOGO))
    {
        logo->setBGTexture(TextureManager::getManager()->getTexture(params->path, SharedPtr<Callback>(),
                                                                    FileManager::PLATFORM_TAGGED, false));
    }
}

// Builds the TV sprite and fits it to the show button: it is scaled by the button's height, then
// shifted by mTVOffset. updateTv uses the same offset on each update to keep the sprite with the
// button.
void Screen_TitleMenu::placeTvSprite()
{
    Widget* show = widget(W_SHOW_TV);
    if (show == nullptr)
    {
        Logger::printf("QJX", Logger::Warn, "The title layout has no widget %d: no TV.\n", W_SHOW_TV);
        return;
    }
    auto* sprite = new Sprite("TVAnimation", show->getWorldPosition(), show->getWorldAngle(), Vector2(1.0f, 1.0f), 0);
    sprite->loadFromXML("/Sprites/whatsontv.sprite", SharedPtr<Callback>());
    sprite->setEventCallback(guarded(&Screen_TitleMenu::_tvSpriteEventCallback));
    const Vector2 s14 = show->getWorldScale();
    const Vector2 size14 = show->mBaseSize;
    const Vector2 cs = sprite->getCurrentSize();
    // An empty size would divide by zero below. The sprite then keeps its scale of 1 and mTVOffset
    // its former value.
    if (cs.x > 0.0f && cs.y > 0.0f)
    {
        // Makes the sprite 49.5 percent as tall as the button. A button 100 high at scale 1 and a
        // sprite 200 high give 100 * 0.495 / 200 = 0.2475, so the sprite ends up 49.5 high.
        const float b = size14.y * s14.y * 0.495f / cs.y;
        sprite->setLocalScale(Vector2(b, b));
        const Vector2 ws = sprite->getWorldScale();
        // The bracketed part moves the sprite from the button's centre to its top left corner; the
        // first part then goes right and down by a share of the sprite's own size. With heights
        // 49.5 and 100, y is 34.03 + (24.75 - 50), about 8.78.
        mTVOffset = Vector2(ws.x * cs.x * 0.285f + (ws.x * cs.x * 0.5f - size14.x * s14.x * 0.5f),
                            ws.y * cs.y * 0.6875f + (ws.y * cs.y * 0.5f - size14.y * s14.y * 0.5f));
    }
    sprite->setLocalPosition(show->getWorldPosition() + mTVOffset);
    sprite->setVisible(true);
    sprite->setLayer(show->getLayer() - 1);
    // The screen owns the sprite through a plain pointer, so the previous one is deleted before it
    // is replaced. On the first load the pointer is null and the delete does nothing.
    delete mTVSprite;
    mTVSprite = sprite;
    // Starting as done with no time waited, the TV begins with a pause of two seconds before
    // updateTv plays its first clip.
    mTVAnimationDone = true;
    mTVWaitTime = 0.0f;
}

void Screen_TitleMenu::_tvSpriteEventCallback(void* data)
{
    const auto* params = static_cast<const Sprite::EventParameters*>(data);
    // Only these two event types end a clip here. Others leave the flag alone, and updateTv goes
    // on waiting for the running clip.
    if (params != nullptr && (params->eventType == 4 || params->eventType == 16))
    {
        mTVAnimationDone = true;
        mTVWaitTime = 0.0f;
    }
}

// Works out the two vertical offsets the slide runs between: mLoadingOffsetY where it starts and
// mMenuOffsetY where it ends. Both depend on the screen's height, so they cannot come from the
// layout.
void Screen_TitleMenu::computeOffsets()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    Widget* art = widget(W_TITLE_ART);
    Widget* top = widget(W_MENU_TOP);
    Widget* bottom = widget(W_MENU_BOTTOM);
    if (art == nullptr || top == nullptr || bottom == nullptr)
    {
        Logger::printf("QJX", Logger::Error, "The title layout lacks widget %d, %d or %d: it does not move.\n",
                       W_TITLE_ART, W_MENU_TOP, W_MENU_BOTTOM);
        // With both offsets at zero the slide still runs its course, but it leaves each widget at
        // its base position.
        mLoadingOffsetY = 0.0f;
        mMenuOffsetY = 0.0f;
        return;
    }
    const float artHalf = art->getSize().y * 0.5f;
    // This is how far half the art exceeds half the screen. Art 1200 high on a screen 1000 high
    // gives 600 - 500 = 100.
    mLoadingOffsetY = artHalf - 0.5f * screen.y;
    const bool tablet = (PlatformManager::getInstancePtr()->getPlatformFlags() & kTabletFlag) != 0;
    // The larger margin on tablets makes the menu offset smaller by 20, which moves the menu
    // further up.
    const float margin = tablet ? 80.0f : 60.0f;
    // Adds up the stretch from the top menu widget to the bottom one, half the art, half of each
    // widget and the margin. With a screen of 1000, a distance of 300, art of 1200, widgets of 100
    // and 60 and a margin of 60 it gives 500 - (300 + 600 + 50 + 30 + 60) = -540, which is
    // upwards.
    mMenuOffsetY = 0.5f * screen.y - ((bottom->getLocalPosition().y - top->getLocalPosition().y) + artHalf +
                                      top->getSize().y * 0.5f + bottom->getSize().y * 0.5f + margin);
}

// Shrinks the logo when its upper edge would pass the limit set by the menu offset, and moves it
// so that the edge lies on that limit. It reads mMenuOffsetY, so computeOffsets must have run.
void Screen_TitleMenu::fitLogo()
{
    auto* logo = widgetAs<Widget_Label>(W_LOGO);
    if (logo == nullptr)
    {
        return;
    }
    const Vector2 scale = logo->getWorldScale();
    const float u = logo->mBaseSize.y;
    const float topEdge = logo->getWorldPosition().y - u * scale.y * 0.5f;
    const float overhang = -mMenuOffsetY - topEdge;
    // A logo that already fits keeps its size. The height test also keeps a zero out of the
    // division below.
    if (topEdge >= -mMenuOffsetY || u <= 0.0f)
    {
        return;
    }
    // At scale 1, with a limit of 540, an upper edge at 500 and a height of 200, the overhang is
    // 40 and the factor (200 - 40) / 200 = 0.8. The logo becomes 160 high and moves down 20, which
    // puts its upper edge at 540.
    const float v = scale.y * (u - overhang) / u;
    logo->setBaseSize(Vector2(logo->mBaseSize.x * v, u * v));
    logo->setLocalPosition(logo->getLocalPosition() + Vector2(0.0f, scale.y * overhang * 0.5f));
    logo->_setTextTopLeft();
}

// The offset is added to the stored base position and not to the current one, so calling this on
// each update does not build up drift.
void Screen_TitleMenu::_offsetWidgets(const Vector2& offset)
{
    for (const auto& [each, base] : mWidgetBasePositions)
    {
        each->setLocalPosition(base + offset);
    }
}

// Writes the flag both ways, so a later call can show the buttons again as well as hide them. A
// button the layout lacks is skipped.
void Screen_TitleMenu::_handleAgeGateWigets()
{
    const bool old = GameSettings::isUserAtLeast13();
    for (int id : {int(W_SOCIAL), int(W_MICRO_BLOG)})
    {
        if (Widget* each = widget(id))
        {
            each->mVisible = old;
        }
    }
}

// ------------------------------------------------------------------ menu entry

void Screen_TitleMenu::_goEnter()
{
    mEntered = true;
    mWidgetMgr->reloadFonts();
    reportPlayTime();
    retrofitFood();

    SoundManager* sound = SoundManager::getInstancePtr();
    // On the way back from the other game the sound manager is set up again with this game's
    // content path. This has to come before the title music is started below.
    if (mReturningFromZorrit)
    {
        sound->mContentBasePath = GameSettings::ContentBasePath;
        sound->init("/Audio/sounds.xml", 16000);
        sound->updateMusicMuteStatus();
        applyAudioSettings();
    }
    // With a delay still to run, updateMenu starts the music when the delay ends; starting it here
    // too would play it early.
    if (mMusicDelay == 0.0f)
    {
        sound->playMusicFromGroup(MUSIC_TITLE, false);
    }
    applyAudioSettings();

    // Without a theme the first badge keeps the texture the layout gave it.
    if (!GameSettings::themeSuffix.empty())
    {
        if (auto* badge = widgetAs<Widget_PushButton>(W_BADGE_FIRST))
        {
            badge->setNormalTexture(
                TextureManager::getManager()->getTexture(GameSettings::appendTheme("/Textures/razaruz_0") + ".png",
                                                         SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
            badge->_applyTile();
        }
    }
    if (auto* tip = widgetAs<Widget_Label>(W_TIP))
    {
        _wrapTextInLabel(tip);
        tip->mVisible = true;
    }
    // The characters are bound on each entry, so the pointers, the listeners and the idle
    // animation belong to the actors that exist now.
    bindCharacters();
    requestBadgePopCurve();
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    AchievementManager::getInstancePtr()->sendAchievementsToPlatform();
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(ST_TitleMenu)));
    sendMessage(MID_ShowAd, ad);
}

// Looks both characters up afresh, listens to their animations and sets them idling. A missing
// actor leaves a null pointer, which the update and the drawing test for.
void Screen_TitleMenu::bindCharacters()
{
    CharacterManager* characters = CharacterManager::getInstancePtr();
    mTobbelActor = characters->getSkeletonActorWithID(TOBBEL_ACTOR);
    if (mTobbelActor != nullptr)
    {
        listenToActor(mTobbelActor, &Screen_TitleMenu::_tobbelAnimationEventCallback);
        // Forced, so the loop begins even when the actor already reports this animation as its
        // current one.
        playRandomAnimFrom(mTobbelActor, kTobbelIdle, 1, true, true);
    }
    if (mTobbelAnchor != nullptr)
    {
        mTobbelAnchor->_updateAABB();
        // The bounds must be refreshed first, because the offset is taken from them. An anchor 200
        // high gives -80, which puts the actor above the anchor's position.
        mTobbelOffset = Vector2(0.0f, -0.4f * (mTobbelAnchor->mAABB.mMax.y - mTobbelAnchor->mAABB.mMin.y));
    }
    mZorritActor = characters->getSkeletonActorWithID(ZORRIT_ACTOR);
    if (mZorritActor != nullptr)
    {
        listenToActor(mZorritActor, &Screen_TitleMenu::_zorritAnimationEventCallback);
        playRandomAnimFrom(mZorritActor, kZorritIdle, 1, true, true);
    }
    if (mZorritAnchor != nullptr)
    {
        mZorritAnchor->_updateAABB();
        mZorritOffset = Vector2(0.0f, -0.4f * (mZorritAnchor->mAABB.mMax.y - mZorritAnchor->mAABB.mMin.y));
    }
}

// The listener is stored under this screen's pointer, so registering again replaces the old
// callback instead of adding a second one. stopListening removes it by the same key.
void Screen_TitleMenu::listenToActor(SkeletonActor* actor, void (Screen_TitleMenu::*method)(void*))
{
    if (Skeleton* skeleton = actor->getSkeleton())
    {
        skeleton->getAnimationManager().mListeners[this] = guarded(method);
    }
}

void Screen_TitleMenu::stopListening(SkeletonActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    // The actor may have been removed by someone else already.
    CharacterManager* characters = CharacterManager::getInstancePtr();
    // Until one of the two ids still yields this very pointer, it is compared but not
    // dereferenced.
    if (characters->getSkeletonActorWithID(TOBBEL_ACTOR) != actor &&
        characters->getSkeletonActorWithID(ZORRIT_ACTOR) != actor)
    {
        return;
    }
    if (Skeleton* skeleton = actor->getSkeleton())
    {
        skeleton->getAnimationManager().mListeners.erase(this);
    }
}

// Picks one of the first count names at random. A null actor or an empty list does nothing, so
// callers need not test for either.
void Screen_TitleMenu::playRandomAnimFrom(SkeletonActor* actor, const std::string* names, int count, bool loop,
                                          bool force)
{
    if (actor == nullptr || count <= 0)
    {
        return;
    }
    const std::string& name = names[Random::global().below(count)];
    // Without force, drawing the animation that is already current leaves it running instead of
    // jumping back to its start. From a list of two, a draw may therefore change nothing.
    if (!force && name == actor->getCurrentAnimationName())
    {
        return;
    }
    actor->playAnimation(name, SkeletonActor::ASS_Always, 0.0f, loop ? APM_Loop : APM_Once, -1, true);
}

// Decides what follows when an animation ends. The selected one leaves the menu; any other, such
// as a timeout variation, goes back to idle.
void Screen_TitleMenu::_tobbelAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event == nullptr || event->eventType != AET_Finished || event->animation == nullptr)
    {
        return;
    }
    if (event->animation->getName() != kTobbelSelected[0])
    {
        playRandomAnimFrom(mTobbelActor, kTobbelIdle, 1, false, false);
        return;
    }
    startSeasonalPack();
}

// The same decision for the second character, whose selected animation ends in handOverToSibling.
void Screen_TitleMenu::_zorritAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event == nullptr || event->eventType != AET_Finished || event->animation == nullptr)
    {
        return;
    }
    if (event->animation->getName() != kZorritSelected[0])
    {
        playRandomAnimFrom(mZorritActor, kZorritIdle, 1, false, false);
        return;
    }
    handOverToSibling();
}

// Reached when the selected animation has finished. The storyline is set first, so it is in place
// before the pack or the pack select comes up.
void Screen_TitleMenu::startSeasonalPack()
{
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    if (GameSettings::packContainsLevels(kSeasonalPack))
    {
        bool showsLevelSelect = false;
        GameSettings::goPlayPack(kSeasonalPack, 0, showsLevelSelect);
    }
    else
    {
        // Without the seasonal pack's levels the character leads to the
        // pack select, so that the player still has a way to every pack.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_WorldSelect);
        MenuSupport::commitStandardFade();
    }
    // Sent on both paths, after the screen change has been asked for.
    sendMessage(MID_ShowInterstitial2);
    PropertyList screen;
    screen.setValueForKey("ScreenName", Property(8));
    sendMessage(MID_InterstitialMoment, screen);
}

// Replaces the whole screen stack with the transition screen and tells it through UnloadCharacters
// to drop the characters. That is why stopListening cannot rely on an old actor pointer.
void Screen_TitleMenu::handOverToSibling()
{
    ScreenManager::popAllScreens();
    PropertyList handOver;
    handOver.setValueForKey("UnloadCharacters", Property(1));
    ScreenManager::pushScreen(ST_GameTransition, handOver);
    PropertyList fade;
    fade.setValueForKey(Transition::tk_pauseLength, Property(OndrelConstants::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH,
                                       fade);
    sendMessage(MID_ShowInterstitial3);
    PropertyList screen;
    screen.setValueForKey("ScreenName", Property(522));
    sendMessage(MID_InterstitialMoment, screen);
}

// ------------------------------------------------------------------ menu update

void Screen_TitleMenu::updateMenu(float dt)
{
    updateSecretLevel();
    sendConnectionQueryOnce();

    // The entry runs in stages: the music delay, then 1.08 seconds, then a slide of 3 seconds.
    // Each stage arms the next by setting its timer, so the slide ends about 4.08 seconds after
    // the music starts.
    if (mMusicDelay > 0.0f)
    {
        mMusicDelay -= dt;
        if (mMusicDelay <= 0.0f)
        {
            mSlideDelay = 1.08f;
            SoundManager::getInstancePtr()->playMusicFromGroup(MUSIC_TITLE, false);
        }
    }
    else if (mSlideDelay > 0.0f)
    {
        mSlideDelay -= dt;
        if (mSlideDelay <= 0.0f)
        {
            // The offsets are read only now, when the slide begins. A duration above zero is what
            // makes updateSlide run.
            mSlideFrom = Vector2(0.0f, mLoadingOffsetY);
            mSlideTo = Vector2(0.0f, mMenuOffsetY);
            mSlideElapsed = 0.0f;
            mSlideDuration = 3.0f;
        }
    }

    updateCharacters(dt);
    updateBirthdayButton(dt);
    updateBadgePops(dt);
    sendStartupRequests(GameSettings::getUserAge() >= 1);
    updateTv(dt);
    // The actors are not widgets, so _offsetWidgets does not carry them along. Putting them on
    // their anchors at each update makes them follow the slide.
    if (mTobbelActor != nullptr && mTobbelAnchor != nullptr)
    {
        mTobbelActor->setPosition(mTobbelAnchor->getWorldPosition() + mTobbelOffset);
    }
    if (mZorritActor != nullptr && mZorritAnchor != nullptr)
    {
        mZorritActor->setPosition(mZorritAnchor->getWorldPosition() + mZorritOffset);
    }
    updateSlide(dt);
    mWidgetMgr->update(dt);
    developerJump();
}

void Screen_TitleMenu::updateCharacters(float dt)
{
    // The timer is a reference, so counting down in this local table changes the screen's own
    // member. One loop can then serve both characters.
    struct Character
    {
        SkeletonActor* actor;
        float& timer;
        const std::string* timeouts;
    } characters[] = {{mTobbelActor, mTobbelIdleTimer, kTobbelTimeouts},
                      {mZorritActor, mZorritIdleTimer, kZorritTimeouts}};
    for (Character& each : characters)
    {
        if (each.actor == nullptr)
        {
            continue;
        }
        // After a tap on a character the timers stand still, but the actors are still updated
        // below. Without that the selected animation would not reach its end.
        if (mIdleVariations)
        {
            each.timer -= dt;
            if (each.timer <= 0.0f)
            {
                // The draw lies between 0 and 10000, so the next variation comes after 7 to 13
                // seconds; a draw of 5000 gives 10.
                each.timer = 7.0f + static_cast<float>(Random::global().below(10001)) * 0.0006f;
                playRandomAnimFrom(each.actor, each.timeouts, 2, false, false);
            }
        }
        each.actor->update(dt);
    }
}

// Alternates between a clip and a pause. The pause counts only while mTVAnimationDone is set,
// which _tvSpriteEventCallback does at the end of a clip.
void Screen_TitleMenu::updateTv(float dt)
{
    Widget* show = widget(W_SHOW_TV);
    if (mTVSprite == nullptr || show == nullptr)
    {
        return;
    }
    if (mTVAnimationDone)
    {
        if (mTVWaitTime > 2.0f)
        {
            // The draw is 0, 1 or 2, so the sprite file must hold TVscreen_0 to TVscreen_2.
            mTVSprite->playAnimation("TVscreen_" + std::to_string(Random::global().below(3)));
            mTVAnimationDone = false;
            mTVWaitTime = 0.0f;
        }
        else
        {
            mTVWaitTime += dt;
        }
    }
    mTVSprite->setLocalPosition(show->getWorldPosition() + mTVOffset);
    mTVSprite->update(dt);
}

void Screen_TitleMenu::updateSlide(float dt)
{
    if (mSlideDuration <= 0.0f)
    {
        return;
    }
    mSlideElapsed += dt;
    float ratio = 0.0f;
    // Past the end the ratio is held at exactly 1, so the widgets land on the target however long
    // the last step was. The zero duration makes later calls return at once.
    if (mSlideElapsed > mSlideDuration)
    {
        mSlideDuration = 0.0f;
        ratio = 1.0f;
    }
    else
    {
        ratio = mSlideElapsed / mSlideDuration;
    }
    // A cosine curve that starts and ends gently: a ratio of 0.25 gives about 0.15, 0.5 gives 0.5
    // and 1 gives 1.
    const float f = 0.5f - 0.5f * std::cos(kPi * ratio);
    _offsetWidgets(mSlideFrom + (mSlideTo - mSlideFrom) * f);
}

// Finishes what openShowLink put off. It does nothing until the last notification has gone, then
// opens the page if one is due and shows the ad again.
void Screen_TitleMenu::checkPendingScreenAd()
{
    if (!mPendingScreenAd || NotificationSingleton::getInstancePtr()->hasActiveNotification())
    {
        return;
    }
    if (mPendingShowLink)
    {
        PropertyList link;
        link.setValueForKey("URLName", Property(2));
        sendMessage(MID_OpenLink, link);
        // Clearing this lets handleEvent take taps again.
        mPendingShowLink = false;
    }
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(ST_TitleMenu)));
    sendMessage(MID_ShowAd, ad);
    mPendingScreenAd = false;
}

// ------------------------------------------------------------------ drawing

void Screen_TitleMenu::draw(int layer)
{
    // Nothing is drawn for layer 0; any other layer draws the whole menu.
    if (layer == 0)
    {
        return;
    }
    // These factors suit colours that are already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    loadScreenMatrices();

    // Each pass starts and flushes a batch of its own. Sorting by layer thus stays within a pass,
    // and the passes appear in the order they are written.
    auto pass = [this](auto&& body) {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        body();
        mSpriteBatch.flush();
    };
    // The menu, then the curtain over it; the logo and the loading bar (layers
    // 4 and 5) stay in front of the curtain.
    pass([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, -1, 3); });
    if (mTVSprite != nullptr)
    {
        pass([this] { mTVSprite->draw(&mSpriteBatch); });
    }
    mCurtain.draw(&mSpriteBatch);
    // Set again so that the passes below do not depend on the blending the curtain leaves behind.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    pass([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, 4, 5); });
    // The characters come after the curtain and the logo, so they stand in front of both.
    pass([this] {
        if (mTobbelActor != nullptr)
        {
            mTobbelActor->draw(&mSpriteBatch, true, false);
        }
        if (mZorritActor != nullptr)
        {
            mZorritActor->draw(&mSpriteBatch, true, false);
        }
    });
    pass([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, 6, -1); });
}

} // namespace Ondrel
