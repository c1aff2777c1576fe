// The sibling main menu's scene: its layout, the hero, the gnome, the faucet
// and leaves, the buttons' slide-out and where each button leads.

#include "Screens/Screen_MainMenu.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/PlayerRows.h"
#include "GameKit/ScreenKit.h"

#include "Animation/Animation.h"
#include "Animation/AnimationTypes.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/MathConstants.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;

// Lays the scene out once its widgets have loaded, then advances it frame by frame and turns
// widget events into animations, sounds, platform messages and screen changes.
// _finishedLoadingWidgets records the offsets and home positions that the slide-out and the hero's
// placing rely on. Play passes through several methods: handleEvent calls _play, which locks input
// and starts both the slide-out timer and the hero's animation; that animation's Finished event
// reaches _animationEventCallback, then heroPlayAnimationEnded. The gnome cycles between
// _updateGnome, which brings it out, and gnomeHidden, which moves it while it is invisible.
const Vector2 Screen_MainMenu::mGnomePositions[6] = {
    Vector2(0.05f, 0.76f), Vector2(0.0f, 0.0f),  Vector2(0.8f, 0.65f),
    Vector2(0.0f, 0.0f),   Vector2(0.78f, 0.3f), Vector2(0.0f, 0.0f),
};

namespace
{

// sClock points to a function without parameters, while std::time takes one, so this wrapper
// supplies the null argument.
std::time_t systemClock()
{
    return std::time(nullptr);
}

float lengthOf(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Gives an empty string for a null sprite or one with no current animation, so callers can compare
// names without checking either first.
std::string currentAnimation(const Sprite* sprite)
{
    return sprite != nullptr && !sprite->getCurrentAnimation().isNull() ? sprite->getCurrentAnimation()->getName()
                                                                        : std::string();
}

// The gnome's widget, 410, lies above this limit, so it gets no entry in mHomePositions;
// _updateGnome repositions it from the sprite instead.
constexpr int HIGHEST_HOME_ID = 401;
constexpr int SPOT_TREE = 2;

} // namespace

std::time_t (*Screen_MainMenu::sClock)() = systemClock;

// The names come from a fixed table because strftime's "%a" follows the current locale, and
// playAnimationFor compares with the English "Mon". A time that cannot be converted gives an empty
// string, which makes playAnimationFor choose "s".
std::string Screen_MainMenu::weekdayName(std::time_t when)
{
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6)
    {
        return std::string();
    }
    return kDays[local.tm_wday];
}

// Spots are numbered 0 to 2 and the index is not checked. Each takes two table entries, a fraction
// of the screen and an offset added to it: on a 768 x 1024 screen spot 1 reads entries 2 and 3 and
// gives (0.8 * 768 + 0, 0.65 * 1024 + 0) = (614.4, 665.6).
Vector2 Screen_MainMenu::gnomeSpot(int spot)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2& relative = mGnomePositions[2 * spot];
    const Vector2& offset = mGnomePositions[2 * spot + 1];
    return Vector2(screen.x * relative.x + offset.x, screen.y * relative.y + offset.y);
}

// Picks one of the two spots the gnome is not on, by the parity of draw. With draw 7 it goes from
// spot 0 to 1 + 1 = 2, from spot 1 to the tree (2), and from the tree to spot 1. draw must not be
// negative, since a remainder of -1 would break the spot numbers; rand() meets this.
Vector2 Screen_MainMenu::nextGnomeSpot(const Vector2& position, int draw)
{
    const Vector2 spot0 = gnomeSpot(0);
    const Vector2 spot1 = gnomeSpot(1);
    // Exact float comparison works here because the gnome's position was itself set from
    // gnomeSpot, which repeats the same products while the screen size stays the same. A position
    // that matches neither spot 0 nor spot 1 is treated as the tree.
    if (position.x == spot0.x && position.y == spot0.y)
    {
        return gnomeSpot(1 + draw % 2);
    }
    if (position.x == spot1.x && position.y == spot1.y)
    {
        return gnomeSpot(draw % 2 == 1 ? SPOT_TREE : 0);
    }
    return gnomeSpot(draw % 2);
}

