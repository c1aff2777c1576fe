#pragma once

// What the analytics library says about the device. No hardware address is
// read: "m_token" and the vendor id are the per-install identifier (a random
// UUID kept in the Library folder) enciphered with the identifier key, so
// they identify an installation, never a machine; this platform has no
// advertising identifier.

#include "KVQBackendConnection.h"

#include <optional>
#include <string>

namespace Ondrel::Analytics
{

class KVQUserDefaults;

class DeviceAdditions
{
public:
    // The kernel's machine name (for example "x86_64"), read once.
    static const std::string& machineIdentifier();
    static bool isFirstGeneration(const std::string& machine);
    // The operating system's release, read once.
    static const std::string& osVersion();
};

// The identity every request carries. `identifierKeyHex` is the 16-byte
// identifier key as 32 hexadecimal digits; without a valid key the
// enciphered identifiers are left out.
DeviceIdentity makeDeviceIdentity(KVQUserDefaults& defaults, const std::string& identifierKeyHex, std::string bundleId,
                                  std::string appVersion, std::string model);

} // namespace Ondrel::Analytics
