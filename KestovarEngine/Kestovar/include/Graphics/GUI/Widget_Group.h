#pragma once

#include "Graphics/GUI/Widget.h"
#include "Utilities/Color.h"

#include <set>

namespace Kestovar
{

// Holds other widgets (not owned, not drawn, not updated) and moves, scales,
// shows, hides and recolours them together.
class Widget_Group : public Widget
{
public:
    struct WidgetInfo
    {
        Widget* widget = nullptr;
        // The member's local position minus the group's when it was added.
        Vector2 offset;

        bool operator<(const WidgetInfo& other) const { return widget < other.widget; }
    };

    Widget_Group(int id, Vector2 position, Vector2 size);
    ~Widget_Group() override;

    // A widget already held keeps its first offset.
    void addWidget(Widget* widget);
    // The first member whose id is `id`, else null.
    Widget* getWidget(int id) const;
    bool contains(const Widget* widget) const;

    // Moves the members with the group (keeping their distances); nested
    // groups carry their own members. The virtual setLocalPosition moves the
    // group's node alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void setLocalPosition(Vector2 position);
#pragma GCC diagnostic pop

    void setLocalScale(const Vector2& scale) override;
    void applyPositionOffset(const Vector2& offset) override;
    void applyScaleOffset(const Vector2& offset) override;
    void setVisible(bool visible);
    void setColor(const Color& colour);

    void draw(SpriteBatch* batch) override
    {
        (void)batch;
    }
    bool update(float elapsedSeconds, WidgetActionRet& result) override
    {
        (void)elapsedSeconds;
        (void)result;
        return false;
    }
    // A member being destroyed leaves the group.
    void widgetDestroyed(Widget* widget) override;

    std::set<WidgetInfo> mWidgets;
};

} // namespace Kestovar
