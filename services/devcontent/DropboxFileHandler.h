#pragma once

// The development content folder's file handler: serves content files from
// the linked development folder ahead of the shipped content. It never reads
// the folder itself; every query and read goes through the client
// (DropboxResources), which answers later, or at once from its caches,
// through the three notify operations. Requests wait in a queue; at most
// five wait for the client at once.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "IO/FileManager.h"
#include "Utilities/PropertyList.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Ondrel::DevContent
{

// What the handler needs of the client: each call answers exactly once with
// the very same full path, through notifyFileExists for a query and through
// notifyFileReadSuccess or notifyFileReadFail for a load.
class FileHandlerClient
{
public:
    virtual ~FileHandlerClient() = default;
    virtual void fileManagerQueryExists(const std::string& fullPath) = 0;
    virtual void fileManagerLoad(const std::string& fullPath) = 0;
};

class DropboxFileHandler : public Kestovar::FileManager::FileHandler
{
public:
    static constexpr int PRIORITY = 25;
    static constexpr std::size_t MAX_IN_FLIGHT = 5;

    struct RequestInfo
    {
        std::uint32_t type = 0; // 0 an existence query, 1 a read
        std::string path;       // as the file manager asked
        std::string fullPath;   // base path + path: the key and what the client is given
        Kestovar::SharedPtr<Kestovar::Callback> existsCallback;
        Kestovar::SharedPtr<Kestovar::Callback> readCallback;
        Kestovar::PropertyList userData;
        std::uint32_t basePathIndex = 0;
    };

    // The process's handler, created empty on first use.
    static DropboxFileHandler* getInstancePtr();

    DropboxFileHandler() = default;
    ~DropboxFileHandler() override = default;

    void init(FileHandlerClient* resources) { mResources = resources; }
    // The configuration the shell installs once the client is linked.
    void installDevelopmentConfiguration();

    void fileExists(const std::string& path, Kestovar::SharedPtr<Kestovar::Callback> callback,
                    const Kestovar::PropertyList& userData) override;
    void readFile(const std::string& path, Kestovar::SharedPtr<Kestovar::Callback> callback,
                  const Kestovar::PropertyList& userData) override;
    std::string getName() override { return "DROPBOX"; }

    void notifyFileExists(const std::string& fullPath, bool exists);
    void notifyFileReadSuccess(const std::string& fullPath, const std::string& localFile);
    void notifyFileReadFail(const std::string& fullPath);

    // Sends at most one queued request.
    void _pumpQueue();
    bool _extensionAllowed(const std::string& path) const;

    FileHandlerClient* mResources = nullptr;
    std::multimap<std::string, RequestInfo> mQueriesInFlight;
    std::multimap<std::string, RequestInfo> mReadsInFlight;
    std::deque<RequestInfo> mQueue;
    std::vector<std::string> mBasePaths;
    std::set<std::string> mAllowedExtensions;
    std::set<std::string> mIgnoredFiles;
    std::set<std::string> mIgnoredPathParts;
    bool mVerbose = false;

private:
    void request(std::uint32_t type, const std::string& path, Kestovar::SharedPtr<Kestovar::Callback> callback,
                 const Kestovar::PropertyList& userData);
    // The next base path, else the request goes back to the file manager.
    void retryOrHandBack(RequestInfo request);
    void handBack(const RequestInfo& request);
};

} // namespace Ondrel::DevContent
