#pragma once

// The local analytics sink: every event becomes one line of JSON appended to
// a file in the user folder, for example
//
//   {"context":{"Level":"3","device_id":"NULL"},"event":"level_end","time":1700000000}
//
// so a run's events can be read back with any JSON-lines tool. Nothing is
// sent anywhere. Text that is not valid UTF-8 is written with replacement
// characters rather than dropped.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace Kestovar::Host
{

class AnalyticsLog
{
public:
    using Clock = std::function<int64_t()>; // seconds since 1970

    explicit AnalyticsLog(std::filesystem::path file, Clock clock = {});

    // Appends one event; false (with one log line per failing file) when the
    // file cannot be written.
    bool append(const std::string& event, const std::map<std::string, std::string>& context);

    const std::filesystem::path& file() const { return mFile; }

private:
    std::filesystem::path mFile;
    Clock mClock;
    bool mReportedFailure = false;
};

} // namespace Kestovar::Host
