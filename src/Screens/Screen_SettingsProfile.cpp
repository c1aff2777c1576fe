/*
 * Shows the profile page as a list whose rows appear and vanish with the player's logins. Once the
 * layout has loaded, every optional row starts hidden and queries go out to the platform; the
 * answers arrive in messageRx(), which reveals the matching rows. A value per row in mRowStates
 * says whether it is shown, leaving or hidden, and _placeRows() turns these values into positions,
 * fades and closing gaps on each update. The same method runs the page's slide, and the page
 * changes only when a slide-out has run its course.
 */
#include "Screens/Screen_SettingsProfile.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"

namespace Ondrel
{

using namespace Kestovar;

// Registering for the platform's message category is what brings the answers to the queries, and
// to the dialogue, into messageRx().
Screen_SettingsProfile::Screen_SettingsProfile()
    : SettingsPage(ST_SettingsProfile, W_RESET_PAGE, W_POSTING), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
}

Screen_SettingsProfile::~Screen_SettingsProfile() = default;

void Screen_SettingsProfile::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("ReloadFonts"))
    {
        GameSettings::reloadGameFonts();
    }
    readPageProperties(properties);
}

void Screen_SettingsProfile::enter()
{
    MenuSupport::sendPageView("screen_settings_profile");
    requestCurve(&mSlideCurve, SLIDE_CURVE, &Screen_SettingsProfile::_curveLoadCallback);
    _buildUI();
    MenuSupport::sendShowAd(ST_SettingsProfile);
}

void Screen_SettingsProfile::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // Only the slide curve's own name sets the flag; until then _placeRows() leaves the rows where
    // they are.
    if (params != nullptr && params->name == SLIDE_CURVE)
    {
        mCurveLoaded = true;
    }
}

void Screen_SettingsProfile::_buildUI()
{
    loadLayout("/Data/SN_SettingsProfile.xml", &Screen_SettingsProfile::_finishedLoadingWidgets);
}

void Screen_SettingsProfile::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    // The layout itself defines the list: the reset row gives the origin, and the distance to the
    // cloud row gives the step. With the two at y = 100 and y = 70 the step is -30. This has to be
    // measured before _placeRows() starts moving the rows.
    const Widget* first = widget(W_RESET_PAGE);
    const Widget* second = widget(W_CLOUD);
    if (first != nullptr)
    {
        mListOrigin = first->getWorldPosition();
        if (second != nullptr)
        {
            mRowStep = second->getWorldPosition() - first->getWorldPosition();
        }
    }
    _updateCloudButton();
    mRowStates[W_RESET_PAGE] = ROW_SHOWN;
    // State 0 means hidden without a slot. These values must be set before the queries below,
    // since an answer that arrived earlier would have its ROW_SHOWN overwritten.
    for (int id : {W_POSTING, W_CLOUD, W_SOCIAL, W_MICRO_BLOG, W_DEV_FOLDER})
    {
        mRowStates[id] = 0.0f;
    }
    startBackdrop();
    if (Widget* cloud = widget(W_CLOUD))
    {
        cloud->mVisible = false;
    }
    sendMessage(MID_SocialLoginQuery);
    sendMessage(MID_MicroBlogLoginQuery);
    sendMessage(MID_DevLoginStatusQuery);
    // The cloud-sync row shows only where the cloud store can be used.
    sendMessage(MID_CloudAvailableQuery);
    // Starts the slide-in; handleEvent() ignores the buttons until this has run down to 0.
    mSlideTimer = OndrelConstants::SETTINGS_INTRO_DURATION;
}

void Screen_SettingsProfile::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    _placeRows(elapsedSeconds);
    mWidgetMgr->update(elapsedSeconds);
}

