/*
 * Gives the shared animation test screen its table of actors and its widget ids, and decides where
 * each actor stands. placeActor recognises the lead character by its skeleton path, updates the
 * room when the actor has changed, and then initialises the actor with its position and scale.
 */
#include "Screens/Screen_AnimationTest.h"

#include "Drawing/Textures.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_PREVIOUS_ACTOR = 7;
constexpr int W_NEXT_ACTOR = 8;
constexpr int W_ROOM = 502;
constexpr int W_ROOM_OVERLAY = 999;
constexpr int ACTOR_LAYER = 100;

// Shows the room's widget for the lead character (with its picture) and
// hides it for the others.
void showRoomPart(Widget_Label* part, bool leadInRoom, const char* picture)
{
    if (part == nullptr)
    {
        return;
    }
    if (leadInRoom)
    {
        part->setBGTexture(texture(picture));
    }
    part->mVisible = leadInRoom;
}

} // namespace

const Screen_AnimationTest::ActorFiles Screen_AnimationTest::SKELETON_ACTORS[ACTOR_COUNT] = {
    {"/Skeletons/Armature_51.skeleton", "/Animations/Tobbel.xml"},
    {"/Skeletons/tobbel_MM.skeleton", "/Animations/tobbel_MM.xml"},
    {"/Zorrit/Skeletons/zorrit-skel.skeleton", "/Zorrit/Animations/zorrit-skel.xml"},
};

Screen_AnimationTest::Screen_AnimationTest()
    : AnimationTestScreen({ST_AnimationTest, "/Data/SN_AnimationTest.xml", SKELETON_ACTORS, ACTOR_COUNT,
                           W_PREVIOUS_ACTOR, W_NEXT_ACTOR, -1, false, true})
{
}

void Screen_AnimationTest::placeActor(bool switched)
{
    // The test searches for part of the file name, so renaming that skeleton in the table means
    // changing this text too; otherwise the room stays hidden and the actor gets the larger scale
    // and no offset.
    const bool leadInRoom = std::string(currentFiles().skeleton).find("Armature_51") != std::string::npos;
    if (switched)
    {
        showRoomPart(widgetAs<Widget_Label>(W_ROOM), leadInRoom, "/Textures/room.png");
        showRoomPart(widgetAs<Widget_Label>(W_ROOM_OVERLAY), leadInRoom, "/Textures/room_overlay.png");
    }
    const Vector2 centre = ScreenCoord::sScreenSize * 0.5f;
    Vector2 position = centre;
    Vector2 scale;
    if (leadInRoom)
    {
        const Vector2 offset = OndrelConstants::TOBBEL_OFFSET;
        // The offset's y changes sign before the conversion: (1, 2) goes in as (1, -2).
        position = centre + mCamera.worldSizeToScreenSize(Vector2(offset.x, -offset.y));
        scale = mCamera.worldSizeToScreenSize(Vector2(0.09f, 0.09f));
    }
    else
    {
        scale = mCamera.worldSizeToScreenSize(Vector2(0.25f, 0.25f));
    }
    mActor->init(position, "", scale, true);
    // The layer goes to the skeleton after init, and is left out when the actor has none.
    if (Skeleton* skeleton = mActor->getSkeleton())
    {
        skeleton->setLayer(ACTOR_LAYER);
    }
}

} // namespace Ondrel
