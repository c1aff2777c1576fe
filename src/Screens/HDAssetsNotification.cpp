/*
 * Runs the download offer as a small state machine laid over the base notification. Button taps
 * and platform messages change the state, while update() carries out the timed changes and
 * recolours the widgets. The fades overwrite the colours of the layout, so widgetsLoaded() has to
 * save those first, and _restoreOffer() puts them back when the panel is used again. One timer
 * serves all timed states and therefore starts from zero in each of them.
 */
#include "Screens/HDAssetsNotification.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Messages/BroadcastManager.h"
#include "Screens/DialogueIds.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/Screen_Dialogue.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const Color kClear(0, 0, 0, 0);

// c - trunc(f x c) per channel: the colour faded out by f.
Color fadedOut(const Color& c, float f)
{
    // A channel of 255 gives 128 at f = 0.5, since the subtracted 127.5 is cut to 127, and exactly
    // 0 at f = 1.
    return Color(c.r - static_cast<int>(f * c.r), c.g - static_cast<int>(f * c.g), c.b - static_cast<int>(f * c.b),
                 c.a - static_cast<int>(f * c.a));
}

// trunc(f x c) per channel: the colour faded in by f.
Color fadedIn(const Color& c, float f)
{
    // A channel of 255 gives 127 at f = 0.5 and the full 255 at f = 1.
    return Color(static_cast<int>(f * c.r), static_cast<int>(f * c.g), static_cast<int>(f * c.b),
                 static_cast<int>(f * c.a));
}

void send(int id, const PropertyList& properties = PropertyList())
{
    Message message(PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace

HDAssetsNotification::HDAssetsNotification() : MessageReceiver(PLATFORM_MESSAGE_CATEGORY) {}

HDAssetsNotification::~HDAssetsNotification() = default;

void HDAssetsNotification::widgetsLoaded()
{
    auto* text = dynamic_cast<Widget_Label*>(mWidgetManager.getWidget(W_TEXT));
    auto* download = dynamic_cast<Widget_PushButton*>(mWidgetManager.getWidget(W_DOWNLOAD));
    mTextLabel = text;
    if (download != nullptr)
    {
        mButtonTextColor = download->mTextColor;
    }
    if (text != nullptr)
    {
        mLabelTextColor = text->mTextColor;
    }
    // Set even if a widget was not found, because the later uses check their pointers themselves.
    mWidgetsReady = true;
}

// Undoes the changes update() makes on the way to the progress view. The caption and the bar
// become transparent as well as hidden, and the state and timer return to the values from which a
// new cross-fade can begin.
void HDAssetsNotification::_restoreOffer()
{
    if (auto* download = dynamic_cast<Widget_PushButton*>(mWidgetManager.getWidget(W_DOWNLOAD)))
    {
        download->mNormalColor = Color::White;
        download->mTextColor = mButtonTextColor;
        download->mVisible = true;
    }
    if (auto* close = dynamic_cast<Widget_PushButton*>(mWidgetManager.getWidget(W_CLOSE)))
    {
        close->mNormalColor = Color::White;
        close->mVisible = true;
    }
    if (auto* text = dynamic_cast<Widget_Label*>(mWidgetManager.getWidget(W_TEXT)))
    {
        text->mTextColor = mLabelTextColor;
        text->mVisible = true;
    }
    if (auto* caption = dynamic_cast<Widget_Label*>(mWidgetManager.getWidget(W_CAPTION)))
    {
        caption->mVisible = false;
        caption->mTextColor = kClear;
    }
    if (auto* bar = dynamic_cast<Widget_ProgressBar*>(mWidgetManager.getWidget(W_PROGRESS)))
    {
        bar->mColor = kClear;
        bar->mVisible = false;
        bar->updateValue(0.0f);
    }
    mDownloadState = DS_OFFER;
    mDownloadTimer = 0.0f;
}

void HDAssetsNotification::goNotify(const std::string& text, float duration)
{
    // Before the layout is loaded a notification is dropped, not queued.
    if (!mWidgetsReady)
    {
        return;
    }
    // A panel that was closed from the offer itself still has its original look and needs no
    // reset.
    if (mDownloadState != DS_OFFER)
    {
        _restoreOffer();
    }
    if (mTextLabel != nullptr)
    {
        mTextLabel->setText(text);
    }
    mDuration = duration;
    mStartPos = mEnterBehavior.startPos;
    // The panel is put at its start position before the entering state is set, so it does not
    // begin from where the last showing left it.
    mWidgetManager.mGraph.getRoot()->setLocalPosition(mStartPos);
    mState = NS_ENTERING;
}

void HDAssetsNotification::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == W_DOWNLOAD)
    {
        // Must be set before the query is sent: an answer arriving during the broadcast would
        // otherwise be ignored by _onConnectionStatus().
        mAwaitingConnection = true;
        PropertyList query;
        mConnectionToken = mRequests.stamp(query);
        send(MID_ConnectionQuery, query);
    }
    else if (widgetId == W_CLOSE)
    {
        goToNextState();
    }
}

