#pragma once

#include <set>
#include <string>
#include <vector>

namespace Kestovar
{

// What kind of device the engine runs on, and the device-specific file-name
// tags derived from it. The shell fills the fields once at start-up, then
// calls updatePlatformFlags (or sets mPlatformFlags itself) and asks the file
// manager to update its tags.
class PlatformManager
{
public:
    enum ResolutionClass
    {
        ResolutionStandard = 0x800,
        ResolutionHigh = 0x1000
    };
    enum DeviceClass
    {
        DevicePhone = 0x2000,
        DeviceTablet = 0x4000
    };
    enum PerformanceTier
    {
        Performance1 = 1,
        Performance4 = 4,
        Performance8 = 8,
        Performance16 = 16,
        Performance32 = 32
    };
    enum MemoryTier
    {
        Memory64 = 64,
        Memory128 = 128,
        Memory256 = 256,
        Memory512 = 512,
        Memory1024 = 1024
    };

    // The tags, in this order: none, "-HD", "-Tab", "-TabHD".
    static const char* const PlatformStrings[4];

    static PlatformManager* getInstancePtr();

    // Tags in the order file variants are tried; the empty tag is always last.
    std::vector<std::string> getPrioritizedPlatformTags() const;
    // Whether the name's extension is never looked up with tags at the first
    // handler (exact, case-sensitive).
    bool extensionShouldBeIgnored(const std::string& fileName) const;
    // The name without its device tag: Title-HD.png -> Title.png.
    std::string stripPlatformSpecificFilename(const std::string& fileName) const;

    // Setters for the shell and for tests.
    void setIsSimulator(bool simulator) { mIsSimulator = simulator ? 1 : 0; }
    void setResolutionClass(int resolutionClass) { mResolutionClass = resolutionClass; }
    void setDeviceClass(int deviceClass) { mDeviceClass = deviceClass; }
    void setPerformanceTier(int tier) { mPerformanceTier = tier; }
    void setMemoryTier(int tier) { mMemoryTier = tier; }
    void setScreenScale(float scale) { mScreenScale = scale; }
    void setPlatformFlags(int flags) { mPlatformFlags = flags; }
    // mPlatformFlags = resolution | device | performance | memory.
    void updatePlatformFlags();

    int getIsSimulator() const { return mIsSimulator; }
    int getResolutionClass() const { return mResolutionClass; }
    int getDeviceClass() const { return mDeviceClass; }
    int getPerformanceTier() const { return mPerformanceTier; }
    int getMemoryTier() const { return mMemoryTier; }
    float getScreenScale() const { return mScreenScale; }
    int getPlatformFlags() const { return mPlatformFlags; }
    bool isTablet() const { return (mPlatformFlags & DeviceTablet) != 0; }
    bool isHighResolution() const { return (mPlatformFlags & ResolutionHigh) != 0; }

    std::set<std::string> mIgnoredExtensions;
    int mIsSimulator;
    int mResolutionClass;
    int mDeviceClass;
    int mPerformanceTier;
    int mMemoryTier;
    float mScreenScale;
    int mPlatformFlags;
    int mMaxTagLength;

private:
    PlatformManager();
    PlatformManager(const PlatformManager&) = delete;
    PlatformManager& operator=(const PlatformManager&) = delete;

    static PlatformManager* instance;
};

} // namespace Kestovar