// Walks the rows in the map's order and lets p collect one step for each row that takes up space,
// so rows below a vanished one move up without knowing about it.
void Screen_SettingsProfile::_placeRows(float dt)
{
    // Starts one step ahead of the origin, because each shown row adds its step before it is
    // placed. With origin 100 and step -30, p starts at 130, the first row lands on 100 and the
    // second on 70.
    Vector2 p = mListOrigin - mRowStep;
    if (mSlideTimer > 0.0f)
    {
        mSlideTimer -= dt;
        Vector2 from;
        Vector2 to;
        slideEnds(from, to);
        // The timer counts down, so the curve is read from 1 back to 0. The clamp covers the last
        // update, where the timer may have dropped below 0.
        const float c = evaluateOr(mSlideCurve, clamp01(mSlideTimer / OndrelConstants::SETTINGS_INTRO_DURATION));
        p += from + (to - from) * c;
        if (mSlideTimer <= 0.0f && mSlidingOut)
        {
            PropertyList extra;
            // 0 asks the next page to play its slide-in; Screen_Settings would otherwise appear at
            // once.
            extra.setValueForKey("SkipIntro", Property(0));
            changePage(extra);
        }
    }
    // This comes after the slide timer, so a slide-out still reaches its page change when the
    // curve has not loaded.
    if (!mCurveLoaded)
    {
        return;
    }
    for (auto& [id, v] : mRowStates)
    {
        Widget* row = widget(id);
        // A value above 1 does not count down, so the row stays until handleEvent() sets it to
        // leaving. At 1 or below it fades in place down to 0.5, then gives up its slot down to 0.
        // As dt is in seconds, each half takes half a second.
        if (v > 1.0f)
        {
            p += mRowStep;
        }
        else if (v > 0.5f)
        {
            p += mRowStep;
            // Reads the curve from 0.75 back to 0 during the fade: v = 1 gives 0.75, v = 0.755
            // gives 0.375, and 0.51 or less gives 0.
            const float c = evaluateOr(mSlideCurve, 0.75f * clamp01((v - 0.51f) / 0.49f));
            const int alpha = fadeLevel(c);
            if (auto* button = dynamic_cast<Widget_PushButton*>(row))
            {
                button->mNormalColor = Color(alpha, alpha, alpha, alpha);
                button->mTextColor = Color(alpha, alpha, alpha, alpha);
            }
            v -= dt;
        }
        else if (v > 0.0f)
        {
            // The row is still in the list but takes only part of a step, which closes the gap
            // smoothly. The curve is again read from 0.75 at v = 0.5 to 0 at v = 0.
            p += mRowStep * evaluateOr(mSlideCurve, 0.75f * clamp01(2.0f * v));
            v -= dt;
        }
        // Tested only after the state was handled, so a row without a widget still counts down and
        // still takes up its step.
        if (row == nullptr)
        {
            continue;
        }
        // Uses the value after the countdown, so the row disappears in the same update in which it
        // runs out. Nothing here makes it visible again; _showRow() does that.
        if (v <= 0.0f)
        {
            row->mVisible = false;
        }
        row->setLocalPosition(p);
    }
}

void Screen_SettingsProfile::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (mSlideTimer > 0.0f)
    {
        return;
    }
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); break;
        case W_RESET_PAGE: startSlideOut(ST_SettingsReset, false); break;
        case W_CLOUD:
            GameSettings::setCloudSyncSetting(!GameSettings::getCloudSyncSetting());
            _updateCloudButton();
            break;
        case W_SOCIAL:
            sendMessage(MID_SocialLogout);
            // Posting depends on the social login, so both rows leave together. The -1 below also
            // keeps messageRx() from showing the posting row at the next login.
            mRowStates[W_SOCIAL] = ROW_LEAVING;
            mRowStates[W_POSTING] = ROW_LEAVING;
            GameSettings::setAllowFacebookPublishing(-1);
            break;
        case W_MICRO_BLOG:
            sendMessage(MID_MicroBlogLogout);
            mRowStates[W_MICRO_BLOG] = ROW_LEAVING;
            break;
        case W_DEV_FOLDER:
            sendMessage(MID_DevLogout);
            mRowStates[W_DEV_FOLDER] = ROW_LEAVING;
            break;
        case W_WIPE: _askToWipeProgress(); break;
        case W_POSTING: {
            const int allowed = GameSettings::getAllowFacebookPublishing();
            // Swaps 0 and 1 and passes anything else through, so -1 stays -1.
            GameSettings::setAllowFacebookPublishing(allowed == 1 ? 0 : allowed == 0 ? 1 : allowed);
            _updateAllowFacebookPostsButton();
            break;
        }
        default: break;
    }
}

// Only asks. The answer comes back to messageRx() with the same ID, and button A there starts the
// wipe.
void Screen_SettingsProfile::_askToWipeProgress()
{
    PropertyList question;
    question.setValueForKey("DialogueType", Property(1));
    question.setValueForKey("Header", Property(TextManager::getString("ARE_YOU_SURE")));
    question.setValueForKey("Body", Property(TextManager::getString("CANNOT_BE_UNDONE")));
    question.setValueForKey("ID", Property(DialogueIds::PROFILE_RESET_CONFIRM));
    pushDialogue(question);
}

void Screen_SettingsProfile::_wipeProgress()
{
    // Both player databases start again from the shipped copies and the cloud
    // records are emptied; the player's age is kept.
    const int age = GameSettings::getUserAge();
    // The age is held in a local across this call and written back after it, because the reset
    // replaces the stored data.
    sendMessage(MID_ResetDatabases);
    GameSettings::setUserAge(age);
    sendMessage(MID_CloudClear);
    AchievementManager::getInstancePtr()->resetAchievementProgress();
}

