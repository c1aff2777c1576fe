/*
 * Bundles painted pixels with a name and size, and flips a picture's rows in place; the size comes
 * from the same scaledSize that paintPixels uses, so it matches the buffer.
 */
#include "Pictures.h"

#include <algorithm>

namespace KestovarTools
{

Picture paintedPicture(const std::string& name, int width, int height, const std::vector<Layer>& layers, float scale)
{
    Picture picture;
    picture.name = name;
    picture.width = scaledSize(width, scale);
    picture.height = scaledSize(height, scale);
    picture.rgba = paintPixels(width, height, layers, scale);
    return picture;
}

Picture turnedUpsideDown(Picture picture)
{
    const size_t row = static_cast<size_t>(picture.width) * 4;
    // Stopping at half the height swaps each pair once. With 5 rows, 0 and 4 swap, then 1 and 3,
    // and row 2 stays.
    for (int y = 0; y < picture.height / 2; ++y)
    {
        std::swap_ranges(picture.rgba.begin() + static_cast<long>(y * row),
                         picture.rgba.begin() + static_cast<long>((y + 1) * row),
                         picture.rgba.begin() + static_cast<long>((picture.height - 1 - y) * row));
    }
    return picture;
}

} // namespace KestovarTools
