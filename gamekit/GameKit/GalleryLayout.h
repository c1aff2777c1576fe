#pragma once

// What both games' galleries do alike with their widgets: a column of
// pictures in a widget group that scrolls vertically inside the whole
// screen, its content box, and the sizes and angles they read.

#include "Containers/SharedPtr.h"
#include "Utilities/Vector2.h"

#include <functional>
#include <string>

namespace Kestovar
{
class Texture;
class Widget;
class Widget_Group;
class Widget_Label;
class Widget_ScrollableGroup;
class WidgetManager;
} // namespace Kestovar

namespace GameKit::Gallery
{

// A texture by its content path (device-tagged names first), loaded at once.
Kestovar::SharedPtr<Kestovar::Texture> texture(const std::string& path);

// Adds every existing widget with an id from `first` to `last` to the group,
// in ascending id order, and answers the lowest widget edge (world y plus half
// the drawn height) over the added widgets for which `counts` holds (all
// when it is empty); 0 when that is smaller or nothing counted.
float addToGroup(const Kestovar::WidgetManager& manager, Kestovar::Widget_Group* group, int first, int last,
                 const std::function<bool(int)>& counts = {});

// The content box of a gallery from its top piece's y and its lowest edge:
// bottom b = lowest + 0.05 x H, height h = b - top, centre m = (top + b) / 2.
struct Content
{
    float top = 0.0f;
    float bottom = 0.0f;
    float height = 0.0f;
    float centre = 0.0f;
};
Content content(float top, float lowest, float screenHeight);

// Puts the content group's centre at (W / 2, y) and gives it the content's
// height; the tiled background label (when there is one) goes to the same
// place with the group's width, `backgroundFactor` times the height, tiled
// 1.25 times across at the texture's aspect.
void placeContent(Kestovar::Widget_Group* group, Kestovar::Widget_Label* background, float y, float height,
                  float backgroundFactor);

// A full-screen scrollable group around the content group, vertical only,
// added with priority 0 and snapped to the top of its content.
Kestovar::Widget_ScrollableGroup* makeScroller(Kestovar::WidgetManager& manager, int id,
                                               Kestovar::Widget_Group* content);

// The drawn size (base size times world scale) and world angle in degrees.
Kestovar::Vector2 drawnSize(const Kestovar::Widget* widget);
float worldAngleDegrees(const Kestovar::Widget* widget);

} // namespace GameKit::Gallery
