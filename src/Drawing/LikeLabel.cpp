/*
 * Shortens a like count to a scaled number with a suffix, and puts a text into a localised format.
 */
#include "Drawing/LikeLabel.h"

#include "Utilities/StringHelper.h"

namespace Ondrel::LikeLabel
{

std::string countText(int likes)
{
    float count = static_cast<float>(likes);
    std::string suffix;
    if (count >= 10000.0f && count < 1000000.0f)
    {
        count *= 0.001f;
        suffix = "K";
    }
    else if (count >= 1000000.0f)
    {
        count *= 0.000001f;
        suffix = "M";
    }
    std::string text = Kestovar::StringHelper::floatToStr(count);
    const size_t point = text.rfind('.');
    if (point != std::string::npos)
    {
        // Decimals are cut, not rounded: "12.96" becomes "12.9" and "12.04" becomes "12". A point
        // at the very end counts as whole too, since resizing beyond it would append a null
        // character.
        const bool whole = point + 1 >= text.size() || text[point + 1] == '0';
        text.resize(whole ? point : point + 2);
    }
    return text + suffix;
}

std::string fill(const std::string& format, const std::string& text)
{
    const size_t placeholder = format.find("%s");
    if (placeholder == std::string::npos)
    {
        return format;
    }
    // The inserted text is not searched again, so a "%s" inside it stays.
    return format.substr(0, placeholder) + text + format.substr(placeholder + 2);
}

} // namespace Ondrel::LikeLabel
