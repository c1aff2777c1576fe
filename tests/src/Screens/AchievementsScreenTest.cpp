// The achievements gallery on the galleries' test database: the grid and the
// titles' scale by screen width, language and sibling mode, the earned
// boundary, the dialogue's keys, the platform view's question, and the way
// back alone and stacked.

#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Achievements.h"
#include "Screens/Screen_Dialogue.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

// The title scale by the screen's documented numbers: 21 points over the font's line
// height, times 0.7 (0.825 in Russian), or 0.35 in sibling mode; times
// 1 + min(1, (W - 320) / 448) on wider screens.
float expectedTitleScale(bool sibling, Language language, float width)
{
    const float lineHeight = FontManager::getInstancePtr()->getFont("normal")->getLineHeight();
    // Sibling mode has a fixed base, independent of the language and of the font's line height.
    const float base = sibling ? 0.35f : 21.0f * (language == RUSSIAN ? 0.825f : 0.7f) / lineHeight;
    // A width of 320 keeps the base; 768 gives 1 + min(1, 448 / 448) = 2 and doubles it, which is
    // also the upper limit.
    return base * (width > 320.0f ? 1.0f + std::min(1.0f, (width - 320.0f) / 448.0f) : 1.0f);
}

struct GridCase
{
    int width;
    int height;
    Language language;
    bool sibling;
};

// The screen size is a constructor argument of GalleryTest, so it must come from the parameter
// while the fixture is built; googletest makes GetParam() available by then.
class AchievementsGridTest : public Testing::GalleryTest, public ::testing::WithParamInterface<GridCase>
{
protected:
    AchievementsGridTest() : GalleryTest(GetParam().width, GetParam().height) {}
};

TEST_P(AchievementsGridTest, PicturesStandThreeToARowWithTitlesScaledForTheScreen)
{
    const GridCase& c = GetParam();
    // Set before the screen opens, so that whatever it chooses by language while it is built
    // already follows the case.
    TextManager::mCurrentLanguage = c.language;
    PropertyList properties;
    // Without sibling mode the key is left out altogether, which also tests the default; the
    // dialogue cases below pass an explicit 0.
    if (c.sibling)
    {
        properties.setValueForKey("InZorritMode", Property(1));
    }
    open(ST_Achievements, properties);
    auto* screen = topAs<Screen_Achievements>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->isInZorritMode(), c.sibling);
    // Relative to picture 0, which scrolls with the rest (up and down only).
    const Vector2 origin = widget(1)->getWorldPosition();
    // Achievement n has its picture at widget id 1 + n, its string at 101 + n and its title at 301
    // + n.
    const Vector2 title = widget(301)->getWorldPosition();
    const Vector2 string = widget(101)->getWorldPosition();
    // Picture 2 stands as far from the right edge as picture 0 from the left, with two equal steps
    // between them. With a width of 320 and origin.x at 60 the step would be (320 - 120) / 2 =
    // 100, which puts the pictures at 60, 160 and 260.
    const float column = (static_cast<float>(c.width) - 2.0f * origin.x) / 2.0f;
    // A row is twice as high as the distance from a picture's string to its title, so the expected
    // step comes from the layout itself and not from a fixed number.
    const float row = 2.0f * (title.y - string.y);
    // Achievement 4: row 1, column 1.
    const Vector2 fourth = widget(5)->getWorldPosition();
    EXPECT_NEAR(fourth.x - origin.x, column, 0.01f);
    EXPECT_NEAR(fourth.y - origin.y, row, 0.01f);
    // Achievement 5: row 1, column 2.
    EXPECT_NEAR(widget(6)->getWorldPosition().x - origin.x, 2.0f * column, 0.01f);

    const float expected = expectedTitleScale(c.sibling, c.language, static_cast<float>(c.width));
    // The titles of achievements 0, 1 and 4, so that the second row is covered too.
    for (int id : {301, 302, 305})
    {
        SCOPED_TRACE(id);
        Testing::expectFittedFrom(dynamic_cast<const Widget_Label*>(widget(id)), expected);
    }
}

// 320 and 768 are the two ends of the width factor, 1 and 2. Japanese shows that the larger scale
// is Russian's and not that of every other language, and Russian with sibling mode shows that the
// mode wins over the language.
INSTANTIATE_TEST_SUITE_P(Screens, AchievementsGridTest,
                         ::testing::Values(GridCase{320, 480, ENGLISH_NTSC, false}, GridCase{320, 480, RUSSIAN, false},
                                           GridCase{320, 480, JAPANESE, false}, GridCase{320, 480, RUSSIAN, true},
                                           GridCase{768, 1024, ENGLISH_NTSC, false},
                                           GridCase{768, 1024, RUSSIAN, false},
                                           GridCase{768, 1024, ENGLISH_NTSC, true}));

