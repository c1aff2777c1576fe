// Makes a small test atlas: a row-by-row grid of solid-colour frames, each
// colour unique, so a drawn frame can be told from the pixels it leaves. Writes
// <out>.png and <out>.imagelist (root "ImageList": "imgSize", "file",
// "textureBasePath", "drawScale", one "Image" per frame with "name", "rect",
// "offset").
//
//   spritegen --out tests/fixtures/Sprites/counter --image-path /Sprites/counter.png
//             [--frames 10] [--frame-size 16] [--base-path counter/] [--prefix frame]
//             [--colour "R G B A"]
//             [--sprite OUT.sprite --atlas-path /Sprites/counter.imagelist [--animation NAME[:once]]...
//              [--fps 10]]
//
// Frame i is named <prefix><i, two digits>.png and has the colour
// frameColour(i) below (also printed), or the one --colour gives every frame.
// With --sprite it also writes a sprite file (root "Sprite") with one
// animation over every frame of the atlas, which it names by --atlas-path, per
// --animation (default one looping "test"); ":once" plays it once.

#include "PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Reads its command line in main into one Options value, checks it as a whole, then draws the
// pixels and builds the atlas list in a single loop over the frames, so a frame's rectangle in the
// list and its place in the image come from the same numbers. The image is written first, then the
// list, then the sprite text if one was asked for, and a failed write ends the run there. Exit
// code 2 means bad arguments, 1 a failed write.
struct Options
{
    std::string out;
    std::string imagePath;
    std::string basePath = "counter/";
    std::string prefix = "frame";
    int frames = 10;
    int frameSize = 16;
    // Needed beside the colour itself: "0 0 0" is a valid choice and equals the default bytes.
    bool hasColour = false;
    uint8_t colour[4] = {0, 0, 0, 255};
    std::string sprite;
    std::string atlasPath;
    std::vector<std::string> animations;
    int fps = 10;
};

