/*
 * Runs three pages that go with the settings: a tiled backdrop, a profile page and a reset page.
 * The profile page starts with its optional rows hidden, asks the platform what is available or
 * logged in, and shows a row when a positive answer reaches messageRx; logging out shrinks the row
 * away while the column closes up. The reset page asks for its code buttons in the right order,
 * then for a yes, and only then sends the reset. After the result dialogue closes it waits a few
 * updates before going back to the profile page.
 */
#include "Screens/Screen_SettingsPages.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_Settings.h"
#include "World/ZC.h"

#include "GameKit/SelectRules.h"
#include "GameKit/WidgetMeasures.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/GraphicsGL.h"
#include "Math/Curve.h"
#include "Math/MathConstants.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;
using GameKit::worldHeight;

namespace
{

// The property list of an ad request, naming the page it is for by its numeric id.
PropertyList screenName(unsigned int id)
{
    PropertyList list;
    list.setValueForKey("ScreenName", Property(static_cast<int>(id)));
    return list;
}

} // namespace

// ------------------------------------------------------------------ backdrop

Screen_SettingsBackground::Screen_SettingsBackground() : OndrelScreen(SID_SettingsBackground) {}

Screen_SettingsBackground::~Screen_SettingsBackground() = default;

void Screen_SettingsBackground::enter()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    // Music that is already playing goes on undisturbed; a new track starts only in silence.
    if (!sound->isMusicPlaying())
    {
        sound->playMusicFromGroup(0, false);
    }
    mTime = 0.0f;
    loadLayout(LAYOUT, &Screen_SettingsBackground::_finishedLoadingWidgets);
}

void Screen_SettingsBackground::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    if (auto* tiles = widgetAs<Widget_Label>(W_TILES))
    {
        tiles->setTileAnimation(ZC::LINES_TILE_SPEED);
    }
}

void Screen_SettingsBackground::update(float elapsedSeconds, bool)
{
    mTime += elapsedSeconds;
    mWidgetMgr->update(elapsedSeconds);
}

// Draws the layers in three batches because each needs its own blending. A batch is flushed before
// the blending changes, so that its sprites are not drawn with the next batch's setting.
void Screen_SettingsBackground::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // The backdrop is drawn first in a frame: it sets its own blending rather
    // than inherit whatever the last screen of the previous frame left.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 0);
    mSpriteBatch.flush();
    // Layer 1 darkens and tints what lies below it.
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // The result is source times destination plus destination times (1 - alpha). Over a backdrop
    // value of 0.8, a source of 0.5 with alpha 1 gives 0.4, and a source of 0 with alpha 0 leaves
    // 0.8.
    GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 1, 1);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // Goes back to premultiplied blending, or the layers from 2 on would be multiplied into the
    // backdrop as well.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 2, -1);
    mSpriteBatch.flush();
}

// -------------------------------------------------------------- profile page

Screen_SettingsProfile::Screen_SettingsProfile() : OndrelScreen(SID_SettingsProfile), MessageReceiver(16) {}

Screen_SettingsProfile::~Screen_SettingsProfile() = default;

void Screen_SettingsProfile::_send(int id, PropertyList properties)
{
    sendPlatformMessage(id, properties);
}

void Screen_SettingsProfile::enter()
{
    mTime = 0.0f;
    loadLayout(LAYOUT, &Screen_SettingsProfile::_finishedLoadingWidgets);
    _send(MID_ShowAds, screenName(SID_SettingsProfile));
}

