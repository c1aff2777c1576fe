#pragma once

// What the caption walks read of a question: the heights a script's
// "captions" line gives its heading and its body, found by their texts in
// the shipped text table in the walk's language, and whether the heading
// stands at least as large as the body.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Kestovar::Testing::Walks
{

// The text of `key` in the shipped table (both games read the one table)
// in the language whose LANGUAGE value is `code`; empty when there is none.
inline std::string shippedText(const std::string& key, const std::string& code)
{
    static const std::vector<std::pair<std::string, std::string>> columns = {
        {"en", "ENGLISH"}, {"fr", "FRENCH"}, {"it", "ITALIAN"}, {"de", "GERMAN"}, {"es", "SPANISH"}};
    std::string column;
    for (const auto& [language, name] : columns)
        column = language == code ? name : column;
    std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + "/Script/Ondrel.txt");
    std::string line;
    int wanted = -1;
    while (std::getline(in, line))
    {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (cells.empty())
            continue;
        if (wanted < 0)
        {
            for (size_t i = 0; i < cells.size(); ++i)
                wanted = cells[i] == column ? int(i) : wanted;
            if (wanted < 0)
                return "";
            continue;
        }
        if (cells[0] == key)
            return size_t(wanted) < cells.size() ? cells[size_t(wanted)] : "";
    }
    return "";
}

// A text without its spaces and line breaks (the program wraps what it shows).
inline std::string withoutSpaces(const std::string& text)
{
    std::string kept;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            kept += c;
    return kept;
}

// Whether a shown text is the table's text, each "%d" of which stands for a
// number.
inline bool showsTableText(const std::string& shown, const std::string& table)
{
    const std::string text = withoutSpaces(shown);
    const std::string pattern = withoutSpaces(table);
    size_t at = 0;
    size_t from = 0;
    while (true)
    {
        const size_t mark = pattern.find("%d", from);
        const std::string part = pattern.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
        if (text.compare(at, part.size(), part) != 0)
            return false;
        at += part.size();
        if (mark == std::string::npos)
            return at == text.size();
        const size_t digits = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == digits)
            return false;
        from = mark + 2;
    }
}

// A caption of a script's "captions" line ("A @ h | B @ h | ..."): its text
// and the height it is drawn at.
struct DrawnCaption
{
    std::string text;
    float height;
};

inline std::vector<DrawnCaption> drawnCaptions(const std::string& captions)
{
    std::vector<DrawnCaption> found;
    for (size_t start = 0; start <= captions.size();)
    {
        size_t end = captions.find(" | ", start);
        if (end == std::string::npos)
            end = captions.size();
        const std::string item = captions.substr(start, end - start);
        const size_t at = item.rfind(" @ ");
        if (at != std::string::npos)
            found.push_back({item.substr(0, at), std::strtof(item.c_str() + at + 3, nullptr)});
        start = end + 3;
    }
    return found;
}

// What is wrong with a question's "captions" line ("A @ h | B @ h | ..."):
// its heading `heading` drawn smaller than its body `body` (texts of the
// table), or either not shown; empty when nothing is.
inline std::string headingSmallerThanBody(const std::string& captions, const std::string& heading,
                                          const std::string& body)
{
    float headingHeight = -1.0f;
    float bodyHeight = -1.0f;
    for (const DrawnCaption& caption : drawnCaptions(captions))
    {
        headingHeight = showsTableText(caption.text, heading) ? caption.height : headingHeight;
        bodyHeight = showsTableText(caption.text, body) ? caption.height : bodyHeight;
    }
    if (headingHeight < 0.0f || bodyHeight < 0.0f)
        return "no heading \"" + heading + "\" or body \"" + body + "\" among " + captions;
    if (headingHeight < bodyHeight)
        return "the heading \"" + heading + "\" is drawn at " + std::to_string(headingHeight) + ", its body at " +
               std::to_string(bodyHeight);
    return "";
}

} // namespace Kestovar::Testing::Walks
