// What the world tells the play screen from inside its step: an explosion
// shakes the camera, a found collectible or food item flies to the HUD.

#include "Screens/Screen_WaterTest.h"

#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "World/World.h"

#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/StringHelper.h"

namespace Ondrel
{

using namespace Kestovar;

// Drops the explosion while the camera controller is running a movement, so a pan or a timed focus
// is never broken off by a shake. `params` is read as World::BombNotificationParameters without a
// check of its type, so the callback must only be registered for that notification.
void Screen_WaterTest::_bombCallback(void* params)
{
    if (params == nullptr || mCameraController->isAnimating())
    {
        return;
    }
    const auto& explosion = *static_cast<const World::BombNotificationParameters*>(params);
    // The camera's own animations are ended and the queue is emptied first, so the new shake
    // starts from a settled camera instead of on top of an earlier one.
    mCamera->endAnimations(true);
    mCameraController->clearQueue();
    // The shake keeps its look at any game speed: fewer, longer waves when
    // the game runs slow.
    const float speed = mGameSpeed > 0.0f ? mGameSpeed : 1.0f;
    // The first argument does not depend on the speed, the other two do. At game speed 0.5 an
    // object's explosion passes 3 / 0.5 = 6 and 0.4 * 0.5 = 0.2, any other one 3 and 0.1. A speed
    // of zero or less counts as 1, which also avoids the division by zero.
    if (explosion.mFromObject)
    {
        mCamera->shake(0.35f, 3.0f / speed, 0.4f * speed);
    }
    else
    {
        mCamera->shake(0.175f, 1.5f / speed, 0.2f * speed);
    }
}

// Records the find, lays the HUD icon exactly over the item in the world, starts the two timers
// and reports the find. The icon's flight is only prepared here: its start is kept in
// mCollectibleScreenPos and mCollectibleScreenSize, its end was stored by _finalLoadStep.
void Screen_WaterTest::_collectibleCallback(void* params)
{
    if (params == nullptr)
    {
        return;
    }
    const auto& found = *static_cast<const World::CollectibleNotificationParameters*>(params);
    mCollectibleID = found.mID;
    mFoundCollectibleID = found.mID;
    mCollectibleFirstFind = !found.mGhost;
    mCollectibleIsFood = found.mFood;
    // The flag is only ever raised here: a ghost found after a real item leaves it standing.
    if (!found.mGhost)
    {
        mNewCollectibleFound = true;
    }

    if (auto* icon = widgetAs<Widget_Label>(HUD_FOUND_COLLECTIBLE))
    {
        std::string basename;
        const std::string table = found.mFood ? PlayerDatabase::FOOD_INFO : PlayerDatabase::COLLECTIBLE_INFO;
        // A table name cannot be bound to a placeholder, so it is joined in from one of two
        // constants, while the ID is bound. If no row is found, the icon keeps the texture it had.
        if (PlayerDatabase::firstText("SELECT Basename FROM " + table + " WHERE ID = ?", {found.mID}, basename))
        {
            icon->setBGTexture(TextureManager::getManager()->getTexture(
                "/Textures/" + basename + ".png", SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
        }
        const Vector2 position = worldToScreen(found.mPosition);
        // World y grows upwards and HUD y downwards, hence the negated height.
        const Vector2 size = mCamera->worldSizeToScreenSize(Vector2(found.mSize.x, -found.mSize.y));
        icon->setLocalPosition(position);
        icon->setBaseSize(size);
        // HUD colours are premultiplied, so 127 in all four channels is white at half opacity, not
        // grey.
        icon->mBGColor = found.mGhost ? Color(127, 127, 127, 127) : Color::White;
        icon->mVisible = true;
        mCollectibleScreenPos = position;
        mCollectibleScreenSize = size;
    }
    mCollectibleShowTimer = 1.0f;
    mCollectibleFlyTimer = 0.5f;

    int sighted = 0;
    // Without this row no event is sent, but the HUD part above has already been done.
    if (!PlayerDatabase::firstInt("SELECT EventValue FROM PlayerData WHERE EventName = ?",
                                  {std::string("FirstCollectibleSighted")}, sighted))
    {
        return;
    }
    PropertyList event;
    event.setValueForKey("Event", Property("MiscEvent"));
    if (sighted != 0)
    {
        event.setValueForKey("CollectibleCollected", Property(found.mID));
        event.setValueForKey("NewCollectible", Property(found.mGhost ? 0 : 1));
        event.setValueForKey("VexleyCollectible", Property(found.mFood ? 1 : 0));
    }
    else
    {
        // The player's first item of either kind: the flag is set by it, so
        // every later find is reported.
        PlayerDatabase::execute("UPDATE PlayerData SET EventValue=1 WHERE EventName = ?",
                                {std::string("FirstCollectibleSighted")});
        event.setValueForKey("FirstCollectibleCollected", Property(found.mID));
    }
    sendMessage(MID_AnalyticsEvent, event);
}

} // namespace Ondrel
