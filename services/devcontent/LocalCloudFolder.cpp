/*
 * Serves metadata, downloads and uploads from a host folder under cloud-style paths. A path below
 * the root is first turned into a name relative to the folder, and files are then reached through
 * a ConfinedFolder opened for that one operation. The file work is done before the method returns;
 * only the answer goes through the poster to the delegate. A refused path or a lost link comes
 * back as an ordinary failure answer.
 */
#include "devcontent/LocalCloudFolder.h"

#include "AtomicFile.h"
#include "ConfinedFolder.h"
#include "ConfinedPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace Ondrel::DevContent
{

namespace fs = std::filesystem;
using Kestovar::Host::ConfinedFolder;

namespace
{

// Whole nanoseconds, so 2 s and 5 ns give 2000000005, and two saves within one second can still be
// told apart. The cast comes before the multiplication so that it is done in 64 bits.
std::int64_t modifiedTime(const struct stat& info)
{
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

} // namespace

// Has three outcomes: an empty string for the folder itself, a name below it, or no value when the
// name is refused. Leading slashes are dropped first, so "//Content/a.xml" is checked as
// "Content/a.xml".
std::optional<std::string> nameBelowFolder(const std::string& relative)
{
    const std::size_t first = relative.find_first_not_of('/');
    if (first == std::string::npos)
    {
        // No name below it: the folder itself (whose listing is asked for).
        return std::string();
    }
    return Kestovar::Host::confinedName(std::string_view(relative).substr(first));
}

bool copyIntoFolder(const std::string& from, const std::string& folder, const std::string& relative,
                    std::string& reason)
{
    const std::optional<std::string> name = nameBelowFolder(relative);
    // An empty name means the folder itself, which can be listed but cannot be the target of a
    // copy.
    if (folder.empty() || !name || name->empty())
    {
        reason = "outside the development folder";
        return false;
    }
    // A link in the user folder would upload whatever it leads to.
    std::error_code ec;
    // symlink_status looks at the link and not at its target. A directory also fails this test and
    // is reported as "no such file".
    if (!fs::is_regular_file(fs::symlink_status(from, ec)))
    {
        reason = fs::is_symlink(fs::symlink_status(from, ec)) ? "the file to upload is a link" : "no such file";
        return false;
    }
    // Other programs write into the folder too: the copy goes relative to
    // the folder's descriptor, through no link at any part of its name, so
    // a folder swapped for a link meanwhile leads nowhere else.
    std::string error;
    const ConfinedFolder development = ConfinedFolder::open(folder, error);
    if (!development.isOpen() || !Kestovar::Host::copyFileAtomically(from, development, *name, error, true))
    {
        reason = "cannot write: " + error;
        return false;
    }
    return true;
}

LocalCloudFolder::LocalCloudFolder(std::string folder, std::string rootPath, Post post)
    : mFolder(std::move(folder)), mRootPath(std::move(rootPath)), mPost(std::move(post))
{
}

std::optional<std::string> LocalCloudFolder::nameOf(const std::string& cloudPath) const
{
    // The slash is part of the comparison: with the root "/app", "/app/a.xml" belongs to it but
    // "/app2/a.xml" does not. The root itself passes and gives an empty name.
    if (mFolder.empty() || (cloudPath != mRootPath && cloudPath.compare(0, mRootPath.size() + 1, mRootPath + "/") != 0))
    {
        return std::nullopt;
    }
    return nameBelowFolder(cloudPath.substr(std::min(cloudPath.size(), mRootPath.size())));
}

void LocalCloudFolder::loadMetadata(const std::string& path)
{
    // The trimmed path is also the one sent back, so it matches the keys the client made with
    // cloudPath.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
    {
        trimmed.pop_back();
    }
    const std::optional<std::string> name = nameOf(trimmed);
    Metadata record;
    bool found = false;
    std::string error;
    const ConfinedFolder development = name && mLinked ? ConfinedFolder::open(mFolder, error) : ConfinedFolder();
    const std::optional<struct stat> there = development.isOpen() ? development.status(*name) : std::nullopt;
    // Only folders and regular files count as found; a pipe or a device is answered as missing.
    if (there && (S_ISDIR(there->st_mode) || S_ISREG(there->st_mode)))
    {
        found = true;
        record.path = trimmed;
        record.isFolder = S_ISDIR(there->st_mode);
        record.modified = modifiedTime(*there);
        const ConfinedFolder listed = record.isFolder ? development.folder(*name, error) : ConfinedFolder();
        std::vector<std::string> names;
        // A folder that cannot be listed is still reported as found, only without contents.
        if (listed.isOpen() && Kestovar::Host::entryNamesAt(listed.descriptor(), names))
        {
            // Makes the order of the listing independent of the order in which the file system
            // returns the names.
            std::sort(names.begin(), names.end());
            for (const std::string& entryName : names)
            {
                // Links are left out: nothing is served through them.
                struct stat info;
                // Asked relative to the open descriptor. An entry that has vanished since the
                // names were read fails here and is skipped too.
                if (::fstatat(listed.descriptor(), entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                    S_ISLNK(info.st_mode))
                {
                    continue;
                }
                Metadata entry;
                entry.path = trimmed + "/" + entryName;
                entry.isFolder = S_ISDIR(info.st_mode);
                entry.modified = modifiedTime(info);
                // One level only: the contents of a subfolder's entry stay empty.
                record.contents.push_back(entry);
            }
        }
    }
    // The results are captured by value because the task may run after this method has returned.
    // The bare this pointer means that the poster must not run tasks once this object is gone. The
    // delegate is looked up when the task runs, not when it is posted.
    mPost([this, found, record, trimmed]() {
        if (mDelegate == nullptr)
        {
            return;
        }
        if (found)
        {
            mDelegate->loadedMetadata(record);
        }
        else
        {
            mDelegate->loadMetadataFailed(trimmed);
        }
    });
}

void LocalCloudFolder::loadFile(const std::string& path, const std::string& destination)
{
    const std::optional<std::string> name = nameOf(path);
    std::string error;
    const ConfinedFolder development = name && mLinked ? ConfinedFolder::open(mFolder, error) : ConfinedFolder();
    const bool copied = development.isOpen() && !name->empty() &&
                        Kestovar::Host::copyFileAtomically(development, *name, destination, error);
    mPost([this, copied, path, destination]() {
        if (mDelegate == nullptr)
        {
            return;
        }
        if (copied)
        {
            mDelegate->loadedFile(destination);
        }
        else
        {
            // The destination goes back as well, because the client finds the waiting read by it
            // and not by the cloud path.
            mDelegate->loadFileFailed(path, destination);
        }
    });
}

void LocalCloudFolder::uploadFile(const std::string& name, const std::string& toFolder, const std::string& fromPath)
{
    const std::string destination = toFolder + "/" + name;
    // An empty reason means success when the answer is posted, so each failure must set one.
    std::string reason;
    const bool plainName = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    const bool inRoot = destination.compare(0, mRootPath.size() + 1, mRootPath + "/") == 0;
    if (!mLinked)
    {
        reason = "not linked";
    }
    else if (!plainName || !inRoot)
    {
        reason = "outside the development folder";
    }
    else
    {
        // The result can be ignored because copyIntoFolder sets a reason whenever it returns false
        // and leaves it alone on success. For "/app/Content/a.xml" it gets "/Content/a.xml", whose
        // leading slash nameBelowFolder drops.
        copyIntoFolder(fromPath, mFolder, destination.substr(mRootPath.size()), reason);
    }
    mPost([this, reason, destination, fromPath]() {
        if (mDelegate == nullptr)
        {
            return;
        }
        if (reason.empty())
        {
            mDelegate->uploadedFile(destination, fromPath);
        }
        else
        {
            mDelegate->uploadFileFailed(destination, reason);
        }
    });
}

} // namespace Ondrel::DevContent
