// The menus as drawn: the settings pages' shading multiplied over their
// backdrop, and the pause overlay's decorations over the dimmed level.

#include "MenuTestSupport.h"

#include "Screens/ScreenTypes.h"
#include "Screens/Screen_MenuOverlay.h"

#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

using MenuRenderTest = MenuTest;

int brightness(const Testing::Rgba& p)
{
    return p.r + p.g + p.b;
}

TEST_F(MenuRenderTest, TheSettingsPagesShadeTheirBackdropBehindTheControls)
{
    for (unsigned int page : {ST_Settings, ST_SettingsProfile, ST_SettingsReset})
    {
        SCOPED_TRACE(page);
        clearScreens();
        open(page);
        run(0.3f);
        drawFrame();
        const Testing::PixelImage image = readSurface();
        dumpIfAsked(image, "page" + std::to_string(page));
        // A backdrop dot's centre outside the shading, and the same spot of
        // the tile pattern inside it (the tile is 64 points).
        const Testing::Rgba outside = image.atFromTop(2, 470);
        const Testing::Rgba inside = image.atFromTop(2 + 64, 470 - 64 * 3);
        EXPECT_EQ(outside.b > outside.r, true);
        EXPECT_LT(brightness(inside), brightness(outside)) << "darker under the shading";
        EXPECT_GT(brightness(inside), 0);
    }
}

TEST_F(MenuRenderTest, ThePauseOverlayDrawsItsDecorationsOverTheDimmedLevel)
{
    push(ST_WaterTest);
    frame();
    open(ST_MenuOverlay);
    auto* overlay = topAs<Screen_MenuOverlay>();
    ASSERT_NE(overlay, nullptr);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    dumpIfAsked(image, "pause");
    // The first decoration is a bubble: light blue where it stands, over a
    // black level dimmed further.
    const Vector2 at = overlay->decoration(0)->getWorldPosition();
    const Testing::Rgba bubble = image.atFromTop(static_cast<int>(at.x) + 4, static_cast<int>(at.y) + 4);
    EXPECT_GT(bubble.b, 80);
    const Testing::Rgba dimmed = image.atFromTop(2, 2);
    EXPECT_LT(brightness(dimmed), 30);
}

} // namespace
