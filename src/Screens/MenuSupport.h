#pragma once

#include "Utilities/PropertyList.h"

#include <string>

namespace Kestovar
{
class Widget_Label;
class Widget_PushButton;
} // namespace Kestovar

// What the menus share: the standard loading fade, their analytics and
// advertisement messages, the text scale of their labels, and the music and
// sound switches stored in the player database.
namespace Ondrel::MenuSupport
{

// Commits the queued screen changes behind the standard fade (0.5 s, the
// "LOADING" caption).
void commitStandardFade();

// Message 11 "page_view" with the screen's analytics location.
void sendPageView(const std::string& location);
// Message 39: an advertisement is wanted for this screen.
void sendShowAd(int screenId);

// The scale that gives the font "normal" its desired line height on this
// screen: 21 points over the font's line height, times 1 + min(1, (W - 320) /
// 448) on screens wider than 320 points. 1 without the font.
float labelTextScale();

// Wraps a label's text to `width` at `scale` with the font "normal" and gives
// the label that scale; when the wrapped text would outgrow the label (more
// lines than its height holds, or a word wider than `width`), it is wrapped
// into the label's box at the smaller scale that fits.
void wrapLabel(Kestovar::Widget_Label* label, const std::string& text, float width, float scale);

// The pictures of the music and sound buttons, "on" and "off".
struct AudioButtonTextures
{
    const char* soundOn;
    const char* soundOff;
    const char* musicOn;
    const char* musicOff;
};
extern const AudioButtonTextures STANDARD_AUDIO_BUTTONS;

// Switches the music by its volume: on, music group `musicGroup` starts;
// off, it stops. The switch is kept in GameSettings::musicOn and the
// Settings row 'MusicOn' ("1" or "0").
void toggleMusic(int musicGroup);
// The same for the sound effects ('AudioOn'); switching on plays sound group
// 10 as confirmation.
void toggleSound();
// Shows the current volumes on the buttons (either may be null).
void showAudioState(Kestovar::Widget_PushButton* music, Kestovar::Widget_PushButton* sound,
                    const AudioButtonTextures& textures);
// Gives a push button the same picture pressed and not pressed.
void setButtonTexture(Kestovar::Widget_PushButton* button, const std::string& path);
// Gives a push button its picture and its pressed picture.
void setButtonTextures(Kestovar::Widget_PushButton* button, const std::string& normal, const std::string& pressed);
// Gives a push button a caption and fits it in.
void setButtonCaption(Kestovar::Widget_PushButton* button, const std::string& text);

} // namespace Ondrel::MenuSupport
