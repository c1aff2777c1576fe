#include "ZipUnpacker.h"

#include "AtomicFile.h"
#include "ConfinedPath.h"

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

struct ZipCloser
{
    void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

} // namespace

UnpackOutcome unpackZipArchive(const fs::path& archive, const fs::path& folder, uint64_t sizeLimit,
                               const std::function<bool()>& stop)
{
    UnpackOutcome outcome;
    // The archive reader opens the file itself and would wait on a named
    // pipe: only a regular file is handed to it.
    const int archiveFd = Kestovar::Host::openFileForReading(archive, outcome.error, {.followLinks = false});
    if (archiveFd < 0)
        return outcome;
    ::close(archiveFd);
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(archive.c_str()));
    if (!zip)
    {
        outcome.error = "cannot open the archive " + archive.string();
        return outcome;
    }
    unzFile file = static_cast<unzFile>(zip.get());
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
    {
        outcome.error = "cannot make the folder " + folder.string() + ": " + error.message();
        return outcome;
    }
    // The folder is the unpacker's own: a link in its place would lead the
    // archive's files elsewhere.
    if (!fs::is_directory(fs::symlink_status(folder, error)))
    {
        outcome.error = "the folder " + folder.string() + " is a link";
        return outcome;
    }
    std::vector<char> buffer(256 * 1024);
    for (int status = unzGoToFirstFile(file); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(file))
    {
        if (status != UNZ_OK)
        {
            outcome.error = "the archive is damaged";
            return outcome;
        }
        unz_file_info64 info{};
        char nameBuffer[1024];
        if (unzGetCurrentFileInfo64(file, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof nameBuffer)
        {
            outcome.error = "an archive member's name cannot be read";
            return outcome;
        }
        const std::string name(nameBuffer, info.size_filename);
        const std::optional<fs::path> inside = Kestovar::Host::relativePathInside(folder, name);
        if (!inside)
        {
            outcome.error = "the archive member \"" + name + "\" would land outside its folder";
            return outcome;
        }
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
        if ((info.version >> 8) == kUnixHost && (mode & S_IFMT) == S_IFLNK)
        {
            outcome.error = "the archive member \"" + name + "\" is a symbolic link";
            return outcome;
        }
        const fs::path& target = *inside;
        if (name.back() == '/')
        {
            fs::create_directories(target, error);
            if (error)
            {
                outcome.error = "cannot make the folder " + target.string() + ": " + error.message();
                return outcome;
            }
            continue;
        }
        if (info.uncompressed_size > sizeLimit - std::min(sizeLimit, outcome.bytesWritten))
        {
            outcome.error = "the archive unpacks to more than the expected " + std::to_string(sizeLimit) + " bytes";
            return outcome;
        }
        fs::create_directories(target.parent_path(), error);
        if (error)
        {
            outcome.error = "cannot make the folder " + target.parent_path().string() + ": " + error.message();
            return outcome;
        }
        if (unzOpenCurrentFile(file) != UNZ_OK)
        {
            outcome.error = "cannot read the archive member \"" + name + "\"";
            return outcome;
        }
        Kestovar::Host::AtomicFileWriter writer;
        std::string reason;
        if (!writer.open(target, reason))
        {
            outcome.error = "cannot write " + target.string() + ": " + reason;
            unzCloseCurrentFile(file);
            return outcome;
        }
        bool ok = true;
        for (;;)
        {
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
            outcome.bytesWritten += static_cast<uint64_t>(n);
            if (outcome.bytesWritten > sizeLimit)
            {
                outcome.error = "the archive unpacks to more than the expected " + std::to_string(sizeLimit) + " bytes";
                ok = false;
                break;
            }
            if (!writer.write(std::string_view(buffer.data(), static_cast<size_t>(n))))
            {
                outcome.error = "cannot write " + target.string() + ": " + std::strerror(errno);
                ok = false;
                break;
            }
        }
        const int crc = unzCloseCurrentFile(file);
        if (!ok)
            return outcome;
        if (crc != UNZ_OK)
        {
            outcome.error = "the archive member \"" + name + "\" is damaged";
            return outcome;
        }
        if (!writer.commit(reason))
        {
            outcome.error = "cannot write " + target.string() + ": " + reason;
            return outcome;
        }
    }
    outcome.ok = true;
    return outcome;
}

} // namespace Ondrel::Assets
