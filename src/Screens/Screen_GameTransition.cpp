/*
 * Holds a waiting layout on screen while one game gives way to another. mFrameCounter is both the
 * clock and the latch: loadPropertyList() resets it, update() advances it once the transition is
 * over, and past HAND_OVER_UPDATE neither the hand-over nor the drawing happens again. Nothing
 * waits for the layout, so a failed load does not hold the hand-over up.
 */
#include "Screens/Screen_GameTransition.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenManager.h"
#include "Screens/ScreenTypes.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{
// Updates that show the layout before the hand-over (counter 0, 1, 2).
constexpr int HAND_OVER_UPDATE = 2;

// Runs parallel to UNLOADED_ACTORS and is read with the same index, so an ID added there needs a
// line here.
const char* const kActorLogLines[] = {
    "[Water_Screen_GameTransition] unloading tobbel.\n",
    "[Water_Screen_GameTransition] unloading vexley.\n",
    "[Water_Screen_GameTransition] unloading tobbel MM.\n",
    "[Water_Screen_GameTransition] unloading zorrit MM.\n",
};
} // namespace

Screen_GameTransition::Screen_GameTransition()
    : OndrelScreen(ST_GameTransition), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
}

Screen_GameTransition::~Screen_GameTransition() = default;

void Screen_GameTransition::loadPropertyList(const PropertyList& properties)
{
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "[Water_Screen_GameTransition] loadPropertyList.\n");
    mFrameCounter = 0;
    // Only the value 1 asks for the unloading; an absent key or another number leaves the main
    // game loaded.
    mUnloadCharacters = properties.keyExists("UnloadCharacters") && properties["UnloadCharacters"].asInt() == 1;
}

void Screen_GameTransition::enter()
{
    PropertyList event;
    event.setValueForKey("Event", Property("page_view"));
    event.setValueForKey("location", Property("screen_game_transition"));
    sendMessage(MID_AnalyticsEvent, event);
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "[Water_Screen_GameTransition] enter\n");
    _buildUI();
}

void Screen_GameTransition::_buildUI()
{
    loadLayout("/Data/SN_GameTransition.xml", &Screen_GameTransition::_finishedLoadingWidgets);
}

void Screen_GameTransition::_finishedLoadingWidgets(void* data)
{
    if (data != nullptr && *static_cast<bool*>(data))
    {
        Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug,
                                 "[Water_Screen_GameTransition] finishedLoadingWidgets\n");
    }
}

void Screen_GameTransition::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    if (ScreenManager::isTransitioning())
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    // Counter values 0 and 1 only count, 2 does the hand-over and becomes 3, and from then on each
    // update ends here after the widgets have moved. The messages therefore go out once per
    // loadPropertyList().
    if (mFrameCounter > HAND_OVER_UPDATE)
    {
        return;
    }
    if (mFrameCounter == HAND_OVER_UPDATE)
    {
        sendMessage(MID_RequestZorritGame);
        if (mUnloadCharacters)
        {
            _unloadMainGame();
            // Sent after the freeing, so a receiver can count on the characters, sounds and
            // atlases having been released.
            sendMessage(MID_MainGameUnloaded);
        }
    }
    ++mFrameCounter;
}

void Screen_GameTransition::_unloadMainGame()
{
    CharacterManager* characters = CharacterManager::getInstancePtr();
    for (std::size_t i = 0; i < sizeof(UNLOADED_ACTORS) / sizeof(UNLOADED_ACTORS[0]); ++i)
    {
        Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "%s", kActorLogLines[i]);
        characters->removeSkeletonActorWithID(UNLOADED_ACTORS[i]);
    }
    SoundManager::teardown();
    TextureManager::getManager()->unloadTextureAtlas("/Textures/objects.imagelist");
    TextureManager::getManager()->unloadTextureAtlas("/Textures/particles.imagelist");
}

void Screen_GameTransition::draw(int layer)
{
    // Layer 0 is skipped, so the widgets are drawn in the other layers only, and no longer once
    // the counter has reached 3.
    if (layer != 0 && mFrameCounter <= HAND_OVER_UPDATE)
    {
        renderWidgets();
    }
}

bool Screen_GameTransition::messageRx(const Message& message)
{
    (void)message;
    return false;
}

} // namespace Ondrel
