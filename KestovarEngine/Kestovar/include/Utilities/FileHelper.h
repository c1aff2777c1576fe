#pragma once

#include <string>

namespace Kestovar
{

// Plain file-system access with the path used as given.
class FileHelper
{
public:
    // True when the path (file or folder) can be examined.
    static bool fileExists(const std::string& path);
    // Removes a file or an empty folder; true on success.
    static bool deleteFile(const std::string& path);
};

} // namespace Kestovar
