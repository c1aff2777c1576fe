#pragma once

// The devices the games can pretend to run on. Each entry is a phone-era
// hardware model: its model identifier, form factor, screen and the
// performance and memory figures the game sizes itself by. The shell picks
// one (option --device or KESTOVAR_DEVICE) and copies its values into the
// engine's platform description.

#include <span>
#include <string>
#include <string_view>

namespace Kestovar::Host
{

enum class DeviceClass
{
    Phone,
    HighResolutionPhone,
    Tablet,
    HighResolutionTablet,
};

// "phone", "high-resolution phone", "tablet" or "high-resolution tablet".
const char* deviceClassName(DeviceClass deviceClass);

struct DeviceProfile
{
    const char* name;            // what --device takes, e.g. "tablet-hd"
    const char* modelIdentifier; // the hardware model string, e.g. "iPad3,1"
    const char* description;     // one line for --help
    DeviceClass deviceClass;
    int pointWidth; // portrait screen size in points
    int pointHeight;
    float screenScale;     // pixels per point
    float millimetreWidth; // portrait screen size in millimetres
    float millimetreHeight;
    int performanceTier; // 1, 4, 8, 16 or 32: higher is faster
    int memoryTier;      // megabytes: 64, 128, 256, 512 or 1024
    bool isSimulator;    // the desktop simulator rather than a device

    bool isTablet() const;
    bool isHighResolution() const;
    // Devices with 128 MB or less run the frame loop at every second refresh.
    bool isLowMemory() const { return memoryTier <= 128; }
    int frameInterval() const { return isLowMemory() ? 2 : 1; }
    int pixelWidth() const;
    int pixelHeight() const;
};

// Every device, in the order --help lists them.
std::span<const DeviceProfile> deviceTable();

// The device the games run as when nothing is chosen.
const DeviceProfile& defaultDevice();

// Finds a device by its name or its model identifier (both exact). Null when
// there is none.
const DeviceProfile* findDevice(std::string_view nameOrModel);

// "phone, phone-hd, ..." for error messages.
std::string deviceNameList();

} // namespace Kestovar::Host
