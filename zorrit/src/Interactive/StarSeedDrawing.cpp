// The star seed drawn: the sprites behind it, the vortex before a hop, and
// in the front layer the body with its fill and the sprite over it.

#include "Interactive/StarSeed.h"

#include "GameKit/MaskedDraw.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/MathConstants.h"

#include <algorithm>

namespace Zorrit
{

using Kestovar::Vector2;

namespace
{

// The vortex grows in over at most this long before a hop.
constexpr float kVortexTime = 2.5f;

} // namespace

bool StarSeed::_placeVortex()
{
    Kestovar::Sprite* vortex = mVortexSpriteIndex >= 0 ? _sprite(size_t(mVortexSpriteIndex)) : nullptr;
    const int n = int(mWaypoints.size());
    if (vortex == nullptr || n == 0)
    {
        return false;
    }
    const TeleportWaypoint& current = mWaypoints[size_t(mWaypointIndex)];
    const TeleportWaypoint& next = mWaypoints[size_t((mWaypointIndex + 1) % n)];
    const float c = mTeleportTimer;
    const float m = std::min(kVortexTime, current.mWaitTime);
    if (next.mMoveTime > 0.0f || c < 0.0f || c >= m)
    {
        return false;
    }
    const float f = c / m;
    const Vector2 scale = getWorldScale();
    const Vector2 offset = next.mPosition - getWorldPosition();
    vortex->setLocalScale(mVortexSpriteScale * (1.0f - f));
    vortex->setLocalPosition(
        Vector2(scale.x != 0.0f ? offset.x / scale.x : 0.0f, scale.y != 0.0f ? offset.y / scale.y : 0.0f));
    vortex->setLocalAngle(-4.0f * Kestovar::kPi * f);
    return true;
}

void StarSeed::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    if (!mShowing)
    {
        return;
    }
    if (batch == nullptr)
    {
        // Nothing to draw with; the fill level still follows the front pass.
        if (layer == 2)
        {
            mFillLevel += (targetFillLevel() - mFillLevel) * 0.5f;
        }
        return;
    }
    for (size_t i = 0; i < 2 && i < mForegroundSprites.size(); ++i)
    {
        if (mForegroundSprites[i].mLayer == layer)
        {
            mForegroundSprites[i].mSprite->draw(batch);
        }
    }
    if (mVortexSpriteIndex >= 0 && size_t(mVortexSpriteIndex) < mForegroundSprites.size() &&
        mForegroundSprites[size_t(mVortexSpriteIndex)].mLayer == layer && _placeVortex())
    {
        // Over the sprites behind: the batch may reorder what it holds.
        batch->flush();
        batch->start();
        mForegroundSprites[size_t(mVortexSpriteIndex)].mSprite->draw(batch);
    }
    if (layer != 2)
    {
        return;
    }
    // The fill goes straight to GL: what the batch holds is drawn first.
    batch->flush();
    batch->start();
    mFillLevel += (targetFillLevel() - mFillLevel) * 0.5f;
    if (!mFillTexture)
    {
        mFillTexture = Kestovar::TextureManager::getManager()->getTexture(
            mFillTextureName, Kestovar::SharedPtr<Kestovar::Callback>(), Kestovar::FileManager::PLATFORM_TAGGED, false);
    }
    if (Kestovar::Sprite* body = _sprite(2))
    {
        GameKit::drawMasked(body, mFillTexture, Kestovar::Rect(mTextureClock, mFillLevel, 1.0f, 1.0f), mTint);
    }
    if (Kestovar::Sprite* over = _sprite(3))
    {
        over->draw(batch);
    }
    if (debug)
    {
        debugDrawShapes(batch, Kestovar::Color::Red, width);
        debugDrawConstraints(batch, width);
    }
}

} // namespace Zorrit
