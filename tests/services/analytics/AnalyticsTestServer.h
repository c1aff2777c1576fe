#pragma once

// What the analytics tests share: a stand-in for the analytics service on
// 127.0.0.1 (https, port 0) that reads each multipart POST, recomputes its
// signature from the secret with a reference implementation, records it as
// it arrives, and answers an XML property list with the status code the test
// sets (or holds its answers until the test lets them go); and a fixture with
// a temporary Library folder, the main-thread queue and the transport.

#include "MainThreadQueue.h"
#include "analytics/KVQConnectionQueueManager.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Ondrel::Analytics::Testing
{

using Fields = std::map<std::string, std::string>;

inline std::string referenceEscape(const std::string& text, const std::string& keep)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || keep.find(static_cast<char>(c)) != std::string::npos)
            out.push_back(static_cast<char>(c));
        else
            out += std::string("%") + kDigits[c >> 4] + kDigits[c & 15];
    }
    return out;
}

inline std::string referenceParameterEscape(const std::string& text)
{
    return referenceEscape(text, "-_.~");
}

inline std::string referenceUrlEscape(const std::string& text)
{
    return referenceEscape(text, "-_.!~*'();@$,");
}

// The signed parameter string: sorted keys, " " → "+", escaped values.
inline std::string referenceParameterString(const Fields& fields)
{
    std::string joined;
    for (const auto& [key, value] : fields) // std::map: plain byte order
    {
        if (key == "api_sig")
            continue;
        std::string plus = value;
        std::replace(plus.begin(), plus.end(), ' ', '+');
        joined += (joined.empty() ? "" : "&") + key + "=" + referenceParameterEscape(plus);
    }
    return joined;
}

inline std::string referenceSignature(const std::string& secret, const std::string& base)
{
    const std::string key = secret + "&";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
         base.size(), digest, &length);
    unsigned char text[64] = {};
    const int written = EVP_EncodeBlock(text, digest, static_cast<int>(length));
    return referenceParameterEscape(std::string(reinterpret_cast<char*>(text), static_cast<size_t>(written)));
}

inline std::string referenceAnalyticsSignature(const std::string& secret, const Fields& fields)
{
    return referenceSignature(secret, referenceUrlEscape(referenceParameterString(fields)));
}

inline std::string referenceGeneralSignature(const std::string& secret, const std::string& url, const Fields& fields)
{
    return referenceSignature(secret, "POST&" + referenceUrlEscape(url) + "&" +
                                          referenceUrlEscape(referenceParameterString(fields)));
}

inline std::string answerPlist(int code, const std::string& reason = "OK", const std::string& content = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>status</key><dict><key>code</key><integer>" +
           std::to_string(code) + "</integer><key>reason</key><string>" + reason +
           "</string></dict><key>content</key><string>" + content + "</string></dict></plist>";
}

struct ReceivedRequest
{
    Fields fields;
    std::string authorization;
    bool signatureOk = false;
    std::string contentType;
    // Answered with success (status 200, code 1): the request is delivered.
    bool accepted = false;
    // The HTTP status it was answered with; 0 while its answer is held.
    int status = 0;
};

class AnalyticsService
{
public:
    static constexpr const char* kPath = "/kelvo/bi/v1";

    // `secret`: the application secret the signatures are checked with;
    // `general`: check the general signature (the URL enters) instead.
    explicit AnalyticsService(std::string secret, bool general = false, std::string path = kPath)
        : mSecret(std::move(secret)), mGeneral(general), mPath(std::move(path))
    {
        mServer.handlePost(
            mPath, [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });
    }

    // Held answers go before the server stops.
    ~AnalyticsService() { release(); }

    std::string url() const { return mServer.url(mPath); }
    // "https://127.0.0.1:<port>", the address without the path.
    std::string host() const { return mServer.url(""); }
    const std::string& caFile() const { return mServer.caFile(); }
    bool running() const { return mServer.running(); }

