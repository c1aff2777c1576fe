// The title screen: construction, entering and the boot chain.

#include "Screens/Screen_TitleMenu.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/RedirectTable.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace Ondrel
{

using namespace Kestovar;

// The table has to hold ATLAS_COUNT entries, since the boot statics and startBoot both take that
// number. One entry too many does not compile, but a missing one would silently leave an empty
// entry at the end, so change the table and the constant together.
const MenuScreen::AtlasEntry Screen_TitleMenu::mAtlasesToLoad[ATLAS_COUNT] = {
    {"/Textures/new_particle_atlas.imagelist", false},
    {"/Textures/objects.imagelist", false},
    {"/Textures/collectibles.imagelist", false},
    {"/Textures/collectible_screen.imagelist", false},
    {"/Textures/collectible_wall.imagelist", false},
    {"/Textures/tobbel.imagelist", true},
    {"/Textures/tobbel_level.imagelist", false},
    {"/Textures/achievements_atlas.imagelist", false},
    {"/Textures/plunkrig.imagelist", false},
    {"/Textures/duckies.imagelist", false},
    {"/Textures/mystery_atlas.imagelist", false},
    {"/Textures/ui_mystery_atlas.imagelist", false},
    {"/Textures/pause_atlas.imagelist", false},
    {"/Textures/world_select_atlas_lite.imagelist", false},
    {"/Textures/calendar_level_icons.imagelist", false},
    {"/Textures/boltwick_collectables_atlas.imagelist", false},
    {"/Textures/boltwick_in_game_atlas.imagelist", false},
    {"/Textures/boltwick_out_of_game_atlas.imagelist", false},
};

// Static, so the boot record outlives a single title screen and is shared by each one constructed.
// It refers to the table above.
MenuScreen::BootStatics Screen_TitleMenu::sStatics{Screen_TitleMenu::mAtlasesToLoad, Screen_TitleMenu::ATLAS_COUNT};

namespace
{

// Atlases of the title itself, loaded on every entry.
const char* const kTitleAtlases[] = {"/Textures/ui_atlas.imagelist",
                                     "/Textures/splash_screen.imagelist",
                                     "/Textures/settings.imagelist",
                                     "/Textures/zorrit_MM_props.imagelist",
                                     "/Textures/zorrit_MM.imagelist",
                                     "/Textures/tobbel_MM_props.imagelist",
                                     "/Textures/tobbel_MM.imagelist",
                                     "/Zorrit/Textures/ui_atlas.imagelist",
                                     "/Zorrit/Textures/ui_atlas_ingame.imagelist"};

const char* const kTitleCurtainTexture = "/Textures/shower_curtain_01_FESTIVANE_2012.png";

// Does not check for null. Steps that enter also calls directly, without a record, must test the
// data before using this.
LoadStepParams* stepParams(void* data)
{
    return static_cast<LoadStepParams*>(data);
}

// Loads a menu character as an actor of the character manager and leaves it
// off screen to the left until the menu places it.
void loadMenuActor(int id, const char* name, const char* skeleton, const char* animations, const char* quotedName)
{
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "Loading %s!\n", quotedName);
    SkeletonActor* actor = CharacterManager::getInstancePtr()->createSkeletonActorWithID(id);
    // A null actor is taken to mean that the id is in use, so the existing actor stays as it is
    // and is not placed again.
    if (actor == nullptr)
    {
        Logger::printf("QJX", Logger::Warn, "Actor %d exists already; %s is not loaded again.\n", id, name);
        return;
    }
    actor->loadSkeletonWithAnimationDescriptions(name, skeleton, animations);
    actor->update(0.0f);
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "Done Loading %s!\n", quotedName);
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The scale follows the screen diagonal, so the character grows with the display whatever its
    // aspect ratio. At 960 by 640 the diagonal is about 1153.8 and the scale comes to about 2.4.
    const float s = std::sqrt(screen.x * screen.x + screen.y * screen.y) * 0.002080126f;
    // Two screen widths to the left of the origin: on a 960 by 640 screen the actor waits at
    // (-1920, 528).
    actor->init(Vector2(-2.0f * screen.x, 0.825f * screen.y), "", Vector2(s, s), true);
}

} // namespace

Screen_TitleMenu::Screen_TitleMenu() : MenuScreen(ST_TitleMenu, sStatics), mTapHistory(4) {}

