/*
 * Carries out one HTTP exchange with libcurl and blocks until it ends. `performTransfer` checks
 * the address, sets up a handle and runs it; meanwhile libcurl calls `onHeader`, `onData` and
 * `onProgress` on the same thread, and these share one `Transfer` record on the caller's stack.
 * They gather the response, pass the body on chunk by chunk, and note in flags why they broke off.
 * After the run those flags, together with libcurl's code, decide the outcome.
 */
#include "UrlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Ondrel::Assets
{

namespace
{

// What the callbacks of one transfer share. libcurl reports the same write error whichever reason
// `onData` had to break off, so the reason is kept here in `stopped`, `tooLarge` or `dataRefused`.
struct Transfer
{
    const TransferCallbacks* callbacks = nullptr;
    CURL* curl = nullptr;
    UrlResponse response;
    uint64_t maxBodyBytes = 0;
    // Body bytes accepted so far, counted after any gzip decoding.
    uint64_t received = 0;
    // Size of the request body; 0 makes `onProgress` judge by the headers instead.
    curl_off_t bodyBytes = 0;
    bool requestSent = false;
    bool responseSent = false;
    bool dataRefused = false;
    bool tooLarge = false;
    bool stopped = false;
};

// Cuts white space from both ends, including the line break that ends a header line. The casts
// matter because `isspace` is undefined for negative char values.
std::string trim(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// Reached from `onHeader`, `onProgress` and the end of `performTransfer`, whichever comes first;
// the flag lets one call through.
void reportSent(Transfer& transfer)
{
    if (transfer.requestSent)
        return;
    transfer.requestSent = true;
    if (transfer.callbacks->sent)
        transfer.callbacks->sent();
}

// Completes the response record and hands it over once. `onHeader` calls it at the blank line
// after the headers, `onData` before each chunk, and `performTransfer` after a success, so the
// response precedes the body.
void sendResponse(Transfer& transfer)
{
    if (transfer.responseSent)
        return;
    transfer.responseSent = true;
    // libcurl gives -1 for an unannounced length, the same value as the record's "unknown".
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        length = -1;
    transfer.response.expectedContentLength = length;
    const std::string type = transfer.response.header("Content-Type");
    // For `text/html; charset="UTF-8"` the type is cut at the semicolon to `text/html`. Without a
    // semicolon `find` gives npos and the whole text stays.
    transfer.response.mimeType = trim(type.substr(0, type.find(';')));
    const size_t charset = type.find("charset=");
    if (charset != std::string::npos)
    {
        // 8 is the length of "charset=". In the example above `"UTF-8"` is left, and its quotes
        // are then removed.
        std::string name = trim(type.substr(charset + 8));
        name = name.substr(0, name.find(';'));
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        transfer.response.textEncodingName = name;
    }
    if (transfer.callbacks->response)
        transfer.callbacks->response(transfer.response);
}

// Called by libcurl once for each header line, status line and closing blank line included.
// Returning anything but the full length would fail the transfer.
size_t onHeader(char* bytes, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    // The bytes come without a terminating null, hence the copy by length.
    const std::string line(bytes, length);
    if (line.rfind("HTTP/", 0) == 0)
    {
        // A new status line (after an interim "100 Continue"): start over.
        transfer.response.headers.clear();
        const size_t space = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the number starts after the first space, and `atoi` stops at
        // the next one: 404.
        transfer.response.statusCode = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
        // A final answer has begun: the request went out before it (an
        // interim "100 Continue" comes before the body).
        if (transfer.response.statusCode >= 200)
            reportSent(transfer);
        return length;
    }
    const std::string trimmed = trim(line);
    if (trimmed.empty())
    {
        // The blank line after an interim answer such as 100 is passed over, since the final
        // headers are still to come.
        if (transfer.response.statusCode >= 200)
            sendResponse(transfer);
        return length;
    }
    const size_t colon = trimmed.find(':');
    // Split at the first colon, so a value may hold more of them. A name that comes again in the
    // same spelling replaces the earlier value.
    if (colon != std::string::npos)
        transfer.response.headers[trim(trimmed.substr(0, colon))] = trim(trimmed.substr(colon + 1));
    return length;
}

size_t onData(char* bytes, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    sendResponse(transfer);
    if (transfer.callbacks->stop && transfer.callbacks->stop())
    {
        transfer.stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Compares with the room left, because a sum could overflow, and the `min` keeps the
    // subtraction from wrapping below zero. With a limit of 100 and 90 received, 10 bytes still
    // fit and 11 are refused before the `data` callback sees them.
    if (length > transfer.maxBodyBytes - std::min(transfer.maxBodyBytes, transfer.received))
    {
        transfer.tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.received += length;
    if (transfer.callbacks->data && !transfer.callbacks->data(bytes, length))
    {
        transfer.dataRefused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// libcurl calls this regularly even while no data flows, so `stop` is noticed during connecting or
// a stall. A non-zero return aborts the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.callbacks->stop && transfer.callbacks->stop())
    {
        transfer.stopped = true;
        return 1;
    }
    if (!transfer.requestSent)
    {
        // The body's last byte is out; a request without a body is out
        // once its headers are.
        long requestBytes = 0;
        // A body of 500 bytes counts as out once `uploaded` reaches 500. Without a body, a
        // non-zero request size shows that the headers were sent.
        const bool out = transfer.bodyBytes > 0
                             ? uploaded >= transfer.bodyBytes
                             : curl_easy_getinfo(transfer.curl, CURLINFO_REQUEST_SIZE, &requestBytes) == CURLE_OK &&
                                   requestBytes > 0;
        if (out)
            reportSent(transfer);
    }
    return 0;
}

// Compares whole names, and relies on `urlParts` for lower case and for an IPv6 address without
// brackets.
bool isLoopback(const std::string& host)
{
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

} // namespace

bool isAllowedTransferAddress(const std::string& url)
{
    // `urlParts` leaves the host empty for an unreadable address or another scheme, so those are
    // refused here.
    const UrlParts parts = urlParts(url);
    if (parts.host.empty())
        return false;
    return parts.scheme == "https" || (parts.scheme == "http" && isLoopback(parts.host));
}

TransferOutcome performTransfer(const UrlRequest& request, const TransferOptions& options,
                                const TransferCallbacks& callbacks)
{
    // libcurl's global set-up has to be complete before a handle is made. Worker threads may
    // arrive together; `call_once` lets one do it while the others wait.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    TransferOutcome outcome;
    outcome.response.url = request.url;
    if (!isAllowedTransferAddress(request.url))
    {
        outcome.error = {kTransferErrorDomain,
                         CURLE_UNSUPPORTED_PROTOCOL,
                         "Only https addresses are fetched (plain http only on this computer)",
                         {}};
        return outcome;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
    {
        outcome.error = {kTransferErrorDomain, CURLE_FAILED_INIT, "The transfer could not be made", {}};
        return outcome;
    }
    Transfer transfer;
    transfer.callbacks = &callbacks;
    transfer.curl = curl.get();
    transfer.response.url = request.url;
    transfer.maxBodyBytes = options.limits.maxBodyBytes;

    curl_slist* headers = nullptr;
    // libcurl copies each line, so the temporary string may go. A header with an empty value gives
    // "Name: ", which libcurl takes as an order to leave that header out.
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // The handle refers to this list without copying it, so the list must live until the transfer
    // is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    // A followed redirect would lead to an address that the check above never saw.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate name the host being reached.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.timeoutSeconds);
    // No byte for the whole time-out fails the transfer, as an idle time-out.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.timeoutSeconds);
    // A trickle that never stalls still ends.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, std::max(1L, options.limits.totalSeconds));
    // An announced length beyond the bound fails before the body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<uint64_t>(options.limits.maxBodyBytes, INT64_MAX)));
    // libcurl then decodes the body itself. The announced length is that of the compressed body,
    // so the count in `onData` is what bounds the decoded size.
    if (options.acceptGzip)
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (!options.username.empty() || !options.password.empty())
    {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, options.username.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, options.password.c_str());
    }
    // HEAD needs its own option: as a mere custom method name it would leave libcurl waiting for a
    // body.
    if (request.method == "HEAD")
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty())
    {
        // libcurl keeps the pointer and does not copy, so `request.body` must stay unchanged until
        // the transfer ends. The explicit size lets the body hold null bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        transfer.bodyBytes = static_cast<curl_off_t>(request.body.size());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this `onProgress` would never run and `stop`
    // would be asked only when data arrives.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(c);
    // Covers a transfer that failed before its request was out, so that `sent` is still called.
    reportSent(transfer);
    outcome.stopped = transfer.stopped;
    if (code == CURLE_OK)
        sendResponse(transfer); // a body-less answer
    // Copied after `sendResponse`, which fills in the length, type and encoding.
    outcome.response = transfer.response;
    // Tested before the general failure, because an overrun found in `onData` reaches this point
    // as a plain write error. Both ways of passing the limit give the same error.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    {
        outcome.error = {kTransferErrorDomain,
                         kBodyTooLargeCode,
                         "The answer is larger than the " + std::to_string(options.limits.maxBodyBytes) +
                             " bytes allowed",
                         {{"Limit", options.limits.maxBodyBytes}}};
        return outcome;
    }
    // A stopped transfer also ends here: it carries an error as well as `stopped`.
    if (code != CURLE_OK)
    {
        outcome.error = {kTransferErrorDomain,
                         static_cast<int>(code),
                         transfer.dataRefused ? "The body could not be kept" : curl_easy_strerror(code),
                         {}};
        return outcome;
    }
    // Any HTTP status counts as ok once the exchange is complete; judging the status is left to
    // the caller.
    outcome.ok = true;
    return outcome;
}

} // namespace Ondrel::Assets
