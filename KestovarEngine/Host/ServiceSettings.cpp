/*
 * Reads a flat JSON object into a map of texts and answers lookups from it. Loading does not fail
 * outwardly: a problem with the file gives an empty set, and a problem with one value skips that
 * value. Flags are stored as texts too, and interpreted only when asked for.
 */
#include "ServiceSettings.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace Kestovar::Host
{

ServiceSettings ServiceSettings::load(const std::filesystem::path& file)
{
    ServiceSettings settings;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return settings;
    std::string bytes, error;
    if (!readWholeFile(file, bytes, &error))
    {
        hostLog(LogLevel::Error, "settings: " + error + "; using defaults");
        return settings;
    }
    // With exceptions turned off, malformed input comes back as a discarded value, tested next.
    nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        hostLog(LogLevel::Error, "settings: '" + file.string() + "' is not a JSON object; using defaults");
        return settings;
    }
    for (auto it = document.begin(); it != document.end(); ++it)
    {
        // Booleans become the words flag() understands. A bare number is skipped, so a flag
        // written as 0 must be quoted: "0".
        if (it.value().is_string())
            settings.mValues[it.key()] = it.value().get<std::string>();
        else if (it.value().is_boolean())
            settings.mValues[it.key()] = it.value().get<bool>() ? "true" : "false";
        else
            hostLog(LogLevel::Error, "settings: '" + it.key() + "' in '" + file.string() + "' is not text; ignored");
    }
    return settings;
}

std::string ServiceSettings::text(const std::string& key, const std::string& fallback) const
{
    auto found = mValues.find(key);
    return found == mValues.end() || found->second.empty() ? fallback : found->second;
}

bool ServiceSettings::flag(const std::string& key, bool fallback) const
{
    // An absent or empty setting gives an empty text here, which matches neither list and ends at
    // the fallback. The comparison is case-sensitive: "True" also gives the fallback.
    const std::string value = text(key);
    if (value == "1" || value == "true" || value == "yes" || value == "on")
        return true;
    if (value == "0" || value == "false" || value == "no" || value == "off")
        return false;
    return fallback;
}

} // namespace Kestovar::Host
