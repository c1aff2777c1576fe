/*
 * Builds a tube of cloned segments behind the content and closes it with a door drawn between
 * widget layers. `_finalizeWidgets` must run once the layout's widgets exist: it measures the
 * content, adds the segments, makes the two sprites and keeps the frame widget as their anchor.
 * Until then `update` and `draw` skip the sprites and handle widgets alone. `_openDoor` starts the
 * animation whose stop event comes back through `_spriteAnimationEventCallback` and leads to
 * `_nextScreen`.
 */
#include "Screens/Screen_TubeScreen.h"

#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenSettings.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/AABB.h"

#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

// A height of 1000 at a spacing of 300 gives 3.33, so 3 segments.
int tubeSegmentCount(float height, float spacing)
{
    // Written as a negated test so that a NaN spacing is turned away along with zero and negative
    // ones.
    if (!(spacing > 0.0f))
    {
        return 0;
    }
    const float count = std::trunc(height / spacing);
    // Capped while still a float: a quotient too large for an int must not reach the cast below.
    if (count >= static_cast<float>(Screen_TubeScreen::MAX_SEGMENTS))
    {
        return Screen_TubeScreen::MAX_SEGMENTS;
    }
    return count > 0.0f ? static_cast<int>(count) : 0;
}

Screen_TubeScreen::Screen_TubeScreen(unsigned int screenId) : OndrelScreen(screenId) {}

Screen_TubeScreen::~Screen_TubeScreen() = default;

void Screen_TubeScreen::_finalizeWidgets(Widget_Group* group)
{
    // The box starts as the whole screen and can only grow, so short content still gets a tube of
    // screen height.
    const Vector2 screen = ScreenCoord::sScreenSize;
    AABB box(Vector2::Zero, Vector2::Zero + screen);
    // Ids may have gaps; the null test skips them.
    for (int id = W_FIRST_CONTENT; id <= mWidgetMgr->mHighestWidgetId; ++id)
    {
        if (Widget* content = widget(id))
        {
            content->_updateAABB();
            box.expandToInclude(content->mAABB);
        }
    }

    auto* segment = widgetAs<Widget_Label>(W_SEGMENT);
    Widget* next = widget(W_NEXT_SEGMENT);
    if (segment != nullptr && next != nullptr)
    {
        const Vector2 spacing = next->getWorldPosition() - segment->getWorldPosition();
        const int count = tubeSegmentCount(box.mMax.y - box.mMin.y, spacing.y);
        const std::string texture =
            segment->mBGTexture.isNull() ? std::string() : withoutFolders(segment->mBGTexture->getFileName());
        for (int i = 0; i < count; ++i)
        {
            // With at most 12 copies the ids run from 12 to 23 and stay clear of the door's 30.
            Widget_Label* copy = ScreenSettings::copyAndFormatLabel(segment, W_FIRST_COPY + i, i, spacing, "", texture,
                                                                    false, false, false);
            if (copy == nullptr)
            {
                continue;
            }
            // The first half of the copies is turned by half a turn. Of 5 copies, 5 / 2 = 2, so
            // copies 0 and 1 turn and 2 to 4 do not.
            if (i < count / 2)
            {
                copy->setLocalAngle(SEGMENT_TURN);
            }
            mWidgetMgr->addWidget(copy, 5);
            if (group != nullptr)
            {
                group->addWidget(copy);
            }
        }
    }

    Widget* door = widget(W_DOOR);
    Widget* frame = widget(W_DOOR_FRAME);
    if (door != nullptr && frame != nullptr)
    {
        // Taken before either widget moves, so the door keeps its layout distance from the frame.
        mDoorOffset = door->getLocalPosition() - frame->getLocalPosition();
        // Centred across the screen, a quarter of the frame's scaled height below the box, less
        // 50. With the box ending at 1500 and a frame 400 tall at scale 1, y is 1500 + 100 - 50 =
        // 1550.
        const Vector2 place(Vector2::Zero.x + screen.x * 0.5f,
                            Vector2::Zero.y + box.mMax.y + frame->mBaseSize.y * 0.25f * frame->getWorldScale().y -
                                50.0f);
        frame->setLocalPosition(place);
        door->setLocalPosition(place + mDoorOffset);
        if (group != nullptr)
        {
            group->addWidget(frame);
            group->addWidget(door);
        }

        SharedPtr<Callback> events = guarded(&Screen_TubeScreen::_spriteAnimationEventCallback);
        mDoor = std::make_unique<Sprite>("door", Vector2::Zero, 0.0f, Vector2(1.0f, 1.0f), 0);
        mDoor->loadFromXML(DOOR_SPRITE, SharedPtr<Callback>());
        mDoor->setEventCallback(events);
        mDoorFrame = std::make_unique<Sprite>("door_frame", Vector2::Zero, 0.0f, Vector2(1.0f, 1.0f), 0);
        mDoorFrame->loadFromXML(DOOR_FRAME_SPRITE, SharedPtr<Callback>());
        mDoorFrame->setEventCallback(events);

        // Door and frame both take the frame place's size on screen.
        const Vector2 onScreen = frame->mBaseSize * frame->getWorldScale();
        for (Sprite* sprite : {mDoor.get(), mDoorFrame.get()})
        {
            const Vector2 size = sprite->getCurrentSize();
            // An empty sprite keeps scale 1, as its size is the divisor. A sprite 200 wide for a
            // place 300 wide gets 1.5.
            if (size.x > 0.0f && size.y > 0.0f)
            {
                sprite->setLocalScale(Vector2(onScreen.x / size.x, onScreen.y / size.y));
            }
        }
        mDoorAnchor = frame;
    }

    // Hidden, not removed: `draw` still reads the frame's position through `mDoorAnchor`.
    for (int id : {W_SEGMENT, W_NEXT_SEGMENT, W_DOOR, W_DOOR_FRAME})
    {
        if (Widget* placeholder = widget(id))
        {
            placeholder->mVisible = false;
        }
    }
}