// Takes three or four numbers; with three, alpha keeps the 255 preset in v. Empty or non-numeric
// text makes sscanf return less than 3 and is refused. Channels are stored as they are checked, so
// "10 20 300" has already changed the first two when it fails; use rgba only after a true result.
bool parseColour(const char* text, uint8_t rgba[4])
{
    int v[4] = {0, 0, 0, 255};
    const int n = std::sscanf(text, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    if (n < 3)
    {
        return false;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (v[i] < 0 || v[i] > 255)
        {
            return false;
        }
        rgba[i] = static_cast<uint8_t>(v[i]);
    }
    return true;
}

bool writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    // The result of fclose counts too, since buffered text may reach the disk only then.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
    {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

// Red climbs by 23 a frame, from 20 to 227 over frames 0 to 9, so it fits a byte and alone keeps
// the colours distinct. Frame 3 gives 89 183 200 255. A higher frame limit in main needs these
// steps checked again: 20 + 23 * 11 is 273, which wraps to 17.
void frameColour(int i, uint8_t rgba[4])
{
    rgba[0] = static_cast<uint8_t>(20 + 23 * i);
    rgba[1] = static_cast<uint8_t>(240 - 19 * i);
    rgba[2] = static_cast<uint8_t>((i % 2) ? 200 : 60);
    rgba[3] = 255;
}

// Doubles from 1 until v is reached: 40 gives 64, 64 stays 64.
int nextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
    {
        p *= 2;
    }
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // Options come strictly as key and value pairs. A repeated option replaces the earlier value,
    // except --animation, which adds to the list.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--out")
            o.out = value;
        else if (key == "--image-path")
            o.imagePath = value;
        else if (key == "--base-path")
            o.basePath = value;
        else if (key == "--prefix")
            o.prefix = value;
        else if (key == "--frames")
            o.frames = std::atoi(value);
        else if (key == "--frame-size")
            o.frameSize = std::atoi(value);
        else if (key == "--colour")
        {
            if (!parseColour(value, o.colour))
            {
                std::fprintf(stderr, "spritegen: --colour wants \"R G B [A]\", each 0-255\n");
                return 2;
            }
            o.hasColour = true;
        }
        else if (key == "--sprite")
            o.sprite = value;
        else if (key == "--atlas-path")
            o.atlasPath = value;
        else if (key == "--animation")
            o.animations.push_back(value);
        else if (key == "--fps")
            o.fps = std::atoi(value);
        else
        {
            std::fprintf(stderr, "spritegen: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    // argv[0] plus whole pairs makes argc odd, so an even argc means a last key without its value,
    // which the loop above passed over. atoi gives 0 for text that is no number, so the <= 0 tests
    // catch that as well.
    if (argc % 2 == 0 || o.out.empty() || o.imagePath.empty() || o.frames <= 0 || o.frames > 10 || o.frameSize <= 0 ||
        (!o.sprite.empty() && (o.atlasPath.empty() || o.fps <= 0)))
    {
        std::fprintf(stderr, "usage: spritegen --out PREFIX --image-path CONTENT_PATH [--frames 1-10] "
                             "[--frame-size PX] [--base-path P] [--prefix NAME] [--colour \"R G B A\"] "
                             "[--sprite FILE --atlas-path CONTENT_PATH [--animation NAME[:once]]... [--fps N]]\n");
        return 2;
    }

    const int columns = 4;
    // Rounds up so a part-filled last row counts: 10 frames need (10 + 3) / 4 = 3 rows. At 16
    // pixels a frame the grid is 64 by 48 and the image 64 by 64.
    const int rows = (o.frames + columns - 1) / columns;
    const int width = nextPowerOfTwo(columns * o.frameSize);
    const int height = nextPowerOfTwo(rows * o.frameSize);
    // Zero-filled, so cells without a frame and the padding up to the power of two stay fully
    // transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);

    std::string list;
    char line[256];
    std::snprintf(line, sizeof line,
                  "<?xml version=\"1.0\"?>\n<ImageList imgSize=\"%d %d\" file=\"%s\" textureBasePath=\"%s\" "
                  "drawScale=\"1\">\n",
                  width, height, o.imagePath.c_str(), o.basePath.c_str());
    list += line;
    for (int i = 0; i < o.frames; ++i)
    {
        // Frame 5 lies in column 1, row 1, so at 16 pixels its corner is 16, 16.
        const int x0 = (i % columns) * o.frameSize;
        const int y0 = (i / columns) * o.frameSize;
        uint8_t c[4];
        frameColour(i, c);
        if (o.hasColour)
        {
            std::copy(o.colour, o.colour + 4, c);
        }
        for (int y = 0; y < o.frameSize; ++y)
        {
            for (int x = 0; x < o.frameSize; ++x)
            {
                // The row stride is the padded image width, not the width of the four columns. In
                // a 64-wide image, frame 5 starts at byte (16 * 64 + 16) * 4 = 4160.
                uint8_t* p = &pixels[(static_cast<size_t>(y0 + y) * width + (x0 + x)) * 4];
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
                p[3] = c[3];
            }
        }
        std::snprintf(line, sizeof line, "  <Image name=\"%s%02d.png\" rect=\"%d %d %d %d\" offset=\"0 0\"/>\n",
                      o.prefix.c_str(), i, x0, y0, o.frameSize, o.frameSize);
        list += line;
        std::printf("spritegen: %s%02d.png colour %d %d %d %d\n", o.prefix.c_str(), i, c[0], c[1], c[2], c[3]);
    }
    list += "</ImageList>\n";

    if (!KestovarTools::writePngRgba(o.out + ".png", width, height, pixels))
    {
        return 1;
    }
    if (!writeText(o.out + ".imagelist", list))
    {
        return 1;
    }
    if (o.sprite.empty())
    {
        return 0;
    }
    // Filled in only now, so that names given on the command line replace the default instead of
    // joining it.
    if (o.animations.empty())
    {
        o.animations.push_back("test");
    }
    std::string sprite = "<?xml version=\"1.0\"?>\n<!-- Made by tools/spritegen. -->\n<Sprite>\n";
    for (const std::string& entry : o.animations)
    {
        // Splits at the first colon; without one, substr takes the whole entry. "walk:once" plays
        // once, while any other suffix, as in "walk:fast", is dropped and the animation loops.
        const size_t colon = entry.find(':');
        const std::string name = entry.substr(0, colon);
        const bool once = colon != std::string::npos && entry.substr(colon + 1) == "once";
        // An entry such as ":once" ends up here. The atlas and its list are already on disk by
        // then, but no sprite file is written.
        if (name.empty())
        {
            std::fprintf(stderr, "spritegen: --animation wants a name\n");
            return 2;
        }
        std::snprintf(line, sizeof line,
                      "  <Animation name=\"%s\" playbackMode=\"%s\" fps=\"%d\" loopCount=\"%d\" "
                      "textureBasePath=\"%s\" atlas=\"%s\">\n",
                      name.c_str(), once ? "once" : "loop", o.fps, once ? 1 : -1, o.basePath.c_str(),
                      o.atlasPath.c_str());
        sprite += line;
        for (int i = 0; i < o.frames; ++i)
        {
            // Must keep the same name pattern as the Image entries above, as the name is what ties
            // a frame to its rectangle.
            std::snprintf(line, sizeof line, "    <Frame name=\"%s%02d.png\"/>\n", o.prefix.c_str(), i);
            sprite += line;
        }
        sprite += "  </Animation>\n";
    }
    sprite += "</Sprite>\n";
    return writeText(o.sprite, sprite) ? 0 : 1;
}
