// The portal: its doors made where the guide sprite stands, opened one by
// one as they are satisfied, faded behind the first closed one, and the
// completion the rules object reads.

#include "Interactive/Portal.h"

#include "Interactive/Door.h"

#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"

#include <algorithm>

namespace Zorrit
{

using Kestovar::Vector2;

Portal::Portal(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_PORTAL;
}

// The doors are raw pointers made with new in _initFinished, so the portal frees them unless
// mDoorsGiven says the world now owns them. Freeing them after that hand-over would delete each
// door twice.
Portal::~Portal()
{
    if (!mDoorsGiven)
    {
        for (Door* door : mDoors)
        {
            delete door;
        }
    }
}

void Portal::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    // Each door is an object of the level: a count beyond any level's is
    // refused (and logged) rather than built.
    int doors = 0;
    // A missing, zero or negative count leaves mNumberDoors as it was, 1 by default.
    if (in.read("NumberDoors", doors, Kestovar::IntRange::atMost(MAX_DOORS)) && doors > 0)
    {
        mNumberDoors = doors;
    }
    in.read("DoorGuideSpriteIndex", mDoorGuideSpriteIndex);
}

void Portal::_initFinished()
{
    // The doors are made once; the world owns them from then on.
    if (mDoorsMade)
    {
        return;
    }
    mDoorsMade = true;
    // Without a usable guide index the doors stand at the world origin. The guide sprite only
    // marks the spot, so it is hidden once its position is taken.
    Vector2 at = Vector2::Zero;
    if (mDoorGuideSpriteIndex >= 0 && size_t(mDoorGuideSpriteIndex) < mForegroundSprites.size())
    {
        Kestovar::Sprite* guide = mForegroundSprites[size_t(mDoorGuideSpriteIndex)].mSprite;
        at = guide->getWorldPosition();
        guide->setVisible(false);
    }
    mDoors.clear();
    for (int i = 0; i < mNumberDoors; ++i)
    {
        mDoors.push_back(new Door(at, getWorldAngle(), getWorldScale()));
    }
}

void Portal::update(float dt)
{
    InteractiveObject::update(dt);
    if (!mActive)
    {
        int satisfied =
            int(std::count_if(mDoors.begin(), mDoors.end(), [](const Door* d) { return d->isSatisfied(); }));
        for (Door* door : mDoors)
        {
            // At least one door must remain unsatisfied. The count is raised for each door opened,
            // so with three doors and two newly satisfied it goes from 2 to 3: the first opens,
            // the second fails 4 <= 3 and waits for a later update.
            if (door->isSatisfied() && !door->mOpened && satisfied + 1 <= int(mDoors.size()))
            {
                door->open();
                mOpenDelay = 1.0f;
                satisfied += 1;
            }
        }
        // This test is true for an empty list, so _initFinished must have made the doors before
        // the first update or the portal completes at once.
        if (std::all_of(mDoors.begin(), mDoors.end(), [](const Door* d) { return d->isSatisfied(); }))
        {
            mActive = true;
        }
    }
    if (mOpenDelay > 0.0f)
    {
        // Each opening sets the delay back to one second, and the fade runs once when it ends.
        // Opened doors behind the first closed one are left alone, and with no closed door nothing
        // fades.
        const auto firstClosed = std::find_if(mDoors.begin(), mDoors.end(), [](const Door* d) { return !d->mOpened; });
        mOpenDelay -= dt;
        if (mOpenDelay <= 0.0f)
        {
            mOpenDelay = 0.0f;
            if (firstClosed != mDoors.end())
            {
                for (auto it = mDoors.begin(); it != firstClosed; ++it)
                {
                    (*it)->fadeDoor(false);
                }
            }
        }
    }
}

void Portal::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    for (Door* door : mDoors)
    {
        door->drawLights(batch, layer);
    }
    // The door lights go out before the batch is restarted in layered mode, so the portal's own
    // sprites are not sorted in with them.
    if (batch != nullptr)
    {
        batch->flush();
        batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    InteractiveObject::draw(batch, layer, debug, width);
}

// This also opens the last satisfied door, which update leaves closed. It does not touch
// mOpenDelay, so it starts no fade.
void Portal::openAllDoors()
{
    for (Door* door : mDoors)
    {
        door->open();
    }
}

std::set<int> Portal::getAcceptableFluids() const
{
    std::set<int> out;
    for (const Door* door : mDoors)
    {
        const std::set<int> fluids = door->getAcceptableFluids();
        out.insert(fluids.begin(), fluids.end());
    }
    return out;
}

// The overflow is summed door by door, unlike the fluids above, where one accepted by two doors
// appears once.
int Portal::getOverflow() const
{
    int overflow = 0;
    for (const Door* door : mDoors)
    {
        overflow += door->getOverflow();
    }
    return overflow;
}

} // namespace Zorrit
