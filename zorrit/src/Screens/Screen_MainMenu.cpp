// The sibling main menu's life cycle: the boot chain, the set-up once it is
// ready, and the shell's replies.

#include "Screens/Screen_MainMenu.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/HDAssetsNotification.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/PlayerRows.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/GuardedMemberCallback.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/CurveManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;

// Takes the game from its first start to a working main menu and then runs that menu.
// loadPropertyList must come before enter, since it chooses the path: with "FirstLoad", enter
// queues steps in mBoot, which update runs until _finishBoot; otherwise enter sets the hero and
// menu up at once. The steps report through LoadStepParams and share the static atlas index and
// loading alpha. Both paths meet in _goEnter, which reads the audio settings and makes the
// emitters and the ambient sound. Replies to the platform messages sent along the way come back
// through messageRx.
const Screen_MainMenu::AtlasEntry Screen_MainMenu::mAtlasesToLoad[] = {
    {"/Zorrit/Textures/collectible_screen.imagelist", false},
    {"/Zorrit/Textures/credits.imagelist", false},
    {"/Zorrit/Textures/hub_screen_jpg.imagelist", false},
    {"/Zorrit/Textures/gnomes.imagelist", false},
    {"/Zorrit/Textures/objects.imagelist", false},
    {"/Zorrit/Textures/particles.imagelist", true},
    {"/Zorrit/Textures/new_particle_atlas.imagelist", false},
    {"/Zorrit/Textures/pause_atlas.imagelist", false},
    {"/Zorrit/Textures/collectibles_lite.imagelist", false},
    {"/Zorrit/Textures/world_select_atlas_lite.imagelist", false},
    {"/Zorrit/Textures/calendar_level_icons.imagelist", false},
    {"/Zorrit/Textures/ui_mystery_atlas.imagelist", false},
    {"/Zorrit/Textures/achievements_lite.imagelist", false},
};
// Taken from the table itself, so a new entry also lengthens the boot total and the reload loop.
const int Screen_MainMenu::mAtlasesToLoadCount =
    static_cast<int>(sizeof(Screen_MainMenu::mAtlasesToLoad) / sizeof(Screen_MainMenu::mAtlasesToLoad[0]));
// The next table entry to request. One more than the count means that the collectibles have been
// requested too.
int Screen_MainMenu::mCurrentAtlas = 0;
// Opacity of the loading display: enter sets it to 255 and _loadOutro fades it.
int Screen_MainMenu::mLoadingAlpha = 255;

namespace
{

const char* const kUiAtlases[] = {"/Zorrit/Textures/ui_atlas.imagelist", "/Zorrit/Textures/ui_atlas_ingame.imagelist"};
const char* const kSoundList = "/Zorrit/Audio/sounds.xml";

GameKit::LoadStepParams& paramsOf(void* data)
{
    // The data must point to a LoadStepParams and not be null, so the steps using this can only be
    // called by the boot chain.
    return *static_cast<GameKit::LoadStepParams*>(data);
}

// The hero, made and loaded once for the process.
SkeletonActor* heroActor()
{
    CharacterManager* characters = CharacterManager::getInstancePtr();
    SkeletonActor* actor = characters->getSkeletonActorWithID(Screen_MainMenu::HERO_ACTOR);
    // Looked up by id first, so later calls get the same actor without loading it again. The
    // result is null if the actor could not be made.
    if (actor == nullptr)
    {
        actor = characters->createSkeletonActorWithID(Screen_MainMenu::HERO_ACTOR);
        if (actor != nullptr)
        {
            actor->loadSkeletonWithAnimationDescriptions("ZORRIT", "/Zorrit/Skeletons/zorrit-skel.skeleton",
                                                         "/Zorrit/Animations/zorrit-skel.xml");
            // An update of zero seconds runs the actor once without moving its animation on.
            actor->update(0.0f);
        }
    }
    return actor;
}

} // namespace

Screen_MainMenu::Screen_MainMenu() : OndrelScreen(SID_MainMenu), MessageReceiver(16) {}

