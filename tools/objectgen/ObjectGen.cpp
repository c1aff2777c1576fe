// Makes object definition files (".hs") and the textures the object base
// draws. Shapes are given as boxes, regular polygons or point lists and are
// written winding clockwise (y up), as the game expects of every shape.
//
//   objectgen --out content/Objects/crate.hs
//             [--box "W H [CX CY]"] [--circle "R N [CX CY]"] [--polygon "X Y, X Y, ..."]
//             [--sprite "FILE X Y ANGLE W H [background] [anim NAME] [hidden] [mid|front]"]
//             [--property NAME=VALUE] ... [--soft-body fan]
//   objectgen --wind-pattern content/Textures/pattern_wind_zone.png [--size 64]
//   objectgen --icon content/Textures/icon.png --colour "R G B A" [--size 64] [--icon-shape disc|fill]
//
// Every shape, sprite and property option may be repeated; they are written
// in the order given. The wind pattern is a tiling texture of soft white
// streaks along its v axis, drawn over a vacuum's cone. An icon is a soft-edged
// disc of one colour on a clear square (a fluid converter's drum shows them),
// or with --icon-shape fill the colour below a clear strip along the top
// edge (a goal item's water: the clamped strip is what shows while empty).
//
// --soft-body fan gives a floating body's texture mapping: each point of the
// first shape takes the texture coordinate of its place in the shape's box
// (v down), the centre takes (0.5, 0.5), and the strip runs round the rim
// through the centre (0 C 1 C 2 ... C 0, C the point count).

#include "Interactive/ObjectDefinition.h"
#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Kestovar::Vector2;
using Ondrel::ObjectDefinition;
using Ondrel::ObjectSpriteDefinition;

constexpr float PI = 3.14159265f;

std::vector<float> numbers(const std::string& text)
{
    std::vector<float> out;
    std::string cleaned = text;
    std::replace(cleaned.begin(), cleaned.end(), ',', ' ');
    std::istringstream in(cleaned);
    float v = 0.0f;
    while (in >> v)
    {
        out.push_back(v);
    }
    return out;
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
    {
        out.push_back(word);
    }
    return out;
}

void addShape(ObjectDefinition& definition, std::vector<Vector2> polygon)
{
    if (!Ondrel::isClockwise(polygon))
    {
        std::reverse(polygon.begin(), polygon.end());
    }
    definition.mShapes.push_back(polygon);
}

bool addSprite(ObjectDefinition& definition, const std::string& text)
{
    const std::vector<std::string> w = words(text);
    if (w.size() < 6)
    {
        return false;
    }
    ObjectSpriteDefinition sprite = ObjectSpriteDefinition::defaults();
    sprite.mFileName = w[0];
    sprite.mPosition = Vector2(std::strtof(w[1].c_str(), nullptr), std::strtof(w[2].c_str(), nullptr));
    sprite.mAngleDegrees = std::strtof(w[3].c_str(), nullptr);
    sprite.mGridSize = Vector2(std::strtof(w[4].c_str(), nullptr), std::strtof(w[5].c_str(), nullptr));
    for (size_t i = 6; i < w.size(); ++i)
    {
        if (w[i] == "mid" || w[i] == "front")
        {
            // The sibling game's draw layers.
            sprite.mDrawLayer = GameKit::drawLayerFromText(w[i]);
        }
        else if (w[i] == "background")
        {
            sprite.mIsBackground = true;
        }
        else if (w[i] == "hidden")
        {
            sprite.mHasVisible = true;
            sprite.mVisible = false;
        }
        else if (w[i] == "anim" && i + 1 < w.size())
        {
            sprite.mSizeRefAnim = w[++i];
        }
        else
        {
            return false;
        }
    }
    definition.mSprites.push_back(sprite);
    return true;
}

// Soft vertical streaks whose brightness also varies along them, so that a
// scrolling cone shows the flow; white with alpha, premultiplied.
bool writeWindPattern(const std::string& path, int size)
{
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4, 0);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float u = float(x) / float(size);
            const float v = float(y) / float(size);
            const float across = 0.5f + 0.5f * std::sin(2.0f * PI * (3.0f * u + 0.25f * std::sin(2.0f * PI * v)));
            const float along = 0.55f + 0.45f * std::sin(2.0f * PI * (2.0f * v + u));
            const float a = std::clamp(across * across * along, 0.0f, 1.0f);
            const uint8_t value = uint8_t(std::lround(a * 255.0f));
            uint8_t* p = &pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = p[3] = value;
        }
    }
    return KestovarTools::writePngRgba(path, size, size, pixels);
}

// A disc of the colour filling the square, its edge one pixel soft; straight
// alpha.
bool writeIcon(const std::string& path, int size, const std::vector<float>& colour, bool fill)
{
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4, 0);
    const float centre = 0.5f * float(size);
    const float radius = 0.45f * float(size);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
            const float cover = fill ? (y >= size / 8 ? 1.0f : 0.0f) : std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            uint8_t* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = uint8_t(colour[0]);
            p[1] = uint8_t(colour[1]);
            p[2] = uint8_t(colour[2]);
            p[3] = uint8_t(colour[3] * cover + 0.5f);
        }
    }
    return KestovarTools::writePngRgba(path, size, size, rgba);
}

