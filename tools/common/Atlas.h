#pragma once

// Texture atlases as the content tools write them: pictures packed onto one
// page of a power-of-two size, the page as a PNG file and the image list the
// game reads ("<ImageList>" with one "<Image>" per picture).

#include <cstdint>
#include <string>
#include <vector>

namespace KestovarTools
{

// One picture, straight RGBA rows from the top.
struct Picture
{
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct Placement
{
    int x = 0;
    int y = 0;
};

struct Packing
{
    int width = 0;
    int height = 0;
    std::vector<Placement> places; // in the order of the pictures given
};

enum class PageShape
{
    Square, // the smallest square that holds everything
    Wide,   // the narrowest page no taller than wide; its height then cut to what the shelves need (at least 16)
};

// Shelf packing, tallest first (equal heights keep their order), 2 pixels
// apart, starting from a 64-pixel page and doubling it.
Packing shelfPack(const std::vector<Picture>& pictures, PageShape shape);

// Writes a text file, making its folder; prints the path, or the reason it
// could not be written (prefixed with the tool's name) and returns false.
bool writeText(const char* tool, const std::string& path, const std::string& text);

struct AtlasFiles
{
    std::string page;      // the page file to write: PNG, or a JPEG (no alpha) when it ends in ".jpg"
    std::string list;      // the image list file to write
    std::string gameFile;  // the page as the game names it ("file")
    std::string basePath;  // the images' name prefix in the game, without the slash ("textureBasePath")
    std::string drawScale; // as written into the list
    std::string comment;   // the list's comment line
};

// Packs the pictures and writes the page and its list; false after printing
// why when a file cannot be written.
bool writeAtlas(const char* tool, const AtlasFiles& files, const std::vector<Picture>& pictures,
                PageShape shape = PageShape::Square);

} // namespace KestovarTools
