#pragma once

// Local stand-ins for the outside clients an application starts at launch:
// install attribution, the crash reporter and audience measurement. They only
// log that they were started. Their identifiers and secrets are accepted
// (the callers pass what their settings hold) and never written anywhere.

#include <string>
#include <vector>

namespace Kestovar::Host
{

class OutsideClients
{
public:
    void startInstallAttribution(const std::string& applicationId);
    void startCrashReporter(const std::string& applicationId);
    void configureAudienceMeasurement(const std::string& customerId, const std::string& publisherSecret,
                                      const std::string& applicationName);

    // "install attribution", "crash reporter", "audience measurement", once
    // per start, in order.
    const std::vector<std::string>& started() const { return mStarted; }

private:
    void record(const std::string& client, bool configured);

    std::vector<std::string> mStarted;
};

} // namespace Kestovar::Host
