#pragma once

// Saving a file so that a crash or a kill at any moment leaves either the old
// file or the new one, never a torn mix: the bytes go to a temporary file
// beside the target, are flushed to the disk, and the temporary file is then
// renamed over the target.
//
// The folders written to can be reached by other programs and by whatever a
// download or a level maker put there, so nothing here writes through a
// symbolic link: the temporary file is created exclusively under a name no one
// can guess and without following a link, and a link found where the target
// should be is refused (the link and what it points at stay as they were).
// Once the folder that holds the target is opened, the temporary file is
// made, renamed and removed relative to it. In a folder that others write
// into, the target is named relative to a confined folder (ConfinedFolder.h),
// so that no folder on the way can be swapped for a link either.

#include "ConfinedFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Kestovar::Host
{

// False, with the reason in `error`, when any step fails; the target is then
// unchanged and the temporary file removed.
// `mode` is the new file's permission bits (0600: its owner's only).
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         unsigned mode = 0644);

// The same for `relative` below a confined folder; with `makeFolders`, the
// folders on the way are made.
bool writeFileAtomically(const ConfinedFolder& folder, std::string_view relative, std::string_view bytes,
                         std::string& error, unsigned mode = 0644, bool makeFolders = false);

// Copies `source` to `target` the same way (a copy, then a rename). The
// source must be a regular file; it is read in pieces, whatever its size.
bool copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error);
bool copyFileAtomically(const std::filesystem::path& source, const ConfinedFolder& folder, std::string_view relative,
                        std::string& error, bool makeFolders = false);
// A copy of `source` below a confined folder (read as openFileForReading
// reads there) to `target`.
bool copyFileAtomically(const ConfinedFolder& sourceFolder, std::string_view source,
                        const std::filesystem::path& target, std::string& error);

// Renames `from` over `to` and flushes the folder, so the rename itself
// survives a crash. A link at `to` is refused. False, with the reason in
// `error`, when it fails; both names are then as they were.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// Renames `from` to `to`, two names in the folder `folderFd`, only while
// nothing is at `to`: false, with errno EEXIST, when something is (it stays
// as it was).
bool renameWithoutReplacing(int folderFd, const std::string& from, const std::string& to);

// Adds `bytes` at the end of `target` (made when missing) in one write, for
// logs that only grow. Refused when `target` is a link, not a regular file, or
// a file with other names too (a hard link to something elsewhere).
bool appendToFile(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                  unsigned mode = 0644);

// Writing a file in pieces with the same guarantees: open() makes the
// temporary file, the pieces go to it, and commit() puts it in place. A
// writer dropped without a commit removes its temporary file, so a failed or
// cancelled write leaves the target as it was.
class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Makes the temporary file for `target`; false, with the reason, when
    // the target is a link or a folder or no file can be made beside it.
    bool open(const std::filesystem::path& target, std::string& error, unsigned mode = 0644);
    // The same for `relative` below a confined folder: the folder that holds
    // it is reached without following a link (its missing folders made with
    // `makeFolders`), and everything after happens relative to it.
    bool open(const ConfinedFolder& folder, std::string_view relative, std::string& error, unsigned mode = 0644,
              bool makeFolders = false);
    bool write(std::string_view bytes);
    // Flushes the temporary file and renames it over the target. False, with
    // the reason, when that fails or when the temporary name no longer holds
    // the file this writer made; the temporary file is then removed.
    bool commit(std::string& error);
    // The same, but the file goes in place only while nothing is at the
    // target's name: what is there is never replaced. False, with `taken`
    // set, when something is; the temporary file is then removed.
    bool commitAsNew(std::string& error, bool* taken = nullptr);
    // Removes the temporary file; the target stays as it was.
    void abandon();

    bool isOpen() const { return mFd >= 0; }
    // The temporary file, open for writing, for a writer that fills it
    // itself (by a duplicate of it; the writer keeps its own).
    int descriptor() const { return mFd; }
    // The temporary file's path, for messages.
    const std::filesystem::path& temporaryPath() const { return mTemporary; }
    const std::filesystem::path& target() const { return mTarget; }

