/*
 * Checks whether a path exists, directories included, and deletes files, reporting failure as
 * false instead of throwing.
 */
#include "Utilities/FileHelper.h"

#include <cstdio>
#include <sys/stat.h>

namespace Kestovar
{

bool FileHelper::fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool FileHelper::deleteFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

} // namespace Kestovar
