/*
 * Shows a grid of icons that scrolls vertically and reports the icon that was tapped. One finger
 * at a time is held in mFinger: its press picks mSelected, a move cancels the pick, a lift sets
 * mFire, and the next update turns that into a result. Dragging, coasting, hit testing and drawing
 * all share mOffset, which is 0 at the top of the list and falls to mMinOffset at the bottom.
 * Sizes have to be set before icons are added, since adding an icon is what recomputes mMinOffset.
 */
#include "Graphics/GUI/Widget_IconList.h"

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/MathConstants.h"
#include "SceneGraph/Node.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

Widget_IconList::Widget_IconList(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_ICON_LIST, position, size, WO_Portrait, 1)
{
}

Widget_IconList::~Widget_IconList() = default;

// Works out how far the content may scroll up. With rows of 50 plus 10 padding, three rows take
// 180; if 100 is visible, the limit is -80. Content that fits gives 0.
void Widget_IconList::_updateMinOffset()
{
    if (mIconsPerRow <= 0)
    {
        mMinOffset = 0.0f;
        return;
    }
    // Adding 0.999 before truncating rounds up to whole rows: 7 icons at 3 per row give 3.332, so
    // 3 rows, while 6 icons give 2.999, so 2.
    const float rows = std::trunc(static_cast<float>(mIcons.size()) / static_cast<float>(mIconsPerRow) + 0.999f);
    const float rowsHeight = (static_cast<float>(mIconPadding) + mIconSize.y) * rows;
    const float visible = getSize().y - 2.0f * static_cast<float>(mEdgePadding);
    mMinOffset = rowsHeight > visible ? visible - rowsHeight : 0.0f;
}

void Widget_IconList::addIcon(SharedPtr<Texture> texture, int id)
{
    Icon icon;
    icon.texture = texture;
    icon.id = id;
    mIcons.push_back(icon);
    _updateMinOffset();
}

void Widget_IconList::addIcon(const std::string& textureName, int id)
{
    // Only the name is stored here; draw asks for the texture when the icon first comes into view.
    mIcons.emplace_back(textureName, id);
    _updateMinOffset();
}

void Widget_IconList::setIconListSizes(Vector2 iconSize, int iconsPerRow, int listHeight, int edgePadding,
                                       int iconPadding)
{
    // The width follows from the columns: 4 icons of 50 with icon padding 10 and edge padding 5
    // give 30 + 10 + 200 = 240. The height is the caller's, and whatever does not fit in it is
    // scrolled.
    setBaseSize(Vector2(static_cast<float>(iconPadding) * static_cast<float>(iconsPerRow - 1) +
                            2.0f * static_cast<float>(edgePadding) + static_cast<float>(iconsPerRow) * iconSize.x,
                        static_cast<float>(listHeight)));
    mIconSize = iconSize;
    mIconsPerRow = iconsPerRow;
    mEdgePadding = edgePadding;
    mIconPadding = iconPadding;
}

void Widget_IconList::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    // An invalid texture leaves the old rect in place, which does no harm because draw tests the
    // texture before using the rect.
    if (isWidgetTextureValid(mBGTexture))
    {
        mBGTexRect = widgetTextureOwnRect(mBGTexture);
    }
}

void Widget_IconList::setScrollBarTexture(SharedPtr<Texture> texture)
{
    mScrollBarTexture = texture;
    if (isWidgetTextureValid(mScrollBarTexture))
    {
        mScrollBarTexRect = widgetTextureOwnRect(mScrollBarTexture);
    }
}

void Widget_IconList::setIconHilightTexture(SharedPtr<Texture> texture)
{
    mHilightTexture = texture;
    if (isWidgetTextureValid(mHilightTexture))
    {
        mHilightTexRect = widgetTextureOwnRect(mHilightTexture);
    }
}

// Returns radians; an orientation not listed counts as upright.
float Widget_IconList::_orientationAngle() const
{
    switch (mOrientation)
    {
        case WO_PortraitUpsideDown: return kPi;
        case WO_Landscape: return 3.0f * kPi / 2.0f;
        case WO_LandscapeOther: return kPi / 2.0f;
        default: return 0.0f;
    }
}

