#pragma once

// What the tests of writes into shared folders plant there and look at: links
// leading out of a folder at the names a writer's temporary file might have,
// a whole folder tree read back for comparison, and the ways a download of a
// listed file can fail.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

// Every entry below `root` by its relative path: a file's bytes, a link's
// target ("-> target"), or "<folder>". Links are not followed.
std::map<std::string, std::string> folderTree(const std::filesystem::path& root);

// Links in `folder` at every name a temporary file for `name` could have been
// given by a count or a process id ("name.part1", "name.tmp", ...). Every
// other one leads to `victim`, the rest dangle into `outside` (following one
// would make a file there).
void plantLinksAtTemporaryNames(const std::filesystem::path& folder, const std::string& name,
                                const std::filesystem::path& victim, const std::filesystem::path& outside);

// A download that must fail: the service's status and the body's size.
struct FailingDownload
{
    const char* what;
    int status;
    std::size_t bodySize;
};

// An error page, a body longer than listed, one far beyond the listed size
// and a short one, for a file listed with `listedSize` bytes.
std::vector<FailingDownload> failingDownloads(std::size_t listedSize);

} // namespace Kestovar::Testing
