#include "ConfinedFolder.h"

#include <linux/openat2.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kestovar::Host
{

namespace fs = std::filesystem;

bool entryNamesAt(int folderFd, std::vector<std::string>& names)
{
    // The listing reads through a descriptor of its own, so the folder's
    // stays where it was.
    const int listing = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries)
    {
        const int cause = errno;
        if (listing >= 0)
            ::close(listing);
        errno = cause;
        return false;
    }
    // readdir ends a listing with nothing both at its end and at an error:
    // only errno tells them apart, and a listing cut short is no listing.
    int cause = 0;
    for (;;)
    {
        errno = 0;
        const dirent* entry = ::readdir(entries);
        if (!entry)
        {
            cause = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(entries);
    if (cause != 0)
    {
        names.clear();
        errno = cause;
        return false;
    }
    return true;
}

namespace
{

constexpr mode_t kFolderMode = 0755;
// How deep a tree removeAll goes: a folder nested deeper is left, reported.
constexpr int kDeepestTree = 64;

// Set once the kernel (or a filter in front of it) has refused openat2:
// every later look-up walks one part at a time.
std::atomic<bool> sNoOpenat2{false};

std::string joined(const std::vector<std::string>& parts, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += '/';
        text += parts[i];
    }
    return text;
}

std::string why(const fs::path& path, int error)
{
    switch (error)
    {
        case ELOOP:
        case EXDEV: return "'" + path.string() + "' leads through a symbolic link";
        case ENOTDIR: return "'" + path.string() + "' is not a folder";
        default: return "'" + path.string() + "': " + std::strerror(error);
    }
}

// openat2 below `folder`, no link anywhere on the way; -1 when it did not
// open it, for whatever reason: the caller then walks the parts itself,
// which also says why a part cannot be taken.
int openBeneath(int folder, const std::string& relative, int flags)
{
    if (sNoOpenat2.load(std::memory_order_relaxed))
        return -1;
    struct open_how how
    {
    };
    how.flags = static_cast<unsigned long long>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do
    {
        fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    // A kernel without it, or a filter that refuses calls it does not know.
    // (EAGAIN, a rename elsewhere racing the look-up, asks for no more than
    // the walk, which does not race.)
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG))
        sNoOpenat2 = true;
    return static_cast<int>(fd);
}

// The one folder `name` in `folder`, when it is a folder and not a link.
int openFolderPart(int folder, const std::string& name)
{
    int fd;
    do
    {
        fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Why the part `name` of `folder` (`shown` in messages) could not be taken as
// a folder, from the `error` of its open: the one wording of every look-up.
std::string partRefused(int folder, const std::string& name, const fs::path& shown, int error)
{
    struct stat info;
    if ((error == ENOTDIR || error == ELOOP) && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(info.st_mode))
            return "'" + shown.string() + "' is a symbolic link, which is not followed";
        if (!S_ISDIR(info.st_mode))
            return "'" + shown.string() + "' is not a folder";
    }
    return why(shown, error);
}

bool removeTree(int folder, const std::string& name, const fs::path& display, int depth, std::string& error)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
    {
        error = why(display, errno);
        return false;
    }
    if (depth >= kDeepestTree)
    {
        error = "'" + display.string() + "' is nested too deep to remove";
        return false;
    }
    FileDescriptor inner(openFolderPart(folder, name));
    if (!inner.valid())
    {
        if (errno == ENOENT)
            return true;
        error = why(display, errno);
        return false;
    }
    std::vector<std::string> names;
    if (!entryNamesAt(inner.get(), names))
    {
        error = why(display, errno);
        return false;
    }
    for (const std::string& child : names)
        if (!removeTree(inner.get(), child, display / child, depth + 1, error))
            return false;
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return true;
    error = why(display, errno);
    return false;
}

} // namespace

void FileDescriptor::reset(int fd)
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = fd;
}

std::optional<std::vector<std::string>> confinedParts(std::string_view relative)
{
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos ||
        (!relative.empty() && relative.front() == '/'))
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

ConfinedFolder ConfinedFolder::open(const fs::path& root, std::string& error, bool create)
{
    if (root.empty())
    {
        error = "no folder is named";
        return {};
    }
    if (create)
    {
        std::error_code ignored;
        fs::create_directories(root, ignored);
    }
    int fd;
    do
    {
        fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        error = why(root, errno);
        return {};
    }
    return ConfinedFolder(std::make_shared<FileDescriptor>(fd), root);
}