float Screen_MainMenu::getJiggle(int id) const
{
    const auto it = mJiggles.find(id);
    return it == mJiggles.end() ? 0.0f : it->second;
}

// --- Layout ---------------------------------------------------------------------------

void Screen_MainMenu::_finishedLoadingWidgets(void* data)
{
    // data points to a success flag. On null or false nothing below runs, so mWidgetsLoaded is not
    // set here and _placeHero does not look for its anchor on the strength of this call.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    PropertyList verbose;
    verbose.setValueForKey("verbose", Property(1));
    sendPlatformMessage(MID_QueryVersion, verbose);

    const Language language = TextManager::mCurrentLanguage;
    if (language == ITALIAN || language == RUSSIAN || language == DUTCH)
    {
        for (int id : {W_PLAY, W_MORE_GAMES})
        {
            if (Widget* w = widget(id))
            {
                w->setLocalScale(Vector2(1.4f, 1.0f));
            }
        }
    }
    _loadLogo();
    // Only a first load has something to load: the loading bar shows then
    // and only then.
    if (Widget* bar = widget(W_PROGRESS))
    {
        bar->mVisible = mFirstLoad && !mLoaded;
    }
    for (int id : {W_TEST_ANIMATION, W_TEST_ACHIEVEMENTS})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = false;
        }
    }
    for (int id = 0; id <= HIGHEST_HOME_ID; ++id)
    {
        if (Widget* w = widget(id))
        {
            mHomePositions[w] = w->getWorldPosition();
        }
    }
    Widget* a = widget(W_OFFSET_A);
    Widget* b = widget(W_OFFSET_B);
    if (a != nullptr && b != nullptr)
    {
        // Both offsets are set only when both widgets exist; otherwise they keep their earlier
        // values. A widget 10 that is 1000 wide gives a first-load offset of -235.5.
        mFirstLoadOffset = a->getSize().x * -0.2355f;
        mMenuOffset = a->getLocalPosition().x - b->getLocalPosition().x;
    }
    // From here on _placeHero may move the hero to his anchor widget. _buildSlideOut has to come
    // after the offsets above, because it adds mMenuOffset to each home position.
    mWidgetsLoaded = true;
    _buildSlideOut();
    if (widget(W_GNOME) != nullptr)
    {
        _createGnome();
    }
    if (Widget* social = widget(W_SOCIAL_A))
    {
        social->setLayer(20);
    }
}

// Replaces the logo only if the layout already gave it a texture and the language's ISO code
// differs from English. Comparing codes rather than enum values lets every language that shares
// the English code keep the layout's logo. The file is looked up first, so a language without its
// own picture keeps that logo too.
void Screen_MainMenu::_loadLogo()
{
    auto* logo = widgetAs<Widget_Label>(W_LOGO);
    if (logo == nullptr || logo->mBGTexture.isNull())
    {
        return;
    }
    const Language language = TextManager::mCurrentLanguage;
    if (TextManager::getISOCodeForLanguage(language) == TextManager::getISOCodeForLanguage(ENGLISH_NTSC))
    {
        return;
    }
    const std::string code = TextManager::getISOCodeForLanguage(language == CASTILIANSPANISH ? SPANISH_NTSC : language);
    PropertyList userData;
    userData.setValueForKey("loc_texture", Property(1));
    FileManager::getInstancePtr()->fileExists("/Zorrit/Textures/ui_logo_free_" + code + ".png",
                                              guarded(&Screen_MainMenu::_fileExistsCallback), userData,
                                              FileManager::PLATFORM_TAGGED);
}

// The "loc_texture" key set by _loadLogo marks the answer as belonging to the logo request. The
// texture is loaded from the path in the answer, with the same platform tagging as the lookup.
void Screen_MainMenu::_fileExistsCallback(void* data)
{
    const auto* answer = static_cast<const FileManager::FileExistsCallbackParameters*>(data);
    if (answer == nullptr || !answer->exists || !answer->userData.keyExists("loc_texture"))
    {
        return;
    }
    if (auto* logo = widgetAs<Widget_Label>(W_LOGO))
    {
        logo->setBGTexture(TextureManager::getManager()->getTexture(answer->path, SharedPtr<Callback>(),
                                                                    FileManager::PLATFORM_TAGGED, false));
    }
}

