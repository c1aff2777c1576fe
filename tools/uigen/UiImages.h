#pragma once

// The pictures uigen paints: a file name, the size of the box its shapes are
// laid out in, the shapes that make it (see ShapePaint.h) and how many
// times larger than that box it is painted (for pictures the screens draw
// larger).

#include "ShapePaint.h"

#include <functional>
#include <string>
#include <vector>

namespace UiGen
{

struct Image
{
    std::string name;
    int width;
    int height;
    std::function<std::vector<KestovarTools::Layer>()> layers;
    float scale = 1.0f;
};

// The interface pictures of the dialogues, alert, notifications, menus and
// play-screen HUD.
std::vector<Image> interfaceImages();

// The result popup's particles: steam puffs, dust clouds, pebbles and the
// mystery stage's glow, sparkle and puff.
std::vector<Image> popupParticleImages();

// The icons the fonts show inline in texts (ducks, collectibles, food,
// currencies, social marks, menu symbols), in the two text sizes, and the
// placeholder shown for a missing picture.
std::vector<Image> fontIconImages();

// The cut-scenes' pictures: the intro comic's six and the intro show's scenery.
std::vector<Image> cutscenePictureImages();

// The collection galleries' pictures: achievements, challenges, food
// items with their outlines, and the galleries' room.
std::vector<Image> galleryPictureImages();

// The level editor's pictures and the clear caption background.
std::vector<Image> editorImages();

// The placeholder a folder shows for a picture it lacks: a loud checker.
Image placeholderImage();

} // namespace UiGen
