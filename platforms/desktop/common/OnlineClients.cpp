/*
 * Formats push tokens, turns a backend answer into analytics settings, and implements the local
 * clients. The local backend queues a failed response, which reaches the caller's callback when
 * the queue runs it. Handed to the log-level function, such a response leaves the network allowed
 * and tracking restricted.
 */
#include "OnlineClients.h"

#include "Utilities/Logger.h"

namespace Ondrel
{

std::string pushTokenText(const std::string& tokenBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(tokenBytes.size() * 2);
    // The unsigned type keeps bytes from 0x80 up from becoming negative indexes: 0xAB gives 10 and
    // 11, hence "AB", and 0x05 gives "05".
    for (unsigned char byte : tokenBytes)
    {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

AnalyticsLogLevel applyAnalyticsLogLevel(const BackendResponse& response, AnalyticsClient& analytics)
{
    if (!response.ok)
    {
        analytics.setCanUseNetwork(true);
        analytics.setRestrictedTracking(true);
        return AnalyticsLogLevel::Failed;
    }
    const nlohmann::json& answer = response.response;
    // Each test guards the next: indexing a const JSON object by a missing key is undefined, and
    // get throws on a non-string. An answer that fails one leaves the client's settings as they
    // were.
    if (!answer.is_object() || !answer.contains("content") || !answer["content"].is_object() ||
        !answer["content"].contains("log_level") || !answer["content"]["log_level"].is_string())
        return AnalyticsLogLevel::Unchanged;
    const std::string level = answer["content"]["log_level"].get<std::string>();
    if (level == "NONE")
    {
        analytics.setCanUseNetwork(false);
        analytics.setRestrictedTracking(false);
        return AnalyticsLogLevel::None;
    }
    if (level == "CORE")
    {
        analytics.setCanUseNetwork(true);
        analytics.setRestrictedTracking(true);
        return AnalyticsLogLevel::Core;
    }
    // Matching is exact, so "core" in lower case also ends here.
    analytics.setCanUseNetwork(true);
    analytics.setRestrictedTracking(false);
    return AnalyticsLogLevel::Full;
}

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
    // The callback is moved into the task because the parameter is gone by the time the task runs.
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
