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

} // namespace Kestovar::Desktop
