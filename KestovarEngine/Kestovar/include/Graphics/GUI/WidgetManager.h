#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "SceneGraph/SceneGraph.h"
#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <map>
#include <set>
#include <vector>

namespace Kestovar
{

class SpriteBatch;
class Texture;

// A screen's widgets and fingers. Touch operations only record fingers; each
// update hands every finger to at most one widget (the lowest priority number
// under it that accepts it, which may take a moving finger over from its
// holder), updates the widgets and reports to the event handler.
//
// Widgets and fingers may be removed from inside any call the manager makes
// (a handler that rebuilds its widgets, a hook that clears the fingers): the
// walk in progress skips what is gone, and no finger keeps a destroyed
// widget. The manager itself must outlive its own calls.
class WidgetManager
{
public:
    WidgetManager(WidgetManagerEventHandler* handler, const Vector2& screenSize);
    // Deletes the fingers without telling any widget, then the widgets.
    ~WidgetManager();

    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    // Takes ownership. The newest top-level widget comes first in every walk.
    void addWidget(Widget* widget, int priority);
    // Unlinks the widget and deletes it with its descendants.
    void removeAndDestroyWidget(Widget* widget);
    // Deletes every widget; mHighestWidgetId and mNumLayers keep their values.
    void clearAndDestroyAllWidgets();
    // The first widget, depth first, whose name is the id as decimal text.
    Widget* getWidget(int id) const;

    void update(float elapsedSeconds);
    void updateCustomize();

    void drawAll(SpriteBatch& batch);
    // Only widgets whose layer lies in [lowest, highest]; -1 leaves that side
    // open. No finger markers.
    void drawLayerRange(SpriteBatch& batch, int lowestLayer, int highestLayer);

    // Positions in pixels.
    void touchDown(int touchId, Vector2 position);
    void touchMoved(int touchId, Vector2 position, Vector2 lastPosition);
    void touchUp(int touchId, Vector2 position);

    // Forgets every finger: holders hear notifyFingerLost, every widget reset.
    void _clearFingers();
    // Customize snapping of a widget's centre into the area.
    Vector2 _snapWidget(Widget* widget, Vector2 position, AABB area);
    // The box around every widget (hidden ones too); invalid with none.
    AABB getBoundingArea();
    void reloadFonts();

    // The finger with this id, or null.
    FingerInfo* getFinger(int touchId) const;
    int getFingerCount() const { return static_cast<int>(mFingers.size()); }

    // Called by a widget's destructor.
    void _widgetDestroyed(Widget* widget);

    SceneGraph mGraph;
    WidgetManagerEventHandler* mEventHandler;
    std::map<int, FingerInfo*> mFingers;
    bool mCustomizeMode = false;
    bool mCustomizeChanged = false;
    std::map<Widget*, Vector2> mGrabOffsets;
    Vector2 mScreenSize;
    bool mEnabled = true;
    bool mMultiTouch = false;
    int mNumLayers = 1;
    int mHighestWidgetId = -1;
    bool mDrawFingers = false;
    SharedPtr<Texture> mFingerTexture;

private:
    // Marks a walk in progress; the outermost one's end frees the fingers
    // that were removed during it.
    class WalkGuard;
    friend class WalkGuard;

    // Every widget, depth first from the root's first child.
    std::vector<Widget*> _depthFirst() const;
    // Every widget, breadth first: the root's children, then theirs.
    std::vector<Widget*> _breadthFirst() const;
    // Whether a widget seen at the start of a walk still exists.
    bool _alive(Widget* widget) const;
    // Visible widgets whose refreshed box contains the point, ordered by
    // priority (ties in depth-first order). With `below`, only those with a
    // priority number strictly lower than its.
    std::vector<Widget*> _candidatesAt(const Vector2& point, const Widget* below) const;
    // touchDown / touchUp: the first visible widget (depth first) under the
    // finger that accepts it as a new finger; it is reported taken.
    Widget* _offerNewFinger(int touchId, FingerInfo* finger);
    // Asks the holder of a finger that stayed (or moved) whether it lets it
    // go: through releaseFingerStayed (or releaseFingerMoved) while the
    // finger is inside its refreshed box, releaseFingerLeft once outside. A
    // finger let go is freed and the answer reported.
    void _askHolder(Widget* holder, int touchId, FingerInfo* finger, bool moved);
    // Ends a finger in touchDown (repeated id) and touchUp.
    void _endFinger(int touchId, FingerInfo* finger);
    // Removes the finger from the map and frees it (later, during a walk).
    void _discardFinger(int touchId);
    void _freeFinger(FingerInfo* finger);
    // Whether the finger is still tracked under this id.
    bool _tracked(int touchId, const FingerInfo* finger) const;
    void _report(Widget* widget, FocusEvent event);
    void _drawWalk(SpriteBatch& batch, int lowestLayer, int highestLayer, bool fingers);
    void _drawFingerMarkers(SpriteBatch& batch);

    int mWalkDepth = 0;
    std::set<Widget*> mDestroyedDuringWalk;
    std::vector<FingerInfo*> mFingersToFree;
    bool mTearingDown = false;
};

} // namespace Kestovar
