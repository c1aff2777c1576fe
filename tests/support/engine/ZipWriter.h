#pragma once

// Zip archives made by tests (with minizip): plain files, folders, and the
// hostile members an unpacker must refuse (names with "..", absolute names,
// symbolic links).

#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing
{

struct ZipMember
{
    std::string name;  // a folder's name ends in '/'
    std::string bytes; // a link's target for a symbolic link
    bool symlink = false;
};

// False when minizip fails. `level` 0 stores the members uncompressed.
bool writeZipFile(const std::string& path, const std::vector<ZipMember>& members, int level = 6);

// The bytes of an archive of plain files (name, bytes), stored; empty when
// minizip fails.
std::string zipOfFiles(const std::vector<std::pair<std::string, std::string>>& files);

} // namespace Kestovar::Testing
