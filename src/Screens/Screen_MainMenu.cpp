// The main menu: construction, the boot chain, menu entry and the layout.

#include "Screens/Screen_MainMenu.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

// The table is handed to the boot code together with ATLAS_COUNT, which also sizes the array.
// Change both together: extra entries do not compile, while missing ones are filled with empty
// values.
const MenuScreen::AtlasEntry Screen_MainMenu::mAtlasesToLoad[ATLAS_COUNT] = {
    {"/Textures/new_particle_atlas.imagelist", false},
    {"/Textures/ui_atlas.imagelist", true},
    {"/Textures/objects.imagelist", false},
    {"/Textures/splash_screen.imagelist", true},
    {"/Textures/collectibles.imagelist", false},
    {"/Textures/collectible_screen.imagelist", false},
    {"/Textures/collectible_wall.imagelist", false},
    {"/Textures/tobbel.imagelist", true},
    {"/Textures/tobbel_level.imagelist", false},
    {"/Textures/achievements_atlas.imagelist", false},
    {"/Textures/plunkrig.imagelist", false},
    {"/Textures/settings.imagelist", false},
    {"/Textures/duckies.imagelist", false},
    {"/Textures/mystery_atlas.imagelist", false},
    {"/Textures/ui_mystery_atlas.imagelist", false},
    {"/Textures/world_select_atlas_lite.imagelist", false},
    {"/Textures/calendar_level_icons.imagelist", false},
    {"/Textures/boltwick_collectables_atlas.imagelist", false},
    {"/Textures/boltwick_in_game_atlas.imagelist", false},
    {"/Textures/boltwick_out_of_game_atlas.imagelist", false},
};

// A static member, so the boot state belongs to the class and not to one menu object. The
// constructor passes it to the base.
MenuScreen::BootStatics Screen_MainMenu::sStatics{Screen_MainMenu::mAtlasesToLoad, Screen_MainMenu::ATLAS_COUNT};

namespace
{

const char* const kMainMenuLayout = "/Data/SN_MainMenu.xml";
const char* const kCurtainTexture = "/Textures/shower_curtain_01.png";
const char* const kLogoTexture = "/Textures/norvane_mobile.png";
// The curtain's own texture repeat.
constexpr float kCurtainTextureRepeat = 10.0f;
constexpr int kSoundCurtainOpens = 120;

} // namespace

Screen_MainMenu::Screen_MainMenu() : MenuScreen(ST_MainMenu, sStatics), mTapHistory(DEBUG_ORDER_LENGTH) {}

Screen_MainMenu::~Screen_MainMenu()
{
    // The character stays with the character manager: the play screen uses
    // it.
    delete mParticles;
    mParticles = nullptr;
}

// Decides between the two ways into the menu, and has to run before enter(), which reads
// mFirstLoad. "FirstLoad" starts the boot chain. Any other list counts the menu as loaded at once,
// after reloading the atlases if asked to.
void Screen_MainMenu::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("FirstLoad"))
    {
        mFirstLoad = true;
        startBoot(ATLAS_COUNT);
        // Returning here keeps mLoadingDone from being set, since update() would otherwise skip
        // the boot steps.
        return;
    }
    if (properties.keyExists("ReloadAtlases"))
    {
        reloadAtlases();
    }
    mLoadingDone = true;
}

// Prepares the screen for either way in. On the first load it registers the boot steps and adds
// the progress bar, and the menu itself is built later by finishBoot(). On other visits _goEnter()
// builds it right here.
void Screen_MainMenu::enter()
{
    PropertyList pageView;
    pageView.setValueForKey("Event", Property("page_view"));
    pageView.setValueForKey("location", Property("screen_main_menu"));
    sendMessage(MID_AnalyticsEvent, pageView);

    readSuffixes();
    if (mFirstLoad)
    {
        mCurrentStep = 0;
        mStatics.loadingAlpha = 255;
        registerLoadSteps();
        // Noted before _goEnter() calls restoreLanguage(), so the language found at start-up is
        // kept.
        GameSettings::systemLanguage = TextManager::mCurrentLanguage;
    }
    else
    {
        _goEnter();
    }
    mPackCount = countPacks();
    setUpCurtain(kCurtainTexture, kCurtainTextureRepeat);
    if (mFirstLoad)
    {
        addProgressBar();
    }
    mLogoTexture = texture(kLogoTexture);
}

