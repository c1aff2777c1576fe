/*
 * Supplies the analytics client with ciphers, HMAC-SHA1, base64, hex and UUID text, built on
 * OpenSSL. The cipher methods all end in runCipher: KVQChange goes there directly with AES-128 in
 * ECB mode, while the change and revert pairs go through cbc with AES-256. Strings serve as byte
 * buffers throughout, so they may hold zero bytes and need not be readable text. Most failures
 * come back as nullopt, but hmacSha1 answers with an empty string. Apart from the digest and the
 * per-thread key state in hmacSha1, nothing is kept between calls.
 */
#include "DataChangeHelper.h"

#include "AnalyticsCommon.h"
#include "Utilities/Logger.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Ondrel::Analytics
{

using Kestovar::Logger;

namespace
{

struct CipherDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Runs a whole cipher pass; nothing when a step fails.
std::optional<std::string> runCipher(const EVP_CIPHER* cipher, bool encrypt, bool padding, const unsigned char* key,
                                     const unsigned char* iv, std::string_view input)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // The padding choice belongs to the context, so it follows the init and precedes the first
    // data. Without padding, the final step fails on input that is not a whole number of blocks.
    EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
    // OpenSSL takes lengths as int; the margin of 32 leaves room for the added block in the output
    // count.
    if (input.size() > static_cast<size_t>(INT32_MAX) - 32)
        return std::nullopt;
    // Padding can add a whole block: 16 bytes of input become 32 when enciphered. The resize below
    // cuts the buffer to what was really written.
    std::string output(input.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    output.resize(static_cast<size_t>(written + last));
    return output;
}

// Brings key and IV to the fixed sizes the cipher reads, 32 and 16 bytes: longer ones are cut,
// shorter ones filled with zero bytes, and a missing IV is all zeros. Both directions share this
// step, so the same arguments give the same key and IV when reverting.
std::optional<std::string> cbc(std::string_view data, std::string_view key, std::optional<std::string_view> iv,
                               bool encrypt)
{
    unsigned char keyBytes[32] = {};
    unsigned char ivBytes[16] = {};
    for (size_t i = 0; i < key.size() && i < sizeof keyBytes; ++i)
        keyBytes[i] = static_cast<unsigned char>(key[i]);
    if (iv)
        for (size_t i = 0; i < iv->size() && i < sizeof ivBytes; ++i)
            ivBytes[i] = static_cast<unsigned char>((*iv)[i]);
    std::optional<std::string> result = runCipher(EVP_aes_256_cbc(), encrypt, true, keyBytes, ivBytes, data);
    if (!result)
        Logger::printf(kAnalyticsChannel, Logger::Error, "[ERROR] failed to %s|CCCryptoStatus: %d\n",
                       encrypt ? "encrypt" : "decrypt", static_cast<int>(ERR_get_error()));
    return result;
}

} // namespace

std::optional<std::string> DataChangeHelper::KVQChange(std::string_view text, std::string_view key)
{
    // AES-128 reads exactly 16 bytes through the bare key pointer, so a shorter view would be read
    // past its end.
    if (key.size() != 16)
        return std::nullopt;
    // Filled with zero bytes to a whole block, which is why the cipher's own padding is off. A
    // text of 5 bytes becomes 16 and yields 32 hex digits; one of 16 bytes gains nothing, and an
    // empty text stays empty.
    std::string padded(text);
    if (padded.size() % 16 != 0)
        padded.append(16 - padded.size() % 16, '\0');
    std::optional<std::string> enciphered =
        runCipher(EVP_aes_128_ecb(), true, false, reinterpret_cast<const unsigned char*>(key.data()), nullptr, padded);
    if (!enciphered)
        return std::nullopt;
    return hexText(*enciphered, false);
}

std::optional<std::string> DataChangeHelper::changeData(std::string_view data, std::string_view key,
                                                        std::optional<std::string_view> iv)
{
    return cbc(data, key, iv, true);
}

std::optional<std::string> DataChangeHelper::revertData(std::string_view data, std::string_view key,
                                                        std::optional<std::string_view> iv)
{
    return cbc(data, key, iv, false);
}

std::optional<std::string> DataChangeHelper::changeBase64String(std::string_view text, std::string_view keyText)
{
    // No IV is passed here or in revertBase64String, so the two match when given the same key
    // text.
    std::optional<std::string> data = changeData(text, keyText);
    if (!data)
        return std::nullopt;
    return base64Encode(*data);
}

std::optional<std::string> DataChangeHelper::revertBase64String(std::string_view base64, std::string_view keyText)
{
    std::optional<std::string> data = base64Decode(base64);
    if (!data)
        return std::nullopt;
    return revertData(*data, keyText);
}

std::string base64Encode(std::string_view bytes)
{
    // The extra byte is for the terminating zero that EVP_EncodeBlock writes after the text. For 5
    // bytes the buffer is 4 * 2 + 1 = 9, and the resize leaves the 8 characters.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    if (text.empty())
        return std::string();
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // Each '=' at the end takes one byte off: "TWE=" decodes to 3 bytes and keeps 2, "TQ==" keeps
    // 1.
    size_t size = static_cast<size_t>(length);
    // The block decoder counts the padding as zero bytes.
    if (text.back() == '=')
        --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        --size;
    bytes.resize(size);
    return bytes;
}

namespace
{

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// A key made ready for HMAC (RFC 2104): the digest's state after its inner
// and its outer pad.
struct HmacKey
{
    std::string key;
    DigestContext inner{nullptr, EVP_MD_CTX_free};
    DigestContext outer{nullptr, EVP_MD_CTX_free};
};

} // namespace

std::string hmacSha1(std::string_view key, std::string_view message)
{
    // The digest is fetched once, and the last key kept ready: the
    // library's one-call HMAC looks the algorithms up and digests the key
    // again for every message, which costs more than the message (every
    // analytics event is signed, with the one key).
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    // The block size of SHA-1 in bytes. A longer key is replaced by its 20-byte digest, a shorter
    // one is filled up with zeros.
    constexpr size_t kBlock = 64;
    // One per thread, so the prepared states need no lock.
    thread_local HmacKey ready;
    if (!sha1)
        return {};
    // The null test matters for an empty key, which would equal the initial ready.key before any
    // state exists.
    if (!ready.inner || ready.key != key)
    {
        // Emptied first and filled only when both states are made, so a failure on the way leaves
        // inner null and the next call prepares the key afresh.
        ready = HmacKey();
        unsigned char block[kBlock] = {};
        unsigned int length = 0;
        if (key.size() > kBlock)
        {
            if (!EVP_Digest(key.data(), key.size(), block, &length, sha1, nullptr))
                return {};
        }
        else
            std::copy(key.begin(), key.end(), block);
        // Returns a digest that has already taken in one block, the key XORed with the mark, or
        // null when a step fails.
        const auto padded = [&](unsigned char mark) {
            DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
            unsigned char pad[kBlock];
            for (size_t i = 0; i < kBlock; ++i)
                pad[i] = static_cast<unsigned char>(block[i] ^ mark);
            if (!context || !EVP_DigestInit_ex(context.get(), sha1, nullptr) ||
                !EVP_DigestUpdate(context.get(), pad, kBlock))
                context.reset();
            return context;
        };
        DigestContext inner = padded(0x36);
        DigestContext outer = padded(0x5c);
        if (!inner || !outer)
            return {};
        ready.key = std::string(key);
        ready.inner = std::move(inner);
        ready.outer = std::move(outer);
    }
    const DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char inner[EVP_MAX_MD_SIZE];
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int innerLength = 0;
    unsigned int length = 0;
    // Works on copies because finishing a digest uses up its state; the prepared ones stay good
    // for the next message. The inner digest of the message is then fed to the outer state. The
    // result is 20 raw bytes, not hex.
    if (!context || !EVP_MD_CTX_copy_ex(context.get(), ready.inner.get()) ||
        !EVP_DigestUpdate(context.get(), message.data(), message.size()) ||
        !EVP_DigestFinal_ex(context.get(), inner, &innerLength) ||
        !EVP_MD_CTX_copy_ex(context.get(), ready.outer.get()) || !EVP_DigestUpdate(context.get(), inner, innerLength) ||
        !EVP_DigestFinal_ex(context.get(), digest, &length))
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string hexText(std::string_view bytes, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Taken as unsigned char so that bytes from 0x80 up do not turn into negative indexes: 0xAF
    // gives digits 10 and 15, "af".
    for (unsigned char byte : bytes)
    {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

std::optional<std::string> bytesFromHex(std::string_view hex)
{
    // Two digits make a byte, so an odd count is refused; an empty text gives an empty result, not
    // nullopt.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "4f" this is 4 * 16 + 15 = 79.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string newUuidText()
{
    unsigned char bytes[16] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        Logger::printf(kAnalyticsChannel, Logger::Error, "no random bytes for an identifier\n");
    // Marks the identifier as a random (version 4) UUID: the top half of byte 6 becomes 4, so 0x3b
    // turns into 0x4b, and the top two bits of byte 8 become 10, so 0xff turns into 0xbf.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    const std::string hex = hexText(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes), true);
    // The 32 upper-case digits are cut into groups of 8, 4, 4, 4 and 12, giving 36 characters with
    // the hyphens.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

} // namespace Ondrel::Analytics
