/*
 * Writes, appends, copies and reads files, checking what sits at a name before using it. An atomic
 * write passes through openIn, write and finish: an exclusive temporary is made in the target's
 * folder, filled, flushed, checked to be still the same inode and renamed into place. Whole-file
 * writes and copies drive AtomicFileWriter, and copies feed it from the chunked reader that
 * whole-file reads also use. The writer's folder, temporary name and descriptor form one state,
 * which abandon resets. The sweeps recognise leftovers by the name pattern that temporaryPrefix
 * and randomLetters produce, and remove regular files only.
 */
#include "AtomicFile.h"

#include "HostLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Kestovar::Host
{

namespace fs = std::filesystem;

namespace
{

// Takes the cause from errno, so call it straight after the failing call, before a close or unlink
// can overwrite the value.
std::string reason(const char* what, const fs::path& path)
{
    return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}

std::string linkRefused(const fs::path& path)
{
    return "'" + path.string() + "' is a symbolic link; nothing is written through it";
}

// Temporary names: "." + the target's name (cut to leave room) + ".tmp-" and
// random letters, so that no one can plant a link at the name beforehand.
constexpr size_t kNameRoom = 200;
constexpr const char* kTemporaryMark = ".tmp-";
// isTemporaryName relies on the mark, this count and the alphabet below. Changing one of them
// makes the sweeps miss temporaries left by earlier runs.
constexpr size_t kRandomLetters = 12;

// With a target name of 300 bytes, 200 are kept, and the full temporary name has 1 + 200 + 5 + 12
// = 218 bytes, which fits the usual limit of 255.
std::string temporaryPrefix(const fs::path& target)
{
    return "." + target.filename().string().substr(0, kNameRoom) + kTemporaryMark;
}

std::string randomLetters()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[kRandomLetters];
    size_t got = 0;
    // getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on from
    // what it has until all twelve are in.
    while (got < sizeof noise)
    {
        const ssize_t n = ::getrandom(noise + got, sizeof noise - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // The fallback fills the whole buffer anew, including bytes that getrandom did deliver.
    if (got < sizeof noise)
    {
        std::random_device device;
        for (unsigned char& byte : noise)
            byte = static_cast<unsigned char>(device());
    }
    std::string letters;
    // The -1 leaves out the terminating null, giving 62 characters: a byte of 200 picks index 200
    // % 62 = 14, the letter 'o'.
    for (unsigned char byte : noise)
        letters += kLetters[byte % (sizeof kLetters - 1)];
    return letters;
}

// A rename changes the folder's data, not the file's, so the folder needs its own flush for the
// new name to survive a power loss. Failure is not reported, as the rename has already happened by
// then.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

// True when `path` is a symbolic link (a dangling one too).
bool isLink(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

// Both routes report an occupied name as EEXIST, and finish reads errno after a false return, so
// nothing here may disturb it on the way out.
bool renameWithoutReplacing(int folderFd, const std::string& from, const std::string& to)
{
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two codes lead to the fallback. Any other, EEXIST included, is a real refusal and
    // goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename so: a link at the new name (which
    // fails where something is), then the old name removed.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(folderFd, from.c_str(), 0);
    // The file is in place under its new name by now, so a failed removal of the old name does not
    // count as failure.
    return true;
}

// A call may take only part of the data: if 4 of 10 bytes are accepted, `data` moves on by 4 and 6
// remain. A size of zero succeeds without a call, and a write of zero bytes counts as failure, so
// the loop cannot spin.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool replaceFile(const fs::path& from, const fs::path& to, std::string& error)
{
    // rename would replace a link at `to` with the file rather than fail, so the refusal has to
    // come first.
    if (isLink(to))
    {
        error = linkRefused(to);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
    {
        error = reason("cannot rename into", to);
        return false;
    }
    syncFolder(to.parent_path());
    return true;
}

// After a successful commit the descriptor is -1 and the temporary name is empty, so nothing is
// removed here.
AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

bool AtomicFileWriter::open(const fs::path& target, std::string& error, unsigned mode)
{
    // A writer can be used again: opening it drops a write still in progress, along with its
    // temporary file.
    abandon();
    // A path that ends in a separator, such as "saves/", has an empty file name and is refused
    // here.
    if (!target.has_filename())
    {
        error = "'" + target.string() + "' names no file";
        return false;
    }
    // The program's own folders: the folder is opened as it is named, and
    // everything after happens relative to it.
    ConfinedFolder folder =
        ConfinedFolder::open(target.parent_path().empty() ? fs::path(".") : target.parent_path(), error);
    if (!folder.isOpen())
    {
        error = "cannot write '" + target.string() + "': " + error;
        return false;
    }
    return openIn(std::move(folder), target.filename().string(), target, error, mode);
}

bool AtomicFileWriter::open(const ConfinedFolder& folder, std::string_view relative, std::string& error, unsigned mode,
                            bool makeFolders)
{
    abandon();
    std::optional<ConfinedFolder::Place> place = folder.place(relative, error, makeFolders);
    if (!place)
        return false;
    // Composed for messages, and before the next line moves the folder out of `place`. The file
    // calls themselves use the descriptor and the bare name.
    const fs::path target = place->folder.path() / place->name;
    return openIn(std::move(place->folder), place->name, target, error, mode);
}

// The members are set only once the temporary file exists and has been examined. An early return
// therefore leaves the writer closed, with nothing for abandon to remove.
bool AtomicFileWriter::openIn(ConfinedFolder folder, const std::string& name, const fs::path& target,
                              std::string& error, unsigned mode)
{
    struct stat info;
    // A failure here is not an error: for a new file there is nothing at the name yet.
    if (::fstatat(folder.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(info.st_mode))
        {
            error = linkRefused(target);
            return false;
        }
        // The rename would fail on a folder anyway, but only after all the data had been written.
        if (S_ISDIR(info.st_mode))
        {
            error = "'" + target.string() + "' is a folder";
            return false;
        }
    }
    const std::string prefix = temporaryPrefix(fs::path(name));
    // A clash of random names is next to impossible; a few tries cover it.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const std::string temporaryName = prefix + randomLetters();
        const fs::path temporary = target.parent_path() / temporaryName;
        int fd;
        do
        {
            // O_EXCL makes the call fail if anything, even a dangling link, already has the name.
            // The process's umask still applies to `mode`: 0644 under a umask of 077 gives 0600.
            fd = ::openat(folder.descriptor(), temporaryName.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
        {
            error = reason("cannot create", temporary);
            return false;
        }
        if (::fstat(fd, &info) != 0)
        {
            error = reason("cannot examine", temporary);
            ::close(fd);
            ::unlinkat(folder.descriptor(), temporaryName.c_str(), 0);
            return false;
        }
        mFolder = std::move(folder);
        mName = name;
        mTemporaryName = temporaryName;
        mTarget = target;
        mTemporary = temporary;
        mFd = fd;
        // Device and inode identify the file whatever its name. finish compares them with what the
        // temporary name holds just before the rename.
        mDevice = info.st_dev;
        mInode = info.st_ino;
        return true;
    }
    error = "cannot create a temporary file beside '" + target.string() + "'";
    return false;
}

// After a false return the temporary may hold part of the bytes. The caller must then drop or
// abandon the writer, not commit it.
bool AtomicFileWriter::write(std::string_view bytes)
{
    return mFd >= 0 && writeAll(mFd, bytes.data(), bytes.size());
}

bool AtomicFileWriter::commit(std::string& error)
{
    return finish(error, true, nullptr);
}

bool AtomicFileWriter::commitAsNew(std::string& error, bool* taken)
{
    return finish(error, false, taken);
}

// Each step after the flush depends on `ok`, so the first error is the one reported. Once the
// descriptor check has passed, success and failure both end in abandon, and the writer must be
// opened again before further use.
bool AtomicFileWriter::finish(std::string& error, bool replace, bool* taken)
{
    if (taken)
        *taken = false;
    if (mFd < 0)
    {
        error = "no file is being written";
        return false;
    }
    bool ok = true;
    if (::fsync(mFd) != 0)
    {
        error = reason("cannot flush", mTemporary);
        ok = false;
    }
    // The close runs even after a failed flush, and its error is reported only if none came
    // before. Some file systems report a failed write no earlier than this.
    if (::close(mFd) != 0 && ok)
    {
        error = reason("cannot write", mTemporary);
        ok = false;
    }
    // Cleared even when close failed: Linux has released the number by then, and a second close in
    // abandon could hit a file opened since.
    mFd = -1;
    // Someone may have put something else at the temporary name meanwhile:
    // only the file this writer made goes in place.
    struct stat info;
    if (ok && (::fstatat(mFolder.descriptor(), mTemporaryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
               !S_ISREG(info.st_mode) || info.st_dev != mDevice || info.st_ino != mInode))
    {
        error = "the temporary file '" + mTemporary.string() + "' was replaced while it was written";
        // What is there now is not ours to remove.
        mTemporaryName.clear();
        ok = false;
    }
    // openIn made this check too, but a link may have appeared while the data was written, and
    // renameat would silently replace it.
    if (ok && ::fstatat(mFolder.descriptor(), mName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    {
        error = linkRefused(mTarget);
        ok = false;
    }
    if (ok && replace &&
        ::renameat(mFolder.descriptor(), mTemporaryName.c_str(), mFolder.descriptor(), mName.c_str()) != 0)
    {
        error = reason("cannot rename into", mTarget);
        ok = false;
    }
    if (ok && !replace && !renameWithoutReplacing(mFolder.descriptor(), mTemporaryName, mName))
    {
        // errno still holds the result of the failed rename or link, which tells an occupied name
        // from other failures.
        const bool exists = errno == EEXIST;
        if (taken)
            *taken = exists;
        error = exists ? "'" + mTarget.string() + "' is taken" : reason("cannot rename into", mTarget);
        ok = false;
    }
    if (ok)
    {
        mFolder.sync();
        // An empty name tells abandon that there is nothing to unlink, since the file now has its
        // final name.
        mTemporaryName.clear();
    }
    abandon();
    return ok;
}

// Can be called at any time, also twice. The folder is let go last because the unlink needs its
// descriptor. mTarget and mTemporary keep their values.
void AtomicFileWriter::abandon()
{
    if (mFd >= 0)
    {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTemporaryName.empty())
    {
        ::unlinkat(mFolder.descriptor(), mTemporaryName.c_str(), 0);
        mTemporaryName.clear();
    }
    mFolder = ConfinedFolder();
}

// For "save.dat" the name is ".save.dat.tmp-" plus twelve letters, 26 characters. `letters` is
// then 14, the mark sits at 9 to 13, and the 8 characters from 1 on are compared with `of`. An
// empty `of` accepts a temporary of any file.
bool isTemporaryName(std::string_view name, std::string_view of)
{
    const size_t mark = std::strlen(kTemporaryMark);
    // The shortest match has 19 characters: the dot, one character of a file name, the mark of 5
    // and the 12 letters. This also keeps the subtractions below from wrapping round.
    if (name.size() < 2 + mark + kRandomLetters || name[0] != '.')
        return false;
    const size_t letters = name.size() - kRandomLetters;
    if (name.substr(letters - mark, mark) != kTemporaryMark)
        return false;
    // `of` is cut just as temporaryPrefix cuts it; otherwise a name of more than 200 bytes would
    // not match its own temporaries.
    if (!of.empty() && name.substr(1, letters - mark - 1) != of.substr(0, kNameRoom))
        return false;
    for (size_t i = letters; i < name.size(); ++i)
    {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

namespace
{

// Removes the regular files in the folder open at `folderFd` whose names are
// temporary names for `of`; links and folders stay.
void removeTemporariesOf(int folderFd, std::string_view of)
{
    // The names are gathered before the first removal, so the folder does not change while it is
    // being listed.
    std::vector<std::string> names;
    if (!entryNamesAt(folderFd, names))
        return;
    struct stat info;
    for (const std::string& name : names)
        if (isTemporaryName(name, of) && ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(folderFd, name.c_str(), 0);
}

// A folder's path with every link resolved and no trailing separator.
fs::path resolvedFolder(const fs::path& folder, std::error_code& error)
{
    fs::path resolved = fs::weakly_canonical(folder, error);
    // A path with a trailing separator has an empty last component and would not compare equal to
    // the same folder without one. The root has no relative part and is kept as it is.
    if (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path();
    return resolved;
}

} // namespace

void removeLeftoverTemporaries(const fs::path& target)
{
    // The reason is dropped: when the folder cannot be opened, the sweep does nothing.
    std::string error;
    const ConfinedFolder folder =
        ConfinedFolder::open(target.parent_path().empty() ? fs::path(".") : target.parent_path(), error);
    if (folder.isOpen() && target.has_filename())
        removeTemporariesOf(folder.descriptor(), target.filename().string());
}

size_t removeLeftoverTemporariesBelow(const fs::path& folder, const std::vector<fs::path>& skip)
{
    std::vector<fs::path> skipped;
    for (const fs::path& other : skip)
    {
        std::error_code error;
        const fs::path resolved = resolvedFolder(other, error);
        if (!error && !resolved.empty())
            skipped.push_back(resolved);
    }
    {
        // A folder that lies in one of the skipped ones is theirs too.
        std::error_code error;
        const fs::path resolved = resolvedFolder(folder, error);
        for (const fs::path& other : skipped)
        {
            // Compares whole components: with "/u/cloud" skipped, "/u/cloud/a" matches to the end
            // and nothing is swept, while "/u/cloud2" differs in its last component and is swept.
            // If `folder` cannot be resolved while there are folders to skip, nothing is removed
            // either.
            if (error ||
                std::mismatch(other.begin(), other.end(), resolved.begin(), resolved.end()).first == other.end())
                return 0;
        }
    }
    size_t removed = 0;
    std::error_code error;
    // Links to folders are not followed (the iterator's default).
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // increment reports through `error` where ++ would throw. An error ends the walk, and the
    // count so far is returned.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error))
    {
        std::error_code statusError;
        const fs::file_type type = it->symlink_status(statusError).type();
        if (type == fs::file_type::directory)
        {
            // Resolved in the same way as the skip list, so that the two can be compared for
            // equality.
            const fs::path resolved = resolvedFolder(it->path(), statusError);
            for (const fs::path& other : skipped)
            {
                if (!statusError && resolved == other)
                {
                    // Only the descent into this folder is called off; the walk goes on with its
                    // siblings.
                    it.disable_recursion_pending();
                    break;
                }
            }
            continue;
        }
        // The type comes from symlink_status, so a link to a regular file is not taken for one and
        // stays.
        if (type == fs::file_type::regular && isTemporaryName(it->path().filename().string()) &&
            fs::remove(it->path(), statusError))
            ++removed;
    }
    return removed;
}

void removeLeftoverTemporaries(const ConfinedFolder& folder, std::string_view relative)
{
    std::string error;
    const std::optional<ConfinedFolder::Place> place = folder.place(relative, error);
    if (place)
        removeTemporariesOf(place->folder.descriptor(), place->name);
}

// Has the shape of the writer's own names, so a regular file left under such a name is picked up
// by the sweeps.
std::string temporaryNameFor(const std::string& name)
{
    return temporaryPrefix(fs::path(name)) + randomLetters();
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes, std::string& error, unsigned mode)
{
    AtomicFileWriter writer;
    if (!writer.open(target, error, mode))
        return false;
    if (!writer.write(bytes))
    {
        // Built before the return, while errno is that of the failed write; the writer's
        // destructor then closes and removes the temporary.
        error = reason("cannot write", writer.temporaryPath());
        return false;
    }
    return writer.commit(error);
}

bool writeFileAtomically(const ConfinedFolder& folder, std::string_view relative, std::string_view bytes,
                         std::string& error, unsigned mode, bool makeFolders)
{
    AtomicFileWriter writer;
    if (!writer.open(folder, relative, error, mode, makeFolders))
        return false;
    if (!writer.write(bytes))
    {
        error = reason("cannot write", writer.temporaryPath());
        return false;
    }
    return writer.commit(error);
}

bool appendToFile(const fs::path& target, std::string_view bytes, std::string& error, unsigned mode)
{
    // Not waiting: a named pipe at the name that no one reads would
    // otherwise hold the program at the open.
    const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          static_cast<mode_t>(mode));
    if (fd < 0)
    {
        // O_NOFOLLOW turns a link at the name into ELOOP, and O_NONBLOCK turns a pipe without a
        // reader into ENXIO.
        error = errno == ELOOP   ? linkRefused(target)
                : errno == ENXIO ? "'" + target.string() + "' is a named pipe that no one reads; nothing is added"
                                 : reason("cannot open", target);
        return false;
    }
    struct stat info;
    bool ok = true;
    // Examines the open descriptor, not the name, so the file checked is the file written. A link
    // count of 2 means a second name elsewhere, and 0 means the file was removed after the open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
    {
        error = "'" + target.string() + "' is not a plain file of its own; nothing is added to it";
        ok = false;
    }
    // There is no temporary file here: bytes added before a failure stay in the file.
    if (ok && !writeAll(fd, bytes.data(), bytes.size()))
    {
        error = reason("cannot write", target);
        ok = false;
    }
    ::close(fd);
    return ok;
}

namespace
{

// What a name that is not a regular file holds, for the reader's refusal.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something else";
}

// Takes what a reader opened without waiting: the descriptor, blocking
// again, of a regular file no larger than `options` allow; -1, with the
// reason naming `path` and the descriptor closed, for anything else.
int acceptForReading(int fd, const fs::path& path, std::string& error, const ReadOptions& options)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
    {
        error = reason("cannot examine", path);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = "'" + path.string() + "' is " + kindOf(info.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    // A first check that saves reading a file already too large. readInChunks counts again,
    // because the file may still grow.
    if (static_cast<std::uintmax_t>(info.st_size) > options.maxBytes)
    {
        error = "'" + path.string() + "' is larger than " + std::to_string(options.maxBytes) + " bytes";
        ::close(fd);
        return -1;
    }
    // Reads wait for the disk again, as reads of a regular file do.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// Reads the regular file open at `fd` (closed afterwards) from start to end,
// handing each chunk to `take`. False with `error` set when it cannot be
// read or grows past what `options` allow; false when `take` refuses a
// chunk (it sets `error`).
bool readInChunks(int fd, const fs::path& path, const std::function<bool(std::string_view)>& take, std::string& error,
                  const ReadOptions& options)
{
    // Lets callers pass on the result of a failed open unchecked; `error` already holds the
    // reason.
    if (fd < 0)
        return false;
    bool ok = true;
    // Counted before a chunk is handed on. With a limit of 100000, a first chunk of 65536 passes,
    // and a second full one brings the total to 131072 and is refused before `take` sees it. A
    // file of exactly the limit is accepted.
    std::uintmax_t total = 0;
    char chunk[65536];
    while (ok)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = reason("cannot read", path);
            ok = false;
        }
        else if (got == 0)
            break;
        else if ((total += static_cast<std::uintmax_t>(got)) > options.maxBytes)
        {
            // It grew while it was read.
            error = "'" + path.string() + "' is larger than " + std::to_string(options.maxBytes) + " bytes";
            ok = false;
        }
        else
            ok = take(std::string_view(chunk, static_cast<size_t>(got)));
    }
    ::close(fd);
    return ok;
}

bool readWholeFrom(int fd, const fs::path& path, std::string& bytes, std::string* error, const ReadOptions& options)
{
    bytes.clear();
    std::string problem;
    const bool ok = readInChunks(
        fd, path,
        [&bytes](std::string_view chunk) {
            bytes.append(chunk);
            return true;
        },
        problem, options);
    if (!ok)
    {
        // Clears what was gathered before the failure, so the caller does not get part of a file.
        bytes.clear();
        if (error)
            *error = problem;
    }
    return ok;
}

} // namespace

int openFileForReading(const fs::path& path, std::string& error, const ReadOptions& options, bool* missing)
{
    if (missing)
        *missing = false;
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (options.followLinks ? 0 : O_NOFOLLOW);
    int fd;
    do
        fd = ::open(path.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        // When links are followed, a link that points to nothing also gives ENOENT and so counts
        // as missing.
        if (errno == ENOENT && missing)
            *missing = true;
        // ELOOP can also come from a circle of links while links are followed, so the wording
        // depends on the option.
        error = errno == ELOOP && !options.followLinks
                    ? "'" + path.string() + "' is a symbolic link, which is not followed"
                    : reason("cannot open", path);
        return -1;
    }
    return acceptForReading(fd, path, error, options);
}

// `options.followLinks` has no effect here: O_NOFOLLOW is set whatever it says. Only the size
// limit is taken from the options.
int openFileForReading(const ConfinedFolder& folder, std::string_view relative, std::string& error,
                       const ReadOptions& options, bool* missing)
{
    if (missing)
        *missing = false;
    const std::optional<ConfinedFolder::Place> place = folder.place(relative, error);
    if (!place)
        return -1;
    const fs::path path = place->folder.path() / place->name;
    int fd;
    do
        fd = ::openat(place->folder.descriptor(), place->name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        if (errno == ENOENT && missing)
            *missing = true;
        error = errno == ELOOP ? "'" + path.string() + "' is a symbolic link, which is not followed"
                               : reason("cannot open", path);
        return -1;
    }
    return acceptForReading(fd, path, error, options);
}

bool readWholeFile(const ConfinedFolder& folder, std::string_view relative, std::string& bytes, std::string* error,
                   const ReadOptions& options)
{
    std::string problem;
    const int fd = openFileForReading(folder, relative, problem, options);
    if (fd < 0)
    {
        // readWholeFrom, which otherwise clears the buffer, is not reached on this path.
        bytes.clear();
        if (error)
            *error = problem;
        return false;
    }
    return readWholeFrom(fd, folder.path() / std::string(relative), bytes, error, options);
}

bool readWholeFile(const fs::path& path, std::string& bytes, std::string* error, const ReadOptions& options)
{
    std::string problem;
    const int fd = openFileForReading(path, problem, options);
    if (fd < 0)
    {
        bytes.clear();
        if (error)
            *error = problem;
        return false;
    }
    return readWholeFrom(fd, path, bytes, error, options);
}

bool readWholeFileOrSay(const fs::path& path, std::string& bytes, const std::string& what, const ReadOptions& options)
{
    std::string error;
    if (readWholeFile(path, bytes, &error, options))
        return true;
    std::error_code ec;
    // symlink_status does not follow links, so a link that points to nothing counts as present and
    // is reported.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
        hostLog(LogLevel::Error, what + ": " + error);
    return false;
}

namespace
{

// Fills an open writer with the file open at `fd` (closed afterwards; -1:
// it could not be opened, the reason in `error`) and commits it.
bool copyInto(AtomicFileWriter& writer, int fd, const fs::path& source, std::string& error)
{
    const bool read = readInChunks(fd, source,
                                   [&](std::string_view chunk) {
                                       if (writer.write(chunk))
                                           return true;
                                       // readInChunks leaves `error` alone when the callback
                                       // refuses a chunk, so this reason reaches the caller.
                                       error = reason("cannot write", writer.temporaryPath());
                                       return false;
                                   },
                                   error, {});
    // The commit comes only after the source was read to its end, so a failed read leaves the
    // target as it was. The empty options above set no size limit.
    return read && writer.commit(error);
}

bool copyInto(AtomicFileWriter& writer, const fs::path& source, std::string& error)
{
    return copyInto(writer, openFileForReading(source, error), source, error);
}

} // namespace

bool copyFileAtomically(const fs::path& source, const fs::path& target, std::string& error)
{
    AtomicFileWriter writer;
    // The source is opened only once the temporary file exists. The copy gets the default mode of
    // 0644, not the source's permissions.
    return writer.open(target, error) && copyInto(writer, source, error);
}

bool copyFileAtomically(const fs::path& source, const ConfinedFolder& folder, std::string_view relative,
                        std::string& error, bool makeFolders)
{
    AtomicFileWriter writer;
    return writer.open(folder, relative, error, 0644, makeFolders) && copyInto(writer, source, error);
}

bool copyFileAtomically(const ConfinedFolder& sourceFolder, std::string_view source, const fs::path& target,
                        std::string& error)
{
    AtomicFileWriter writer;
    // The source is opened through its confined folder; the joined path serves messages only.
    return writer.open(target, error) && copyInto(writer, openFileForReading(sourceFolder, source, error),
                                                  sourceFolder.path() / std::string(source), error);
}

// Resolves to one second: two calls within the same second give the same text, so the stamp alone
// does not make a name unique.
std::string setAsideStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

} // namespace Kestovar::Host