// Returns true for messages this page has dealt with, including a login status that shows nothing.
// A status other than 1 does not hide a row that is already visible.
bool Screen_SettingsProfile::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        case MID_DevLoginStatus:
            if (properties["loggedIn"].asInt() == 1)
            {
                _showRow(W_DEV_FOLDER);
            }
            return true;
        case MID_MicroBlogLogin:
            if (properties["isLoggedInTwitter"].asInt() == 1)
            {
                _showRow(W_MICRO_BLOG);
            }
            return true;
        case MID_SocialLoginStatus:
            if (properties["isLoggedIn"].asInt() == 1)
            {
                _showRow(W_SOCIAL);
                if (GameSettings::getAllowFacebookPublishing() != -1)
                {
                    _showRow(W_POSTING);
                    _updateAllowFacebookPostsButton();
                }
            }
            return true;
        case MID_CloudAvailable:
            if (properties["iCloudAvailable"].asInt() == 1)
            {
                _showRow(W_CLOUD);
                _updateCloudButton();
            }
            return true;
        case MID_DialogueButtonA:
        case MID_DialogueButtonB:
            // The ID is compared first, so claimAnswer() is not called for another dialogue's
            // answer. Button B is claimed as well, but changes nothing.
            if (properties["ID"].asInt() != DialogueIds::PROFILE_RESET_CONFIRM || !claimAnswer(message))
            {
                return false;
            }
            if (message.getId() == MID_DialogueButtonA)
            {
                _wipeProgress();
            }
            return true;
        default: return false;
    }
}

void Screen_SettingsProfile::_showRow(int id)
{
    if (Widget* row = widget(id))
    {
        row->mVisible = true;
    }
    // Also cancels a countdown in progress, so a row that was leaving takes its full step again.
    mRowStates[id] = ROW_SHOWN;
}

void Screen_SettingsProfile::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    // Only starts the slide; _placeRows() changes the page when the timer runs out. mLeaving keeps
    // a second press from starting it over.
    startSlideOut(ST_Settings, true);
}

void Screen_SettingsProfile::_updateCloudButton()
{
    auto* button = widgetAs<Widget_PushButton>(W_CLOUD);
    if (button == nullptr)
    {
        return;
    }
    const bool on = GameSettings::getCloudSyncSetting();
    MenuSupport::setButtonCaption(button, TextManager::getString(on ? "CLOUD_SYNC_ON" : "CLOUD_SYNC_OFF"));
    MenuSupport::setButtonTextures(button, on ? "/Textures/button.png" : "/Textures/button_disabled.png",
                                   on ? "/Textures/button_highlight.png" : "/Textures/button_disabled_highlight.png");
}

void Screen_SettingsProfile::_updateAllowFacebookPostsButton()
{
    auto* button = widgetAs<Widget_PushButton>(W_POSTING);
    if (button == nullptr)
    {
        return;
    }
    const int allowed = GameSettings::getAllowFacebookPublishing();
    // Any other value, such as -1, leaves caption and textures as they are.
    if (allowed == 1 || allowed == 0)
    {
        MenuSupport::setButtonCaption(button, TextManager::getString(allowed == 1 ? "FB_POST_ON" : "FB_POST_OFF"));
        MenuSupport::setButtonTextures(button, allowed == 1 ? "/Textures/button.png" : "/Textures/button_disabled.png",
                                       allowed == 1 ? "/Textures/button_highlight.png"
                                                    : "/Textures/button_disabled_highlight.png");
    }
    const Language language = TextManager::mCurrentLanguage;
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if ((language != ITALIAN && language != SPANISH_NTSC) || font == nullptr)
    {
        return;
    }
    // Long captions of these languages are wrapped into the button.
    const Vector2 scale = button->getWorldScale();
    // The text may use the button's scaled size less its padding, and 65% of the height that
    // remains. A 200 by 60 button at scale 1 with paddings 20 and 10 gives 180 by 32.5.
    const Vector2 box(button->mBaseSize.x * scale.x - button->mEdgePaddingH,
                      (button->mBaseSize.y * scale.y - button->mEdgePaddingV) * 0.65f);
    float wrapScale = MenuSupport::labelTextScale();
    if (language == ITALIAN && PlatformManager::getInstancePtr()->getDeviceClass() == PlatformManager::DeviceTablet)
    {
        wrapScale *= 0.95f;
    }
    // Passed to the wrapping call and then used as the button's text scale, so that the line
    // breaks and the scale they were worked out for stay together.
    float fitting = wrapScale;
    const std::string wrapped = font->wrapStringInSize(fitting, button->mText, wrapScale, box);
    MenuSupport::setButtonCaption(button, wrapped);
    button->mTextScale = fitting;
}

} // namespace Ondrel
