#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestovar::Host
{

namespace fs = std::filesystem;

namespace
{

std::string reason(const char* what, const fs::path& path)
{
    return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}

// A name beside the target that no other writer of this process uses.
fs::path temporaryBeside(const fs::path& target)
{
    static unsigned counter = 0;
    return fs::path(target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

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
    if (::rename(from.c_str(), to.c_str()) != 0)
    {
        error = reason("cannot rename into", to);
        return false;
    }
    syncFolder(to.parent_path());
    return true;
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes, std::string& error, unsigned mode)
{
    const fs::path temporary = temporaryBeside(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
    {
        error = reason("cannot create", temporary);
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (!ok)
        error = reason("cannot write", temporary);
    if (ok && ::fsync(fd) != 0)
    {
        error = reason("cannot flush", temporary);
        ok = false;
    }
    ::close(fd);
    if (ok)
        ok = replaceFile(temporary, target, error);
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool readWholeFile(const fs::path& path, std::string& bytes, std::string* error)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (error)
            *error = reason("cannot open", path);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (error)
            *error = "'" + path.string() + "' is not a regular file";
        ::close(fd);
        return false;
    }
    char chunk[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            if (error)
                *error = reason("cannot read", path);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

bool copyFileAtomically(const fs::path& source, const fs::path& target, std::string& error)
{
    std::string bytes;
    if (!readWholeFile(source, bytes, &error))
        return false;
    return writeFileAtomically(target, bytes, error);
}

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
