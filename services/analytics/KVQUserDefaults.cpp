/*
 * Holds the defaults in memory as one JSON object, loaded once on construction; changes reach the
 * disk only when the whole object is written by a synchronize, which making an install identifier
 * also triggers.
 */
#include "KVQUserDefaults.h"

#include "AnalyticsCommon.h"
#include "AtomicFile.h"
#include "DataChangeHelper.h"

#include "Utilities/Logger.h"

namespace Ondrel::Analytics
{

using Kestovar::Logger;

KVQUserDefaults::KVQUserDefaults(std::filesystem::path libraryFolder) : mLibrary(std::move(libraryFolder))
{
    const std::filesystem::path file = mLibrary / kUserDefaultsFileName;
    std::string bytes;
    if (!Kestovar::Host::readWholeFileOrSay(file, bytes, "analytics defaults"))
        return;
    // With exceptions off, malformed text yields a discarded value, which fails the object check
    // just as a valid array or number does.
    nlohmann::json values = nlohmann::json::parse(bytes, nullptr, false);
    if (values.is_object())
        mValues = std::move(values);
    else
        Logger::printf(kAnalyticsChannel, Logger::Warn, "'%s' is not a JSON object; starting afresh\n", file.c_str());
}

std::optional<std::string> KVQUserDefaults::text(const std::string& key) const
{
    const auto found = mValues.find(key);
    if (found == mValues.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool KVQUserDefaults::flag(const std::string& key) const
{
    // Numbers count as flags too: 1 or 0.5 gives true, 0 gives false, while the string "true"
    // gives false.
    const auto found = mValues.find(key);
    if (found == mValues.end())
        return false;
    if (found->is_boolean())
        return found->get<bool>();
    if (found->is_number())
        return found->get<double>() != 0;
    return false;
}

bool KVQUserDefaults::synchronize() const
{
    std::error_code ec;
    // The error code keeps this from throwing; if the folder is still absent, the write below
    // fails and is logged.
    std::filesystem::create_directories(mLibrary, ec);
    std::string error;
    if (!Kestovar::Host::writeFileAtomically(mLibrary / kUserDefaultsFileName, mValues.dump(2), error, 0600))
    {
        Logger::printf(kAnalyticsChannel, Logger::Error, "cannot write the analytics defaults: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::string KVQUserDefaults::installIdentifier()
{
    // Only the length of UUID text, 36 with hyphens, is checked; a stored value of another length
    // is replaced.
    if (std::optional<std::string> stored = text(kInstallIdentifierKey); stored && stored->size() == 36)
        return *stored;
    const std::string made = newUuidText();
    set(kInstallIdentifierKey, made);
    synchronize();
    return made;
}

} // namespace Ondrel::Analytics