void Screen_TubeScreen::update(float elapsedSeconds, bool)
{
    if (mDoor)
    {
        mDoor->update(elapsedSeconds);
    }
    if (mDoorFrame)
    {
        mDoorFrame->update(elapsedSeconds);
    }
}

void Screen_TubeScreen::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // Textures are premultiplied.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    preBackgroundDraw(layer);
    // Flushed before the widgets are batched, which keeps the background behind them.
    mSpriteBatch.flush();

    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, -1, 5);
    mSpriteBatch.flush();

    if (mDoor && mDoorAnchor != nullptr)
    {
        // Read anew on each draw, so the sprites follow the anchor when it moves.
        mDoor->setLocalPosition(mDoorAnchor->getLocalPosition() + mDoorOffset);
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mDoor->draw(&mSpriteBatch);
        mSpriteBatch.flush();
    }

    // Widgets in 6 to 15 come after the door and before its frame: they cover the door and are
    // covered by the frame.
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 6, 15);
    mSpriteBatch.flush();

    if (mDoorFrame && mDoorAnchor != nullptr)
    {
        mDoorFrame->setLocalPosition(mDoorAnchor->getLocalPosition());
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mDoorFrame->draw(&mSpriteBatch);
        mSpriteBatch.flush();
    }

    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 16, -1);
    mSpriteBatch.flush();
}

void Screen_TubeScreen::_openDoor()
{
    // Nothing in this class lowers the flag again.
    mDoorOpening = true;
    if (mDoor)
    {
        mDoor->playAnimation("OPEN");
    }
}

void Screen_TubeScreen::_spriteAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    // The null tests come before the name is read; events other than a stop are ignored.
    if (event == nullptr || event->eventType != SpriteAnimation::EVENT_STOPPED || event->animation.isNull())
    {
        return;
    }
    if (event->animation->getName() == "OPEN")
    {
        _nextScreen();
    }
}

} // namespace Zorrit
