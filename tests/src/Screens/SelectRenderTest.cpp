// The selection screens as drawn: read back from the headless context.

#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_LevelSelect.h"
#include "Screens/Screen_WorldSelect.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Opens a selection screen over a small set of rows, draws a frame and judges the colours of
// single pixels at the widgets' places. The rows give pack A one open and one locked level and
// leave pack B locked. Each test loads them first, sets the current pack or storyline where the
// screen needs it, then opens the screen and lets it run a little before drawing. The colour
// checks are ranges, so small changes in shading pass.
const char* const kRenderRows =
    "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, StarsRequired, PackType, PackIcon, Storyline, "
    "TileTexture) VALUES (1, 'LP_A', 1, 1, 0, 0, 'pack_icon_one', 0, 'pack_tile_one'),"
    " (2, 'LP_B', 0, 0, 30, 0, 'pack_icon_two', 0, 'pack_tile_two');"
    "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
    " (100, 'A1', '/Levels/a_01', 'LP_A', 3, 1), (101, 'A2', '/Levels/a_02', 'LP_A', 0, 0),"
    " (200, 'B1', '/Levels/b_01', 'LP_B', 0, 1);";

using SelectRenderTest = SelectTest;

// Reads the pixel at the widget's world position, moved by the offset and cut to whole pixels,
// with y counted from the top of the image.
Testing::Rgba at(const Testing::PixelImage& image, const Widget* w, Vector2 offset = Vector2())
{
    const Vector2 p = w->getWorldPosition() + offset;
    return image.atFromTop(static_cast<int>(p.x), static_cast<int>(p.y));
}

TEST_F(SelectRenderTest, TheLevelSelectShowsOpenLevelsInBlueAndLockedOnesGrey)
{
    useRows(kRenderRows);
    GameSettings::currentLevelPackName = "LP_A";
    GameSettings::currentLevelPackIndex = 0;
    open(ST_LevelSelect);
    ASSERT_NE(topAs<Screen_LevelSelect>(), nullptr);
    run(0.1f);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    dumpIfAsked(image, "level_select");
    // An open level's face, a locked one's padlock, and the backdrop.
    // Beside the number, above the stars.
    const Testing::Rgba open = at(image, widgetOf(10), Vector2(-0.3f * widgetOf(10)->getSize().x, 0.0f));
    EXPECT_GT(open.b, 180);
    EXPECT_LT(open.r, 120);
    const Testing::Rgba locked = at(image, widgetOf(11));
    // Grey means red and blue lie close together. The open face cannot pass: with blue above 180
    // and red below 120 they are more than 60 apart.
    EXPECT_LT(std::abs(locked.r - locked.b), 40);
    EXPECT_LT(locked.b, 130);
    // Pack A has two rows, for widgets 10 and 11, so 12 has no level. B1 belongs to the other pack
    // and must not fill it.
    const Testing::Rgba hidden = at(image, widgetOf(12));
    EXPECT_NE(hidden, open) << "a button past the pack's rows is not drawn";
}

TEST_F(SelectRenderTest, ThePackSelectShowsTheCurrentPacksIconAndALockOnALockedPack)
{
    useRows(kRenderRows);
    open(ST_WorldSelect);
    auto* screen = topAs<Screen_WorldSelect>();
    ASSERT_NE(screen, nullptr);
    run(0.1f);
    drawFrame();
    Testing::PixelImage image = readSurface();
    dumpIfAsked(image, "pack_select_open");
    // Pack A's icon: a blue drop in the middle of the tile.
    const Widget* a = widgetOf(Screen_WorldSelect::tileWidgetId(0, Screen_WorldSelect::ROLE_BUTTON));
    ASSERT_NE(a, nullptr);
    const Testing::Rgba drop = at(image, a);
    EXPECT_GT(drop.b, 180);
    EXPECT_LT(drop.r, 120);

    // Scrolled to pack B: the lock's gold body over the tile.
    auto* scroller = dynamic_cast<Widget_ScrollableSet*>(widgetOf(1005));
    ASSERT_NE(scroller, nullptr);
    scroller->setIndex(1);
    // Gives the scroll time to bring the second tile into place before the next picture is taken.
    run(0.5f);
    drawFrame();
    image = readSurface();
    dumpIfAsked(image, "pack_select_locked");
    const Widget* body = widgetOf(Screen_WorldSelect::tileWidgetId(1, Screen_WorldSelect::ROLE_LOCK_BODY));
    ASSERT_NE(body, nullptr);
    const Testing::Rgba gold = at(image, body, Vector2(0.2f * body->getSize().x, 0.0f));
    // Much red and little blue: the blue drop of pack A's icon, with blue above 180, would fail
    // both this and the next check if the scroll had not happened.
    EXPECT_GT(gold.r, 170);
    EXPECT_LT(gold.b, 130);
}

// The first two storylines have a character over the level list, idling; the
// others none. The first storyline's is drawn: the pixels that change when he
// is moved away hold his blue head above his orange dungarees.
TEST_F(SelectRenderTest, TheLevelSelectShowsTheStorylinesCharacter)
{
    const std::pair<OndrelConstants::StorylineType, bool> cases[] = {{OndrelConstants::ST_TOBBEL, true},
                                                                     {OndrelConstants::ST_VEXLEY, true},
                                                                     {OndrelConstants::ST_LOSTLEVELS, false},
                                                                     {OndrelConstants::ST_MYSTERY, false}};
    useRows(kRenderRows);
    for (const auto& [storyline, shown] : cases)
    {
        SCOPED_TRACE(static_cast<int>(storyline));
        // The old screen goes before the storyline changes, and the new one is opened after it, so
        // each case gets a screen made for its own storyline.
        clearScreens();
        GameSettings::currentStoryline = storyline;
        GameSettings::currentLevelPackName = "LP_A";
        GameSettings::currentLevelPackIndex = 0;
        open(ST_LevelSelect);
        auto* screen = topAs<Screen_LevelSelect>();
        ASSERT_NE(screen, nullptr);
        run(0.5f);
        SkeletonActor* character = screen->getCharacter();
        ASSERT_EQ(character != nullptr, shown);
        // For the last two storylines a null character is the expected result, and there is
        // nothing more to check.
        if (character == nullptr)
        {
            continue;
        }
        EXPECT_TRUE(character->isLoaded());
        EXPECT_TRUE(character->isCurrentAnimationMemberOfGroup("Idle")) << character->getCurrentAnimationName();
        // The second storyline's character must load and idle, but the colours looked for below
        // belong to the first one's.
        if (storyline != OndrelConstants::ST_TOBBEL)
        {
            continue;
        }
        // Counts the skin and cloth pixels and gives a height for each, measured downwards, so the
        // smaller value is the higher one.
        const CharacterPixels p = characterPixels(character, "level_select_character");
        EXPECT_GE(p.skin, 300);
        EXPECT_GE(p.cloth, 75);
        EXPECT_LT(p.skinY, p.clothY) << "the head above the dungarees";
    }
    // The setting is static and outlives the test, so the loop must not leave its last storyline
    // behind for others.
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
}

} // namespace
