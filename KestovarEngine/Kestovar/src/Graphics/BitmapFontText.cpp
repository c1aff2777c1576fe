// Measuring, wrapping and fitting text with a bitmap font.

#include "Graphics/BitmapFont.h"

#include "LineBreak.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

namespace
{

// Puts a line feed between lines but none after the last, so {"a", "b"} becomes "a\nb".
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
        {
            out += '\n';
        }
        out += lines[i];
    }
    return out;
}

// Every hyphen followed by one blank, so word wrapping may break after it.
std::string spaceHyphens(const std::string& text)
{
    std::vector<std::string> lines;
    StringHelper::split(text, '\n', lines);
    for (std::string& line : lines)
    {
        std::string spaced;
        for (char c : line)
        {
            spaced += c;
            if (c == '-')
            {
                spaced += ' ';
            }
        }
        line = spaced;
    }
    return joinLines(lines);
}

// Undoes spaceHyphens on wrapped text: drops the blank after each hyphen and
// the carriage returns.
std::string unspaceHyphens(const std::string& text)
{
    std::vector<std::string> lines;
    StringHelper::split(text, '\n', lines);
    for (std::string& line : lines)
    {
        std::string clean;
        for (size_t i = 0; i < line.size(); ++i)
        {
            const char c = line[i];
            if (c == '\r')
            {
                continue;
            }
            clean += c;
            // When wrapping broke after "well-", the line reads "well- " and loses that blank as
            // well. The length test keeps a hyphen at the very end from reading past the line.
            if (c == '-' && i + 1 < line.size() && line[i + 1] == ' ')
            {
                ++i;
            }
        }
        line = clean;
    }
    return joinLines(lines);
}

} // namespace

// The width is that of the widest line and the height is the line count times the line height, so
// a trailing line break adds a line. Two glyphs with advances 10 and 12 and a kerning of -1
// measure 21 at scale 1. Characters without a glyph add nothing; getGlyph's fallback to '?' is not
// used here.
Vector2 BitmapFont::measureString(const std::string& text, float scale) const
{
    if (text.empty())
    {
        return Vector2(0.0f, 0.0f);
    }
    float lineWidth = 0.0f;
    float widest = 0.0f;
    int lines = 1;
    for (size_t i = 0;; ++i)
    {
        const uint32_t code = _getGlyphKey(i, text);
        if (code == 0)
        {
            break;
        }
        if (isLineBreak(code))
        {
            widest = std::max(widest, lineWidth);
            ++lines;
            lineWidth = 0.0f;
            continue;
        }
        const GlyphInfo* glyph = findGlyph(code);
        if (!glyph)
        {
            continue;
        }
        lineWidth += glyph->xAdvance;
        // Looks ahead with a copy of the index, because _getGlyphKey moves the index it is given
        // and i must stay on the current character.
        size_t next = i + 1;
        const uint32_t nextCode = _getGlyphKey(next, text);
        if (nextCode != 0)
        {
            if (const GlyphInfo* nextGlyph = findGlyph(nextCode))
            {
                lineWidth += _getKern(*glyph, *nextGlyph);
            }
        }
    }
    widest = std::max(widest, lineWidth);
    return Vector2(widest, static_cast<float>(lines) * mLineHeight) * scale;
}

Vector2 BitmapFont::measureCharacter(uint32_t code, float scale) const
{
    if (isLineBreak(code))
    {
        return Vector2(0.0f, mLineHeight);
    }
    const GlyphInfo* glyph = findGlyph(code);
    if (!glyph)
    {
        return Vector2(0.0f, 0.0f);
    }
    return Vector2(glyph->xAdvance * scale, mLineHeight * scale);
}

std::string BitmapFont::wrapString(const std::string& text, float scale, float width) const
{
    int lines = 1;
    return wrapString(lines, text, scale, width);
}

