#include "OnlineClients.h"

#include "Utilities/Logger.h"

namespace Ondrel
{

void LocalAnalyticsClient::logAnalyticsEvent(const std::string& event, const TextDictionary& context)
{
    mLog.append(event, context);
}

void LocalBackendClient::callRemoteMethod(const std::string& endpoint, const std::string& method,
                                          const TextDictionary& parameters,
                                          std::function<void(const BackendResponse&)> answer)
{
    (void)parameters;
    ++mCalls;
    Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug, "backend call %s (%s): no backend on this machine\n",
                             method.c_str(), endpoint.c_str());
    // The failure is posted, not delivered inside the call, so a caller must expect its answer
    // later; status code 0 means no HTTP exchange took place.
    mQueue.post([answer = std::move(answer)] {
        BackendResponse failure;
        failure.ok = false;
        failure.statusCode = 0;
        failure.statusText = "no backend is configured on this machine";
        if (answer)
            answer(failure);
    });
}

} // namespace Ondrel
