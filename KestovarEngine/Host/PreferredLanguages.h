#pragma once

// The user's preferred languages, most wanted first, in the phone's form:
// "fr", "de", "zh-Hans", "zh-Hant", "pt", ... They come from the locale
// environment: LANGUAGE (a colon-separated list), else LC_ALL, LC_MESSAGES
// and LANG; "fr_FR.UTF-8" becomes "fr", "zh_CN" becomes "zh-Hans" and
// "zh_TW" "zh-Hant". "C" and "POSIX" stand for English ("en"), which is
// also the answer when nothing is set.

#include "Environment.h"

#include <string>
#include <vector>

namespace Kestovar::Host
{

std::vector<std::string> preferredLanguages(const EnvironmentLookup& environment = systemEnvironment);

// One locale name ("pt_BR.UTF-8@euro") to the phone's form ("pt"); empty for
// an empty name.
std::string phoneLanguageCode(const std::string& locale);

} // namespace Kestovar::Host
