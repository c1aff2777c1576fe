/*
 * Plants symbolic links, reads folders back and supplies tables of downloads with the files that
 * must survive them. `folderTree` maps relative paths to contents, the same form
 * `installedBeforeUninstallableDownloads` returns, so the state after a download can be compared
 * with it directly. The two member tables describe archives, whose finished bytes
 * `uninstallableDownloads` takes as arguments.
 */
#include "support/host/PlantedLinks.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace Kestovar::Testing
{

namespace fs = std::filesystem;

std::map<std::string, std::string> folderTree(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    // The error_code forms report instead of throwing: a missing root gives an empty map, and an
    // error on the way ends the walk with the entries found so far.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().lexically_relative(root).string();
        // symlink_status describes the link itself; a plain status would describe its target, and
        // a planted link would pass for a file.
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            entries[name] = "<folder>";
        else
        {
            std::ifstream in(it->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

void plantLinksAtTemporaryNames(const fs::path& folder, const std::string& name, const fs::path& victim,
                                const fs::path& outside)
{
    // The id is this process's own, so the names fit a writer that runs inside the test process.
    const std::string pid = std::to_string(::getpid());
    std::vector<std::string> names = {name + ".tmp", "." + name + ".tmp", "." + name + ".partial", name + ".tmp-" + pid,
                                      "." + name + ".tmp-" + pid};
    for (int n = 0; n <= 5; ++n)
    {
        // For "a.zip", process 42 and n = 1 these are "a.zip.part1", "a.zip.tmp-42-1" and
        // "a.zip.tmp42-1".
        names.push_back(name + ".part" + std::to_string(n));
        names.push_back(name + ".tmp-" + pid + "-" + std::to_string(n));
        names.push_back(name + ".tmp" + pid + "-" + std::to_string(n));
    }
    // 5 names and 6 rounds of 3 make 23 links: the 12 at even positions lead to `victim`, the 11
    // at odd ones to "made-1", "made-3" and so on. create_symlink throws when a name is already
    // taken.
    for (std::size_t i = 0; i < names.size(); ++i)
        fs::create_symlink(i % 2 == 0 ? victim : outside / ("made-" + std::to_string(i)), folder / names[i]);
}

// A listed size of 1000 gives bodies of 1000, 1500, 200000 and 500 bytes. It must be at least 2:
// with 1, the "longer" body is 1 + 0 bytes, no longer than listed.
std::vector<FailingDownload> failingDownloads(std::size_t listedSize)
{
    return {
        {"an error page", 500, listedSize},
        {"a body longer than listed", 200, listedSize + listedSize / 2},
        {"a body far beyond the listed size", 200, listedSize * 200},
        {"a short body", 200, listedSize / 2},
    };
}

std::map<std::string, std::string> installedBeforeUninstallableDownloads()
{
    return {
        {"A", "installed A"},
        {"A.zip", "installed A.zip"},
        {"B", "installed B"},
        {"Content", "<folder>"},
        {"Content/Levels", "<folder>"},
        {"Content/Levels/L.zip", "installed L.zip"},
        {"Content/Levels/one.xml", "installed level"},
    };
}

std::vector<std::pair<std::string, std::string>> uninstallableArchiveMembers()
{
    return {{"readme.txt", "from the archive"}, {"Content/Levels/one.xml", "the archive's level"}};
}

std::vector<std::pair<std::string, std::string>> fileOverAFolderMembers()
{
    return {{"readme.txt", "from the archive"}, {"Content/Levels", "a file named like an installed folder"}};
}

std::vector<UninstallableDownload> uninstallableDownloads(const std::string& goodArchive,
                                                          const std::string& fileOverAFolder)
{
    const std::string notAZip(1000, 'n');
    // The first four file names are in the installed table, so an overwrite shows as changed
    // bytes; "O.zip" is not, so a leftover shows as a new entry.
    return {
        {"a body that is no zip, over a file without an extension", "NoExtension", "A", notAZip},
        {"a body that is no zip, over A.zip", "Zipped", "A.zip", notAZip},
        {"a body that is no zip, under Content/Levels", "Level", "Content/Levels/L.zip", notAZip},
        {"a good archive under a name without .zip", "Named", "B", goodArchive},
        {"an archive whose file is named like an installed folder", "OverFolder", "O.zip", fileOverAFolder},
    };
}

} // namespace Kestovar::Testing
