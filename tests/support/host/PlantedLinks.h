#pragma once

// What the tests of writes into shared folders plant there and look at: links
// leading out of a folder at the names a writer's temporary file might have,
// a whole folder tree read back for comparison, the ways a download of a
// listed file can fail, and the complete downloads that must install nothing.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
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

// A download that arrives whole (a 200 body of its listed size) but must
// install nothing: the service's asset, the file name it lists, and the body.
struct UninstallableDownload
{
    const char* what;
    std::string asset;
    std::string fileName;
    std::string body;
};

// The installed files of a download folder (by relative path) that every
// uninstallable download must leave byte for byte.
std::map<std::string, std::string> installedBeforeUninstallableDownloads();

// A body that is no zip over an installed file without an extension, over an
// installed "A.zip" and under "Content/Levels"; `goodArchive` (a zip that
// would replace installed files) under a name that is not a zip's; and
// `fileOverAFolder` (a zip with a file named like an installed folder).
std::vector<UninstallableDownload> uninstallableDownloads(const std::string& goodArchive,
                                                          const std::string& fileOverAFolder);

// The members of a good archive for the table above: a file of its own and
// one that is installed already.
std::vector<std::pair<std::string, std::string>> uninstallableArchiveMembers();
// The members of the archive with a file named like an installed folder
// ("Content/Levels"), besides a file of its own.
std::vector<std::pair<std::string, std::string>> fileOverAFolderMembers();

} // namespace Kestovar::Testing
