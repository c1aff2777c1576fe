/*
 * Unpacks a zip archive from an open descriptor into a confined folder, within a byte limit.
 * minizip reads through the small file functions here, which keep their own position over the
 * caller's descriptor. `unpackZipArchive` then takes the members in order: it checks name, kind
 * and declared size, streams the content through one buffer into a writer, and commits the file
 * once its checksum has held. The first problem ends the run with an error text; files committed
 * before it are not removed here.
 */
#include "ZipUnpacker.h"

#include "AtomicFile.h"

#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

// Zip "made by" host of Unix systems, whose external attributes hold a mode.
constexpr unsigned kUnixHost = 3;

// Lets a `unique_ptr` close the archive on every return path.
struct ZipCloser
{
    void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

// minizip's file functions over a descriptor that is read by position, so
// the archive is the very file the caller holds open.
struct ArchiveStream
{
    // Borrowed from the caller: `closeArchive` frees the record and leaves the descriptor open.
    int fd = -1;
    ZPOS64_T position = 0;
    // Set by a failed read and never cleared, so `archiveError` can tell a read error from the end
    // of the file.
    bool failed = false;
};

// Ignores the name it is given and takes the descriptor from `opaque`. A mode other than plain
// reading is refused with null.
voidpf ZCALLBACK openArchive(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return new ArchiveStream{*static_cast<const int*>(opaque), 0, false};
}

// Repeats `pread` until the request is met, as one call may bring less. The end of the file gives
// a short count without setting `failed`; an interrupted call is tried again.
uLong ZCALLBACK readArchive(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    uLong done = 0;
    while (done < size)
    {
        // `pread` takes the offset as an argument, so the descriptor's own file position is
        // neither used nor moved.
        const ssize_t n = ::pread(archive->fd, static_cast<char*>(buffer) + done, size - done,
                                  static_cast<off_t>(archive->position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            archive->failed = true;
        if (n <= 0)
            break;
        done += static_cast<uLong>(n);
    }
    archive->position += done;
    return done;
}

// Present to fill the function table; 0 tells minizip that nothing was written.
uLong ZCALLBACK writeArchive(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellArchive(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->position;
}

long ZCALLBACK seekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = archive->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
    {
        // The size is asked anew for each seek from the end. In a file of 1000 bytes, offset 0
        // from the end puts the position at 1000.
        struct stat info;
        if (::fstat(archive->fd, &info) != 0)
            return -1;
        base = static_cast<ZPOS64_T>(info.st_size);
    }
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    archive->position = base + offset;
    return 0;
}

int ZCALLBACK closeArchive(voidpf, voidpf stream)
{
    delete static_cast<ArchiveStream*>(stream);
    return 0;
}

int ZCALLBACK archiveError(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->failed ? 1 : 0;
}

// The member's name below the folder, in its normal form ("a/./b" is "a/b");
// empty when it would land outside (absolute, climbing out, a backslash).
std::string memberName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return std::string();
    // Normalising comes first, so "a/../b" is judged as "b", while "../b" keeps its leading ".."
    // for `confinedParts` to see.
    const std::string normal = fs::path(name).lexically_normal().generic_string();
    const std::optional<std::vector<std::string>> parts = Kestovar::Host::confinedParts(normal);
    return parts && !parts->empty() ? normal : std::string();
}

} // namespace

UnpackOutcome unpackZipArchive(int archive, const std::string& archiveName,
                               const Kestovar::Host::ConfinedFolder& folder, uint64_t sizeLimit,
                               const std::function<bool()>& stop)
{
    UnpackOutcome outcome;
    zlib_filefunc64_def functions{};
    // `openArchive` reads the descriptor through this variable's address, so it must be set before
    // the archive is opened.
    int descriptor = archive;
    functions.zopen64_file = openArchive;
    functions.zread_file = readArchive;
    functions.zwrite_file = writeArchive;
    functions.ztell64_file = tellArchive;
    functions.zseek64_file = seekArchive;
    functions.zclose_file = closeArchive;
    functions.zerror_file = archiveError;
    functions.opaque = &descriptor;
    std::unique_ptr<void, ZipCloser> zip(unzOpen2_64(archiveName.c_str(), &functions));
    if (!zip)
    {
        outcome.error = "cannot open the archive " + archiveName;
        return outcome;
    }
    unzFile file = static_cast<unzFile>(zip.get());
    if (!folder.isOpen())
    {
        outcome.error = "the folder to unpack into is not open";
        return outcome;
    }
    // One buffer on the heap serves all members; it also sets how much is unpacked between two
    // looks at `stop`.
    std::vector<char> buffer(256 * 1024);
    for (int status = unzGoToFirstFile(file); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(file))
    {
        if (status != UNZ_OK)
        {
            outcome.error = "the archive is damaged";
            return outcome;
        }
        // A name of 1024 bytes or more would not fit with its end mark, and a cut name would point
        // to a different file, so it is an error.
        unz_file_info64 info{};
        char nameBuffer[1024];
        if (unzGetCurrentFileInfo64(file, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof nameBuffer)
        {
            outcome.error = "an archive member's name cannot be read";
            return outcome;
        }
        const std::string name(nameBuffer, info.size_filename);
        const std::string inside = memberName(name);
        if (inside.empty())
        {
            outcome.error = "the archive member \"" + name + "\" would land outside its folder";
            return outcome;
        }
        // The upper 16 bits of the attributes hold the Unix mode, but only if the high byte of
        // `version` names a Unix host. Attributes 0xA1FF0000 give mode 0xA1FF, whose type bits
        // 0xA000 mean a symbolic link.
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
        if ((info.version >> 8) == kUnixHost && (mode & S_IFMT) == S_IFLNK)
        {
            outcome.error = "the archive member \"" + name + "\" is a symbolic link";
            return outcome;
        }
        std::string reason;
        // A trailing slash marks a folder entry. `name` cannot be empty here, since `memberName`
        // would have returned an empty text.
        if (name.back() == '/')
        {
            if (!folder.folder(inside, reason, true).isOpen())
            {
                outcome.error = "cannot make the folder for \"" + name + "\": " + reason;
                return outcome;
            }
            continue;
        }
        // Refuses by the declared size before a file is opened. With a limit of 1000 and 900
        // written, a member of 101 bytes exceeds the 100 left; the `min` keeps the unsigned
        // subtraction from wrapping.
        if (info.uncompressed_size > sizeLimit - std::min(sizeLimit, outcome.bytesWritten))
        {
            outcome.error = "the archive unpacks to more than the expected " + std::to_string(sizeLimit) + " bytes";
            return outcome;
        }
        if (unzOpenCurrentFile(file) != UNZ_OK)
        {
            outcome.error = "cannot read the archive member \"" + name + "\"";
            return outcome;
        }
        Kestovar::Host::AtomicFileWriter writer;
        if (!writer.open(folder, inside, reason, 0644, true))
        {
            outcome.error = "cannot write \"" + name + "\": " + reason;
            unzCloseCurrentFile(file);
            return outcome;
        }
        bool ok = true;
        for (;;)
        {
            // Asked before each chunk, so a long member can be broken off midway; its writer is
            // then left without a commit.
            if (stop && stop())
            {
                outcome.error = "stopped";
                ok = false;
                break;
            }
            const int n = unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n == 0)
                break;
            if (n < 0)
            {
                outcome.error = "the archive member \"" + name + "\" is damaged";
                ok = false;
                break;
            }
            // The declared size may be false, so the bytes really unpacked are counted too, before
            // they are written. The total runs over all members.
            outcome.bytesWritten += static_cast<uint64_t>(n);
            if (outcome.bytesWritten > sizeLimit)
            {
                outcome.error = "the archive unpacks to more than the expected " + std::to_string(sizeLimit) + " bytes";
                ok = false;
                break;
            }
            if (!writer.write(std::string_view(buffer.data(), static_cast<size_t>(n))))
            {
                outcome.error = "cannot write \"" + name + "\": " + std::strerror(errno);
                ok = false;
                break;
            }
        }
        // Closing a fully read member is the point where minizip reports a checksum mismatch.
        // After a broken loop the result is ignored, because `error` already holds the reason.
        const int crc = unzCloseCurrentFile(file);
        if (!ok)
            return outcome;
        if (crc != UNZ_OK)
        {
            outcome.error = "the archive member \"" + name + "\" is damaged";
            return outcome;
        }
        // Comes after the checksum test, so a damaged member is never committed.
        if (!writer.commit(reason))
        {
            outcome.error = "cannot write \"" + name + "\": " + reason;
            return outcome;
        }
    }
    outcome.ok = true;
    return outcome;
}

} // namespace Ondrel::Assets
