#pragma once

// The intro comic both games tell: eight panels over six pictures
// ("Cutscene-0.png", twice the screen's height, to "Cutscene-5.png") in a
// game's own texture folder. Panel 0 pans down its tall picture (4 s pause,
// 5 s pan, 3 s pause) and fades to panel 1 (1.5 s); panel 1 zooms out; 2 and
// 3 stand; 4 shakes and fades on; 5 and 6 are close-ups of the last picture
// and 7 zooms out of it. Views are fractions of the screen at the time the
// panels are added.

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Kestovar
{
class ComicStrip;
}

namespace GameKit
{

constexpr int INTRO_COMIC_PANELS = 8;

// The picture of a panel in that folder ("/Textures/" or the like).
std::string introComicPicture(const std::string& folder, int panel);
// The strip settings of a panel for a screen of that size; keys the panel
// does not give are left to the strip's defaults.
Kestovar::PropertyList introComicSettings(int panel, const Kestovar::Vector2& screen);
// Adds the eight panels, their pictures fetched without a callback.
void addIntroComicPanels(Kestovar::ComicStrip& strip, const std::string& folder, const Kestovar::Vector2& screen);

} // namespace GameKit
