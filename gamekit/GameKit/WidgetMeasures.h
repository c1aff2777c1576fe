#pragma once

// Measures of a layout's widgets that the screens of both games place their
// widgets by; a missing widget measures nothing.

#include "Utilities/Vector2.h"

namespace Kestovar
{
class Widget;
class Widget_Label;
} // namespace Kestovar

namespace GameKit
{

// The height and width on screen: the base size times the world scale.
float worldHeight(const Kestovar::Widget* w);
float worldWidth(const Kestovar::Widget* w);
// The position in the parent; the origin for a missing widget.
Kestovar::Vector2 localPosition(const Kestovar::Widget* w);

// Gives both labels the smaller of their two text scales (either may be
// missing), so that a line and its counter read at one size.
void shareTextScale(Kestovar::Widget_Label* a, Kestovar::Widget_Label* b);

} // namespace GameKit
