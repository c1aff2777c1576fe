/*
 * Answers the file manager's existence and read requests with files the level editors saved on the
 * host. Each handler first turns the requested name into a host path, where an empty path means
 * the name is not served, then passes both to a shared answer function. That function reports
 * success to the manager and runs the callback itself, or gives the request back to the manager
 * with its callback and user data. The handlers hold only the paths set at construction, so each
 * request looks at the disk afresh.
 */
#include "GameKit/PlayTestFiles.h"

#include "AtomicFile.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace GameKit
{

using namespace Kestovar;

namespace
{

// An editor's file is a few kilobytes of XML; anything this large is not one.
constexpr std::uintmax_t kMaxEditorFileBytes = 64u * 1024u * 1024u;

// With the error code overload, a path that cannot be examined counts as no file instead of
// throwing. The empty path, by which the handlers refuse a name, is turned down here too.
bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void answerExists(FileManager::FileHandler* handler, const std::string& name, const std::string& hostPath,
                  SharedPtr<Callback> callback, const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    if (!isRegularFile(hostPath))
    {
        manager->_existFail(name, handler, callback, userData);
        return;
    }
    // The manager hears of the success first; the callback is then run here, once, and may be
    // null.
    manager->_existSuccess(name, handler, callback);
    if (callback)
    {
        FileManager::FileExistsCallbackParameters params{name, true, hostPath, handler->getName(), userData};
        callback->invoke(&params);
    }
}

// Answers a read of `name` with the bytes of the host file `hostPath`, or
// hands it back to the file manager when there is no such file or it cannot
// be read whole.
void answerRead(FileManager::FileHandler* handler, const std::string& name, const std::string& hostPath,
                SharedPtr<Callback> callback, const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    if (!isRegularFile(hostPath))
    {
        manager->_readFail(name, handler, callback, userData);
        return;
    }
    std::string bytes, error;
    // The file can vanish or grow after the check above, so a failed or oversized read is logged
    // and ends as an ordinary read failure.
    if (!Kestovar::Host::readWholeFile(hostPath, bytes, &error, {.maxBytes = kMaxEditorFileBytes}))
    {
        Logger::printf("EDITOR", Logger::Error, "%s\n", error.c_str());
        manager->_readFail(name, handler, callback, userData);
        return;
    }
    const std::size_t size = bytes.size();
    // The non-throwing form turns a lack of memory into a read failure the manager can handle.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    if (!buffer)
    {
        manager->_readFail(name, handler, callback, userData);
        return;
    }
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    manager->_readSuccess(name, handler, callback);
    // Without a callback nobody takes the bytes, so the buffer is still owned here and freed on
    // return.
    if (!callback)
    {
        return;
    }
    // release() ends this function's ownership: from here on the bytes go with the parameters and
    // are not freed here. The size counts the file's bytes only.
    FileManager::ReadFileCallbackParameters params{name,     buffer.release(),   static_cast<unsigned long>(size),
                                                   hostPath, handler->getName(), userData};
    callback->invoke(&params);
}

} // namespace

// ---------------------------------------------------------------- play-test

PlayTestFiles::PlayTestFiles(std::string libraryFolder)
    : mMetaFile(libraryFolder + "/metaTemp.xml"), mCompanion(libraryFolder + "/metaTemp.editordata")
{
}

// Compares whole strings without normalising them, so another spelling of the same path is not
// served.
bool PlayTestFiles::serves(const std::string& name) const
{
    return !name.empty() && (name == mMetaFile || name == mCompanion);
}

void PlayTestFiles::fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    answerExists(this, name, serves(name) ? name : std::string(), callback, userData);
}

void PlayTestFiles::readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    answerRead(this, name, serves(name) ? name : std::string(), callback, userData);
}

// ---------------------------------------------------------------- saved levels

SavedLevelFiles::SavedLevelFiles(std::vector<std::string> contentFolders, std::string savedFolder)
    : mContentFolders(std::move(contentFolders)), mSavedFolder(std::move(savedFolder))
{
}

// With the content folder "/Levels/" and the saved folder "/u/Levels", "/Levels/A/3.xml" gives the
// file "3.xml", the extension ".xml" and the path "/u/Levels/3.xml".
std::string SavedLevelFiles::savedFile(const std::string& name) const
{
    // An empty folder entry is skipped because a comparison of zero characters would match every
    // name.
    const bool level = std::any_of(mContentFolders.begin(), mContentFolders.end(), [&](const std::string& folder) {
        return !folder.empty() && name.compare(0, folder.size(), folder) == 0;
    });
    if (mSavedFolder.empty() || !level || name.find("..") != std::string::npos || name.find('\\') != std::string::npos)
    {
        return std::string();
    }
    // The editors save a level under its file name alone, whatever folder
    // below the levels it came from.
    const std::string file = name.substr(name.find_last_of('/') + 1);
    // The last dot decides, and case counts: "3.old.xml" passes, "3.XML" does not. A bare ".xml"
    // has its dot at 0 and is refused, as is a name ending in "/", which leaves no file name.
    const std::size_t dot = file.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    if (dot == 0 || (extension != ".xml" && extension != ".editordata"))
    {
        return std::string();
    }
    const std::string path = mSavedFolder + "/" + file;
    return isRegularFile(path) ? path : std::string();
}

void SavedLevelFiles::fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    answerExists(this, name, savedFile(name), callback, userData);
}

void SavedLevelFiles::readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    answerRead(this, name, savedFile(name), callback, userData);
}

} // namespace GameKit
