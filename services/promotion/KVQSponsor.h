#pragma once

// The sponsor image the promoter lays over the game's view: one file named
// "kvqsponsorimg" (".jpg" or ".png") in the Caches folder, and its record
// (source address and id) under "KVQSponsorDefaultsKey" in the per-user
// defaults. The image path is read when the object is made, so a newly
// downloaded image shows from the next start on.
//
// Images come only from the settings' sponsor hosts, at most 2 MB, and are
// decoded before they are kept; anything else is dropped with a log line
// and the old image stays.

#include "analytics/KVQConnectionQueueManager.h"
#include "analytics/KVQUserDefaults.h"
#include "assets/UrlTypes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Ondrel::Promotion
{

inline constexpr const char* kSponsorDefaultsKey = "KVQSponsorDefaultsKey";
inline constexpr const char* kSponsorSourceURLKey = "KVQSponsorInfoKey_SourceURL";
inline constexpr const char* kSponsorUUIDKey = "KVQSponsorInfoKey_UUID";
inline constexpr const char* kSponsorImageName = "kvqsponsorimg";

struct SponsorSettings
{
    std::filesystem::path cachesFolder;
    Analytics::KVQUserDefaults* defaults = nullptr;
    // Runs the downloads; its certificate file is used for them.
    Analytics::KVQConnectionQueueManager* transport = nullptr;
    // Hosts sponsor images may come from (lower case); empty: none.
    std::set<std::string> imageHosts;
    size_t maxImageBytes = 2 * 1024 * 1024;
};

struct SponsorImage
{
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

// One image fetch: GET with a 60-second time-out on a worker thread; on the
// main thread the bytes, once decoded as an image, replace the target file
// atomically. `done` hears whether a file was written.
class KVQFileDownload
{
public:
    static void downloadImageFromURL(const SponsorSettings& settings, const std::string& url,
                                     const std::filesystem::path& localPath, std::function<void(bool written)> done);
};

class KVQSponsor
{
public:
    explicit KVQSponsor(SponsorSettings settings);
    ~KVQSponsor();

    // The answer's data dictionary ("content" the image address, "id").
    void setSponsor(const nlohmann::json& data);
    void setSponsorWithURL(const std::optional<std::string>& url);
    std::optional<SponsorImage> image() const;
    const std::string& imagePath() const { return mCachedImagePath; }
    bool sponsorImageExists() const { return mHasSponsor; }
    void removeSponsor();
    std::filesystem::path sponsorImageDirectoryPath() const;
    // The first "kvqsponsorimg.*" in the Caches folder; empty when none.
    std::string existingSponsorImagePath() const;
    // "jpg" for jpg or jpeg, "png" for png (any case); none otherwise.
    static std::optional<std::string> normalizeImagePathExtension(const std::string& url);
    nlohmann::json sponsorInfo() const;
    void persistSponsorInfo();
    void removeSponsorInfo();

    const std::optional<std::string>& sourceImageURL() const { return mSourceImageURL; }
    uint32_t imageUUID() const { return mImageUUID; }
    // Whether a text is an address with a scheme and a host.
    static bool isValidURL(const nlohmann::json& value);

private:
    SponsorSettings mSettings;
    bool mHasSponsor = false;
    std::optional<std::string> mSourceImageURL;
    uint32_t mImageUUID = 0;
    std::string mCachedImagePath;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Ondrel::Promotion