Screen_MainMenu::~Screen_MainMenu()
{
    // exit clears mListening, so this is for a screen destroyed while still registered; its
    // listener entry would otherwise point to a dead object. The lookup confirms that the manager
    // still holds this very actor before mHero is used.
    if (mListening && CharacterManager::getInstancePtr()->getSkeletonActorWithID(HERO_ACTOR) == mHero &&
        mHero != nullptr && mHero->getSkeleton() != nullptr)
    {
        mHero->getSkeleton()->getAnimationManager().mListeners.erase(this);
    }
    // The screen owns these three; deleting a null pointer does nothing.
    delete mGnome;
    delete mFaucetEmitter;
    delete mLeafEmitter;
}

void Screen_MainMenu::loadPropertyList(const PropertyList& properties)
{
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "[Screen_MainMenu] loadPropertyList\n");
    if (properties.keyExists("FirstLoad"))
    {
        mFirstLoad = true;
        mLoaded = false;
        mCurrentAtlas = 0;
        // The total is set here, and enter reads it back before it queues the steps.
        mBoot.reset(mAtlasesToLoadCount);
        return;
    }
    // Any entry without "FirstLoad" counts as loaded, so update goes straight to the menu and
    // skips the boot.
    mLoaded = true;
    if (properties.keyExists("ReloadAtlases"))
    {
        TextureManager* textures = TextureManager::getManager();
        for (const char* atlas : kUiAtlases)
        {
            textures->reloadTextureAtlas(atlas, SharedPtr<Callback>());
        }
        for (int i = 0; i < mAtlasesToLoadCount; ++i)
        {
            textures->reloadTextureAtlas(mAtlasesToLoad[i].path, SharedPtr<Callback>());
        }
        GameSettings::reloadFluidTextures();
    }
}

void Screen_MainMenu::enter()
{
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "[Screen_MainMenu] enter\n");
    // The interface atlases are requested before _buildUI, because the layout is needed even while
    // the boot is still running.
    for (const char* atlas : kUiAtlases)
    {
        TextureManager::getManager()->loadTextureAtlas(atlas, SharedPtr<Callback>());
    }
    if (mFirstLoad)
    {
        // Done before the layout is built, so that the labels are made in the restored language.
        _restoreLanguage();
    }
    _buildUI();
    if (mFirstLoad)
    {
        mLoadingAlpha = 255;
        // Read before the reset and passed back in, so the total from loadPropertyList is kept.
        const int total = mBoot.total();
        mBoot.reset(total);
        // The order matters: _runBoot counts on the atlases and the hero being the first two
        // steps, and the outro has to be last because it fades the loading display.
        mBoot.add(guarded(&Screen_MainMenu::_loadAtlases));
        mBoot.add(guarded(&Screen_MainMenu::_loadZorrit));
        mBoot.add(guarded(&Screen_MainMenu::_loadAchievements));
        mBoot.add(guarded(&Screen_MainMenu::_loadFonts));
        mBoot.add(guarded(&Screen_MainMenu::_loadFluidTextures));
        mBoot.add(guarded(&Screen_MainMenu::_loadSounds));
        mBoot.add(guarded(&Screen_MainMenu::_loadOutro));
        // Taken after _restoreLanguage, so this holds the stored choice where one was applied.
        GameSettings::systemLanguage = TextManager::mCurrentLanguage;
        _offsetWidgets(Vector2(mFirstLoadOffset, 0.0f));
    }
    else
    {
        _offsetWidgets(Vector2(mMenuOffset, 0.0f));
        // The hero comes before _goEnter here too, in the same order as in the boot.
        _initZorrit();
        _goEnter();
    }
    SoundManager::getInstancePtr()->stopMusic();
}

void Screen_MainMenu::_restoreLanguage()
{
    auto row = Rows::rows(SiblingDatabase::KEY, "SELECT EventValue, EventStringValue FROM PlayerData WHERE EventName=?",
                          {"PreferredLanguage"});
    // No stored row, or a value of -1, leaves the current language as it is.
    if (!row.next() || row.getIntAtIndex(0) == -1)
    {
        return;
    }
    Language language = TextManager::mCurrentLanguage;
    if (!TextManager::stringToLanguage(row.getStringAtIndex(1), language))
    {
        // A failed conversion may have touched the variable, so it goes back to the current
        // language.
        language = TextManager::mCurrentLanguage;
    }
    // A choice stored for a language the texts do not carry (an older list,
    // or a table that lost a column) reads as English: every label would
    // show its key otherwise.
    if (!GameSettings::languageIsOffered(language))
    {
        Logger::printf("ZQJ", Logger::Warn, "No texts for the stored language %s; English is used.\n",
                       TextManager::languageToString(language).c_str());
        language = ENGLISH_NTSC;
    }
    // Nothing is reloaded when the language stays the same. This also covers a fallback to English
    // while English is already in use.
    if (language == TextManager::mCurrentLanguage)
    {
        return;
    }
    // Switched before the message and the font reload, so both happen with the new language in
    // place. The fallback is not written back to the table.
    TextManager::mCurrentLanguage = language;
    sendPlatformMessage(MID_ReloadLocalisation);
    GameSettings::reloadGameFonts();
}

