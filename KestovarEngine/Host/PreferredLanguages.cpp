/*
 * Turns locale names from the environment into short language codes without repeats. The entries
 * of LANGUAGE come first, then the first filled variable of LC_ALL, LC_MESSAGES and LANG is added
 * behind them, so LANGUAGE=fr:de with LANG=en_US gives fr, de, en. The list returned is never
 * empty.
 */
#include "PreferredLanguages.h"

namespace Kestovar::Host
{

std::string phoneLanguageCode(const std::string& locale)
{
    // Cuts the encoding and modifier first, so that "C.UTF-8" is recognised as "C" below.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty())
        return {};
    if (name == "C" || name == "POSIX")
        return "en";
    const size_t separator = name.find_first_of("_-");
    std::string language = name.substr(0, separator);
    std::string region = separator == std::string::npos ? std::string() : name.substr(separator + 1);
    for (char& c : language)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // Chinese is the one language whose region matters, as it selects the script.
    if (language == "zh")
    {
        const bool traditional = region == "TW" || region == "HK" || region == "MO" || region == "Hant";
        return traditional ? "zh-Hant" : "zh-Hans";
    }
    return language;
}

std::vector<std::string> preferredLanguages(const EnvironmentLookup& environment)
{
    std::vector<std::string> languages;
    auto add = [&languages](const std::string& locale) {
        const std::string code = phoneLanguageCode(locale);
        if (code.empty())
            return;
        // The first mention keeps its place, which preserves the order of preference.
        for (const std::string& known : languages)
        {
            if (known == code)
                return;
        }
        languages.push_back(code);
    };

    const std::string list = environment("LANGUAGE");
    size_t start = 0;
    // A trailing colon leaves start equal to the size; the empty piece is then dropped by add().
    while (start <= list.size() && !list.empty())
    {
        const size_t colon = list.find(':', start);
        add(list.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const std::string value = environment(variable);
        if (!value.empty())
        {
            add(value);
            // Only the first variable that is set counts, even if it yields no code.
            break;
        }
    }
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

} // namespace Kestovar::Host