// The callbacks of the actors lead into this screen, so listening ends first, while the actors
// still exist, and the actors are removed after that. Actor 0 is left in the character manager; 4
// and 5 have to be loaded again by the next title screen.
Screen_TitleMenu::~Screen_TitleMenu()
{
    delete mTVSprite;
    mTVSprite = nullptr;
    stopListening(mTobbelActor);
    stopListening(mZorritActor);
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "[Screen_TitleMenu] unloading tobbel MM.\n");
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(TOBBEL_ACTOR);
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "[Screen_TitleMenu] unloading zorrit MM.\n");
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(ZORRIT_ACTOR);
}

// Tests which keys are present and ignores their values. "FirstLoad" wins: it starts the boot and
// returns, so "ReloadAtlases" is not looked at and mLoadingDone is not set. Without it the screen
// counts as loaded at once, and update goes straight to the menu.
void Screen_TitleMenu::loadPropertyList(const PropertyList& properties)
{
    mReturningFromZorrit = properties.keyExists("ReturningFromZorritGame");
    if (properties.keyExists("FirstLoad"))
    {
        mFirstLoad = true;
        startBoot(ATLAS_COUNT);
        return;
    }
    if (properties.keyExists("ReloadAtlases"))
    {
        reloadAtlases();
    }
    mLoadingDone = true;
}

// Relies on loadPropertyList having run before, because mFirstLoad chooses between preparing the
// boot chain and going directly into the menu.
void Screen_TitleMenu::enter()
{
    for (const char* atlas : kTitleAtlases)
    {
        // The callback is empty, so nothing here is told when an atlas has arrived.
        TextureManager::getManager()->loadTextureAtlas(atlas, SharedPtr<Callback>());
    }
    PropertyList pageView;
    pageView.setValueForKey("Event", Property("page_view"));
    pageView.setValueForKey("location", Property("screen_title_menu"));
    sendMessage(MID_AnalyticsEvent, pageView);

    readSuffixes();
    if (mFirstLoad)
    {
        // Comes before _buildUI, so that the layout is built with the restored language already in
        // place.
        restoreLanguage();
    }
    _buildUI();

    if (mFirstLoad)
    {
        mCurrentStep = 0;
        mStatics.loadingAlpha = 255;
        registerLoadSteps();
        GameSettings::systemLanguage = TextManager::mCurrentLanguage;
        // The boot begins with the layout at its loading position; the other branch puts it at the
        // menu position straight away.
        _offsetWidgets(Vector2(0.0f, mLoadingOffsetY));
    }
    else
    {
        _offsetWidgets(Vector2(0.0f, mMenuOffsetY));
        CharacterManager* characters = CharacterManager::getInstancePtr();
        // The destructor of an earlier title screen removed actors 4 and 5 but not actor 0, so
        // each one is checked by itself and loaded when absent. The null argument says that no
        // boot step is being run and there is no record to fill in.
        if (characters->getSkeletonActorWithID(0) == nullptr)
        {
            _loadTobbel(nullptr);
        }
        if (characters->getSkeletonActorWithID(TOBBEL_ACTOR) == nullptr)
        {
            _loadTobbel_MM(nullptr);
        }
        if (characters->getSkeletonActorWithID(ZORRIT_ACTOR) == nullptr)
        {
            _loadZorrit_MM(nullptr);
        }
        _goEnter();
    }
    mPackCount = countPacks();
    setUpCurtain(kTitleCurtainTexture, 5.0f);
}

// The steps are listed in the order they are meant to run, and some depend on it. The database is
// upgraded before achievements are read from it and before the age gate looks up the stored age.
// The interstitial follows the age gate, so it is not requested while the player is still being
// asked.
void Screen_TitleMenu::registerLoadSteps()
{
    // Without this, entering again would append the chain a second time.
    mLoadSteps.clear();
    addLoadStep(&Screen_TitleMenu::_loadRedirectFile);
    addLoadStep(&Screen_TitleMenu::_updateDatabase);
    addLoadStep(&Screen_TitleMenu::_loadAtlases);
    addLoadStep(&Screen_TitleMenu::_loadTobbel);
    addLoadStep(&Screen_TitleMenu::_loadTobbel_MM);
    addLoadStep(&Screen_TitleMenu::_loadZorrit_MM);
    addLoadStep(&Screen_TitleMenu::_loadAchievementsFromDB);
    addLoadStep(&Screen_TitleMenu::_loadAchievements);
    addLoadStep(&Screen_TitleMenu::_loadFonts);
    addLoadStep(&Screen_TitleMenu::_loadFluidTextures);
    addLoadStep(&Screen_TitleMenu::_loadSounds);
    addLoadStep(&Screen_TitleMenu::_showAgeSelectPopup);
    addLoadStep(&Screen_TitleMenu::_showBootInterstitial);
    addLoadStep(&Screen_TitleMenu::_loadOutro);
}