// Lists the work of the boot chain. Clearing the list first keeps a repeated registration from
// adding each step twice.
void Screen_MainMenu::registerLoadSteps()
{
    mLoadSteps.clear();
    addLoadStep(&Screen_MainMenu::_updateDatabase);
    addLoadStep(&Screen_MainMenu::_loadAtlases);
    addLoadStep(&Screen_MainMenu::_loadTobbel);
    addLoadStep(&Screen_MainMenu::_loadAchievementsFromDB);
    addLoadStep(&Screen_MainMenu::_loadAchievements);
    addLoadStep(&Screen_MainMenu::_loadFonts);
    addLoadStep(&Screen_MainMenu::_loadFluidTextures);
    addLoadStep(&Screen_MainMenu::_loadSounds);
    addLoadStep(&Screen_MainMenu::_loadOutro);
}

// Sizes the bar from the screen width, so its shape is the same on every device: a width of 1000
// gives a bar 400 wide and about 139 high. The widget manager takes the bar, and finishBoot() has
// it removed and destroyed there.
void Screen_MainMenu::addProgressBar()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* bar = new Widget_ProgressBar(W_PROGRESS, Vector2(0.5f * screen.x, 0.6875f * screen.y),
                                       Vector2(0.4f * screen.x, 0.4f * screen.x * 0.34765625f),
                                       texture("/Textures/ui_progress_bar_bg.png"),
                                       texture("/Textures/ui_progress_bar_fg.png"), 0.0f, Widget_ProgressBar::FM_CUT);
    bar->updateValue(0.0f);
    mWidgetMgr->addWidget(bar, 0);
}

// Does nothing while another screen is on top, so boot, menu and curtain all pause. During the
// boot each frame makes one call to runBootStep(), which lets the progress bar be redrawn in
// between.
void Screen_MainMenu::update(float dt, bool isTop)
{
    if (!isTop)
    {
        return;
    }
    if (!mLoadingDone)
    {
        if (runBootStep(dt))
        {
            finishBoot();
        }
        else
        {
            updateProgressBar(widgetAs<Widget_ProgressBar>(W_PROGRESS));
        }
    }
    else
    {
        updateMenu(dt);
    }
    // The curtain moves by a fixed tick and not by dt, so a long boot step does not make it jump.
    _updateCurtain(CURTAIN_TICK);
}

// Changes from boot to menu. The menu is built before the curtain opens, so the player does not
// see it being put together.
void Screen_MainMenu::finishBoot()
{
    if (Widget* bar = widget(W_PROGRESS))
    {
        mWidgetMgr->removeAndDestroyWidget(bar);
    }
    _goEnter();
    openCurtain();
    SoundManager::getInstancePtr()->playSoundFromGroup(kSoundCurtainOpens, 1.0f, 1.0f);
    sendMessage(MID_GameLoaded);
}

// ------------------------------------------------------------------ menu entry

void Screen_MainMenu::_goEnter()
{
    // Reached from enter() on later visits and from finishBoot() after the first load, so nothing
    // here may rely on the boot having just run.
    mMenuTime = 0.0f;
    mWidgetMgr->reloadFonts();
    reportPlayTime();
    restoreLanguage();
    retrofitFood();
    _buildUI();

    SoundManager::getInstancePtr()->playMusicFromGroup(MUSIC_MAIN_MENU, false);
    applyAudioSettings();

    if (!GameSettings::themeSuffix.empty())
    {
        if (auto* badge = widgetAs<Widget_PushButton>(W_BADGE_FIRST))
        {
            // The extension is added after appendTheme(), so that the theme goes into the name and
            // not behind ".png".
            badge->setNormalTexture(texture(GameSettings::appendTheme("/Textures/razaruz_0") + ".png"));
            badge->_applyTile();
        }
    }
    bindCharacter();

    // The old set is deleted first because this method creates a new one on each entry, and the
    // screen owns the one it holds until its destructor.
    delete mParticles;
    mParticles = new ParticleSet(PARTICLE_CAPACITY);
    loadParticleTextures();
    requestBadgePopCurve();

    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    AchievementManager::getInstancePtr()->sendAchievementsToPlatform();
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(ST_MainMenu)));
    sendMessage(MID_ShowAd, ad);
}

