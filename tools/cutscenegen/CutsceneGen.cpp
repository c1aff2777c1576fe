// Makes the mystery show's sprites: the curtain (rolling in, opening,
// closing), the two halves of the magic box (closed, opening, open, moving)
// and the parts of the mystery duck (body, head, wing, top hat), drawn from
// plain shapes with 4 x 4 supersampling. The same files come out on every
// run.
//
//   cutscenegen --content content
//
// Each sprite goes to <content>/Sprites as a ".sprite" file, its
// ".imagelist" and its atlas picture (one row of frames).

#include "PngWriter.h"
#include "ShapePaint.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace KestovarTools;
using Layers = std::vector<Layer>;

// One named run of frames. Each frame is a function that returns its layers, so building the
// definitions paints nothing; writeSprite calls the functions one at a time.
struct SpriteAnim
{
    std::string name;
    std::string mode;
    float fps;
    std::vector<std::function<Layers()>> frames;
};

// All frames of a sprite share one size, which lets writeSprite place them in the atlas by
// multiplying.
struct SpriteDef
{
    std::string name;
    int frameWidth;
    int frameHeight;
    std::vector<SpriteAnim> animations;
};

// Paints the frames of all animations side by side into one picture and writes the two XML files
// along the way, so that rectangles, frame names and pixels come from the same loop. The curtain
// has 4 + 6 + 6 = 16 frames of 128 pixels, which makes an atlas of 2048 x 128. The folder must
// already exist, since it is not created here.
bool writeSprite(const std::string& folder, const SpriteDef& def)
{
    int count = 0;
    for (const SpriteAnim& a : def.animations)
        count += static_cast<int>(a.frames.size());
    const int fw = def.frameWidth;
    const int w = fw * count;
    const int h = def.frameHeight;
    std::vector<uint8_t> atlas(static_cast<std::size_t>(w) * h * 4, 0);
    std::ofstream list(folder + "/" + def.name + ".imagelist");
    std::ofstream sprite(folder + "/" + def.name + ".sprite");
    list << "<?xml version=\"1.0\"?>\n<!-- Made by tools/cutscenegen. -->\n<ImageList imgSize=\"" << w << " " << h
         << "\" file=\"/Sprites/" << def.name << ".png\" textureBasePath=\"" << def.name << "/\" drawScale=\"1\">\n";
    sprite << "<?xml version=\"1.0\"?>\n<!-- Made by tools/cutscenegen. -->\n<Sprite>\n";
    // Counts across all animations and is not reset between them, so each frame gets its own
    // column in the atlas.
    int slot = 0;
    for (const SpriteAnim& a : def.animations)
    {
        // Mode "loop" gets a loopCount of -1 and the other modes 0. The animation points at the
        // .imagelist, and its texture base path must be the same as the one in the list's header.
        sprite << "  <Animation name=\"" << a.name << "\" playbackMode=\"" << a.mode << "\" fps=\"" << a.fps
               << "\" loopCount=\"" << (a.mode == "loop" ? -1 : 0) << "\" textureBasePath=\"" << def.name
               << "/\" atlas=\"/Sprites/" << def.name << ".imagelist\">\n";
        for (std::size_t f = 0; f < a.frames.size(); ++f, ++slot)
        {
            // Painted at the default scale, so the buffer is exactly fw x h pixels, as the copy
            // below assumes.
            const std::vector<uint8_t> pixels = paintPixels(fw, h, a.frames[f]());
            // Rows of the frame lie fw pixels apart and rows of the atlas w pixels apart, so the
            // two indexes differ. Slot 2 of the curtain starts at x = 256 in each atlas row.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < fw; ++x)
                    for (int c = 0; c < 4; ++c)
                        atlas[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(slot * fw + x)) * 4 + c] =
                            pixels[(static_cast<std::size_t>(y) * fw + x) * 4 + c];
            // The number restarts with each animation, so the animation's name is what keeps
            // frames apart: "open0.png" and "move0.png". Both XML files must use the same string,
            // or the sprite's frame would have no matching entry in the list.
            const std::string frame = a.name + std::to_string(f) + ".png";
            list << "  <Image name=\"" << frame << "\" rect=\"" << slot * fw << " 0 " << fw << " " << h
                 << "\" offset=\"0 0\"/>\n";
            sprite << "    <Frame name=\"" << frame << "\"/>\n";
        }
        sprite << "  </Animation>\n";
    }
    list << "</ImageList>\n";
    sprite << "</Sprite>\n";
    // A text file that could not be opened shows up only here, through good(). The picture is
    // written first, so it may exist even when the result is false.
    return writePngRgba(folder + "/" + def.name + ".png", w, h, atlas) && list.good() && sprite.good();
}