// Works out where each push button rests and where it goes after Play. On a 768 x 1024 screen, a
// button resting at y 800 is below 0.75 * 1024 = 768, so it drops to 1280; Play and More Games,
// when higher up, go left to x -384. The keys are raw widget pointers, so the map must be rebuilt
// whenever the widgets are.
void Screen_MainMenu::_buildSlideOut()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    mSlideOut.clear();
    for (int id = 0; id <= mWidgetMgr->mHighestWidgetId; ++id)
    {
        Widget* w = widget(id);
        if (w == nullptr || w->mWidgetType != WT_PUSH_BUTTON)
        {
            continue;
        }
        SlideEntry entry{};
        entry.homeX = w->getLocalPosition().x + mMenuOffset;
        entry.homeY = w->getLocalPosition().y;
        entry.awayX = entry.homeX;
        entry.awayY = entry.homeY;
        if (entry.homeY > 0.75f * screen.y)
        {
            // The hero's button stays put even in the bottom quarter, because _placeHero pins the
            // hero to that widget and he would otherwise sink off the screen during his Play
            // animation.
            entry.awayY = id == W_HERO ? entry.homeY : 1.25f * screen.y;
        }
        else if (id == W_PLAY || id == W_MORE_GAMES)
        {
            entry.awayX = -0.5f * screen.x;
        }
        // Buttons that do not move are left out, so _updateSlideOut never writes their positions.
        if (entry.awayX != entry.homeX || entry.awayY != entry.homeY)
        {
            mSlideOut[w] = entry;
        }
    }
}

// The caller must have checked that widget 410 exists, because it is used here without a test;
// other methods then take a non-null mGnome to mean that mGnomeWidget is set as well. Any earlier
// sprite is deleted first, as this class owns it.
void Screen_MainMenu::_createGnome()
{
    mGnomeWidget = widget(W_GNOME);
    delete mGnome;
    // The first spot is 0 or 1, never the tree, because the opening "gnome" animation is followed
    // by "down" when tapped, while the tree has its own pair of animations.
    const Vector2 start = gnomeSpot(std::rand() % 2);
    mGnome = new Sprite("GNOME", start, 0.0f, Vector2(1.0f, 1.0f), 0);
    mGnome->loadFromXML("/Zorrit/Sprites/gnomeanim.sprite", SharedPtr<Callback>());
    mGnome->setEventCallback(guarded(&Screen_MainMenu::_gnomeAnimCallback));
    mGnomeWidget->setLocalPosition(mGnome->getLocalPosition());
    mGnome->setLayer(mGnomeWidget->getLayer());
    mGnome->setVisible(false);
    mGnomeWidget->mVisible = false;
    const Vector2 screen = ScreenCoord::sScreenSize;
    // Scales with the screen's diagonal: 768 x 1024 has a diagonal of 1280, giving about 1.109.
    const float g = 0.0008667191f * lengthOf(screen);
    mGnome->setLocalScale(Vector2(g, g));
    mGnome->playAnimation("gnome");
    const struct
    {
        const char* animation;
        float time;
        // The value is a sound group. _gnomeAnimCallback plays it when the animation reaches the
        // marker's time, so a changed number here changes the sound directly.
        int value;
    } markers[] = {{"up", 0.0f, 372}, {"down", 0.2f, 373}, {"treegnenter", 0.2f, 375}, {"treegnexit", 0.0f, 374}};
    for (const auto& marker : markers)
    {
        SharedPtr<SpriteAnimation> animation = mGnome->getAnimation(marker.animation);
        if (!animation.isNull())
        {
            animation->addMarkerEvent(marker.time, marker.value);
        }
    }
}

// --- Hero -------------------------------------------------------------------------------

