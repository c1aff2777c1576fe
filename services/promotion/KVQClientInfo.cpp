/*
 * Gathers the device description sent with promotion requests as one JSON object, from the
 * identity given at construction and from values read from the environment and system on each
 * call.
 */
#include "KVQClientInfo.h"

#include "analytics/DeviceAdditions.h"

#include <cstdlib>
#include <ctime>

namespace Ondrel::Promotion
{

nlohmann::json KVQClientInfo::clientInfo() const
{
    nlohmann::json info = nlohmann::json::object();
    if (const auto token = uid())
        info["token_info"] = *token;
    info["machine_type"] = machineIdentifier();
    info["language"] = locale();
    info["time_zone"] = timeZone();
    info["app_version"] = appVersion();
    info["model"] = deviceModel();
    info["os_version"] = osVersion();
    return info;
}

std::string KVQClientInfo::locale()
{
    // The first variable that is set and not empty decides: "de_DE.UTF-8" is cut to "de", while
    // "C.UTF-8" is cut to "C" and ends the search with "en", without looking at the later
    // variables.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string text(value);
        const size_t end = text.find_first_of("_.@");
        text = text.substr(0, end);
        if (text == "C" || text == "POSIX" || text.empty())
            break;
        return text;
    }
    return "en";
}

std::string KVQClientInfo::machineIdentifier()
{
    return Analytics::DeviceAdditions::machineIdentifier();
}

std::string KVQClientInfo::timeZone()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%Z", &local);
    return text;
}

} // namespace Ondrel::Promotion
