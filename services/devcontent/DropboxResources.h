#pragma once

// The development content folder's client. It links the game with the
// development folder (here a local folder standing in for the cloud-storage
// account, linked at once), answers the file handler's existence queries and
// reads from the folder's metadata and files, lists folders for the level
// and object pickers, uploads what the editors save, and watches the
// tweakables file. It keeps the paths it has seen (`fileCache`), the paths
// known to be missing (`failedFiles`) and the requests waiting for answers.
// Time comes from the caller (`update`), so the pump and the polls can be
// driven by an injected clock.

#include "devcontent/DropboxFileHandler.h"
#include "devcontent/LocalCloudFolder.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Ondrel::DevContent
{

class DropboxResources;

class DropboxResourcesDelegate
{
public:
    virtual ~DropboxResourcesDelegate() = default;
    virtual void DropboxResourcesInitSuccess(DropboxResources* client) = 0;
    virtual void DropboxResourcesInitFailOrCancel(DropboxResources* client) = 0;
    virtual void DropboxResourcesGotFiles(const std::vector<std::string>& files, const std::string& directory,
                                          const std::string& extension) = 0;
    virtual void tweakerFileUpdated(const std::string& localPath) = 0;
};

class DropboxResources : public FileHandlerClient, private LocalCloudFolder::Delegate
{
public:
    struct Options
    {
        // The local folder standing in for the account's folder.
        std::string folder;
        std::string bundleIdentifier;
        // The game's own temporary folder: downloads are staged there.
        std::string temporaryFolder;
        // Posts an answer to the main-thread queue.
        LocalCloudFolder::Post post;
        // The handler answered; the process's one when null.
        DropboxFileHandler* handler = nullptr;
    };

    static constexpr double PUMP_INTERVAL = 0.1;
    static constexpr double TWEAKER_UNCHANGED_DELAY = 5.0;
    static constexpr double TWEAKER_DOWNLOADED_DELAY = 10.0;

    // Links at once (the local folder has no account): starts up and tells
    // the delegate before returning.
    DropboxResources(Options options, DropboxResourcesDelegate* delegate);
    ~DropboxResources() override;

    void setTweakerFilePath(const std::string& path) { tweakerFilePath = path; }
    void startup();

    void fileManagerQueryExists(const std::string& fullPath) override;
    void fileManagerLoad(const std::string& fullPath) override;
    void getFilesInDirectory(const std::string& folder, const std::string& extension);
    void saveFile(const std::string& source, const std::string& destination);
    void invalidateCache();
    bool isLoggedIn() const;
    void logOut();
    void pollTweakerFile();
    std::string getTempFile(const std::string& name);
    void updatePump();
    void logCaches() const;

    // The clock: runs the pump every 0.1 s and the delayed polls when due.
    void update(double now);

    // A full cloud path: the root joined with a path below it.
    std::string cloudPath(const std::string& path) const;

    std::string rootPath;
    std::string tweakerFilePath;
    std::int64_t tweakerModifiedDate = std::numeric_limits<std::int64_t>::min();
    std::string tweakerDestPath = "NONE";
    std::map<std::string, std::string> pendingExists;
    std::map<std::string, std::string> pendingFiles;
    std::map<std::string, std::string> pendingDirectories;
    std::set<std::string> fileCache;
    std::set<std::string> failedFiles;
    bool pumpRunning = false;
    bool verboseLogging = false;

private:
    void loadedMetadata(const LocalCloudFolder::Metadata& metadata) override;
    void loadMetadataFailed(const std::string& path) override;
    void loadedFile(const std::string& destination) override;
    void loadFileFailed(const std::string& path, const std::string& destination) override;
    void uploadedFile(const std::string& destination, const std::string& source) override;
    void uploadFileFailed(const std::string& destination, const std::string& reason) override;

    bool folderKnown(const std::string& folder, const std::string& file) const;
    void pollTweakerFileAfter(double seconds);

    Options mOptions;
    DropboxFileHandler* mHandler;
    DropboxResourcesDelegate* mDelegate;
    std::unique_ptr<LocalCloudFolder> mCloud;
    double mNow = 0.0;
    double mNextPump = 0.0;
    double mNextPoll = -1.0;
    unsigned mStagingCounter = 0;
    // Set while the client lives: answers posted earlier find it gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Ondrel::DevContent
