/*
 * Downloads one picture at a time over https from a permitted host and saves it as a PNG in the
 * photo folder. The calling thread checks the host, claims the busy flag and starts a worker; the
 * worker transfers, decodes and writes, then posts the outcome to the queue. The busy flag is
 * cleared only when that posted task runs, just before the callback. Destruction stops a running
 * transfer and waits for the worker, and a result still queued is then dropped.
 */
#include "ImageSaver.h"

#include "LinkOpener.h"
#include "PngFile.h"
#include "ServiceSettings.h"

#include "Graphics/Textures/ImageFile.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Ondrel
{

namespace
{

// The largest side of a saved picture: a level's picture is at most this.
constexpr uint32_t kLargestSide = 4096;

// What the worker and curl's write callback share during one transfer.
struct Body
{
    std::string bytes;
    bool tooBig = false;
};

// Curl may call this many times per transfer. The limit is tested before the append, so the body
// never grows past MAX_BYTES. Returning less than was offered makes curl fail the transfer, and
// tooBig records the reason.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->bytes.size() + n > ImageSaver::MAX_BYTES)
    {
        body->tooBig = true;
        return 0; // stops the transfer
    }
    body->bytes.append(data, n);
    return n;
}

// Stops a transfer when the saver is going away.
int keepGoing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

} // namespace

ImageSaver::ImageSaver(Options options, Kestovar::Host::MainThreadQueue& queue)
    : mOptions(std::move(options)), mQueue(queue)
{
    // Once per process, before any transfer on another thread.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ImageSaver::~ImageSaver()
{
    *mAlive = false;
    // Must be set before the join: keepGoing reads it and aborts the transfer, which could
    // otherwise hold up the destructor until its timeout.
    mStopping = true;
    if (mWorker.joinable())
        mWorker.join();
}

ImageSaver::Options ImageSaver::optionsFrom(const Kestovar::Host::ServiceSettings& settings, const std::string& webSite,
                                            const std::string& documentsFolder)
{
    Options options;
    // Pictures come from the maker's site unless the settings name the hosts.
    const std::string hosts = settings.text("image_hosts");
    options.allowedHosts = hosts.empty() ? std::vector<std::string>{Kestovar::Host::LinkOpener::httpsHost(webSite)}
                                         : Kestovar::Host::LinkOpener::hostList(hosts);
    options.photoFolder = settings.text("photo_folder", documentsFolder + "/Photos");
    options.caFile = settings.text("ca_file");
    return options;
}

std::string ImageSaver::httpsHost(const std::string& url)
{
    return Kestovar::Host::LinkOpener::httpsHost(url);
}

bool ImageSaver::isAllowed(const std::string& url) const
{
    // Host names ignore case, but the search below is exact, so the host is lowered first. A URL
    // that yields no host is refused.
    std::string host = httpsHost(url);
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !host.empty() &&
           std::find(mOptions.allowedHosts.begin(), mOptions.allowedHosts.end(), host) != mOptions.allowedHosts.end();
}

bool ImageSaver::downloadImageToPhotoRoll(const std::string& url, Done done)
{
    // Adapts the shorter callback by leaving out the flag that tells whether the download itself
    // succeeded.
    return downloadImageToPhotoRoll(
        url, Finished([done = std::move(done)](bool ok, bool, const std::string& file) { done(ok, file); }));
}

bool ImageSaver::downloadImageToPhotoRoll(const std::string& url, Finished finished)
{
    if (!isAllowed(url))
        return false;
    // Exchange tests and claims the flag in one step, so of two calls only one goes on. A false
    // return means that the callback will not be called.
    if (mBusy.exchange(true))
        return false;
    // The last worker has posted its result but is still joinable, and assigning to a joinable
    // std::thread ends the program.
    if (mWorker.joinable())
        mWorker.join();
    mWorker = std::thread([this, url, finished = std::move(finished)]() mutable { run(url, std::move(finished)); });
    return true;
}

void ImageSaver::run(std::string url, Finished finished)
{
    Body body;
    std::string failure;
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        failure = "no transfer";
    }
    else
    {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        // Only the first URL's host was checked, so a redirect is not followed: a 302 ends up
        // below as a status other than 200.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // The certificate must be valid and must also match the host name.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!mOptions.caFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, mOptions.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, mOptions.timeoutSeconds);
        // Keeps curl from using signals for its timeouts, which do not suit a program with several
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Stops early when the server announces too large a size; collect counts the bytes when it
        // announces none.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_BYTES));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        // Curl calls the progress function only when this is off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &mStopping);
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        // The size is tested first, because a transfer cut off by collect also reports a write
        // error, which would hide the real reason.
        if (body.tooBig || code == CURLE_FILESIZE_EXCEEDED)
            failure = "the picture is larger than 10 MB";
        else if (code != CURLE_OK)
            failure = curl_easy_strerror(code);
        else if (status != 200)
            failure = "the server answered " + std::to_string(status);
    }

    std::string file;
    // Taken before decoding, so the callback can tell a failed transfer from a picture that
    // arrived but could not be decoded or saved.
    const bool downloaded = failure.empty();
    if (failure.empty())
    {
        // The header is checked before anything is decoded, so a small body
        // that claims a huge picture is refused without the memory for it.
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        std::string error;
        if (!Kestovar::decodeImageFile(reinterpret_cast<const uint8_t*>(body.bytes.data()), body.bytes.size(),
                                       kLargestSide, rgba, width, height, error))
        {
            failure = "not a picture: " + error;
        }
        else
        {
            std::error_code ec;
            // An error is not looked at here: if the folder is missing, writing the file fails and
            // gives the message.
            std::filesystem::create_directories(mOptions.photoFolder, ec);
            const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            // The counter keeps names apart when two pictures fall in the same millisecond:
            // "image-5000-0.png", then "image-5000-1.png".
            file = (std::filesystem::path(mOptions.photoFolder) /
                    ("image-" + std::to_string(stamp) + "-" + std::to_string(mSaved++) + ".png"))
                       .string();
            if (!Kestovar::Host::writePng(file, rgba, int(width), int(height), error))
                failure = error;
        }
    }

    std::weak_ptr<bool> alive = mAlive;
    const bool ok = failure.empty();
    // The result is the file's path on success and the reason on failure.
    mQueue.post([this, alive, ok, downloaded, result = ok ? file : failure, finished = std::move(finished)] {
        // Checked before any member is used, since the task can run after the saver is gone; the
        // weak pointer does not keep it alive.
        if (alive.expired())
            return;
        // Cleared before the callback, so the callback may start the next download.
        mBusy = false;
        finished(ok, downloaded, result);
    });
}

} // namespace Ondrel
