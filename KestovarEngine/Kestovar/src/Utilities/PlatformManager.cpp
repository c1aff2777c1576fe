/*
 * Keeps the device's traits as bit flags and derives from them the file name tags to try for
 * platform-specific assets. It can also strip such a tag from a name again. The tag list reads
 * only the combined flags, so updatePlatformFlags must run after a trait changes.
 */
#include "Utilities/PlatformManager.h"

#include "Utilities/StringHelper.h"

namespace Kestovar
{

const char* const PlatformManager::PlatformStrings[4] = {"", "-HD", "-Tab", "-TabHD"};

PlatformManager* PlatformManager::instance = nullptr;

// The combined flags start at 0, so until they are updated only the empty tag is offered. The tag
// length 6 is that of "-TabHD", the longest tag.
PlatformManager::PlatformManager()
    : mIgnoredExtensions{".wav"}, mIsSimulator(0), mResolutionClass(ResolutionStandard), mDeviceClass(DevicePhone),
      mPerformanceTier(1), mMemoryTier(64), mScreenScale(1.0f), mPlatformFlags(0), mMaxTagLength(6)
{
}

PlatformManager* PlatformManager::getInstancePtr()
{
    if (!instance)
    {
        instance = new PlatformManager();
    }
    return instance;
}

void PlatformManager::updatePlatformFlags()
{
    mPlatformFlags = mResolutionClass | mDeviceClass | mPerformanceTier | mMemoryTier;
}

// Most specific first: a high-resolution tablet gets "-TabHD", "-Tab", "-HD" and the empty tag.
// Tablets try "-HD" even without high resolution.
std::vector<std::string> PlatformManager::getPrioritizedPlatformTags() const
{
    std::vector<std::string> tags;
    bool tablet = (mPlatformFlags & DeviceTablet) != 0;
    bool high = (mPlatformFlags & ResolutionHigh) != 0;
    if (tablet)
    {
        if (high)
        {
            tags.push_back(PlatformStrings[3]);
        }
        tags.push_back(PlatformStrings[2]);
    }
    if (tablet || high)
    {
        tags.push_back(PlatformStrings[1]);
    }
    tags.push_back(PlatformStrings[0]);
    return tags;
}

bool PlatformManager::extensionShouldBeIgnored(const std::string& fileName) const
{
    return mIgnoredExtensions.count(StringHelper::getExtension(fileName)) != 0;
}

std::string PlatformManager::stripPlatformSpecificFilename(const std::string& fileName) const
{
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
    {
        return fileName;
    }
    // Limits the search to the end of the name. In "hero-TabHD.png" the dot is at 10, so the
    // search starts at 3, finds "-Tab" at 4 and yields "hero.png".
    long start = static_cast<long>(dot) - 1 - mMaxTagLength;
    if (start < 0)
    {
        return fileName;
    }
    // "-Tab" is looked for before "-TabHD", so a "-TabHD" name is cut at its
    // "-Tab" and loses the whole tag.
    for (int i = 1; i <= 3; ++i)
    {
        size_t found = fileName.find(PlatformStrings[i], static_cast<size_t>(start));
        // Only a tag that stands before the extension's dot names a variant.
        if (found != std::string::npos && found < dot)
        {
            return fileName.substr(0, found) + fileName.substr(dot);
        }
    }
    return fileName;
}

} // namespace Kestovar
