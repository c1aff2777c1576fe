#pragma once

// What the walks through the real program look for in its log and in the
// frames it saves: a line saying the game asked for content it does not have,
// and the picture a missing texture is drawn with; and the levels' recorded
// solutions the walks replay.

#include "content/KnownMissingContent.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

// The beginnings of the lines the engine and the game log when a file they
// read is not there or cannot be used (the last read of a file no handler
// has, a missing texture and its placeholder, atlases, sprites, fonts,
// skeletons and their animations, layouts, curves, sounds, texts, levels and
// objects).
struct MissingContentSign
{
    const char* start;
    const char* holds; // "" when the start says it all
};

inline const std::vector<MissingContentSign>& missingContentSigns()
{
    static const std::vector<MissingContentSign> signs = {
        {"FileManager::_readFail - complete fail [", ""},
        {"FAILED TO FIND TEXTURE: ", ""},
        {"no placeholder texture either (", ""},
        {"image list '", "' not found"},
        {"image list '", "could not be read"},
        {"texture settings '", "' not found"},
        {"sprite file ", "could not be read"},
        {"font file ", "could not be read as a font"},
        {"font '", "' did not load completely"},
        {"Skeleton - file [", "] not found"},
        {"Skeleton [", "] - animation file ["},
        {"Skeleton actor: the skeleton could not be loaded", ""},
        {"Could not read animation description ", ""},
        {"Could not read emitter file ", ""},
        {"WidgetHelper - layout file not found: ", ""},
        {"CurveManager - curve file [", "] not found"},
        {"CurveManager - curve collection [", "] not found"},
        {"SoundManager::init - sound list ", " not found"},
        {"ERROR loading sound {", "file not found"},
        {"SQL script not found: ", ""},
        {"text table not found: ", ""},
        {"tweakables file not found: ", ""},
        {"Level file not found when trying to play: ", ""},
        {"World: ", "the level is not loaded"},
    };
    return signs;
}

// The message of a log line: the text after "[channel] severity:".
inline std::string logMessage(const std::string& line)
{
    if (line.empty() || line.front() != '[')
    {
        return line;
    }
    const size_t close = line.find("] ");
    const size_t colon = close == std::string::npos ? close : line.find(':', close);
    return colon == std::string::npos ? line : line.substr(colon + 1);
}

inline bool missingContentLine(const std::string& line)
{
    const std::string message = logMessage(line);
    return std::any_of(missingContentSigns().begin(), missingContentSigns().end(), [&](const MissingContentSign& sign) {
        return message.rfind(sign.start, 0) == 0 && message.find(sign.holds) != std::string::npos;
    });
}

// A line that names a file still to come (KnownMissingContent.h), or a
// skeleton actor's complaint while a character of that list is missing.
inline bool excusedMissingContent(const std::string& line)
{
    bool characterMissing = false;
    for (const auto& [path, what] : knownMissingContent())
    {
        if (line.find(path) != std::string::npos)
        {
            return true;
        }
        characterMissing = characterMissing || path.rfind("/Skeletons/", 0) == 0;
    }
    return characterMissing && line.find("Skeleton actor:") != std::string::npos;
}

// The lines of the program's output that say it missed content the list
// does not excuse.
inline std::vector<std::string> unexcusedMissingContent(const std::string& output)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
        {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        if (missingContentLine(line) && !excusedMissingContent(line))
        {
            found.push_back(line);
        }
        start = end + 1;
    }
    return found;
}

// The items of a script's "pictures" line ("button 0 /Textures/button.png
// 256x64 at 192x58 | label 10 ...") that `checked` picks by kind and file and
// whose picture is drawn larger than it was made (a pixel's rounding aside),
// joined by " | "; empty when none is.
inline std::string
picturesDrawnLarger(const std::string& pictures,
                    const std::function<bool(const std::string& kind, const std::string& file)>& checked)
{
    std::string larger;
    std::istringstream items(pictures + " | ");
    for (std::string item; std::getline(items, item, '|');)
    {
        std::istringstream words(item);
        std::string kind, id, file, made, at, drawn;
        if (!(words >> kind >> id >> file >> made >> at >> drawn) || !checked(kind, file))
        {
            continue;
        }
        int madeWidth = 0, madeHeight = 0, drawnWidth = 0, drawnHeight = 0;
        char by = 0;
        std::istringstream(made) >> madeWidth >> by >> madeHeight;
        std::istringstream(drawn) >> drawnWidth >> by >> drawnHeight;
        if (drawnWidth > madeWidth + 1 || drawnHeight > madeHeight + 1)
        {
            larger += (larger.empty() ? "" : " | ") + item.substr(item.find_first_not_of(' '));
        }
    }
    return larger;
}

