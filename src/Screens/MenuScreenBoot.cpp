// The menus' boot chain: the driver and the load steps both menus share.

#include "Screens/MenuScreen.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/CurveManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Utilities.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The steps get the address of a LoadStepParams as an untyped pointer, and this turns it back.
// Neither type nor null is checked, so a step that can be called without parameters must test
// `data` first, as _loadTobbel does.
LoadStepParams& paramsOf(void* data)
{
    return *static_cast<LoadStepParams*>(data);
}

} // namespace

// Rewinds the chain but leaves mLoadSteps and the record's loadingAlpha and database count as they
// are. A second boot in the same process therefore doesn't ask for the count again.
void MenuScreen::startBoot(int total)
{
    mLoadingDone = false;
    mCurrentStep = 0;
    mLoadProgress = 0;
    mLoadTotal = total;
    mStepWaitTime = 0.0f;
    // The atlas cursor lives in the record that outlives the screen. Left at its end value from an
    // earlier boot, it would make _loadAtlases skip the whole table.
    mStatics.currentAtlas = 0;
}

// A step that isn't done is called again on the next frame. True comes back once per boot, on the
// frame the last step finishes; later calls, and calls with an empty step list, return false.
bool MenuScreen::runBootStep(float dt)
{
    if (mLoadingDone || mCurrentStep >= static_cast<int>(mLoadSteps.size()))
    {
        return false;
    }
    // Steps take only a pointer to their parameters, so the frame time reaches _updateDatabase
    // through this member.
    mLastFrameTime = dt;
    // Progress is copied in and back out, so a step's increments add up over frames. `done` starts
    // false on each call, so a step that never sets it holds the chain. The object lives for this
    // one call; a step must not keep its address.
    LoadStepParams params;
    params.progress = mLoadProgress;
    params.done = false;
    mLoadSteps[static_cast<size_t>(mCurrentStep)]->invoke(&params);
    mLoadProgress = params.progress;
    if (!params.done)
    {
        return false;
    }
    ++mCurrentStep;
    if (mCurrentStep < static_cast<int>(mLoadSteps.size()))
    {
        return false;
    }
    mLoadingDone = true;
    return true;
}

// The total can grow during a boot when the database count arrives, so the bar may step back:
// progress 2 of 20 is 0.1, and with 5 updates added 2 of 25 is 0.08.
float MenuScreen::getLoadFraction() const
{
    return GameKit::BootChain::loadFraction(mLoadProgress, mLoadTotal);
}

void MenuScreen::updateProgressBar(Widget_ProgressBar* bar) const
{
    GameKit::BootChain::showLoading(bar, getLoadFraction(), mStatics.loadingAlpha);
}

// Works over several frames: ask for the count, run one update per call, then open the databases.
// If the shell answers 3 at once, the first call only asks, the next three each run an update and
// add 1 to the progress, and the fifth finishes without adding any.
void MenuScreen::_updateDatabase(void* data)
{
    LoadStepParams& params = paramsOf(data);
    if (!mStatics.gotNumUpdateSteps)
    {
        // The shell answers message 26 with 27 inside the call; a shell that
        // never answers must not hold the boot for ever.
        mStepWaitTime += mLastFrameTime;
        // The query goes out again on each waiting frame. With frames of 0.5 s, 19 calls ask and
        // the 20th reaches 10 s and gives up.
        if (mStepWaitTime < DATABASE_STEPS_TIMEOUT)
        {
            sendMessage(MID_DatabaseStepsQuery);
            return;
        }
        Logger::printf("QJX", Logger::Error,
                       "No count of database update steps after %.0f s; going on without updates.\n",
                       static_cast<double>(DATABASE_STEPS_TIMEOUT));
        // Setting the flag here also makes messageRx ignore a late count, which would otherwise
        // raise mLoadTotal after the updates were given up.
        mStatics.gotNumUpdateSteps = true;
        mStatics.numUpdateSteps = 0;
    }
    if (mStatics.numUpdateSteps > 0)
    {
        sendMessage(MID_UpdateDatabases);
        --mStatics.numUpdateSteps;
        ++params.progress;
        return;
    }
    sendMessage(MID_OpenDatabases);
    sendMessage(MID_SetUpDownloads);
    int guid = 0;
    // A stored -1 triggers the creation of the identifier. The update changes it to 1, so later
    // boots keep the string already written.
    if (PlayerDatabase::firstInt("SELECT EventValue FROM PlayerData WHERE EventName=?", {"GUID"}, guid) && guid == -1)
    {
        PlayerDatabase::execute("UPDATE PlayerData SET EventValue=1, EventStringValue=? WHERE EventName=?",
                                {Utilities::generateGUID(), "GUID"});
    }
    params.done = true;
}

