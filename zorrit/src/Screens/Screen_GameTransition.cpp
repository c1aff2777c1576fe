/*
 * Hands the program back from the sibling game to the main game. handOverIfMainGameIsHere clears
 * the screen stack and pushes this screen with an unload request, which loadPropertyList turns
 * into a flag. update then counts its calls outside transitions, and at the set count it frees the
 * sibling's resources, loads the main atlases and broadcasts that the hand-over is done. The
 * counter also decides when drawing ends.
 */
#include "Screens/Screen_GameTransition.h"

#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Graphics/Textures/TextureManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Zorrit
{

using namespace Kestovar;

namespace
{
constexpr MessageCategory kPlatformCategory = 16;

const char* const kSiblingAtlases[] = {
    "/Zorrit/Textures/objects.imagelist",
    "/Zorrit/Textures/particles.imagelist",
    "/Zorrit/Textures/gnomes.imagelist",
};
const char* const kMainAtlases[] = {
    "/Textures/objects.imagelist",
    "/Textures/particles.imagelist",
};
} // namespace

Screen_GameTransition::Screen_GameTransition() : OndrelScreen(SID_GameTransition), MessageReceiver(kPlatformCategory) {}

Screen_GameTransition::~Screen_GameTransition() = default;

// Starts the count over, so the same screen object can serve another hand-over. A missing key, or
// a value other than 1, leaves the unload out.
void Screen_GameTransition::loadPropertyList(const PropertyList& properties)
{
    mUnloading = false;
    mUpdateCount = 0;
    mUnloadRequested = false;
    if (properties.keyExists("UnloadCharacters") && properties["UnloadCharacters"].asInt() == 1)
        mUnloadRequested = true;
}

void Screen_GameTransition::enter()
{
    NotificationSingleton::getInstancePtr()->clearNotifications();
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "[Zorrit_Screen_GameTransition] enter\n");
    loadLayout("/Zorrit/Data/SN_GameTransition.xml", &Screen_GameTransition::_finishedLoadingWidgets);
}

void Screen_GameTransition::_finishedLoadingWidgets(void* data)
{
    (void)data;
}

void Screen_GameTransition::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    // During a transition neither the widgets nor the count move on.
    if (ScreenManager::isTransitioning())
        return;
    mWidgetMgr->update(elapsedSeconds);
    if (mUpdateCount > UNLOAD_UPDATE)
        return;
    // Calls see counts 0 and 1 and just add one; the third sees 2 and unloads. The count then
    // becomes 3, and the test above ends later calls early.
    if (mUpdateCount == UNLOAD_UPDATE && mUnloadRequested)
    {
        mUnloading = true;
        mUnloadRequested = false;
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug,
                                 "[Zorrit_Screen_GameTransition] Unloading Zorrit.\n");
        _unloadSiblingGame();
        // Sent after the unload returns, when the sibling atlases have been released and the main
        // ones requested.
        BroadcastManager::getInstancePtr()->messageTx(Message(kPlatformCategory, MID_HandOverDone));
        mUnloading = false;
    }
    ++mUpdateCount;
}

void Screen_GameTransition::_unloadSiblingGame()
{
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(HERO_ACTOR);
    SoundManager::teardown();
    TextureManager* textures = TextureManager::getManager();
    for (const char* atlas : kSiblingAtlases)
        textures->unloadTextureAtlas(atlas);
    for (const char* atlas : kMainAtlases)
        textures->loadTextureAtlas(atlas, SharedPtr<Callback>());
}

void Screen_GameTransition::draw(int layer)
{
    if (layer != 0 && mUpdateCount <= UNLOAD_UPDATE)
        renderWidgets();
}

void Screen_GameTransition::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)widgetId;
    (void)result;
    (void)widget;
}

bool Screen_GameTransition::messageRx(const Message& message)
{
    (void)message;
    return false;
}

void Screen_GameTransition::handOverIfMainGameIsHere(const PropertyList& answer, const char* screen)
{
    if (answer["exists"].asInt() != 1)
    {
        Logger::printf("Zorrit", Logger::Warn,
                       "The main game's content is not here; the %s stays (no download screen).\n", screen);
        return;
    }
    // The stack is emptied before the push, so no sibling screen lies beneath this one while its
    // textures are unloaded.
    ScreenManager::popAllScreens();
    PropertyList handOver;
    handOver.setValueForKey("UnloadCharacters", Property(1));
    ScreenManager::pushScreen(SID_GameTransition, handOver);
    ScreenManager::commitScreenChanges();
}

} // namespace Zorrit
