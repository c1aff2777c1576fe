#pragma once

// The identifiers, keys, secrets and hosts that a game passes to its outside
// services. They are settings, never part of the program: a JSON object of
// texts in a file of the user folder (for example Library/services.json),
//
//   {"analytics_key": "…", "analytics_secret": "…", "web_host": "https://…"}
//
// A missing file, a file that is not a JSON object, or a value that is not
// text leaves those settings at their defaults (empty, unless the caller
// names another) with one log line that names the file, never a value.

#include <filesystem>
#include <map>
#include <string>

namespace Kestovar::Host
{

class ServiceSettings
{
public:
    ServiceSettings() = default;
    explicit ServiceSettings(std::map<std::string, std::string> values) : mValues(std::move(values)) {}

    static ServiceSettings load(const std::filesystem::path& file);

    // The value, or `fallback` when the setting is absent or empty.
    std::string text(const std::string& key, const std::string& fallback = {}) const;
    // "1", "true", "yes" and "on" are true; "0", "false", "no" and "off"
    // false; anything else is `fallback`.
    bool flag(const std::string& key, bool fallback) const;

    void set(const std::string& key, const std::string& value) { mValues[key] = value; }

private:
    std::map<std::string, std::string> mValues;
};

} // namespace Kestovar::Host
