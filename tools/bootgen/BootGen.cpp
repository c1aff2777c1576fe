// Makes the texture atlases the title screen loads while the game boots and
// when it enters (its own, the two menu characters' props and the sibling
// game's interface), those the sibling main menu loads while it boots, and
// the achievement pictures. Every picture is drawn
// here from plain shapes, so the same files come out on every run.
//
//   bootgen --content content
//
// Writes, below the content folder:
//   Textures/<atlas>.{png,imagelist}          the boot list's and the title's atlases
//   Zorrit/Textures/<atlas>.{png,imagelist}   the sibling game's interface atlases and the sibling main
//                                             menu's boot list (one page, hub_screen_jpg, a JPEG)
//   Textures/ach_<name>.png                   one picture per achievement
// Images of an atlas are named "<prefix>/<picture>" in the game, where the
// prefix is the atlas's name ("zorrit_" before it for the sibling's).

#include "Atlas.h"
#include "PngWriter.h"
#include "ShapePaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;
using Layers = std::vector<Layer>;

// The kinds of picture the atlases hold; each is drawn in a size x size box
// in one main colour.
enum class Kind
{
    Glow,     // a soft round light
    Drop,     // a drop of fluid
    Sparkle,  // a star with a bright middle
    Puff,     // a soft cloud
    Box,      // a crate with a lid band
    Disc,     // a plain coin
    Ring,     // a ring
    Panel,    // a framed panel
    Button,   // a round-cornered button with a shine
    Bar,      // a horizontal bar with a rim
    Question, // a question mark on a disc
    Arrow,    // an arrow pointing right
    Lock,     // a padlock
    Wheel,    // a wheel with spokes
    Duck,     // a bath toy: body, head and beak
    Calendar, // a calendar page with rings
    Gem,      // a cut stone
    Toggle,   // a switch, on when the colour is green
};

// One picture as it is described here, before any pixel exists. KestovarTools has a Picture of its
// own, which holds finished pixels; inside this namespace the plain name means this one, so the
// other has to be written with its full qualification.
struct Picture
{
    // Label inside the atlas, not a file on disk. Names such as "drop.png" come back in several
    // atlases, and the atlas's prefix is what keeps them apart in the game.
    std::string name;
    Kind kind;
    // Width and height in pixels. The shapes scale with it, so a new size needs no change in the
    // drawing code.
    int size;
    Rgba colour;
};

// One page with its image list. The file field feeds the page path, the list path and the path the
// game is given, so the three cannot drift apart.
struct Atlas
{
    std::string file;   // below the content folder, without extension
    std::string prefix; // image name prefix in the game
    std::string about;
    std::vector<Picture> pictures;
    // The four-value initialisation used for ordinary atlases leaves this default in place; an
    // atlas on another kind of page has to overwrite it afterwards.
    std::string pageExtension = ".png"; // ".jpg" for an opaque page
};

