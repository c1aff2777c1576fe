// The main game's half of the hand-over to the sibling game: the main game's
// dispatcher steps aside while the sibling game runs on the shared engine,
// and the return restores what the sibling game may have changed (language,
// texts, curves, the notification overlay, texture settings, atlases, fonts)
// and starts again at the title.

#include "OndrelViewController.h"

#include "OndrelMessageForwarder.h"
#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenTypes.h"

#include "Containers/Callback.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/CurveManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

void OndrelViewController::loadZorritGame()
{
    if (!mZorritGameManager)
    {
        if (mContext.launcherFactory)
            mZorritGameManager = mContext.launcherFactory(mainUserDatabasePath());
        if (!mZorritGameManager)
        {
            std::printf("[OndrelViewController] didn't load Zorrit demo because zorritGameManager = nil\n");
            // The hand-over screen goes on to unload the main game's
            // characters and sound: the title takes the player back on the
            // next frame instead of leaving them on an emptied screen, in
            // the language they had.
            mZorritGameLanguage = TextManager::mCurrentLanguage;
            mReturnWithoutLauncher = true;
            return;
        }
        mZorritGameManager->setDelegate(this);
    }
    mZorritGameLanguage = TextManager::mCurrentLanguage;
    mZorritGameActive = true;
    if (mCloudSync)
        mCloudSync->mSiblingGameActive = true;
    // This runs inside the forwarder's own delivery of 125: the delivery
    // answers true right after, without touching the forwarder again.
    mMessageForwarder.reset();
    mZorritGameManager->updateAudioPreferences(GameSettings::soundOn, GameSettings::musicOn);
    mZorritGameManager->setKestovarLanguage(TextManager::mCurrentLanguage);
    mZorritGameManager->loadZorritGame();
}

void OndrelViewController::unloadZorritGame()
{
    std::printf("[OndrelViewController] unloadZorritGame\n");
    mZorritGameActive = false;
    if (mCloudSync)
        mCloudSync->mSiblingGameActive = false;
    mMessageForwarder = std::make_unique<OndrelMessageForwarder>(this);
    TextManager::mCurrentLanguage = mZorritGameLanguage;
    loadLocalizationScript();
    CurveManager::getManager()->loadCurveCollection("/Curves/TobbelCurves.bin", SharedPtr<Callback>());
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->installCallbacks();
    overlay->registerStandardNotifications();
    TextureManager* textures = TextureManager::getManager();
    textures->loadTextureSettings("/Data/textureSettings.xml");
    textures->loadTextureAtlas("/Textures/objects.imagelist", SharedPtr<Callback>());
    textures->loadTextureAtlas("/Textures/particles.imagelist", SharedPtr<Callback>());
    GameSettings::reloadGameFonts();
    PropertyList back;
    back.setValueForKey("ReturningFromZorritGame", Property(1));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_TitleMenu, back);
    ScreenManager::commitScreenChanges();
    // One launcher serves every visit of the run: it is kept for the next.
}

void OndrelViewController::finishHandOver()
{
    if (mReturnWithoutLauncher)
    {
        mReturnWithoutLauncher = false;
        unloadZorritGame();
    }
}

} // namespace Ondrel