ConfinedFolder ConfinedFolder::folder(std::string_view relative, std::string& error, bool makeMissing) const
{
    if (!isOpen())
    {
        error = "the folder is not open";
        return {};
    }
    const std::optional<std::vector<std::string>> parts = confinedParts(relative);
    if (!parts)
    {
        error = "'" + std::string(relative) + "' is not a name below '" + mPath.string() + "'";
        return {};
    }
    if (parts->empty())
        return *this;
    const fs::path display = mPath / joined(*parts, parts->size());
    if (!makeMissing)
    {
        const int fd = openBeneath(descriptor(), joined(*parts, parts->size()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            return ConfinedFolder(std::make_shared<FileDescriptor>(fd), display);
    }
    // One part at a time, each opened without following a link: where
    // openat2 is missing, where it did not open the folder (the walk says
    // which part stopped it, and why), and where missing parts are made.
    FileDescriptor current;
    for (size_t i = 0; i < parts->size(); ++i)
    {
        const int at = current.valid() ? current.get() : descriptor();
        const std::string& name = (*parts)[i];
        int fd = openFolderPart(at, name);
        if (fd < 0 && errno == ENOENT && makeMissing)
        {
            if (::mkdirat(at, name.c_str(), kFolderMode) != 0 && errno != EEXIST)
            {
                error = why(mPath / joined(*parts, i + 1), errno);
                return {};
            }
            fd = openFolderPart(at, name);
        }
        if (fd < 0)
        {
            error = partRefused(at, name, mPath / joined(*parts, i + 1), errno);
            return {};
        }
        current.reset(fd);
    }
    return ConfinedFolder(std::make_shared<FileDescriptor>(current.release()), display);
}

std::optional<ConfinedFolder::Place> ConfinedFolder::place(std::string_view relative, std::string& error,
                                                           bool makeMissing) const
{
    const std::optional<std::vector<std::string>> parts = confinedParts(relative);
    if (!parts || parts->empty())
    {
        error = "'" + std::string(relative) + "' names no file below '" + mPath.string() + "'";
        return std::nullopt;
    }
    ConfinedFolder holder = folder(joined(*parts, parts->size() - 1), error, makeMissing);
    if (!holder.isOpen())
        return std::nullopt;
    return Place{std::move(holder), parts->back()};
}

std::optional<struct stat> ConfinedFolder::status(std::string_view relative) const
{
    struct stat info;
    const std::optional<std::vector<std::string>> parts = confinedParts(relative);
    if (parts && parts->empty())
    {
        if (isOpen() && ::fstat(descriptor(), &info) == 0)
            return info;
        return std::nullopt;
    }
    std::string ignored;
    const std::optional<Place> at = place(relative, ignored);
    if (!at || ::fstatat(at->folder.descriptor(), at->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return info;
}

bool ConfinedFolder::rename(std::string_view from, std::string_view to, std::string& error) const
{
    const std::optional<Place> source = place(from, error);
    if (!source)
        return false;
    const std::optional<Place> target = place(to, error);
    if (!target)
        return false;
    const fs::path sourcePath = source->folder.path() / source->name;
    const fs::path targetPath = target->folder.path() / target->name;
    struct stat info;
    if (::fstatat(source->folder.descriptor(), source->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        error = why(sourcePath, errno);
        return false;
    }
    if (::fstatat(target->folder.descriptor(), target->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode)))
    {
        error = "'" + targetPath.string() + "' is " + (S_ISDIR(info.st_mode) ? "a folder" : "a symbolic link") +
                "; nothing is put in its place";
        return false;
    }
    if (::renameat(source->folder.descriptor(), source->name.c_str(), target->folder.descriptor(),
                   target->name.c_str()) != 0)
    {
        error = "cannot rename '" + sourcePath.string() + "' to '" + targetPath.string() + "': " + std::strerror(errno);
        return false;
    }
    target->folder.sync();
    if (source->folder.descriptor() != target->folder.descriptor())
        source->folder.sync();
    return true;
}

bool ConfinedFolder::remove(std::string_view relative, std::string& error) const
{
    const std::optional<Place> at = place(relative, error);
    if (!at)
        return false;
    if (::unlinkat(at->folder.descriptor(), at->name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    error = errno == EISDIR ? "'" + (at->folder.path() / at->name).string() + "' is a folder"
                            : why(at->folder.path() / at->name, errno);
    return false;
}

bool ConfinedFolder::removeAll(std::string_view relative, std::string& error) const
{
    const std::optional<Place> at = place(relative, error);
    return at && removeTree(at->folder.descriptor(), at->name, at->folder.path() / at->name, 0, error);
}

bool removeTreeAt(int folderFd, const std::string& name, std::string& error)
{
    return removeTree(folderFd, name, fs::path(name), 0, error);
}

void ConfinedFolder::sync() const
{
    if (isOpen())
        ::fsync(descriptor());
}

} // namespace Kestovar::Host
