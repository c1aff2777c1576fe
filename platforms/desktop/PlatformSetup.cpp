/*
 * Carries the chosen desktop device over to the engine's single platform object, turning the
 * profile's yes-or-no answers into the engine's resolution and device classes.
 */
#include "PlatformSetup.h"

#include "Utilities/PlatformManager.h"

namespace Ondrel
{

using Kestovar::PlatformManager;

void applyDeviceToPlatform(const Kestovar::Host::DeviceProfile& device)
{
    PlatformManager* platform = PlatformManager::getInstancePtr();
    platform->setIsSimulator(device.isSimulator);
    platform->setResolutionClass(device.isHighResolution() ? PlatformManager::ResolutionHigh
                                                           : PlatformManager::ResolutionStandard);
    // The scale is recorded only for high-resolution screens; others keep 1.
    platform->setScreenScale(device.screenScale > 1.0f ? device.screenScale : 1.0f);
    platform->setDeviceClass(device.isTablet() ? PlatformManager::DeviceTablet : PlatformManager::DevicePhone);
    platform->setPerformanceTier(device.performanceTier);
    platform->setMemoryTier(device.memoryTier);
    // Has to follow the setters: the flags are rebuilt from the values they store, and a later
    // change would need another call.
    platform->updatePlatformFlags();
}

} // namespace Ondrel
