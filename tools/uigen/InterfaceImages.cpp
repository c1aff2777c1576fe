// The interface pictures of the main game's dialogues, alert,
// notifications, menus and play-screen HUD, each with what it shows.

#include "UiImages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace UiGen
{

namespace
{

using namespace KestovarTools;

// A round switch of the menus: a disc in the palette's colours with a
// picture, struck through while off.
struct SwitchPalette
{
    Rgba edge;
    Rgba fill;
    Rgba offFill;
};

const SwitchPalette kStandardSwitch{rgb(20, 70, 130), rgb(60, 140, 220), rgb(120, 120, 130)};
const SwitchPalette kThemedSwitch{rgb(110, 60, 20), rgb(220, 140, 50), rgb(130, 110, 100)};

std::vector<Layer> switchButton(const SwitchPalette& palette, bool on, std::vector<Layer> picture)
{
    std::vector<Layer> l{{disc(32, 32, 30), palette.edge}, {disc(32, 32, 26), on ? palette.fill : palette.offFill}};
    l.insert(l.end(), picture.begin(), picture.end());
    if (!on)
    {
        l.push_back({bar(16, 48, 48, 16, 7), rgb(200, 40, 40)});
    }
    return l;
}

// A quaver.
std::vector<Layer> note()
{
    const Rgba white = rgb(255, 255, 255);
    return {{disc(26, 42, 7), white}, {bar(32, 42, 32, 16, 4), white}, {bar(32, 17, 42, 24, 4), white}};
}

// A loudspeaker with two sound waves.
std::vector<Layer> speaker()
{
    const Rgba white = rgb(255, 255, 255);
    return {{roundedBox(15, 26, 23, 38, 1), white},
            {triangle(21, 32, 33, 18, 33, 46), white},
            {arc(33, 32, 7, 10, 0.6f, 2.5f), white},
            {arc(33, 32, 13, 16, 0.6f, 2.5f), white}};
}

// A bubble of the pause decorations, frame f of four (it wobbles).
std::vector<Layer> bubble(float cx, float cy, int f)
{
    const float r = 26.0f + (f % 2 == 0 ? 0.0f : 2.0f) - (f == 2 ? 2.0f : 0.0f);
    return {{disc(cx, cy, r), rgb(200, 235, 255, 150)},
            {disc(cx, cy, r - 3), rgb(120, 190, 240, 70)},
            {disc(cx - r / 3, cy - r / 3, r / 5), rgb(255, 255, 255, 220)}};
}

// A starfish of the pause decorations, frame f of four (it breathes).
std::vector<Layer> starfish(float cx, float cy, int f)
{
    const float r = 28.0f - (f == 1 || f == 3 ? 2.0f : 0.0f) - (f == 2 ? 3.0f : 0.0f);
    return {{star(cx, cy, r, r * 0.45f), rgb(230, 110, 70)},
            {star(cx, cy, r * 0.6f, r * 0.27f), rgb(250, 170, 110)},
            {disc(cx, cy, r * 0.12f), rgb(255, 220, 180)}};
}

// A round HUD button.
const SwitchPalette kHudButton{rgb(20, 40, 70, 230), rgb(60, 120, 190, 230), rgb(0, 0, 0)};

std::vector<Layer> roundButton(const SwitchPalette& palette)
{
    return {{disc(32, 32, 30), palette.edge}, {disc(32, 32, 26), palette.fill}};
}

// A steam cloud of three puffs.
std::vector<Layer> cloud()
{
    const Rgba white = rgb(235, 240, 250);
    return {{disc(22, 36, 11), white},
            {disc(34, 28, 13), white},
            {disc(44, 38, 10), white},
            {roundedBox(20, 36, 46, 48, 6), white}};
}

// A duck's profile in a body colour.
std::vector<Layer> duck(Rgba body)
{
    return {{disc(28, 40, 15), body},
            {disc(40, 24, 10), body},
            {triangle(48, 22, 58, 26, 48, 29), rgb(240, 120, 30)},
            {disc(42, 22, 2.5f), rgb(20, 20, 20)}};
}

// A cloth curtain: vertical stripes of two colours with a darker hem, the
// pattern the popup's cloth repeats across its width.
std::vector<Layer> curtain(Rgba light, Rgba dark)
{
    std::vector<Layer> l{{roundedBox(0, 0, 64, 128, 0), light}};
    l.push_back({roundedBox(32, 0, 64, 128, 0), dark});
    l.push_back({roundedBox(0, 116, 64, 128, 0), Rgba{dark.r / 2.0f, dark.g / 2.0f, dark.b / 2.0f, 1.0f}});
    return l;
}

// A soft round light: rings of falling brightness (a spotlight, a glow).
std::vector<Layer> softLight(int size, Rgba colour, int rings)
{
    std::vector<Layer> l;
    const float c = size / 2.0f;
    for (int i = 0; i < rings; ++i)
    {
        const float r = c * (1.0f - static_cast<float>(i) / static_cast<float>(rings));
        const float a = colour.a * static_cast<float>(i + 1) / static_cast<float>(rings);
        l.push_back({disc(c, c, r), Rgba{colour.r * a, colour.g * a, colour.b * a, a}});
    }
    return l;
}

// A goal icon: the picture whole when filled, a dim shadow of it otherwise.
std::vector<Layer> goalIcon(std::vector<Layer> picture, bool filled)
{
    std::vector<Layer> l{{disc(32, 32, 30), rgb(0, 0, 0, filled ? 110 : 80)}};
    for (Layer& layer : picture)
    {
        if (!filled)
        {
            layer.colour = rgb(40, 50, 60, 200);
        }
        l.push_back(layer);
    }
    return l;
}

std::vector<Layer> skull(Rgba bone)
{
    const Rgba dark = rgb(30, 30, 30);
    return {{disc(32, 28, 20), bone},
            {roundedBox(22, 36, 42, 54, 4), bone},
            {disc(24, 28, 5), dark},
            {disc(40, 28, 5), dark},
            {triangle(32, 34, 29, 40, 35, 40), dark},
            {bar(27, 46, 27, 54, 2), dark},
            {bar(32, 46, 32, 54, 2), dark},
            {bar(37, 46, 37, 54, 2), dark}};
}

// A water drop: a disc with a point on top.
std::vector<Layer> drop(float cx, float cy, float r, Rgba fill, Rgba shine)
{
    return {{disc(cx, cy, r), fill},
            {triangle(cx - r * 0.87f, cy - r * 0.5f, cx + r * 0.87f, cy - r * 0.5f, cx, cy - r * 2.1f), fill},
            {disc(cx - r * 0.35f, cy - r * 0.3f, r * 0.22f), shine}};
}

// A quaver (flag on the right) or two beamed quavers, white, in a box of
// `size` pixels.
std::vector<Layer> quaver(float size, bool beamed)
{
    const float u = size / 64.0f;
    const Rgba white = rgb(255, 255, 255);
    if (!beamed)
    {
        return {{disc(24 * u, 46 * u, 9 * u), white},
                {bar(32 * u, 46 * u, 32 * u, 12 * u, 5 * u), white},
                {bar(32 * u, 13 * u, 46 * u, 24 * u, 5 * u), white}};
    }
    return {{disc(16 * u, 48 * u, 8 * u), white},
            {disc(44 * u, 44 * u, 8 * u), white},
            {bar(23 * u, 48 * u, 23 * u, 14 * u, 4 * u), white},
            {bar(51 * u, 44 * u, 51 * u, 10 * u, 4 * u), white},
            {bar(23 * u, 15 * u, 51 * u, 11 * u, 7 * u), white}};
}

// A phone seen from the front, turned by `angle` radians about its middle:
// the tilt prompt's frames.
std::vector<Layer> phone(float cx, float cy, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const auto quad = [&](float hw, float hh, Rgba colour) {
        const auto at = [&](float x, float y) {
            return std::pair<float, float>{cx + x * c - y * s, cy + x * s + y * c};
        };
        const auto a = at(-hw, -hh);
        const auto b = at(hw, -hh);
        const auto d = at(hw, hh);
        const auto e = at(-hw, hh);
        return std::vector<Layer>{{triangle(a.first, a.second, b.first, b.second, d.first, d.second), colour},
                                  {triangle(a.first, a.second, d.first, d.second, e.first, e.second), colour}};
    };
    std::vector<Layer> l = quad(15, 27, rgb(40, 44, 56));
    const std::vector<Layer> screen = quad(12, 20, rgb(120, 200, 250));
    l.insert(l.end(), screen.begin(), screen.end());
    l.push_back({disc(cx - 24 * s, cy + 24 * c, 2.5f), rgb(200, 200, 210)});
    return l;
}

// A round button of the main menu with a picture.
// A caption button of w x h: a rounded box in its edge colour, filled, with
// a soft shine along its top; the corners' radius and the edge follow the
// height, so every shape looks alike.
const Rgba kButtonEdge = rgb(40, 90, 30);
const Rgba kButtonFill = rgb(96, 176, 64);
const Rgba kButtonDownEdge = rgb(30, 70, 24);
const Rgba kButtonDownFill = rgb(64, 132, 44);

std::vector<Layer> captionButton(int w, int h, Rgba edge, Rgba fill)
{
    const float fh = static_cast<float>(h);
    const float border = std::max(2.0f, 0.07f * fh);
    std::vector<Layer> l = panel(w, h, 0.34f * fh, border, edge, fill);
    l.push_back({roundedBox(0.25f * fh, 1.6f * border, static_cast<float>(w) - 0.25f * fh, 0.36f * fh, 0.1f * fh),
                 rgb(255, 255, 255, 40)});
    return l;
}

// A token of the reset page: a disc in its edge colour, filled, with a
// lighter ring inside its rim.
std::vector<Layer> resetButton(Rgba edge, Rgba fill)
{
    return {{disc(32, 32, 31), edge},
            {disc(32, 32, 27), fill},
            {arc(32, 32, 21, 23, 0.0f, 2.0f * PI), rgb(255, 255, 255, 90)},
            {ellipse(32, 16, 14, 6), rgb(255, 255, 255, 60)}};
}

std::vector<Layer> roundButton(Rgba edge, Rgba fill, std::vector<Layer> picture)
{
    std::vector<Layer> l{{disc(64, 64, 62), edge}, {disc(64, 64, 54), fill}};
    l.insert(l.end(), picture.begin(), picture.end());
    return l;
}

} // namespace

std::vector<Image> interfaceImages()
{
    return {
        // The main menu: its backdrop (sky over the sea), the play button, the
        // music note with its staff, the water drop, the button back to the
        // title, the notes and drop it sends flying, the maker's emblem and the
        // progress bar shown while it boots (its curtain comes from worldgen).
        {"main_menu_backdrop.png", 256, 384,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, 256, 384, 0), rgb(150, 210, 245)}};
             for (int i = 0; i < 6; ++i)
             {
                 l.push_back({roundedBox(0, 230.0f + 26.0f * i, 256, 384, 0), rgb(40, 120 - 8 * i, 190 - 12 * i)});
             }
             for (int i = 0; i < 5; ++i)
             {
                 l.push_back({disc(20.0f + 56.0f * i, 232, 18), rgb(90, 170, 225)});
             }
             l.push_back({roundedBox(0, 352, 256, 384, 0), rgb(220, 196, 140)});
             return l;
         }},
        {"main_menu_play.png", 256, 128,
         [] {
             std::vector<Layer> l = panel(256, 128, 48, 8, rgb(30, 90, 24), rgb(90, 190, 60));
             l.push_back({triangle(104, 34, 104, 94, 160, 64), rgb(255, 255, 255)});
             return l;
         }},
        {"main_menu_note.png", 128, 128,
         [] {
             std::vector<Layer> l{{disc(64, 64, 60), rgb(250, 180, 40)}, {disc(64, 64, 52), rgb(255, 210, 90)}};
             for (const Layer& layer : quaver(128, false))
             {
                 l.push_back({moved(layer.shape, 4, 0), rgb(120, 60, 10)});
             }
             return l;
         }},
        {"main_menu_staff.png", 64, 128,
         [] {
             std::vector<Layer> l{{roundedBox(4, 4, 60, 124, 10), rgb(255, 250, 235)}};
             for (int i = 0; i < 5; ++i)
             {
                 l.push_back({roundedBox(10, 28.0f + 16.0f * i, 54, 30.0f + 16.0f * i, 0), rgb(60, 60, 70)});
             }
             return l;
         }},
        {"main_menu_water.png", 128, 128,
         [] {
             return roundButton(rgb(20, 70, 130), rgb(200, 230, 250),
                                drop(64, 78, 26, rgb(40, 140, 230), rgb(230, 245, 255)));
         }},
        {"main_menu_back.png", 128, 128,
         [] {
             return roundButton(rgb(20, 70, 130), rgb(60, 140, 220),
                                {{triangle(34, 64, 66, 36, 66, 92), rgb(255, 255, 255)},
                                 {roundedBox(62, 54, 96, 74, 4), rgb(255, 255, 255)}});
         }},
        {"Music_Note-sized.png", 64, 64, [] { return quaver(64, false); }},
        {"Music_Note_2-sized.png", 64, 64, [] { return quaver(64, true); }},
        {"tear_0.png", 32, 32, [] { return drop(16, 20, 9, rgb(80, 170, 240), rgb(230, 245, 255)); }},
        {"norvane_mobile.png", 256, 136,
         [] {
             std::vector<Layer> l{{disc(128, 68, 62), rgb(30, 40, 80)}, {disc(128, 68, 54), rgb(70, 90, 170)}};
             l.push_back({star(128, 68, 44, 18), rgb(250, 220, 90)});
             l.push_back({arc(128, 68, 58, 64, 0.0f, 2.0f * PI), rgb(250, 220, 90)});
             return l;
         }},
        {"ui_progress_bar_bg.png", 256, 89, [] { return panel(256, 89, 40, 6, rgb(20, 20, 30), rgb(70, 70, 90)); }},
        {"ui_progress_bar_fg.png", 256, 89, [] { return panel(256, 89, 40, 6, rgb(30, 100, 30), rgb(110, 210, 80)); }},
        // Dialogue panels, dark under the dialogue's light texts: the standard one
        // and the two storyline themes.
        {"dialogue_panel.png", 256, 256, [] { return panel(256, 256, 30, 7, rgb(236, 196, 110), rgb(70, 48, 40)); }},
        {"dialogue_panel_vexley.png", 256, 256,
         [] { return panel(256, 256, 30, 7, rgb(140, 200, 255), rgb(26, 54, 90)); }},
        {"dialogue_panel_mystery.png", 256, 256,
         [] { return panel(256, 256, 30, 7, rgb(200, 160, 255), rgb(50, 26, 76)); }},
        // Half-transparent black: the dimmed screen behind a dialogue.
        {"transparent_black.png", 16, 16,
         [] {
             return std::vector<Layer>{{roundedBox(0, 0, 16, 16, 0), rgb(0, 0, 0, 140)}};
         }},
        // Caption buttons, normal and pressed, one pair for each shape the
        // screens give them, painted at the largest size a phone-hd screen
        // shows them: the long ones of the profile and credits pages (7:1),
        // the wide ones of the settings page and the pause overlay (5.5:1),
        // the Back buttons and others of their shape (3:1) and the small ones
        // (2:1).
        {"button.png", 280, 40, [] { return captionButton(280, 40, kButtonEdge, kButtonFill); }, 2.0f},
        {"button_down.png", 280, 40, [] { return captionButton(280, 40, kButtonDownEdge, kButtonDownFill); }, 2.0f},
        {"button_wide.png", 220, 40, [] { return captionButton(220, 40, kButtonEdge, kButtonFill); }, 2.0f},
        {"button_wide_down.png", 220, 40, [] { return captionButton(220, 40, kButtonDownEdge, kButtonDownFill); },
         2.0f},
        {"button_medium.png", 132, 44, [] { return captionButton(132, 44, kButtonEdge, kButtonFill); }, 2.0f},
        {"button_medium_down.png", 132, 44, [] { return captionButton(132, 44, kButtonDownEdge, kButtonDownFill); },
         2.0f},
        {"button_small.png", 128, 64, [] { return captionButton(128, 64, kButtonEdge, kButtonFill); }, 2.0f},
        {"button_small_down.png", 128, 64, [] { return captionButton(128, 64, kButtonDownEdge, kButtonDownFill); },
         2.0f},
        // The sharing and further buttons.
        {"button_share.png", 64, 64,
         [] {
             auto l = panel(64, 64, 16, 3, rgb(20, 70, 130), rgb(60, 140, 220));
             l.push_back({triangle(18, 20, 48, 32, 18, 44), rgb(255, 255, 255)});
             return l;
         },
         1.5f},
        {"button_more.png", 64, 64,
         [] {
             auto l = panel(64, 64, 16, 3, rgb(140, 80, 20), rgb(240, 150, 50));
             for (float x : {18.0f, 32.0f, 46.0f})
             {
                 l.push_back({disc(x, 32, 5), rgb(255, 255, 255)});
             }
             return l;
         },
         1.5f},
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
             return std::vector<Layer>{{disc(64, 64, 58), rgb(230, 170, 40)},
                                       {star(64, 66, 44, 18), rgb(255, 250, 220)}};
         }},
        {"badge_duckling.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(250, 214, 60)}, {disc(32, 33, 8), rgb(240, 120, 30)}};
         },
         2.0f},
        {"badge_mystery.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(150, 90, 210)},
                                       {disc(32, 33, 8), rgb(255, 255, 255)}};
         },
         2.0f},
        {"badge_mega.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(230, 170, 40)},
                                       {disc(32, 33, 8), rgb(255, 250, 220)}};
         },
         2.0f},
        // The reset page's three buttons, tapped in a set order: round tokens
        // in three colours under their letters.
        {"reset_button_a.png", 64, 64, [] { return resetButton(rgb(170, 120, 20), rgb(250, 200, 60)); }, 2.0f},
        {"reset_button_b.png", 64, 64, [] { return resetButton(rgb(90, 50, 140), rgb(160, 110, 220)); }, 2.0f},
        {"reset_button_c.png", 64, 64, [] { return resetButton(rgb(170, 70, 30), rgb(240, 130, 60)); }, 2.0f},
        // The full-screen alert: its paper and its close button.
        {"alert_panel.png", 256, 256, [] { return panel(256, 256, 20, 8, rgb(120, 84, 50), rgb(246, 236, 212)); }},
        {"alert_close.png", 64, 64,
         [] {
             return std::vector<Layer>{{disc(32, 32, 30), rgb(120, 24, 24)},
                                       {disc(32, 32, 26), rgb(210, 50, 50)},
                                       {bar(21, 21, 43, 43, 7), rgb(255, 255, 255)},
                                       {bar(43, 21, 21, 43, 7), rgb(255, 255, 255)}};
         },
         2.0f},
        // Notifications: the toast's panel, and the download offer's bar.
        {"notification_panel.png", 256, 64,
         [] { return panel(256, 64, 18, 3, rgb(200, 200, 220, 230), rgb(40, 40, 60, 220)); }},
        {"progress_back.png", 128, 32, [] { return panel(128, 32, 14, 3, rgb(20, 20, 30), rgb(70, 70, 90)); }},
        {"progress_fill.png", 128, 32, [] { return panel(128, 32, 14, 3, rgb(30, 100, 30), rgb(110, 210, 80)); }},
        // The long caption button pressed, and switched off with its pressed
        // form (the profile page's switches).
        {"button_highlight.png", 280, 40, [] { return captionButton(280, 40, kButtonDownEdge, kButtonDownFill); },
         2.0f},
        {"button_disabled.png", 280, 40, [] { return captionButton(280, 40, rgb(70, 70, 76), rgb(150, 150, 158)); },
         2.0f},
        {"button_disabled_highlight.png", 280, 40,
         [] { return captionButton(280, 40, rgb(50, 50, 56), rgb(110, 110, 118)); }, 2.0f},
        // The music and sound switches, standard and themed.
        {"button_music_on.png", 64, 64, [] { return switchButton(kStandardSwitch, true, note()); }, 2.0f},
        {"button_music_off.png", 64, 64, [] { return switchButton(kStandardSwitch, false, note()); }, 2.0f},
        {"button_sfx_on.png", 64, 64, [] { return switchButton(kStandardSwitch, true, speaker()); }, 2.0f},
        {"button_sfxoff.png", 64, 64, [] { return switchButton(kStandardSwitch, false, speaker()); }, 2.0f},
        {"Boltwick_UI_button_music_on.png", 64, 64, [] { return switchButton(kThemedSwitch, true, note()); }},
        {"Boltwick_UI_button_music_off.png", 64, 64, [] { return switchButton(kThemedSwitch, false, note()); }},
        {"Boltwick_UI_button_sfx_on.png", 64, 64, [] { return switchButton(kThemedSwitch, true, speaker()); }},
        {"Boltwick_UI_button_sfx_off.png", 64, 64, [] { return switchButton(kThemedSwitch, false, speaker()); }},
        // The settings pages' and the credits' backdrop: a tile that repeats
        // seamlessly (dots on the edges are cut by the opposite edge too).
        {"settings_backdrop.png", 64, 64,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, 64, 64, 0), rgb(40, 120, 150)}};
             for (float x : {0.0f, 64.0f})
             {
                 for (float y : {0.0f, 64.0f})
                 {
                     l.push_back({disc(x, y, 9), rgb(60, 150, 180)});
                 }
             }
             l.push_back({disc(32, 32, 9), rgb(60, 150, 180)});
             l.push_back({disc(16, 48, 3), rgb(90, 175, 200)});
             l.push_back({disc(48, 16, 3), rgb(90, 175, 200)});
             return l;
         }},
        // Shading drawn multiplied over the backdrop, behind a page's controls.
        {"settings_shade.png", 128, 128, [] { return panel(128, 128, 24, 6, rgb(120, 130, 150), rgb(175, 185, 200)); }},
        // The credits' lighting, multiplied over the page: bright in the middle.
        {"credits_lighting.png", 128, 128,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, 128, 128, 0), rgb(120, 120, 130)}};
             for (int i = 0; i < 8; ++i)
             {
                 const int level = 140 + 16 * i;
                 l.push_back({disc(64, 64, 92.0f - 10.0f * i), rgb(level, level, std::min(255, level + 10))});
             }
             return l;
         }},
        // The sea floor along the bottom of the credits (its top 30 % shows).
        {"Endcap-01.jpg", 256, 128,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, 256, 128, 0), rgb(40, 60, 80)}};
             for (int i = 0; i < 9; ++i)
             {
                 l.push_back({disc(16.0f + 30.0f * i, 40.0f + 6.0f * (i % 3), 30), rgb(214, 190, 140)});
             }
             l.push_back({roundedBox(0, 44, 256, 128, 0), rgb(214, 190, 140)});
             for (int i = 0; i < 12; ++i)
             {
                 l.push_back({disc(10.0f + 21.0f * i, 24.0f + 5.0f * (i % 4), 3.0f + (i % 3)), rgb(150, 130, 100)});
             }
             return l;
         }},
        // The pause overlay's decorations: their placeholder pictures, and the
        // atlas of their animations (four bubble frames, four starfish frames).
        {"bubble.png", 64, 64, [] { return bubble(32, 32, 0); }},
        {"starfish.png", 64, 64, [] { return starfish(32, 32, 0); }},
        {"pause_decorations.png", 256, 128,
         [] {
             std::vector<Layer> l;
             for (int f = 0; f < 4; ++f)
             {
                 for (const Layer& layer : bubble(32.0f + 64.0f * f, 32, f))
                 {
                     l.push_back(layer);
                 }
                 for (const Layer& layer : starfish(32.0f + 64.0f * f, 96, f))
                 {
                     l.push_back(layer);
                 }
             }
             return l;
         }},
        // The play screen's HUD: round buttons, the camera slider, title and
        // promotion panels, the collectible indicator and the challenge button.
        {"hud_pause.png", 64, 64,
         [] {
             std::vector<Layer> l = roundButton(kHudButton);
             l.push_back({roundedBox(22, 18, 29, 46, 2), rgb(255, 255, 255)});
             l.push_back({roundedBox(35, 18, 42, 46, 2), rgb(255, 255, 255)});
             return l;
         },
         2.0f},
        {"hud_restart.png", 64, 64,
         [] {
             std::vector<Layer> l = roundButton(kHudButton);
             l.push_back({arc(32, 32, 10, 16, 0.9f, 6.0f), rgb(255, 255, 255)});
             l.push_back({triangle(30, 8, 42, 20, 28, 24), rgb(255, 255, 255)});
             return l;
         },
         2.0f},
        {"hud_slider_track.png", 256, 32,
         [] {
             return std::vector<Layer>{{roundedBox(0, 8, 256, 24, 8), rgb(20, 40, 60, 170)},
                                       {roundedBox(4, 12, 252, 20, 4), rgb(120, 170, 210, 170)}};
         }},
        {"hud_slider_handle.png", 64, 64,
         [] {
             return std::vector<Layer>{{disc(32, 32, 28), rgb(20, 60, 110)},
                                       {disc(32, 32, 23), rgb(90, 170, 240)},
                                       {triangle(32, 12, 42, 26, 22, 26), rgb(255, 255, 255)},
                                       {triangle(32, 52, 42, 38, 22, 38), rgb(255, 255, 255)}};
         }},
        {"hud_title_panel.png", 256, 64,
         [] { return panel(256, 64, 24, 5, rgb(60, 40, 30, 220), rgb(30, 20, 16, 200)); }},
        {"hud_title_panel_vexley.png", 256, 64,
         [] { return panel(256, 64, 24, 5, rgb(40, 90, 140, 220), rgb(16, 30, 50, 200)); }},
        {"hud_title_panel_mystery.png", 256, 64,
         [] { return panel(256, 64, 24, 5, rgb(110, 60, 150, 220), rgb(30, 16, 46, 200)); }},
        {"hud_title_panel_boltwick.png", 256, 64,
         [] { return panel(256, 64, 24, 5, rgb(150, 90, 30, 220), rgb(50, 30, 10, 200)); }},
        {"hud_promotion_panel.png", 256, 64,
         [] { return panel(256, 64, 20, 5, rgb(200, 150, 30), rgb(250, 220, 120)); }},
        {"hud_themed_panel.png", 128, 64,
         [] { return panel(128, 64, 16, 4, rgb(150, 90, 30, 200), rgb(240, 190, 110, 200)); }},
        {"hud_collectible.png", 64, 64,
         [] {
             return std::vector<Layer>{{disc(32, 32, 28), rgb(40, 40, 50, 160)},
                                       {star(32, 33, 20, 9), rgb(255, 220, 90)}};
         }},
        {"hud_challenge.png", 128, 128,
         [] {
             std::vector<Layer> l = panel(128, 128, 30, 6, rgb(30, 80, 30), rgb(110, 200, 80));
             l.push_back({star(64, 66, 40, 17), rgb(255, 240, 150)});
             return l;
         }},
        {"hud_challenge_mystery.png", 128, 128,
         [] {
             std::vector<Layer> l = panel(128, 128, 30, 6, rgb(70, 30, 100), rgb(160, 90, 220));
             l.push_back({star(64, 66, 40, 17), rgb(230, 210, 255)});
             return l;
         }},
        // The pointing hand of the first-cut hint: a palm and one finger.
        {"tobbel_hand.png", 64, 64,
         [] {
             return std::vector<Layer>{{roundedBox(18, 28, 50, 60, 10), rgb(90, 60, 40)},
                                       {roundedBox(21, 31, 47, 57, 8), rgb(250, 210, 170)},
                                       {roundedBox(26, 2, 38, 36, 6), rgb(90, 60, 40)},
                                       {roundedBox(29, 5, 35, 34, 3), rgb(250, 210, 170)}};
         }},
        // Goal icons by goal kind: the outline while a goal waits, the full icon
        // once it is filled, a skull when it failed.
        {"rarer_steam_empty_hud.png", 64, 64, [] { return goalIcon(cloud(), false); }},
        {"rarer_steam_filled.png", 64, 64, [] { return goalIcon(cloud(), true); }},
        {"rarer_duck_empty_hud.png", 64, 64, [] { return goalIcon(duck(rgb(250, 210, 40)), false); }},
        {"rarer_duck_filled.png", 64, 64, [] { return goalIcon(duck(rgb(250, 210, 40)), true); }},
        {"Ducks2_boltwick__empty_hud.png", 64, 64, [] { return goalIcon(duck(rgb(230, 140, 50)), false); }},
        {"Ducks2_boltwick__filled_hud.png", 64, 64, [] { return goalIcon(duck(rgb(230, 140, 50)), true); }},
        {"rarer_vexley_empty_hud.png", 64, 64, [] { return goalIcon(duck(rgb(120, 200, 120)), false); }},
        {"rarer_vexley_filled.png", 64, 64, [] { return goalIcon(duck(rgb(120, 200, 120)), true); }},
        {"rarer_mega_hud_empty.png", 64, 64, [] { return goalIcon(duck(rgb(255, 240, 120)), false); }},
        {"rarer_mega_hud_filled.png", 64, 64, [] { return goalIcon(duck(rgb(255, 240, 120)), true); }},
        {"rarer_baby_hud_empty.png", 64, 64, [] { return goalIcon(duck(rgb(250, 230, 150)), false); }},
        {"rarer_baby_hud_filled.png", 64, 64, [] { return goalIcon(duck(rgb(250, 230, 150)), true); }},
        {"rarer_teleport_hud_empty.png", 64, 64, [] { return goalIcon(duck(rgb(170, 120, 250)), false); }},
        // The jumping goal item's own empty mark, the same picture.
        {"rarer_teleport_empty_hud.png", 64, 64, [] { return goalIcon(duck(rgb(170, 120, 250)), false); }},
        {"rarer_teleport_hud_filled.png", 64, 64, [] { return goalIcon(duck(rgb(170, 120, 250)), true); }},
        {"hud_skull.png", 64, 64, [] { return skull(rgb(240, 240, 230)); }},
        {"rarer_hud_skull.png", 64, 64, [] { return skull(rgb(220, 200, 255)); }},
        // The special goal item's glow, the burst turning behind it and the two
        // stars that fly to the ducklings.
        {"rarer_teleport_glow.png", 128, 128,
         [] {
             std::vector<Layer> l;
             for (int i = 0; i < 8; ++i)
             {
                 l.push_back({disc(64, 64, 62.0f - 7.0f * i), rgb(255, 240, 170, 30)});
             }
             return l;
         }},
        {"rarer_teleport_burst.png", 128, 128,
         [] {
             std::vector<Layer> l;
             for (int i = 0; i < 8; ++i)
             {
                 const float a = i * PI / 4.0f;
                 l.push_back({triangle(64, 64, 64 + 62 * std::sin(a - 0.12f), 64 - 62 * std::cos(a - 0.12f),
                                       64 + 62 * std::sin(a + 0.12f), 64 - 62 * std::cos(a + 0.12f)),
                              rgb(255, 250, 200, 110)});
             }
             return l;
         }},
        {"magic_star_green.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(120, 240, 120)},
                                       {star(32, 33, 16, 7), rgb(230, 255, 230)}};
         }},
        {"magic_star_yellow.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(250, 220, 60)},
                                       {star(32, 33, 16, 7), rgb(255, 250, 220)}};
         }},
        // The scenery past the level's edges: the rock lip at the level's top and
        // bottom, and the gradient that fades the top one out.
        {"level_end_cap.jpg", 256, 64,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, 256, 64, 0), rgb(70, 52, 40)}};
             for (int i = 0; i < 10; ++i)
             {
                 l.push_back({disc(12.0f + 26.0f * i, 8.0f + 5.0f * (i % 3), 14), rgb(110, 84, 62)});
             }
             l.push_back({roundedBox(0, 40, 256, 64, 0), rgb(50, 36, 28)});
             return l;
         }},
        {"level_endcap_gradient.png", 16, 64,
         [] {
             std::vector<Layer> l;
             for (int i = 0; i < 16; ++i)
             {
                 l.push_back({roundedBox(0, 4.0f * i, 16, 4.0f * i + 4, 0), rgb(50, 36, 28, 255 - 16 * i)});
             }
             return l;
         }},
        // The level-result popup: its panel and stars, the collectible's glow,
        // the floor, the like button, the second character's sliding panels, the
        // mystery stage, the cloth curtains of the packs and the spotlights.
        {"popup_panel.png", 256, 256, [] { return panel(256, 256, 30, 7, rgb(236, 196, 110), rgb(60, 40, 34, 235)); }},
        {"popup_challenge_panel.png", 256, 64,
         [] { return panel(256, 64, 20, 4, rgb(140, 200, 255), rgb(26, 54, 90, 220)); }},
        {"popup_star_slot.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(40, 30, 24, 200)},
                                       {star(32, 33, 24, 10), rgb(90, 70, 56)}};
         }},
        {"popup_star.png", 64, 64,
         [] {
             return std::vector<Layer>{{star(32, 33, 30, 13), rgb(250, 200, 40)},
                                       {star(32, 33, 18, 8), rgb(255, 240, 160)}};
         }},
        {"popup_glow.png", 128, 128, [] { return softLight(128, rgb(255, 240, 170, 200), 8); }},
        {"popup_floor.png", 128, 32,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, 128, 32, 0), rgb(120, 150, 170)}};
             for (int i = 0; i < 8; ++i)
                 l.push_back({roundedBox(16.0f * i + 1, 1, 16.0f * i + 15, 31, 2), rgb(170, 200, 215)});
             return l;
         }},
        // The result popup's like button (stretched to 1.6 times its width in
        // the languages whose texts beside it run long).
        {"popup_like.png", 128, 48,
         [] {
             auto l = panel(128, 48, 14, 3, rgb(20, 50, 110), rgb(60, 100, 200));
             l.push_back({roundedBox(40, 22, 50, 38, 1), rgb(255, 255, 255)});
             l.push_back({roundedBox(52, 18, 80, 38, 5), rgb(255, 255, 255)});
             l.push_back({bar(58, 20, 66, 8, 6), rgb(255, 255, 255)});
             return l;
         },
         1.65f},
        {"popup_panel_vexley.png", 128, 128,
         [] {
             return std::vector<Layer>{{roundedBox(0, 0, 128, 128, 0), rgb(60, 110, 70)}};
         }},
        {"popup_panel_edge.png", 32, 128,
         [] {
             return std::vector<Layer>{{roundedBox(0, 0, 32, 128, 0), rgb(40, 70, 45)},
                                       {roundedBox(10, 0, 22, 128, 0), rgb(90, 150, 100)}};
         }},
        {"popup_mystery_stage.png", 256, 96,
         [] {
             return std::vector<Layer>{{ellipse(128, 60, 124, 34), rgb(70, 40, 100)},
                                       {ellipse(128, 52, 116, 26), rgb(120, 80, 170)}};
         }},
        {"popup_mystery_stage_front.png", 256, 32,
         [] {
             return std::vector<Layer>{{roundedBox(0, 4, 256, 32, 8), rgb(90, 50, 130)}};
         }},
        {"shower_curtain_bonus.png", 64, 128, [] { return curtain(rgb(250, 220, 120), rgb(230, 170, 60)); }},
        {"pattern_magic_curtain.png", 64, 128, [] { return curtain(rgb(150, 100, 210), rgb(100, 60, 160)); }},
        {"curtain_red.png", 64, 128, [] { return curtain(rgb(220, 80, 70), rgb(170, 50, 45)); }},
        {"curtain_blue.png", 64, 128, [] { return curtain(rgb(90, 140, 230), rgb(60, 100, 180)); }},
        {"curtain_green.png", 64, 128, [] { return curtain(rgb(110, 200, 110), rgb(70, 150, 80)); }},
        {"curtain_purple.png", 64, 128, [] { return curtain(rgb(170, 110, 220), rgb(120, 70, 170)); }},
        {"vexley_spotlight.jpg", 128, 128, [] { return softLight(128, rgb(255, 255, 230), 10); }},
        {"MD_result_spotlight.jpg", 128, 128, [] { return softLight(128, rgb(230, 210, 255), 10); }},
        // The tilt prompt of bonus levels: four 64 x 64 frames of a phone rocking
        // left and right ("/Sprites/tilt_prompt.sprite" plays them).
        {"tilt_prompt.png", 256, 64,
         [] {
             std::vector<Layer> l;
             const float angles[4] = {-0.4f, 0.0f, 0.4f, 0.0f};
             for (int i = 0; i < 4; ++i)
             {
                 const std::vector<Layer> frame = phone(32.0f + 64.0f * static_cast<float>(i), 32.0f, angles[i]);
                 l.insert(l.end(), frame.begin(), frame.end());
             }
             return l;
         }},
        // The busy indicator: an open ring that the overlay turns.
        {"BUSY_INDICATOR.png", 64, 64,
         [] {
             return std::vector<Layer>{{arc(32, 32, 20, 30, 0.0f, 5.2f), rgb(255, 255, 255, 230)},
                                       {disc(32, 6, 5), rgb(255, 255, 255, 230)}};
         }},
    };
}

} // namespace UiGen
