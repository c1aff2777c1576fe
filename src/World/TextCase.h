#pragma once

// Case-blind comparison of the names that content gives in any case.

#include <cctype>
#include <string>

namespace Ondrel
{

// The text with every byte lower-cased, zero bytes included.
inline std::string lower(std::string text)
{
    for (char& c : text)
    {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace Ondrel