// The placeholder a missing texture is drawn with (the folder's NO_TEX.png)
// is a board of saturated magenta and near-black squares. Scaled or tinted,
// its rows still run magenta, black, magenta in squares of one size, which
// nothing the game draws does (a test card's magenta bar stands between green
// and red, never between black).
inline bool placeholderMagenta(int r, int g, int b)
{
    return r >= 100 && b >= 100 && std::abs(r - b) <= 40 && 3 * g <= std::min(r, b);
}

inline bool placeholderBlack(int r, int g, int b)
{
    return std::max({r, g, b}) <= 50;
}

struct PixelAt
{
    int x = -1;
    int y = -1;
};

// `rgba`: rows from the top, four bytes a pixel. Returns where the first row
// of squares that crosses the board starts; (-1, -1) without a board: at
// least two rows must run magenta, black, magenta.
inline PixelAt placeholderBoard(int width, int height, const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
    {
        return {};
    }
    struct Run
    {
        char kind; // 'm' magenta, 'k' black, 'o' anything else
        int start;
        int length;
    };
    PixelAt first;
    int rows = 0;
    for (int y = 0; y < height; ++y)
    {
        std::vector<Run> runs;
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const char kind = placeholderMagenta(p[0], p[1], p[2]) ? 'm'
                              : placeholderBlack(p[0], p[1], p[2]) ? 'k'
                                                                   : 'o';
            if (!runs.empty() && runs.back().kind == kind)
            {
                ++runs.back().length;
            }
            else
            {
                runs.push_back({kind, x, 1});
            }
        }
        // The edges between squares blend, a pixel or two wide: they go.
        std::vector<Run> squares;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const bool edge = runs[i].kind == 'o' && runs[i].length <= 2 && i > 0 && i + 1 < runs.size() &&
                              runs[i - 1].kind != 'o' && runs[i + 1].kind != 'o' &&
                              runs[i - 1].kind != runs[i + 1].kind;
            if (!edge)
            {
                squares.push_back(runs[i]);
            }
        }
        for (size_t i = 0; i + 2 < squares.size(); ++i)
        {
            const Run& a = squares[i];
            const Run& b = squares[i + 1];
            const Run& c = squares[i + 2];
            const int shortest = std::min({a.length, b.length, c.length});
            // Squares of about one size, give or take their blended edges.
            if (a.kind == 'm' && b.kind == 'k' && c.kind == 'm' && shortest >= 2 && b.length <= 2 * a.length + 2 &&
                b.length <= 2 * c.length + 2 && a.length <= 2 * b.length + 2 && c.length <= 2 * b.length + 2)
            {
                if (rows++ == 0)
                {
                    first = {a.start, y};
                }
                if (rows >= 2)
                {
                    return first;
                }
                break;
            }
        }
    }
    return {};
}

// A level's recorded solution: its events (frame and the rest of the line,
// the final quit left out) and the stars its outcome line records.
struct Solution
{
    std::vector<std::pair<long, std::string>> events;
    int stars = -1;
    std::string error;
};

inline Solution readSolution(const std::string& level, const std::string& folder)
{
    Solution solution;
    std::ifstream in(std::filesystem::path(folder) / (level + ".txt"));
    if (!in)
    {
        solution.error = "no solution for " + level;
        return solution;
    }
    std::string line;
    while (std::getline(in, line))
    {
        const std::string outcome = "# outcome: won, stars ";
        if (line.rfind(outcome, 0) == 0)
        {
            solution.stars = std::stoi(line.substr(outcome.size()));
        }
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
        {
            continue;
        }
        // The sibling's solutions start with their own wait for the level.
        if (line.find(" wait level ") != std::string::npos)
        {
            continue;
        }
        if (first == "points")
        {
            std::string rest;
            std::getline(words, rest);
            if (rest != " 320 480")
            {
                solution.error = level + " is written for another screen:" + rest;
            }
            continue;
        }
        std::string rest;
        std::getline(words, rest);
        if (rest.rfind(" quit", 0) != 0)
        {
            solution.events.emplace_back(std::stol(first), rest.substr(1));
        }
    }
    if (solution.stars < 0 && solution.error.empty())
    {
        solution.error = level + "'s solution records no win";
    }
    return solution;
}

} // namespace Kestovar::Testing