// lines is added to, not set: the caller starts it at 1 and gets back the number of lines. Mode 1
// breaks between words, any other value between characters.
std::string BitmapFont::wrapString(int& lines, const std::string& text, float scale, float width) const
{
    return mWrapMode == 1 ? _wrapStringAtWord(lines, text, scale, width) : _wrapStringAtChar(lines, text, scale, width);
}

// Fills lines greedily and puts a blank after each word, so wrapped lines can end in a blank;
// measureVisibleString leaves those out. A word wider than the whole width is moved to a new line
// but not cut.
std::string BitmapFont::_wrapStringAtWord(int& lines, const std::string& text, float scale, float width) const
{
    if (measureWidth(text, scale) <= width)
    {
        lines += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        return text;
    }
    const float blank = measureWidth(" ", scale);
    std::vector<std::string> words;
    StringHelper::split(text, ' ', words);
    float remaining = width;
    std::string result;
    for (const std::string& word : words)
    {
        if (word.find('\n') == std::string::npos)
        {
            // With width 100, a blank of 5 and words of 40, 50 and 10, the first leaves 55, the
            // second fits and leaves 0, and the third starts a line with 85 left. The blank after
            // a word need not fit, so remaining may drop below zero.
            const float w = measureWidth(word, scale);
            if (w <= remaining)
            {
                remaining -= blank + w;
            }
            else
            {
                ++lines;
                result += '\n';
                remaining = width - (blank + w);
            }
            result += word;
            result += ' ';
            continue;
        }
        // Pieces that each end with (and include) one line feed.
        size_t start = 0;
        size_t feed;
        while ((feed = word.find('\n', start)) != std::string::npos)
        {
            const std::string piece = word.substr(start, feed + 1 - start);
            // The piece still contains its line feed, which adds no width because measuring takes
            // the widest line.
            if (measureWidth(piece, scale) > remaining)
            {
                ++lines;
                result += '\n';
            }
            result += piece;
            ++lines;
            remaining = width;
            start = feed + 1;
        }
        // Nothing is left when the word ended in a line feed, and then no blank is added at the
        // start of the new line.
        if (start < word.size())
        {
            const std::string tail = word.substr(start);
            result += tail;
            result += ' ';
            remaining = width - measureWidth(tail, scale);
        }
    }
    return result;
}

// Breaks wherever the next character's advance no longer fits, even inside a word. Kerning is not
// counted.
std::string BitmapFont::_wrapStringAtChar(int& lines, const std::string& text, float scale, float width) const
{
    if (measureWidth(text, scale) <= width)
    {
        lines += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        lines += static_cast<int>(std::count(text.begin(), text.end(), '\r'));
        return text;
    }
    float remaining = width;
    std::string result;
    for (size_t i = 0;; ++i)
    {
        // Remembers the first byte, since _getGlyphKey moves i to the last one. A three-byte
        // character at 4 leaves i at 6, and 6 + 1 - 4 copies all three bytes.
        const size_t first = i;
        const uint32_t code = _getGlyphKey(i, text);
        if (code == 0)
        {
            return result;
        }
        if (code == 10 || code == 13)
        {
            ++lines;
            result += '\n';
            remaining = width;
            continue;
        }
        const float w = measureCharacter(code, scale).x;
        if (w > remaining)
        {
            ++lines;
            result += '\n';
            remaining = width;
        }
        result.append(text, first, i + 1 - first);
        remaining -= w;
    }
}

// Takes the width without the blanks at line ends, which wrapping by words leaves behind, but the
// height from the whole text.
Vector2 BitmapFont::measureVisibleString(const std::string& text, float scale) const
{
    float widest = 0.0f;
    size_t start = 0;
    // The comparison includes the end, so an empty text or an empty last line still gets its turn.
    // For "ab", end is 2, start becomes 3 and the loop stops.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        size_t last = end;
        while (last > start && text[last - 1] == ' ')
        {
            --last;
        }
        widest = std::max(widest, measureString(text.substr(start, last - start), scale).x);
        start = end + 1;
    }
    return Vector2(widest, measureString(text, scale).y);
}