// Builds the rows first and sends the queries last: an answer changes a row through mRows, and one
// that came before the rows existed would find nothing to show.
void Screen_SettingsProfile::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const float factor = TextManager::mCurrentLanguage == RUSSIAN ? 0.7f : 1.0f;
    for (int id : {W_CLOUD_TEXT, W_POSTS_TEXT})
    {
        ScreenSettings::wrapTextInLabel(widgetAs<Widget_Label>(id), factor);
    }
    // Puts the four consecutive ids from the toggle's on into the row's group, so that the row is
    // moved and scaled as one. The layout has to number them in sequence; a missing one is
    // skipped.
    for (auto [groupId, first] : {std::pair{W_CLOUD_ROW, W_CLOUD}, std::pair{W_POSTS_ROW, W_POSTS}})
    {
        if (auto* group = widgetAs<Widget_Group>(groupId))
        {
            for (int id = first; id <= first + 3; ++id)
            {
                if (Widget* w = widget(id))
                {
                    group->addWidget(w);
                }
            }
        }
    }
    // Emptied first, so that loading the layout again does not leave rows that point to earlier
    // widgets.
    mRows.clear();
    // The order here is the order of the column from top to bottom. Only the reset row is shown
    // from the start; a row whose widget the layout lacks gets no entry and takes no room.
    for (auto [id, timer] :
         {std::pair{W_RESET, ROW_SHOWN}, std::pair{W_SOCIAL, ROW_HIDDEN}, std::pair{W_BLOG, ROW_HIDDEN},
          std::pair{W_CLOUD_ROW, ROW_HIDDEN}, std::pair{W_POSTS_ROW, ROW_HIDDEN}})
    {
        if (Widget* w = widget(id))
        {
            mRows.emplace_back(w, timer);
        }
    }
    // With no time passed this only applies the starting states and places the column before the
    // first update.
    _updateWidgetsUsingTimer(0.0f);
    // Neither shows at first; the developer logout appears later, when messageRx hears of a login.
    for (int id : {W_UNUSED, W_DEV_LOGOUT})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = false;
        }
    }
    for (int id : {MID_QueryCloud, MID_QueryDevLogin, MID_QuerySocialLogin, MID_QueryMicroBlogLogin})
    {
        _send(id);
    }
}

// A row that is not in the list counts as hidden.
float Screen_SettingsProfile::rowTimer(int id) const
{
    for (const auto& [w, timer] : mRows)
    {
        if (w->getWidgetNameAsInt() == id)
        {
            return timer;
        }
    }
    return ROW_HIDDEN;
}

// The opacity for the first half of a removal, while the timer falls from 1 to 0.5: 1.0 gives 255,
// 0.75 gives 127, and 0.5 or less gives 0.
int Screen_SettingsProfile::removalFade(float timer)
{
    const float a = std::clamp(2.0f * (timer - 0.5f), 0.0f, 1.0f);
    return a >= 1.0f ? 255 : static_cast<int>(a * 255.0f);
}

float Screen_SettingsProfile::removalScale(float timer)
{
    using Kestovar::kPi;
    const float x = 2.0f * timer > 0.0f ? std::min(2.0f * timer, 1.0f) * kPi - kPi / 2.0f : -kPi / 2.0f;
    return 0.5f + 0.5f * std::sin(x);
}

// Changes the timer only; what is seen follows at the next _updateWidgetsUsingTimer. An id without
// a row is ignored.
void Screen_SettingsProfile::_setRow(int id, float timer)
{
    for (auto& [w, t] : mRows)
    {
        if (w->getWidgetNameAsInt() == id)
        {
            t = timer;
        }
    }
}

