/*
 * Turns the text of a level map into RGBA pixels in two passes. The first checks each row and
 * collects palette indices through paletteIndexOf; the second looks up their colours. Pixels are
 * thus produced only for a map that passed every check.
 */
#include "TextMapCore.h"

namespace KestovarTools::TextMap
{

int paletteIndexOf(const Legend& legend, char c)
{
    for (int i = 0; i < legend.size; ++i)
    {
        if (legend.chars[i] == c)
        {
            return i;
        }
    }
    return -1;
}

bool parse(const Legend& legend, const std::string& text, Image& out, std::string& error)
{
    // After a failure the image may already have a width and a row count, but its pixels stay
    // empty.
    out = Image();
    std::vector<int> indices;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // For a last line without a newline this lands past the end of the text and ends the loop.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        // Skipped lines add no row but are counted, so error messages match the line numbers in an
        // editor.
        if (line.empty() || line[0] == COMMENT)
        {
            continue;
        }
        // The first row sets the width for all others.
        if (out.height == 0)
        {
            out.width = int(line.size());
        }
        else if (int(line.size()) != out.width)
        {
            error = "line " + std::to_string(lineNumber) + ": row of " + std::to_string(line.size()) +
                    " cells; the rows above have " + std::to_string(out.width);
            return false;
        }
        for (size_t column = 0; column < line.size(); ++column)
        {
            const int index = paletteIndexOf(legend, line[column]);
            if (index < 0)
            {
                error = "line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) + ": '" +
                        std::string(1, line[column]) + "' is not in the legend";
                return false;
            }
            indices.push_back(index);
        }
        ++out.height;
    }
    if (out.height == 0)
    {
        error = "the map has no rows";
        return false;
    }
    out.rgba.reserve(indices.size() * 4);
    for (int index : indices)
    {
        const Kestovar::Color& c = legend.palette[index];
        out.rgba.insert(out.rgba.end(), {c.r, c.g, c.b, c.a});
    }
    return true;
}

} // namespace KestovarTools::TextMap