const Rgba kRed = rgb(200, 40, 60);
const Rgba kRedDark = rgb(140, 25, 45);
const Rgba kGold = rgb(250, 210, 60);
const Rgba kPurple = rgb(110, 60, 170);
const Rgba kPurpleLight = rgb(170, 120, 230);
const Rgba kDuck = rgb(250, 215, 60);

// The curtain, 128 x 128: a rail, and cloth drawn `open` (0 closed, 1 open)
// towards both sides.
Layers curtain(float open)
{
    Layers l{{roundedBox(4, 6, 124, 16, 4), kGold}};
    // Each half is 60 pixels wide when closed, so the two meet at x = 64. Fully open it shrinks to
    // about 12 pixels at its own edge of the picture.
    const float side = 60.0f * (1.0f - 0.8f * open);
    for (int s = 0; s < 2; ++s)
    {
        const float x0 = s == 0 ? 4.0f : 124.0f - side;
        const float x1 = s == 0 ? 4.0f + side : 124.0f;
        l.push_back({roundedBox(x0, 14, x1, 124, 6), kRed});
        // Dark folds every 12 pixels, kept clear of the cloth's edge. The closed left half gets
        // them at x = 12, 24, 36 and 48; a fully open half is too narrow for one.
        for (float x = x0 + 8.0f; x < x1 - 4.0f; x += 12.0f)
            l.push_back({bar(x, 16, x, 122, 3), kRedDark});
    }
    return l;
}

// The curtain rolled up as a bundle turning as it slides in (frame f of 4).
Layers rolled(int f)
{
    // A quarter turn per frame: four frames make a full turn, so the loop runs on from the last
    // frame to the first without a jump.
    const float a = 1.5707964f * static_cast<float>(f);
    Layers l{{roundedBox(4, 6, 124, 16, 4), kGold}, {disc(64, 64, 36), kRed}};
    for (int i = 0; i < 3; ++i)
    {
        const float b = a + 2.0943951f * static_cast<float>(i);
        // The three bars are 120 degrees apart. They are 34 long with round ends of radius 2, so
        // they just reach the edge of the disc of radius 36.
        l.push_back({bar(64, 64, 64 + 34 * std::cos(b), 64 + 34 * std::sin(b), 4), kRedDark});
    }
    return l;
}

// The box's lid, 96 x 64, raised by `lift` pixels and tilted by `tilt`.
Layers boxTop(float lift, float tilt)
{
    // A larger lift means a smaller y. The lid's box covers rows 44 to 62 when closed and rows 19
    // to 37 at a lift of 25.
    const float y = 36.0f - lift;
    return {{triangle(6, y + 26 + tilt, 90, y + 26 - tilt, 48, y + 26), kPurple},
            {roundedBox(6, y + 8, 90, y + 26, 4), kPurple},
            {roundedBox(6, y + 14, 90, y + 20, 0), kGold},
            {star(48, y + 17, 8, 3.5f), kPurpleLight}};
}

// The box's body, 96 x 64, leaning by `lean` pixels.
Layers boxBottom(float lean)
{
    // Everything is shifted sideways by the same amount, so the band and star stay in place on the
    // box. The sides are 10 pixels from the frame's edges, which leaves room for the leans used
    // below, 3 pixels at most.
    return {{roundedBox(10 + lean, 4, 86 + lean, 60, 6), kPurple},
            {roundedBox(10 + lean, 26, 86 + lean, 34, 0), kGold},
            {star(48 + lean, 46, 9, 4), kPurpleLight}};
}

