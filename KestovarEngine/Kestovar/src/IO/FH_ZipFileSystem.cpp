/*
 * Serves read and existence requests from the members of one zip archive. The member names are
 * obtained at construction, and both kinds of request look the name up in that list, so an
 * existence query never opens a member. A read then extracts the member whole into a new buffer.
 * Reports to FileManager carry the name as it was asked for, because pending requests are filed
 * under it, while the callback also receives the member name found.
 */
#include "IO/FH_ZipFileSystem.h"

#include <algorithm>
#include <new>

#include "IO/ContentPath.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

// mFilenames is filled through mReader, and members are initialised in declaration order, so
// mReader has to stay declared before it.
FileManager::FH_ZipFileSystem::FH_ZipFileSystem(const std::string& archivePath, const std::string& basePath)
    : mReader(new ZipArchiveReader(archivePath)), mBasePath(basePath), mFilenames(mReader->getFilenames())
{
    Logger::printf("Kestovar IO", Logger::Debug, "List of APK (%d):\n", static_cast<int>(mFilenames.size()));
    for (const std::string& name : mFilenames)
        Logger::printf("Kestovar IO", Logger::Debug, "%s\n", name.c_str());
}

FileManager::FH_ZipFileSystem::~FH_ZipFileSystem() = default;

// Returns the archive's own name for a request, or an empty string when the name is refused or
// unknown; both callers turn the empty string into a failure report.
std::string FileManager::FH_ZipFileSystem::findMember(const std::string& name) const
{
    if (!ContentPath::hasNoParentReference(name))
    {
        Logger::printf("Kestovar", Logger::Error, "FH_ZipFileSystem - refused path '%s'\n", name.c_str());
        return std::string();
    }
    // One leading slash is dropped, so "/a/b.png" is looked up as "a/b.png".
    const std::string plain = !name.empty() && name[0] == '/' ? name.substr(1) : name;
    // The plain name wins over the one under the base path. The two parts are joined without a
    // separator, so a base of "data/" gives "data/a/b.png" and needs its own slash at the end.
    for (const std::string& candidate : {plain, mBasePath + plain})
    {
        // Binary search requires mFilenames to be in ascending order; in an unsorted list,
        // existing members could be missed.
        if (std::binary_search(mFilenames.begin(), mFilenames.end(), candidate))
            return candidate;
    }
    return std::string();
}

void FileManager::FH_ZipFileSystem::readFile(const std::string& name, SharedPtr<Callback> callback,
                                             const PropertyList& userData)
{
    const std::string member = findMember(name);
    if (member.empty())
    {
        FileManager::getInstancePtr()->_readFail(name, this, callback, userData);
        return;
    }
    readFileSucceeded(name, member, callback, userData);
}

void FileManager::FH_ZipFileSystem::fileExists(const std::string& name, SharedPtr<Callback> callback,
                                               const PropertyList& userData)
{
    const std::string member = findMember(name);
    if (member.empty())
    {
        FileManager::getInstancePtr()->_existFail(name, this, callback, userData);
        return;
    }
    fileExistsSuceeded(name, member, callback, userData);
}

// Being called does not yet mean success: a non-null buffer after the block below is the sole sign
// that the member was read whole.
void FileManager::FH_ZipFileSystem::readFileSucceeded(const std::string& name, const std::string& member,
                                                      SharedPtr<Callback> callback, const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    char* buffer = nullptr;
    unsigned long size = 0;
    // A member larger than the setting is refused before any memory is taken.
    if (mReader->openFile(member) && mReader->currentFileFits())
    {
        size = mReader->getCurrentFileSize();
        // An empty member gets one byte as well, since a null buffer would be taken for a failure
        // further down.
        buffer = new (std::nothrow) char[size > 0 ? size : 1];
        if (!buffer)
        {
            Logger::printf("Kestovar", Logger::Error, "FH_ZipFileSystem - no memory for %lu bytes of '%s'\n", size,
                           member.c_str());
        }
        else
        {
            const int read = mReader->readCurrentFile(buffer);
            // A negative result or a short count rejects the member: 100 of 120 bytes is a
            // failure, 0 of 0 is not.
            if (read < 0 || static_cast<unsigned long>(read) != size)
            {
                Logger::printf("Kestovar", Logger::Error,
                               "FH_ZipFileSystem - member '%s' is damaged (read %d of %lu bytes)\n", member.c_str(),
                               read, size);
                delete[] buffer;
                // Clearing the pointer sends control into the failure branch and keeps the freed
                // memory from being handed out.
                buffer = nullptr;
            }
        }
    }
    if (!buffer)
    {
        // Found but unreadable: let the search go on, so the caller still gets
        // exactly one answer.
        manager->_readFail(name, this, callback, userData);
        return;
    }

    manager->_readSuccess(name, this, callback);
    if (!callback)
    {
        Logger::printf("Kestovar", Logger::Error, "FH_ZipFileSystem - read of '%s' has no callback\n", name.c_str());
        delete[] buffer;
        return;
    }
    // Ownership of the buffer goes to the receiver of the callback; nothing here frees it after
    // invoke.
    ReadFileCallbackParameters params{name, buffer, size, member, getName(), userData};
    callback->invoke(&params);
}

void FileManager::FH_ZipFileSystem::fileExistsSuceeded(const std::string& name, const std::string& member,
                                                       SharedPtr<Callback> callback, const PropertyList& userData)
{
    FileManager::getInstancePtr()->_existSuccess(name, this, callback);
    if (!callback)
        return;
    FileExistsCallbackParameters params{name, true, member, getName(), userData};
    callback->invoke(&params);
}

} // namespace Kestovar
