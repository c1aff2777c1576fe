// The pack select's tiles are round and whole, as a player sees them: the
// real program, headless from a fresh user folder, opens the pack select
// and scrolls its row from the first tile to the last, saving the frame with
// each tile in the middle. Around an open pack's porthole and around a
// locked pack's (whose face is a square of tinted water), just outside the
// ring, the frame shows the backdrop, not the tile's picture; the second
// character's story tile, drawn larger and without a ring, shows the
// backdrop just outside its round picture above its ribbon (its picture was
// once cut flat at the foot, with its ground running out of the circle).

#include "levels/ButtonWalk.h"
#include "support/host/GameRun.h"
#include "support/host/PngReader.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing::Walks;

constexpr int kPackSelect = 5;
constexpr float kPi = 3.14159265f;

// Where a tile's round picture stands, in fractions of the screen's width
// (the layouts size the tiles by the width): its centre's height is 0.42 of
// the screen's height plus `rise` widths, and its outline's radius.
struct Round
{
    float rise;
    float radius;
    // Angles from the top, clockwise, in degrees, between which the outline
    // is round (a ribbon or the title below may stand beyond the rest).
    float from;
    float to;
    // Where across the screen, from the middle, the backdrop shows on the
    // tile's rows (widths; between tiles, or past the row's last tile).
    std::vector<float> backdrop;
};

// A porthole: the ring's outer edge, 0.29 of the width from the centre, the
// next tiles' 0.665 widths away; the story tile, the row's last: 1.2 times
// the ring, moved up by a quarter of the difference, its picture's rim
// 122/128 of its half and 4/128 above its middle.
const Round kPorthole{0.0f, 0.29f, -150.0f, 150.0f, {-0.3325f, 0.3325f}};
constexpr float kStoryHalf = 0.58f * 1.2061539f / 2.0f;
const Round kStory{(0.58f - 2.0f * kStoryHalf) * 0.25f - kStoryHalf * 4.0f / 128.0f,
                   kStoryHalf * 122.0f / 128.0f,
                   -120.0f,
                   120.0f,
                   {0.45f}};

struct Pixel
{
    int r = 0;
    int g = 0;
    int b = 0;
};

Pixel at(const Image& image, int x, int y)
{
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + x) * 4];
    return {p[0], p[1], p[2]};
}

int distance(const Pixel& a, const Pixel& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The backdrop runs in bands across the screen, with thin bubble rings
// drifting over it: how far the pixels about a point are from their rows'
// colour where no tile stands (the nearest of a few points a bubble's width
// apart, here and there).
int offBackdrop(const Image& image, const Round& round, int x, int y)
{
    const int step = std::max(1, static_cast<int>(0.012f * static_cast<float>(image.width)));
    int off = 255;
    for (int dy = -step; dy <= step; dy += step)
    {
        for (int dx = -step; dx <= step; dx += step)
        {
            const Pixel here = at(image, x + dx, y + dy);
            for (const float across : round.backdrop)
            {
                const int backdropX = static_cast<int>((0.5f + across) * static_cast<float>(image.width));
                for (int shift = -step; shift <= step; shift += step)
                    off = std::min(off, distance(here, at(image, backdropX + shift, y + dy)));
            }
        }
    }
    return off;
}

// What is wrong with the frame's middle tile; empty when it is round and
// drawn.
std::string checkRound(const Image& image, const Round& round)
{
    const float w = static_cast<float>(image.width);
    const float cx = 0.5f * w;
    const float cy = 0.42f * static_cast<float>(image.height) + round.rise * w;
    if (offBackdrop(image, round, static_cast<int>(cx), static_cast<int>(cy)) < 40)
        return "no tile is drawn in the middle";
    std::string problems;
    // Just outside the outline the backdrop shows; the picture of a square
    // tile (or ground running out of a round one) would show there.
    const float r = 1.06f * round.radius * w;
    for (float a = round.from; a <= round.to; a += 15.0f)
    {
        const int x = static_cast<int>(cx + r * std::sin(a * kPi / 180.0f));
        const int y = static_cast<int>(cy - r * std::cos(a * kPi / 180.0f));
        if (const int off = offBackdrop(image, round, x, y); off > 30)
            problems += " " + std::to_string(static_cast<int>(a)) + " degrees (" + std::to_string(x) + ", " +
                        std::to_string(y) + ") is " + std::to_string(off) + " off the backdrop;";
    }
    return problems.empty() ? "" : "the picture runs out of its round tile at" + problems;
}

class PackTileArt : public testing::TestWithParam<const char*>
{
};

TEST_P(PackTileArt, TilesStayInsideTheirRoundOutlines)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    script.ageGate();
    script.run({screen(kPackSelect), pause(400)});
    // Back to the row's first tile, wherever the select arrived.
    for (int i = 0; i < 5; ++i)
        script.run({drag(40, 200, 280, 200), pause(60)});
    // The first pack (open), the second and third (locked), and, past the
    // dated pack, the second character's story tile at the row's end.
    script.shot(60, "first pack");
    for (int i = 0; i < 2; ++i)
    {
        script.run({drag(280, 200, 40, 200), pause(60)});
        script.shot(60, i == 0 ? "second pack" : "third pack");
    }
    script.run({drag(280, 200, 40, 200), pause(60), drag(280, 200, 40, 200), pause(60)});
    script.shot(60, "story tile");
    script.line(30, "quit");

    Kestovar::Testing::GameRun game{.program = ONDREL_PROGRAM, .device = GetParam(), .fillEvery = 60, .frames = 20000};
    game.dataDir = data.path() + "/data";
    game.script = Kestovar::Testing::writeScript(fs::path(data.path()) / "tiles.txt", script.text());
    game.arguments = "--screen 5";
    const auto [exitCode, output] = game.run();
    ASSERT_EQ(exitCode, 0) << output;
    std::string stuck;
    waitsHeld(output, stuck);
    EXPECT_EQ(stuck, "");

    const std::vector<Round> rounds{kPorthole, kPorthole, kPorthole, kStory};
    ASSERT_EQ(script.shots().size(), rounds.size());
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        const auto& [what, file] = script.shots()[i];
        Image image;
        ASSERT_TRUE(readImage(file, image)) << file;
        EXPECT_EQ(checkRound(image, rounds[i]), "") << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, PackTileArt, testing::Values("phone-hd", "tablet-hd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
