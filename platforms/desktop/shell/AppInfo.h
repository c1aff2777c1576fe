#pragma once

// What the application's information dictionary holds on the phone: the
// bundle identifier, the version and the build's number, date and
// description.

#include <string>

namespace Ondrel
{

struct AppInfo
{
    std::string bundleIdentifier; // reverse-domain, e.g. "com.kestovar.ondrel"
    std::string bundleVersion;    // "CFBundleVersion"
    std::string buildNumber;      // "CFBuildNumber"
    std::string buildDate;        // "CFBuildDate"
    std::string buildInfo;        // "CFBuildInfo"

    // The values of this build.
    static AppInfo current();
};

} // namespace Ondrel
