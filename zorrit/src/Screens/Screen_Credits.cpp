/*
 * Runs the credits page: two swaying bands, a version line filled in by a platform message, and
 * buttons that open links, start a level or go back. enter() starts the layout load, and only its
 * callback caches the band labels and asks for the version. update() moves the bands from one
 * shared phase, and messageRx() fills in the version when it arrives.
 */
#include "Screens/Screen_Credits.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"

#include "GameKit/SelectText.h"

#include "Graphics/GUI/Widget_Label.h"

#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

Screen_Credits::Screen_Credits() : OndrelScreen(SID_Credits), MessageReceiver(16) {}

Screen_Credits::~Screen_Credits() = default;

void Screen_Credits::enter()
{
    PropertyList view;
    view.setValueForKey("Event", Property("page_view"));
    view.setValueForKey("location", Property("screen_credits"));
    sendPlatformMessage(MID_AnalyticsEvent, view);
    sendPlatformMessage(MID_QueryCompanionInstalled);
    loadLayout(LAYOUT, &Screen_Credits::_finishedLoadingWidgets);
    sendPlatformMessage(MID_HideAds);
}

void Screen_Credits::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    // Asked only now because the answer is written into a label of the layout; an answer that came
    // before the label existed would be lost.
    sendPlatformMessage(MID_QueryVersion);
    mWaveA = widgetAs<Widget_Label>(W_WAVE_A);
    mWaveB = widgetAs<Widget_Label>(W_WAVE_B);
    ScreenSettings::setTextToSmallestScale(mWidgetMgr, 400, 403, -1);
}

bool Screen_Credits::messageRx(const Message& message)
{
    if (message.getId() != MID_Version)
    {
        return false;
    }
    auto* label = widgetAs<Widget_Label>(W_VERSION);
    if (label != nullptr)
    {
        const std::string version =
            message.mProperties.keyExists("version") ? message.mProperties["version"].asString() : std::string();
        // The layout's text is a template, never a printf format.
        label->setText(GameKit::SelectText::fillValue(label->getText(), version, MAX_VERSION_TEXT));
    }
    return false;
}

void Screen_Credits::update(float elapsedSeconds, bool)
{
    mWidgetMgr->update(elapsedSeconds);
    // Until the layout has loaded, or if it lacks a band, nothing sways and the phase stands
    // still.
    if (mWaveA == nullptr || mWaveB == nullptr)
    {
        return;
    }
    mPhase += elapsedSeconds;
    // Both sines take 6 pi seconds, about 18.8, per swing. The second band is smaller and runs 2
    // seconds behind: at phase 0 the first offset is 0 and the second about -0.093.
    mWaveA->setTileOffset(Vector2(0.2f * std::sin(mPhase / 3.0f), 0.0f));
    mWaveB->setTileOffset(Vector2(0.15f * std::sin((mPhase - 2.0f) / 3.0f), 0.0f));
}

void Screen_Credits::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

void Screen_Credits::backKeyPressed()
{
    // Both the back key and button 50 come here, so the guard keeps a second press from asking for
    // the settings page again.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenSettings::goSettings(false, PropertyList());
}

void Screen_Credits::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    // Only the three link buttons reach the message below; the other cases return first, so -1 is
    // not sent.
    int link = -1;
    switch (widgetId)
    {
        case W_LEVEL: GameSettings::goPlayLevel(HIDDEN_LEVEL, false, -1); return;
        case W_BACK: backKeyPressed(); return;
        case 300: link = 4; break;
        case 301: link = 5; break;
        case 402: link = 6; break;
        default: return;
    }
    PropertyList properties;
    properties.setValueForKey("URLName", Property(link));
    sendPlatformMessage(MID_OpenURL, properties);
}

} // namespace Zorrit
