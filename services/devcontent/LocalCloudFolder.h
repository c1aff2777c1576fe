#pragma once

// The stand-in for the development cloud-storage service: one local folder
// plays the account's folder of this application. Cloud paths are "/" + the
// bundle identifier + a path below it; every one is confined to the folder
// and reached as the host's confined folder reaches it: relative to the
// folder's descriptor, nothing above it, and no link at any part of it (not
// even one that stays inside), for reads, listings and uploads alike; a
// listing leaves links out. Answers never come inside the call: they are
// posted to the main-thread queue and arrive on a later frame, as a network
// service's would.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Ondrel::DevContent
{

// `relative` (a "/"-separated path below the development folder, leading
// "/" or not) in its normal form: "" for the folder itself; nothing when it
// would climb out of the folder.
std::optional<std::string> nameBelowFolder(const std::string& relative);

// Copies the file `from` to `relative` below `folder`: the folders between
// are made, the copy is written beside its place and renamed over it (an
// interrupted copy leaves the older file whole), all relative to the
// folder's descriptor and through no link at any part of the name (not even
// one that stays inside). False, with the reason, when anything is refused or
// fails; nothing is left half written.
bool copyIntoFolder(const std::string& from, const std::string& folder, const std::string& relative,
                    std::string& reason);

class LocalCloudFolder
{
public:
    using Post = std::function<void(std::function<void()>)>;

    struct Metadata
    {
        std::string path;
        bool isFolder = false;
        // Last modification, in nanoseconds since the Unix epoch.
        std::int64_t modified = 0;
        std::vector<Metadata> contents;
    };

    // The answers, as the service gives them.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void loadedMetadata(const Metadata& metadata) = 0;
        virtual void loadMetadataFailed(const std::string& path) = 0;
        virtual void loadedFile(const std::string& destination) = 0;
        virtual void loadFileFailed(const std::string& path, const std::string& destination) = 0;
        virtual void uploadedFile(const std::string& destination, const std::string& source) = 0;
        virtual void uploadFileFailed(const std::string& destination, const std::string& reason) = 0;
    };

    LocalCloudFolder(std::string folder, std::string rootPath, Post post);

    void setDelegate(Delegate* delegate) { mDelegate = delegate; }
    bool isLinked() const { return mLinked; }
    void unlinkAll() { mLinked = false; }

    void loadMetadata(const std::string& path);
    // Copies the file at the cloud path to the local destination.
    void loadFile(const std::string& path, const std::string& destination);
    // Copies the local file into the cloud folder under that name.
    void uploadFile(const std::string& name, const std::string& toFolder, const std::string& fromPath);

    // The name below the folder of a cloud path, in its normal form ("" for
    // the folder itself); nothing when the path is not one of the folder's
    // (outside the root, or climbing out with "..").
    std::optional<std::string> nameOf(const std::string& cloudPath) const;

private:
    std::string mFolder;
    std::string mRootPath;
    Post mPost;
    Delegate* mDelegate = nullptr;
    bool mLinked = true;
};

} // namespace Ondrel::DevContent
