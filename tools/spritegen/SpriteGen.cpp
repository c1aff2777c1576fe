// Makes a small test atlas: a row-by-row grid of solid-colour frames, each
// colour unique, so a drawn frame can be told from the pixels it leaves. Writes
// <out>.png and <out>.imagelist (root "ImageList": "imgSize", "file",
// "textureBasePath", "drawScale", one "Image" per frame with "name", "rect",
// "offset").
//
//   spritegen --out tests/fixtures/Sprites/counter --image-path /Sprites/counter.png
//             [--frames 10] [--frame-size 16] [--base-path counter/] [--prefix frame]
//
// Frame i is named <prefix><i, two digits>.png and has the colour
// frameColour(i) below (also printed).

#include "PngWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Options
{
    std::string out;
    std::string imagePath;
    std::string basePath = "counter/";
    std::string prefix = "frame";
    int frames = 10;
    int frameSize = 16;
};

void frameColour(int i, uint8_t rgba[4])
{
    rgba[0] = static_cast<uint8_t>(20 + 23 * i);
    rgba[1] = static_cast<uint8_t>(240 - 19 * i);
    rgba[2] = static_cast<uint8_t>((i % 2) ? 200 : 60);
    rgba[3] = 255;
}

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
        else
        {
            std::fprintf(stderr, "spritegen: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || o.out.empty() || o.imagePath.empty() || o.frames <= 0 || o.frames > 10 || o.frameSize <= 0)
    {
        std::fprintf(stderr, "usage: spritegen --out PREFIX --image-path CONTENT_PATH [--frames 1-10] "
                             "[--frame-size PX] [--base-path P] [--prefix NAME]\n");
        return 2;
    }

    const int columns = 4;
    const int rows = (o.frames + columns - 1) / columns;
    const int width = nextPowerOfTwo(columns * o.frameSize);
    const int height = nextPowerOfTwo(rows * o.frameSize);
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
        const int x0 = (i % columns) * o.frameSize;
        const int y0 = (i / columns) * o.frameSize;
        uint8_t c[4];
        frameColour(i, c);
        for (int y = 0; y < o.frameSize; ++y)
        {
            for (int x = 0; x < o.frameSize; ++x)
            {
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
    const std::string listPath = o.out + ".imagelist";
    FILE* f = std::fopen(listPath.c_str(), "w");
    if (!f || std::fwrite(list.data(), 1, list.size(), f) != list.size() || std::fclose(f) != 0)
    {
        std::perror(listPath.c_str());
        return 1;
    }
    return 0;
}