void Screen_MainMenu::_initZorrit()
{
    CharacterManager* characters = CharacterManager::getInstancePtr();
    mHero = characters->getSkeletonActorWithID(HERO_ACTOR);
    if (mHero == nullptr)
    {
        mHero = characters->createSkeletonActorWithID(HERO_ACTOR);
        if (mHero == nullptr)
        {
            return;
        }
        mHero->loadSkeletonWithAnimationDescriptions("ZORRIT", "/Zorrit/Skeletons/zorrit-skel.skeleton",
                                                     "/Zorrit/Animations/zorrit-skel.xml");
        mHero->update(0.0f);
    }
    if (Skeleton* skeleton = mHero->getSkeleton())
    {
        // The listener is keyed by this screen, so running this again replaces the entry instead
        // of adding a second one that would report each event twice.
        skeleton->getAnimationManager().mListeners[this] = guarded(&Screen_MainMenu::_animationEventCallback);
        mListening = true;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float s = 0.0015600944f * lengthOf(screen);
    // This position is only provisional: _placeHero overrides it on the first scene update after
    // the widgets have loaded. The scale follows the diagonal, about 1.997 for 768 x 1024.
    mHero->init(Vector2(0.6f * screen.x, 0.8f * screen.y), "MainMenu", Vector2(s, s), true);
    mHero->setAngle(0.0f);
    if (Skeleton* skeleton = mHero->getSkeleton())
    {
        skeleton->setLayer(5);
    }
    mHero->playAnimationFromGroup("PetIdle", APM_Once, -1, true);
}

void Screen_MainMenu::_placeHero()
{
    if (!mWidgetsLoaded || mHero == nullptr)
    {
        return;
    }
    const Widget* anchor = widget(W_HERO);
    // Without an anchor widget the hero is parked far outside the screen rather than left standing
    // at his provisional position.
    mHero->setPosition(anchor != nullptr ? anchor->getWorldPosition() : Vector2(-8000.0f, -8000.0f));
}

void Screen_MainMenu::_animationEventCallback(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event == nullptr || event->animation == nullptr)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    // Only these two animations lead on from the menu. Events from others, such as the idles, are
    // dropped here so that their ending does not open a level.
    if (name != "main_jump_in_can" && name != "main_elevator_can")
    {
        return;
    }
    if (event->eventType == AET_Marker && event->value == 14 && name == "main_elevator_can")
    {
        _stopAmbient();
    }
    else if (event->eventType == AET_Finished)
    {
        heroPlayAnimationEnded();
    }
}

// Looks only at the first row returned for the pack: a TimesPlayed of 3 opens the world select,
// while 0 opens that pack's level file.
void Screen_MainMenu::heroPlayAnimationEnded()
{
    SoundManager::getInstancePtr()->playMusicFromGroup(MUSIC_MENU, false);
    int timesPlayed = 0;
    if (!Rows::firstInt(SiblingDatabase::KEY, "SELECT TimesPlayed FROM LevelInfo WHERE PackName=?", {PLAY_PACK},
                        timesPlayed))
    {
        // Nothing to lead to: the menu takes input again rather than staying
        // locked for good.
        Logger::printf("ZQJ", Logger::Error, "No level of %s to play; the menu takes input again.\n", PLAY_PACK);
        mInputLocked = false;
        return;
    }
    if (timesPlayed != 0)
    {
        ScreenSettings::goChapterSelect(true, PropertyList());
        return;
    }
    std::string file;
    if (Rows::firstText(SiblingDatabase::KEY, "SELECT Filename FROM LevelInfo WHERE PackName=?", {PLAY_PACK}, file))
    {
        GameSettings::goPlayLevel(file, true, -1);
    }
}

// --- Per frame ------------------------------------------------------------------------

void Screen_MainMenu::_updateScene(float dt)
{
    mWidgetMgr->update(dt);
    if (mHero != nullptr)
    {
        mHero->update(dt);
    }
    _updateGnome(dt);
    if (mFaucetEmitter != nullptr)
    {
        mFaucetEmitter->update(dt);
    }
    if (mLeafEmitter != nullptr)
    {
        mLeafEmitter->update(dt);
    }
    mLeafSoundTimer += dt;
    _updateSlideOut(dt);
    _updateJiggles(dt);
    _placeHero();
}