void Screen_MainMenu::_buildUI()
{
    loadLayout(LAYOUT, &Screen_MainMenu::_finishedLoadingWidgets);
}

void Screen_MainMenu::exit()
{
    // The actor belongs to the character manager, so mHero is used only if the manager still
    // returns the same pointer for its id.
    if (mListening && mHero != nullptr &&
        CharacterManager::getInstancePtr()->getSkeletonActorWithID(HERO_ACTOR) == mHero &&
        mHero->getSkeleton() != nullptr)
    {
        mHero->getSkeleton()->getAnimationManager().mListeners.erase(this);
    }
    // Tells the destructor that there is no listener left to remove.
    mListening = false;
    _stopAmbient();
}

void Screen_MainMenu::_stopAmbient()
{
    // Only a playing loop is stopped; the instance is kept so that it can be started again.
    if (!mAmbientLoop.isNull() && mAmbientLoop->getState() == SoundEffectInstance::Playing)
    {
        mAmbientLoop->stop();
    }
}

void Screen_MainMenu::update(float elapsedSeconds, bool isTopScreen)
{
    // Nothing advances under another screen, and that includes the boot.
    if (!isTopScreen)
    {
        return;
    }
    if (mResumeLoop)
    {
        // The request is used up at once, whether or not the loop can be started.
        mResumeLoop = false;
        if (!mAmbientLoop.isNull() && mAmbientLoop->getState() == SoundEffectInstance::Stopped)
        {
            mAmbientLoop->play(1.0f);
        }
    }
    if (!mLoaded)
    {
        _runBoot();
        _placeHero();
        // The frame that finishes the boot ends here as well, so the startup messages go out on
        // the next one.
        return;
    }
    if (!mStartupMessagesSent)
    {
        // Set before sending, so this screen object sends the pair once, however often it returns
        // to the top.
        mStartupMessagesSent = true;
        sendPlatformMessage(MID_AuthenticatePlayer);
        sendPlatformMessage(MID_CheckAssetsDue);
    }
    _updateScene(elapsedSeconds);
}

void Screen_MainMenu::_runBoot()
{
    if (mBoot.runStep())
    {
        // At index 2 the atlas and hero steps are behind, so _initZorrit finds its actor. A step
        // queued ahead of them would make this number wrong.
        if (mBoot.stepIndex() == 2)
        {
            _initZorrit();
        }
        if (mBoot.finished())
        {
            _finishBoot();
        }
    }
    // The bar fades with the outro and is gone once the menu is loaded: an
    // empty bar left on the menu reads as a load that hangs.
    auto* bar = widgetAs<Widget_ProgressBar>(W_PROGRESS);
    GameKit::BootChain::showLoading(bar, mBoot.fraction(), mLoadingAlpha);
    // _finishBoot may have set mLoaded a few lines above, so the bar disappears in that same
    // frame.
    if (bar != nullptr && mLoaded)
    {
        bar->mVisible = false;
    }
}

void Screen_MainMenu::_finishBoot()
{
    // Set first: from here on update, the back key and the bar treat the menu as ready.
    mLoaded = true;
    _goEnter();
    // The storyline is chosen before the pack is started, so the first pack opens within it.
    GameSettings::currentStoryline = ZC::STORYLINE_ZORRIT;
    bool wentToLevelSelect = false;
    GameSettings::goPlayPack(FIRST_PACK, 0, wentToLevelSelect);
    sendPlatformMessage(MID_GameLoaded);
}

// --- Boot steps -------------------------------------------------------------------