bool HDAssetsNotification::messageRx(const Message& message)
{
    switch (message.getId())
    {
        case MID_ConnectionStatus: _onConnectionStatus(message); return false;
        case MID_DownloadPromptAnswer: mDownloadState = DS_HIDING_OFFER; return true;
        case MID_DownloadProgress:
            if (auto* bar = dynamic_cast<Widget_ProgressBar*>(mWidgetManager.getWidget(W_PROGRESS)))
            {
                bar->updateValue(message.mProperties["downloadProgress"].asFloat());
            }
            return true;
        case MID_DownloadsFinished:
            mDownloadState = DS_FINISHED;
            // Counts the finished time from this message, even when a fade was still using the
            // timer.
            mDownloadTimer = 0.0f;
            NotificationSingleton::getInstancePtr()->mReloadGraphics = true;
            return false;
        default: return false;
    }
}

void HDAssetsNotification::_onConnectionStatus(const Message& message)
{
    if (!mAwaitingConnection)
    {
        return;
    }
    // The answer to our query comes back inside its broadcast; one that
    // names another asker's query is not ours.
    const int token = RequestTokens::tokenOf(message);
    // Token 0 means the status names no query, and it is accepted as long as we are waiting. Any
    // other token has to be claimed.
    if (token != 0 && !mRequests.claim(message))
    {
        return;
    }
    // From here on the query counts as answered, so a second status message neither prompts again
    // nor opens another dialogue.
    mRequests.clear();
    mAwaitingConnection = false;
    if (message.mProperties["IsConnected"].asInt() == 1)
    {
        send(MID_PromptDownload);
        return;
    }
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(Screen_Dialogue::DT_MESSAGE));
    dialogue.setValueForKey("Header", Property(TextManager::getString("WHOOPS")));
    dialogue.setValueForKey("Body", Property(TextManager::getString("ERROR_NETWORK")));
    dialogue.setValueForKey("ID", Property(DialogueIds::NETWORK_ERROR));
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_ERROR, 1.0f, 1.0f);
    Screen_Dialogue::push(mRequests, dialogue);
}

int HDAssetsNotification::update(float elapsed)
{
    // The fade runs from 0 to 1 over half a second: a timer of 0.25 gives 0.5, and 0.5 or more
    // gives 1. It is taken before the timer advances, so a state entered with a zero timer draws
    // its first frame at 0.
    const float f = 2.0f * mDownloadTimer > 0.0f ? std::min(1.0f, 2.0f * mDownloadTimer) : 0.0f;
    auto* download = dynamic_cast<Widget_PushButton*>(mWidgetManager.getWidget(W_DOWNLOAD));
    auto* close = dynamic_cast<Widget_PushButton*>(mWidgetManager.getWidget(W_CLOSE));
    auto* text = dynamic_cast<Widget_Label*>(mWidgetManager.getWidget(W_TEXT));
    auto* caption = dynamic_cast<Widget_Label*>(mWidgetManager.getWidget(W_CAPTION));
    auto* bar = dynamic_cast<Widget_ProgressBar*>(mWidgetManager.getWidget(W_PROGRESS));
    switch (mDownloadState)
    {
        case DS_HIDING_OFFER:
            if (download != nullptr)
            {
                download->mNormalColor = fadedOut(Color::White, f);
                download->mTextColor = fadedOut(mButtonTextColor, f);
            }
            if (close != nullptr)
            {
                close->mNormalColor = fadedOut(Color::White, f);
            }
            if (text != nullptr)
            {
                text->mTextColor = fadedOut(mLabelTextColor, f);
            }
            mDownloadTimer += elapsed;
            if (mDownloadTimer >= FADE_LENGTH)
            {
                mDownloadState = DS_SHOWING_PROGRESS;
                mDownloadTimer = 0.0f;
                // The casts give the three different widget types one common pointer type, which
                // the list needs.
                for (Widget* offer :
                     {static_cast<Widget*>(text), static_cast<Widget*>(download), static_cast<Widget*>(close)})
                {
                    if (offer != nullptr)
                    {
                        offer->mVisible = false;
                    }
                }
                if (caption != nullptr)
                {
                    // The caption turns visible in this frame but is first coloured in the next
                    // update, so it must be transparent now or it would flash.
                    caption->mTextColor = kClear;
                    caption->mVisible = true;
                }
                if (bar != nullptr)
                {
                    bar->mColor = kClear;
                    bar->mVisible = true;
                }
            }
            break;
        case DS_SHOWING_PROGRESS:
            if (caption != nullptr)
            {
                caption->mTextColor = fadedIn(mLabelTextColor, f);
            }
            if (bar != nullptr)
            {
                bar->mColor = fadedIn(Color::White, f);
            }
            mDownloadTimer += elapsed;
            if (mDownloadTimer >= FADE_LENGTH)
            {
                mDownloadState = DS_DOWNLOADING;
                mDownloadTimer = 0.0f;
            }
            break;
        case DS_FINISHED:
            mDownloadTimer += elapsed;
            if (mDownloadTimer > FINISHED_LENGTH)
            {
                // Leaving DS_FINISHED makes goToNextState() run once here, and since the state is
                // not DS_OFFER, the next goNotify() restores the panel.
                mDownloadState = DS_CLOSED;
                goToNextState();
            }
            break;
        default: break;
    }
    // The base class is updated in every download state.
    return Notification::update(elapsed);
}

} // namespace Ondrel