// Adds 1 to the progress per call. With three atlases and no promotion suffix the third call loads
// the last one and finishes, at 3. With a suffix the third call also requests the promotion atlas,
// and a fourth call finishes, at 4, so the boot's total has to allow for it.
void MenuScreen::_loadAtlases(void* data)
{
    LoadStepParams& params = paramsOf(data);
    ++params.progress;
    const int count = mStatics.atlasCount;
    if (mStatics.currentAtlas < count)
    {
        TextureManager::getManager()->loadTextureAtlas(mStatics.atlases[mStatics.currentAtlas].path,
                                                       guarded(&MenuScreen::_atlasLoaded));
        ++mStatics.currentAtlas;
        // One atlas per frame: the step is called again for the next.
        if (mStatics.currentAtlas < count)
        {
            return;
        }
    }
    if (!GameSettings::promotionSuffix.empty() && mStatics.currentAtlas == count)
    {
        TextureManager::getManager()->loadTextureAtlas("/Textures/collectibles_promo.imagelist", SharedPtr<Callback>());
        // One past the table marks the promotion atlas as requested. Without it the test above
        // would hold on every call and the step would never finish.
        mStatics.currentAtlas = count + 1;
        return;
    }
    if (mStatics.currentAtlas < count)
    {
        return;
    }
    GraphicsGL::resetTextureBindings();
    params.done = true;
}

// Finds the table entry by the path of the image list that was loaded, and asks for the page again
// only if that entry wants it. A load without a texture is ignored.
void MenuScreen::_atlasLoaded(void* data)
{
    const auto* params = static_cast<const TextureAtlasLoadedParameters*>(data);
    if (params == nullptr || params->texture.isNull())
    {
        return;
    }
    for (int i = 0; i < mStatics.atlasCount; ++i)
    {
        if (mStatics.atlases[i].requestPage && params->imageListFileName == mStatics.atlases[i].path)
        {
            TextureManager::getManager()->getTexture(params->texture->getFileName(), SharedPtr<Callback>(),
                                                     FileManager::PLATFORM_TAGGED, false);
            return;
        }
    }
}

// Goes through the whole table in one call and leaves the boot's cursor alone.
void MenuScreen::reloadAtlases()
{
    for (int i = 0; i < mStatics.atlasCount; ++i)
    {
        TextureManager::getManager()->reloadTextureAtlas(mStatics.atlases[i].path, SharedPtr<Callback>());
    }
}

// Also works outside the boot chain: with null `data` it loads the same things and reports
// nothing. If no actor is created the step still finishes, so the boot goes on.
void MenuScreen::_loadTobbel(void* data)
{
    CurveManager::getManager()->loadCurveCollection("/Curves/GameCurves.bin", SharedPtr<Callback>());
    Logger::printf("ZQJ", Logger::Debug, "Loading Tobbel!\n");
    if (SkeletonActor* actor = CharacterManager::getInstancePtr()->createSkeletonActorWithID(0))
    {
        actor->loadSkeletonWithAnimationDescriptions("TOBBEL", "/Skeletons/Armature_51.skeleton",
                                                     "/Animations/Tobbel.xml");
        actor->update(0.0f);
    }
    Logger::printf("ZQJ", Logger::Debug, "Done Loading Tobbel!\n");
    if (data != nullptr)
    {
        ++paramsOf(data).progress;
        paramsOf(data).done = true;
    }
}

// Does its work in a single call and reports one unit of progress, as do the steps for
// notifications, fonts, fluid textures and sounds below.
void MenuScreen::_loadAchievementsFromDB(void* data)
{
    Logger::printf("ZQJ", Logger::Debug, "Loading Achievements\n");
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    achievements->mImagePath = "/Textures/";
    achievements->loadAchievements(PlayerDatabase::ACHIEVEMENTS);
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void MenuScreen::_loadAchievements(void* data)
{
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->installCallbacks();
    overlay->registerStandardNotifications();
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void MenuScreen::_loadFonts(void* data)
{
    GameSettings::reloadGameFonts();
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void MenuScreen::_loadFluidTextures(void* data)
{
    GameSettings::loadFluidTextures();
    Logger::printf("ZQJ", Logger::Debug, "Loading the curve collection plunkrig.bin\n");
    CurveManager::getManager()->loadCurveCollection("/Curves/plunkrig.bin", SharedPtr<Callback>());
    Logger::printf("ZQJ", Logger::Debug, "Done loading the curve collection plunkrig.bin\n");
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

void MenuScreen::_loadSounds(void* data)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->mContentBasePath = GameSettings::ContentBasePath;
    sound->init("/Audio/sounds.xml", 16000);
    sound->updateMusicMuteStatus();
    ++paramsOf(data).progress;
    paramsOf(data).done = true;
}

// Holds the chain until the fade reports its end. It adds no progress, so it must not be counted
// in the boot's total. updateProgressBar draws with the same alpha.
void MenuScreen::_loadOutro(void* data)
{
    paramsOf(data).done = GameKit::BootChain::fadeOutro(mStatics.loadingAlpha);
}

} // namespace Ondrel
