/*
 * Lays out a vertical strip of widgets and wraps it for scrolling. addToGroup collects the members
 * and measures their lowest edge, content turns such an edge into a box, placeContent fits the
 * group and its background to a height, and makeScroller puts a screen-sized scroller round the
 * group. Here y grows downwards, so the lowest edge is the largest y.
 */
#include "GameKit/GalleryLayout.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"

#include <algorithm>

namespace GameKit::Gallery
{

using namespace Kestovar;

namespace
{

constexpr float RADIANS_TO_DEGREES = 57.29578f;

} // namespace

SharedPtr<Texture> texture(const std::string& path)
{
    return TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
}

float addToGroup(const WidgetManager& manager, Widget_Group* group, int first, int last,
                 const std::function<bool(int)>& counts)
{
    float lowest = 0.0f;
    for (int id = first; id <= last; ++id)
    {
        Widget* member = manager.getWidget(id);
        if (member == nullptr)
        {
            // Gaps in the id range are allowed and simply passed over.
            continue;
        }
        if (group != nullptr)
        {
            group->addWidget(member);
        }
        // A widget that does not count has still joined the group; only the measurement leaves it
        // out.
        if (!counts || counts(id))
        {
            lowest = std::max(lowest, member->getWorldPosition().y + 0.5f * member->getSize().y);
        }
    }
    return lowest;
}

Content content(float top, float lowest, float screenHeight)
{
    Content c;
    c.top = top;
    // The margin below the last piece is a twentieth of the screen. With top 100, lowest 900 and a
    // screen height of 1000, the bottom is 950, the height 850 and the centre 525.
    c.bottom = lowest + 0.05f * screenHeight;
    c.height = c.bottom - top;
    c.centre = 0.5f * (top + c.bottom);
    return c;
}

void placeContent(Widget_Group* group, Widget_Label* background, float y, float height, float backgroundFactor)
{
    const float x = 0.5f * ScreenCoord::sScreenSize.x;
    float width = ScreenCoord::sScreenSize.x;
    if (group != nullptr)
    {
        // The group's box goes round the content; the content stays.
        group->Widget::setLocalPosition(Vector2(x, y));
        group->setBaseSize(Vector2(group->mBaseSize.x, height));
        // The background follows the group's own width; without a group it keeps the screen's
        // width set above.
        width = group->mBaseSize.x;
    }
    if (background != nullptr)
    {
        // Naming Widget calls the base version directly, past any override in the label's class.
        background->Widget::setLocalPosition(Vector2(x, y));
        background->setBaseSize(Vector2(width, backgroundFactor * height));
        background->setTile(Vector2(1.25f, 0.0f), 1.0f);
    }
}

Widget_ScrollableGroup* makeScroller(WidgetManager& manager, int id, Widget_Group* content)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* scroller = new Widget_ScrollableGroup(id, screen * 0.5f, screen);
    scroller->setGroup(content);
    scroller->setDirectionMask(Vector2(0.0f, 1.0f));
    manager.addWidget(scroller, 0);
    scroller->snapTo(Vector2(0.0f, -1.0f));
    return scroller;
}

Vector2 drawnSize(const Widget* widget)
{
    return widget != nullptr ? widget->getSize() : Vector2(0.0f, 0.0f);
}

float worldAngleDegrees(const Widget* widget)
{
    return widget != nullptr ? widget->getWorldAngle() * RADIANS_TO_DEGREES : 0.0f;
}

} // namespace GameKit::Gallery
