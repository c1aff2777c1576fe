#pragma once

// Files that claim to be images and must be refused before any decoding: a
// PNG cut short, headers of other formats in a file named ".png", sides no
// image of ours has. Made here, byte by byte, so tests ship no such file.

#include <string>
#include <vector>

namespace Kestovar::Testing
{

struct HostileImage
{
    std::string what;
    std::string bytes;
};

// Every case is refused by a reader that takes PNG and JPEG images of up to
// 16384 pixels a side.
std::vector<HostileImage> hostileImages();

// A 40 x 30 RGBA PNG whose IDAT chunk says it holds more bytes than follow:
// the file ends `kept` bytes into the chunk's data.
std::string pngCutInImageData(size_t kept);

} // namespace Kestovar::Testing