// Applies each row's state and then stacks the rows. A timer above zero is a removal counting
// down; the hidden and shown states are marker values, compared exactly, and must not be above
// zero, or they would be taken for a removal.
void Screen_SettingsProfile::_updateWidgetsUsingTimer(float dt)
{
    const float screenHeight = ScreenCoord::sScreenSize.y;
    float pen = 0.0f;
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        Widget* w = mRows[i].first;
        float& timer = mRows[i].second;
        if (timer > 0.0f)
        {
            // Equal only before any time has been taken off, so the row is disabled as its removal
            // begins and cannot be pressed while it fades.
            if (timer == ROW_REMOVING)
            {
                w->setEnabled(false);
            }
            timer -= dt;
            // Only push buttons fade, with colour and alpha falling together. A group keeps its
            // colours and just shrinks.
            if (auto* button = dynamic_cast<Widget_PushButton*>(w))
            {
                const int c = removalFade(timer);
                button->mNormalColor = Color(c, c, c, c);
                button->mHilightColor = Color(c, c, c, c);
            }
            // The step that brings the timer to zero or below gives a scale of 0, and the row
            // keeps that scale while its timer matches no marker.
            const float s = removalScale(timer);
            w->setLocalScale(Vector2(s, s));
        }
        else if (timer == ROW_HIDDEN)
        {
            w->setLocalScale(Vector2(0.0f, 0.0f));
            w->mVisible = false;
        }
        else if (timer == ROW_SHOWN)
        {
            w->setLocalScale(Vector2(1.0f, 1.0f));
            w->mVisible = true;
        }
        // The flag above was set on the row alone; a group gets the same value through its own
        // method.
        if (auto* group = dynamic_cast<Widget_Group*>(w))
        {
            group->setVisible(w->mVisible);
        }

        // Half the row's height plus a margin of 1 percent of the screen height, so two full-size
        // rows lie 2 percent apart. The margin shrinks with the row's scale, which lets the column
        // close up smoothly.
        const float half = worldHeight(w) * 0.5f + 0.01f * screenHeight * w->getLocalScale().y;
        // The column: the first row starts it where the layout put it, and
        // the rows below start under it (counting from its middle, the
        // second row would lie over the first's lower half).
        if (i == 0)
        {
            pen = w->getLocalPosition().y + half;
            continue;
        }
        // Half a row is added before placing and half after, as positions are row centres. With a
        // first row at 10 and half 5, the pen is 15; a second row with half 4 lands at 19 and
        // leaves the pen at 23.
        pen += half;
        const Vector2 at(w->getLocalPosition().x, pen);
        if (auto* group = dynamic_cast<Widget_Group*>(w))
        {
            group->setLocalPosition(at);
        }
        else
        {
            w->setLocalPosition(at);
        }
        pen += half;
    }
}

void Screen_SettingsProfile::update(float elapsedSeconds, bool)
{
    mTime += elapsedSeconds;
    mWidgetMgr->update(elapsedSeconds);
    // Removals stand still during a screen transition and go on when it is over.
    if (!ScreenManager::isTransitioning())
    {
        _updateWidgetsUsingTimer(elapsedSeconds);
    }
}

void Screen_SettingsProfile::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

void Screen_SettingsProfile::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget*)
{
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); break;
        case W_RESET: ScreenSettings::goSettingsReset(true); break;
        case W_SOCIAL:
            _send(MID_SocialLogout);
            // A negative value means there is no choice on posts: messageRx then leaves the posts
            // row hidden even when a login is reported. That row goes together with the login it
            // depends on.
            GameSettings::setAllowFacebookPublishing(-1);
            _setRow(W_SOCIAL, ROW_REMOVING);
            _setRow(W_POSTS_ROW, ROW_REMOVING);
            break;
        case W_BLOG:
            _send(MID_MicroBlogLogout);
            _setRow(W_BLOG, ROW_REMOVING);
            break;
        case W_CLOUD:
            // The new state comes from the toggle's result, whereas the posts switch below flips
            // the stored value.
            GameSettings::setCloudSyncSetting(result.valBool);
            Screen_Settings::_updateToggleLabel(mWidgetMgr, widgetAs<Widget_Toggle>(W_CLOUD), W_CLOUD_STATE);
            break;
        case W_POSTS:
            // Anything but 1 becomes 1, and 1 becomes 0.
            GameSettings::setAllowFacebookPublishing(GameSettings::getAllowFacebookPublishing() != 1 ? 1 : 0);
            Screen_Settings::_updateToggleLabel(mWidgetMgr, widgetAs<Widget_Toggle>(W_POSTS), W_POSTS_STATE);
            break;
        case W_DEV_LOGOUT: _send(MID_DevLogout); break;
        default: break;
    }
}