// Drives the gnome by the name of its current animation. "gnome" is the opening state, shown after
// 0.1 s. "down" and "treegnexit" are the hiding states, left after 1.5 s for "up" or
// "treegnenter". One timer serves both waits and is reset at the end of each.
void Screen_MainMenu::_updateGnome(float dt)
{
    if (mGnome == nullptr)
    {
        return;
    }
    mGnome->update(dt);
    const std::string current = currentAnimation(mGnome);
    if (current == "gnome")
    {
        mGnomeTimer += dt;
        if (mGnomeTimer > GNOME_SHOW_DELAY)
        {
            mGnome->setVisible(true);
            mGnomeWidget->mVisible = true;
            mGnomeTimer = 0.0f;
        }
    }
    else if (current == "down" || current == "treegnexit")
    {
        // The wait counts from the start of the hiding animation, not from its end, since the name
        // already matches while it plays.
        mGnomeTimer += dt;
        if (mGnomeTimer > GNOME_HIDDEN_TIME)
        {
            mGnome->setVisible(true);
            mGnomeWidget->mVisible = true;
            const Vector2 tree = gnomeSpot(SPOT_TREE);
            const Vector2 at = mGnome->getLocalPosition();
            // gnomeHidden has normally moved the sprite by now, so the entrance is chosen for the
            // new spot, not the one it left.
            mGnome->playAnimation(at.x == tree.x && at.y == tree.y ? "treegnenter" : "up");
            mGnomeTimer = 0.0f;
        }
    }
    const SharedPtr<SpriteAnimation>& animation = mGnome->getCurrentAnimation();
    if (!animation.isNull() && animation->getCurrentFrame() != nullptr)
    {
        Vector2 position;
        float angle = 0.0f;
        Vector2 size;
        Rect rect;
        // The widget follows the position and angle of the drawn frame, not just the sprite's
        // origin, so the tappable area moves with the gnome. The animation is fetched after the
        // switch above, so a newly started one is used.
        animation->projectCurrentFrame(mGnome->getWorldPosition(), mGnome->getWorldAngle(), mGnome->getWorldScale(),
                                       position, angle, size, rect, true);
        mGnomeWidget->setLocalPosition(position);
        mGnomeWidget->setLocalAngle(angle);
    }
}

void Screen_MainMenu::_updateSlideOut(float dt)
{
    if (!(mSlideOutTimer > 0.0f))
    {
        return;
    }
    // The early return tests the timer before this subtraction, so the frame that brings it to 0
    // still runs the loop below and leaves the buttons exactly at their away positions.
    mSlideOutTimer = std::max(0.0f, mSlideOutTimer - dt);
    // The factor 2 is 1 / SLIDE_OUT_TIME and must change with it. The cosine eases both ends: a
    // timer of 0.5 gives f = 1 (home), 0.25 gives 0.5 (halfway) and 0 gives 0 (away).
    const float u = 2.0f * mSlideOutTimer;
    float angle = 0.0f;
    if (u >= 1.0f)
    {
        angle = Kestovar::kPi;
    }
    else if (u > 0.0f)
    {
        angle = u * Kestovar::kPi;
    }
    const float f = 0.5f - 0.5f * std::cos(angle);
    for (const auto& [w, entry] : mSlideOut)
    {
        w->setLocalPosition(
            Vector2(entry.awayX + f * (entry.homeX - entry.awayX), entry.awayY + f * (entry.homeY - entry.awayY)));
    }
}

// Counts each widget's timer down and scales it from the bounce curve, which is read from 0 to 1
// as the time runs out. Finished entries stay in the map at 0, which getJiggle reports just like a
// missing one. Without a curve the timers still run, but no scale is set.
void Screen_MainMenu::_updateJiggles(float dt)
{
    for (auto& [id, time] : mJiggles)
    {
        if (!(time > 0.0f))
        {
            continue;
        }
        time = std::max(0.0f, time - dt);
        Widget* w = widget(id);
        if (w == nullptr || mBounceCurve.isNull())
        {
            continue;
        }
        const float ratio = time / ZC::JIGGLE_DURATION;
        const float r = ratio > 0.0f ? std::min(1.0f, ratio) : 0.0f;
        const float c = mBounceCurve->evaluate(1.0f - r);
        // Width and height change by opposite amounts: k = 0.1 gives 1.1 by 0.9. A curve value of
        // 1 gives k = 0, the normal size, so the curve has to end at 1 for the widget to come to
        // rest unscaled.
        const float k = ZC::JIGGLE_CURVE_FACTOR * (c - 1.0f);
        w->setLocalScale(Vector2(1.0f + k, 1.0f - k));
    }
}

