/*
 * Builds one JSON object per event, stamped by the clock, and appends it with a newline through
 * appendToFile.
 */
#include "AnalyticsLog.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace Kestovar::Host
{

AnalyticsLog::AnalyticsLog(std::filesystem::path file, Clock clock) : mFile(std::move(file)), mClock(std::move(clock))
{
    if (!mClock)
    {
        mClock = [] {
            return static_cast<int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
        };
    }
}

bool AnalyticsLog::append(const std::string& event, const std::map<std::string, std::string>& context)
{
    nlohmann::json line;
    line["time"] = mClock();
    line["event"] = event;
    line["context"] = nlohmann::json::object();
    for (const auto& [key, value] : context)
    {
        line["context"][key] = value;
    }
    // The default handler throws on invalid UTF-8; this one substitutes characters. The indent of
    // -1 keeps the object on one line, as the format needs.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::string error;
    if (!appendToFile(mFile, text, error))
    {
        // A later success does not clear the flag, so one object logs at most one failure.
        if (!mReportedFailure)
            hostLog(LogLevel::Error, "analytics: cannot append to '" + mFile.string() + "': " + error);
        mReportedFailure = true;
        return false;
    }
    return true;
}

} // namespace Kestovar::Host