// Collects the definitions in the order in which main writes them. The frame functions run only
// later, in writeSprite, so those built in loops capture f by value; a reference would outlive the
// loop variable.
std::vector<SpriteDef> sprites()
{
    std::vector<SpriteDef> defs;

    SpriteAnim rollIn{"roll_in", "loop", 8.0f, {}};
    for (int f = 0; f < 4; ++f)
        rollIn.frames.push_back([f] { return rolled(f); });
    SpriteAnim opening{"curtainopen", "once", 8.0f, {}};
    SpriteAnim closing{"curtainclose", "once", 8.0f, {}};
    // Six frames step through 0, 0.2 and so on to 1, both ends included. Closing uses the same
    // steps backwards, so it starts on the picture where opening ends.
    for (int f = 0; f < 6; ++f)
    {
        opening.frames.push_back([f] { return curtain(static_cast<float>(f) / 5.0f); });
        closing.frames.push_back([f] { return curtain(1.0f - static_cast<float>(f) / 5.0f); });
    }
    defs.push_back({"mystery_curtain", 128, 128, {rollIn, opening, closing}});

    SpriteAnim topClosed{"CLOSED", "once", 8.0f, {[] { return boxTop(0, 0); }}};
    SpriteAnim topOpen{"open", "once", 8.0f, {}};
    // The last step, f = 5, gives boxTop(25, 10), the same picture as "opened", so changing from
    // one animation to the other shows no jump.
    for (int f = 0; f < 6; ++f)
        topOpen.frames.push_back([f] { return boxTop(5.0f * static_cast<float>(f), 2.0f * static_cast<float>(f)); });
    SpriteAnim topOpened{"opened", "once", 8.0f, {[] { return boxTop(25, 10); }}};
    SpriteAnim topMove{"move", "once", 8.0f, {}};
    // Starts from the opened lid and lowers it: the lift goes 25, 17, 9, 1.
    for (int f = 0; f < 4; ++f)
        topMove.frames.push_back([f] { return boxTop(25.0f - 8.0f * static_cast<float>(f), 10.0f - 3.0f * f); });
    defs.push_back({"mystery_box_top", 96, 64, {topClosed, topOpen, topOpened, topMove}});

    SpriteAnim bottomClosed{"CLOSED", "once", 8.0f, {[] { return boxBottom(0); }}};
    SpriteAnim bottomOpen{"open", "once", 8.0f, {}};
    // The box rattles while the lid rises, with every second frame leaning 1.5 pixels. It has six
    // frames at 8 per second, like the lid's "open", so both halves take equally long.
    for (int f = 0; f < 6; ++f)
        bottomOpen.frames.push_back([f] { return boxBottom(f % 2 == 0 ? 0.0f : 1.5f); });
    SpriteAnim bottomOpened{"opened", "once", 8.0f, {[] { return boxBottom(0); }}};
    SpriteAnim bottomMove{"move", "once", 8.0f, {}};
    // Swings between 3 pixels left and 3 pixels right, so the box covers x = 7 to 83 and then 13
    // to 89, within the 96-pixel frame.
    for (int f = 0; f < 4; ++f)
        bottomMove.frames.push_back([f] { return boxBottom(f % 2 == 0 ? -3.0f : 3.0f); });
    defs.push_back({"mystery_box_bottom", 96, 64, {bottomClosed, bottomOpen, bottomOpened, bottomMove}});

    // The duck's parts, each one frame.
    defs.push_back(
        {"mystery_duck_body",
         64,
         48,
         {{"IDLE", "once", 1.0f, {[] {
               // The lighter patch comes second in the list so that it is painted over the body.
               return Layers{{ellipse(32, 24, 30, 20), kDuck}, {ellipse(26, 28, 18, 10), rgb(255, 240, 150)}};
           }}}}});
    defs.push_back({"mystery_duck_head", 48, 48, {{"IDLE", "once", 1.0f, {[] {
                                                       // The beak starts at x = 36, inside the head's disc,
                                                       // which reaches to 40, so no gap shows between them.
                                                       // The eye is last and lies on top.
                                                       return Layers{
                                                           {disc(22, 24, 18), kDuck},
                                                           {triangle(36, 22, 47, 27, 36, 31), rgb(250, 140, 30)},
                                                           {disc(28, 19, 3.5f), rgb(30, 30, 40)}};
                                                   }}}}});
    defs.push_back({"mystery_duck_wing", 32, 32, {{"IDLE", "once", 1.0f, {[] {
                                                       return Layers{{ellipse(16, 16, 14, 8), rgb(235, 190, 40)}};
                                                   }}}}});
    defs.push_back({"mystery_duck_hat", 48, 48, {{"IDLE", "once", 1.0f, {[] {
                                                      // The crown reaches down to y = 38 and the brim
                                                      // starts at 36; the overlap joins them without a
                                                      // seam. The band and star follow so that they cover
                                                      // the crown.
                                                      return Layers{{roundedBox(4, 36, 44, 44, 3), kPurple},
                                                                    {roundedBox(12, 6, 36, 38, 3), kPurple},
                                                                    {roundedBox(12, 28, 36, 33, 0), kGold},
                                                                    {star(24, 18, 7, 3), kPurpleLight}};
                                                  }}}}});
    return defs;
}

} // namespace

int main(int argc, char** argv)
{
    std::string content;
    // Arguments are read in pairs. Unknown options are skipped with their value, a last argument
    // without a partner is ignored, and a repeated --content replaces the earlier one.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--content")
            content = argv[i + 1];
    }
    if (content.empty())
    {
        std::fprintf(stderr, "usage: cutscenegen --content <folder>\n");
        return 2;
    }
    for (const SpriteDef& def : sprites())
    {
        // The first failure ends the run with exit code 1; sprites written before it stay on disk.
        if (!writeSprite(content + "/Sprites", def))
            return 1;
        std::printf("%s/Sprites/%s.sprite\n", content.c_str(), def.name.c_str());
    }
    return 0;
}
