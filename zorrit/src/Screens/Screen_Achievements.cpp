/*
 * Runs the achievements gallery as a screen: it loads a layout, has the shared gallery fill it,
 * and turns widget presses into a dialogue or a way back. Entering starts the load, and the
 * pictures are built only when its callback reports success. Two flags guard the input: one holds
 * back further pictures while a dialogue is open, the other lets the screen be left only once. The
 * way back depends on what lies directly below on the stack.
 */
#include "Screens/Screen_Achievements.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"

namespace Zorrit
{

using namespace Kestovar;
using GameKit::AchievementGallery;

namespace
{

// The main game's pictures, shipped in the same content folder.
const AchievementGallery::Look LOOK{"/Textures/ach_null.jpg", "/Textures/ach_string_", "/Textures/ach_frame.png"};
constexpr int MENU_MUSIC = 0;

} // namespace

Screen_Achievements::Screen_Achievements() : OndrelScreen(SID_Achievements), MessageReceiver(16)
{
    mWidgetMgr->mMultiTouch = true;
}

Screen_Achievements::~Screen_Achievements() = default;

void Screen_Achievements::loadPropertyList(const PropertyList& properties)
{
    // Kept because dialogueProperties needs the list later, when a picture is pressed.
    mProperties = properties;
}

void Screen_Achievements::enter()
{
    Message view(GameSettings::MESSAGE_CATEGORY, GameSettings::MESSAGE_ANALYTICS_EVENT);
    view.mProperties.setValueForKey("Event", Property("page_view"));
    view.mProperties.setValueForKey("location", Property("screen_achievements"));
    BroadcastManager::getInstancePtr()->messageTx(view);
    loadLayout(LAYOUT, &Screen_Achievements::_finishedLoadingWidgets);
    SoundManager* sound = SoundManager::getInstancePtr();
    // Music of the menu group that is already playing is left to run on, so coming from another
    // menu does not restart it.
    if (sound->getCurrentMusicGroup() != MENU_MUSIC || !sound->isMusicPlaying())
    {
        sound->playMusicFromGroup(MENU_MUSIC, false);
    }
}

void Screen_Achievements::_finishedLoadingWidgets(void* data)
{
    // The callback's data points to a bool that tells whether the layout loaded; on null or false
    // there are no widgets to build on.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    mGallery.build(*mWidgetMgr, LOOK, true);
}

void Screen_Achievements::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_Achievements::draw(int layer)
{
    // Layer 0 draws nothing; the widgets are rendered for the other layers.
    if (layer != 0)
    {
        renderWidgets();
    }
}

void Screen_Achievements::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    if (widgetId == AchievementGallery::W_BACK)
    {
        backKeyPressed();
        return;
    }
    const int index = AchievementGallery::indexOfPicture(widgetId);
    // Drops widgets that are not pictures, pictures without an achievement (with ten achievements,
    // index 10 and up) and presses while a dialogue is open. regainedTop clears mDialogueOpen when
    // this screen is on top again.
    if (index < 0 || index >= static_cast<int>(mGallery.achievementIds().size()) || mDialogueOpen)
    {
        return;
    }
    mDialogueOpen = true;
    pushDialogue(mGallery.dialogueProperties(index, mProperties, true));
}

void Screen_Achievements::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    // Set before any pop, because a second press during the transition would otherwise pop one
    // more screen.
    mLeaving = true;
    const std::vector<GameScreen*>& stack = ScreenManager::mScreenStack;
    // Also keeps the index below in range: with two screens, size - 2 is 0, the bottom one.
    if (stack.size() <= 1)
    {
        // Alone (opened from the command line): the world select.
        ScreenSettings::goChapterSelect(false, PropertyList());
        return;
    }
    if (stack[stack.size() - 2]->mName == SID_ScrollGroup)
    {
        // Opened by the scroll group's split (the world select's trophy): the
        // split closes with the gallery, as it does under the collectibles,
        // and leads back to the screen it opened from; left alone it would
        // stay as an empty page.
        stack[stack.size() - 2]->backKeyPressed();
        ScreenManager::popScreen(false);
        ScreenManager::commitScreenChanges();
        return;
    }
    ScreenManager::popScreen(false);
    PropertyList transition;
    // Uses the default pause, unlike the moves in ScreenSettings, which set it to 0.
    transition.setValueForKey("tk_pauseLength", Property(ZC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    ScreenManager::commitScreenChanges(ScreenSettings::TRANSITION_FADE, ZC::DEFAULT_TRANSITION_FADE_LENGTH, transition);
}

} // namespace Zorrit
