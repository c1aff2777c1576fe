/*
 * Each start call reduces its identifiers to one yes or no before handing it to record(), so the
 * values themselves never reach the log.
 */
#include "OutsideClients.h"

#include "HostLog.h"

namespace Kestovar::Host
{

void OutsideClients::record(const std::string& client, bool configured)
{
    // A client without an identifier is listed as well; the flag changes only the log wording.
    mStarted.push_back(client);
    hostLog(LogLevel::Info,
            client + " started (local stand-in" + std::string(configured ? ")" : ", no identifier in the settings)"));
}

void OutsideClients::startInstallAttribution(const std::string& applicationId)
{
    record("install attribution", !applicationId.empty());
}

void OutsideClients::startCrashReporter(const std::string& applicationId)
{
    record("crash reporter", !applicationId.empty());
}

void OutsideClients::configureAudienceMeasurement(const std::string& customerId, const std::string& publisherSecret,
                                                  const std::string& applicationName)
{
    (void)applicationName;
    // Counts as configured only when both values are filled in.
    record("audience measurement", !customerId.empty() && !publisherSecret.empty());
}

} // namespace Kestovar::Host