void Screen_MainMenu::_loadAtlases(void* data)
{
    GameKit::LoadStepParams& params = paramsOf(data);
    ++params.progress;
    // One atlas is requested per call, which lets the bar move between frames. With 13 entries,
    // calls 1 to 13 request entries 0 to 12, call 13 also requests the collectibles and raises the
    // index to 14, and call 14 reports the step done.
    if (mCurrentAtlas > mAtlasesToLoadCount)
    {
        params.done = true;
        return;
    }
    TextureManager* textures = TextureManager::getManager();
    if (mCurrentAtlas < mAtlasesToLoadCount)
    {
        textures->loadTextureAtlas(mAtlasesToLoad[mCurrentAtlas].path, guarded(&Screen_MainMenu::_atlasLoaded));
        ++mCurrentAtlas;
    }
    if (mCurrentAtlas == mAtlasesToLoadCount)
    {
        // The last entry's frame also loads the collectibles; the next call
        // reports the step done.
        textures->loadTextureAtlas(GameSettings::promotionSuffix.empty()
                                       ? "/Zorrit/Textures/collectibles.imagelist"
                                       : "/Zorrit/Textures/collectibles_promo.imagelist",
                                   SharedPtr<Callback>());
        ++mCurrentAtlas;
    }
}

void Screen_MainMenu::_atlasLoaded(void* data)
{
    const auto* params = static_cast<const TextureAtlasLoadedParameters*>(data);
    // An atlas that arrives without a texture has nothing to preload.
    if (params == nullptr || params->texture.isNull())
    {
        return;
    }
    for (int i = 0; i < mAtlasesToLoadCount; ++i)
    {
        // The callback serves every entry of the table, so the file name decides which one
        // arrived; only entries flagged for preloading go on.
        if (mAtlasesToLoad[i].preloadTexture && params->imageListFileName == mAtlasesToLoad[i].path)
        {
            // Requests the texture during the boot, so that it need not wait until something first
            // draws with it.
            TextureManager::getManager()->getTexture(params->texture->getFileName(), SharedPtr<Callback>(),
                                                     FileManager::PLATFORM_TAGGED, false);
            return;
        }
    }
}

void Screen_MainMenu::_loadZorrit(void* data)
{
    heroActor();
    CurveManager::getManager()->loadCurveCollection("/Zorrit/Curves/GameCurves.bin", SharedPtr<Callback>());
    ++paramsOf(data).progress;
    // The whole step is done in one call, unlike the atlas step, which is called again until its
    // list is finished.
    paramsOf(data).done = true;
}

void Screen_MainMenu::_loadAchievements(void* data)
{
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    // These hooks are bound to the notification singleton and not to this screen, so they can go
    // on working after the menu has closed.
    ScreenManager::mPostUpdateCallback =
        SharedPtr<Callback>(new MemberCallback<NotificationSingleton>(overlay, &NotificationSingleton::update));
    ScreenManager::mPostDrawCallback =
        SharedPtr<Callback>(new MemberCallback<NotificationSingleton>(overlay, &NotificationSingleton::draw));
    ScreenManager::mTouchFirstResponderCallback = SharedPtr<Callback>(
        new MemberCallback<NotificationSingleton>(overlay, &NotificationSingleton::touchFirstResponder));
    AchievementManager::getInstancePtr()->mNotificationCallback = SharedPtr<Callback>(
        new MemberCallback<NotificationSingleton>(overlay, &NotificationSingleton::notifyAchievement));
    // Cleared before the two are added, so a repeated boot does not keep the old set beside the
    // new one.
    overlay->clearNotifications();

    // Both notifications are handed to the overlay below and are not deleted here.
    auto* standard = new Notification();
    standard->buildUI("/Zorrit/Data/Notifications/Standard_Notification_lite.xml");
    auto* hd = new HDAssetsNotification();
    hd->buildUI("/Zorrit/Data/Notifications/HD_Assets_notification.xml");

    Notification::NotificationTransitionBehavior& enter = standard->mEnterBehavior;
    // Position and angle get no curve: this notification enters by scale and colour alone.
    enter.posXCurve = SharedPtr<Curve>();
    enter.posYCurve = SharedPtr<Curve>();
    enter.angleCurve = SharedPtr<Curve>();
    CurveManager* curves = CurveManager::getManager();
    curves->getCurve(&enter.scaleXCurve, "/Zorrit/Curves/zero_to_one_with_bounce.xml", SharedPtr<Callback>());
    curves->getCurve(&enter.scaleYCurve, "/Zorrit/Curves/zero_to_one_with_bounce.xml", SharedPtr<Callback>());
    curves->getCurve(&enter.colorCurve, "/Zorrit/Curves/ease_in_out.xml", SharedPtr<Callback>());
    enter.startPos = Vector2(0.0f, 0.0f);
    enter.baseScale = Vector2::One;
    enter.startColor = Color::White;
    enter.endColor = Color::White;
    // Called only after the curves, scale and colours of the behaviour are filled in.
    enter.calcTransitionLength();
    standard->mSpeed = 2.0f;
    // The names are the keys under which the overlay keeps the two notifications.
    overlay->addNotification("standard", standard);
    overlay->addNotification("hd_assets", hd);

    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void Screen_MainMenu::_loadFonts(void* data)
{
    GameSettings::reloadGameFonts();
    // A font change deletes the fonts the menu's widgets were built with
    // (the main game's, when the sibling game starts inside it): they take
    // the new ones before the next draw.
    mWidgetMgr->reloadFonts();
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void Screen_MainMenu::_loadFluidTextures(void* data)
{
    GameSettings::loadFluidTextures();
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "Loading the curve collection plunkrig.bin\n");
    CurveManager::getManager()->loadCurveCollection("/Zorrit/Curves/plunkrig.bin", SharedPtr<Callback>());
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "Done loading the curve collection plunkrig.bin\n");
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void Screen_MainMenu::_loadSounds(void* data)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    // Set before init, so the path is in place when the sound list is read.
    sound->mContentBasePath = GameSettings::ContentBasePath;
    sound->init(kSoundList, 16000);
    sound->updateMusicMuteStatus();
    sound->initDefaultSubtitleText();
    sendPlatformMessage(MID_SoundsLoaded);
    NotificationSingleton::getInstancePtr()->registerForSubtitles();
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
    PropertyList config;
    // The same list that init was given, so the platform side and the sound manager work from one
    // file.
    config.setValueForKey("SoundConfigPath", Property(kSoundList));
    sendPlatformMessage(MID_SoundConfig, config);
}

