// The level editor's pictures: the goal room's target, the link line, the
// snap switch, the variant filter and the variant type buttons, the
// palette's cave previews, and the clear picture the editor's file list puts
// behind its captions.

#include "UiImages.h"

namespace UiGen
{

using namespace KestovarTools;

namespace
{

// A square editor button: a rounded panel with the picture on it.
std::vector<Layer> editorButton(Rgba fill, std::vector<Layer> picture)
{
    std::vector<Layer> l = panel(64, 64, 12, 4, rgb(30, 30, 40), fill);
    l.insert(l.end(), picture.begin(), picture.end());
    return l;
}

// A goal item's outline: a disc with a ring.
std::vector<Layer> duck(float cx, float cy, Rgba colour)
{
    return {{disc(cx, cy, 11), rgb(30, 30, 40)}, {disc(cx, cy, 9), colour}};
}

const Rgba kNormal = rgb(250, 220, 30);
const Rgba kPlatinum = rgb(220, 60, 220);

} // namespace

std::vector<Image> editorImages()
{
    return {
        // The target over the goal room: rings and a cross, white to take the
        // colour it is drawn with.
        {"editor_target.png", 64, 64,
         [] {
             return std::vector<Layer>{{arc(32, 32, 24, 30, 0, 2 * PI), rgb(255, 255, 255)},
                                       {arc(32, 32, 10, 15, 0, 2 * PI), rgb(255, 255, 255)},
                                       {bar(32, 2, 32, 62, 3), rgb(255, 255, 255)},
                                       {bar(2, 32, 62, 32, 3), rgb(255, 255, 255)}};
         }},
        // A link: a white bar, tinted by the link's colour.
        {"editor_line.png", 16, 8,
         [] {
             return std::vector<Layer>{{roundedBox(0, 1, 16, 7, 0), rgb(255, 255, 255)}};
         }},
        {"editor_snap_on.png", 64, 64,
         [] {
             std::vector<Layer> grid;
             for (int i = 0; i < 3; ++i)
             {
                 grid.push_back({bar(16.0f + 16.0f * i, 12, 16.0f + 16.0f * i, 52, 3), rgb(255, 255, 255)});
                 grid.push_back({bar(12, 16.0f + 16.0f * i, 52, 16.0f + 16.0f * i, 3), rgb(255, 255, 255)});
             }
             return editorButton(rgb(60, 160, 80), grid);
         },
         1.25f},
        {"editor_snap_off.png", 64, 64,
         [] {
             std::vector<Layer> grid;
             for (int i = 0; i < 3; ++i)
             {
                 grid.push_back({bar(16.0f + 16.0f * i, 12, 16.0f + 16.0f * i, 52, 3), rgb(170, 170, 170)});
             }
             grid.push_back({bar(14, 50, 50, 14, 5), rgb(200, 40, 40)});
             return editorButton(rgb(110, 110, 120), grid);
         },
         1.25f},
        {"editor_ducksboth.png", 64, 64,
         [] {
             std::vector<Layer> l = duck(22, 32, kNormal);
             const std::vector<Layer> second = duck(42, 32, kPlatinum);
             l.insert(l.end(), second.begin(), second.end());
             return editorButton(rgb(60, 110, 170), l);
         },
         1.25f},
        {"editor_ducksnormal.png", 64, 64, [] { return editorButton(rgb(60, 110, 170), duck(32, 32, kNormal)); },
         1.25f},
        {"editor_ducksplatinum.png", 64, 64, [] { return editorButton(rgb(60, 110, 170), duck(32, 32, kPlatinum)); },
         1.25f},
        {"editor_ptypeboth.png", 64, 64,
         [] {
             return editorButton(rgb(150, 100, 40), {{roundedBox(14, 14, 32, 50, 3), kNormal},
                                                     {roundedBox(32, 14, 50, 50, 3), kPlatinum}});
         },
         1.25f},
        {"editor_ptypenormal.png", 64, 64,
         [] {
             return editorButton(rgb(150, 100, 40), {{roundedBox(14, 14, 50, 50, 3), kNormal}});
         },
         1.25f},
        {"editor_ptypeplatinum.png", 64, 64,
         [] {
             return editorButton(rgb(150, 100, 40), {{roundedBox(14, 14, 50, 50, 3), kPlatinum}});
         },
         1.25f},
        // The object editor's rotation lock: two fingers scale while it is on.
        {"editor_rotationlock_on.png", 64, 64,
         [] {
             return editorButton(rgb(60, 160, 80), {{arc(32, 32, 12, 18, 0, 2 * PI), rgb(255, 255, 255)},
                                                    {roundedBox(22, 30, 42, 50, 3), rgb(255, 255, 255)}});
         },
         1.25f},
        {"editor_rotationlock_off.png", 64, 64,
         [] {
             return editorButton(rgb(110, 110, 120), {{arc(32, 32, 12, 18, 0, 2 * PI), rgb(170, 170, 170)},
                                                      {bar(14, 50, 50, 14, 5), rgb(200, 40, 40)}});
         },
         1.25f},
        // The palette's previews of the cave and dirt pieces, white to take
        // the colour they are drawn with: a square, three slants and the
        // particle spring.
        {"editor_cave_square.png", 64, 64,
         [] {
             return std::vector<Layer>{{roundedBox(2, 2, 62, 62, 3), rgb(255, 255, 255)}};
         }},
        {"editor_cave_slant_low.png", 64, 64,
         [] {
             return std::vector<Layer>{{triangle(2, 62, 62, 62, 62, 32), rgb(255, 255, 255)}};
         }},
        {"editor_cave_slant_mid.png", 64, 64,
         [] {
             return std::vector<Layer>{{triangle(2, 62, 62, 62, 62, 2), rgb(255, 255, 255)}};
         }},
        {"editor_cave_slant_high.png", 64, 64,
         [] {
             return std::vector<Layer>{{triangle(2, 62, 62, 62, 62, 2), rgb(255, 255, 255)},
                                       {triangle(2, 62, 62, 2, 2, 32), rgb(255, 255, 255)}};
         }},
        {"editor_cave_particle_spawner.png", 64, 64,
         [] {
             return std::vector<Layer>{{disc(32, 40, 14), rgb(255, 255, 255)},
                                       {disc(22, 16, 6), rgb(255, 255, 255)},
                                       {disc(42, 12, 5), rgb(255, 255, 255)}};
         }},
        // Nothing at all: a caption's button without a face.
        {"clear.png", 8, 8, [] { return std::vector<Layer>{}; }},
    };
}

} // namespace UiGen
