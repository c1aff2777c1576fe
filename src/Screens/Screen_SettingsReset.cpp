/*
 * Turns a fixed sequence of button taps into a confirmed wipe of progress. Taps arrive in
 * handleEvent and run through mOrder in _tap; the completing tap pushes a yes/no dialogue whose
 * answer comes back as a message. A yes runs _reset, which raises a flag instead of showing
 * anything itself; regainedTop turns that flag into the closing dialogue. The answer to that one
 * runs _return, which starts the slide back to the profile page. The age read at construction is
 * carried across the whole sequence.
 */
#include "Screens/Screen_SettingsReset.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int SOUND_TAP = 10;
constexpr int SOUND_ERRORS = 11;
constexpr int SOUND_WRONG = 1;

// Header and body are text keys, looked up here in the current language. The id is what messageRx
// later compares with the "ID" property of the answer, so the two dialogues of this page need
// different ids.
PropertyList dialogue(int type, const char* header, const char* body, int id)
{
    PropertyList properties;
    properties.setValueForKey("DialogueType", Property(type));
    properties.setValueForKey("Header", Property(TextManager::getString(header)));
    properties.setValueForKey("Body", Property(TextManager::getString(body)));
    properties.setValueForKey("ID", Property(id));
    return properties;
}

} // namespace

// The age is read here, before a reset can run on this page, because _reset replaces the database
// that holds it.
Screen_SettingsReset::Screen_SettingsReset()
    : SettingsPage(ST_SettingsReset, 20, 32), MessageReceiver(PLATFORM_MESSAGE_CATEGORY),
      mSavedAge(GameSettings::getUserAge())
{
}

Screen_SettingsReset::~Screen_SettingsReset() = default;

void Screen_SettingsReset::loadPropertyList(const PropertyList& properties)
{
    readPageProperties(properties);
}

void Screen_SettingsReset::enter()
{
    MenuSupport::sendPageView("screen_settings_reset");
    requestCurve(&mBounceCurve, BOUNCE_CURVE, &Screen_SettingsReset::_curveLoadCallback);
    requestCurve(&mSlideCurve, SLIDE_CURVE, &Screen_SettingsReset::_curveLoadCallback);
    _buildUI();
    MenuSupport::sendShowAd(ST_SettingsReset);
}

// Serves both curve requests of enter and counts them by name. Until the second one is counted,
// mCurvesReady stays false and _bounceButtons leaves the scales of the buttons alone.
void Screen_SettingsReset::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    if (params == nullptr)
    {
        return;
    }
    if (params->name == BOUNCE_CURVE || params->name == SLIDE_CURVE)
    {
        ++mCurvesLoaded;
    }
    if (mCurvesLoaded >= 2)
    {
        mCurvesReady = true;
    }
}

void Screen_SettingsReset::_buildUI()
{
    loadLayout("/Data/SN_SettingsReset.xml", &Screen_SettingsReset::_finishedLoadingWidgets);
}

void Screen_SettingsReset::_finishedLoadingWidgets(void* data)
{
    // Sent before the check below, so the query goes out even when the layout failed to load.
    sendMessage(MID_DevLoginStatusQuery);
    // The data points to a bool that tells whether the layout loaded. On null or false the page
    // gets no backdrop, no wrapped labels and no slide.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    startBackdrop();
    _wrapLabels();
    slideIn();
}

void Screen_SettingsReset::_wrapLabels()
{
    auto* first = widgetAs<Widget_Label>(W_TEXT);
    if (first == nullptr)
    {
        return;
    }
    // The width on screen, shared by both labels: a base width of 400 at a world scale of 0.5
    // wraps at 200. As the second label borrows this width, it stays unwrapped when the first is
    // absent.
    const float width = first->mBaseSize.x * first->getWorldScale().x;
    const float scale = MenuSupport::labelTextScale();
    MenuSupport::wrapLabel(first, first->getText(), width, scale);
    if (auto* second = widgetAs<Widget_Label>(W_SECOND_TEXT))
    {
        MenuSupport::wrapLabel(second, second->getText(), width, scale);
    }
}

void Screen_SettingsReset::regainedTop()
{
    if (mShowResetDone)
    {
        // Cleared before the push, so that the next time the page regains the top the dialogue
        // does not appear again.
        mShowResetDone = false;
        pushDialogue(dialogue(0, "RESET", "GAME_IS_RESET", DialogueIds::RESET_DONE));
    }
    SettingsPage::regainedTop();
}

void Screen_SettingsReset::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    // Built anew each frame and handed to slideStep. It stays empty on a plain back press and
    // holds "ReloadFonts" once _return has set the flag.
    PropertyList extra;
    if (mReloadFontsOnLeave)
    {
        extra.setValueForKey("ReloadFonts", Property(1));
    }
    slideStep(elapsedSeconds, extra);
    _bounceButtons(elapsedSeconds);
    mWidgetMgr->update(elapsedSeconds);
}

