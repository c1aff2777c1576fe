/*
 * Builds the first settings page and turns its buttons into changes of settings or of screens.
 * enter() only asks for the layout; _finishedLoadingWidgets() completes the page, so the captions,
 * the hidden switches and the slide-in depend on that callback reporting success. Most buttons
 * change shared state and then update their own look to match. The language button instead pushes
 * this same screen again, with properties that loadPropertyList() picks up.
 */
#include "Screens/Screen_Settings.h"

#include "Progress/GameSettings.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The globe icon of the game's fonts (U+2708).
const char* const kGlobe = "\xE2\x9C\x88 ";

// Message 77's "percent" for a move to 128 and to 64.
constexpr float PERCENT_TO_128 = 1.0f;
constexpr float PERCENT_TO_64 = 0.75f;

} // namespace

// 20 and 28 are the values of W_MUSIC and W_DUCK_LOCK, the lowest and highest widget ids of the
// page apart from W_BACK.
Screen_Settings::Screen_Settings() : SettingsPage(ST_Settings, 20, 28)
{
    mNextScreen = ST_TitleMenu;
}

Screen_Settings::~Screen_Settings() = default;

void Screen_Settings::loadPropertyList(const PropertyList& properties)
{
    // The key's presence is enough; its value is not read. The fonts are reloaded here, ahead of
    // the captions that _finishedLoadingWidgets() sets in the new language.
    if (properties.keyExists("ReloadFonts"))
    {
        GameSettings::reloadGameFonts();
    }
    readPageProperties(properties);
    if (properties.keyExists("SkipIntro"))
    {
        // mSkipIntro starts as true, so a list without this key shows the page at once. The
        // profile page sends 0, which makes the page slide in; any value but 1 does the same.
        mSkipIntro = properties["SkipIntro"].asInt() == 1;
    }
}

void Screen_Settings::enter()
{
    MenuSupport::sendPageView("screen_settings");
    fetchSlideCurve();
    _buildUI();
    SoundManager* sound = SoundManager::getInstancePtr();
    // Music of this group that is already playing is left alone, so rebuilding the page for a new
    // language does not restart it. The second test catches a group that is current but has
    // stopped.
    if (sound->getCurrentMusicGroup() != MUSIC_GROUP || !sound->isMusicPlaying())
    {
        sound->playMusicFromGroup(MUSIC_GROUP, false);
    }
    MenuSupport::sendShowAd(ST_Settings);
}

void Screen_Settings::_buildUI()
{
    loadLayout("/Data/SN_Settings.xml", &Screen_Settings::_finishedLoadingWidgets);
}

void Screen_Settings::_finishedLoadingWidgets(void* data)
{
    // Both queries go out before the result is checked, so they are sent even when the layout
    // failed to load.
    sendMessage(MID_DevLoginStatusQuery);
    sendMessage(MID_DownloadAvailableQuery);
    // A null result counts as a failure. Nothing below runs then: no captions, no slide and no
    // backdrop.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    _updateAudioButtons();
    for (int id : {W_MARKETING, W_DUCK_LOCK})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = false;
        }
    }
    MenuSupport::setButtonCaption(widgetAs<Widget_PushButton>(W_LANGUAGE),
                                  kGlobe + TextManager::getString("LANGUAGE_NAME"));
    if (!mSkipIntro)
    {
        slideIn();
    }
    startBackdrop();
}

void Screen_Settings::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    slideStep(elapsedSeconds, PropertyList());
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_Settings::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); break;
        case W_MUSIC:
            MenuSupport::toggleMusic(MUSIC_GROUP);
            _updateAudioButtons();
            break;
        case W_SOUND:
            MenuSupport::toggleSound();
            _updateAudioButtons();
            break;
        case W_LANGUAGE: _changeLanguage(); break;
        case W_PROFILE: startSlideOut(ST_SettingsProfile, false); break;
        case W_CREDITS:
            ScreenManager::popAllScreens();
            ScreenManager::pushScreen(ST_Credits);
            MenuSupport::commitStandardFade();
            break;
        case W_GRAPHICS: _cycleMemoryTier(); break;
        case W_MARKETING: _toggleMarketingMode(); break;
        case W_DUCK_LOCK: _stepDuckLockMode(); break;
        default: break;
    }
}

void Screen_Settings::backKeyPressed()
{
    // A second press while the fade is under way must not queue the title menu again.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    GameSettings::goTitleMenu(false, nullptr);
    MenuSupport::commitStandardFade();
}

