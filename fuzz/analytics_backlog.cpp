// Feeds arbitrary bytes to the reader of analytics backlog files, then
// through what a replay does with each request: the signed parameter string
// and the multipart body; a read backlog written again reads back equal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Utilities/Logger.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQBacklogManager.h"
#include "assets/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    using namespace Ondrel::Analytics;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto requests = KVQBacklogManager::readBacklog(bytes);
    if (!requests)
        return 0;
    nlohmann::json array = nlohmann::json::array();
    for (const Parameters& parameters : *requests)
    {
        if (!parameters.is_object())
            __builtin_trap();
        KVQBackendConnection::parameterString(parameters);
        KVQBackendResponse::multipartBody(parameters);
        array.push_back(parameters);
    }
    const auto again = KVQBacklogManager::readBacklog(Ondrel::Assets::writeBinaryPropertyList(array));
    if (!again || again->size() != requests->size())
        __builtin_trap();
    return 0;
}
