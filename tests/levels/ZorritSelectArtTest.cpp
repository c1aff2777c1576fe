// What a player of the sibling game sees on its pack and level choice and in
// its collectibles, read from the frames of the real program on the
// high-resolution phone, from a fresh user folder: the collectibles' row of
// boxes (three items not found and the row's locked bonus level) are four
// boxes alike, the same size and as dark; a locked pack shows its padlock and
// its locksmith stands upright beside it; a locked level shows a padlock and,
// tapped, stretches for a moment and then stands as before.

#include "levels/ButtonWalk.h"
#include "levels/WalkScript.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing::Walks;

constexpr int kCollectibles = 503, kLevelSelect = 517, kWorldSelect = 531;
// The frames saved after the tap on a locked level: the first half of its
// jiggle (half a second), through its widest.
constexpr int kJiggleFrames = 16;

struct Colour
{
    int r = 0;
    int g = 0;
    int b = 0;
    int luminance() const { return (r * 3 + g * 6 + b) / 10; }
};

Colour at(const Image& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

using Kind = std::function<bool(const Colour&)>;

// The pixels of a kind in a box given in shares of the screen.
int countIn(const Image& image, float x0, float y0, float x1, float y1, const Kind& kind)
{
    int count = 0;
    for (int y = int(y0 * float(image.height)); y < int(y1 * float(image.height)); ++y)
        for (int x = int(x0 * float(image.width)); x < int(x1 * float(image.width)); ++x)
            count += kind(at(image, x, y)) ? 1 : 0;
    return count;
}

// The mean height (in pixels) of the pixels of a kind in a box; -1 when none.
float meanHeightIn(const Image& image, float x0, float y0, float x1, float y1, const Kind& kind)
{
    long sum = 0, count = 0;
    for (int y = int(y0 * float(image.height)); y < int(y1 * float(image.height)); ++y)
        for (int x = int(x0 * float(image.width)); x < int(x1 * float(image.width)); ++x)
            if (kind(at(image, x, y)))
            {
                sum += y;
                ++count;
            }
    return count == 0 ? -1.0f : float(sum) / float(count);
}

// A padlock's gold body.
bool gold(const Colour& c)
{
    return c.r > 190 && c.g > 120 && c.g < 225 && c.b < 120 && c.r - c.b > 100;
}
// A locked level's slate face and rim: grey with a little blue.
bool slate(const Colour& c)
{
    return std::abs(c.r - c.g) <= 12 && c.b - c.g >= 6 && c.b - c.g <= 32 && c.r >= 35 && c.r <= 175;
}
// The locksmith's red cap and blue coat.
bool cap(const Colour& c)
{
    return c.r > 150 && c.g < 90 && c.b < 90;
}
bool coat(const Colour& c)
{
    return c.b > 110 && c.b - c.r > 60 && c.g < 130;
}
// The gallery's canvas: dark teal.
bool canvas(const Colour& c)
{
    return c.g - c.r > 60 && c.b - c.r > 60;
}

// The stretch of a row, within (x0, x1) shares of the width, from the first
// to the last pixel of a kind; 0 when there is none.
int extentAlong(const Image& image, float row, float x0, float x1, const Kind& kind)
{
    const int y = int(row * float(image.height));
    int first = -1, last = -1;
    for (int x = int(x0 * float(image.width)); x < int(x1 * float(image.width)); ++x)
        if (kind(at(image, x, y)))
        {
            first = first < 0 ? x : first;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

struct BoxRun
{
    int start;
    int length;
};

// The boxes a row of the gallery crosses: the stretches between the canvas.
std::vector<BoxRun> boxesAlong(const Image& image, float row)
{
    const int y = int(row * float(image.height));
    std::vector<BoxRun> runs;
    for (int x = int(0.06f * float(image.width)); x < int(0.94f * float(image.width)); ++x)
    {
        if (canvas(at(image, x, y)))
            continue;
        if (!runs.empty() && runs.back().start + runs.back().length == x)
            ++runs.back().length;
        else
            runs.push_back({x, 1});
    }
    // A pixel or two of blend between the canvas and a box is no box.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const BoxRun& r) { return r.length <= 3; }), runs.end());
    return runs;
}

TEST(ZorritSelectArt, BoxesLocksAndAJigglingLockedLevelAsAPlayerSeesThem)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    // The gallery from the world select's shell button: a fresh player has
    // found nothing.
    script.run({screen(kWorldSelect), pause(60), tap(96, 336), screen(kCollectibles), pause(60)});
    script.shot(1, "the collectibles");
    // Two packs on, the third is locked.
    script.run(
        {backKey(), screen(kWorldSelect), pause(60), swipe(260, 60, 90), pause(60), swipe(260, 60, 90), pause(60)});
    script.shot(1, "a locked pack");
    // Back to the first pack and into its levels: only the first is open.
    script.run(
        {swipe(60, 260, 90), pause(60), swipe(60, 260, 90), pause(60), tap(160, 201), screen(kLevelSelect), pause(60)});
    script.shot(1, "the level select");
    // The second level, locked, is tapped; the frames of its jiggle, and one
    // when it has ended.
    script.tap(10, 128, 115);
    for (int i = 0; i < kJiggleFrames; ++i)
        script.shot(1, "jiggling " + std::to_string(i));
    script.shot(60, "after the jiggle");
    script.line(30, "quit");

    Kestovar::Testing::GameRun game{.program = ZORRIT_PROGRAM, .device = "phone-hd", .fillEvery = 60, .frames = 6000};
    game.dataDir = data.path() + "/data";
    game.script = Kestovar::Testing::writeScript(fs::path(data.path()) / "art.txt", script.text());
    game.arguments = "--screen " + std::to_string(kWorldSelect);
    const auto [exitCode, output] = game.run();
    ASSERT_EQ(exitCode, 0) << output;
    expectRunWalkedWell(output, script.waits(), script.shots());

    std::vector<Image> frames(script.shots().size());
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(readImage(script.shots()[i].second, frames[i])) << script.shots()[i].first;
    const Image& gallery = frames[0];
    const Image& lockedPack = frames[1];
    const Image& levels = frames[2];

    {
        SCOPED_TRACE("the collectibles");
        // The first row: three items and the bonus level, each about a fifth
        // of the width, alike in size; the bonus box's face (left of its
        // middle, off the item's disc and the padlock) as dark as the items'.
        // The row is found where the four boxes run widest.
        float row = 0.0f;
        int widest = 0;
        for (int y = gallery.height / 4; y < gallery.height * 7 / 10; ++y)
        {
            const std::vector<BoxRun> boxes = boxesAlong(gallery, float(y) / float(gallery.height));
            if (boxes.size() == 4 && boxes[0].length > widest)
            {
                widest = boxes[0].length;
                row = float(y) / float(gallery.height);
            }
        }
        const std::vector<BoxRun> boxes = boxesAlong(gallery, row);
        ASSERT_EQ(boxes.size(), 4u) << "no row of four boxes";
        for (const BoxRun& box : boxes)
        {
            EXPECT_GT(box.length, gallery.width * 15 / 100);
            EXPECT_NEAR(box.length, boxes[0].length, 3);
        }
        const auto face = [&](const BoxRun& box) {
            return at(gallery, box.start + box.length * 14 / 100, int(row * float(gallery.height))).luminance();
        };
        EXPECT_NEAR(face(boxes[3]), face(boxes[0]), 12);
        EXPECT_NEAR(face(boxes[3]), face(boxes[1]), 12);
    }
    {
        SCOPED_TRACE("a locked pack");
        // Its padlock (0.42, 0.5 of the screen) shows its gold; its locksmith
        // (about 0.3, 0.52) wears his cap above his coat.
        EXPECT_GT(countIn(lockedPack, 0.36f, 0.46f, 0.48f, 0.54f, gold), 600);
        const float capAt = meanHeightIn(lockedPack, 0.2f, 0.42f, 0.4f, 0.62f, cap);
        const float coatAt = meanHeightIn(lockedPack, 0.2f, 0.42f, 0.4f, 0.62f, coat);
        ASSERT_GE(capAt, 0.0f);
        ASSERT_GE(coatAt, 0.0f);
        EXPECT_LT(capAt, coatAt) << "the locksmith stands on his head";
    }
    {
        SCOPED_TRACE("the level select");
        // The second level's button (0.4, 0.24 of the screen; 0.17 x 0.1):
        // a slate face with a padlock.
        EXPECT_GT(countIn(levels, 0.32f, 0.19f, 0.48f, 0.29f, gold), 400);
        EXPECT_GT(countIn(levels, 0.32f, 0.19f, 0.48f, 0.29f, slate), 2000);
        // Tapped, its face widens by many pixels for a moment (its row is
        // read between its neighbours, 0.29 to 0.51 of the width); then it
        // stands as wide as before.
        const int rest = extentAlong(levels, 0.24f, 0.29f, 0.51f, slate);
        EXPECT_GT(rest, levels.width * 15 / 100);
        int widest = rest;
        for (size_t i = 3; i < 3 + kJiggleFrames; ++i)
            widest = std::max(widest, extentAlong(frames[i], 0.24f, 0.29f, 0.51f, slate));
        EXPECT_GE(widest - rest, 15) << "the tapped locked level does not jiggle";
        EXPECT_NEAR(extentAlong(frames.back(), 0.24f, 0.29f, 0.51f, slate), rest, 1);
    }
}

} // namespace
