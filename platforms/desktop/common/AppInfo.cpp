#include "AppInfo.h"

#ifndef KESTOVAR_VERSION
#define KESTOVAR_VERSION "0"
#endif

namespace Kestovar::Desktop
{

AppInfo AppInfo::current(const std::string& bundleIdentifier)
{
    AppInfo info;
    info.bundleIdentifier = bundleIdentifier;
    info.bundleVersion = KESTOVAR_VERSION;
    info.buildNumber = "1";
    info.buildDate = __DATE__;
    info.buildInfo = "Linux desktop build";
    return info;
}

std::string platformAchievementIdentifier(const std::string& bundleIdentifier, const std::string& gameCentreId)
{
    if (bundleIdentifier.size() <= 4)
        return gameCentreId;
    std::string prefix = bundleIdentifier.substr(4);
    if (prefix[0] >= 'a' && prefix[0] <= 'z')
        prefix[0] = static_cast<char>(prefix[0] - 'a' + 'A');
    return prefix + "." + gameCentreId;
}

} // namespace Kestovar::Desktop
