#pragma once

// New widgets laid out as a template widget, for the screens that build rows
// of tiles, tabs and cards from one widget of their layout. The copies are
// unlinked (the template's place in its widget tree is not copied) and owned
// by the caller, who adds them to a widget manager.

namespace Kestovar
{
class Widget_Label;
class Widget_PushButton;
} // namespace Kestovar

namespace GameKit
{

// A label with the template's place, size, scale, layer, font, colours,
// background, paddings, text scales and alignment, and the id `id`.
Kestovar::Widget_Label* copyLabel(const Kestovar::Widget_Label& templ, int id);
// A push button with the template's place, size, scale, layer, font,
// pictures, colours, paddings, text and text scale, and the id `id`.
Kestovar::Widget_PushButton* copyButton(const Kestovar::Widget_PushButton& templ, int id);

} // namespace GameKit