// --- Gnome ------------------------------------------------------------------------------

void Screen_MainMenu::_gnomeAnimCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    if (event == nullptr || mGnome == nullptr)
    {
        return;
    }
    if (event->eventType == SpriteAnimation::EVENT_STOPPED)
    {
        const std::string current = currentAnimation(mGnome);
        // Only the end of a hiding animation counts; when "up" or "treegnenter" stops, the gnome
        // stays out.
        if (current == "down" || current == "treegnexit")
        {
            gnomeHidden();
        }
    }
    else if (event->eventType == SpriteAnimation::EVENT_MARKER)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(event->value, 1.0f, 1.0f);
    }
}

void Screen_MainMenu::gnomeHidden()
{
    if (mGnome == nullptr)
    {
        return;
    }
    mGnome->setVisible(false);
    mGnomeWidget->mVisible = false;
    // The move happens while the gnome is invisible, so no jump is seen. _updateGnome compares
    // this position with the tree's to choose the next entrance.
    mGnome->setLocalPosition(nextGnomeSpot(mGnome->getLocalPosition(), std::rand()));
}

void Screen_MainMenu::_tapGnome()
{
    // With no sprite the name is empty and neither branch touches mGnome. Taps while it is already
    // hiding match nothing either, so they do not restart the animation.
    const std::string current = currentAnimation(mGnome);
    if (current == "gnome" || current == "up")
    {
        mGnome->playAnimation("down");
    }
    else if (current == "treegnenter")
    {
        mGnome->playAnimation("treegnexit");
    }
}

// --- Input -------------------------------------------------------------------------------

void Screen_MainMenu::handleFocus(Widget* w, FocusEvent event)
{
    if (w == nullptr || w->mWidgetType != WT_PUSH_BUTTON)
    {
        return;
    }
    const int id = w->getWidgetNameAsInt();
    // These widgets belong to the scene and are push buttons only to receive taps, so they make no
    // button focus sound.
    if (id == W_HERO || id == W_FAUCET || id == W_DECORATION || id == W_LEAVES || id == W_GNOME)
    {
        return;
    }
    GameKit::playButtonFocusSound(w, event);
}

void Screen_MainMenu::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* w)
{
    // Once Play has locked input, every widget event is dropped, so a second tap cannot restart
    // the hero's animation or open another screen during the slide-out.
    if (mInputLocked)
    {
        return;
    }
    switch (widgetId)
    {
        case W_PLAY: _play(); break;
        case W_MORE_GAMES:
            _sendAnalytics("more_norvane");
            sendPlatformMessage(MID_MoreGames);
            mResumeLoop = true;
            _stopAmbient();
            break;
        case W_SETTINGS: ScreenSettings::goSettings(true, PropertyList()); break;
        case W_SOCIAL_A:
        case W_SOCIAL_B: {
            _sendAnalytics(widgetId == W_SOCIAL_A ? "facebook" : "twitter");
            PropertyList link;
            link.setValueForKey("URLName", Property(widgetId == W_SOCIAL_A ? 0 : 1));
            sendPlatformMessage(MID_OpenURL, link);
            break;
        }
        case W_TEST_ANIMATION: {
            PropertyList camera;
            camera.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
            camera.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
            ScreenManager::popAllScreens();
            _pushTestScreen(SID_AnimationTest, camera);
            break;
        }
        case W_TEST_ACHIEVEMENTS: _pushTestScreen(SID_AchievementsTest, PropertyList()); break;
        case W_HERO:
            if (mHero != nullptr && mHero->getCurrentAnimationName() != "ZorritNoiseTap")
            {
                mHero->playAnimationFromGroup("PetIdleTap", APM_Once, -1, true);
            }
            break;
        case W_FAUCET: _tapFaucet(result); break;
        case W_LEAVES: _touchLeaves(result, w); break;
        case W_GNOME: _tapGnome(); break;
        default: break;
    }
}

