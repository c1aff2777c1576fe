// A dialogue drawn for real: its panel covers the middle of the screen.

#include "support/game/GameScreenFixtures.h"

#include "Screens/ScreenTypes.h"
#include "support/host/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

using DialogueRenderTest = GameScreenTest;

// With DUMP_PNG set, the frame is written there for a look.
void dumpIfAsked(const Testing::PixelImage& image)
{
    const char* path = std::getenv("DUMP_PNG");
    if (path == nullptr)
    {
        return;
    }
    std::vector<uint8_t> rows;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const Testing::Rgba p = image.atFromTop(x, y);
            rows.insert(rows.end(), {p.r, p.g, p.b, 255});
        }
    }
    std::ofstream(path, std::ios::binary) << Testing::encodePNG(rows, image.width(), image.height());
}

TEST_F(DialogueRenderTest, TheOpenDialogueDrawsItsPanelAndButtonsOverTheScreen)
{
    PropertyList properties;
    properties.setValueForKey("DialogueType", Property(1));
    properties.setValueForKey("Header", Property("Question"));
    properties.setValueForKey("Body", Property("Answer it"));
    push(Ondrel::ST_Dialogue, properties);
    frame();
    run(0.6f);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    dumpIfAsked(image);

    // The panel (dark brown in a golden rim) covers the middle; the first
    // button's green sits on its left.
    EXPECT_EQ(image.atFromTop(160, 250), (Testing::Rgba{70, 48, 40, 255}));
    const Testing::Rgba rim = image.atFromTop(160, 113);
    EXPECT_GT(rim.r, 200) << rim;
    const Testing::Rgba button = image.atFromTop(60, 312);
    EXPECT_GT(button.g, button.r) << button;
    EXPECT_GT(button.g, 100) << button;
    // Outside the panel the screen is only dimmed.
    const Testing::Rgba corner = image.atFromTop(5, 5);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << corner;
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const Testing::Rgba p = image.at(x, y);
            covered += (p.r + p.g + p.b) > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(covered, image.width() * image.height() / 3);
}

} // namespace