// Borrows actor 0 from the character manager and sets it up for this screen. If the actor is not
// there it is loaded once on the spot, and if that fails too the menu goes on without a character.
void Screen_MainMenu::bindCharacter()
{
    CharacterManager* characters = CharacterManager::getInstancePtr();
    mCharacter = characters->getSkeletonActorWithID(0);
    if (mCharacter == nullptr)
    {
        _loadTobbel(nullptr);
        mCharacter = characters->getSkeletonActorWithID(0);
    }
    if (mCharacter == nullptr)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The scale follows the screen diagonal, so the character keeps its relative size. A screen of
    // 1200 by 900 has a diagonal of 1500 and gives about 2.93.
    const float s = std::sqrt(screen.x * screen.x + screen.y * screen.y) * 0.0021668f * 0.9f;
    mCharacter->init(Vector2(0.5f * screen.x, 0.825f * screen.y), "MainMenu", Vector2(s, s), true);
    mCharacter->playAnimationFromGroup("Idle", SkeletonActor::ASS_Always, APM_Once, -1, true);
}

// Refills the list from scratch. The three basic textures take indices 0 to 2 and the winter ones
// are added behind them as 3 to 8, so the theme does not shift the basic indices.
void Screen_MainMenu::loadParticleTextures()
{
    mParticleTextures.clear();
    for (const char* path :
         {"/Textures/Music_Note-sized.png", "/Textures/Music_Note_2-sized.png", "/Textures/tear_0.png"})
    {
        mParticleTextures.push_back(texture(path));
    }
    if (GameSettings::themeSuffix == "WINTER_2011")
    {
        for (int n = 0; n < 5; ++n)
        {
            mParticleTextures.push_back(texture("/Textures/theme_snowflake_0" + std::to_string(n) + ".png"));
        }
        mParticleTextures.push_back(texture("/Textures/frost_snowflake.png"));
    }
}

void Screen_MainMenu::_buildUI()
{
    loadLayout(kMainMenuLayout, &Screen_MainMenu::_finishedLoadingWidgets);
}

void Screen_MainMenu::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    // A texture of the logo in the current language, when one exists.
    auto* logo = widgetAs<Widget_Label>(W_LOGO);
    const std::string iso = TextManager::getISOCodeForCurrentLanguage();
    // Language 0 is the one the layout's logo stands for, so no file is looked up when the current
    // language has the same code.
    if (logo != nullptr && logo->mBGTexture && iso != TextManager::getISOCodeForLanguage(static_cast<Language>(0)))
    {
        const std::string name = logo->mBGTexture->getFileName();
        PropertyList request;
        // This tag comes back with the answer and lets _fileExistsCallback() recognise the
        // request.
        request.setValueForKey("loc_texture", Property(1));
        // The language code goes between the name and the extension, so "fr" adds "-fr" there. The
        // layout's logo stays in place unless the answer reports such a file.
        FileManager::getInstancePtr()->fileExists(
            StringHelper::removeExtension(name) + "-" + iso + StringHelper::getExtension(name),
            guarded(&Screen_MainMenu::_fileExistsCallback), request, FileManager::PLATFORM_TAGGED);
    }

    PropertyList version;
    version.setValueForKey("verbose", Property(1));
    sendMessage(MID_VersionQuery, version);

    if (Widget* note = widget(W_MUSIC_NOTE))
    {
        mMusicNoteBasePos = note->getLocalPosition();
        mMusicNoteSize = note->getSize();
    }
    if (Widget* water = widget(W_WATER))
    {
        mWaterButtonSize = water->getSize();
    }
    rememberBadgeAndBirthdayGeometry();
    showCompletionBadges();
    showBirthdayButtonInWindow();
    showDeveloperButtons({W_ANIMATION_TEST, W_ACHIEVEMENTS_TEST, W_HIDE_DEVELOPER});
}

// Receives the answer to the logo lookup and swaps the texture. A null answer, a missing file or
// an answer without the "loc_texture" tag changes nothing.
void Screen_MainMenu::_fileExistsCallback(void* data)
{
    const auto* params = static_cast<const FileManager::FileExistsCallbackParameters*>(data);
    if (params == nullptr || !params->exists || !params->userData.keyExists("loc_texture"))
    {
        return;
    }
    // The logo is looked up again by id and not remembered from the request, so a widget that is
    // gone by now is simply skipped.
    if (auto* logo = widgetAs<Widget_Label>(W_LOGO))
    {
        logo->setBGTexture(texture(params->path));
    }
}

} // namespace Ondrel