// Multiplies the three colour channels and leaves alpha alone, so a translucent colour keeps its
// translucency in its rim and highlight. Channels stop at 1: 0.8 times 1.4 would be 1.12 and
// becomes 1.0, while 0.2 becomes 0.28, so brightening a strong colour also makes it paler.
Rgba shade(Rgba c, float f)
{
    return Rgba{std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}

// Replaces the alpha rather than scaling it, so a colour that was already translucent does not
// become more so.
Rgba withAlpha(Rgba c, float a)
{
    return Rgba{c.r, c.g, c.b, a};
}

// Builds the layers from back to front: rims and bodies come first, highlights and details last,
// and swapping them would bury the details. Nearly all measures are fractions of the size, so a
// picture looks the same at 32 and at 128. The exception is the round shapes with radius h - 1,
// which keep one pixel free at the border whatever the size.
Layers draw(Kind kind, int size, Rgba c)
{
    const float s = static_cast<float>(size);
    const float h = s / 2.0f;
    // The two companions of the main colour. Where the main colour is white, the light one is
    // clamped back to white, so highlights made with it vanish into the body while the dark parts
    // still show as grey.
    const Rgba dark = shade(c, 0.55f);
    const Rgba light = shade(c, 1.4f);
    const Rgba white = rgb(255, 255, 255);
    switch (kind)
    {
        case Kind::Glow: return softGlow(h, h, h - 1.0f, c, 6);
        // The triangle makes the tip and the disc the belly. The triangle's base has a half width
        // of 0.28 at height 0.55, where the disc is about 0.29 wide to each side, so the base
        // corners stay hidden inside the disc. Widening the triangle alone would make them stick
        // out.
        case Kind::Drop:
            return {{disc(h, s * 0.62f, s * 0.3f), c},
                    {triangle(h, s * 0.06f, h - s * 0.28f, s * 0.55f, h + s * 0.28f, s * 0.55f), c},
                    {disc(h - s * 0.1f, s * 0.6f, s * 0.08f), withAlpha(white, 0.7f)}};
        case Kind::Sparkle: return {{star(h, h + s * 0.03f, h - 1.0f, s * 0.2f), c}, {disc(h, h, s * 0.12f), light}};
        // The last argument depends on the size alone, which keeps the picture the same on each
        // run. For the 64 pixel clouds in the lists it is 64 % 3 = 1.
        case Kind::Puff: return puff(size, c, size % 3);
        // The dark box shows as a rim 0.08 of the size wide, about 5 pixels at 64. The band comes
        // last and spans the outer box's full width with square corners, so it joins the rim on
        // both sides.
        case Kind::Box:
            return {{roundedBox(s * 0.06f, s * 0.06f, s * 0.94f, s * 0.94f, s * 0.06f), dark},
                    {roundedBox(s * 0.14f, s * 0.14f, s * 0.86f, s * 0.86f, s * 0.04f), c},
                    {roundedBox(s * 0.06f, s * 0.42f, s * 0.94f, s * 0.58f, 0.0f), dark}};
        case Kind::Disc:
            return {
                {disc(h, h, h - 1.0f), dark}, {disc(h, h, h * 0.8f), c}, {disc(h * 0.75f, h * 0.75f, h * 0.2f), light}};
        // The highlight covers only the inner part of the band and half of the turn. At 32 the
        // ring runs from radius 9.6 to 15 and the highlight from 9.6 to 11.2.
        case Kind::Ring:
            return {{arc(h, h, h * 0.6f, h - 1.0f, 0.0f, 2.0f * PI), c},
                    {arc(h, h, h * 0.6f, h * 0.7f, 0.0f, PI), light}};
        case Kind::Panel: return panel(size, size, s * 0.12f, s * 0.05f, dark, c);
        case Kind::Button: {
            Layers l = panel(size, size, s * 0.25f, s * 0.06f, dark, c);
            // The shine goes on after the panel's own layers so that it tints them. At 128 it
            // covers heights of about 15 to 46, the upper part of the button.
            l.push_back({roundedBox(s * 0.16f, s * 0.12f, s * 0.84f, s * 0.36f, s * 0.1f), withAlpha(white, 0.35f)});
            return l;
        }
        // Both corner radii are half the height of their box, 0.2 of 0.4 and 0.14 of 0.28, which
        // turns the ends into half circles. Change a height and its radius has to follow. The bar
        // reaches the left and right border of its box, while the space above and below it stays
        // empty.
        case Kind::Bar:
            return {{roundedBox(0.0f, s * 0.3f, s, s * 0.7f, s * 0.2f), dark},
                    {roundedBox(s * 0.04f, s * 0.36f, s * 0.96f, s * 0.64f, s * 0.14f), c}};
        // The hook sweeps through angle zero, so it is given as two arcs, one ending at a full
        // turn and one starting at 0; together they cover about two thirds of a turn. The stem
        // starts at 0.52, inside the arc's band, which ends at 0.58, so no gap opens between them.
        // The mark is white whatever the colour passed in, so that colour must not be white.
        case Kind::Question:
            return {{disc(h, h, h - 1.0f), c},
                    {arc(h, s * 0.38f, s * 0.1f, s * 0.2f, 4.7f, 2.0f * PI), white},
                    {arc(h, s * 0.38f, s * 0.1f, s * 0.2f, 0.0f, 2.6f), white},
                    {bar(h, s * 0.52f, h, s * 0.64f, s * 0.1f), white},
                    {disc(h, s * 0.77f, s * 0.06f), white}};
        // The shaft runs on to 0.6 although the head begins at 0.5; the overlap keeps a seam from
        // showing between the two.
        case Kind::Arrow:
            return {{bar(s * 0.12f, h, s * 0.6f, h, s * 0.24f), c},
                    {triangle(s * 0.5f, s * 0.15f, s * 0.92f, h, s * 0.5f, s * 0.85f), c}};
        // The shackle is half a ring, split at angle zero into two quarter turns like the hook of
        // the question mark. Its centre lies on the body's top edge at 0.42, so moving the body
        // means moving both arcs too. The keyhole comes after the body, which would otherwise
        // cover it.
        case Kind::Lock:
            return {{arc(h, s * 0.42f, s * 0.16f, s * 0.26f, 4.71f, 2.0f * PI), shade(c, 0.8f)},
                    {arc(h, s * 0.42f, s * 0.16f, s * 0.26f, 0.0f, 1.58f), shade(c, 0.8f)},
                    {roundedBox(s * 0.18f, s * 0.42f, s * 0.82f, s * 0.92f, s * 0.08f), c},
                    {disc(h, s * 0.62f, s * 0.07f), dark},
                    {bar(h, s * 0.62f, h, s * 0.78f, s * 0.06f), dark}};
        // Only the face inside the tyre takes the main colour; the tyre itself is a fixed dark
        // grey.
        case Kind::Wheel: {
            Layers l{{disc(h, h, h - 1.0f), rgb(40, 40, 45)}, {disc(h, h, h * 0.6f), c}};
            for (int i = 0; i < 5; ++i)
            {
                // Five spokes stand 72 degrees apart, beginning with the one at angle zero,
                // straight above the centre. At size 64 the second one ends near (48.7, 26.6).
                // Their length of 0.55 h stays within the face's radius of 0.6 h, clear of the
                // tyre.
                const float a = static_cast<float>(i) * 2.0f * PI / 5.0f;
                l.push_back({bar(h, h, h + h * 0.55f * std::sin(a), h - h * 0.55f * std::cos(a), s * 0.06f), dark});
            }
            // Added after the loop so that the hub covers the place where the spokes meet.
            l.push_back({disc(h, h, h * 0.15f), light});
            return l;
        }
        // Body and head take the main colour and the wing a slightly darker shade of it. Beak and
        // eye are fixed, so they stay orange and near black even on a white or green duck.
        case Kind::Duck:
            return {{ellipse(s * 0.46f, s * 0.66f, s * 0.38f, s * 0.24f), c},
                    {disc(s * 0.64f, s * 0.36f, s * 0.2f), c},
                    {triangle(s * 0.8f, s * 0.34f, s * 0.98f, s * 0.4f, s * 0.8f, s * 0.46f), rgb(240, 120, 30)},
                    {disc(s * 0.68f, s * 0.32f, s * 0.04f), rgb(30, 30, 30)},
                    {ellipse(s * 0.4f, s * 0.62f, s * 0.16f, s * 0.08f), shade(c, 0.85f)}};
        // The page is a fixed off-white and the main colour goes to the header and, at half
        // strength, to the mark in the middle. The rings are centred on the page's top edge at
        // 0.14, so half of each stands out above it.
        case Kind::Calendar:
            return {{roundedBox(s * 0.08f, s * 0.14f, s * 0.92f, s * 0.94f, s * 0.08f), rgb(250, 250, 245)},
                    {roundedBox(s * 0.08f, s * 0.14f, s * 0.92f, s * 0.36f, s * 0.08f), c},
                    {disc(s * 0.3f, s * 0.14f, s * 0.06f), dark},
                    {disc(s * 0.7f, s * 0.14f, s * 0.06f), dark},
                    {roundedBox(s * 0.3f, s * 0.5f, s * 0.7f, s * 0.8f, s * 0.04f), withAlpha(c, 0.5f)}};
        // The lower part is one triangle ending in a point. The upper part is a box with a
        // right-angled triangle on each side, which together form a trapezoid as wide as the lower
        // part at 0.38, where the two meet.
        case Kind::Gem:
            return {{triangle(s * 0.1f, s * 0.38f, s * 0.9f, s * 0.38f, h, s * 0.94f), c},
                    {roundedBox(s * 0.24f, s * 0.12f, s * 0.76f, s * 0.38f, 0.0f), light},
                    {triangle(s * 0.1f, s * 0.38f, s * 0.24f, s * 0.12f, s * 0.24f, s * 0.38f), light},
                    {triangle(s * 0.9f, s * 0.38f, s * 0.76f, s * 0.12f, s * 0.76f, s * 0.38f), light}};
        case Kind::Toggle: {
            // The state is read from the colour, there is no separate flag. Green (90, 190, 90)
            // puts the knob right, at about 46 of 64 pixels; (170, 90, 90) puts it left, at about
            // 18. Equal red and green count as off, so recolouring a switch can flip it.
            const bool on = c.g > c.r;
            return {{roundedBox(s * 0.04f, s * 0.28f, s * 0.96f, s * 0.72f, s * 0.22f), c},
                    {disc(on ? s * 0.72f : s * 0.28f, h, s * 0.19f), white}};
        }
    }
    // Each kind returns from its own case, so this is reached only by a value without one. A kind
    // added to the enum but not to the switch would end here and give a picture with no layers.
    return {};
}

// The atlases, in the order of the boot list, then the play screen's and a
// promotion's, then the title's own.
std::vector<Atlas> atlases()
{
    // Colours shared by many entries below; changing one repaints each picture that names it. Some
    // entries spell out the same numbers instead, for instance (220, 150, 60), which is also clay,
    // and those do not follow.
    const Rgba blue = rgb(70, 150, 230);
    // The fourth number is the alpha, here 230 of 255, so drops let a little of the background
    // through.
    const Rgba water = rgb(60, 140, 240, 230);
    const Rgba gold = rgb(250, 205, 60);
    const Rgba green = rgb(90, 190, 90);
    const Rgba red = rgb(220, 70, 60);
    const Rgba purple = rgb(140, 100, 210);
    const Rgba brown = rgb(150, 100, 60);
    const Rgba grey = rgb(160, 160, 170);
    const Rgba cream = rgb(245, 230, 200);
    const Rgba orange = rgb(240, 140, 40);
    const Rgba yellow = rgb(250, 220, 40);
    // Fills in the prefix so that an entry needs only its path. "Textures/ui_atlas" gives
    // "ui_atlas" and "Zorrit/Textures/ui_atlas" gives "zorrit_ui_atlas", which keeps the two apart
    // although their file names are equal.
    auto atlas = [](std::string file, std::string about, std::vector<Picture> pictures) {
        // Takes the last part of the path whole, so an extension written in an entry would end up
        // in the prefix.
        const std::string name = std::filesystem::path(file).filename().string();
        // Asking rfind to search from position 0 tests for a leading "Zorrit/" only, with that
        // exact spelling. "Textures/zorrit_MM_props" does not match and keeps its own name as the
        // prefix.
        const std::string prefix = (file.rfind("Zorrit/", 0) == 0 ? "zorrit_" : "") + name;
        // The path may be moved from here because name and prefix were taken from it beforehand.
        return Atlas{std::move(file), prefix, std::move(about), std::move(pictures)};
    };
    // Builds an ordinary atlas and then swaps the extension, so prefix and picture names follow
    // the same rules. JPEG has no alpha channel, so this suits pictures that need no transparency
    // around them.
    auto jpegAtlas = [&atlas](std::string file, std::string about, std::vector<Picture> pictures) {
        Atlas made = atlas(std::move(file), std::move(about), std::move(pictures));
        made.pageExtension = ".jpg";
        return made;
    };
    // The sibling game's colours: clay orange, deep teal, moss and sand.
    const Rgba clay = rgb(220, 150, 60);
    const Rgba teal = rgb(30, 120, 130);
    const Rgba moss = rgb(110, 160, 70);
    const Rgba sand = rgb(235, 215, 170);
    const Rgba steam = rgb(235, 240, 245, 200);
    // An entry gives the path without extension, a description and the pictures, each with name,
    // kind, size and main colour. The atlases are written in this order. The description must be a
    // full sentence with its full stop, since another sentence is appended to it in the image
    // list's comment.
    return {
        atlas("Textures/new_particle_atlas", "Particles of the levels and menus.",
              {{"glow.png", Kind::Glow, 64, rgb(255, 255, 230)},
               {"drop.png", Kind::Drop, 32, water},
               {"sparkle.png", Kind::Sparkle, 32, gold},
               {"smoke.png", Kind::Puff, 64, rgb(230, 230, 235, 200)},
               {"bubble.png", Kind::Ring, 32, rgb(200, 230, 255, 220)}}),
        atlas("Textures/objects", "Parts of the level objects.",
              {{"crate.png", Kind::Box, 64, brown},
               {"pipe.png", Kind::Bar, 64, grey},
               {"bolt.png", Kind::Disc, 32, grey},
               {"valve.png", Kind::Wheel, 64, red}}),
        atlas("Textures/collectibles", "The buried treasures, as the levels show them.",
              {{"shell.png", Kind::Sparkle, 64, rgb(240, 150, 170)},
               {"gem.png", Kind::Gem, 64, rgb(90, 200, 230)},
               {"coin.png", Kind::Disc, 64, gold}}),
        atlas("Textures/collectible_screen", "The treasure gallery's frames.",
              {{"frame.png", Kind::Panel, 128, cream},
               {"locked.png", Kind::Lock, 64, grey},
               {"arrow.png", Kind::Arrow, 64, gold}}),
        atlas("Textures/collectible_wall", "The treasure gallery's wall.",
              {{"wall_tile.png", Kind::Panel, 128, rgb(200, 170, 130)}, {"hook.png", Kind::Ring, 32, grey}}),
        atlas("Textures/tobbel", "The lead character's props in the levels.",
              {{"towel.png", Kind::Panel, 64, rgb(120, 200, 220)},
               {"soap.png", Kind::Box, 32, rgb(250, 180, 210)},
               {"bubble.png", Kind::Ring, 32, rgb(210, 235, 255, 220)}}),
        atlas("Textures/tobbel_level", "The lead character's bath in the levels.",
              {{"tub.png", Kind::Bar, 128, rgb(240, 240, 245)},
               {"drop.png", Kind::Drop, 32, water},
               {"duck.png", Kind::Duck, 64, yellow}}),
        atlas("Textures/achievements_atlas", "The achievements list's frames.",
              {{"frame.png", Kind::Panel, 128, cream},
               {"locked.png", Kind::Lock, 64, grey},
               {"earned.png", Kind::Sparkle, 64, gold}}),
        atlas("Textures/plunkrig", "The car of the credits' promotion.",
              {{"body.png", Kind::Box, 128, red}, {"wheel.png", Kind::Wheel, 64, grey}}),
        atlas("Textures/duckies", "The goal items' faces.",
              {{"duck.png", Kind::Duck, 64, yellow},
               {"duck_poison.png", Kind::Duck, 64, rgb(120, 200, 60)},
               {"duck_halloween.png", Kind::Duck, 64, orange},
               {"ring.png", Kind::Ring, 64, orange}}),
        atlas("Textures/mystery_atlas", "The mystery storyline's level pieces.",
              {{"question.png", Kind::Question, 64, purple},
               {"gem.png", Kind::Gem, 64, rgb(190, 140, 255)},
               {"glow.png", Kind::Glow, 64, rgb(200, 170, 255)}}),
        atlas("Textures/ui_mystery_atlas", "The mystery storyline's buttons and panels.",
              {{"button.png", Kind::Button, 128, purple},
               {"panel.png", Kind::Panel, 128, rgb(60, 40, 90)},
               {"question.png", Kind::Question, 64, purple}}),
        atlas("Textures/pause_atlas", "The pause overlay's buttons.",
              {{"button.png", Kind::Button, 128, blue},
               {"panel.png", Kind::Panel, 128, rgb(40, 70, 110)},
               {"play.png", Kind::Arrow, 64, green}}),
        atlas("Textures/world_select_atlas_lite", "The pack select's tile parts.",
              {{"tile_frame.png", Kind::Panel, 128, rgb(240, 220, 160)},
               {"lock.png", Kind::Lock, 64, gold},
               {"arrow.png", Kind::Arrow, 64, rgb(255, 255, 255)}}),
        atlas("Textures/calendar_level_icons", "The dated levels' calendar icons.",
              {{"page_red.png", Kind::Calendar, 64, red},
               {"page_green.png", Kind::Calendar, 64, green},
               {"page_blue.png", Kind::Calendar, 64, blue}}),
        atlas("Textures/boltwick_collectables_atlas", "The second character's food, as the levels show it.",
              {{"plate.png", Kind::Disc, 64, cream},
               {"apple.png", Kind::Disc, 64, red},
               {"cheese.png", Kind::Gem, 64, yellow}}),
        atlas("Textures/boltwick_in_game_atlas", "The second character's level HUD.",
              {{"hud_bar.png", Kind::Bar, 128, rgb(220, 150, 60)}, {"badge.png", Kind::Sparkle, 64, orange}}),
        atlas(
            "Textures/boltwick_out_of_game_atlas", "The second character's menus.",
            {{"button.png", Kind::Button, 128, rgb(220, 150, 60)}, {"panel.png", Kind::Panel, 128, rgb(110, 60, 20)}}),
        atlas("Textures/particles", "The play screen's particles, loaded with the level.",
              {{"glow.png", Kind::Glow, 64, rgb(255, 250, 220)},
               {"drop.png", Kind::Drop, 32, water},
               {"smoke.png", Kind::Puff, 64, rgb(235, 235, 240, 200)}}),
        atlas("Textures/collectibles_promo", "The treasures of a promotion, loaded at boot while one runs.",
              {{"shell.png", Kind::Sparkle, 64, rgb(250, 170, 90)}, {"gem.png", Kind::Gem, 64, rgb(250, 120, 160)}}),
        atlas("Textures/ui_atlas", "The title menu's buttons and badges.",
              {{"button.png", Kind::Button, 128, blue},
               {"button_down.png", Kind::Button, 128, shade(blue, 0.8f)},
               {"badge.png", Kind::Sparkle, 64, gold},
               {"panel.png", Kind::Panel, 128, cream}}),
        atlas("Textures/splash_screen", "The loading screen's progress parts.",
              {{"progress_back.png", Kind::Bar, 128, rgb(40, 60, 90)},
               {"progress_fill.png", Kind::Bar, 128, rgb(120, 210, 255)},
               {"drop.png", Kind::Drop, 64, water}}),
        atlas("Textures/settings", "The settings pages' switches.",
              {{"toggle_on.png", Kind::Toggle, 64, green},
               {"toggle_off.png", Kind::Toggle, 64, rgb(170, 90, 90)},
               {"panel.png", Kind::Panel, 128, cream}}),
        atlas("Textures/zorrit_MM_props", "The props of Zorrit on the title menu.",
              {{"plate.png", Kind::Disc, 64, cream}, {"apple.png", Kind::Disc, 32, red}}),
        atlas("Textures/tobbel_MM_props", "The props of Tobbel on the title menu.",
              {{"duck.png", Kind::Duck, 64, yellow}, {"bubble.png", Kind::Ring, 32, rgb(210, 235, 255, 220)}}),
        atlas("Zorrit/Textures/ui_atlas", "The sibling game's buttons and panels.",
              {{"button.png", Kind::Button, 128, rgb(220, 150, 60)},
               {"panel.png", Kind::Panel, 128, rgb(110, 60, 20)},
               {"arrow.png", Kind::Arrow, 64, rgb(255, 240, 200)}}),
        atlas("Zorrit/Textures/ui_atlas_ingame", "The sibling game's level HUD.",
              {{"hud_bar.png", Kind::Bar, 128, rgb(220, 150, 60)},
               {"pause.png", Kind::Button, 64, rgb(220, 150, 60)},
               {"plate.png", Kind::Disc, 64, cream}}),
        // The sibling main menu's boot list, in its order (its gnome atlas
        // is drawn by tools/make_zorrit_menu.py), then its treasures and a
        // promotion's.
        atlas("Zorrit/Textures/collectible_screen", "The sibling treasure gallery's frames.",
              {{"frame.png", Kind::Panel, 128, sand},
               {"locked.png", Kind::Lock, 64, grey},
               {"arrow.png", Kind::Arrow, 64, clay}}),
        atlas("Zorrit/Textures/credits", "The sibling credits' bands and link buttons.",
              {{"band.png", Kind::Bar, 128, teal},
               {"link.png", Kind::Button, 64, clay},
               {"drop.png", Kind::Drop, 32, water}}),
        jpegAtlas("Zorrit/Textures/hub_screen_jpg", "The sibling hub's backdrops, on an opaque page.",
                  {{"backdrop.png", Kind::Panel, 128, teal},
                   {"tile.png", Kind::Panel, 128, sand},
                   {"banner.png", Kind::Bar, 128, clay}}),
        atlas("Zorrit/Textures/objects", "Parts of the sibling level objects.",
              {{"crate.png", Kind::Box, 64, brown},
               {"pipe.png", Kind::Bar, 64, grey},
               {"bolt.png", Kind::Disc, 32, grey},
               {"valve.png", Kind::Wheel, 64, clay}}),
        atlas("Zorrit/Textures/particles", "The sibling levels' particles, kept resident from the boot.",
              {{"glow.png", Kind::Glow, 64, rgb(255, 240, 210)},
               {"drop.png", Kind::Drop, 32, water},
               {"steam.png", Kind::Puff, 64, steam}}),
        atlas("Zorrit/Textures/new_particle_atlas", "The sibling menus' particles.",
              {{"sparkle.png", Kind::Sparkle, 32, gold},
               {"bubble.png", Kind::Ring, 32, rgb(200, 230, 255, 220)},
               {"leaf.png", Kind::Drop, 32, moss}}),
        atlas("Zorrit/Textures/pause_atlas", "The sibling pause overlay's buttons.",
              {{"button.png", Kind::Button, 128, clay},
               {"panel.png", Kind::Panel, 128, teal},
               {"play.png", Kind::Arrow, 64, moss}}),
        atlas("Zorrit/Textures/collectibles_lite", "The sibling treasures, as the gallery lists them.",
              {{"shell.png", Kind::Sparkle, 64, rgb(240, 150, 170)},
               {"gem.png", Kind::Gem, 64, rgb(90, 200, 230)},
               {"coin.png", Kind::Disc, 64, gold}}),
        atlas("Zorrit/Textures/world_select_atlas_lite", "The sibling pack select's tile parts.",
              {{"tile_frame.png", Kind::Panel, 128, sand},
               {"lock.png", Kind::Lock, 64, clay},
               {"arrow.png", Kind::Arrow, 64, rgb(255, 255, 255)}}),
        atlas("Zorrit/Textures/calendar_level_icons", "The sibling dated levels' calendar icons.",
              {{"page_red.png", Kind::Calendar, 64, red},
               {"page_green.png", Kind::Calendar, 64, moss},
               {"page_blue.png", Kind::Calendar, 64, teal}}),
        atlas("Zorrit/Textures/ui_mystery_atlas", "The sibling mystery levels' buttons and panels.",
              {{"button.png", Kind::Button, 128, purple},
               {"panel.png", Kind::Panel, 128, rgb(60, 40, 90)},
               {"question.png", Kind::Question, 64, purple}}),
        atlas("Zorrit/Textures/achievements_lite", "The sibling achievements list's frames.",
              {{"frame.png", Kind::Panel, 128, sand},
               {"locked.png", Kind::Lock, 64, grey},
               {"earned.png", Kind::Sparkle, 64, gold}}),
        atlas("Zorrit/Textures/collectibles", "The sibling treasures, as the levels show them.",
              {{"shell.png", Kind::Sparkle, 64, rgb(240, 150, 170)},
               {"gem.png", Kind::Gem, 64, rgb(90, 200, 230)},
               {"coin.png", Kind::Disc, 64, gold}}),
        atlas("Zorrit/Textures/collectibles_promo",
              "The sibling treasures of a promotion, loaded at boot while one "
              "runs.",
              {{"shell.png", Kind::Sparkle, 64, rgb(250, 170, 90)}, {"gem.png", Kind::Gem, 64, rgb(250, 120, 160)}}),
    };
}

// The achievement pictures: a medal in each achievement's colour with its
// sign in the middle.
struct Medal
{
    // Points at a string literal, so copying a medal is harmless. It already contains the "ach_"
    // and becomes the file name as it stands; two medals with the same name would write to the
    // same file.
    const char* name;
    Rgba colour;
    // Drawn by the same code as the atlas pictures, so a kind whose look depends on its colour has
    // to work in white.
    Kind sign;
};

// The colours repeat values from the atlas list but are separate constants, so a change there does
// not reach the medals.
std::vector<Medal> medals()
{
    const Rgba gold = rgb(250, 205, 60);
    const Rgba blue = rgb(70, 150, 230);
    const Rgba green = rgb(90, 190, 90);
    const Rgba red = rgb(220, 70, 60);
    const Rgba purple = rgb(140, 100, 210);
    const Rgba pink = rgb(240, 130, 180);
    return {
        {"ach_amo_one", pink, Kind::Sparkle},
        {"ach_amo_two", pink, Kind::Sparkle},
        {"ach_amo_four", pink, Kind::Gem},
        {"ach_amo_five", pink, Kind::Gem},
        {"ach_collectible_1", gold, Kind::Gem},
        {"ach_collectibles_10", gold, Kind::Box},
        {"ach_collectibles_all", gold, Kind::Sparkle},
        {"ach_confidence", blue, Kind::Arrow},
        {"ach_days_10", green, Kind::Calendar},
        {"ach_efficient_cut", blue, Kind::Bar},
        {"ach_embarrass", red, Kind::Question},
        {"ach_lastdrop", blue, Kind::Drop},
        {"ach_lite_all_ducks", gold, Kind::Duck},
        {"ach_mining_laser", red, Kind::Glow},
        {"ach_no_converter", purple, Kind::Wheel},
        {"ach_ocd", green, Kind::Ring},
        {"ach_poisonwater", green, Kind::Drop},
        {"ach_quickfinish", blue, Kind::Arrow},
        {"ach_quickfinish_2", purple, Kind::Arrow},
        {"ach_razaruz_dash", red, Kind::Arrow},
        {"ach_shallowbath", blue, Kind::Bar},
        {"ach_uglyduckling", rgb(160, 160, 170), Kind::Duck},
        {"ach_unlock_bonus", gold, Kind::Lock},
        {"ach_who", purple, Kind::Question},
    };
}

// Turns each description into pixels, then hands them over with the output paths to the function
// of the same name in KestovarTools, which does the writing. Its result is passed on unchanged.
bool writeAtlas(const std::string& content, const Atlas& atlas)
{
    // The qualified type is needed here: the plain name would give the description type, which has
    // no pixels.
    std::vector<KestovarTools::Picture> pictures;
    for (const Picture& picture : atlas.pictures)
    {
        const int size = picture.size;
        pictures.push_back(
            {picture.name, size, size, paintPixels(size, size, draw(picture.kind, size, picture.colour))});
    }
    KestovarTools::AtlasFiles files;
    // With "content" as the folder and the atlas "Textures/ui_atlas" this gives
    // "content/Textures/ui_atlas.png", with the image list beside it under the same base name.
    files.page = content + "/" + atlas.file + atlas.pageExtension;
    files.list = content + "/" + atlas.file + ".imagelist";
    // The path for the game leaves out the folder given on the command line, for example
    // "/Textures/ui_atlas.png", so the result does not depend on where the tool was told to write.
    // It must carry the same extension as the page.
    files.gameFile = "/" + atlas.file + atlas.pageExtension;
    files.basePath = atlas.prefix;
    files.drawScale = "1";
    files.comment = atlas.about + " Made by tools/bootgen.";
    return KestovarTools::writeAtlas("bootgen", files, pictures, KestovarTools::PageShape::Wide);
}

// Draws the medal's disc, lays the sign on top and writes one picture of its own, with no atlas or
// image list. The path is printed only once the picture has been written.
bool writeMedal(const std::string& content, const Medal& medal)
{
    constexpr int size = 128;
    // The corner value of 64 is half of the picture's 128, which rounds the square panel into a
    // full disc. If the size changes, this number has to change with it.
    Layers layers = panel(size, size, 64.0f, 8.0f, shade(medal.colour, 0.55f), medal.colour);
    // White signs, but the question mark is white on a disc of the sign's colour.
    const Rgba sign = medal.sign == Kind::Question ? shade(medal.colour, 0.6f) : rgb(255, 255, 255);
    // In white, kinds built from the main and the light colour, such as the gem and the star,
    // become plain silhouettes, while the lock keeps a grey keyhole.
    for (Layer& layer : draw(medal.sign, 80, sign))
    {
        // Signs are drawn in a box of 80 that starts at the origin; 24 is (128 - 80) / 2 and
        // centres it. They are appended after the panel's layers so that they lie on top of the
        // medal.
        layers.push_back({moved(layer.shape, 24.0f, 24.0f), layer.colour});
    }
    const std::string path = content + "/Textures/" + medal.name + ".png";
    if (!paint(path, size, size, layers))
    {
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

// Returns 0 when all was written, 1 when a picture or atlas failed and 2 for a wrong command line,
// so a calling script can tell them apart.
int main(int argc, char** argv)
{
    std::string content;
    // The count is tested first, so argv[1] is not read when it is absent. Exactly two arguments
    // are accepted; "--content=folder" in one piece leads to the usage text.
    if (argc == 3 && std::string(argv[1]) == "--content")
    {
        content = argv[2];
    }
    else
    {
        std::fprintf(stderr, "usage: bootgen --content <folder>\n");
        return 2;
    }
    // Stops at the first failure. Files written before it stay on disk, and neither the remaining
    // atlases nor the medals are attempted.
    for (const Atlas& atlas : atlases())
    {
        if (!writeAtlas(content, atlas))
        {
            return 1;
        }
    }
    for (const Medal& medal : medals())
    {
        if (!writeMedal(content, medal))
        {
            return 1;
        }
    }
    return 0;
}
