#pragma once

// Saves a picture named by a web address into the player's photo folder, as
// the phone's photo library would keep it: the picture is fetched on a
// worker thread (certificates checked, at most MAX_BYTES, no redirects),
// decoded, and written as a PNG; the answer comes back on the main thread.
//
// Only https addresses on the allowed hosts are fetched. One download runs
// at a time: another asked for meanwhile is refused.

#include "MainThreadQueue.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kestovar::Host
{
class ServiceSettings;
}

namespace Ondrel
{

class ImageSaver
{
public:
    static constexpr size_t MAX_BYTES = 10 * 1024 * 1024;

    struct Options
    {
        // Host names, with ":port" where the address names a port.
        std::vector<std::string> allowedHosts;
        std::string photoFolder;
        // Certificates to trust besides the system's (tests); empty: the system's.
        std::string caFile;
        long timeoutSeconds = 60;
    };

    // The options the services' settings give: the hosts of "image_hosts"
    // (names separated by commas), else the web site's host; the photo
    // folder "photo_folder", else the Documents folder's "Photos"; the
    // certificates of "ca_file".
    static Options optionsFrom(const Kestovar::Host::ServiceSettings& settings, const std::string& webSite,
                               const std::string& documentsFolder);

    // `ok` false: nothing was saved (`file` then says why).
    using Done = std::function<void(bool ok, const std::string& file)>;
    // The same, and whether the picture arrived (false: the download itself
    // failed; true with `ok` false: it could not be decoded or written).
    using Finished = std::function<void(bool ok, bool downloaded, const std::string& file)>;

    ImageSaver(Options options, Kestovar::Host::MainThreadQueue& queue);
    ~ImageSaver();
    ImageSaver(const ImageSaver&) = delete;
    ImageSaver& operator=(const ImageSaver&) = delete;

    // False (and nothing happens) when the address is refused or a download
    // is running; otherwise `done` runs later on the main thread.
    bool downloadImageToPhotoRoll(const std::string& url, Done done);
    bool downloadImageToPhotoRoll(const std::string& url, Finished finished);
    // Whether the address would be fetched: https on an allowed host.
    bool isAllowed(const std::string& url) const;
    bool busy() const { return mBusy; }

    // The host of an https address ("" for anything else).
    static std::string httpsHost(const std::string& url);

private:
    void run(std::string url, Finished finished);

    Options mOptions;
    Kestovar::Host::MainThreadQueue& mQueue;
    std::thread mWorker;
    std::atomic<bool> mBusy{false};
    std::atomic<bool> mStopping{false};
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    unsigned mSaved = 0;
};

} // namespace Ondrel
