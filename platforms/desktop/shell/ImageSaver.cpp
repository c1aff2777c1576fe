/*
 * Fetches one picture at a time over https from an allowed host, decodes it and writes it as a PNG
 * into the photo folder. downloadImageToPhotoRoll vets the request on the caller's thread and
 * starts run on a worker; run posts the outcome to the main-thread queue, where the caller's Done
 * is called. mBusy stays set from acceptance until that answer is delivered, not just until the
 * transfer ends. mStopping and mAlive are shared with the destructor, which uses them to cut a
 * transfer short and to drop an answer still queued.
 */
#include "ImageSaver.h"

#include "LinkOpener.h"
#include "PngFile.h"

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

struct Body
{
    std::string bytes;
    // Tells a body cut off for its size from other write errors, which libcurl reports with the
    // same code.
    bool tooBig = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    // Tested before appending, so bytes never grows past MAX_BYTES, and a body of exactly that
    // size still passes. It counts what arrives, so it also holds when the server announces no
    // length.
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
    // Returning 1 makes libcurl abort the transfer.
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
    // Set before the join, so keepGoing ends a running transfer early. A decode or a file write
    // under way is not interrupted, and the join waits for it.
    mStopping = true;
    if (mWorker.joinable())
        mWorker.join();
}

std::string ImageSaver::httpsHost(const std::string& url)
{
    return Kestovar::Host::LinkOpener::httpsHost(url);
}

// On false, done is never called. On true it is called later from the queue, unless the saver is
// destroyed first.
bool ImageSaver::downloadImageToPhotoRoll(const std::string& url, Done done)
{
    std::string host = httpsHost(url);
    // Host names ignore case but the comparison below does not, so the entries of allowedHosts
    // must be in lower case.
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.empty() ||
        std::find(mOptions.allowedHosts.begin(), mOptions.allowedHosts.end(), host) == mOptions.allowedHosts.end())
        return false;
    // Tests and claims in one step. It comes after the host check, so a refused host does not
    // leave the saver busy.
    if (mBusy.exchange(true))
        return false;
    // The previous worker has already posted its answer, or mBusy would still be set, so this wait
    // is short. Assigning to a thread that is still joinable would end the program.
    if (mWorker.joinable())
        mWorker.join();
    mWorker = std::thread([this, url, done = std::move(done)]() mutable { run(url, std::move(done)); });
    return true;
}

void ImageSaver::run(std::string url, Done done)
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
        // Only the host of the given address was checked, so a redirect is not followed; its 3xx
        // status fails the test for 200 below.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!mOptions.caFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, mOptions.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, mOptions.timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_BYTES));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        // Without this libcurl does not call keepGoing at all.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &mStopping);
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        // The size comes first: a transfer stopped by collect also has an error code, whose text
        // would hide the real reason.
        if (body.tooBig || code == CURLE_FILESIZE_EXCEEDED)
            failure = "the picture is larger than 10 MB";
        else if (code != CURLE_OK)
            failure = curl_easy_strerror(code);
        else if (status != 200)
            failure = "the server answered " + std::to_string(status);
    }

    std::string file;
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
            std::filesystem::create_directories(mOptions.photoFolder, ec);
            const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            // The counter keeps names apart within one millisecond: stamp 5000 gives
            // image-5000-0.png, then image-5000-1.png.
            file = (std::filesystem::path(mOptions.photoFolder) /
                    ("image-" + std::to_string(stamp) + "-" + std::to_string(mSaved++) + ".png"))
                       .string();
            if (!Kestovar::Host::writePng(file, rgba, int(width), int(height), error))
                failure = error;
        }
    }

    std::weak_ptr<bool> alive = mAlive;
    const bool ok = failure.empty();
    mQueue.post([this, alive, ok, result = ok ? file : failure, done = std::move(done)] {
        // The saver may be gone when the queue gets here, so nothing reached through this is
        // touched before the test.
        if (alive.expired())
            return;
        // Cleared before done runs, so done can start the next download itself.
        mBusy = false;
        done(ok, result);
    });
}

} // namespace Ondrel