void Screen_Settings::_updateAudioButtons()
{
    MenuSupport::showAudioState(widgetAs<Widget_PushButton>(W_MUSIC), widgetAs<Widget_PushButton>(W_SOUND),
                                MenuSupport::STANDARD_AUDIO_BUTTONS);
}

int Screen_Settings::nextMemoryTier(int tier)
{
    if (tier == PlatformManager::Memory128)
    {
        return PlatformManager::Memory512;
    }
    if (tier == PlatformManager::Memory64)
    {
        return PlatformManager::Memory128;
    }
    // 256 and 1024 have captions but no place in the cycle. A device that starts on one of them
    // goes to 64 and cannot get back there with this button.
    return PlatformManager::Memory64;
}

void Screen_Settings::_cycleMemoryTier()
{
    PlatformManager* platform = PlatformManager::getInstancePtr();
    const int tier = nextMemoryTier(platform->getMemoryTier());
    // Message 77 goes out before the tier changes, and only for moves to 128 or 64. From 512 the
    // next tier is 64 and percent is 0.75; from 64 it is 128 and 1.0; from 128 it is 512 and no
    // message is sent.
    if (tier != PlatformManager::Memory512)
    {
        PropertyList percent;
        percent.setValueForKey("percent",
                               Property(tier == PlatformManager::Memory128 ? PERCENT_TO_128 : PERCENT_TO_64));
        sendMessage(77, percent);
    }
    // The order matters: the caption reads the tier back from the platform, and the fluid textures
    // depend on it, so tier and flags must be set before both.
    platform->setMemoryTier(tier);
    platform->updatePlatformFlags();
    _updateGraphicsButtonText();
    GameSettings::loadFluidTextures();
}

void Screen_Settings::_updateGraphicsButtonText()
{
    const char* key = nullptr;
    switch (PlatformManager::getInstancePtr()->getMemoryTier())
    {
        case PlatformManager::Memory64: key = "GFX_1"; break;
        case PlatformManager::Memory128: key = "GFX_2"; break;
        case PlatformManager::Memory256: key = "GFX_3"; break;
        case PlatformManager::Memory512: key = "GFX_4"; break;
        case PlatformManager::Memory1024: key = "GFX_5"; break;
        // An unknown tier leaves the caption as it is.
        default: return;
    }
    MenuSupport::setButtonCaption(widgetAs<Widget_PushButton>(W_GRAPHICS), TextManager::getString(key));
}

void Screen_Settings::_changeLanguage()
{
    // The language is switched first, so that the screen pushed below is built with the new texts.
    // TileOffset hands over the backdrop's present position, letting it carry on from there.
    // SkipIntro is left out, so the rebuilt page does not slide in.
    GameSettings::nextLanguage();
    PropertyList properties;
    properties.setValueForKey("ReloadFonts", Property(1));
    properties.setValueForKey("TileOffset", Property(backdropOffset()));
    ScreenManager::beginScreenChanges(SCM_Immediate);
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_Settings, properties);
    ScreenManager::commitScreenChanges();
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "[Screen_Settings] Current Language:%s\n",
                             TextManager::getISOCodeForCurrentLanguage().c_str());
}

void Screen_Settings::_toggleMarketingMode()
{
    auto* button = widgetAs<Widget_PushButton>(W_MARKETING);
    const bool wasOn = GameSettings::marketingMode;
    // The flag flips even when the button is missing. Below, wasOn still holds the old state, so
    // true selects the look and caption for OFF.
    GameSettings::marketingMode = !wasOn;
    if (button == nullptr)
    {
        return;
    }
    MenuSupport::setButtonTextures(button, wasOn ? "/Textures/button.png" : "/Textures/button_disabled.png",
                                   wasOn ? "/Textures/button_highlight.png"
                                         : "/Textures/button_disabled_highlight.png");
    MenuSupport::setButtonCaption(button, wasOn ? "Marketing OFF" : "Marketing ON!");
}

void Screen_Settings::_stepDuckLockMode()
{
    static const char* const kCaptions[3] = {"Normal mode", "Regular duck lock", "Platinum duck lock"};
    int& mode = GameSettings::duckLockMode;
    // A mode outside 0 to 2 has no caption and is left untouched. Inside the range the step wraps
    // round: 2 becomes (2 + 1) % 3 = 0, the normal mode.
    if (mode < 0 || mode > 2)
    {
        return;
    }
    mode = (mode + 1) % 3;
    MenuSupport::setButtonCaption(widgetAs<Widget_PushButton>(W_DUCK_LOCK), kCaptions[mode]);
}

} // namespace Ondrel
