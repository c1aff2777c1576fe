/*
 * Runs the notification overlay through callbacks: update advances the queue, the busy indicator
 * and the voice-over line, and draw renders them in that same order. The voice-over line has its
 * own widget manager. Its start, result and rebuild methods don't draw; they set mVODownloading,
 * mVOTimer and the widgets, and update then decides what stays visible. Subtitles take a separate
 * path, from the sound manager's callback to a text that is looked up and kept.
 */
#include "Screens/NotificationSingleton.h"

#include "Drawing/PlatformTexture.h"
#include "GameKit/Notification.h"
#include "Screens/OndrelScreen.h"
#include "Screens/ScreenSettings.h"

#include "Achievements/AchievementManager.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GraphicsGL.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The subtitle and the voice-over label can both be 0 because each is added to a different widget
// manager.
constexpr int W_SUBTITLE = 0;
constexpr int W_VO_LABEL = 0;
constexpr int W_VO_BAR = 1;

} // namespace

NotificationSingleton* NotificationSingleton::getInstancePtr()
{
    // Never destroyed: its templates hold textures and widgets that must not
    // be released after the graphics context is gone at exit.
    static NotificationSingleton* instance = new NotificationSingleton();
    // The first call runs the constructor, which lays out its widgets from the screen size and
    // asks for textures, so it must not come before the screen size is set.
    return instance;
}