// Receives the answers to the queries sent after loading. Each of the four status messages is
// taken, with true returned, even if its answer is no; then the page stays as it is.
bool Screen_SettingsProfile::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    // A missing key counts as no.
    auto is1 = [&properties](const char* key) { return properties.keyExists(key) && properties[key].asInt() == 1; };
    // Shows the row and places the column again at once. As no time passes, a removal running in
    // another row loses none of its own.
    auto show = [this](int id) {
        _setRow(id, ROW_SHOWN);
        _updateWidgetsUsingTimer(0.0f);
    };
    switch (message.getId())
    {
        case MID_DevLoginStatus:
            if (is1("loggedIn"))
            {
                if (Widget* w = widget(W_DEV_LOGOUT))
                {
                    w->mVisible = true;
                }
            }
            return true;
        case MID_MicroBlogLoginStatus:
            if (is1("isLoggedInTwitter"))
            {
                show(W_BLOG);
            }
            return true;
        case MID_CloudAvailability:
            if (is1("iCloudAvailable"))
            {
                show(W_CLOUD_ROW);
                if (auto* toggle = widgetAs<Widget_Toggle>(W_CLOUD))
                {
                    // The switch gets its state only now, from the stored setting, and the label
                    // is set after it because it reads mOn.
                    toggle->mOn = GameSettings::getCloudSyncSetting();
                    Screen_Settings::_updateToggleLabel(mWidgetMgr, toggle, W_CLOUD_STATE);
                }
            }
            return true;
        case MID_SocialLoginStatus:
            if (is1("isLoggedIn"))
            {
                show(W_SOCIAL);
                const int posts = GameSettings::getAllowFacebookPublishing();
                // Zero is a stored no, and the row appears with its switch off; only a negative
                // value keeps it away.
                if (posts >= 0)
                {
                    show(W_POSTS_ROW);
                    if (auto* toggle = widgetAs<Widget_Toggle>(W_POSTS))
                    {
                        toggle->mOn = posts == 1;
                        Screen_Settings::_updateToggleLabel(mWidgetMgr, toggle, W_POSTS_STATE);
                    }
                }
            }
            return true;
        default: return false;
    }
}

void Screen_SettingsProfile::exit()
{
    // The sync waits until the page is left, so flipping the switch back and forth asks for none
    // in between.
    if (GameSettings::getCloudSyncSetting())
    {
        _send(MID_SyncCloud);
    }
}

void Screen_SettingsProfile::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenSettings::goSettings(false, PropertyList());
}

// ---------------------------------------------------------------- reset page

Screen_SettingsReset::Screen_SettingsReset() : OndrelScreen(SID_SettingsReset), MessageReceiver(16) {}

Screen_SettingsReset::~Screen_SettingsReset() = default;

void Screen_SettingsReset::_send(int id, PropertyList properties)
{
    sendPlatformMessage(id, properties);
}

// The curve and the layout are requested separately and each has its own callback, so neither may
// count on the other being ready.
void Screen_SettingsReset::enter()
{
    requestCurve(&mCurve, CURVE, &Screen_SettingsReset::_curveLoaded);
    mTime = 0.0f;
    loadLayout(LAYOUT, &Screen_SettingsReset::_finishedLoadingWidgets);
    _send(MID_ShowAds, screenName(SID_SettingsReset));
}

void Screen_SettingsReset::_curveLoaded(void* data)
{
    const auto* name = static_cast<const std::string*>(data);
    // Only the name of the requested curve marks it as loaded; a null or different name leaves the
    // jiggle off.
    mCurveLoaded = name != nullptr && *name == CURVE;
}

void Screen_SettingsReset::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    auto* text = widgetAs<Widget_Label>(W_TEXT);
    ScreenSettings::wrapTextInLabel(text, 1.0f);
    // The second text takes the scale the first one has after wrapping, so both appear at one
    // size; its corner is then worked out for that scale.
    if (auto* second = widgetAs<Widget_Label>(W_TEXT_2); second != nullptr && text != nullptr)
    {
        second->mTextScale = text->mCurrentTextScale;
        second->mCurrentTextScale = text->mCurrentTextScale;
        second->_setTextTopLeft();
    }
}

// Header and body are text keys, looked up here in the current language. The id comes back with
// the answer, and messageRx uses it to tell the question from the result.
void Screen_SettingsReset::_dialogue(int type, const char* header, const char* body, int id)
{
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(type));
    dialogue.setValueForKey("Header", Property(TextManager::getString(header)));
    dialogue.setValueForKey("Body", Property(TextManager::getString(body)));
    dialogue.setValueForKey("ID", Property(id));
    pushDialogue(dialogue);
}

