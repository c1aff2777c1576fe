#pragma once

// Facts about the device the game runs on, and its classification into the
// engine's device numbers. On this machine the "device" is the entry of the
// host's device table chosen at start-up (--device): its model identifier
// plays the part of the hardware model, its form factor the interface idiom.

#include "DeviceTable.h"

#include <string>

namespace Kestovar::Desktop
{

struct Size2
{
    float width = 0.0f;
    float height = 0.0f;
};

// What the classification gives the platform manager.
struct PlatformConstants
{
    int resolutionClass = 0; // 2048, or 4096 on a high-resolution screen
    int deviceClass = 0;     // 16384 on a tablet, else 8192
    int performanceTier = 0; // 1, 4, 8, 16 or 32
    int memoryTier = 0;      // megabytes
    int simulator = 0;       // 1 only for the simulator
    float displayScale = 1.0f;
    int flags = 0; // resolution | device | performance | memory

    bool lowMemory() const { return memoryTier <= 128; }
};

class DeviceHelpers
{
public:
    // The device the answers below describe; the shell sets it once at
    // start-up (null: none, so every answer is the platform's default).
    static void setDevice(const Kestovar::Host::DeviceProfile* device);

    static bool isIpad();
    static Size2 screenDimensionsInMMPortrait();
    static Size2 screenDimensionsInMMLandscape();
    static float screenScale();
    // The hardware model identifier, e.g. "iPhone3,1".
    static std::string platform();
    // The model name for platform(), or empty for an identifier not known.
    static std::string platformString();

    // The model name for an identifier ("iPad2,1" -> "iPad 2G"), empty when
    // it is not known.
    static std::string modelNameFor(const std::string& identifier);
    // Classification by model name, screen scale and form factor.
    static PlatformConstants classify(const std::string& modelName, float screenScale, bool tablet);
    // Classifies this device and hands its classes to the engine's platform
    // manager; the constants are returned for what a game does on a device
    // of little memory.
    static PlatformConstants applyToPlatform();
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
