#pragma once

// What the application's information dictionary holds on the phone: the
// bundle identifier, the version and the build's number, date and
// description.

#include <string>

namespace Kestovar::Desktop
{

struct AppInfo
{
    std::string bundleIdentifier; // reverse-domain, e.g. "com.kestovar.ondrel"
    std::string bundleVersion;    // "CFBundleVersion"
    std::string buildNumber;      // "CFBuildNumber"
    std::string buildDate;        // "CFBuildDate"
    std::string buildInfo;        // "CFBuildInfo"

    // The values of this build of the program with that bundle identifier.
    static AppInfo current(const std::string& bundleIdentifier = "com.kestovar.ondrel");
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