// Returns the text unchanged if it already fits at the given scale. Otherwise it wraps to the
// box's width, searches for a smaller scale if the lines are too high, and finally shrinks by
// whatever still sticks out. outScale belongs to the returned text, and the two have to be used
// together.
std::string BitmapFont::wrapStringInSize(float& outScale, const std::string& text, float scale,
                                         const Vector2& box) const
{
    outScale = scale;
    const std::string spaced = spaceHyphens(text);
    const Vector2 size = measureString(spaced, scale);
    Logger::printf(kEngineChannel, Logger::Debug, "[wrapStringInSize]: box -> %f, %f\n", size.x, size.y);
    if (size.x <= box.x && size.y <= box.y)
    {
        return text;
    }
    int lines = 1;
    std::string result = wrapString(lines, spaced, scale, box.x);
    Logger::printf(kEngineChannel, Logger::Debug, "[wrapStringInSize]: lines -> %i\n", lines);
    const float wrappedHeight = static_cast<float>(lines) * mLineHeight * scale;
    if (wrappedHeight > box.y)
    {
        // The lower bound is the scale at which the present lines would just fill the height: 200
        // high in a box of 100 at scale 1 gives 0.5. Smaller text may need fewer lines, so the
        // best scale can lie above it.
        result = _recursiveBinaryMeasure(outScale, spaced, scale, scale * box.y / wrappedHeight, box);
    }
    // The search settles within a few units of the box's height, on either
    // side, and a word longer than the box's width cannot be wrapped: the
    // scale shrinks by what is left over, so the text never outgrows the box.
    const Vector2 wrapped = measureVisibleString(result, outScale);
    if (wrapped.x > box.x || wrapped.y > box.y)
    {
        const float fit =
            std::min(wrapped.x > 0.0f ? box.x / wrapped.x : 1.0f, wrapped.y > 0.0f ? box.y / wrapped.y : 1.0f);
        outScale *= std::max(0.0f, std::min(1.0f, fit));
    }
    // Done after measuring. A hyphen in result has been through spaceHyphens, so the blank that
    // was added behind it has to come out again.
    if (result.find('-') != std::string::npos)
    {
        result = unspaceHyphens(result);
    }
    return result;
}

std::string BitmapFont::_recursiveBinaryMeasure(float& outScale, const std::string& text, float upper, float lower,
                                                const Vector2& box) const
{
    // Each step halves the interval and moves a bound past the midpoint, so
    // the search ends; the step limit only guards against non-finite input.
    std::string wrapped;
    for (int step = 0; step < 100; ++step)
    {
        const float mid = (upper + lower) * 0.5f;
        // Set in step with wrapped, so whichever way the loop ends, the scale is the one the
        // returned text was wrapped at.
        outScale = mid;
        int lines = 1;
        wrapped = wrapString(lines, text, mid, box.x);
        const float height = static_cast<float>(lines) * mLineHeight * mid;
        Logger::printf(kEngineChannel, Logger::Debug, "[_recursiveBinaryMeasure]: y_height -> %f\n", height);
        // For a box 100 high, heights strictly between 95 and 105 are accepted, which can be
        // slightly too tall; wrapStringInSize corrects that afterwards. The negated comparison
        // also stops the search when a bound is not a number.
        if (std::fabs(height - box.y) < 5.0f || !(upper > lower))
        {
            Logger::printf(kEngineChannel, Logger::Debug, "[_recursiveBinaryMeasure]: GOOD!\n");
            return wrapped;
        }
        if (height > box.y)
        {
            Logger::printf(kEngineChannel, Logger::Debug, "[_recursiveBinaryMeasure]: TOO BIG!\n");
            // With bounds 1 and 0.5 the midpoint is 0.75; if that is too big, the upper bound
            // becomes 0.74.
            upper = mid - 0.01f;
        }
        else
        {
            Logger::printf(kEngineChannel, Logger::Debug, "[_recursiveBinaryMeasure]: TOO SMALL!\n");
            lower = mid + 0.01f;
        }
    }
    return wrapped;
}

} // namespace Kestovar