using AchievementsScreenTest = Testing::GalleryTest;

TEST_F(AchievementsScreenTest, OnlyAHundredPercentIsEarned)
{
    EXPECT_TRUE(Screen_Achievements::isEarned(100.0f));
    EXPECT_FALSE(Screen_Achievements::isEarned(99.9f));
    open(ST_Achievements);
    auto* screen = topAs<Screen_Achievements>();
    ASSERT_NE(screen, nullptr);
    // The fixture: the first achievement at 100 %, the second at 99.9 %.
    ASSERT_GE(screen->getEarned().size(), 3u);
    // The list is indexed by achievement from 0, while the picture widgets count from 1, so entry
    // 0 belongs to widget 1.
    EXPECT_TRUE(screen->getEarned()[0]);
    EXPECT_FALSE(screen->getEarned()[1]);
    EXPECT_FALSE(screen->getEarned()[2]);
    const auto* earned = dynamic_cast<const Widget_PushButton*>(widget(1));
    const auto* unearned = dynamic_cast<const Widget_PushButton*>(widget(2));
    ASSERT_NE(earned, nullptr);
    ASSERT_NE(unearned, nullptr);
    // Compares the texture objects: an earned achievement shows its own picture, an unearned one
    // the placeholder.
    EXPECT_NE(earned->mNormalTexture.get(), unearned->mNormalTexture.get());
}

TEST_F(AchievementsScreenTest, ThePlatformViewIsAskedAboutOnceAndItsButtonHidden)
{
    open(ST_Achievements);
    auto* screen = topAs<Screen_Achievements>();
    ASSERT_NE(screen, nullptr);
    // Opening the screen sends both messages, and each must go out exactly once.
    EXPECT_EQ(mLog.count(Screen_Achievements::MESSAGE_ACHIEVEMENTS_VIEW_QUERY), 1);
    EXPECT_EQ(mLog.count(MID_ShowAd), 1);
    EXPECT_FALSE(widget(900)->mVisible);
    Testing::broadcast(Screen_Achievements::MESSAGE_ACHIEVEMENTS_VIEW);
    // messageRx returns true for a message that the screen takes. Message 121 has the same
    // category and is refused, so the category alone does not decide. The button stays hidden even
    // after the view message has arrived.
    EXPECT_TRUE(screen->messageRx(Message(PLATFORM_MESSAGE_CATEGORY, Screen_Achievements::MESSAGE_ACHIEVEMENTS_VIEW)));
    EXPECT_FALSE(screen->messageRx(Message(PLATFORM_MESSAGE_CATEGORY, 121)));
    EXPECT_FALSE(widget(900)->mVisible);
}

// One tap: the mode, given scale and language that go in, and the dialogue keys that must come
// out. The name becomes part of the test's name, so it may hold just letters, digits and
// underscores.
struct DialogueCase
{
    const char* name;
    bool sibling;
    bool giveTextScale;
    Language language;
    int picture; // widget id
    bool hasTextScale;
    // Compared when hasTextScale is set; otherwise the 0 is a filler.
    float textScale;
    // True in the cases that tap picture 1, the earned one; an unearned achievement gives the
    // dialogue no image.
    bool hasImage;
};

class AchievementsDialogueTest : public Testing::GalleryTest, public ::testing::WithParamInterface<DialogueCase>
{
};

TEST_P(AchievementsDialogueTest, ATapOpensTheDialogueWithTheKeysItsCaseCalls)
{
    const DialogueCase& c = GetParam();
    TextManager::mCurrentLanguage = c.language;
    PropertyList properties;
    properties.setValueForKey("InZorritMode", Property(c.sibling ? 1 : 0));
    if (c.giveTextScale)
    {
        properties.setValueForKey("TextScale", Property(1.5f));
    }
    open(ST_Achievements, properties);
    auto* screen = topAs<Screen_Achievements>();
    ASSERT_NE(screen, nullptr);
    // dialogueProperties takes the achievement's index, one less than the widget id.
    const PropertyList given = screen->dialogueProperties(c.picture - 1);
    EXPECT_EQ(given["DialogueType"].asInt(), 0);
    EXPECT_EQ(given["Header"].asString(), TextManager::getString(screen->getAchievementIds()[c.picture - 1]));
    EXPECT_EQ(given.keyExists("TextScale"), c.hasTextScale);
    if (c.hasTextScale)
    {
        EXPECT_FLOAT_EQ(given["TextScale"].asFloat(), c.textScale);
    }
    EXPECT_EQ(given.keyExists("Image"), c.hasImage);
    EXPECT_EQ(given["InZorritMode"].asInt(), c.sibling ? 1 : 0);

    // The tap pushes it; a second tap while it is open does nothing.
    screen->handleEvent(c.picture, Widget::WidgetActionRet(), widget(c.picture));
    EXPECT_TRUE(screen->isDialogueOpen());
    // Sent before the next frame, when the first dialogue is asked for but not yet on the stack,
    // so isDialogueOpen() must already be true to stop a second push.
    screen->handleEvent(c.picture, Widget::WidgetActionRet(), widget(c.picture));
    frame(0.0f);
    EXPECT_NE(topAs<Screen_Dialogue>(), nullptr);
    // The gallery and one dialogue; a second push would make three.
    EXPECT_EQ(stackSize(), 2);
}

