#pragma once

// What the application's information dictionary holds on the phone: the
// bundle identifier, the version and the build's number, date and
// description.

#include "Utilities/PropertyList.h"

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

// The game centre's identifier of an achievement, the one rule of both games'
// shells: the bundle identifier without its first four characters ("com."),
// its first letter upper-cased, then "." and the game's own id. A bundle
// identifier of four characters or fewer gives the game's id alone.
std::string platformAchievementIdentifier(const std::string& bundleIdentifier, const std::string& gameCentreId);

// The answers to a game's version and build-information questions, each
// printed as a line first: "version" is the bundle version, or with `verbose`
// "v<version> BUILD <number> (<date>)"; the build information adds
// "buildInfo", and its verbose "version" is "Version: <version> - PCL:
// <number>" with the date on a line of its own.
Kestovar::PropertyList versionAnswer(const AppInfo& info, bool verbose);
Kestovar::PropertyList buildInfoAnswer(const AppInfo& info, bool verbose);

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