// Turns a point relative to the widget's centre into an icon index, or -1 if no icon is there. A
// cell includes the padding to the right of and below its icon.
int Widget_IconList::_iconFromPos(Vector2 local) const
{
    const float cellWidth = mIconSize.x + static_cast<float>(mIconPadding);
    const float cellHeight = mIconSize.y + static_cast<float>(mIconPadding);
    // Written as negated comparisons so that NaN sizes are rejected too, along with zero sizes
    // that would divide by zero below.
    if (!(cellWidth > 0.0f) || !(cellHeight > 0.0f) || mIconsPerRow <= 0)
    {
        return -1;
    }
    const float edge = static_cast<float>(mEdgePadding);
    // Top left corner of the first icon, moved by the scroll. For a 240x100 box with edge 5 and
    // mOffset -60 it is (-115,-105); with cells of 60 and 4 per row, the point (0,0) falls in
    // column 1 of row 1, which is index 5.
    const Vector2 origin = Vector2(0.0f, mOffset) - getSize() / 2.0f + Vector2(edge, edge);
    const Vector2 q = local - origin;
    const float column = std::trunc(q.x / cellWidth);
    const float row = std::trunc(q.y / cellHeight);
    const double index = static_cast<double>(row) * mIconsPerRow + static_cast<double>(column);
    // The range is checked while the index is still a double, because converting an out-of-range
    // value to int is undefined.
    if (!(index >= 0.0) || index >= static_cast<double>(mIcons.size()))
    {
        return -1;
    }
    return static_cast<int>(index);
}

void Widget_IconList::_updateFinger()
{
    if (mFinger == nullptr)
    {
        return;
    }
    const float a = _orientationAngle();
    // Projects the finger's travel onto the list's own vertical axis, so dragging works in each
    // orientation. Upright, the axis is (0,1) and only the y travel counts.
    mMovement = Vector2(-std::sin(a), std::cos(a)).dot(mFinger->curPos - mFinger->lastPos);
    const float proposed = mOffset + mMovement;
    // Dragging further out past either end moves at half speed: at offset 0, a pull of 8 adds 4.
    // Dragging back from beyond an end takes the full movement.
    if ((proposed > 0.0f && proposed > mOffset) || (proposed < mMinOffset && proposed < mOffset))
    {
        mOffset += mMovement / 2.0f;
    }
    else
    {
        mOffset = proposed;
    }
}

// Moves the list on by one step and reports a completed tap. While a finger is held only the speed
// is recorded, since _updateFinger has already moved the offset.
bool Widget_IconList::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (mFinger != nullptr)
    {
        // A zero time step would divide by zero, so the previous speed is kept.
        if (elapsedSeconds > 0.0f)
        {
            mVelocity = mMovement / elapsedSeconds;
        }
    }
    else
    {
        mOffset += elapsedSeconds * mVelocity;
        // Friction is applied once per call, not per second, so how fast the coasting dies away
        // depends on the update rate.
        mVelocity *= mFriction;
        if (mOffset > 1.0f)
        {
            mOffset = scrollSpringToward(mOffset, 1.0f);
        }
        else if (mOffset < mMinOffset)
        {
            mOffset = scrollSpringToward(mOffset, mMinOffset);
        }
    }
    if (!mFire)
    {
        return false;
    }
    mFire = false;
    // mSelected is checked again because a new press can arrive after the lift but before this
    // update, and may have set it to -1.
    if (mSelected < 0 || mSelected >= static_cast<int32_t>(mIcons.size()))
    {
        mSelected = -1;
        return false;
    }
    result.valBool = true;
    // The caller gets the id given to addIcon, whereas mLastSelected keeps the index, which draw
    // uses for the highlight.
    result.valInt1 = mIcons[static_cast<std::size_t>(mSelected)].id;
    mLastSelected = mSelected;
    mSelected = -1;
    return true;
}