// The given scale is 1.5. Sibling mode turns it into 2.0, or 1.3 in Russian, and Korean turns it
// into 1.3 without sibling mode. The Korean case without a given scale gets no key at all, so the
// language changes a scale but does not add one.
INSTANTIATE_TEST_SUITE_P(
    Screens, AchievementsDialogueTest,
    ::testing::Values(DialogueCase{"earned", false, true, ENGLISH_NTSC, 1, true, 1.5f, true},
                      DialogueCase{"unearned", false, true, ENGLISH_NTSC, 2, true, 1.5f, false},
                      DialogueCase{"no_text_scale_given", false, false, KOREAN, 1, false, 0.0f, true},
                      DialogueCase{"sibling_english", true, true, ENGLISH_NTSC, 2, true, 2.0f, false},
                      DialogueCase{"sibling_dutch", true, true, DUTCH, 2, true, 2.0f, false},
                      DialogueCase{"sibling_russian", true, true, RUSSIAN, 2, true, 1.3f, false},
                      DialogueCase{"korean", false, true, KOREAN, 2, true, 1.3f, false},
                      DialogueCase{"japanese", false, true, JAPANESE, 2, true, 1.5f, false}),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return std::string(info.param.name); });

TEST_F(AchievementsScreenTest, BackAloneOpensTheSeasonalPackInTheFirstStoryline)
{
    // Starts in another storyline, so that the change to ST_TOBBEL is visible.
    GameSettings::currentStoryline = OndrelConstants::ST_VEXLEY;
    open(ST_Achievements);
    auto* screen = topAs<Screen_Achievements>();
    ASSERT_NE(screen, nullptr);
    screen->backKeyPressed();
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_TOBBEL);
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_ZQJ_AMORINE");
}

TEST_F(AchievementsScreenTest, BackOverAnotherScreenPopsOnceBehindTheFade)
{
    open(ST_Achievements);
    // A second gallery over the first gives the back key a screen to return to, unlike in the test
    // above.
    open(ST_Achievements);
    ASSERT_EQ(stackSize(), 2);
    auto* screen = topAs<Screen_Achievements>();
    screen->backKeyPressed();
    // The second press comes while the fade runs and must be ignored; two pops would not leave the
    // first gallery on the stack.
    screen->backKeyPressed();
    EXPECT_TRUE(ScreenManager::isTransitioning());
    run(1.0f);
    EXPECT_EQ(stackSize(), 1);
    // The level pack is chosen when the gallery stands alone; popping back to a screen below
    // leaves it alone.
    EXPECT_TRUE(GameSettings::currentLevelPackName.empty());
}

TEST_F(AchievementsScreenTest, TheRenderShowsAnEarnedPictureAndThePlaceholder)
{
    open(ST_Achievements);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    // The placeholder is a slate picture; the earned one is the
    // achievement's own picture.
    const Vector2 earned = widget(1)->getWorldPosition();
    const Vector2 unearned = widget(2)->getWorldPosition();
    // Both samples use the same offset from their widget's position, so they compare the same spot
    // of the two pictures.
    const Testing::Rgba placeholder =
        image.atFromTop(static_cast<int>(unearned.x) - 15, static_cast<int>(unearned.y) + 15);
    const Testing::Rgba own = image.atFromTop(static_cast<int>(earned.x) - 15, static_cast<int>(earned.y) + 15);
    EXPECT_NEAR(placeholder.r, 70, 12);
    EXPECT_NEAR(placeholder.g, 70, 12);
    EXPECT_NEAR(placeholder.b, 90, 12);
    // The condition is a bool compared with 0. It holds when the earned picture is more than 30
    // brighter or more than 30 darker than the placeholder, since its own colours may lie on
    // either side.
    EXPECT_GT(Testing::brightness(own) > Testing::brightness(placeholder) + 30 ||
                  Testing::brightness(own) + 30 < Testing::brightness(placeholder),
              0)
        << "the earned picture differs from the placeholder";
}

} // namespace
