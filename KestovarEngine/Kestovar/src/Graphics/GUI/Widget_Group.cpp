/*
 * Lets a set of widgets be moved, scaled, shown, hidden and coloured as one. Each entry in
 * mWidgets pairs a member pointer with its offset from the group, taken when the member was added.
 * The scaling methods rebuild member positions from that stored offset, while moving works from
 * the distances of the moment. Entries hold plain pointers, so widgetDestroyed has to be called
 * when a member goes away, or the loops here would follow a dead pointer.
 */
#include "Graphics/GUI/Widget_Group.h"

#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Utilities/StringHelper.h"

#include <cstring>

namespace Kestovar
{

Widget_Group::Widget_Group(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_GROUP, position, size, WO_Portrait, 1)
{
}

Widget_Group::~Widget_Group() = default;

void Widget_Group::addWidget(Widget* widget)
{
    // A group inside itself would make setLocalPosition and setColor recurse without end.
    if (widget == nullptr || widget == this)
    {
        return;
    }
    WidgetInfo info;
    info.widget = widget;
    // Kept unscaled, because the scaling methods multiply it by the group's scale: a group at
    // (100,100) with a member at (130,100) stores (30,0), and scale 2 puts the member at
    // (160,100).
    info.offset = widget->getLocalPosition() - getLocalPosition();
    mWidgets.insert(info);
}

Widget* Widget_Group::getWidget(int id) const
{
    // Members are matched by name, so a widget is found only if its name is the text form of the
    // id.
    const std::string name = StringHelper::intToStr(id);
    for (const WidgetInfo& info : mWidgets)
    {
        if (name == info.widget->getName())
        {
            return info.widget;
        }
    }
    return nullptr;
}

bool Widget_Group::contains(const Widget* widget) const
{
    WidgetInfo key;
    // The lookup key carries just the pointer and leaves the offset at its default; the cast only
    // fits the field's type, and the widget is not changed.
    key.widget = const_cast<Widget*>(widget);
    return mWidgets.count(key) != 0;
}

void Widget_Group::setLocalPosition(Vector2 position)
{
    const Vector2 groupWorld = getWorldPosition();
    for (const WidgetInfo& info : mWidgets)
    {
        // Distance from the group's old position, which is why the group itself moves last. With
        // the group at (100,50) and a member at (130,50), moving the group to (200,50) sends the
        // member to (230,50).
        const Vector2 d = info.widget->getWorldPosition() - groupWorld;
        if (info.widget->mWidgetType == WT_GROUP)
        {
            // The cast calls the group version, so a nested group carries its own members along.
            static_cast<Widget_Group*>(info.widget)->setLocalPosition(position + d);
        }
        else
        {
            info.widget->setLocalPosition(position + d);
        }
    }
    Widget::setLocalPosition(position);
}

void Widget_Group::applyPositionOffset(const Vector2& offset)
{
    for (const WidgetInfo& info : mWidgets)
    {
        info.widget->applyPositionOffset(offset);
    }
    Widget::applyPositionOffset(offset);
}

void Widget_Group::setLocalScale(const Vector2& scale)
{
    // The group takes the new scale first, because getLocalScale below must already return it when
    // the members are placed.
    Widget::setLocalScale(scale);
    const Vector2 origin = getLocalPosition();
    const Vector2 groupScale = getLocalScale();
    for (const WidgetInfo& info : mWidgets)
    {
        info.widget->setLocalPosition(origin + info.offset * groupScale);
        info.widget->setLocalScale(scale);
    }
}

void Widget_Group::applyScaleOffset(const Vector2& offset)
{
    // As in setLocalScale, the group changes before its scale is read back for the member
    // positions.
    Node::applyScaleOffset(offset);
    const Vector2 origin = getLocalPosition();
    const Vector2 groupScale = getLocalScale();
    for (const WidgetInfo& info : mWidgets)
    {
        info.widget->setLocalPosition(origin + info.offset * groupScale);
        info.widget->applyScaleOffset(offset);
    }
}

void Widget_Group::setVisible(bool visible)
{
    for (const WidgetInfo& info : mWidgets)
    {
        info.widget->mVisible = visible;
    }
    mVisible = visible;
}

void Widget_Group::setColor(const Color& colour)
{
    for (const WidgetInfo& info : mWidgets)
    {
        Widget* member = info.widget;
        switch (member->mWidgetType)
        {
            case WT_PUSH_BUTTON: {
                auto* button = static_cast<Widget_PushButton*>(member);
                button->mNormalColor = colour;
                button->mTextColor = colour;
                break;
            }
            // Recurses, so the colour reaches members at any depth of nesting.
            case WT_GROUP: static_cast<Widget_Group*>(member)->setColor(colour); break;
            case WT_LABEL: {
                auto* label = static_cast<Widget_Label*>(member);
                label->mTextColor = colour;
                // Without a valid texture the label's background colour is left alone; otherwise
                // colouring the group would give a plain text label a solid box in the same colour
                // as its text.
                if (isWidgetTextureValid(label->mBGTexture))
                {
                    label->mBGColor = colour;
                }
                break;
            }
            default: break;
        }
    }
}

void Widget_Group::widgetDestroyed(Widget* widget)
{
    WidgetInfo key;
    // The same pointer-only key as in contains.
    key.widget = widget;
    mWidgets.erase(key);
}

} // namespace Kestovar