bool Widget_IconList::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    // A second finger is refused until the first is lifted, leaves or is lost.
    if (mFinger != nullptr)
    {
        return false;
    }
    mFinger = finger;
    const Vector2 p = widgetOrientationFrame(mOrientation, finger->curPos - getWorldPosition());
    mSelected = _iconFromPos(p);
    // Replaces the mMovement left over from an earlier drag; otherwise the next update would
    // compute a speed from it.
    _updateFinger();
    return true;
}

bool Widget_IconList::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    // A finger that slides in from outside is not taken, so scrolling and selecting begin only
    // with a press on the list.
    return false;
}

bool Widget_IconList::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger == mFinger)
    {
        // Any reported move turns the press into a drag, so lifting the finger afterwards selects
        // nothing.
        mSelected = -1;
        _updateFinger();
    }
    return false;
}

bool Widget_IconList::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger == mFinger)
    {
        _updateFinger();
    }
    return false;
}

void Widget_IconList::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger != mFinger)
    {
        return;
    }
    if (mSelected != -1)
    {
        // Only flagged here; update delivers the result.
        mFire = true;
    }
    mFinger = nullptr;
}

bool Widget_IconList::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger == mFinger)
    {
        // No tap is fired when the finger leaves. The speed from the last update remains, so the
        // list coasts on.
        mFinger = nullptr;
    }
    return true;
}

void Widget_IconList::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger == mFinger)
    {
        mFinger = nullptr;
    }
}

