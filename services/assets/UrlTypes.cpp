/*
 * Reads addresses and looks up headers for the transfer code. `urlParts` lets libcurl take an
 * address apart and reduces scheme and host to one comparable form, on which both
 * `UrlRequest::host` and the address check in `performTransfer` rest.
 */
#include "UrlTypes.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <strings.h>

namespace Ondrel::Assets
{

std::string UrlRequest::host() const
{
    return urlParts(url).host;
}

UrlParts urlParts(const std::string& url)
{
    // libcurl's own reading of the address, so that what is checked is what
    // the transfer will reach.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    // Fetches one part in lower case, or an empty text when the address lacks it. The text belongs
    // to libcurl's allocator, so it is copied and then released with `curl_free`, which accepts
    // null.
    const auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string value;
        if (curl_url_get(handle.get(), which, &text, 0) == CURLUE_OK && text)
            value = text;
        curl_free(text);
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value;
    };
    UrlParts parts;
    parts.scheme = part(CURLUPART_SCHEME);
    // Returning both parts empty lets callers test the host alone.
    if (parts.scheme != "http" && parts.scheme != "https")
        return {};
    parts.host = part(CURLUPART_HOST);
    // An IPv6 address comes in its brackets.
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    return parts;
}

// The map orders names by exact spelling, so a search ignoring case has to walk it. If two
// spellings of a name are present, the first in map order wins.
std::string UrlResponse::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

} // namespace Ondrel::Assets
