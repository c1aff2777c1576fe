#pragma once

// What the four collection galleries share (the achievements, the
// collectibles, the challenges and the food pyramid): a column of pictures in
// a widget group that scrolls vertically inside the whole screen, the menu
// music, the fitted texts and the way back.

#include "GameKit/GalleryLayout.h"

#include <string>

namespace Kestovar
{
class Widget_Label;
} // namespace Kestovar

namespace Ondrel::Gallery
{

// The column of pictures, its scrolling group and its content box (shared
// with the sibling game's galleries).
using GameKit::Gallery::addToGroup;
using GameKit::Gallery::content;
using GameKit::Gallery::Content;
using GameKit::Gallery::makeScroller;
using GameKit::Gallery::placeContent;
using GameKit::Gallery::texture;

// Menu music (group 0) unless it already plays; with `followSetting`, full
// music volume when the Settings row 'MusicOn' is true.
void playMenuMusic(bool followSetting);

// The scale that gives the font "normal" the desired line height (21 points)
// times a language factor and the wide-screen factor.
float fittedTextScale(float languageFactor);
// Wraps the label's text to its drawn width at that scale and places it.
void fitLabel(Kestovar::Widget_Label* label, const std::string& text, float scale);

using GameKit::Gallery::drawnSize;
using GameKit::Gallery::worldAngleDegrees;

// Leaves the gallery once: pops it, pushes `below` when the gallery was the
// only screen, and commits behind the standard fade. False when already
// leaving.
bool leave(bool& leaving, unsigned int below);

} // namespace Ondrel::Gallery