// Lays everything out as if unrotated, cuts the icons to the content area there, and only then
// turns each icon's centre about the widget's centre.
void Widget_IconList::draw(SpriteBatch* batch)
{
    const float a = _getAngle();
    const int layer = getLayer();
    const Vector2 k = getWorldPosition() + mDrawOffset;
    const Vector2 box = getSize();
    const float edge = static_cast<float>(mEdgePadding);
    const Vector2 rMin = k - box / 2.0f;
    const Vector2 rMax = k + box / 2.0f;
    const Vector2 contentMin = rMin + Vector2(edge, edge);
    const Vector2 contentMax = rMax - Vector2(edge, edge);

    if (isWidgetTextureValid(mBGTexture))
    {
        const Vector2 low = rMin - Vector2(edge, edge);
        // The extra 14 on the right puts the background under the scroll track, which reaches 12
        // past the box. That is why the track gets its own backing only when there is no texture.
        const Vector2 high = rMax + Vector2(edge + 14.0f, edge);
        batch->drawQuad(layer, mBGTexture, (low + high) / 2.0f, a, high - low, mBGTexRect, Color::White,
                        VertexColorBlendMultiply);
    }
    else
    {
        batch->drawQuadColored(layer, k, a, box, Color(0, 0, 0, 153));
    }

    // Keeps the division and remainder below valid when mIconsPerRow is zero or negative.
    const int perRow = std::max(1, static_cast<int>(mIconsPerRow));
    // Centre of the first icon relative to the widget's centre. It must agree with the origin in
    // _iconFromPos, or taps would hit a different icon from the one shown.
    const Vector2 first(-box.x / 2.0f + edge + mIconSize.x / 2.0f, mOffset - box.y / 2.0f + edge + mIconSize.y / 2.0f);
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        const int column = static_cast<int>(i) % perRow;
        const int row = static_cast<int>(i) / perRow;
        const Vector2 centre = first + Vector2(static_cast<float>(column) * (mIconSize.x + mIconPadding),
                                               static_cast<float>(row) * (mIconSize.y + mIconPadding));
        float top = k.y + centre.y - mIconSize.y / 2.0f;
        float bottom = k.y + centre.y + mIconSize.y / 2.0f;
        const float left = k.x + centre.x - mIconSize.x / 2.0f;
        const float right = k.x + centre.x + mIconSize.x / 2.0f;
        // Icons wholly outside the content area are skipped before any texture is requested. The
        // height test also protects the division by mIconSize.y further down.
        if (bottom < contentMin.y || top > contentMax.y || right < contentMin.x || left > contentMax.x ||
            !(mIconSize.y > 0.0f))
        {
            continue;
        }
        Icon& icon = mIcons[i];
        if (!isWidgetTextureValid(icon.texture))
        {
            // An icon with neither texture nor name can't be drawn. One with a name is requested
            // again on each draw until its texture is valid.
            if (icon.textureName.empty())
            {
                continue;
            }
            icon.texture = TextureManager::getManager()->getTexture(icon.textureName, SharedPtr<Callback>(),
                                                                    FileManager::PLATFORM_TAGGED, false);
            if (!isWidgetTextureValid(icon.texture))
            {
                continue;
            }
        }
        Rect rect = widgetTextureOwnRect(icon.texture);
        if (top < contentMin.y)
        {
            // Cuts the texture by the same share as the quad, so the image is cropped and not
            // squashed: with 20 of 50 above the edge, f is 0.4, and the rect starts 40% further
            // down and keeps 60%.
            const float f = (contentMin.y - top) / mIconSize.y;
            rect.position.y += f * rect.size.y;
            rect.size.y *= 1.0f - f;
            top = contentMin.y;
        }
        if (bottom > contentMax.y)
        {
            // Measured against what the top cut has left, so this step has to follow it; an icon
            // taller than the content area is cut at both ends.
            const float kept = (contentMax.y - top) / (bottom - top);
            rect.size.y *= kept;
            bottom = contentMax.y;
        }
        const Vector2 cutCentre = Vector2((left + right) / 2.0f, (top + bottom) / 2.0f) - k;
        const Vector2 at = k + Node::rotate(cutCentre, a);
        const Vector2 size(right - left, bottom - top);
        if (static_cast<int32_t>(i) == mLastSelected)
        {
            // The highlight sticks out by the icon padding on each side and lies one layer below
            // the icon, so it shows as a frame.
            const Vector2 hilightSize = size + Vector2(2.0f * mIconPadding, 2.0f * mIconPadding);
            if (isWidgetTextureValid(mHilightTexture))
            {
                batch->drawQuad(layer, mHilightTexture, at, a, hilightSize, mHilightTexRect, Color::Red,
                                VertexColorBlendMultiply);
            }
            else
            {
                batch->drawQuadColored(layer, at, a, hilightSize, Color::Red);
            }
        }
        batch->drawQuad(layer + 1, icon.texture, at, a, size, rect, Color::White, VertexColorBlendMultiply);
    }

    // Scroll bar to the right of the box.
    const Vector2 trackCentre(rMax.x + 6.0f, k.y);
    if (!isWidgetTextureValid(mBGTexture))
    {
        batch->drawQuadColored(layer, trackCentre, a, Vector2(12.0f, box.y), Color(0, 0, 0, 153));
    }
    const float t = box.y - 2.0f * edge;
    const float hidden = std::fabs(std::trunc(mMinOffset));
    // The thumb takes the same share of the track as the visible part takes of the content. With a
    // track of 100 and 100 hidden, it is 50 long and has 50 to travel.
    const float visibleLength = t + hidden > 0.0f ? t * t / (t + hidden) : 0.0f;
    const float travel = t - visibleLength;
    const float share = mMinOffset != 0.0f ? mOffset / mMinOffset : 0.0f;
    // Maps the scroll share to a distance from the track's centre: with a travel of 50, the top of
    // the list gives -25 and the bottom +25. The clamp keeps the thumb on the track while the list
    // is pulled past an end.
    const float w = std::clamp((share - 0.5f) * travel, -travel / 2.0f, travel / 2.0f);
    const Vector2 thumbSize(6.0f, std::trunc(visibleLength));
    if (isWidgetTextureValid(mScrollBarTexture))
    {
        batch->drawQuad(layer, mScrollBarTexture, trackCentre + Vector2(0.0f, w), a, thumbSize, mScrollBarTexRect,
                        Color::White, VertexColorBlendMultiply);
    }
    else
    {
        batch->drawQuadColored(layer, trackCentre + Vector2(0.0f, w), a, thumbSize, Color::White);
    }
    Widget::draw(batch);
}

} // namespace Kestovar
