/*
 * Fetches a sponsor image, keeps it as a file in the caches folder with a small record in the user
 * defaults, and decodes it on request. setSponsor compares the id of new data with the one held
 * and either starts a download or turns to removeSponsor. The download checks the host, collects
 * the bytes on a worker, then decodes and writes them on the main thread, and the record is saved
 * after the file. The constructor reads both back, and the file, not the record, decides whether a
 * sponsor exists.
 */
#include "KVQSponsor.h"

#include "AtomicFile.h"
#include "Graphics/Textures/ImageFile.h"
#include "MainThreadQueue.h"
#include "PromotionCommon.h"
#include "Utilities/Logger.h"
#include "assets/UrlTransfer.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace Ondrel::Promotion
{

using Kestovar::Logger;

namespace
{

// The last path component's extension of an address (query and fragment left out).
std::string urlExtension(const std::string& url)
{
    // Query and fragment go first, since a slash or dot in them would be taken for part of the
    // path.
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos)
    {
        // Only what follows the host counts, so an address that ends with its host has no
        // extension and a dot in the host name is not mistaken for one. The path /ads/Logo.PNG?v=2
        // gives PNG, with its case kept.
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is used.
    const std::string last = path.substr(path.find_last_of('/') + 1);
    const size_t dot = last.find_last_of('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

} // namespace

// A refused address is answered before this call returns; otherwise done runs from the completion
// handler once the transfer is over.
void KVQFileDownload::downloadImageFromURL(const SponsorSettings& settings, const std::string& url,
                                           const std::filesystem::path& localPath,
                                           std::function<void(bool written)> done)
{
    Assets::UrlRequest request;
    request.url = url;
    // The host must equal an entry of imageHosts as a whole; a subdomain of a listed host is not
    // covered.
    if (!settings.imageHosts.count(request.host()) || !Assets::isAllowedTransferAddress(url))
    {
        Logger::printf(kPromotionChannel, Logger::Warn, "sponsor image host '%s' is not allowed\n",
                       request.host().c_str());
        if (done)
            done(false);
        return;
    }
    struct Result
    {
        bool ok = false;
        std::string bytes;
    };
    // Shared by both callbacks: the worker fills it, and the completion handler reads it after the
    // transfer.
    auto result = std::make_shared<Result>();
    Assets::TransferOptions options;
    options.timeoutSeconds = 60;
    options.caFile = settings.transport->settings().caFile;
    // Copied out because settings refers to the caller's object, which may be gone while the
    // worker still runs.
    const size_t limit = settings.maxImageBytes;
    settings.transport->run(
        [request, options, result, limit](const std::atomic<bool>& stop) {
            Assets::TransferCallbacks callbacks;
            callbacks.data = [result, limit](const char* bytes, size_t length) {
                // Checked before appending, so the buffer never exceeds the limit. With the
                // default of 2097152 bytes an image of exactly that size passes and one byte more
                // is refused.
                if (result->bytes.size() + length > limit)
                    return false;
                result->bytes.append(bytes, length);
                return true;
            };
            callbacks.stop = [&stop] { return stop.load(); };
            const Assets::TransferOutcome outcome = Assets::performTransfer(request, options, callbacks);
            result->ok = outcome.ok && outcome.response.statusCode == 200;
        },
        [result, localPath, done] {
            bool written = false;
            std::vector<uint8_t> rgba;
            uint32_t width = 0, height = 0;
            std::string error;
            // The order matters: bytes that do not decode as an image never replace the target
            // file. The decoded pixels serve only as the test; the file receives the downloaded
            // bytes unchanged.
            if (!result->ok || result->bytes.empty())
                Logger::printf(kPromotionChannel, Logger::Warn, "sponsor image download failed\n");
            else if (!Kestovar::decodeImageFile(reinterpret_cast<const uint8_t*>(result->bytes.data()),
                                                result->bytes.size(), Kestovar::kMaxTextureImageSide, rgba, width,
                                                height, error))
                Logger::printf(kPromotionChannel, Logger::Warn, "sponsor image refused: %s\n", error.c_str());
            else if (!Kestovar::Host::writeFileAtomically(localPath, result->bytes, error))
                Logger::printf(kPromotionChannel, Logger::Warn, "sponsor image not kept: %s\n", error.c_str());
            else
                written = true;
            if (done)
                done(written);
        });
}

KVQSponsor::KVQSponsor(SponsorSettings settings) : mSettings(std::move(settings))
{
    mCachedImagePath = existingSponsorImagePath();
    mHasSponsor = !mCachedImagePath.empty();
    if (!mHasSponsor)
        return;
    const nlohmann::json info = sponsorInfo();
    // A file without a record still counts as a sponsor, with id 0 and no source address.
    if (!info.is_object())
        return;
    const auto url = info.find(kSponsorSourceURLKey);
    if (url != info.end() && url->is_string())
        mSourceImageURL = url->get<std::string>();
    const auto id = info.find(kSponsorUUIDKey);
    if (id != info.end() && id->is_number_integer())
        mImageUUID = static_cast<uint32_t>(id->get<int64_t>());
}

KVQSponsor::~KVQSponsor()
{
    *mAlive = false;
}

bool KVQSponsor::isValidURL(const nlohmann::json& value)
{
    // The type is tested first because get<std::string> throws on a value that is not text.
    if (!value.is_string())
        return false;
    Assets::UrlRequest request;
    request.url = value.get<std::string>();
    return !request.host().empty();
}

// With id 7 held, data with id 7 changes nothing, id 9 with a usable content address starts a
// download, and id 9 without one goes to removeSponsor.
void KVQSponsor::setSponsor(const nlohmann::json& data)
{
    if (!data.is_object())
        return;
    const auto id = data.find("id");
    // A missing or non-integer id counts as 0. Larger ids keep their low 32 bits, 4294967297
    // becoming 1, just as the constructor reads them from the record.
    const uint32_t newId = id != data.end() && id->is_number_integer() ? static_cast<uint32_t>(id->get<int64_t>()) : 0;
    if (newId == mImageUUID)
        return;
    const auto content = data.find("content");
    if (content != data.end() && isValidURL(*content))
    {
        // Taken over before the download ends, so the same data arriving meanwhile does not start
        // a second one.
        mImageUUID = newId;
        mSourceImageURL = content->get<std::string>();
        setSponsorWithURL(mSourceImageURL);
    }
    else
        removeSponsor();
}

void KVQSponsor::setSponsorWithURL(const std::optional<std::string>& url)
{
    if (!url)
        return;
    const auto extension = normalizeImagePathExtension(*url);
    // An address with another extension ends here, without a request or a log line.
    if (!extension)
        return;
    std::error_code ec;
    std::filesystem::create_directories(sponsorImageDirectoryPath(), ec);
    const std::filesystem::path target =
        sponsorImageDirectoryPath() / (std::string(kSponsorImageName) + "." + *extension);
    // The object may be destroyed during the download. mAlive is released with it, so the weak
    // pointer has expired by then and the handler returns before it touches a member.
    std::weak_ptr<bool> alive = mAlive;
    KVQFileDownload::downloadImageFromURL(mSettings, *url, target, [this, alive, target](bool written) {
        if (!written || alive.expired())
            return;
        // One sponsor file at a time: an older one of the other type goes.
        std::error_code error;
        for (const char* other : {"jpg", "png"})
        {
            const auto path = sponsorImageDirectoryPath() / (std::string(kSponsorImageName) + "." + other);
            if (path != target)
                std::filesystem::remove(path, error);
        }
        // Saved only once the file is in place, so a failed download leaves the earlier record as
        // it was.
        persistSponsorInfo();
    });
}

// Reads and decodes the file anew on each call, so a file deleted since the start gives none.
std::optional<SponsorImage> KVQSponsor::image() const
{
    if (mCachedImagePath.empty())
        return std::nullopt;
    std::string bytes;
    if (!Kestovar::Host::readWholeFile(mCachedImagePath, bytes))
        return std::nullopt;
    SponsorImage image;
    std::string error;
    if (!Kestovar::decodeImageFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   Kestovar::kMaxTextureImageSide, image.rgba, image.width, image.height, error))
        return std::nullopt;
    return image;
}

void KVQSponsor::removeSponsor()
{
    if (!mHasSponsor)
        return;
    // Looked up again instead of taken from mCachedImagePath, because a download since the start
    // may have stored the other type.
    const std::string existing = existingSponsorImagePath();
    if (!existing.empty())
    {
        std::error_code ec;
        std::filesystem::remove(existing, ec);
    }
    mCachedImagePath.clear();
    mHasSponsor = false;
    mSourceImageURL.reset();
    mImageUUID = 0;
    removeSponsorInfo();
}

std::filesystem::path KVQSponsor::sponsorImageDirectoryPath() const
{
    return mSettings.cachesFolder;
}

std::string KVQSponsor::existingSponsorImagePath() const
{
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    // A missing folder sets the error code, which skips the loop and leads to an empty path.
    for (std::filesystem::directory_iterator it(sponsorImageDirectoryPath(), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().stem() == kSponsorImageName && it->is_regular_file(ec))
            found.push_back(it->path());
    if (found.empty())
        return {};
    // Directory order is unspecified, so sorting makes the pick repeatable: the .jpg comes before
    // the .png when both exist.
    std::sort(found.begin(), found.end());
    return found.front().string();
}

std::optional<std::string> KVQSponsor::normalizeImagePathExtension(const std::string& url)
{
    const std::string extension = lowered(urlExtension(url));
    if (extension == "jpg" || extension == "jpeg")
        return "jpg";
    if (extension == "png")
        return "png";
    return std::nullopt;
}

// Gives JSON null when there is no defaults store or no record, which the constructor's is_object
// test turns away.
nlohmann::json KVQSponsor::sponsorInfo() const
{
    if (!mSettings.defaults || !mSettings.defaults->contains(kSponsorDefaultsKey))
        return nullptr;
    return mSettings.defaults->value(kSponsorDefaultsKey);
}

void KVQSponsor::persistSponsorInfo()
{
    if (!mSettings.defaults)
        return;
    // A record needs a source address; once removeSponsor has reset it, saving clears the record
    // instead.
    if (!mSourceImageURL)
    {
        removeSponsorInfo();
        return;
    }
    mSettings.defaults->set(kSponsorDefaultsKey,
                            {{kSponsorSourceURLKey, *mSourceImageURL}, {kSponsorUUIDKey, mImageUUID}});
    mSettings.defaults->synchronize();
}

void KVQSponsor::removeSponsorInfo()
{
    if (!mSettings.defaults)
        return;
    mSettings.defaults->remove(kSponsorDefaultsKey);
    mSettings.defaults->synchronize();
}

} // namespace Ondrel::Promotion
