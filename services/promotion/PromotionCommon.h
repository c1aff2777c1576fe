#pragma once

// What the promotion clients' files share.

#include <algorithm>
#include <cctype>
#include <string>

namespace Ondrel::Promotion
{

inline constexpr const char* kPromotionChannel = "Promotion";

// The text with std::tolower applied to each byte.
inline std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace Ondrel::Promotion