void Screen_SettingsReset::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget* pressed)
{
    if (widgetId == W_BACK)
    {
        backKeyPressed();
        return;
    }
    if (widgetId < W_FIRST_CODE || widgetId > W_LAST_CODE)
    {
        return;
    }
    // Every code button jiggles when pressed, right or wrong; pressing it again during a jiggle
    // starts the full time over.
    if (Widget* w = pressed != nullptr ? pressed : widget(widgetId))
    {
        mJiggles[w] = ZC::JIGGLE_DURATION;
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // The order counts buttons from zero, so the first code id is passed as 0. Completing it
    // resets nothing yet, it only opens the question.
    switch (mOrder.press(widgetId - W_FIRST_CODE))
    {
        case GameKit::TapOrder::Completed:
            sound->playSoundFromGroup(SOUND_TAP_GROUP, 1.0f, 1.0f);
            _dialogue(1, "ARE_YOU_SURE", "CANNOT_BE_UNDONE", QUESTION_DIALOGUE);
            break;
        case GameKit::TapOrder::Advanced:
        // A press that advances the order and a plain one sound alike; only a wrong one has the
        // error sound.
        case GameKit::TapOrder::Plain: sound->playSoundFromGroup(SOUND_TAP_GROUP, 1.0f, 1.0f); break;
        case GameKit::TapOrder::Wrong: sound->playSoundSpecific(SOUND_ERROR_GROUP, SOUND_ERROR, 1.0f); break;
    }
}

bool Screen_SettingsReset::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    // Only answers of this page's own dialogues count, and only with their
    // "ID": an answer that names none is no yes.
    const bool named = properties.keyExists("ID");
    const int id = named ? properties["ID"].asInt() : -1;
    // The claim is tested last, so that it is made only for an answer with the right message and
    // the right id.
    if (message.getId() == MID_DialogueYes && id == QUESTION_DIALOGUE && claimAnswer(message))
    {
        _send(MID_ResetDatabase);
        AchievementManager::getInstancePtr()->resetAchievementProgress();
        // The device's memory class stays as the device table gives it.
        _dialogue(0, "RESET", "GAME_IS_RESET", RESULT_DIALOGUE);
        return true;
    }
    if (message.getId() == MID_DialogueClosed && id == RESULT_DIALOGUE && claimAnswer(message))
    {
        // The language is stored here, after the reset has been sent and its result dialogue
        // closed, not before the reset.
        GameSettings::setLanguageInDB();
        mLeaveCountdown = LEAVE_FRAMES;
        return true;
    }
    return false;
}

void Screen_SettingsReset::update(float elapsedSeconds, bool)
{
    // Counts updates, not seconds: a start of 2 becomes 1 in the first update, and the second
    // reaches 0 and leaves. A negative value means no countdown is running.
    if (mLeaveCountdown >= 1)
    {
        --mLeaveCountdown;
        if (mLeaveCountdown == 0)
        {
            // Must come before the call, since backKeyPressed refuses to leave while the countdown
            // is zero or more.
            mLeaveCountdown = -1;
            backKeyPressed();
        }
    }
    mTime += elapsedSeconds;
    mWidgetMgr->update(elapsedSeconds);
    for (auto& [w, left] : mJiggles)
    {
        if (left <= 0.0f)
        {
            continue;
        }
        // Held at zero, so the last step is still applied with exactly no time left, and later
        // updates skip the button. The time runs down even without the curve.
        left = std::max(left - elapsedSeconds, 0.0f);
        // Without the bounce curve a jiggle does nothing.
        if (!mCurveLoaded || mCurve.isNull())
        {
            continue;
        }
        const float q = GameKit::SelectRules::jiggleProgress(left, ZC::JIGGLE_DURATION);
        const float v = GameKit::SelectRules::jiggleAmount(mCurve->evaluate(1.0f - q), ZC::JIGGLE_CURVE_FACTOR);
        // Widens the button by as much as it flattens it: with v at 0.1 the target is 1.1 by 0.9.
        // The call takes an offset, so the current scale is subtracted; from a scale of 1 that is
        // 0.1 and -0.1.
        w->applyScaleOffset(Vector2(1.0f + v, 1.0f - v) - w->getLocalScale());
    }
}

void Screen_SettingsReset::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

void Screen_SettingsReset::backKeyPressed()
{
    // Besides a second press, this turns down the back key while the countdown runs, so the page
    // is left once, by the countdown.
    if (mLeaving || mLeaveCountdown >= 0)
    {
        return;
    }
    mLeaving = true;
    ScreenSettings::goSettingsProfile(false);
}

} // namespace Zorrit
