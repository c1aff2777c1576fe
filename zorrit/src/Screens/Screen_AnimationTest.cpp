/*
 * Shows one skeleton actor at a time on a test stage and lets the tester step through a table of
 * them and pause. The shared base screen gets the table and the button ids and runs the switching,
 * while the hooks here place the actor, set up the layout and leave. The hero is placed through
 * the camera at a fixed spot, the others in the middle of the screen. Ads are hidden while the
 * screen is open.
 */
#include "Screens/Screen_AnimationTest.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"

namespace Zorrit
{

using namespace Kestovar;

namespace
{

constexpr int W_PAUSE = 7;
constexpr int W_PREVIOUS_ACTOR = 8;
constexpr int W_NEXT_ACTOR = 9;
constexpr int W_BACKGROUND = 501;
constexpr int W_FIRST_HERO_STAGE = 502;
constexpr int W_LAST_HERO_STAGE = 505;
constexpr int ACTOR_LAYER_AFTER_SWITCH = 9;

// Goes by the file path; of the table's rows only the first matches.
bool isHero(const char* skeleton)
{
    return std::string(skeleton).find("zorrit-skel") != std::string::npos;
}

} // namespace

// Each row pairs a skeleton with the animations made for it. The constructor hands the table over
// with ACTOR_COUNT, so the two must change together.
const Screen_AnimationTest::ActorFiles Screen_AnimationTest::SKELETON_ACTORS[ACTOR_COUNT] = {
    {"/Zorrit/Skeletons/zorrit-skel.skeleton", "/Zorrit/Animations/zorrit-skel.xml"},
    {"/Zorrit/Skeletons/Tansel.skeleton", "/Zorrit/Animations/Tansel.xml"},
    {"/Zorrit/Skeletons/hemmick.skeleton", "/Zorrit/Animations/hemmick.xml"},
    {"/Zorrit/Skeletons/locksmith.skeleton", "/Zorrit/Animations/locksmith.xml"},
    {"/Zorrit/Skeletons/Marbo.skeleton", "/Zorrit/Animations/Marbo.xml"},
    {"/Zorrit/Skeletons/marbo_puffkin.skeleton", "/Zorrit/Animations/marbo_puffkin.xml"},
    {"/Zorrit/Skeletons/puffkin.skeleton", "/Zorrit/Animations/puffkin.xml"},
};

Screen_AnimationTest::Screen_AnimationTest()
    : AnimationTestScreen({SID_AnimationTest, LAYOUT, SKELETON_ACTORS, ACTOR_COUNT, W_PREVIOUS_ACTOR, W_NEXT_ACTOR,
                           W_PAUSE, true, false})
{
}

void Screen_AnimationTest::loadPropertyList(const PropertyList& properties)
{
    AnimationTestScreen::loadPropertyList(properties);
    // _heroPosition and placeActor convert world sizes through mCamera, so it has to be set up
    // before an actor is placed.
    mCameraController.initCamera(&mCamera);
}

void Screen_AnimationTest::enter()
{
    AnimationTestScreen::enter();
    sendPlatformMessage(MID_HIDE_ADS);
}

void Screen_AnimationTest::exit()
{
    AnimationTestScreen::exit();
    PropertyList shown;
    // Names this screen in the message that brings the ads back after enter hid them.
    shown.setValueForKey("ScreenName", Property(static_cast<int>(SID_AnimationTest)));
    sendPlatformMessage(MID_SHOW_ADS, shown);
}

Vector2 Screen_AnimationTest::_heroPosition() const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 offset = ZC::TOBBEL_OFFSET;
    // Half across and 42.5 % down, so (160, 204) on a 320 x 480 screen, plus the hero's offset
    // turned from world to screen size. The offset's y is negated on the way.
    return Vector2(screen.x * 0.5f, screen.y * 0.425f) + mCamera.worldSizeToScreenSize(Vector2(offset.x, -offset.y));
}

// Places the first actor (switched false) at the hero's spot with a scale taken from the camera.
// After a switch the scale is 1 and the place depends on who the actor is.
void Screen_AnimationTest::placeActor(bool switched)
{
    if (!switched)
    {
        mActorScale = mCamera.worldSizeToScreenSize(Vector2(0.18f, 0.18f));
        mActor->init(_heroPosition(), "", mActorScale, true);
        return;
    }
    mActorScale = Vector2(1.0f, 1.0f);
    if (!isHero(currentFiles().skeleton))
    {
        // These widgets are the hero's stage and would stand around the other actors; ids missing
        // from the layout are skipped.
        for (int id = W_FIRST_HERO_STAGE; id <= W_LAST_HERO_STAGE; ++id)
        {
            if (Widget* stage = widget(id))
            {
                stage->mVisible = false;
            }
        }
        mActor->init(ScreenCoord::sScreenSize * 0.5f, "", mActorScale, true);
    }
    else
    {
        mActor->init(_heroPosition(), "", mActorScale, true);
    }
    // Reached only after a switch, as the first placing returns early; an actor without a skeleton
    // has no layer to set.
    if (Skeleton* skeleton = mActor->getSkeleton())
    {
        skeleton->setLayer(ACTOR_LAYER_AFTER_SWITCH);
    }
}

void Screen_AnimationTest::layoutLoaded()
{
    if (auto* background = widgetAs<Widget_Label>(W_BACKGROUND))
    {
        background->setTileAnimation(ZC::LINES_TILE_SPEED);
    }
}

void Screen_AnimationTest::leave()
{
    // With false this only sends the message that ends the sibling game; it does not open the main
    // menu.
    ScreenSettings::goMainMenu(false);
}

} // namespace Zorrit
