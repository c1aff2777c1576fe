#pragma once

// Every content file is read through the file manager: a redirect table, then the
// registered handlers in ascending priority, each trying the device-tagged variants
// of the name before the next handler is asked.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Utilities/PropertyList.h"

namespace Kestovar
{

class FileManager
{
public:
    enum PlatformPolicy
    {
        PLATFORM_TAGGED = 0, // try every device tag, most specific first
        EXACT_PATH = 1,      // the path only
    };

    static constexpr int DEFAULT_HANDLER_PRIORITY = 50;

    // What a read callback receives. The receiver owns `buffer` (release with
    // delete[]); `userData` is valid only during the callback.
    struct ReadFileCallbackParameters
    {
        std::string path;
        char* buffer;
        unsigned long length;
        std::string actualPath;
        std::string handlerName;
        const PropertyList& userData;
    };

    struct FileExistsCallbackParameters
    {
        std::string path;
        bool exists;
        std::string actualPath;
        std::string handlerName;
        const PropertyList& userData;
    };

    class FileHandler
    {
    public:
        virtual ~FileHandler() = default;
        virtual void fileExists(const std::string& name, SharedPtr<Callback> callback,
                                const PropertyList& userData) = 0;
        virtual void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) = 0;
        virtual std::string getName() = 0;
    };

    // Looks under base folders on the real file system. Names are content paths
    // ("/Data/SN_Game.xml"): they are joined under each base folder and never
    // opened as host paths of their own, so content cannot reach files outside the
    // base folders. A name with a ".." component is refused.
    class FH_StandardFileSystem : public FileHandler
    {
    public:
        // Folders are tried in ascending key order (equal keys in the order added).
        void addBasePath(const std::string& folder, unsigned key);

        void fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override;
        void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override;
        std::string getName() override { return "FILE_SYSTEM"; }

        // Host paths tried for `name`, in order; empty when the name is refused.
        std::vector<std::string> candidatePaths(const std::string& name) const;

    private:
        std::multimap<unsigned, std::string> mBasePaths;
    };

    class FH_ZipFileSystem;

    static FileManager* getInstancePtr();

    void addFileHandler(int priority, FileHandler* handler);
    void removeFileHandler(FileHandler* handler);
    void addRedirectEntry(const std::string& from, const std::string& to);
    void updatePlatformTags();

    void readFile(const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData,
                  PlatformPolicy policy = PLATFORM_TAGGED);
    void fileExists(const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData,
                    PlatformPolicy policy = PLATFORM_TAGGED);

    // Reports from handlers, always with exactly the name and the callback they
    // were asked with. Each request hands its handlers a callback of its own,
    // which stands for the request: a report finds the record of the request it
    // answers even when a handler answers several reads of one name out of order.
    void _readSuccess(const std::string& name, FileHandler* handler, const SharedPtr<Callback>& callback);
    void _readFail(const std::string& name, FileHandler* handler, SharedPtr<Callback> callback,
                   const PropertyList& userData);
    void _existSuccess(const std::string& name, FileHandler* handler, const SharedPtr<Callback>& callback);
    void _existFail(const std::string& name, FileHandler* handler, SharedPtr<Callback> callback,
                    const PropertyList& userData);

    // Tag step: from the previous index (-1 to start) to the next; false, with the
    // index -1 and `nameOut` equal to `path`, when no tag is left.
    bool _appendNextPlatformTag(const std::string& path, std::string& nameOut, int previousIndex, int& indexOut) const;

    const std::vector<std::string>& getPlatformTags() const { return mPlatformTags; }
    std::size_t getPendingCount() const { return mPendingExists.size() + mPendingReads.size(); }

    FH_StandardFileSystem* mDefaultHandler;

private:
    struct FileRecord
    {
        std::string path;
        int tagIndex;
        PlatformPolicy policy;
        // Which registration the request is at, and the request's own callback
        // (the one its handlers are given): together with the tried name they
        // tell apart requests that are pending under the same name at once.
        std::uint64_t registration;
        FileHandler* handler;
        SharedPtr<Callback> callback;
    };

    struct Registration
    {
        FileHandler* handler;
        std::uint64_t id;
    };

    using RecordMap = std::multimap<std::string, FileRecord>;

    FileManager();
    void _initDefaultHandler();

    void startRequest(bool exists, const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData,
                      PlatformPolicy policy);
    void requestFailed(bool exists, const std::string& name, FileHandler* handler, SharedPtr<Callback> callback,
                       const PropertyList& userData);
    void requestSucceeded(bool exists, const std::string& name, FileHandler* handler,
                          const SharedPtr<Callback>& callback);
    RecordMap::iterator findRecord(RecordMap& records, const std::string& name, FileHandler* handler,
                                   const SharedPtr<Callback>& callback);
    void askHandler(bool exists, const Registration& registration, const std::string& name, const FileRecord& record,
                    const PropertyList& userData);
    bool findRegistration(std::uint64_t id, Registration& out) const;
    bool findRegistrationAfter(std::uint64_t id, Registration& out) const;
    static void answerNotFound(bool exists, const std::string& name, SharedPtr<Callback>& callback,
                               const PropertyList& userData);

    static FileManager* sInstance;

    std::multimap<int, Registration> mFileHandlers;
    RecordMap mPendingExists;
    RecordMap mPendingReads;
    std::map<std::string, std::string> mRedirects;
    std::vector<std::string> mPlatformTags;
    std::uint64_t mNextRegistrationId = 1;
};

} // namespace Kestovar
