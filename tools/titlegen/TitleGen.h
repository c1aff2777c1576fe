#pragma once

// The parts of titlegen: the pictures (TitleArt.cpp), the logo lettering
// (LogoText.cpp) and the atlas and file writers (TitleGen.cpp).

#include "Atlas.h"
#include "ShapePaint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TitleGen
{

using Picture = KestovarTools::Picture;

Picture paintPicture(const std::string& name, int width, int height, const std::vector<KestovarTools::Layer>& layers);

// The title screen's and the age gate's own textures, one file each.
std::vector<Picture> titleTextures();
// The parts of a menu character: "body.png", "arm.png", "foot.png".
enum class Character
{
    Tobbel,
    Zorrit,
};
std::vector<Picture> characterParts(Character character);
// The TV clips: frames "tv<clip>_<frame>.png" of the three clips.
constexpr int TV_CLIPS = 3;
constexpr int TV_FRAMES = 8;
std::vector<Picture> tvFrames();

// One line of lettering on a transparent picture of width x height: the
// text at pixelSize (smaller when it would not fit) with a border of that
// many pixels.
struct Lettering
{
    std::string name; // the picture's name
    std::string text; // ASCII
    int width = 0;
    int height = 0;
    int pixelSize = 0;
    int border = 0;
};

// The text lettered with the font at `fontPath`, or an empty picture (with
// the reason printed) when the font cannot be read.
Picture letteredLogo(const std::string& fontPath, const Lettering& style);
// The game's name lettered as the title's logo.
Picture logo(const std::string& fontPath);

} // namespace TitleGen
