/*
 * Turns a set of RGBA pictures into one texture page plus the XML list that says where each
 * picture sits on it. shelfPack picks the page size and positions, and writeAtlas copies the
 * pixels there and puts the same rectangles into the list, so page and list agree. The page is
 * written first and the list last through writeText, so a page that cannot be written leaves an
 * existing list untouched.
 */
#include "Atlas.h"

#include "JpegWriter.h"
#include "PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace KestovarTools
{

Packing shelfPack(const std::vector<Picture>& pictures, PageShape shape)
{
    std::vector<size_t> order(pictures.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted rather than pictures, so places[i] still belongs to pictures[i].
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    constexpr int gap = 2;
    Packing packing;
    packing.places.resize(pictures.size());
    // Each size starts again from an empty page and overwrites the positions left by the failed
    // try.
    for (int side = 64;; side *= 2)
    {
        int x = 0;
        int y = 0;
        int shelf = 0;
        bool fits = true;
        for (size_t i : order)
        {
            const Picture& picture = pictures[i];
            // On a 64-pixel page a second picture 40 wide would start at 42 and end at 82, so it
            // opens a new shelf. The gap is not counted at the page edge: a picture exactly 64
            // wide still fits.
            if (x + picture.width > side)
            {
                x = 0;
                y += shelf + gap;
                shelf = 0;
            }
            // The width is tested again because a new shelf does not help a picture wider than the
            // page.
            if (picture.width > side || y + picture.height > side)
            {
                fits = false;
                break;
            }
            packing.places[i] = {x, y};
            x += picture.width + gap;
            shelf = std::max(shelf, picture.height);
        }
        if (!fits)
            continue;
        packing.width = side;
        packing.height = side;
        if (shape == PageShape::Wide)
        {
            // y + shelf is the bottom of the last shelf; a bottom at 70 gives a height of 128.
            for (packing.height = 16; packing.height < y + shelf; packing.height *= 2)
            {
            }
        }
        return packing;
    }
}

bool writeText(const char* tool, const std::string& path, const std::string& text)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to create.
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

bool writeAtlas(const char* tool, const AtlasFiles& files, const std::vector<Picture>& pictures, PageShape shape)
{
    const Packing packing = shelfPack(pictures, shape);
    std::vector<uint8_t> page(static_cast<size_t>(packing.width) * packing.height * 4, 0);
    std::string list = "<?xml version=\"1.0\"?>\n<!-- " + files.comment + " -->\n";
    list += "<ImageList imgSize=\"" + std::to_string(packing.width) + " " + std::to_string(packing.height) +
            "\" file=\"" + files.gameFile + "\" textureBasePath=\"" + files.basePath + "/\" drawScale=\"" +
            files.drawScale + "\">\n";
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const Picture& picture = pictures[i];
        const Placement& at = packing.places[i];
        for (int row = 0; row < picture.height; ++row)
        {
            // Rows are copied one by one because the page's rows are longer than the picture's.
            // rgba must hold width x height x 4 bytes.
            std::copy_n(picture.rgba.begin() + static_cast<long>(row) * picture.width * 4, picture.width * 4,
                        page.begin() + (static_cast<long>(at.y + row) * packing.width + at.x) * 4);
        }
        list += "  <Image name=\"" + picture.name + "\" rect=\"" + std::to_string(at.x) + " " + std::to_string(at.y) +
                " " + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\" offset=\"0 0\"/>\n";
    }
    list += "</ImageList>\n";
    const std::filesystem::path folder = std::filesystem::path(files.page).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    const bool jpeg = files.page.size() > 4 && files.page.compare(files.page.size() - 4, 4, ".jpg") == 0;
    if (jpeg)
    {
        // No alpha in a JPEG page: the pictures over black.
        std::vector<uint8_t> rgb;
        rgb.reserve(page.size() / 4 * 3);
        for (size_t i = 0; i < page.size(); i += 4)
        {
            // A channel of 200 at alpha 128 becomes 100.
            for (int c = 0; c < 3; ++c)
                rgb.push_back(static_cast<uint8_t>(page[i + c] * page[i + 3] / 255));
        }
        if (!writeJpegRgb(files.page, packing.width, packing.height, rgb))
            return false;
    }
    else if (!writePngRgba(files.page, packing.width, packing.height, page))
        return false;
    std::printf("%s\n", files.page.c_str());
    return writeText(tool, files.list, list);
}

} // namespace KestovarTools
