// levelgen: turns level text maps into level images.
//
//   levelgen MAP.txt...              writes MAP.png beside each map
//   levelgen --out LEVEL.png MAP.txt writes one map to the given file
//
// The map format is in README.md beside this file.

#include "LevelTextMap.h"
#include "PngWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: levelgen MAP.txt...\n       levelgen --out LEVEL.png MAP.txt\n");
    return 2;
}

bool convert(const std::string& mapPath, const std::string& imagePath)
{
    std::ifstream in(mapPath, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "levelgen: cannot read %s\n", mapPath.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Ondrel::LevelTextMap::Image image;
    std::string error;
    if (!Ondrel::LevelTextMap::parse(text.str(), image, error))
    {
        std::fprintf(stderr, "levelgen: %s: %s\n", mapPath.c_str(), error.c_str());
        return false;
    }
    return KestovarTools::writePngRgba(imagePath, image.width, image.height, image.rgba);
}

std::string besideMap(const std::string& mapPath)
{
    const size_t slash = mapPath.find_last_of('/');
    const size_t dot = mapPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? mapPath.substr(0, dot) : mapPath) + ".png";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        return usage();
    }
    if (args[0] == "--out")
    {
        if (args.size() != 3)
        {
            return usage();
        }
        return convert(args[2], args[1]) ? 0 : 1;
    }
    bool ok = true;
    for (const std::string& map : args)
    {
        if (map.rfind("--", 0) == 0)
        {
            return usage();
        }
        ok = convert(map, besideMap(map)) && ok;
    }
    return ok ? 0 : 1;
}