void Screen_MainMenu::_loadOutro(void* data)
{
    // Repeated until the fade reports its end. The alpha is passed by reference, and _runBoot
    // draws the bar with it.
    paramsOf(data).done = GameKit::BootChain::fadeOutro(mLoadingAlpha);
}

// --- Ready --------------------------------------------------------------------------

void Screen_MainMenu::_goEnter()
{
    mWidgetMgr->reloadFonts();
    _readAudioSettings();

    // _goEnter can run more than once for one screen, so the earlier emitters are freed before new
    // ones are made.
    delete mFaucetEmitter;
    delete mLeafEmitter;
    mFaucetEmitter = new ParticleEmitter(0);
    mFaucetEmitter->loadFromXML("/Zorrit/Emitters/MainMenu/FaucetMainmenu.emitter", SharedPtr<Callback>());
    mLeafEmitter = new ParticleEmitter(0);
    mLeafEmitter->loadFromXML("/Zorrit/Emitters/MainMenu/LeafMainMenu.emitter", SharedPtr<Callback>());
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 design = ScreenCoord::sDesignRes;
    const float designLength = std::sqrt(design.x * design.x + design.y * design.y);
    // One factor for both axes, from the ratio of the diagonals, so the emitters are not
    // distorted: a 2048 by 1536 screen over a 1024 by 768 design gives 2560 / 1280 = 2. An empty
    // design size gives 1.
    const float r = designLength > 0.0f ? std::sqrt(screen.x * screen.x + screen.y * screen.y) / designLength : 1.0f;
    mFaucetEmitter->setLocalScale(Vector2(r, r));
    mLeafEmitter->setLocalScale(Vector2(r, r));

    requestCurve(&mBounceCurve, "/Zorrit/Curves/one_to_one_bounce_fade.xml", &Screen_MainMenu::_curveLoadCallback);
    // The loop is delivered to _gotSE, which starts it.
    SoundManager::getInstancePtr()->newSoundFromGroup(SOUND_AMBIENT, guarded(&Screen_MainMenu::_gotSE), PropertyList());
    AchievementManager::getInstancePtr()->sendAchievementsToPlatform();
    _voiceCheck();
}

