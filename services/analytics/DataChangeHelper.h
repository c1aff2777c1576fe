#pragma once

// The enciphering routines of the analytics library and the small
// cryptographic helpers of its signed requests: the identifier form that
// every backend request carries (zero-padded AES-128-ECB, lower-case hex),
// general AES-256-CBC with PKCS#7 padding, HMAC-SHA1, Base64 and random
// identifiers. Everything goes through OpenSSL.

#include <optional>
#include <string>
#include <string_view>

namespace Ondrel::Analytics
{

class DataChangeHelper
{
public:
    // The identifier form: the UTF-8 bytes zero-padded to a multiple of 16
    // (none when already one; empty stays empty), AES-128-ECB without padding
    // under the 16-byte `key`, two lower-case hexadecimal digits a byte.
    // Nothing when the key is not 16 bytes or the cipher fails.
    static std::optional<std::string> KVQChange(std::string_view text, std::string_view key);

    // AES-256-CBC with PKCS#7 padding; the key is the first 32 bytes of `key`
    // (zero-filled), the IV the first 16 of `iv` (zero-filled; all zero when
    // none). Nothing, with a log line, when the cipher fails.
    static std::optional<std::string> changeData(std::string_view data, std::string_view key,
                                                 std::optional<std::string_view> iv = std::nullopt);
    static std::optional<std::string> revertData(std::string_view data, std::string_view key,
                                                 std::optional<std::string_view> iv = std::nullopt);
    // The text enciphered with the key text's bytes and no IV, in Base64; and back.
    static std::optional<std::string> changeBase64String(std::string_view text, std::string_view keyText);
    static std::optional<std::string> revertBase64String(std::string_view base64, std::string_view keyText);
};

// Standard Base64 with "=" padding; decoding refuses anything else.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// The 20-byte HMAC-SHA1 of `message` under `key`.
std::string hmacSha1(std::string_view key, std::string_view message);

// Two hexadecimal digits a byte, lower or upper case.
std::string hexText(std::string_view bytes, bool upperCase);
// The bytes of an even number of hexadecimal digits; nothing otherwise.
std::optional<std::string> bytesFromHex(std::string_view hex);

// A new random UUID (version 4) in its 36-character upper-case text form.
std::string newUuidText();

} // namespace Ondrel::Analytics
