/*
 * Answers existence queries, reads and folder listings by asking a LocalCloudFolder and matching
 * its posted answers to whatever waits for them. A question that must wait leaves an entry in one
 * of three pending maps, and the answer removes it before passing the result on. Seen and missing
 * paths are remembered in two sets, which let later requests be answered inside the call. The
 * tweakables file has a cycle of its own: a metadata answer leads to a download or a delayed poll,
 * and update starts that poll when it is due.
 */
#include "devcontent/DropboxResources.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Ondrel::DevContent
{

namespace fs = std::filesystem;
using Kestovar::Logger;
using Kestovar::StringHelper;

namespace
{

constexpr const char* kChannel = "DEV";

// Joins with exactly one slash: "/app/" and "//Content/a.png" give "/app/Content/a.png". A part
// that is empty or only slashes gives the base alone, and the base "/" gets no second slash.
std::string joinPath(const std::string& base, const std::string& part)
{
    std::string a = base;
    while (a.size() > 1 && a.back() == '/')
    {
        a.pop_back();
    }
    std::size_t start = 0;
    while (start < part.size() && part[start] == '/')
    {
        ++start;
    }
    if (start == part.size())
    {
        return a;
    }
    return (a == "/" ? a : a + "/") + part.substr(start);
}

// "/app/Content" gives "/app", "/app" gives "/", and a name without a slash gives an empty string.
std::string withoutLastComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// From the last dot of the last component, without the dot; empty without one.
std::string extensionOf(const std::string& path)
{
    const std::string name = StringHelper::removePath(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

} // namespace

// Does not register with the handler: until the handler's init is called with this client, the
// handler does not send it requests. Reading mOptions.handler in the initialiser list relies on
// mOptions being declared before mHandler.
DropboxResources::DropboxResources(Options options, DropboxResourcesDelegate* delegate)
    : mOptions(std::move(options)),
      mHandler(mOptions.handler != nullptr ? mOptions.handler : DropboxFileHandler::getInstancePtr()),
      mDelegate(delegate)
{
    rootPath = "/" + mOptions.bundleIdentifier;
    const std::shared_ptr<bool> alive = mAlive;
    LocalCloudFolder::Post post = mOptions.post;
    // The cloud folder's tasks hold a bare pointer to it, and it dies with this client. A task may
    // still sit in the queue then, so the wrapper shares ownership of the flag and checks it
    // before running the task.
    mCloud = std::make_unique<LocalCloudFolder>(mOptions.folder, rootPath, [alive, post](std::function<void()> task) {
        post([alive, task]() {
            if (*alive)
            {
                task();
            }
        });
    });
    // Must come before startup, because answers that find no delegate are dropped.
    mCloud->setDelegate(this);
    if (mCloud->isLinked())
    {
        if (verboseLogging)
        {
            Kestovar::Logger::printf("DEV", Kestovar::Logger::Debug, "LINKED!\n");
        }
        startup();
        if (mDelegate != nullptr)
        {
            mDelegate->DropboxResourcesInitSuccess(this);
        }
    }
    else if (mDelegate != nullptr)
    {
        mDelegate->DropboxResourcesInitFailOrCancel(this);
    }
}

DropboxResources::~DropboxResources()
{
    *mAlive = false;
    // The staging folder is this run's own.
    std::error_code ec;
    if (!mOptions.temporaryFolder.empty())
    {
        fs::remove_all(mOptions.temporaryFolder, ec);
    }
    // Another client may have been installed in the handler since; that one is left in place.
    if (mHandler->mResources == this)
    {
        mHandler->init(nullptr);
    }
}

void DropboxResources::startup()
{
    Logger::printf(kChannel, Logger::Info, "Startup!\n");
    // The root's answer fills fileCache with its entries and sets off the first poll of the
    // tweakables file.
    mCloud->loadMetadata(rootPath);
    pumpRunning = true;
    // Before the first update mNow is 0.0, so the first pump is due at 0.1.
    mNextPump = mNow + PUMP_INTERVAL;
}

// With the root "/app", "Content/Levels/" gives "/app/Content/Levels" and an empty path gives
// "/app". The caches and the maps of waiting queries and listings use this form without a trailing
// slash, so look-ups must go through here to match.
std::string DropboxResources::cloudPath(const std::string& path) const
{
    std::string full = joinPath(rootPath, path);
    while (full.size() > 1 && full.back() == '/')
    {
        full.pop_back();
    }
    return full;
}

// True when the caches alone decide the answer: the callers then take a file that is not in
// fileCache as missing, without asking the cloud folder.
bool DropboxResources::folderKnown(const std::string& folder, const std::string& file) const
{
    return fileCache.count(folder) != 0 || failedFiles.count(folder) != 0 || failedFiles.count(file) != 0;
}

void DropboxResources::fileManagerQueryExists(const std::string& fullPath)
{
    const std::string file = cloudPath(fullPath);
    const std::string folder = withoutLastComponent(file);
    if (folderKnown(folder, file))
    {
        mHandler->notifyFileExists(fullPath, fileCache.count(file) != 0);
        return;
    }
    // The folder's answer fills the caches for its other files, while the file's own answer
    // settles the query. The entry in pendingExists is made before the file is asked for, so that
    // answer finds it however soon it comes.
    mCloud->loadMetadata(folder);
    pendingExists[file] = fullPath;
    mCloud->loadMetadata(file);
}

void DropboxResources::fileManagerLoad(const std::string& fullPath)
{
    const std::string file = cloudPath(fullPath);
    const std::string folder = withoutLastComponent(file);
    const bool known = folderKnown(folder, file);
    if (known && fileCache.count(file) == 0)
    {
        if (verboseLogging)
        {
            Kestovar::Logger::printf("DEV", Kestovar::Logger::Debug, "file is NOT in cache, return FAILURE!\n");
        }
        mHandler->notifyFileReadFail(fullPath);
        return;
    }
    // For an unknown folder the read does not wait for the listing: both are asked for, and the
    // listing only serves later requests.
    if (!known)
    {
        mCloud->loadMetadata(folder);
    }
    const std::string staging = getTempFile(StringHelper::removePath(file));
    // Keyed by the staging path, which is new for each download, so two reads of the same file do
    // not overwrite each other's entry.
    pendingFiles[staging] = fullPath;
    mCloud->loadFile(file, staging);
}

void DropboxResources::getFilesInDirectory(const std::string& folder, const std::string& extension)
{
    const std::string full = cloudPath(folder);
    // A folder known to be missing, or a lost link, is also answered from whatever fileCache
    // holds. A folder name containing "Levels/" skips this branch and is always asked for anew.
    const bool cached = fileCache.count(full) != 0 || failedFiles.count(full) != 0 || !isLoggedIn();
    if (cached && folder.find("Levels/") == std::string::npos)
    {
        std::vector<std::string> files;
        for (const std::string& known : fileCache)
        {
            const std::size_t at = known.find(full);
            if (at == std::string::npos)
            {
                continue;
            }
            // Keeps direct children only. For "/app/Objects", the path "/app/Objects/a.xml" leaves
            // "a.xml" and stays, "/app/Objects2/b.xml" leaves "2/b.xml" and is dropped for not
            // starting with a slash, and "/app/Objects/x/c.xml" is dropped for the slash inside
            // "x/c.xml".
            std::string rest = known.substr(at + full.size());
            if (!rest.empty())
            {
                if (rest[0] != '/')
                {
                    continue;
                }
                rest.erase(0, 1);
            }
            if (rest.find('/') != std::string::npos)
            {
                continue;
            }
            const std::string ext = extensionOf(known);
            // fileCache does not record which paths are folders, so names without an extension are
            // let through as possible folders.
            if (ext == extension || ext.empty())
            {
                files.push_back(known.substr(at));
            }
        }
        if (mDelegate != nullptr)
        {
            mDelegate->DropboxResourcesGotFiles(files, folder, extension);
        }
        return;
    }
    pendingDirectories[full] = extension;
    mCloud->loadMetadata(full);
}

void DropboxResources::saveFile(const std::string& source, const std::string& destination)
{
    if (!pumpRunning && !mCloud->isLinked())
    {
        return;
    }
    const std::string full = cloudPath(destination);
    // For "Content/Levels/a.xml" under "/app" this passes "a.xml" and "/app/Content/Levels". The
    // outcome comes later, through uploadedFile or uploadFileFailed.
    mCloud->uploadFile(StringHelper::removePath(full), withoutLastComponent(full), source);
}

// The pending maps stay as they are, so answers already on their way still reach their requests
// and fill the caches again.
void DropboxResources::invalidateCache()
{
    fileCache.clear();
    failedFiles.clear();
}

bool DropboxResources::isLoggedIn() const
{
    return mCloud->isLinked();
}

void DropboxResources::logOut()
{
    mCloud->unlinkAll();
    pumpRunning = false;
    // A negative time means that no poll is planned.
    mNextPoll = -1.0;
}

void DropboxResources::pollTweakerFile()
{
    if (tweakerFilePath.empty() || !mCloud->isLinked())
    {
        return;
    }
    mCloud->loadMetadata(cloudPath(tweakerFilePath));
}

void DropboxResources::pollTweakerFileAfter(double seconds)
{
    // There is only one slot, so a new delay replaces the one before it.
    mNextPoll = mNow + seconds;
}

std::string DropboxResources::getTempFile(const std::string& name)
{
    // A name of its own for every download, so equally named files of two
    // folders never meet.
    std::error_code ec;
    // The first two downloads of "a.png" get the names "1-a.png" and "2-a.png".
    fs::create_directories(mOptions.temporaryFolder, ec);
    return (fs::path(mOptions.temporaryFolder) / (std::to_string(++mStagingCounter) + "-" + name)).string();
}

void DropboxResources::updatePump()
{
    mHandler->_pumpQueue();
}

void DropboxResources::update(double now)
{
    // Set first, because the delayed polls are reckoned from mNow.
    mNow = now;
    if (pumpRunning && now >= mNextPump)
    {
        // Counted from now and not from the missed time, so a long pause is followed by one pump
        // and not by a burst.
        mNextPump = now + PUMP_INTERVAL;
        updatePump();
    }
    if (mNextPoll >= 0.0 && now >= mNextPoll)
    {
        // Cleared before polling, so a new time set by the answer is not wiped out.
        mNextPoll = -1.0;
        pollTweakerFile();
    }
}

void DropboxResources::logCaches() const
{
    std::string cache;
    for (const std::string& path : fileCache)
    {
        cache += path + "\n";
    }
    std::string failed;
    for (const std::string& path : failedFiles)
    {
        failed += path + "\n";
    }
    Logger::printf(kChannel, Logger::Info, "CACHE CONTENTS [%d]:\n%s", static_cast<int>(fileCache.size()),
                   cache.c_str());
    Logger::printf(kChannel, Logger::Info, "FAILED LIST CONTENTS [%d]\n%s", static_cast<int>(failedFiles.size()),
                   failed.c_str());
}

// ---------------------------------------------------------------- answers

void DropboxResources::loadedMetadata(const LocalCloudFolder::Metadata& metadata)
{
    const std::string& path = metadata.path;
    if (path == rootPath)
    {
        pollTweakerFile();
    }
    else if (!tweakerFilePath.empty() && path == cloudPath(tweakerFilePath))
    {
        // The stored date starts at the lowest possible value, so the first answer leads to a
        // download. After that an equal or older date only plans the next look.
        if (metadata.modified <= tweakerModifiedDate)
        {
            pollTweakerFileAfter(TWEAKER_UNCHANGED_DELAY);
        }
        else
        {
            tweakerModifiedDate = metadata.modified;
            // loadedFile tells this download from the handler's reads by comparing its destination
            // with this path.
            tweakerDestPath = getTempFile(StringHelper::removePath(tweakerFilePath));
            mCloud->loadFile(path, tweakerDestPath);
        }
    }
    else
    {
        const auto pending = pendingExists.find(path);
        if (pending != pendingExists.end())
        {
            // Copied and erased before the handler is told, because the handler may send its next
            // query from inside that call and change the map.
            const std::string fullPath = pending->second;
            pendingExists.erase(pending);
            mHandler->notifyFileExists(fullPath, true);
        }
    }

    // Stands apart from the branches above, so a listing of the root is answered as well.
    const auto directory = pendingDirectories.find(path);
    if (directory != pendingDirectories.end())
    {
        const std::string extension = directory->second;
        pendingDirectories.erase(directory);
        std::vector<std::string> files;
        for (const LocalCloudFolder::Metadata& entry : metadata.contents)
        {
            if (entry.isFolder || extensionOf(entry.path) == extension)
            {
                files.push_back(entry.path);
            }
        }
        if (mDelegate != nullptr)
        {
            // The root is cut off: "/app/Content/Levels" is reported as "/Content/Levels", which
            // can differ from the string the listing was asked with. The min keeps substr from
            // throwing on a path shorter than the root.
            mDelegate->DropboxResourcesGotFiles(files, path.substr(std::min(path.size(), rootPath.size())), extension);
        }
    }

    // Metadata of a single file adds nothing to the cache; files get in through their folder's
    // listing or an upload.
    if (metadata.isFolder)
    {
        fileCache.insert(path);
        for (const LocalCloudFolder::Metadata& entry : metadata.contents)
        {
            fileCache.insert(entry.path);
        }
    }
}

void DropboxResources::loadMetadataFailed(const std::string& path)
{
    // From now on queries for this path, or for files directly in it, are answered from the
    // caches, until invalidateCache or an upload removes the mark.
    failedFiles.insert(path);
    const auto pending = pendingExists.find(path);
    if (pending != pendingExists.end())
    {
        const std::string fullPath = pending->second;
        pendingExists.erase(pending);
        mHandler->notifyFileExists(fullPath, false);
    }
    // A listing waiting for this folder is answered empty rather than never.
    const auto directory = pendingDirectories.find(path);
    if (directory != pendingDirectories.end())
    {
        const std::string extension = directory->second;
        pendingDirectories.erase(directory);
        if (mDelegate != nullptr)
        {
            mDelegate->DropboxResourcesGotFiles({}, path.substr(std::min(path.size(), rootPath.size())), extension);
        }
    }
}

void DropboxResources::loadedFile(const std::string& destination)
{
    Logger::printf(kChannel, Logger::Info, "loadedFile: %s\n", destination.c_str());
    if (destination == tweakerDestPath)
    {
        if (mDelegate != nullptr)
        {
            mDelegate->tweakerFileUpdated(destination);
        }
        pollTweakerFileAfter(TWEAKER_DOWNLOADED_DELAY);
        // The staged tweakables file is not deleted here; it goes with the staging folder when the
        // client is destroyed.
        return;
    }
    const auto pending = pendingFiles.find(destination);
    if (pending != pendingFiles.end())
    {
        const std::string fullPath = pending->second;
        pendingFiles.erase(pending);
        // The handler reads the staged file during this call, so it may be removed only
        // afterwards.
        mHandler->notifyFileReadSuccess(fullPath, destination);
        std::error_code ec;
        fs::remove(destination, ec);
    }
}

void DropboxResources::loadFileFailed(const std::string& path, const std::string& destination)
{
    Logger::printf(kChannel, Logger::Warn, "loadFileFailedWithError: %s\n", path.c_str());
    // Later loads fail at once only if the file is not in fileCache; a file listed there is tried
    // again.
    failedFiles.insert(path);
    const auto pending = pendingFiles.find(destination);
    if (pending != pendingFiles.end())
    {
        const std::string fullPath = pending->second;
        pendingFiles.erase(pending);
        mHandler->notifyFileReadFail(fullPath);
    }
}

void DropboxResources::uploadedFile(const std::string& destination, const std::string& source)
{
    Logger::printf(kChannel, Logger::Info, "File uploaded successfully to path: %s from %s\n", destination.c_str(),
                   source.c_str());
    // The file is there now: a later read of it (an editor's reload) must
    // not be answered from a cache that knew the folder without it.
    fileCache.insert(destination);
    failedFiles.erase(destination);
    // Other files of this folder can be asked for again. The folder itself is not put into
    // fileCache, since its unlisted files would then count as missing.
    failedFiles.erase(withoutLastComponent(destination));
}

void DropboxResources::uploadFileFailed(const std::string& destination, const std::string& reason)
{
    Logger::printf(kChannel, Logger::Error, "File upload failed with error - %s: %s\n", destination.c_str(),
                   reason.c_str());
}

} // namespace Ondrel::DevContent
