#pragma once

// The animated decorations of both games' pause overlays. Each placeholder
// label's picture names its sprite: the picture's file name without folders
// and without everything from its first dot, a leading lower-case "s" made
// upper-case ("/Textures/starfish.png" names "/Sprites/Starfish.sprite", whose
// animation "Starfish Idle" loops).

#include <string>

namespace Kestovar
{
class Sprite;
class Widget_Label;
} // namespace Kestovar

namespace GameKit
{

// The sprite name a decoration picture gives.
std::string decorationName(const std::string& textureFile);

// The sprite "snowflake<index + 1>" in the placeholder's place, as wide as
// the placeholder and on its layer, playing its idle loop; the placeholder is
// hidden. Null (the placeholder stays) without a picture or when the sprite
// has no frames. Owned by the caller.
Kestovar::Sprite* makeDecoration(Kestovar::Widget_Label* placeholder, int index);

} // namespace GameKit