    void setCode(int code)
    {
        std::lock_guard lock(mMutex);
        mCode = code;
    }
    // Every request is answered with this HTTP status (200: the plist).
    void setHttpStatus(int status)
    {
        std::lock_guard lock(mMutex);
        mHttpStatus = status;
    }
    // The next requests are answered with these HTTP statuses, one each, in
    // the order they arrive; then the status set applies again.
    void answerNextWith(std::vector<int> statuses)
    {
        std::lock_guard lock(mMutex);
        mNextStatuses.assign(statuses.begin(), statuses.end());
    }
    // The first arrival of each request that `which` picks is answered 503
    // (the service failing), whatever else is set; it goes through when it
    // comes again.
    void failFirstArrivals(std::function<bool(const Fields&)> which)
    {
        std::lock_guard lock(mMutex);
        mFailFirst = std::move(which);
    }
    // The answer body in place of the status plist (a 200 answer).
    void setBody(std::string body)
    {
        std::lock_guard lock(mMutex);
        mBody = std::move(body);
    }
    // Requests that arrive from now on (those `which` picks, when given) are
    // recorded and wait for `release`, which answers them as the settings
    // then say.
    void hold(std::function<bool(const Fields&)> which = {})
    {
        std::lock_guard lock(mMutex);
        mHolding = true;
        mHoldWhich = std::move(which);
    }
    void release()
    {
        {
            std::lock_guard lock(mMutex);
            mHolding = false;
        }
        mReleased.notify_all();
    }
    size_t held() const
    {
        std::lock_guard lock(mMutex);
        return mHeld;
    }
    // The next `count` requests are refused with 401.
    void refuseAuthorization(int count)
    {
        std::lock_guard lock(mMutex);
        mRefuseAuthorization = count;
    }
    // In the order they arrived.
    std::vector<ReceivedRequest> requests() const
    {
        std::lock_guard lock(mMutex);
        return mRequests;
    }
    size_t count() const
    {
        std::lock_guard lock(mMutex);
        return mRequests.size();
    }

private:
    void serve(const httplib::Request& request, httplib::Response& response)
    {
        ReceivedRequest received;
        for (const auto& [name, part] : request.files)
            received.fields[name] = part.content;
        received.authorization = request.get_header_value("Authorization");
        received.contentType = request.get_header_value("Content-Type");
        received.signatureOk =
            received.fields.count("api_sig") &&
            received.fields["api_sig"] == (mGeneral ? referenceGeneralSignature(mSecret, url(), received.fields)
                                                    : referenceAnalyticsSignature(mSecret, received.fields));
        int status = 200;
        std::string body;
        {
            std::unique_lock lock(mMutex);
            const size_t index = mRequests.size();
            mRequests.push_back(received);
            if (mHolding && (!mHoldWhich || mHoldWhich(received.fields)))
            {
                ++mHeld;
                mReleased.wait(lock, [this] { return !mHolding; });
                --mHeld;
            }
            if (mFailFirst && mArrived.insert(received.fields).second && mFailFirst(received.fields))
            {
                status = 503;
            }
            else if (mRefuseAuthorization > 0)
            {
                --mRefuseAuthorization;
                status = 401;
            }
            else if (!mNextStatuses.empty())
            {
                status = mNextStatuses.front();
                mNextStatuses.pop_front();
            }
            else if (mHttpStatus != 200)
            {
                status = mHttpStatus;
            }
            body = mBody.empty() ? answerPlist(mCode) : mBody;
            mRequests[index].accepted = status == 200 && mCode == 1;
            mRequests[index].status = status;
        }
        response.status = status;
        if (status == 401)
            response.set_header("WWW-Authenticate", "Basic realm=\"analytics\"");
        else if (status == 200)
            response.set_content(body, "application/xml");
        else
            response.set_content("<html>the service is failing</html>", "text/html");
    }

    std::string mSecret;
    bool mGeneral;
    std::string mPath;
    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    std::vector<ReceivedRequest> mRequests;
    std::deque<int> mNextStatuses;
    std::string mBody;
    int mCode = 1;
    int mHttpStatus = 200;
    int mRefuseAuthorization = 0;
    bool mHolding = false;
    std::function<bool(const Fields&)> mHoldWhich;
    std::function<bool(const Fields&)> mFailFirst;
    std::set<Fields> mArrived;
    size_t mHeld = 0;
    // Last: it stops, and its handlers end, before what they use goes.
    // Enough threads for every request a test holds at once.
    Kestovar::Testing::LocalHttpsServer mServer{32};
};

// Drains the queue (as the game loop does each frame) until `done` holds or
// the time runs out; returns `done()`.
inline bool pumpUntil(Kestovar::Host::MainThreadQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        queue.drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue.drain();
    return done();
}

// Pumps for a while so that anything in flight has had its chance.
inline void pumpFor(Kestovar::Host::MainThreadQueue& queue, std::chrono::milliseconds time)
{
    pumpUntil(
        queue, [] { return false; }, time);
}

} // namespace Ondrel::Analytics::Testing
