/*
 * Supplies the program's identity on the desktop and words it for the games. AppInfo::current
 * fills the record from build-time values, and the two answer functions log it and pack it into a
 * property list. The achievement rule stands apart and works from the identifier text alone.
 */
#include "AppInfo.h"
#include "Utilities/Logger.h"

#include <cstdio>

#ifndef KESTOVAR_VERSION
// Used only when the build does not define the version itself.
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
    // The day this source file was compiled, so a partial build that skips it keeps the earlier
    // date.
    info.buildDate = __DATE__;
    info.buildInfo = "Linux desktop build";
    return info;
}

std::string platformAchievementIdentifier(const std::string& bundleIdentifier, const std::string& gameCentreId)
{
    // Past this check the prefix has at least one character, so prefix[0] below is a real letter
    // or sign. "com.kestovar.ondrel" with the id "first" gives "Kestovar.ondrel.first".
    if (bundleIdentifier.size() <= 4)
        return gameCentreId;
    std::string prefix = bundleIdentifier.substr(4);
    if (prefix[0] >= 'a' && prefix[0] <= 'z')
        prefix[0] = static_cast<char>(prefix[0] - 'a' + 'A');
    return prefix + "." + gameCentreId;
}

Kestovar::PropertyList versionAnswer(const AppInfo& info, bool verbose)
{
    Kestovar::Logger::printf("Desktop", Kestovar::Logger::Debug,
                             "Application Version: %s Build No: %s Build Date: %s\n", info.bundleVersion.c_str(),
                             info.buildNumber.c_str(), info.buildDate.c_str());
    // snprintf cuts a longer text to 511 characters and still terminates it. The short answer
    // bypasses the buffer and is never cut.
    char text[512];
    std::snprintf(text, sizeof text, "v%s BUILD %s (%s)", info.bundleVersion.c_str(), info.buildNumber.c_str(),
                  info.buildDate.c_str());
    Kestovar::PropertyList answer;
    answer.setValueForKey("version", Kestovar::Property(verbose ? std::string(text) : info.bundleVersion));
    return answer;
}

Kestovar::PropertyList buildInfoAnswer(const AppInfo& info, bool verbose)
{
    Kestovar::Logger::printf(
        "Desktop", Kestovar::Logger::Debug, "Application Version: %s Build No: %s Build Date: %s Build Info: %s\n",
        info.bundleVersion.c_str(), info.buildNumber.c_str(), info.buildDate.c_str(), info.buildInfo.c_str());
    char text[512];
    std::snprintf(text, sizeof text, "Version: %s - PCL: %s\n%s", info.bundleVersion.c_str(), info.buildNumber.c_str(),
                  info.buildDate.c_str());
    Kestovar::PropertyList answer;
    // Given whole in both modes; `verbose` changes only "version".
    answer.setValueForKey("buildInfo", Kestovar::Property(info.buildInfo));
    answer.setValueForKey("version", Kestovar::Property(verbose ? std::string(text) : info.bundleVersion));
    return answer;
}

} // namespace Kestovar::Desktop
