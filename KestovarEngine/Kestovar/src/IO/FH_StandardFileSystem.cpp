/*
 * Serves read and existence requests from ordinary files on disk. A requested name is turned into
 * an ordered list of candidate paths under the registered base folders, and the first candidate
 * that can be used settles the request. The outcome goes to FileManager first, by the name it
 * asked for, and then to the callback. A failure report leaves the callback alone and lets
 * FileManager try another name or handler.
 */
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "IO/ContentPath.h"
#include "IO/FileManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

namespace
{

// Missing sends the caller on to its next candidate, while Failed means the file was there but
// could not be delivered and ends the search.
enum class ReadResult
{
    Missing,
    Read,
    Failed,
};

// Reads a regular file whole. Folders, devices and pipes are not files here
// (opening non-blocking keeps a pipe from stalling the game).
ReadResult readWholeFile(const std::string& path, char*& buffer, unsigned long& length)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file that cannot be opened for whatever reason, lack of permission included, counts as
    // Missing, so a later base folder can still supply it.
    if (fd < 0)
        return ReadResult::Missing;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return ReadResult::Missing;
    }
    const auto size = static_cast<unsigned long>(st.st_size);
    // An empty file still gets one byte, so its buffer is non-null and differs from the null
    // buffer of a "not found" answer.
    char* data = new (std::nothrow) char[size > 0 ? size : 1];
    if (!data)
    {
        Logger::printf("Kestovar", Logger::Error, "FH_StandardFileSystem - no memory for %lu bytes of '%s'\n", size,
                       path.c_str());
        ::close(fd);
        return ReadResult::Failed;
    }
    unsigned long got = 0;
    // One read may return less than was asked for: with 10 bytes wanted, 4 may come first and the
    // remaining 6 on the next round.
    while (got < size)
    {
        ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            Logger::printf("Kestovar", Logger::Error, "FH_StandardFileSystem - reading '%s' failed at byte %lu: %s\n",
                           path.c_str(), got, std::strerror(errno));
            ::close(fd);
            delete[] data;
            return ReadResult::Failed;
        }
        if (n == 0)
            break; // the file shrank while being read: hand over what is there
        got += static_cast<unsigned long>(n);
    }
    ::close(fd);
    // The outputs are set on success only; from here the caller owns the array and must release it
    // with delete[].
    buffer = data;
    length = got;
    return ReadResult::Read;
}

} // namespace

void FileManager::FH_StandardFileSystem::addBasePath(const std::string& folder, unsigned key)
{
    // An empty folder is ignored, so it never becomes a base.
    if (folder.empty())
        return;
    mBasePaths.emplace(key, ContentPath::trimFolder(folder));
}

std::vector<std::string> FileManager::FH_StandardFileSystem::candidatePaths(const std::string& name) const
{
    std::vector<std::string> candidates;
    if (name.empty() || !ContentPath::hasNoParentReference(name))
        return candidates;
    // A full host path is taken as it stands only when it already lies inside one
    // of the base folders (a file the download service wrote, say).
    if (name[0] == '/')
    {
        // The full path is added once at most, even when it lies inside several base folders; the
        // break sees to that.
        for (const auto& base : mBasePaths)
        {
            if (ContentPath::isInsideFolder(name, base.second))
            {
                candidates.push_back(name);
                break;
            }
        }
    }
    // Names starting with '/' pass through here too, so a full path is tried first and its joined
    // forms after it. An empty join yields no candidate.
    for (const auto& base : mBasePaths)
    {
        std::string joined = ContentPath::joinInside(base.second, name);
        if (!joined.empty())
            candidates.push_back(joined);
    }
    return candidates;
}

void FileManager::FH_StandardFileSystem::readFile(const std::string& name, SharedPtr<Callback> callback,
                                                  const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    const std::vector<std::string> candidates = candidatePaths(name);
    if (candidates.empty() && !name.empty() && !ContentPath::hasNoParentReference(name))
        Logger::printf("Kestovar", Logger::Error, "FH_StandardFileSystem - refused path '%s'\n", name.c_str());

    for (const std::string& candidate : candidates)
    {
        char* buffer = nullptr;
        unsigned long length = 0;
        ReadResult result = readWholeFile(candidate, buffer, length);
        if (result == ReadResult::Missing)
            continue;
        // The other candidates are given up, but control still reaches _readFail below, so the
        // request gets its one report.
        if (result == ReadResult::Failed)
            break;
        // Reporting first removes the pending record, so the callback runs with this request
        // already closed.
        manager->_readSuccess(name, this, callback);
        if (!callback)
        {
            Logger::printf("Kestovar", Logger::Error, "FH_StandardFileSystem - read of '%s' has no callback\n",
                           name.c_str());
            delete[] buffer;
            return;
        }
        // The buffer is not freed after the call: it passes to the callback's receiver. The
        // parameter object itself lives only until invoke returns.
        ReadFileCallbackParameters params{name, buffer, length, candidate, getName(), userData};
        callback->invoke(&params);
        return;
    }
    manager->_readFail(name, this, callback, userData);
}

void FileManager::FH_StandardFileSystem::fileExists(const std::string& name, SharedPtr<Callback> callback,
                                                    const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    for (const std::string& candidate : candidatePaths(name))
    {
        // The existence path needs no buffer, so a missing callback only skips the answer; the
        // report to the manager is made regardless.
        if (!FileHelper::fileExists(candidate))
            continue;
        manager->_existSuccess(name, this, callback);
        if (callback)
        {
            FileExistsCallbackParameters params{name, true, candidate, getName(), userData};
            callback->invoke(&params);
        }
        return;
    }
    manager->_existFail(name, this, callback, userData);
}

} // namespace Kestovar