void Screen_MainMenu::_readAudioSettings()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    const std::string query = "SELECT Value FROM Settings WHERE Name=?";
    const int key = SiblingDatabase::SHARED_SETTINGS_KEY;
    int value = 0;
    // A missing row leaves the volume and flag as they were. Since value is shared by the four
    // reads, it may be used only after firstInt has returned true.
    if (Rows::firstInt(key, query, {"AudioOn"}, value))
    {
        sound->setSoundVolume(value != 0 ? ZC::SFX_VOL : 0.0f);
        GameSettings::soundOn = value != 0;
    }
    // Music, like subtitles further down, is switched on first, so a missing row means on. A
    // stored 0 then sets both the volume and the flag to off.
    GameSettings::musicOn = true;
    if (Rows::firstInt(key, query, {"MusicOn"}, value))
    {
        sound->setMusicVolume(value != 0 ? ZC::MUSIC_VOL : 0.0f);
        GameSettings::musicOn = value != 0;
    }
    if (Rows::firstInt(key, query, {"VoiceOn"}, value))
    {
        sound->setVoiceVolume(value != 0 ? ZC::VOICE_VOL : 0.0f);
        GameSettings::voiceOn = value != 0;
    }
    GameSettings::subtitlesOn = true;
    if (Rows::firstInt(key, query, {"SubtitlesOn"}, value))
    {
        GameSettings::subtitlesOn = value != 0;
    }
}

void Screen_MainMenu::_voiceCheck()
{
    // At or below this memory tier nothing is asked and the flag below is left alone.
    if (PlatformManager::getInstancePtr()->getMemoryTier() <= VOICE_MEMORY)
    {
        return;
    }
    GameSettings::checkForOrvexVO = false;
    const Language language = TextManager::mCurrentLanguage;
    // English sends its message at once. Another supported language first asks about the
    // connection, and the reply is handled under MID_Reachability in messageRx. For any other
    // language nothing is sent.
    if (language == ENGLISH_NTSC)
    {
        sendPlatformMessage(MID_MenuEntered);
    }
    else if (GameSettings::languageIsSupported(language))
    {
        sendPlatformMessage(MID_QueryReachability);
    }
}

void Screen_MainMenu::_curveLoadCallback(void* data)
{
    (void)data;
}

void Screen_MainMenu::_gotSE(void* data)
{
    const auto* loaded = static_cast<const SoundManager::SoundInstanceLoadedParameters*>(data);
    // Only an instance of the ambient group is accepted, so a failed or foreign load leaves the
    // present loop in place.
    if (loaded == nullptr || loaded->mGroup != SOUND_AMBIENT || loaded->mInstance.isNull())
    {
        return;
    }
    mAmbientLoop = loaded->mInstance;
    mAmbientLoop->play(1.0f);
}

void Screen_MainMenu::_offsetWidgets(const Vector2& offset)
{
    // Counted from the stored home position and not from the current one, so repeated calls do not
    // add up and a zero offset brings the widgets home.
    for (const auto& [w, home] : mHomePositions)
    {
        w->setLocalPosition(home + offset);
    }
}

void Screen_MainMenu::draw(int layer)
{
    // Layer 0 draws nothing here; the menu is drawn in the other passes.
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // The source factor of one fits colours already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 4);
    if (mFaucetEmitter != nullptr)
    {
        mFaucetEmitter->draw(&mSpriteBatch);
    }
    // Flushed before the next widgets start, so the faucet's particles stay above layers 0 to 4
    // and below layers 5 to 9.
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 5, 9);
    mSpriteBatch.flush();
    if (mLeafEmitter != nullptr)
    {
        // The leaves get a batch of their own, which puts them over layers 5 to 9 but under the
        // widgets from layer 10.
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mLeafEmitter->draw(&mSpriteBatch);
        mSpriteBatch.flush();
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 10, -1);
    mSpriteBatch.flush();
}

void Screen_MainMenu::backKeyPressed()
{
    const GameScreen* top = ScreenManager::peekTop();
    // The key is ignored during the boot, during a transition and while another screen lies on
    // top, so the question cannot be opened twice over itself.
    if (top == nullptr || top->mName != SID_MainMenu || !mLoaded || ScreenManager::isTransitioning())
    {
        return;
    }
    PropertyList dialogue;
    dialogue.setValueForKey("ID", Property(QUIT_DIALOGUE));
    dialogue.setValueForKey("DialogueType", Property(1));
    dialogue.setValueForKey("Header", Property(TextManager::getString("ARE_YOU_SURE_BASIC")));
    dialogue.setValueForKey("Body", Property(TextManager::getString("QUIT_APP")));
    // The token is kept so that messageRx takes an answer only while this question is open.
    mQuitToken = pushDialogue(dialogue);
}