void Screen_MainMenu::_pushTestScreen(unsigned int id, const PropertyList& properties)
{
    ScreenManager::pushScreen(id, properties);
    PropertyList fade;
    fade.setValueForKey("tk_pauseLength", Property(ZC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    ScreenManager::commitScreenChanges(ScreenSettings::TRANSITION_FADE, ZC::DEFAULT_TRANSITION_FADE_LENGTH, fade);
}

void Screen_MainMenu::_sendAnalytics(const char* button)
{
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property(button));
    event.setValueForKey("from_location", Property("screen_main_menu"));
    sendPlatformMessage(MID_AnalyticsEvent, event);
}

void Screen_MainMenu::_play()
{
    _stopAmbient();
    // Without a hero no animation would end, and nothing would lift the lock, so this returns
    // before input is locked.
    if (mHero == nullptr)
    {
        return;
    }
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_PLAY, 1.0f, 1.0f);
    mHero->playAnimation(playAnimationFor(sClock()), 0.0f, APM_Once, -1, false);
    mInputLocked = true;
    mSlideOutTimer = SLIDE_OUT_TIME;
}

void Screen_MainMenu::_tapFaucet(const Widget::WidgetActionRet& result)
{
    if (!result.valBool || mFaucetEmitter == nullptr)
    {
        return;
    }
    SoundManager::getInstancePtr()->playSoundFile("/Zorrit/Audio/Liquids/JAWWDP01.wav", 1.0f, 1.0f, false);
    if (Widget* faucet = widget(W_FAUCET))
    {
        const Vector2 size = faucet->getSize();
        const Vector2 at = faucet->getLocalPosition();
        // The emitter sits at 30% of the widget's width and 48% of its height: a widget at (100,
        // 200) sized 50 x 100 puts it at (115, 248).
        mFaucetEmitter->setLocalPosition(Vector2(at.x + size.x * 0.3f, at.y + size.y * 0.48f));
    }
    mFaucetEmitter->setEmissionsLeft(std::rand() % 2 + 1);
    // Another tap during a jiggle sets the timer back to the full duration, so the bounce starts
    // over.
    mJiggles[W_FAUCET] = ZC::JIGGLE_DURATION;
}

void Screen_MainMenu::_touchLeaves(const Widget::WidgetActionRet& result, Widget* w)
{
    auto* catcher = dynamic_cast<Widget_FingerCatcher*>(w);
    if (catcher == nullptr)
    {
        return;
    }
    // The loop runs over a copy, so it stays valid even if lostFingerHandled changes the catcher's
    // own list. Lost fingers are acknowledged before the early return below, so this also happens
    // when no finger is left.
    const std::list<int> lost = catcher->mLostFingers;
    for (int touchId : lost)
    {
        catcher->lostFingerHandled(touchId);
    }
    if (result.valInt1 < 1 || mLeafEmitter == nullptr)
    {
        // Forgetting the fingers makes the next touch count as newly down, with its full burst and
        // sound.
        mLeafFingers.clear();
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    // A twentieth of the screen's diagonal, 64 on a 768 x 1024 screen, is how far a finger must
    // travel before the leaves react again.
    const float step = lengthOf(Vector2(0.05f * screen.x, 0.05f * screen.y));
    std::set<int> held;
    for (const auto& [touchId, caught] : catcher->mCaughtFingers)
    {
        if (caught.finger == nullptr)
        {
            continue;
        }
        held.insert(touchId);
        const Vector2 at = caught.finger->curPos;
        if (mLeafFingers.count(touchId) == 0)
        {
            // A finger that has just come down always rustles.
            mLeafEmitter->setLocalPosition(at);
            mLeafEmitter->setEmissionsLeft(5);
            SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_LEAVES, 1.0f, 1.0f);
            ++mLeafSounds;
            mLeafSoundTimer = 0.0f;
            mLastLeafPosition = at;
        }
        else if (lengthOf(at - mLastLeafPosition) > step)
        {
            mLeafEmitter->setLocalPosition(at);
            mLeafEmitter->setEmissionsLeft(1);
            if (mLeafSoundTimer > LEAF_SOUND_GAP)
            {
                SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_LEAVES, 1.0f, 1.0f);
                ++mLeafSounds;
                mLeafSoundTimer = 0.0f;
            }
            mLastLeafPosition = at;
        }
    }
    // Replacing the whole set drops fingers that are no longer held, so the same touch id counts
    // as new if it returns.
    mLeafFingers = held;
}

} // namespace Zorrit
