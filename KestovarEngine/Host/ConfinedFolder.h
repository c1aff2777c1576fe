#pragma once

// A folder that other programs and people write into too (the development
// folder, the cloud folder, the download folder), held open by a descriptor.
// Every name below it is taken relative to that descriptor and resolved
// without following a symbolic link at any component (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or one component at a time with
// O_NOFOLLOW where the kernel lacks it); files are then made, renamed and
// removed relative to the descriptor of the folder that holds them. A folder
// inside that is swapped for a link at any moment therefore leads nothing
// out: what was opened stays the folder it was, and a link met on the way is
// refused.
//
// The folder's own path is the program's setting (an option, the user's
// folders) and is opened as it stands.

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestovar::Host
{

// An open descriptor, closed when dropped.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.mFd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    int release() { return std::exchange(mFd, -1); }
    void reset(int fd = -1);

private:
    int mFd = -1;
};

// The parts of a name taken below a confined folder ("a/./b/" is "a", "b");
// nothing for an absolute name, one that climbs ("..", anywhere), a
// backslash or a NUL byte. An empty name or "." has no parts: the folder
// itself.
std::optional<std::vector<std::string>> confinedParts(std::string_view relative);

struct ConfinedPlace;

class ConfinedFolder
{
public:
    // Not open: every operation fails.
    ConfinedFolder() = default;

    // Opens the folder at `root` (made first, with the folders above it,
    // when `create` is set). Not open, with the reason in `error`, when it
    // is missing or no folder.
    static ConfinedFolder open(const std::filesystem::path& root, std::string& error, bool create = false);

    bool isOpen() const { return mFolder != nullptr; }
    // The path the folder was opened by (or reached by, for a folder below
    // one), for messages.
    const std::filesystem::path& path() const { return mPath; }
    int descriptor() const { return mFolder ? mFolder->get() : -1; }

    // The folder `relative` below this one ("" or ".": this one), as a
    // confined folder of its own; with `makeMissing`, missing folders on the
    // way are made. Not open, with the reason, when a part is a link, not a
    // folder, or missing: the reason names the first part that is, in the
    // same words whichever way the look-up went.
    ConfinedFolder folder(std::string_view relative, std::string& error, bool makeMissing = false) const;

    // The folder that holds `relative` and the last part's name; nothing,
    // with the reason, when that folder cannot be reached as above or the
    // name has no last part.
    using Place = ConfinedPlace;
    std::optional<Place> place(std::string_view relative, std::string& error, bool makeMissing = false) const;

    // What is at `relative`, a link itself rather than what it leads to;
    // nothing when there is nothing or it cannot be reached.
    std::optional<struct stat> status(std::string_view relative) const;

    // Renames `from` to `to` in one step and flushes the folders; a link at
    // `from` is renamed itself. A folder or a link at `to` is refused. False,
    // with the reason, when it fails: both names are then as they were.
    bool rename(std::string_view from, std::string_view to, std::string& error) const;
    // Removes the file or link at `relative` (never what a link leads to).
    // True when nothing is left there (also when there was nothing).
    bool remove(std::string_view relative, std::string& error) const;
    // Removes `relative` with everything below it; links are removed, never
    // followed. True when nothing is left there.
    bool removeAll(std::string_view relative, std::string& error) const;

    // Flushes the folder's entries to the disk.
    void sync() const;

private:
    ConfinedFolder(std::shared_ptr<FileDescriptor> folder, std::filesystem::path path)
        : mFolder(std::move(folder)), mPath(std::move(path))
    {
    }

    std::shared_ptr<FileDescriptor> mFolder;
    std::filesystem::path mPath;
};

struct ConfinedPlace
{
    ConfinedFolder folder;
    std::string name;
};

// The names in the folder `folderFd` but "." and "..", in the order the
// folder lists them; false, with errno and no names, when it cannot be
// listed or the listing breaks off before its end.
bool entryNamesAt(int folderFd, std::vector<std::string>& names);

// Removes the entry `name` of the folder `folderFd` with everything below it,
// never following a link; false with the reason when something stays.
bool removeTreeAt(int folderFd, const std::string& name, std::string& error);

} // namespace Kestovar::Host
