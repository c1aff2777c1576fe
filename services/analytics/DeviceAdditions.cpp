/*
 * Reads the kernel's machine name and release through uname and gathers the identity fields that
 * the backend connection puts into its requests. One function-local cache feeds both getters, and
 * makeDeviceIdentity joins their texts with the caller's and with the enciphered install
 * identifier.
 */
#include "DeviceAdditions.h"

#include "DataChangeHelper.h"
#include "KVQUserDefaults.h"

#include <sys/utsname.h>

namespace Ondrel::Analytics
{

namespace
{

struct KernelNames
{
    std::string machine;
    std::string release;
};

const KernelNames& kernelNames()
{
    // The language runs this initialiser once, even with several threads, so the references the
    // getters hand out stay good until static destruction. When uname fails, both texts stay
    // empty.
    static const KernelNames names = [] {
        KernelNames read;
        utsname name{};
        if (uname(&name) == 0)
        {
            read.machine = name.machine;
            read.release = name.release;
        }
        return read;
    }();
    return names;
}

} // namespace

const std::string& DeviceAdditions::machineIdentifier()
{
    return kernelNames().machine;
}

bool DeviceAdditions::isFirstGeneration(const std::string& machine)
{
    return machine == "iPhone1,1" || machine == "iPhone1,2" || machine == "iPod1,1";
}

const std::string& DeviceAdditions::osVersion()
{
    return kernelNames().release;
}

DeviceIdentity makeDeviceIdentity(KVQUserDefaults& defaults, const std::string& identifierKeyHex, std::string bundleId,
                                  std::string appVersion, std::string model)
{
    DeviceIdentity identity;
    identity.bundleId = std::move(bundleId);
    identity.appVersion = std::move(appVersion);
    identity.model = std::move(model);
    identity.osVersion = DeviceAdditions::osVersion();
    identity.machine = DeviceAdditions::machineIdentifier();
    const std::optional<std::string> key = bytesFromHex(identifierKeyHex);
    // Both identifiers get the same enciphered text; a failing cipher leaves them unset too, and
    // the request then omits them.
    if (key && key->size() == 16)
    {
        identity.macInfo = DataChangeHelper::KVQChange(defaults.installIdentifier(), *key);
        identity.vendorID = identity.macInfo;
    }
    return identity;
}

} // namespace Ondrel::Analytics
