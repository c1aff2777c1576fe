/*
 * Starts the menu music, works out text scales, wraps labels and closes a gallery screen on behalf
 * of the gallery screens. The functions hold no state of their own: they act on the sound, font
 * and screen managers, and the caller owns the flag that makes leaving happen once.
 */
#include "Screens/GallerySupport.h"

#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/Screen_Dialogue.h"
#include "World/GameConstants.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"

#include <algorithm>

namespace Ondrel::Gallery
{

using namespace Kestovar;

namespace
{

constexpr int MENU_MUSIC = 0;

} // namespace

void playMenuMusic(bool followSetting)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    // Music of this group that is already playing runs on instead of restarting.
    if (sound->getCurrentMusicGroup() != MENU_MUSIC || !sound->isMusicPlaying())
    {
        sound->playMusicFromGroup(MENU_MUSIC, false);
    }
    if (!followSetting)
    {
        return;
    }
    DatabaseIterator row = PlayerDatabase::rows("SELECT Value FROM Settings WHERE Name = ?", {"MusicOn"});
    // A missing or false row leaves the volume as it was.
    if (row.next() && row.getBoolAtIndex(0))
    {
        sound->setMusicVolume(1.0f);
    }
}

float fittedTextScale(float languageFactor)
{
    const BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if (font == nullptr || font->getLineHeight() <= 0.0f)
    {
        // Without a usable line height the ratio is dropped, which avoids dividing by zero.
        return languageFactor * Screen_Dialogue::sizeFactor(ScreenCoord::sScreenSize.x);
    }
    return OndrelConstants::DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight() * languageFactor *
           Screen_Dialogue::sizeFactor(ScreenCoord::sScreenSize.x);
}

void fitLabel(Widget_Label* label, const std::string& text, float scale)
{
    if (label != nullptr)
    {
        MenuSupport::wrapLabel(label, text, label->mBaseSize.x * label->getWorldScale().x, scale);
    }
}

bool leave(bool& leaving, unsigned int below)
{
    if (leaving)
    {
        return false;
    }
    leaving = true;
    // Read before the pop, while the gallery itself still counts, so that a size of 1 means
    // nothing lies beneath it.
    const bool alone = ScreenManager::mScreenStack.size() == 1;
    ScreenManager::popScreen(false);
    if (alone)
    {
        ScreenManager::pushScreen(below);
    }
    MenuSupport::commitStandardFade();
    return true;
}

} // namespace Ondrel::Gallery