int usage()
{
    std::fprintf(stderr, "usage: objectgen --out FILE.hs [--box \"W H [CX CY]\"] [--circle \"R N [CX CY]\"] "
                         "[--polygon \"X Y, X Y, ...\"] [--sprite \"FILE X Y ANGLE W H [background] [anim NAME] "
                         "[hidden] [mid|front]\"] [--property NAME=VALUE] ...\n"
                         "       objectgen --wind-pattern FILE.png [--size PX]\n"
                         "       objectgen --icon FILE.png --colour \"R G B A\" [--size PX]\n");
    return 2;
}

} // namespace

bool addSoftBody(ObjectDefinition& definition)
{
    if (definition.mShapes.empty() || definition.mShapes[0].size() < 3)
    {
        return false;
    }
    const std::vector<Vector2>& rim = definition.mShapes[0];
    Vector2 low = rim[0];
    Vector2 high = rim[0];
    for (const Vector2& p : rim)
    {
        low = Vector2(std::min(low.x, p.x), std::min(low.y, p.y));
        high = Vector2(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    const Vector2 size = high - low;
    for (const Vector2& p : rim)
    {
        definition.mUVs.push_back(Vector2((p.x - low.x) / size.x, 1.0f - (p.y - low.y) / size.y));
    }
    definition.mUVs.push_back(Vector2(0.5f, 0.5f));
    const int centre = int(rim.size());
    for (int k = 0; k < centre; ++k)
    {
        definition.mVertIndices.push_back(k);
        definition.mVertIndices.push_back(centre);
    }
    definition.mVertIndices.push_back(0);
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0)
    {
        return usage();
    }
    ObjectDefinition definition = ObjectDefinition::defaults();
    definition.mHasSprites = true;
    std::string out;
    std::string windPattern;
    std::string icon;
    bool fill = false;
    std::vector<float> colour;
    int windSize = 64;
    bool softBody = false;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        const std::vector<float> n = numbers(value);
        if (key == "--out")
        {
            out = value;
        }
        else if (key == "--wind-pattern")
        {
            windPattern = value;
        }
        else if (key == "--icon")
        {
            icon = value;
        }
        else if (key == "--icon-shape" && (value == "disc" || value == "fill"))
        {
            fill = value == "fill";
        }
        else if (key == "--colour" && n.size() == 4 &&
                 std::all_of(n.begin(), n.end(), [](float c) { return c >= 0.0f && c <= 255.0f; }))
        {
            colour = n;
        }
        else if (key == "--size" && n.size() == 1 && n[0] >= 4.0f)
        {
            windSize = int(n[0]);
        }
        else if (key == "--box" && (n.size() == 2 || n.size() == 4))
        {
            const Vector2 c = n.size() == 4 ? Vector2(n[2], n[3]) : Vector2::Zero;
            const float hw = n[0] * 0.5f;
            const float hh = n[1] * 0.5f;
            addShape(definition,
                     {c + Vector2(-hw, -hh), c + Vector2(-hw, hh), c + Vector2(hw, hh), c + Vector2(hw, -hh)});
        }
        else if (key == "--circle" && (n.size() == 2 || n.size() == 4) && n[1] >= 3.0f)
        {
            const Vector2 c = n.size() == 4 ? Vector2(n[2], n[3]) : Vector2::Zero;
            std::vector<Vector2> polygon;
            const int count = int(n[1]);
            for (int k = 0; k < count; ++k)
            {
                const float a = -2.0f * PI * float(k) / float(count);
                polygon.push_back(c + Vector2(std::cos(a), std::sin(a)) * n[0]);
            }
            addShape(definition, polygon);
        }
        else if (key == "--polygon" && n.size() >= 6 && n.size() % 2 == 0)
        {
            std::vector<Vector2> polygon;
            for (size_t k = 0; k < n.size(); k += 2)
            {
                polygon.push_back(Vector2(n[k], n[k + 1]));
            }
            addShape(definition, polygon);
        }
        else if (key == "--sprite")
        {
            if (!addSprite(definition, value))
            {
                return usage();
            }
        }
        else if (key == "--soft-body" && value == "fan")
        {
            softBody = true;
        }
        else if (key == "--property" && value.find('=') != std::string::npos && value.find('=') > 0)
        {
            const size_t equals = value.find('=');
            definition.mDefaultProperties.setValueForKey(value.substr(0, equals), value.substr(equals + 1));
        }
        else
        {
            std::fprintf(stderr, "objectgen: bad option %s \"%s\"\n", key.c_str(), value.c_str());
            return usage();
        }
    }
    if (!icon.empty())
    {
        if (colour.size() != 4)
        {
            return usage();
        }
        return writeIcon(icon, windSize, colour, fill) ? 0 : 1;
    }
    if (!windPattern.empty())
    {
        return writeWindPattern(windPattern, windSize) ? 0 : 1;
    }
    if (out.empty())
    {
        return usage();
    }
    if (softBody && !addSoftBody(definition))
    {
        std::fprintf(stderr, "objectgen: --soft-body needs a shape first\n");
        return 1;
    }
    const std::string text = definition.write();
    FILE* f = std::fopen(out.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
    {
        std::perror(out.c_str());
        return 1;
    }
    return 0;
}
