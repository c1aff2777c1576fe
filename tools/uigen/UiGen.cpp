// Makes the interface textures of the main game's dialogues, alert,
// notifications, menus and play-screen HUD: panels, buttons, pictures,
// badges, goal icons, the busy indicator, switches, backdrops, decorations
// and the scenery past a level's edges, drawn from plain shapes (rounded boxes, discs, rings, stars) with 4 x 4
// supersampling. The same files come out on every run.
//
//   uigen --out content/Textures [--fonts content/Fonts]
//         [--zorrit-out content/Zorrit/Textures]
//
// Every file is listed in InterfaceImages.cpp with what it shows; the result
// popup's particles are in PopupParticles.cpp, and the icons the fonts show
// inside texts (written to the fonts' folder) in FontIcons.cpp. Both folders
// get the placeholder picture shown for a missing one. With --zorrit-out it
// also paints the sibling game's notification overlay pictures (kZorritImages)
// and its folder's placeholder.

#include "ShapePaint.h"
#include "UiImages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace KestovarTools;

using UiGen::Image;

// The sibling game's overlay: its busy indicator, and the voice-over
// download line's bar, empty and full (the bar shows the full one up to the
// progress over the empty one).
// The promotions' close button: a dark disc in a white ring with a white
// cross (shown at 44 or 94 points).
const Image kCloseButton = {"close_button.png", 96, 96, [] {
                                const Rgba white = rgb(255, 255, 255);
                                return std::vector<Layer>{{disc(48, 48, 46), white},
                                                          {disc(48, 48, 41), rgb(28, 30, 36)},
                                                          {bar(33, 33, 63, 63, 7), white},
                                                          {bar(63, 33, 33, 63, 7), white}};
                            }};

// The more-games page shown while the store cannot be reached: offline, with
// no store service set, or when the store's page does not come.
const char* const kOfflinePage = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>More games</title>
<style>
html, body { margin: 0; height: 100%; background: #1c1e24; color: #f2f2f2; font-family: sans-serif; }
body { display: flex; align-items: center; justify-content: center; text-align: center; }
h1 { font-size: 1.6em; margin: 0 0 0.5em 0; }
p { font-size: 1.1em; margin: 0 1em; color: #c8c8d0; }
</style>
</head>
<body>
<div>
<h1>Sorry!</h1>
<p>More games cannot be shown now.</p>
</div>
</body>
</html>
)";

const std::vector<Image> kZorritImages = {
    {"BUSY_INDICATOR.png", 64, 64,
     [] {
         return std::vector<Layer>{{arc(32, 32, 20, 30, 0.0f, 5.2f), rgb(150, 230, 255, 235)},
                                   {disc(32, 6, 5), rgb(150, 230, 255, 235)}};
     }},
    {"vo_download_bar.png", 128, 16,
     [] {
         return std::vector<Layer>{{roundedBox(0, 0, 128, 16, 8), rgb(10, 30, 50, 200)},
                                   {roundedBox(2, 2, 126, 14, 6), rgb(40, 70, 100, 220)}};
     }},
    {"vo_download_bar_full.png", 128, 16,
     [] {
         return std::vector<Layer>{{roundedBox(0, 0, 128, 16, 8), rgb(10, 30, 50, 200)},
                                   {roundedBox(2, 2, 126, 14, 6), rgb(90, 200, 250)},
                                   {roundedBox(6, 4, 122, 7, 2), rgb(200, 240, 255, 180)}};
     }},
};

// Paints the images into the folder, naming each file it writes.
bool paintAll(const std::string& folder, const std::vector<Image>& images)
{
    for (const Image& image : images)
    {
        const std::string path = folder + "/" + image.name;
        if (!paint(path, image.width, image.height, image.layers(), image.scale))
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string fonts;
    std::string zorritOut;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--out")
        {
            out = argv[i + 1];
        }
        else if (std::string(argv[i]) == "--fonts")
        {
            fonts = argv[i + 1];
        }
        else if (std::string(argv[i]) == "--zorrit-out")
        {
            zorritOut = argv[i + 1];
        }
    }
    if (out.empty())
    {
        std::fprintf(stderr, "usage: uigen --out <folder> [--fonts <folder>] [--zorrit-out <folder>]\n");
        return 2;
    }
    std::vector<Image> textures = UiGen::interfaceImages();
    const std::vector<Image> particles = UiGen::popupParticleImages();
    textures.insert(textures.end(), particles.begin(), particles.end());
    const std::vector<Image> cutscenes = UiGen::cutscenePictureImages();
    textures.insert(textures.end(), cutscenes.begin(), cutscenes.end());
    const std::vector<Image> galleries = UiGen::galleryPictureImages();
    textures.insert(textures.end(), galleries.begin(), galleries.end());
    const std::vector<Image> editor = UiGen::editorImages();
    textures.insert(textures.end(), editor.begin(), editor.end());
    textures.push_back(UiGen::placeholderImage());
    textures.push_back(kCloseButton);
    if (!paintAll(out, textures))
    {
        return 1;
    }
    const std::string offline = out + "/offline.html";
    std::FILE* page = std::fopen(offline.c_str(), "wb");
    const bool written = page && std::fputs(kOfflinePage, page) >= 0;
    if (page && std::fclose(page) != 0)
    {
        page = nullptr;
    }
    if (!written || !page)
    {
        std::fprintf(stderr, "cannot write %s\n", offline.c_str());
        return 1;
    }
    std::printf("%s\n", offline.c_str());
    if (!fonts.empty())
    {
        std::vector<Image> icons = UiGen::fontIconImages();
        icons.push_back(UiGen::placeholderImage());
        if (!paintAll(fonts, icons))
        {
            return 1;
        }
    }
    if (!zorritOut.empty())
    {
        // The sibling's textures are a folder of their own: it has its own
        // placeholder for a missing one.
        std::vector<Image> zorrit = kZorritImages;
        zorrit.push_back(UiGen::placeholderImage());
        if (!paintAll(zorritOut, zorrit))
        {
            return 1;
        }
    }
    return 0;
}
