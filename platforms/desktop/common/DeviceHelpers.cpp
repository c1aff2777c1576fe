/*
 * Holds a pointer to the profile of the device the run stands for and answers questions about its
 * screen and model from it. The model identifier is turned into a model name, and that name, with
 * the scale and the tablet flag, into class and tier values. Classifying works on its arguments
 * alone; a separate step feeds it the current device and hands the result to the platform manager.
 * The device therefore has to be set before that step, or the values describe a phone of scale 1
 * with an unknown model.
 */
#include "DeviceHelpers.h"

#include "Utilities/PlatformManager.h"

namespace Kestovar::Desktop
{

namespace
{

// Borrowed, not copied: the profile must outlive every query made here. While null, the queries
// fall back to fixed answers.
const Kestovar::Host::DeviceProfile* gDevice = nullptr;

struct ModelName
{
    const char* identifier;
    const char* name;
};

// The names are keys into kTiers, compared as text, so a spelling changed in one table must change
// in the other.
constexpr ModelName kModelNames[] = {
    {"iPhone1,1", "iPhone 1G"},   {"iPhone1,2", "iPhone 3G"},   {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4G"},   {"iPhone3,2", "iPhone 4G"},   {"iPod1,1", "iPod touch 1G"},
    {"iPod2,1", "iPod touch 2G"}, {"iPod3,1", "iPod touch 3G"}, {"iPod4,1", "iPod touch 4G"},
    {"iPad1,1", "iPad 1G"},       {"iPad2,1", "iPad 2G"},       {"iPad2,2", "iPad 2G"},
    {"iPad2,3", "iPad 2G"},       {"iPad3,1", "iPad 3G"},       {"iPad3,2", "iPad 3G"},
    {"iPad3,3", "iPad 3G"},       {"i386", "Simulator"},        {"x86_64", "Simulator"},
};

struct Tiers
{
    const char* name;
    int performance;
    int memory;
};

// First match wins; any other name, an unknown model included, is top tier.
constexpr Tiers kTiers[] = {
    {"iPhone 1G", 1, 64},     {"iPhone 3G", 1, 64},      {"iPhone 3GS", 8, 256},    {"iPhone 4G", 16, 512},
    {"iPod touch 1G", 1, 64}, {"iPod touch 2G", 4, 128}, {"iPod touch 3G", 8, 256}, {"iPod touch 4G", 16, 512},
    {"iPad 1G", 16, 256},     {"iPad 2G", 32, 1024},     {"iPad 3G", 32, 1024},
};

constexpr Size2 kPhoneMillimetres{50.8f, 76.2f};
constexpr Size2 kTabletMillimetres{147.8f, 197.1f};

} // namespace

void DeviceHelpers::setDevice(const Kestovar::Host::DeviceProfile* device)
{
    gDevice = device;
}

bool DeviceHelpers::isIpad()
{
    return gDevice && gDevice->isTablet();
}

Size2 DeviceHelpers::screenDimensionsInMMPortrait()
{
    return isIpad() ? kTabletMillimetres : kPhoneMillimetres;
}

Size2 DeviceHelpers::screenDimensionsInMMLandscape()
{
    const Size2 portrait = screenDimensionsInMMPortrait();
    return Size2{portrait.height, portrait.width};
}

float DeviceHelpers::screenScale()
{
    return gDevice ? gDevice->screenScale : 1.0f;
}

std::string DeviceHelpers::platform()
{
    return gDevice ? gDevice->modelIdentifier : "";
}

std::string DeviceHelpers::platformString()
{
    return modelNameFor(platform());
}

// Matches the whole identifier exactly. One that is not listed, such as "iPad2,4", gives an empty
// name, which classify() then rates as top tier.
std::string DeviceHelpers::modelNameFor(const std::string& identifier)
{
    for (const ModelName& model : kModelNames)
    {
        if (identifier == model.identifier)
            return model.name;
    }
    return {};
}

PlatformConstants DeviceHelpers::classify(const std::string& modelName, float screenScale, bool tablet)
{
    PlatformConstants constants;
    constants.resolutionClass = 2048;
    // At a scale of 1 or less, displayScale keeps the default from PlatformConstants.
    if (screenScale > 1.0f)
    {
        constants.resolutionClass = 4096;
        constants.displayScale = screenScale;
    }
    constants.deviceClass = tablet ? 16384 : 8192;
    constants.performanceTier = 32;
    constants.memoryTier = 1024;
    for (const Tiers& tiers : kTiers)
    {
        if (modelName == tiers.name)
        {
            constants.performanceTier = tiers.performance;
            constants.memoryTier = tiers.memory;
            break;
        }
    }
    constants.simulator = modelName == "Simulator" ? 1 : 0;
    // The four values use separate bits, so the OR loses nothing: an "iPhone 4G" at scale 2 gives
    // 4096 | 8192 | 16 | 512 = 12816. A new tier value must not share a bit with another group.
    constants.flags =
        constants.resolutionClass | constants.deviceClass | constants.performanceTier | constants.memoryTier;
    return constants;
}

PlatformConstants DeviceHelpers::applyToPlatform()
{
    const PlatformConstants constants = classify(platformString(), screenScale(), isIpad());
    PlatformManager* platform = PlatformManager::getInstancePtr();
    platform->setResolutionClass(constants.resolutionClass);
    platform->setDeviceClass(constants.deviceClass);
    platform->setPerformanceTier(constants.performanceTier);
    platform->setMemoryTier(constants.memoryTier);
    platform->setIsSimulator(constants.simulator != 0);
    platform->setScreenScale(constants.displayScale);
    platform->setPlatformFlags(constants.flags);
    return constants;
}

} // namespace Kestovar::Desktop
