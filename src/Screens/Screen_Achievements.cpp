/*
 * Drives the achievements gallery. Entering loads the layout, whose callback has the shared
 * gallery build the widgets and then asks whether the platform has an achievements view. Presses
 * arrive in handleEvent, which leaves, opens the dialogue of one picture or passes a request to
 * the platform. Two flags keep a repeated press from acting twice: mDialogueOpen, released when
 * the screen regains the top, and mLeaving, which stays set once back is taken.
 */
#include "Screens/Screen_Achievements.h"

#include "Progress/GameSettings.h"
#include "Screens/GallerySupport.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/Screen_Dialogue.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

using GameKit::AchievementGallery;

const AchievementGallery::Look LOOK{"/Textures/ach_null.jpg", "/Textures/ach_string_", "/Textures/ach_frame.png"};

} // namespace

Screen_Achievements::Screen_Achievements(unsigned int screenId)
    : OndrelScreen(screenId), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    mWidgetMgr->mMultiTouch = true;
}

Screen_Achievements::~Screen_Achievements() = default;

void Screen_Achievements::loadPropertyList(const PropertyList& properties)
{
    // The whole list is kept because dialogueProperties hands it to the gallery later. A missing
    // key leaves its default: normal mode, and -1 for the back screen.
    mProperties = properties;
    if (properties.keyExists("InZorritMode"))
    {
        mInZorritMode = properties["InZorritMode"].asInt() != 0;
    }
    if (properties.keyExists("BackScreen"))
    {
        mBackScreen = properties["BackScreen"].asInt();
    }
}

void Screen_Achievements::enter()
{
    MenuSupport::sendPageView("screen_achievements");
    _buildUI();
    Gallery::playMenuMusic(false);
    MenuSupport::sendShowAd(static_cast<int>(mName));
}

void Screen_Achievements::_buildUI()
{
    loadLayout("/Data/SN_Achievements.xml", &Screen_Achievements::_finishedLoadingWidgets);
}

void Screen_Achievements::_finishedLoadingWidgets(void* data)
{
    // `data` points to the load's success flag. After a failed load the gallery stays empty and
    // the platform is not asked.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    mGallery.build(*mWidgetMgr, LOOK, mInZorritMode);
    ++mViewQueries;
    sendMessage(MESSAGE_ACHIEVEMENTS_VIEW_QUERY);
}

void Screen_Achievements::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_Achievements::draw(int layer)
{
    drawWidgets(layer);
}

void Screen_Achievements::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == AchievementGallery::W_BACK)
    {
        backKeyPressed();
    }
    else if (AchievementGallery::indexOfPicture(widgetId) >= 0)
    {
        if (!mDialogueOpen)
        {
            mDialogueOpen = true;
            _openDialogue(AchievementGallery::indexOfPicture(widgetId));
        }
    }
    else if (widgetId == AchievementGallery::W_PLATFORM_VIEW)
    {
        sendMessage(MID_ShowAchievements);
    }
}

void Screen_Achievements::_openDialogue(int index)
{
    // No dialogue opens for an index outside the list, so regainedTop will not clear the flag that
    // handleEvent has just set. Without the reset here no picture would respond again.
    if (index < 0 || index >= static_cast<int>(mGallery.achievementIds().size()))
    {
        mDialogueOpen = false;
        return;
    }
    pushDialogue(dialogueProperties(index));
}

PropertyList Screen_Achievements::dialogueProperties(int index) const
{
    return mGallery.dialogueProperties(index, mProperties, mInZorritMode);
}

void Screen_Achievements::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    // With this screen alone on the stack a plain pop would leave nothing to show, so the target
    // is pushed after the stack is emptied. A BackScreen of 3 leads to the title menu; the default
    // -1 fails the test and falls through to the seasonal pack.
    if (ScreenManager::mScreenStack.size() == 1 && mBackScreen > 0)
    {
        // Back to the menu the player came from.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(static_cast<unsigned int>(mBackScreen));
        MenuSupport::commitStandardFade();
        return;
    }
    if (ScreenManager::mScreenStack.size() == 1)
    {
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
        bool showsLevelSelect = false;
        GameSettings::goPlayPack("LP_ZQJ_AMORINE", 0, showsLevelSelect);
        return;
    }
    ScreenManager::popScreen(false);
    MenuSupport::commitStandardFade();
}

bool Screen_Achievements::messageRx(const Message& message)
{
    return message.getId() == MESSAGE_ACHIEVEMENTS_VIEW;
}

} // namespace Ondrel
