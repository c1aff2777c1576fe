/*
 * Turns bytes into hexadecimal text through OpenSSL, giving an empty text when the digest fails.
 */
#include "Md5Text.h"

#include <openssl/evp.h>

namespace Ondrel::Assets
{

std::string md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i)
    {
        // The high four bits come first, so byte 0x3F becomes "3F".
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 0x0f]);
    }
    return text;
}

} // namespace Ondrel::Assets
