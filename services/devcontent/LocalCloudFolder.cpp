#include "devcontent/LocalCloudFolder.h"

#include "AtomicFile.h"
#include "ConfinedFolder.h"
#include "ConfinedPath.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace Ondrel::DevContent
{

namespace fs = std::filesystem;

namespace
{

std::int64_t modifiedTime(const fs::path& path)
{
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
}

} // namespace

std::string pathInsideFolder(const std::string& folder, const std::string& relative)
{
    if (folder.empty())
    {
        return std::string();
    }
    std::error_code ec;
    const std::size_t first = relative.find_first_not_of('/');
    if (first == std::string::npos)
    {
        // No name below it: the folder itself (whose listing is asked for).
        const fs::path base = fs::weakly_canonical(fs::path(folder), ec);
        return ec ? std::string() : base.string();
    }
    const std::optional<fs::path> inside = Kestovar::Host::relativePathInside(folder, relative.substr(first));
    if (!inside)
    {
        return std::string();
    }
    // Links inside the folder are followed to the file they name (the
    // helper has checked that they stay inside).
    const fs::path real = fs::weakly_canonical(*inside, ec);
    return ec ? std::string() : real.string();
}

bool copyIntoFolder(const std::string& from, const std::string& folder, const std::string& relative,
                    std::string& reason)
{
    const std::size_t first = relative.find_first_not_of('/');
    const std::string name = first == std::string::npos ? std::string() : relative.substr(first);
    const std::optional<std::vector<std::string>> parts = Kestovar::Host::confinedParts(name);
    std::error_code ec;
    const std::string host = pathInsideFolder(folder, relative);
    if (folder.empty() || !parts || parts->empty() || host.empty() ||
        fs::path(host) == fs::weakly_canonical(fs::path(folder), ec))
    {
        reason = "outside the development folder";
        return false;
    }
    // A link in the user folder would upload whatever it leads to.
    if (!fs::is_regular_file(fs::symlink_status(from, ec)))
    {
        reason = fs::is_symlink(fs::symlink_status(from, ec)) ? "the file to upload is a link" : "no such file";
        return false;
    }
    // Other programs write into the folder too: the copy goes relative to
    // the folder's descriptor, through no link at any part of its name, so
    // a folder swapped for a link meanwhile leads nowhere else.
    std::string error;
    const Kestovar::Host::ConfinedFolder development = Kestovar::Host::ConfinedFolder::open(folder, error);
    if (!development.isOpen() || !Kestovar::Host::copyFileAtomically(from, development, name, error, true))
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

std::string LocalCloudFolder::resolve(const std::string& cloudPath) const
{
    if (cloudPath != mRootPath && cloudPath.compare(0, mRootPath.size() + 1, mRootPath + "/") != 0)
    {
        return std::string();
    }
    return pathInsideFolder(mFolder, cloudPath.substr(std::min(cloudPath.size(), mRootPath.size())));
}

void LocalCloudFolder::loadMetadata(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
    {
        trimmed.pop_back();
    }
    const std::string host = resolve(trimmed);
    std::error_code ec;
    Metadata record;
    bool found = false;
    if (!host.empty() && mLinked && fs::exists(host, ec))
    {
        found = true;
        record.path = trimmed;
        record.isFolder = fs::is_directory(host, ec);
        record.modified = modifiedTime(host);
        if (record.isFolder)
        {
            std::vector<std::string> names;
            for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
            {
                names.push_back(it->path().filename().string());
            }
            std::sort(names.begin(), names.end());
            for (const std::string& name : names)
            {
                Metadata entry;
                entry.path = trimmed + "/" + name;
                const fs::path entryHost = fs::path(host) / name;
                entry.isFolder = fs::is_directory(entryHost, ec);
                entry.modified = modifiedTime(entryHost);
                record.contents.push_back(entry);
            }
        }
    }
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
    const std::string host = resolve(path);
    std::error_code ec;
    std::string error;
    const bool copied = mLinked && !host.empty() && fs::is_regular_file(host, ec) &&
                        Kestovar::Host::copyFileAtomically(host, destination, error);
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
            mDelegate->loadFileFailed(path, destination);
        }
    });
}

void LocalCloudFolder::uploadFile(const std::string& name, const std::string& toFolder, const std::string& fromPath)
{
    const std::string destination = toFolder + "/" + name;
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
