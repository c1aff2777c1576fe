#pragma once

// The analytics library's per-user defaults: a JSON object in one file of
// the Library folder ("SessionIdentifer", "KVQFirstTimeUser",
// "kKVQDownloadHelperKey" and the per-install identifier). Reading a file
// that is missing or not a JSON object starts empty (with one log line for
// a damaged file); `synchronize` writes the file atomically.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace Ondrel::Analytics
{

inline constexpr const char* kUserDefaultsFileName = "analytics_defaults.json";
inline constexpr const char* kSessionIdentifierKey = "SessionIdentifer";
inline constexpr const char* kFirstTimeUserKey = "KVQFirstTimeUser";
inline constexpr const char* kDownloadHelperKey = "kKVQDownloadHelperKey";
inline constexpr const char* kInstallIdentifierKey = "KVQInstallIdentifier";

class KVQUserDefaults
{
public:
    explicit KVQUserDefaults(std::filesystem::path libraryFolder);

    std::optional<std::string> text(const std::string& key) const;
    bool flag(const std::string& key) const;
    bool contains(const std::string& key) const { return mValues.contains(key); }
    void set(const std::string& key, nlohmann::json value) { mValues[key] = std::move(value); }
    // The stored value, or null.
    nlohmann::json value(const std::string& key) const { return mValues.contains(key) ? mValues[key] : nullptr; }
    void remove(const std::string& key) { mValues.erase(key); }
    // Writes the file; false (with a log line) when it cannot be written.
    bool synchronize() const;

    // The per-install identifier: a random UUID made on first use and kept.
    std::string installIdentifier();

    const std::filesystem::path& libraryFolder() const { return mLibrary; }

private:
    std::filesystem::path mLibrary;
    nlohmann::json mValues = nlohmann::json::object();
};

} // namespace Ondrel::Analytics
