#pragma once

// MD5 digests written as 32 upper-case hexadecimal digits, the form the
// response cache uses for its keys. The digest is OpenSSL's, through EVP.

#include <string>
#include <string_view>

namespace Ondrel::Assets
{

// The digest of the bytes of `text` (UTF-8 for a text).
std::string md5Hex(std::string_view bytes);

} // namespace Ondrel::Assets
