// Feeds arbitrary bytes to the reader of the backend's answers (a property
// list) and through what the library reads of one: the status code, the
// content, and the standard fields a connection takes from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MainThreadQueue.h"
#include "Utilities/Logger.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    using namespace Ondrel::Analytics;
    static Kestovar::Host::MainThreadQueue queue;
    static KVQConnectionQueueManager transport(TransportSettings{&queue, "", 1, {}});
    static std::shared_ptr<KVQBackendConnection> connection =
        KVQBackendConnection::create(transport, BackendConnectionOptions{});

    const std::string body(reinterpret_cast<const char*>(data), size);
    const nlohmann::json answer = decodeBackendAnswer(body);
    const int code = backendStatusCode(answer);
    const nlohmann::json content = backendContent(answer);
    if (!answer.is_object() && (code != 0 || !content.is_null()))
        __builtin_trap();
    connection->processStandardResponseFields(answer);
    return 0;
}