// Each tapped button has its elapsed bounce time in the map, and an entry that has reached
// BOUNCE_LENGTH rests there until the next tap sets it to 0.
void Screen_SettingsReset::_bounceButtons(float dt)
{
    for (auto& [id, t] : mButtonBounce)
    {
        if (t >= BOUNCE_LENGTH)
        {
            continue;
        }
        // Time runs on even while the curves are missing, so a tap made early does not bounce
        // late. The clamp makes the last step land exactly on the end of the curve.
        t = std::min(t + dt, BOUNCE_LENGTH);
        if (!mCurvesReady)
        {
            continue;
        }
        // The factor 2.5 maps 0 to 0.4 s onto 0 to 1 on the curve; at 0.2 s it is read at 0.5.
        const float c = evaluateOr(mBounceCurve, t * 2.5f);
        if (Widget* button = widget(id))
        {
            // Squash and stretch: width and height factors add up to 2. A curve value of 0 gives
            // 0.75 by 1.25, and 1 gives the normal 1 by 1.
            button->setLocalScale(Vector2(0.75f + 0.25f * c, 0.75f + 0.25f * (2.0f - c)));
        }
    }
}

void Screen_SettingsReset::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == W_BACK)
    {
        backKeyPressed();
    }
    else if (widgetId >= W_FIRST_BUTTON && widgetId <= W_LAST_BUTTON)
    {
        _tap(widgetId);
    }
}

void Screen_SettingsReset::_tap(int widgetId)
{
    // Creates the entry on a button's first tap and restarts a bounce that is still running.
    mButtonBounce[widgetId] = 0.0f;
    SoundManager* sound = SoundManager::getInstancePtr();
    // TapOrder works with indices from 0, so widget 31 is pressed as 1. RESET_ORDER therefore asks
    // for the widgets 31, 30, 31, 32.
    switch (mOrder.press(widgetId - W_FIRST_BUTTON))
    {
        case GameKit::TapOrder::Completed:
            sound->playSoundFromGroup(SOUND_TAP, 1.0f, 1.0f);
            pushDialogue(dialogue(1, "ARE_YOU_SURE", "CANNOT_BE_UNDONE", DialogueIds::RESET_CONFIRM));
            break;
        case GameKit::TapOrder::Advanced:
        case GameKit::TapOrder::Plain: sound->playSoundFromGroup(SOUND_TAP, 1.0f, 1.0f); break;
        case GameKit::TapOrder::Wrong: sound->playSoundSpecific(SOUND_ERRORS, SOUND_WRONG, 1.0f); break;
    }
}

// claimAnswer stands last in each condition, so it is called just for an answer whose button and
// id already match.
bool Screen_SettingsReset::messageRx(const Message& message)
{
    const int id = message.mProperties["ID"].asInt();
    if (message.getId() == MID_DialogueButtonA && id == DialogueIds::RESET_CONFIRM && claimAnswer(message))
    {
        _reset();
    }
    else if (message.getId() == MID_DialogueButtonC && id == DialogueIds::RESET_DONE && claimAnswer(message))
    {
        _return();
    }
    else if (message.getId() == MID_DialogueButtonB && id == DialogueIds::RESET_CONFIRM)
    {
        // "No": nothing is reset; the tap count is already back at 0.
        claimAnswer(message);
    }
    return false;
}

void Screen_SettingsReset::_reset()
{
    sendMessage(MID_ResetDatabases);
    // The fresh database gets the age at once, so that nothing happening
    // before the player closes the next dialogue can lose it.
    GameSettings::setUserAge(mSavedAge);
    AchievementManager::getInstancePtr()->resetAchievementProgress();
    sendMessage(MID_SocialLogout);
    sendMessage(MID_MicroBlogLogout);
    // The report waits for regainedTop, which pushes it when this page is on top again.
    mShowResetDone = true;
}

// The language is switched before the reload message goes out, so that the reload finds the new
// one. The font flag may follow startSlideOut because update reads it on the next frame.
void Screen_SettingsReset::_return()
{
    TextManager::mCurrentLanguage = GameSettings::systemLanguage;
    sendMessage(MID_ReloadLocalisation);
    startSlideOut(ST_SettingsProfile, true);
    mReloadFontsOnLeave = true;
    GameSettings::setUserAge(mSavedAge);
}

void Screen_SettingsReset::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    // Keeps a second back press from starting the slide again.
    mLeaving = true;
    startSlideOut(ST_SettingsProfile, true);
}

} // namespace Ondrel
