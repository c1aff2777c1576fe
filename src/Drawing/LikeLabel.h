#pragma once

// The text of the result popup's like label: a localised format with one
// placeholder for the level's like count.

#include <string>

namespace Ondrel::LikeLabel
{

// The count as shown: whole numbers below 10000 ("9999"), then thousands
// ("10K", "12.3K") and millions ("2M", "1.5M") with at most one decimal.
std::string countText(int likes);

// The format with its first "%s" replaced by the text. The format is a
// localised text and never serves as a printf format: every other '%' stays
// as it is, and a format without "%s" comes back unchanged.
std::string fill(const std::string& format, const std::string& text);

} // namespace Ondrel::LikeLabel
