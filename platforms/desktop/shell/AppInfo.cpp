/*
 * Fills in the program's identity from fixed texts and the version the build defines, or "0"
 * without one.
 */
#include "AppInfo.h"

#ifndef KESTOVAR_VERSION
#define KESTOVAR_VERSION "0"
#endif

namespace Ondrel
{

AppInfo AppInfo::current()
{
    AppInfo info;
    info.bundleIdentifier = "com.kestovar.ondrel";
    info.bundleVersion = KESTOVAR_VERSION;
    info.buildNumber = "1";
    // The day this file was compiled, not the day the program was linked.
    info.buildDate = __DATE__;
    info.buildInfo = "Linux desktop build";
    return info;
}

} // namespace Ondrel