private:
    bool finish(std::string& error, bool replace, bool* taken);
    bool openIn(ConfinedFolder folder, const std::string& name, const std::filesystem::path& target, std::string& error,
                unsigned mode);

    // The folder that holds the target; the names are taken in it.
    ConfinedFolder mFolder;
    std::string mName;
    std::string mTemporaryName;
    std::filesystem::path mTarget;
    std::filesystem::path mTemporary;
    int mFd = -1;
    unsigned long long mDevice = 0;
    unsigned long long mInode = 0;
};

// Removes temporary files that writers for `target` left behind when the
// program was killed. Only for a folder that this program alone writes: a
// temporary file of another program's running write would go too.
void removeLeftoverTemporaries(const std::filesystem::path& target);

// Removes the temporary files that writers of any name left in `folder` and
// the folders below it, for the start after a kill; links are neither
// removed nor followed. Only for folders that this program alone writes:
// `skip` names folders below it that others write into, which are left as
// they are. The number of files removed.
size_t removeLeftoverTemporariesBelow(const std::filesystem::path& folder,
                                      const std::vector<std::filesystem::path>& skip = {});

// The same for `relative` below a confined folder (a folder others write
// into too), relative to the descriptor of the folder that holds it.
void removeLeftoverTemporaries(const ConfinedFolder& folder, std::string_view relative);

// A fresh name, of the kind above, for a temporary file or folder set beside
// `name` in its folder.
std::string temporaryNameFor(const std::string& name);

// Whether `name` is one the atomic writer gives its temporary files: "."
// and a file's name (cut to 200 characters), ".tmp-", then twelve random
// letters and digits; with `of`, one given for the file named `of`. The one
// test of every sweep above.
bool isTemporaryName(std::string_view name, std::string_view of = {});

// Writes all `size` bytes to the descriptor, going on after an interrupted
// call; false when a write fails or writes nothing.
bool writeAll(int fd, const char* data, size_t size);

// How a reader takes the file it names.
struct ReadOptions
{
    // False for a file in a folder that others write (the cloud folder, the
    // development folder): a link at the file's name is refused, not followed.
    bool followLinks = true;
    // A larger file is refused unread.
    std::uintmax_t maxBytes = UINTMAX_MAX;
};

// Opens a file for reading without waiting on anyone: the open never blocks
// (a named pipe with no writer cannot stall the program), and whatever is
// not a regular file (a pipe, a device, a socket, a folder) is refused, as
// is a link when `options` say so. The descriptor (blocking again, closed on
// exec) of the regular file; -1 otherwise, with the reason naming the path
// in `error`, and `missing` (when given) set when nothing is at the path.
int openFileForReading(const std::filesystem::path& path, std::string& error, const ReadOptions& options = {},
                       bool* missing = nullptr);

// The same for `relative` below a confined folder (a folder others write
// into too): the folders on the way are reached as the confined folder
// reaches them, and a link at the file's own name is refused as well.
int openFileForReading(const ConfinedFolder& folder, std::string_view relative, std::string& error,
                       const ReadOptions& options = {}, bool* missing = nullptr);

// Reads a whole regular file, opened as openFileForReading opens it; false
// when it is missing, is not a regular file, is a refused link, is larger
// than `options` allow or cannot be read, with the reason naming the path in
// `error` when one is given. Never throws.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* error = nullptr,
                   const ReadOptions& options = {});

// The same for `relative` below a confined folder.
bool readWholeFile(const ConfinedFolder& folder, std::string_view relative, std::string& bytes,
                   std::string* error = nullptr, const ReadOptions& options = {});

// readWholeFile for a reader that has no report of its own: a file that is
// there but is not read is named in one error line, "<what>: <the reason>";
// a missing file is no news and goes unreported.
bool readWholeFileOrSay(const std::filesystem::path& path, std::string& bytes, const std::string& what,
                        const ReadOptions& options = {});

// The local time as "YYYYMMDD-HHMMSS", for the name of a file set aside
// beside the one it replaces.
std::string setAsideStamp();

} // namespace Kestovar::Host
