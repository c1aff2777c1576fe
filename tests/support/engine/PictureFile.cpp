/*
 * Reads a whole image file into memory, decodes it to RGBA bytes and packs single pixels into
 * integers for colour tests.
 */
#include "support/engine/PictureFile.h"

#include "Graphics/Textures/ImageFile.h"

#include <fstream>
#include <iterator>

namespace Kestovar::Testing
{

uint32_t PictureFile::at(int x, int y) const
{
    if (x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height)
    {
        return 0;
    }
    // Four bytes a pixel, rows without padding: at width 10, (3, 2) starts at byte (2 * 10 + 3) *
    // 4 = 92.
    const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4;
    return uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 | uint32_t(rgba[i + 3]);
}

PictureFile readPictureFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PictureFile picture;
    std::string error;
    if (!decodeImageFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 4096, picture.rgba,
                         picture.width, picture.height, error))
    {
        // Drops whatever a failed decode left behind, so at() gives 0 everywhere.
        picture = PictureFile();
    }
    return picture;
}

} // namespace Kestovar::Testing
