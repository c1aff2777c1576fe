#pragma once

// The pictures a script's "pictures" line names: for each shown button and
// label that draws one, its kind and id, the picture's file, the size it was
// made at and the pixels one copy of it covers on the screen ("button 300
// /Zorrit/Textures/ui_lev_locked.png 112x100 at 109x96 | ...").

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace Kestovar::Testing::Walks
{

struct DrawnPicture
{
    std::string kind; // "button" or "label"
    int id = 0;
    std::string file;
    int madeWidth = 0;
    int madeHeight = 0;
    int drawnWidth = 0;
    int drawnHeight = 0;
    std::string text; // the item as printed

    // Drawn larger than it was made, a pixel's rounding aside.
    bool upscaled() const { return drawnWidth > madeWidth + 1 || drawnHeight > madeHeight + 1; }
};

inline std::vector<DrawnPicture> drawnPictures(const std::string& line)
{
    std::vector<DrawnPicture> pictures;
    std::istringstream items(line + " | ");
    for (std::string item; std::getline(items, item, '|');)
    {
        std::istringstream words(item);
        DrawnPicture picture;
        std::string made, at, drawn;
        if (!(words >> picture.kind >> picture.id >> picture.file >> made >> at >> drawn) || at != "at")
            continue;
        char by = 0;
        std::istringstream(made) >> picture.madeWidth >> by >> picture.madeHeight;
        std::istringstream(drawn) >> picture.drawnWidth >> by >> picture.drawnHeight;
        picture.text = item.substr(item.find_first_not_of(' '));
        picture.text.erase(picture.text.find_last_not_of(' ') + 1);
        pictures.push_back(picture);
    }
    return pictures;
}

// The items of a "pictures" line drawn larger than they were made, joined by
// " | "; empty when none is. Pictures whose file is in `flat` (a plain colour
// that widgets tint) look the same at any size and are left out.
inline std::string upscaledPictures(const std::string& line, const std::vector<std::string>& flat = {})
{
    std::string upscaled;
    for (const DrawnPicture& picture : drawnPictures(line))
    {
        if (picture.upscaled() && std::find(flat.begin(), flat.end(), picture.file) == flat.end())
            upscaled += (upscaled.empty() ? "" : " | ") + picture.text;
    }
    return upscaled;
}

} // namespace Kestovar::Testing::Walks
