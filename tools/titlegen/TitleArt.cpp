// The pictures of the title screen, the age gate, the menu characters and
// the TV clips, drawn from plain shapes.

#include "TitleGen.h"

#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace TitleGen
{

using namespace KestovarTools;

namespace
{

// Blends all four channels, alpha included, in a straight line: t 0 gives `a`, t 1 gives `b`. t is
// not clamped, so a value outside 0 to 1 would run past the two colours.
Rgba mix(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Horizontal bands from `top` to `bottom` blending from one colour to another.
void gradient(std::vector<Layer>& layers, float x0, float x1, float top, float bottom, Rgba from, Rgba to, int bands)
{
    // Height of one band; the backdrop's 250 pixels in 40 bands make 6.25 each.
    const float step = (bottom - top) / bands;
    for (int i = 0; i < bands; ++i)
    {
        // Each band runs half a pixel into the next, which is painted over it, so no seam shows
        // between them. Dividing by bands - 1 lets the last band reach `to` exactly (39 / 39 with
        // 40 bands); a single band would divide by zero there, so it takes `from`.
        layers.push_back({roundedBox(x0, top + i * step, x1, top + (i + 1) * step + 0.5f, 0.0f),
                          mix(from, to, bands > 1 ? static_cast<float>(i) / (bands - 1) : 0.0f)});
    }
}

// A round button: a dark rim, a coloured face and a lighter upper half.
std::vector<Layer> roundButton(int size, Rgba rim, Rgba face)
{
    // Centre and half-width at once. At size 128 the rim's radius is 63, one pixel inside the
    // picture's edge, and the face's is 57, which leaves a rim 6 wide.
    const float c = size / 2.0f;
    // Layers are painted in list order, later ones over earlier ones, so callers push their symbol
    // after these three. The highlight is white with a low alpha so that the face's colour shows
    // through it.
    return {{disc(c, c, c - 1), rim},
            {disc(c, c, c - 7), face},
            {ellipse(c, c - size * 0.18f, c * 0.62f, c * 0.32f), rgb(255, 255, 255, 60)}};
}

std::vector<Layer> gearIcon()
{
    auto l = roundButton(128, rgb(30, 60, 110), rgb(70, 140, 220));
    for (int i = 0; i < 8; ++i)
    {
        // The angle starts at the top and goes clockwise, because y grows downwards: tooth 0
        // points up to (64, 24), tooth 2 points right to (104, 64).
        const float a = i * PI / 4.0f;
        l.push_back(
            {bar(64 + 26 * std::sin(a), 64 - 26 * std::cos(a), 64 + 40 * std::sin(a), 64 - 40 * std::cos(a), 14),
             rgb(255, 255, 255)});
    }
    // The teeth start 26 from the centre, inside this hub of radius 30, so they join it without a
    // gap.
    l.push_back({disc(64, 64, 30), rgb(255, 255, 255)});
    // The hole is painted, not cut out: its colour has to stay the same as the face colour given
    // to roundButton above.
    l.push_back({disc(64, 64, 12), rgb(70, 140, 220)});
    return l;
}

std::vector<Layer> trophyIcon()
{
    auto l = roundButton(128, rgb(120, 80, 10), rgb(240, 180, 40));
    l.push_back({star(64, 66, 40, 17), rgb(255, 250, 220)});
    return l;
}

std::vector<Layer> moreIcon()
{
    auto l = roundButton(128, rgb(30, 90, 30), rgb(90, 190, 70));
    l.push_back({bar(64, 34, 64, 94, 18), rgb(255, 255, 255)});
    l.push_back({bar(34, 64, 94, 64, 18), rgb(255, 255, 255)});
    return l;
}

std::vector<Layer> heartIcon()
{
    auto l = roundButton(128, rgb(110, 20, 50), rgb(230, 80, 120));
    // The two lobes overlap between x 61 and 67, and the triangle below starts at y 62, within
    // both discs, so the three white shapes merge into one heart.
    l.push_back({disc(50, 56, 17), rgb(255, 255, 255)});
    l.push_back({disc(78, 56, 17), rgb(255, 255, 255)});
    l.push_back({triangle(35, 62, 93, 62, 64, 96), rgb(255, 255, 255)});
    return l;
}

std::vector<Layer> bubbleIcon()
{
    auto l = roundButton(128, rgb(20, 80, 110), rgb(60, 180, 220));
    l.push_back({roundedBox(30, 34, 98, 82, 14), rgb(255, 255, 255)});
    // The tail starts at y 78, four pixels above the bubble's lower edge, so that the two join.
    l.push_back({triangle(44, 78, 62, 78, 40, 98), rgb(255, 255, 255)});
    for (float y : {48.0f, 58.0f, 68.0f})
    {
        // The lines of writing use the button's face colour, so they look like gaps in the white
        // bubble; change both together.
        l.push_back({bar(42, y, 86, y, 5), rgb(60, 180, 220)});
    }
    return l;
}

std::vector<Layer> badge()
{
    // The two ribbon tails come first so that the medal, which reaches down to y 78, hides their
    // upper ends and only the points hang out below it.
    return {{triangle(30, 50, 48, 50, 26, 94), rgb(200, 40, 40)},
            {triangle(48, 50, 66, 50, 70, 94), rgb(40, 90, 200)},
            {disc(48, 42, 36), rgb(150, 100, 10)},
            {disc(48, 42, 31), rgb(250, 200, 50)},
            {star(48, 44, 24, 10), rgb(255, 250, 220)}};
}

// A TV set whose screen (where the clips play) is centred at (0.518, 0.588)
// of the picture, 0.66 x 0.495 of its height.
std::vector<Layer> tvSet()
{
    // The aerials and feet come before the case, which covers their inner ends. The last box is
    // the screen: 85 x 63 pixels centred at (66.5, 75.5), which divided by 128 gives about the
    // fractions above. Keep those figures in step when the box moves.
    return {{bar(52, 32, 30, 6, 5), rgb(60, 60, 70)},
            {bar(76, 32, 100, 6, 5), rgb(60, 60, 70)},
            {disc(30, 6, 5), rgb(220, 60, 60)},
            {disc(100, 6, 5), rgb(220, 60, 60)},
            {roundedBox(22, 118, 36, 127, 3), rgb(70, 40, 20)},
            {roundedBox(92, 118, 106, 127, 3), rgb(70, 40, 20)},
            {roundedBox(8, 30, 122, 121, 16), rgb(90, 50, 24)},
            {roundedBox(12, 34, 118, 117, 13), rgb(170, 104, 52)},
            {roundedBox(20, 40, 112, 111, 10), rgb(40, 30, 24)},
            {roundedBox(24, 44, 109, 107, 8), rgb(20, 24, 30)}};
}

std::vector<Layer> showButton()
{
    auto l = panel(128, 64, 30, 4, rgb(120, 20, 20), rgb(220, 60, 50));
    // The gloss goes in before the arrow, so it lightens the panel but not the white triangle.
    l.push_back({ellipse(64, 20, 50, 10), rgb(255, 255, 255, 50)});
    l.push_back({triangle(52, 16, 52, 48, 82, 32), rgb(255, 255, 255)});
    return l;
}

std::vector<Layer> giftBox()
{
    // Painted from back to front: the lid overhangs the box by four pixels on each side and covers
    // its top edge, the ribbon crosses both, and the knot hides the place where the two loops of
    // the bow meet.
    return {{roundedBox(14, 40, 82, 90, 6), rgb(200, 40, 80)}, {roundedBox(10, 30, 86, 46, 4), rgb(230, 60, 100)},
            {bar(48, 30, 48, 90, 12), rgb(250, 220, 80)},      {ellipse(36, 22, 14, 9), rgb(250, 220, 80)},
            {ellipse(60, 22, 14, 9), rgb(250, 220, 80)},       {disc(48, 26, 6), rgb(240, 190, 50)}};
}

std::vector<Layer> backdrop()
{
    std::vector<Layer> l;
    // The sky runs down to 250 while the wall starts at 248 and is painted later, so the wall
    // covers the sky's lower edge and no gap can open between them.
    gradient(l, 0, 256, 0, 250, rgb(120, 190, 235), rgb(215, 238, 250), 40);
    // Wall tiles below, with their grout.
    l.push_back({roundedBox(0, 248, 256, 384, 0), rgb(150, 175, 190)});
    for (int row = 0; row < 5; ++row)
    {
        for (int col = 0; col < 8; ++col)
        {
            // Odd rows are shifted by half a tile, 16 pixels, so that the upright joints of
            // neighbouring rows do not line up.
            const float x = col * 32.0f + (row % 2) * 16.0f - 16.0f;
            // Five rows of 28 from y 250 reach 390, past the picture's 384, so the bottom row is
            // cut by the edge.
            const float y = 250.0f + row * 28.0f;
            // The 1.5 pixel inset on every side turns a 32 x 28 cell into a 29 x 25 tile and
            // leaves 3 pixels of the wall colour between neighbours as grout.
            l.push_back({roundedBox(x + 1.5f, y + 1.5f, x + 30.5f, y + 26.5f, 3), rgb(225, 240, 246)});
        }
    }
    // Soap bubbles in the air.
    const float bubbles[][3] = {{40, 60, 14}, {210, 40, 10}, {180, 130, 18}, {70, 170, 9}, {120, 95, 6}};
    for (const auto& b : bubbles)
    {
        // A full-turn arc is a ring, here 2.5 wide, so the backdrop stays visible through the
        // bubble. A radius must be above 2.5 for the ring to have a hole; the smallest here is 6.
        l.push_back({arc(b[0], b[1], b[2] - 2.5f, b[2], 0.0f, 2.0f * PI), rgb(255, 255, 255, 200)});
        // The glint is placed and sized by the bubble's radius: radius 14 puts it 4.9 pixels left
        // and up, with a radius of about 3.
        l.push_back({disc(b[0] - b[2] * 0.35f, b[1] - b[2] * 0.35f, b[2] * 0.22f), rgb(255, 255, 255, 220)});
    }
    return l;
}

std::vector<Layer> curtainStripes()
{
    std::vector<Layer> l;
    const Rgba colours[] = {rgb(250, 250, 255), rgb(130, 195, 240), rgb(250, 250, 255), rgb(250, 200, 120)};
    for (int i = 0; i < 4; ++i)
    {
        l.push_back({roundedBox(i * 32.0f, 0, i * 32.0f + 32.0f, 256, 0), colours[i]});
        // A faint dark strip over the last two pixels of each stripe shades it like a fold; it
        // must follow its stripe or be painted over.
        l.push_back({roundedBox(i * 32.0f + 30.0f, 0, i * 32.0f + 32.0f, 256, 0), rgb(0, 0, 0, 30)});
    }
    for (int i = 0; i < 4; ++i)
    {
        // One ring per stripe, centred on it: 16, 48, 80 and 112.
        l.push_back({arc(i * 32.0f + 16.0f, 10, 4, 7, 0.0f, 2.0f * PI), rgb(200, 200, 210)});
    }
    return l;
}

std::vector<Layer> tile()
{
    // The dots lie 32 apart and none touches an edge, so copies laid side by side carry on the
    // same spacing: the dot at 48 is followed by one at 64 + 16 = 80.
    return {{roundedBox(0, 0, 64, 64, 0), rgb(120, 170, 220)},
            {disc(16, 16, 7), rgb(150, 195, 235)},
            {disc(48, 48, 7), rgb(150, 195, 235)},
            {disc(48, 16, 3), rgb(170, 210, 240)},
            {disc(16, 48, 3), rgb(170, 210, 240)}};
}

// The part of one shape outside another.
Shape without(Shape outer, Shape inner)
{
    // Captures by value because the returned test outlives both parameters; references to them
    // would dangle.
    return [=](float x, float y) { return outer(x, y) && !inner(x, y); };
}

// A border round the wheel's window, and the band that marks the chosen entry.
std::vector<Layer> spinnerFrame()
{
    // Both shapes are cut out rather than painted over, so the inside of the window and of the
    // band stays transparent and what lies behind can be seen. The band spans y 106 to 150,
    // centred on 128, the middle of the picture.
    return {{without(roundedBox(0, 0, 128, 256, 16), roundedBox(8, 8, 120, 248, 10)), rgb(70, 48, 40)},
            {without(roundedBox(4, 106, 124, 150, 6), roundedBox(8, 110, 120, 146, 4)), rgb(250, 200, 70)}};
}

std::vector<Layer> spinnerCell()
{
    // The smaller light box on the grey one leaves a border of 3 pixels.
    return {{roundedBox(0, 0, 64, 64, 8), rgb(190, 190, 200)}, {roundedBox(3, 3, 61, 61, 6), rgb(250, 250, 252)}};
}

// The body colours of a character: skin, its outline and its belly.
struct Colours
{
    Rgba skin;
    Rgba edge;
    Rgba belly;
};

// body, arm and foot all take their colours from here, which keeps a character's separate parts
// matching.
Colours coloursOf(Character who)
{
    // Whoever is not Tobbel gets the orange set, so a character added to the enum would need its
    // own branch here and in body.
    if (who == Character::Tobbel)
    {
        return {rgb(70, 160, 230), rgb(24, 70, 130), rgb(180, 225, 250)};
    }
    return {rgb(245, 150, 60), rgb(130, 60, 20), rgb(255, 215, 160)};
}

// `look` moves the pupil and its glint sideways, positive to the right. The pupil's radius is 7
// and the white is 12 wide to each side, so the 3 used by body keeps it clear of the rim.
std::vector<Layer> eye(float cx, float cy, float look)
{
    return {{ellipse(cx, cy, 15, 19), rgb(30, 30, 40)},
            {ellipse(cx, cy, 12, 16), rgb(255, 255, 255)},
            {disc(cx + look, cy + 3, 7), rgb(30, 30, 40)},
            {disc(cx + look - 2, cy, 2.5f), rgb(255, 255, 255)}};
}

// The order of the layers matters: horns behind the body, then outline, skin and belly, then the
// drop on the head, and the face last.
std::vector<Layer> body(Character who)
{
    const Colours c = coloursOf(who);
    std::vector<Layer> l;
    // The horns are pushed before the body so that its ellipse hides their bases. The right one
    // mirrors the left about x 72: 34 becomes 110, 54 becomes 90.
    if (who != Character::Tobbel)
    {
        // Two small horns.
        l.push_back({triangle(34, 46, 54, 36, 30, 4), c.edge});
        l.push_back({triangle(110, 46, 90, 36, 114, 4), c.edge});
        l.push_back({triangle(38, 42, 52, 36, 33, 12), c.belly});
        l.push_back({triangle(106, 42, 92, 36, 111, 12), c.belly});
    }
    // The outline is the same ellipse made 5 larger in both directions and painted first; arm and
    // foot do it with 4.
    l.push_back({ellipse(72, 112, 68, 86), c.edge});
    l.push_back({ellipse(72, 112, 63, 81), c.skin});
    l.push_back({ellipse(72, 140, 40, 48), c.belly});
    // The drop comes after the body because it overlaps the top of the head: its disc reaches y 50
    // while the body starts at 26. A triangle and a disc make the dark outline, and smaller copies
    // fill it.
    if (who == Character::Tobbel)
    {
        // A drop on his head.
        l.push_back({triangle(58, 30, 86, 30, 72, 1), c.edge});
        l.push_back({disc(72, 34, 16), c.edge});
        l.push_back({triangle(62, 30, 82, 30, 72, 7), rgb(150, 215, 255)});
        l.push_back({disc(72, 34, 12), rgb(150, 215, 255)});
        l.push_back({disc(67, 30, 3), rgb(255, 255, 255)});
    }
    // Both eyes get the same `look`, so they turn the same way: right for Tobbel, left for the
    // other.
    for (const Layer& part : eye(52, 86, who == Character::Tobbel ? 3.0f : -3.0f))
    {
        l.push_back(part);
    }
    for (const Layer& part : eye(92, 86, who == Character::Tobbel ? 3.0f : -3.0f))
    {
        l.push_back(part);
    }
    // The arc's last two values are angles in radians, so the mouth covers 2.5 radians of a ring
    // between radius 14 and 19.
    l.push_back({arc(72, 114, 14, 19, 1.9f, 4.4f), rgb(30, 30, 40)});
    l.push_back({ellipse(40, 118, 9, 6), rgb(255, 120, 130, 120)});
    l.push_back({ellipse(104, 118, 9, 6), rgb(255, 120, 130, 120)});
    return l;
}

std::vector<Layer> arm(Character who)
{
    const Colours c = coloursOf(who);
    return {{ellipse(18, 32, 16, 31), c.edge}, {ellipse(18, 32, 12, 27), c.skin}};
}

std::vector<Layer> foot(Character who)
{
    const Colours c = coloursOf(who);
    // The foot is filled with the belly colour, not the skin colour that the arm uses.
    return {{ellipse(24, 15, 23, 14), c.edge}, {ellipse(24, 15, 19, 10), c.belly}};
}

// Clip 0: colour bars with a bright band rolling down.
std::vector<Layer> tvBars(int frame)
{
    std::vector<Layer> l;
    const Rgba bars[] = {rgb(230, 230, 230), rgb(230, 230, 40), rgb(40, 220, 230), rgb(40, 210, 40),
                         rgb(220, 40, 220),  rgb(220, 40, 40),  rgb(40, 40, 220)};
    for (int i = 0; i < 7; ++i)
    {
        // Seven bars of about 13.7 pixels each; the extra half pixel runs under the next bar and
        // hides the seam.
        l.push_back({roundedBox(i * 96.0f / 7.0f, 0, (i + 1) * 96.0f / 7.0f + 0.5f, 72, 0), bars[i]});
    }
    // Nine pixels a frame times eight frames is the full height of 72, so the last frame has the
    // band at 63 to 71. A change of TV_FRAMES needs a new step here.
    const float y = frame * 9.0f;
    l.push_back({roundedBox(0, y, 96, y + 8, 0), rgb(255, 255, 255, 150)});
    return l;
}

// Clip 1: a drop bouncing on a floor.
std::vector<Layer> tvDrop(int frame)
{
    // Runs from exactly 0 on the first frame to exactly 1 on the last; without the cast the
    // integer division would give 0 on every frame but the last.
    const float t = frame / static_cast<float>(TV_FRAMES - 1);
    const float x = 14.0f + 68.0f * t;
    // The absolute sine over one full turn makes two hops, on the floor at t 0, 0.5 and 1. No
    // frame falls on 0.5: frames 3 and 4 lie on either side of it, both with y near 38.6.
    const float height = std::fabs(std::sin(t * 2.0f * PI));
    // At rest y is 56 and the disc of radius 8 reaches 64, just over the floor's edge at 62.
    const float y = 56.0f - 40.0f * height;
    return {{roundedBox(0, 0, 96, 72, 0), rgb(24, 40, 80)},
            {roundedBox(0, 62, 96, 72, 0), rgb(90, 70, 50)},
            {triangle(x - 7, y - 2, x + 7, y - 2, x, y - 18), rgb(120, 200, 255)},
            {disc(x, y, 8), rgb(120, 200, 255)},
            {disc(x - 3, y - 3, 2), rgb(255, 255, 255)}};
}

// Clip 2: waves rolling under a sun.
std::vector<Layer> tvWaves(int frame)
{
    std::vector<Layer> l = {{roundedBox(0, 0, 96, 72, 0), rgb(150, 210, 250)}, {disc(74, 18, 10), rgb(255, 220, 80)}};
    l.push_back({roundedBox(0, 46, 96, 72, 0), rgb(40, 110, 200)});
    // Starts one crest left of the picture so that one can roll in as the row moves right. Crests
    // are 20 apart and move 2.5 a frame, so eight frames make one whole spacing.
    for (int i = -1; i < 6; ++i)
    {
        const float x = i * 20.0f + frame * 2.5f;
        // The crest has the sea's own colour, so only the part above y 46 shows, as a bump up to 9
        // pixels high.
        l.push_back({disc(x, 47, 10), rgb(40, 110, 200)});
        l.push_back({disc(x + 4, 44, 3), rgb(230, 245, 255)});
    }
    return l;
}

} // namespace

std::vector<Picture> titleTextures()
{
    // The drawing functions use fixed pixel positions, so each width and height here has to match
    // the one its function was drawn for. The names become file names below Textures when main
    // writes the pictures.
    return {paintedPicture("title_backdrop.png", 256, 384, backdrop()),
            paintedPicture("title_button_settings.png", 128, 128, gearIcon()),
            paintedPicture("title_button_achievements.png", 128, 128, trophyIcon()),
            paintedPicture("title_button_more.png", 128, 128, moreIcon()),
            paintedPicture("title_button_social.png", 128, 128, heartIcon()),
            paintedPicture("title_button_microblog.png", 128, 128, bubbleIcon()),
            paintedPicture("title_badge.png", 96, 96, badge()),
            // Shown some 140 pixels wide at phone-hd.
            paintedPicture("title_tv.png", 128, 128, tvSet(), 1.25f),
            paintedPicture("title_show.png", 128, 64, showButton()),
            paintedPicture("title_wish.png", 96, 96, giftBox()),
            paintedPicture("shower_curtain_01_FESTIVANE_2012.png", 128, 256, curtainStripes()),
            paintedPicture("age_backdrop_tile.png", 64, 64, tile()),
            paintedPicture("spinner_frame.png", 128, 256, spinnerFrame()),
            paintedPicture("spinner_cell.png", 64, 64, spinnerCell())};
}

std::vector<Picture> characterParts(Character character)
{
    // The part names must stay the ones writeCharacter puts in the sprite files. Both characters
    // can share them because each has its own atlas. The parts are painted upright and turned
    // afterwards, so the coordinates above read with the head at the top.
    return {turnedUpsideDown(paintedPicture("body.png", 144, 200, body(character))),
            turnedUpsideDown(paintedPicture("arm.png", 36, 64, arm(character))),
            turnedUpsideDown(paintedPicture("foot.png", 48, 30, foot(character)))};
}

std::vector<Picture> tvFrames()
{
    std::vector<Picture> frames;
    for (int frame = 0; frame < TV_FRAMES; ++frame)
    {
        // writeTv builds the same names from clip and frame number, so the two must change
        // together. The clips are listed by hand: raising TV_CLIPS also needs another line here.
        frames.push_back(paintedPicture("tv0_" + std::to_string(frame) + ".png", 96, 72, tvBars(frame)));
        frames.push_back(paintedPicture("tv1_" + std::to_string(frame) + ".png", 96, 72, tvDrop(frame)));
        frames.push_back(paintedPicture("tv2_" + std::to_string(frame) + ".png", 96, 72, tvWaves(frame)));
    }
    return frames;
}

} // namespace TitleGen
