#pragma once

// How the promoter describes the device to the promotions service: the
// kernel's machine name, the user's language, the local time zone's
// abbreviation, the application's version, the model and the system's
// version, and "token_info", the enciphered per-install identifier.

#include "analytics/KVQBackendConnection.h"

#include <optional>
#include <string>

namespace Ondrel::Promotion
{

class KVQClientInfo
{
public:
    explicit KVQClientInfo(Analytics::DeviceIdentity identity) : mIdentity(std::move(identity)) {}

    // "token_info", "machine_type", "language", "time_zone", "app_version",
    // "model", "os_version"; "token_info" is left out without an identifier.
    nlohmann::json clientInfo() const;

    std::string osVersion() const { return mIdentity.osVersion; }
    std::string deviceModel() const { return mIdentity.model; }
    std::string appVersion() const { return mIdentity.appVersion; }
    // The language code of the user's locale ("en" when none is set).
    static std::string locale();
    std::optional<std::string> uid() const { return mIdentity.macInfo; }
    static std::string machineIdentifier();
    // The abbreviation of the local time zone, for example "CET".
    static std::string timeZone();
    // This platform has neither the phone nor the tablet idiom.
    static std::string deviceInterfaceIdiom() { return "unknown"; }

private:
    Analytics::DeviceIdentity mIdentity;
};

} // namespace Ondrel::Promotion
