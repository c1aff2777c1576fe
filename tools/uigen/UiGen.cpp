// Makes the interface textures of the main game's dialogues, alert and
// notifications: panels, buttons, pictures, badges and the busy indicator,
// drawn from plain shapes (rounded boxes, discs, rings, stars) with 4 x 4
// supersampling. The same files come out on every run.
//
//   uigen --out content/Textures
//
// Every file is listed in kImages below with what it shows.

#include "ShapePaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;

struct Image
{
    const char* name;
    int width;
    int height;
    std::function<std::vector<Layer>()> layers;
};

const std::vector<Image> kImages = {
    // Dialogue panels, dark under the dialogue's light texts: the standard one
    // and the two storyline themes.
    {"dialogue_panel.png", 256, 256, [] { return panel(256, 256, 30, 7, rgb(236, 196, 110), rgb(70, 48, 40)); }},
    {"dialogue_panel_vexley.png", 256, 256, [] { return panel(256, 256, 30, 7, rgb(140, 200, 255), rgb(26, 54, 90)); }},
    {"dialogue_panel_mystery.png", 256, 256,
     [] { return panel(256, 256, 30, 7, rgb(200, 160, 255), rgb(50, 26, 76)); }},
    // Half-transparent black: the dimmed screen behind a dialogue.
    {"transparent_black.png", 16, 16,
     [] {
         return std::vector<Layer>{{roundedBox(0, 0, 16, 16, 0), rgb(0, 0, 0, 140)}};
     }},
    // Buttons: normal and pressed; the sharing and further buttons.
    {"button.png", 128, 64, [] { return panel(128, 64, 22, 4, rgb(40, 90, 30), rgb(96, 176, 64)); }},
    {"button_down.png", 128, 64, [] { return panel(128, 64, 22, 4, rgb(30, 70, 24), rgb(64, 132, 44)); }},
    {"button_share.png", 64, 64,
     [] {
         auto l = panel(64, 64, 16, 3, rgb(20, 70, 130), rgb(60, 140, 220));
         l.push_back({triangle(18, 20, 48, 32, 18, 44), rgb(255, 255, 255)});
         return l;
     }},
    {"button_more.png", 64, 64,
     [] {
         auto l = panel(64, 64, 16, 3, rgb(140, 80, 20), rgb(240, 150, 50));
         for (float x : {18.0f, 32.0f, 46.0f})
         {
             l.push_back({disc(x, 32, 5), rgb(255, 255, 255)});
         }
         return l;
     }},
    // Pictures the dialogue's keywords stand for, and their badges.
    {"picture_duckling.png", 128, 128,
     [] {
         return std::vector<Layer>{{disc(64, 70, 46), rgb(250, 214, 60)},
                                   {disc(64, 40, 28), rgb(250, 214, 60)},
                                   {triangle(88, 36, 112, 44, 88, 52), rgb(240, 120, 30)},
                                   {disc(72, 34, 5), rgb(30, 30, 30)}};
     }},
    {"picture_mystery.png", 128, 128,
     [] {
         return std::vector<Layer>{{disc(64, 64, 58), rgb(110, 60, 170)},
                                   {arc(64, 52, 16, 26, 4.7f, 6.283f), rgb(255, 255, 255)},
                                   {arc(64, 52, 16, 26, 0.0f, 2.4f), rgb(255, 255, 255)},
                                   {bar(64, 76, 64, 86, 10), rgb(255, 255, 255)},
                                   {disc(64, 102, 6), rgb(255, 255, 255)}};
     }},
    {"picture_mega.png", 128, 128,
     [] {
         return std::vector<Layer>{{disc(64, 64, 58), rgb(230, 170, 40)}, {star(64, 66, 44, 18), rgb(255, 250, 220)}};
     }},
    {"badge_duckling.png", 64, 64,
     [] {
         return std::vector<Layer>{{star(32, 33, 30, 13), rgb(250, 214, 60)}, {disc(32, 33, 8), rgb(240, 120, 30)}};
     }},
    {"badge_mystery.png", 64, 64,
     [] {
         return std::vector<Layer>{{star(32, 33, 30, 13), rgb(150, 90, 210)}, {disc(32, 33, 8), rgb(255, 255, 255)}};
     }},
    {"badge_mega.png", 64, 64,
     [] {
         return std::vector<Layer>{{star(32, 33, 30, 13), rgb(230, 170, 40)}, {disc(32, 33, 8), rgb(255, 250, 220)}};
     }},
    // The full-screen alert: its paper and its close button.
    {"alert_panel.png", 256, 256, [] { return panel(256, 256, 20, 8, rgb(120, 84, 50), rgb(246, 236, 212)); }},
    {"alert_close.png", 64, 64,
     [] {
         return std::vector<Layer>{{disc(32, 32, 30), rgb(120, 24, 24)},
                                   {disc(32, 32, 26), rgb(210, 50, 50)},
                                   {bar(21, 21, 43, 43, 7), rgb(255, 255, 255)},
                                   {bar(43, 21, 21, 43, 7), rgb(255, 255, 255)}};
     }},
    // Notifications: the toast's panel, and the download offer's bar.
    {"notification_panel.png", 256, 64,
     [] { return panel(256, 64, 18, 3, rgb(200, 200, 220, 230), rgb(40, 40, 60, 220)); }},
    {"progress_back.png", 128, 32, [] { return panel(128, 32, 14, 3, rgb(20, 20, 30), rgb(70, 70, 90)); }},
    {"progress_fill.png", 128, 32, [] { return panel(128, 32, 14, 3, rgb(30, 100, 30), rgb(110, 210, 80)); }},
    // The busy indicator: an open ring that the overlay turns.
    {"BUSY_INDICATOR.png", 64, 64,
     [] {
         return std::vector<Layer>{{arc(32, 32, 20, 30, 0.0f, 5.2f), rgb(255, 255, 255, 230)},
                                   {disc(32, 6, 5), rgb(255, 255, 255, 230)}};
     }},
};

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--out")
        {
            out = argv[i + 1];
        }
    }
    if (out.empty())
    {
        std::fprintf(stderr, "usage: uigen --out <folder>\n");
        return 2;
    }
    for (const Image& image : kImages)
    {
        const std::string path = out + "/" + image.name;
        if (!paint(path, image.width, image.height, image.layers()))
        {
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