NotificationSingleton::NotificationSingleton() : MessageReceiver(16)
{
    setBusyTexture("/Zorrit/Textures/BUSY_INDICATOR.png");
    const Vector2 screen = ScreenCoord::sScreenSize;
    mSubtitleManager = new WidgetManager(this, screen);
    auto* subtitle = new Widget_Label(W_SUBTITLE, Vector2(0.5f * screen.x, 0.9f * screen.y),
                                      Vector2(screen.x, 0.2f * screen.y), SharedPtr<Texture>(), "TEST TEXT", "outlined",
                                      0.05f, 0.05f, 0.05f, 0.05f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
    subtitle->mBGColor = Color(0, 0, 0, 191);
    subtitle->mVisible = false;
    mSubtitleManager->addWidget(subtitle, 0);
    _buildVODownloadUI();
}

NotificationSingleton::~NotificationSingleton()
{
    clearNotifications();
    delete mSubtitleManager;
    delete mVOManager;
}

void NotificationSingleton::_buildVODownloadUI()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    mVOManager = new WidgetManager(this, screen);
    mVOLabel =
        new Widget_Label(W_VO_LABEL, Vector2(0.5f * screen.x, 0.8f * screen.y), Vector2(screen.x, 0.2f * screen.y),
                         SharedPtr<Texture>(), "", "normal", 0.0f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
    mVOLabel->mTextColor = Color::White;
    mVOLabel->mVisible = false;
    mVOManager->addWidget(mVOLabel, 0);
    mVOBar = new Widget_ProgressBar(
        W_VO_BAR, Vector2(0.5f * screen.x, 0.85f * screen.y), Vector2(0.3f * screen.x, 0.01f * screen.y),
        platformTexture("/Zorrit/Textures/vo_download_bar.png"),
        platformTexture("/Zorrit/Textures/vo_download_bar_full.png"), 0.0f, Widget_ProgressBar::FM_CUT);
    mVOBar->updateValue(0.0f);
    mVOBar->mVisible = false;
    mVOManager->addWidget(mVOBar, 0);
}

Widget_Label* NotificationSingleton::getSubtitleLabel() const
{
    return dynamic_cast<Widget_Label*>(mSubtitleManager->getWidget(W_SUBTITLE));
}

void NotificationSingleton::notifyAchievement(void* params)
{
    const auto* achievement = static_cast<const AchievementNotificationParameters*>(params);
    if (achievement != nullptr)
    {
        notify(achievement->text, "standard", achievement->displayTime, 0);
    }
}

void NotificationSingleton::update(void* elapsedRecord)
{
    // A missing record counts as zero seconds: the queue and the widget managers are still
    // updated, but no time passes.
    const float elapsed = elapsedRecord != nullptr ? *static_cast<float*>(elapsedRecord) : 0.0f;
    _updateNotifications(elapsed);
    if (elapsed > 0.0f)
    {
        // The step is capped so that one long frame can't use up the time a result stays on
        // screen. After a stall of 2 seconds the timer moves by 0.05, not past the limit of 1.
        mVOTimer += std::min(elapsed, 0.05f);
    }
    _updateBusyIndicator(elapsed);
    // A running download wins over the timer, which may be far past 1 by then. _setVOResult puts
    // it back to 0, so the outcome stays for just over a second of counted time before the line is
    // hidden.
    if (mVODownloading)
    {
        mVOBar->updateValue(mVOProgress);
        mVOLabel->mVisible = true;
        mVOBar->mVisible = true;
    }
    else if (mVOTimer > 1.0f)
    {
        mVOLabel->mVisible = false;
        mVOBar->mVisible = false;
    }
    mSubtitleManager->update(elapsed);
    mVOManager->update(elapsed);
}

void NotificationSingleton::draw(void* unused)
{
    (void)unused;
    OndrelScreen::loadScreenMatrices();
    // This blend mode expects colours already multiplied by their alpha. Textures with plain alpha
    // would come out too bright at their soft edges.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    _drawNotificationAndBusy();
    // Flushing before the next batch starts puts the voice-over line on top of the notifications
    // and the busy indicator.
    mSpriteBatch.flush();
    if (mVOLabel->mVisible || mVOBar->mVisible)
    {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mVOManager->drawAll(mSpriteBatch);
        mSpriteBatch.flush();
    }
}

bool NotificationSingleton::messageRx(const Message& message)
{
    // A banner message without a height leaves the last inset in place instead of setting it to 0.
    if (message.getId() == MID_BannerHeight && message.mProperties.keyExists("height"))
    {
        mBottomInset = message.mProperties["height"].asInt();
    }
    return false;
}

void NotificationSingleton::reloadFont()
{
    for (auto& entry : mNotifications)
    {
        entry.second->reloadFonts();
    }
    mVOManager->reloadFonts();
}

void NotificationSingleton::reloadWidgets()
{
    // Each template drops its label with its widgets; one shown meanwhile
    // runs its course without one.
    for (auto& entry : mNotifications)
    {
        entry.second->reloadWidgets();
    }
}

void NotificationSingleton::registerForSubtitles()
{
    // The callback is bound to this object, which must therefore outlive it; the instance from
    // getInstancePtr is never deleted.
    SoundManager::getInstancePtr()->setSubtitleCallback(
        SharedPtr<Callback>(new MemberCallback<NotificationSingleton>(this, &NotificationSingleton::subtitleCallback)));
}

void NotificationSingleton::subtitleCallback(void* params)
{
    const auto* played = static_cast<const SoundManager::SubtitlePlayedParameters*>(params);
    if (played == nullptr)
    {
        return;
    }
    Logger::printf("QJX", Logger::Debug, "SUBTITLE! Text[%s] Duration[%f]\n", played->mSubtitleKey.c_str(),
                   played->mDuration);
    // What arrives is a key, not the text. The result is stored in the member because
    // getSubtitleText hands it out later, whether or not anything is shown.
    mSubtitleText = TextManager::getSubtitle(played->mSubtitleKey).text;
    showSubtitle(mSubtitleText, played->mDuration, Color::White);
}

void NotificationSingleton::showSubtitle(const std::string& text, float duration, Color color)
{
    // The sibling game shows no subtitles.
    (void)text;
    (void)duration;
    (void)color;
}

std::string NotificationSingleton::_downloadingText()
{
    PropertyList values;
    // The language's own name fills the "s" value of the download string. Both strings are looked
    // up on each call, so a rebuild after a language change gets the new wording.
    values.setValueForKey("s", Property(TextManager::getString("LANGUAGE_NAME")));
    return StringHelper::formatString(TextManager::getString("DOWNLOADING_VO"), values);
}

void NotificationSingleton::showVODownloadProgress()
{
    if (mVOLabel == nullptr)
    {
        return;
    }
    mVODownloading = true;
    mVOTimer = 0.0f;
    mVOProgress = 0.0f;
    mVOLabel->setText(_downloadingText());
    mVOLabel->mVisible = true;
    mVOBar->mVisible = true;
}

void NotificationSingleton::_setVOResult(const char* key)
{
    // Visibility is left alone here: the line is already showing if a download was running. A
    // result that comes while the line is hidden changes its text but doesn't bring it up.
    if (mVOLabel != nullptr)
    {
        mVOLabel->setText(TextManager::getString(key));
        mVOTimer = 0.0f;
        mVODownloading = false;
    }
    // This comes after setText because the wrapping has to work on the new text, not on the
    // download line it replaced.
    adjustVONotificationTextSize();
}

void NotificationSingleton::notifyVODownloadSucceeded()
{
    _setVOResult("DOWNLOADING_SUCCEEDED");
}

void NotificationSingleton::notifyVODownloadFailed()
{
    _setVOResult("DOWNLOADING_FAILED");
}

void NotificationSingleton::adjustVONotificationTextSize()
{
    if (mVOLabel == nullptr)
    {
        return;
    }
    // The factor depends on the language number alone, and numbers not listed keep 1. Language 5,
    // for example, gets 1.4 and language 9 gets 0.85.
    float factor = 1.0f;
    switch (static_cast<int>(TextManager::mCurrentLanguage))
    {
        case 2:
        case 4:
        case 6:
        case 7: factor = 1.7f; break;
        case 5:
        case 13:
        case 17: factor = 1.4f; break;
        case 9:
        case 11:
        case 12: factor = 0.85f; break;
        default: break;
    }
    ScreenSettings::wrapTextInLabel(mVOLabel, factor);
}

void NotificationSingleton::rebuildVODownloadUI()
{
    // The label and bar pointers refer to widgets of this manager, so they are cleared along with
    // it. _buildVODownloadUI then sets all three again.
    delete mVOManager;
    mVOManager = nullptr;
    mVOLabel = nullptr;
    mVOBar = nullptr;
    _buildVODownloadUI();
    // The new widgets start hidden and the label empty, so a running download has to put its line
    // back. The bar gets its value at the next update. An outcome that was still showing is not
    // restored.
    if (mVODownloading)
    {
        mVOLabel->setText(_downloadingText());
        mVOLabel->mVisible = true;
        mVOBar->mVisible = true;
    }
}

} // namespace Zorrit
