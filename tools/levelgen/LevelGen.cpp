// levelgen: turns level text maps into level images.
//
//   levelgen [--zorrit] MAP.txt...              writes MAP.png beside each map
//   levelgen [--zorrit] --out LEVEL.png MAP.txt writes one map to the given file
//
// --zorrit reads the maps with the sibling game's legend.
//
// The map format is in README.md beside this file.

#include "LevelTextMap.h"
#include "PngWriter.h"
#include "ZorritTextMap.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: levelgen [--zorrit] MAP.txt...\n       levelgen [--zorrit] --out LEVEL.png MAP.txt\n");
    return 2;
}

bool convert(const KestovarTools::TextMap::Legend& legend, const std::string& mapPath, const std::string& imagePath)
{
    std::ifstream in(mapPath, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "levelgen: cannot read %s\n", mapPath.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    KestovarTools::TextMap::Image image;
    std::string error;
    if (!KestovarTools::TextMap::parse(legend, text.str(), image, error))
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
    const KestovarTools::TextMap::Legend* legend = &Ondrel::LevelTextMap::legend();
    if (!args.empty() && args[0] == "--zorrit")
    {
        legend = &Zorrit::LevelTextMap::legend();
        args.erase(args.begin());
    }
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
        return convert(*legend, args[2], args[1]) ? 0 : 1;
    }
    bool ok = true;
    for (const std::string& map : args)
    {
        if (map.rfind("--", 0) == 0)
        {
            return usage();
        }
        ok = convert(*legend, map, besideMap(map)) && ok;
    }
    return ok ? 0 : 1;
}
