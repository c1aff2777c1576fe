#pragma once

// One blocking HTTP transfer through libcurl, for the worker threads of the
// transfer queues and the catalog listing. Peer and host checks are always
// on; `caFile` names the certificates to trust instead of the system's (the
// tests' own certificate). Only "https" addresses are fetched, and "http"
// ones only on the loopback interface (local test servers); redirects are
// not followed. Every transfer is bounded: its body may not grow beyond a
// size (checked against the announced length and again as bytes arrive) and
// the whole exchange may not last beyond a time, however slowly bytes keep
// coming.

#include "UrlTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Ondrel::Assets
{

// The bounds of one transfer.
struct TransferLimits
{
    // The most body bytes (after decoding) the transfer may bring.
    uint64_t maxBodyBytes = 16u << 20;
    // The most seconds the whole transfer may take.
    long totalSeconds = 300;
};

// A transfer stopped because its body would pass `maxBodyBytes` fails with
// this code (libcurl's own for a file beyond its maximum size), and the limit
// in the error's "Limit".
inline constexpr int kBodyTooLargeCode = 63;

struct TransferOptions
{
    // Seconds without progress (connecting or receiving) before the transfer fails.
    long timeoutSeconds = 10;
    TransferLimits limits;
    std::string caFile;
    // Asks for and decodes a gzip body ("Accept-Encoding: gzip").
    bool acceptGzip = false;
    // HTTP basic authentication, when either is non-empty.
    std::string username;
    std::string password;
};

struct TransferCallbacks
{
    // The response's status and headers, once, before the body.
    std::function<void(const UrlResponse&)> response;
    // A chunk of the body; false stops the transfer as failed.
    std::function<bool(const char* bytes, size_t length)> data;
    // Polled while the transfer runs; true stops it.
    std::function<bool()> stop;
    // Once, when the whole request (headers and body) has been handed to the
    // connection; at the latest when the transfer ends, whatever its outcome.
    std::function<void()> sent;
};

struct TransferOutcome
{
    bool ok = false;
    bool stopped = false; // ended by `stop`
    UrlResponse response;
    ServiceError error;
};

// Whether the address may be fetched: https, or http to 127.0.0.1, ::1 or localhost.
bool isAllowedTransferAddress(const std::string& url);

TransferOutcome performTransfer(const UrlRequest& request, const TransferOptions& options,
                                const TransferCallbacks& callbacks);

} // namespace Ondrel::Assets