// --- Messages ---------------------------------------------------------------------

bool Screen_MainMenu::messageRx(const Message& message)
{
    const PropertyList& reply = message.mProperties;
    switch (message.getId())
    {
        case MID_DialogueYes:
            // The quit question is answered here: the shell ends the game.
            if (mQuitToken >= 0 && reply.keyExists("ID") && reply["ID"].asInt() == QUIT_DIALOGUE &&
                claimAnswer(message))
            {
                // The question is closed before the stop message goes out, so a second yes is no
                // longer taken.
                mQuitToken = -1;
                sendPlatformMessage(MID_StopZorritDemo);
                return true;
            }
            return false;
        case MID_BuildInfo: _openVersionDialogue(reply); return true;
        case MID_AuthenticationStarted:
            // Push registration is asked for only when the user check passes; the message counts
            // as handled either way.
            if (mainGameUserAtLeast13())
            {
                sendPlatformMessage(MID_RegisterForPush);
            }
            return true;
        case MID_PushRequested: return true;
        case MID_Reachability:
            // The memory limit is the one _voiceCheck used before asking. Without Wi-Fi, or at or
            // below that tier, the message is reported as not handled.
            if (reply.keyExists("IsConnectedToWifi") && reply["IsConnectedToWifi"].asInt() == 1 &&
                PlatformManager::getInstancePtr()->getMemoryTier() > VOICE_MEMORY)
            {
                sendPlatformMessage(MID_WifiReady);
                return true;
            }
            return false;
        case MID_DeviceModel: _deviceModel(reply); return true;
        default: return false;
    }
}

void Screen_MainMenu::_openVersionDialogue(const PropertyList& reply)
{
    // The starting values are what the dialogue shows if a query finds nothing: 0 chapters and
    // database version -1.
    int chapters = 0;
    Rows::firstInt(SiblingDatabase::KEY,
                   "SELECT COUNT(*) FROM LevelPackInfo WHERE ID > 0 AND IsLevelPack = 1 AND Storyline = ?",
                   {static_cast<int>(ZC::STORYLINE_ZORRIT)}, chapters);
    int dbVersion = -1;
    Rows::firstInt(SiblingDatabase::SHARED_SETTINGS_KEY, "SELECT Value FROM Settings WHERE Name=?", {"DatabaseVersion"},
                   dbVersion);
    const std::string version = reply.keyExists("version") ? reply["version"].asString() : std::string();
    PropertyList dialogue;
    dialogue.setValueForKey("Header",
                            Property(reply.keyExists("buildInfo") ? reply["buildInfo"].asString() : std::string()));
    // Three lines: version "1.0", 4 chapters and database version 7 give "1.0", "4 Tobbel
    // Chapters" and "DB Version: 7".
    dialogue.setValueForKey("Body", Property(version + "\n" + std::to_string(chapters) + " Tobbel Chapters" +
                                             "\nDB Version: " + std::to_string(dbVersion)));
    dialogue.setValueForKey("DialogueType", Property(0));
    ScreenSettings::goDialogue(dialogue);
}

void Screen_MainMenu::_deviceModel(const PropertyList& reply)
{
    const std::string model = reply.keyExists("modelName") ? reply["modelName"].asString() : std::string();
    Logger::printf("ZQJ", Logger::Error, "modelName='%s'\n", model.c_str());
    // The name must match exactly, and only a first load moves the buttons.
    if (model != "Kindle Fire" || !mFirstLoad)
    {
        return;
    }
    float d = 0.0f;
    if (Widget* settings = widget(W_SETTINGS))
    {
        // A quarter of the button's scaled height: 80 high at a scale of 1.5 gives 30. Without the
        // settings button the shift stays 0.
        d = settings->mBaseSize.y * settings->getWorldScale().y * 0.25f;
    }
    for (int id : {W_SETTINGS, W_SOCIAL_A, W_SOCIAL_B})
    {
        if (Widget* w = widget(id))
        {
            // Subtracting from y moves the buttons up, all by the same amount, so they stay in
            // line with each other.
            w->setLocalPosition(w->getLocalPosition() - Vector2(0.0f, d));
        }
    }
}

} // namespace Zorrit