void Screen_TitleMenu::update(float dt, bool isTop)
{
    // Nothing advances while another screen (the age gate) lies on top.
    if (!isTop)
    {
        return;
    }
    if (!mLoadingDone)
    {
        // While booting, each frame on top runs the chain, and a true result hands over to
        // finishBoot. The menu itself is updated in the other branch, so the two do not run in the
        // same frame.
        if (runBootStep(dt))
        {
            finishBoot();
        }
    }
    else
    {
        updateMenu(dt);
    }
    updateProgressBar(widgetAs<Widget_ProgressBar>(W_PROGRESS));
    // Takes a fixed tick and not dt, so the curtain moves by frames and not by elapsed time. Like
    // the progress bar, it is updated during the boot and in the menu.
    _updateCurtain(CURTAIN_TICK);
    checkPendingScreenAd();
}

// Does for the boot what enter does directly on a later visit, namely _goEnter, and adds the music
// delay, the opening of the curtain and the message that the game is loaded.
void Screen_TitleMenu::finishBoot()
{
    mMusicDelay = 2.0f;
    _goEnter();
    openCurtain();
    sendMessage(MID_GameLoaded);
}

// ------------------------------------------------------------------ steps

void Screen_TitleMenu::_loadRedirectFile(void* data)
{
    FileManager::getInstancePtr()->readFile(RedirectTable::PATH, guarded(&Screen_TitleMenu::_loadRedirectFileCallback),
                                            PropertyList(), FileManager::EXACT_PATH);
    // The step counts as done as soon as the read is requested. The table is filled in by the
    // callback, and the boot does not wait for its result.
    ++stepParams(data)->progress;
    stepParams(data)->done = true;
}

void Screen_TitleMenu::_loadRedirectFileCallback(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    if (params == nullptr)
    {
        return;
    }
    // Takes over the buffer, which is freed when this function returns, on whichever path. The
    // table must therefore be finished with the characters by the end of load.
    std::unique_ptr<char[]> buffer(params->buffer);
    RedirectTable::load(buffer.get(), params->length, params->path);
}

void Screen_TitleMenu::_loadTobbel_MM(void* data)
{
    loadMenuActor(TOBBEL_ACTOR, "TOBBEL_MM", "/Skeletons/tobbel_MM.skeleton", "/Animations/tobbel_MM.xml", "Tobbel_MM");
    // Null when enter calls this outside the boot; the actor is loaded in the same way, but there
    // is no progress to report.
    if (data != nullptr)
    {
        ++stepParams(data)->progress;
        stepParams(data)->done = true;
    }
}

void Screen_TitleMenu::_loadZorrit_MM(void* data)
{
    loadMenuActor(ZORRIT_ACTOR, "ZORRIT_MM", "/Skeletons/zorrit_MM.skeleton", "/Animations/zorrit_MM.xml",
                  "\"Zorrit_MM\"");
    // As for the other menu character, null means a direct call from enter.
    if (data != nullptr)
    {
        ++stepParams(data)->progress;
        stepParams(data)->done = true;
    }
}

// Runs over several frames, as done stays false until there is an answer. With no age stored, the
// first run puts up the gate and leaves the step open. While the gate is on top, update returns
// early. Once it has gone, the step runs again and finishes, either because an age above 0 is now
// stored or because mAgeGateShown says the player was already asked.
void Screen_TitleMenu::_showAgeSelectPopup(void* data)
{
    LoadStepParams* params = stepParams(data);
    params->done = false;
    GameScreen* top = ScreenManager::peekTop();
    // With another screen on top the step stays open and is tried again later, so the gate is not
    // put over a foreign screen.
    if (top == nullptr || top->mName != ST_TitleMenu)
    {
        return;
    }
    // An age of 0 counts as not given yet.
    if (GameSettings::getUserAge() > 0)
    {
        params->done = true;
        return;
    }
    if (mAgeGateShown)
    {
        // The gate went without storing an age (it could not be shown):
        // asking again would only loop. It comes back on the next start.
        Logger::printf("QJX", Logger::Error, "The age gate closed without an age; going on without one.\n");
        params->done = true;
        return;
    }
    // Set before the gate goes up, so the next run of this step knows that it has been tried.
    mAgeGateShown = true;
    GameSettings::showAgeGate(nullptr);
}

void Screen_TitleMenu::_showBootInterstitial(void* data)
{
    // Marked done without waiting for the interstitial, so the boot goes on whether or not one
    // appears.
    stepParams(data)->done = true;
    sendMessage(MID_ShowInterstitial1);
}

} // namespace Ondrel
