#pragma once

// The parts of titlegen: the pictures (TitleArt.cpp) and the atlas and file
// writers (TitleGen.cpp); the logos are lettered by tools/common.

#include "Atlas.h"
#include "Lettering.h"
#include "ShapePaint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TitleGen
{

using Picture = KestovarTools::Picture;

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

using KestovarTools::letteredLogo;
using KestovarTools::Lettering;

// The game's name lettered as the title's logo.
Picture logo(const std::string& fontPath);

} // namespace TitleGen
