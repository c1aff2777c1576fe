/*
 * Owns a tree of widgets and the records of the fingers touching them, and passes touches, updates
 * and drawing on to the widgets. Touch-down and move calls mostly just record what happened;
 * update then lets widgets accept, keep, take over or give up each finger, while touch-up settles
 * a finger at once. Widget hooks and the event handler may destroy widgets or drop fingers in the
 * middle of this. Walks therefore go over copied lists under a guard, and check after each hook
 * that the widget and finger still exist. In customize mode, fingers drag movable widgets instead.
 */
#include "Graphics/GUI/WidgetManager.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

namespace Kestovar
{

namespace
{

// The ids of the fingers tracked now. Walks go over such a copy: the hooks
// they call may add or remove fingers.
std::vector<int> fingerIds(const std::map<int, FingerInfo*>& fingers)
{
    std::vector<int> ids;
    for (const auto& entry : fingers)
    {
        ids.push_back(entry.first);
    }
    return ids;
}

} // namespace

// Marks a walk in progress for as long as it lives. Guards nest, for instance when a hook calls
// back into the manager, and only the outermost one forgets the destroyed widgets and frees the
// retired finger records. Until then, outer callers can still compare or read the pointers they
// hold.
class WidgetManager::WalkGuard
{
public:
    explicit WalkGuard(WidgetManager& manager) : mManager(manager) { ++mManager.mWalkDepth; }
    ~WalkGuard()
    {
        if (--mManager.mWalkDepth > 0)
        {
            return;
        }
        mManager.mDestroyedDuringWalk.clear();
        std::vector<FingerInfo*> fingers;
        fingers.swap(mManager.mFingersToFree);
        for (FingerInfo* finger : fingers)
        {
            delete finger;
        }
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    WidgetManager& mManager;
};

WidgetManager::WidgetManager(WidgetManagerEventHandler* handler, const Vector2& screenSize)
    : mEventHandler(handler), mScreenSize(screenSize)
{
}

WidgetManager::~WidgetManager()
{
    // A guard still on the stack would write to the manager's members after they are gone.
    KESTOVAR_ASSERT(mWalkDepth == 0, "a widget manager was destroyed from inside one of its own calls");
    // Must be set before any widget is deleted: it makes _widgetDestroyed return at once instead
    // of walking a tree that is being taken apart.
    mTearingDown = true;
    for (auto& entry : mFingers)
    {
        delete entry.second;
    }
    mFingers.clear();
    mGrabOffsets.clear();
    mFingerTexture = SharedPtr<Texture>();
    // The widgets go before the members their destructors would otherwise
    // reach; the graph then frees its root.
    Node* root = mGraph.getRoot();
    // Ends only because each deletion unlinks the child, which makes the next sibling the first
    // child.
    while (PCSNode* child = root->getFirstChild())
    {
        PCSNode::deleteNodeAndChildrenFromTree(child);
    }
}

// The tree takes ownership: the destructor deletes whatever is still linked. The priority is kept
// as the node's tag, and lower tags are offered fingers first.
void WidgetManager::addWidget(Widget* widget, int priority)
{
    KESTOVAR_ASSERT(widget != nullptr && widget->getParent() == nullptr, "widget added twice or already linked");
    widget->mManager = this;
    if (widget->getLayer() + 1 > mNumLayers)
    {
        // Layers count from 0, so a widget on layer 3 needs a count of at least 4.
        mNumLayers = widget->getLayer() + 1;
    }
    mGraph.getRoot()->addChild(widget);
    widget->setTag(priority);
    mHighestWidgetId = std::max(mHighestWidgetId, widget->getWidgetNameAsInt());
}

void WidgetManager::removeAndDestroyWidget(Widget* widget)
{
    if (!widget)
    {
        return;
    }
    // Each widget's destructor tells this manager, which drops every
    // reference to it.
    PCSNode::deleteNodeAndChildrenFromTree(widget);
}

void WidgetManager::clearAndDestroyAllWidgets()
{
    Node* root = mGraph.getRoot();
    while (PCSNode* child = root->getFirstChild())
    {
        PCSNode::deleteNodeAndChildrenFromTree(child);
    }
}

Widget* WidgetManager::getWidget(int id) const
{
    // Nodes are looked up by the id's decimal text. The root is no widget, so a match on it counts
    // as not found.
    PCSNode* node = mGraph.getNodeByName(std::to_string(id));
    if (!node || node == mGraph.getRoot())
    {
        return nullptr;
    }
    return dynamic_cast<Widget*>(node);
}

FingerInfo* WidgetManager::getFinger(int touchId) const
{
    auto it = mFingers.find(touchId);
    return it == mFingers.end() ? nullptr : it->second;
}

// Lists each widget before its children, and the children before the next sibling. With A holding
// A1 and A2, followed by B, the order is A, A1, A2, B. The result is a copy, so the tree may
// change while a caller goes through it, but its pointers then need _alive before use.
std::vector<Widget*> WidgetManager::_depthFirst() const
{
    std::vector<Widget*> widgets;
    std::vector<PCSNode*> stack;
    if (PCSNode* first = mGraph.getRoot()->getFirstChild())
    {
        stack.push_back(first);
    }
    while (!stack.empty())
    {
        PCSNode* node = stack.back();
        stack.pop_back();
        if (Widget* widget = dynamic_cast<Widget*>(node))
        {
            widgets.push_back(widget);
        }
        if (node->getNextSibling())
        {
            // The sibling goes on the stack first so that the child, pushed after it, is popped
            // before it.
            stack.push_back(node->getNextSibling());
        }
        if (node->getFirstChild())
        {
            stack.push_back(node->getFirstChild());
        }
    }
    return widgets;
}

// Lists widgets level by level: with A holding A1 and A2, followed by B, the order is A, B, A1,
// A2.
std::vector<Widget*> WidgetManager::_breadthFirst() const
{
    std::vector<Widget*> widgets;
    std::deque<PCSNode*> queue;
    for (PCSNode* node = mGraph.getRoot()->getFirstChild(); node; node = node->getNextSibling())
    {
        queue.push_back(node);
    }
    while (!queue.empty())
    {
        PCSNode* node = queue.front();
        queue.pop_front();
        if (Widget* widget = dynamic_cast<Widget*>(node))
        {
            widgets.push_back(widget);
        }
        for (PCSNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        {
            queue.push_back(child);
        }
    }
    return widgets;
}

// Compares the address only and never follows the pointer, so it can be asked about a widget
// already deleted. The answer is meaningful only under a WalkGuard, since the set of destroyed
// widgets is filled only during walks.
bool WidgetManager::_alive(Widget* widget) const
{
    return widget && mDestroyedDuringWalk.find(widget) == mDestroyedDuringWalk.end();
}

// Checks the record as well as the id, because a hook may have ended this finger and recorded
// another under the same id.
bool WidgetManager::_tracked(int touchId, const FingerInfo* finger) const
{
    auto it = mFingers.find(touchId);
    return it != mFingers.end() && it->second == finger;
}

void WidgetManager::_report(Widget* widget, FocusEvent event)
{
    if (mEventHandler && _alive(widget))
    {
        mEventHandler->handleFocus(widget, event);
    }
}

void WidgetManager::_freeFinger(FingerInfo* finger)
{
    // During a walk someone up the call chain may still hold the record.
    if (mWalkDepth > 0)
    {
        mFingersToFree.push_back(finger);
    }
    else
    {
        delete finger;
    }
}

void WidgetManager::_discardFinger(int touchId)
{
    auto it = mFingers.find(touchId);
    if (it == mFingers.end())
    {
        return;
    }
    FingerInfo* finger = it->second;
    // Leaves the map before being freed, so _tracked is false from here on even if the record
    // itself lives until the walk ends.
    mFingers.erase(it);
    _freeFinger(finger);
}

// Removes the dying widget from the fingers, the grab offsets and the other widgets. During a walk
// it also notes the address, so that lists copied earlier skip it.
void WidgetManager::_widgetDestroyed(Widget* widget)
{
    if (mTearingDown)
    {
        return;
    }
    if (mWalkDepth > 0)
    {
        mDestroyedDuringWalk.insert(widget);
    }
    // The finger stays tracked without a widget.
    for (auto& entry : mFingers)
    {
        if (entry.second->widget == widget)
        {
            entry.second->widget = nullptr;
        }
    }
    mGrabOffsets.erase(widget);
    // The widget is already unlinked from the tree, so the walk below never
    // reaches it.
    for (Widget* other : _depthFirst())
    {
        if (other != widget && _alive(other))
        {
            other->widgetDestroyed(widget);
        }
    }
}

// Collects the visible widgets under a point, lowest tag first. With below given, only strictly
// lower tags qualify: a holder with tag 5 can lose its finger to tags 1 and 3, but not to another
// 5.
std::vector<Widget*> WidgetManager::_candidatesAt(const Vector2& point, const Widget* below) const
{
    std::vector<Widget*> candidates;
    for (Widget* widget : _depthFirst())
    {
        if (!_alive(widget) || !widget->mVisible)
        {
            continue;
        }
        if (below && widget->getTag() >= below->getTag())
        {
            continue;
        }
        widget->_updateAABB();
        if (widget->mAABB.contains(point))
        {
            candidates.push_back(widget);
        }
    }
    // The sort is stable, so widgets with equal tags keep their tree order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Widget* a, const Widget* b) { return a->getTag() < b->getTag(); });
    return candidates;
}

// Offers a finger that ends before any widget held it. Unlike update, it goes in plain tree order
// and ignores tags. A returned widget is still alive and still holds the finger.
Widget* WidgetManager::_offerNewFinger(int touchId, FingerInfo* finger)
{
    for (Widget* widget : _depthFirst())
    {
        if (!_alive(widget) || !widget->mVisible)
        {
            continue;
        }
        widget->_updateAABB();
        if (!widget->mAABB.contains(finger->curPos))
        {
            continue;
        }
        if (!widget->acceptNewFingerDown(touchId, finger))
        {
            continue;
        }
        // The widget accepted, but its hook removed the finger or the widget itself. The finger
        // counts as used and is offered to nobody else.
        if (!_tracked(touchId, finger) || !_alive(widget))
        {
            return nullptr;
        }
        finger->widget = widget;
        finger->state = FingerInfo::FS_Stayed;
        _report(widget, FE_FINGER_DOWN);
        // The handler called by _report may also have dropped or reassigned the finger, so both
        // are checked again.
        return _tracked(touchId, finger) && finger->widget == widget ? widget : nullptr;
    }
    return nullptr;
}

// Makes sure a widget sees the finger go down before it sees it come up, by offering a finger
// without a holder first. The record stays in the map for the caller to discard. Callers need a
// WalkGuard, as the record must outlive the hooks.
void WidgetManager::_endFinger(int touchId, FingerInfo* finger)
{
    Widget* widget = finger->widget;
    if (!widget)
    {
        widget = _offerNewFinger(touchId, finger);
        if (!widget)
        {
            return;
        }
    }
    widget->releaseFingerUp(touchId, finger);
    _report(widget, FE_FINGER_UP);
}

void WidgetManager::touchDown(int touchId, Vector2 position)
{
    if (!mEnabled)
    {
        return;
    }
    // In single-touch mode a further finger is dropped without a record, so its later moves and
    // release find nothing.
    if (!mMultiTouch && !mFingers.empty())
    {
        return;
    }
    WalkGuard guard(*this);
    if (FingerInfo* old = getFinger(touchId))
    {
        Logger::printf("Kestovar", Logger::Debug,
                       "WidgetManager::touchDown WARNING - new finger with same ID [%d] as existing finger!  removing "
                       "old finger!\n",
                       touchId);
        // The old touch is ended as if lifted, so its widget is not left holding a finger that has
        // been replaced.
        _endFinger(touchId, old);
        if (_tracked(touchId, old))
        {
            _discardFinger(touchId);
        }
    }
    // A handler may have recorded a finger under this id meanwhile: the new
    // touch replaces it.
    _discardFinger(touchId);
    FingerInfo* finger = new FingerInfo();
    // No widget hears of the new finger yet; the next update offers it.
    finger->state = FingerInfo::FS_New;
    finger->curPos = position;
    finger->lastPos = position;
    finger->widget = nullptr;
    mFingers[touchId] = finger;
}

// Only stores the newest position. Several moves between two updates merge: from 10 to 14 to 20
// leaves curPos at 20 and lastPos at 10, because lastPos catches up only at the end of update.
void WidgetManager::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    (void)lastPosition;
    if (!mEnabled)
    {
        return;
    }
    FingerInfo* finger = getFinger(touchId);
    if (!finger)
    {
        Logger::printf("Kestovar", Logger::Debug, "touchMoved ERROR - moved finger not found in map! %d\n", touchId);
        return;
    }
    finger->curPos = position;
    // A new finger stays new even if it moves, so that it is still offered as a finger going down,
    // at its latest position.
    if (finger->state != FingerInfo::FS_New)
    {
        finger->state = FingerInfo::FS_Moved;
    }
}

// The finger is released at the last recorded position, as the one passed in is not used.
void WidgetManager::touchUp(int touchId, Vector2 position)
{
    (void)position;
    if (!mEnabled)
    {
        return;
    }
    WalkGuard guard(*this);
    FingerInfo* finger = getFinger(touchId);
    if (!finger)
    {
        Logger::printf("Kestovar", Logger::Debug,
                       "touchUp WARNING - removed finger not found in map! [%d]  fingerCount:%d\n", touchId,
                       static_cast<int>(mFingers.size()));
        return;
    }
    // A finger without a widget is offered only while still new: a tap that
    // went down and up between two updates.
    if (finger->widget || finger->state == FingerInfo::FS_New)
    {
        _endFinger(touchId, finger);
    }
    // A hook may have discarded the finger, or replaced it with another that must be kept.
    if (_tracked(touchId, finger))
    {
        _discardFinger(touchId);
    }
    Logger::printf("Kestovar", Logger::Debug, "WidgetManager::touchUp - removed finger, fingerCount:%d\n",
                   static_cast<int>(mFingers.size()));
}

void WidgetManager::update(float elapsedSeconds)
{
    if (!mEnabled)
    {
        return;
    }
    // Customize mode replaces the whole update: no finger hooks and no widget updates run.
    if (mCustomizeMode)
    {
        updateCustomize();
        return;
    }
    WalkGuard guard(*this);

    std::vector<int> ids = fingerIds(mFingers);

    // 1. Fingers held by a widget: kept, given up, or taken over.
    for (int id : ids)
    {
        FingerInfo* finger = getFinger(id);
        if (!finger || !finger->widget)
        {
            continue;
        }
        Widget* holder = finger->widget;
        if (finger->state == FingerInfo::FS_Stayed)
        {
            // A finger that did not move is not offered to others, so only its holder is asked.
            _askHolder(holder, id, finger, false);
        }
        else if (finger->state == FingerInfo::FS_Moved)
        {
            bool takenOver = false;
            for (Widget* taker : _candidatesAt(finger->curPos, holder))
            {
                // An earlier candidate's hook may have dropped the finger or changed its holder,
                // which makes the rest of the list pointless.
                if (!_tracked(id, finger) || finger->widget != holder)
                {
                    break;
                }
                if (!_alive(taker) || !taker->acceptNewFingerEntered(id, finger))
                {
                    continue;
                }
                takenOver = true;
                if (_alive(holder))
                {
                    // The old holder is told while the finger still names it; the taker is set
                    // only afterwards.
                    holder->notifyFingerLost(id, finger);
                }
                if (_tracked(id, finger))
                {
                    // If the taker was destroyed while the old holder was being told, the finger
                    // becomes free.
                    finger->widget = _alive(taker) ? taker : nullptr;
                }
                _report(holder, FE_FINGER_LOST);
                _report(taker, FE_FINGER_ENTERED);
                break;
            }
            if (takenOver || !_alive(holder) || !_tracked(id, finger) || finger->widget != holder)
            {
                continue;
            }
            _askHolder(holder, id, finger, true);
        }
    }

    // 2. Free fingers that are new or moved: offered by priority.
    ids = fingerIds(mFingers);
    for (int id : ids)
    {
        FingerInfo* finger = getFinger(id);
        if (!finger || finger->widget)
        {
            continue;
        }
        // Resting fingers are skipped. One that a holder gave up in step 1 while moving still
        // counts as moved, so it is offered again here in the same update.
        const bool isNew = finger->state == FingerInfo::FS_New;
        if (!isNew && finger->state != FingerInfo::FS_Moved)
        {
            continue;
        }
        for (Widget* widget : _candidatesAt(finger->curPos, nullptr))
        {
            if (!_alive(widget))
            {
                continue;
            }
            const bool accepted =
                isNew ? widget->acceptNewFingerDown(id, finger) : widget->acceptNewFingerEntered(id, finger);
            if (!_tracked(id, finger))
            {
                break;
            }
            if (!accepted)
            {
                continue;
            }
            if (_alive(widget))
            {
                finger->widget = widget;
                // Only a new finger changes state here. One that entered by moving stays moved, so
                // that step 4 brings its lastPos up to date.
                if (isNew)
                {
                    finger->state = FingerInfo::FS_Stayed;
                }
                _report(widget, isNew ? FE_FINGER_DOWN : FE_FINGER_ENTERED);
            }
            break;
        }
        // A new finger nobody took is not offered as new again; it can still
        // be taken by a widget it moves onto.
        if (isNew && _tracked(id, finger) && finger->state == FingerInfo::FS_New)
        {
            finger->state = FingerInfo::FS_Stayed;
        }
    }

    // 3. Widget updates; one record for all, as the kinds expect.
    Widget::WidgetActionRet result;
    for (Widget* widget : _depthFirst())
    {
        if (!_alive(widget) || !widget->mVisible)
        {
            continue;
        }
        // The widget's update stands first in the condition so that it runs even without a
        // handler; its result decides whether an action is reported.
        if (widget->update(elapsedSeconds, result) && mEventHandler && _alive(widget))
        {
            mEventHandler->handleEvent(widget->getWidgetNameAsInt(), result, widget);
        }
    }

    // 4. Moved fingers have been seen.
    for (auto& entry : mFingers)
    {
        FingerInfo* finger = entry.second;
        if (finger->state == FingerInfo::FS_Moved)
        {
            // Done after the widget updates, so until here the hooks could compare curPos with
            // lastPos to get the movement since the previous update.
            finger->lastPos = finger->curPos;
            finger->state = FingerInfo::FS_Stayed;
        }
    }
}

// Asks the holder whether it gives the finger up, with a different question for outside, moved and
// resting. Only a yes is reported, and the event names the question that was answered.
void WidgetManager::_askHolder(Widget* holder, int touchId, FingerInfo* finger, bool moved)
{
    holder->_updateAABB();
    const bool inside = holder->mAABB.contains(finger->curPos);
    bool released;
    if (!inside)
    {
        released = holder->releaseFingerLeft(touchId, finger);
    }
    else
    {
        released = moved ? holder->releaseFingerMoved(touchId, finger) : holder->releaseFingerStayed(touchId, finger);
    }
    if (released)
    {
        // The hook itself may already have discarded the finger or handed it on; a new holder must
        // not be cleared.
        if (_tracked(touchId, finger) && finger->widget == holder)
        {
            finger->widget = nullptr;
        }
        _report(holder, !inside ? FE_FINGER_LEFT : moved ? FE_FINGER_MOVED : FE_FINGER_STAYED);
    }
}

// Lets a new finger grab the first visible movable widget under it in tree order, and later moves
// drag that widget. A finger that hits none stays new and is tested again at each update, so it
// can grab a widget it slides onto.
void WidgetManager::updateCustomize()
{
    WalkGuard guard(*this);
    std::vector<int> ids = fingerIds(mFingers);
    for (int id : ids)
    {
        FingerInfo* finger = getFinger(id);
        if (!finger)
        {
            continue;
        }
        if (finger->state == FingerInfo::FS_Moved && finger->widget)
        {
            Widget* widget = finger->widget;
            auto grab = mGrabOffsets.find(widget);
            // Without a grab offset the widget was not picked up for dragging, so it stays put.
            if (grab == mGrabOffsets.end())
            {
                continue;
            }
            const AABB area = widget->mMoveArea.mValid ? widget->mMoveArea : AABB(Vector2(), mScreenSize);
            // Keeps the grabbed spot under the finger. A widget at 100 grabbed at 110 stores an
            // offset of 10, so moving the finger to 150 asks for 140.
            const Vector2 target = finger->curPos - grab->second;
            widget->setLocalPosition(_snapWidget(widget, target, area));
            mCustomizeChanged = true;
        }
        else if (finger->state == FingerInfo::FS_New && mGraph.getRoot()->getFirstChild())
        {
            for (Widget* widget : _depthFirst())
            {
                if (!_alive(widget) || !widget->mVisible || !widget->mMovable)
                {
                    continue;
                }
                widget->_updateAABB();
                if (!widget->mAABB.contains(finger->curPos))
                {
                    continue;
                }
                finger->widget = widget;
                finger->state = FingerInfo::FS_Stayed;
                mGrabOffsets[widget] = finger->curPos - widget->getLocalPosition();
                mCustomizeChanged = true;
                break;
            }
        }
    }
}

// Pulls each axis of a centre position to a nearby edge of the area, then limits it to the area. A
// widget 40 wide in an area from 0 to 800 has a margin of 24, so its snap lines lie at 24 and 776;
// a value of 35 is 11 away and becomes 24. With mSnapCentreToEdge the margin is 0 and the centre
// itself lands on the edge.
Vector2 WidgetManager::_snapWidget(Widget* widget, Vector2 position, AABB area)
{
    const Vector2 size = widget->getSize();
    auto snapAxis = [widget](float value, float minimum, float maximum, float extent) {
        const float margin = widget->mSnapCentreToEdge != 0 ? 0.0f : extent * 0.5f + 4.0f;
        const float nearEdge = minimum + margin;
        const float farEdge = maximum - margin;
        // The cast drops the fraction, so distances up to just below 13 still snap.
        if (static_cast<int>(std::fabs(value - nearEdge)) <= 12)
        {
            value = nearEdge;
        }
        else if (static_cast<int>(std::fabs(value - farEdge)) <= 12)
        {
            value = farEdge;
        }
        // The limit uses the area's edges, not the snap lines, so 5 in the example stays 5. The
        // inner max is needed because std::clamp requires its upper bound not to be below the
        // lower one.
        return std::clamp(value, minimum, std::max(minimum, maximum));
    };
    position.x = snapAxis(position.x, area.mMin.x, area.mMax.x, size.x);
    position.y = snapAxis(position.y, area.mMin.y, area.mMax.y, size.y);
    return position;
}

// Hidden widgets count too. With no widgets, the result is the box as clear() leaves it.
AABB WidgetManager::getBoundingArea()
{
    AABB area;
    area.clear();
    for (Widget* widget : _breadthFirst())
    {
        widget->_updateAABB();
        area.expandToInclude(widget->mAABB);
    }
    return area;
}

void WidgetManager::reloadFonts()
{
    WalkGuard guard(*this);
    for (Widget* widget : _breadthFirst())
    {
        if (_alive(widget))
        {
            widget->reloadFont();
        }
    }
}

void WidgetManager::_clearFingers()
{
    Logger::printf("Kestovar", Logger::Debug, "_clearFingers()\n");
    WalkGuard guard(*this);
    std::map<int, FingerInfo*> fingers;
    // Empties the map before any hook runs, so hooks find none of these fingers, and a finger
    // recorded meanwhile goes into the fresh map and is kept.
    fingers.swap(mFingers);
    for (auto& entry : fingers)
    {
        FingerInfo* finger = entry.second;
        if (finger->widget)
        {
            Logger::printf("Kestovar", Logger::Debug, "  finger [%d][%p] had focus widget!\n", entry.first,
                           static_cast<void*>(finger));
            // _widgetDestroyed clears only fingers in the manager's map, so these detached records
            // can still point to a widget destroyed by an earlier hook in this loop.
            if (_alive(finger->widget))
            {
                finger->widget->notifyFingerLost(entry.first, finger);
            }
        }
    }
    for (auto& entry : fingers)
    {
        // The guard is active, so the records are only queued here and are freed when the
        // outermost walk ends.
        _freeFinger(entry.second);
    }
    for (Widget* widget : _depthFirst())
    {
        if (_alive(widget))
        {
            widget->reset();
        }
    }
}

void WidgetManager::drawAll(SpriteBatch& batch)
{
    _drawWalk(batch, -1, -1, true);
}

void WidgetManager::drawLayerRange(SpriteBatch& batch, int lowestLayer, int highestLayer)
{
    _drawWalk(batch, lowestLayer, highestLayer, false);
}

// Draws widgets in tree order, so children come over their parents. Both layer limits are
// inclusive, and -1 leaves that side open. Finger markers come last, on top of the widgets.
void WidgetManager::_drawWalk(SpriteBatch& batch, int lowestLayer, int highestLayer, bool fingers)
{
    if (!mGraph.getRoot()->getFirstChild())
    {
        return;
    }
    WalkGuard guard(*this);
    const AABB screen(Vector2(), mScreenSize);
    for (Widget* widget : _depthFirst())
    {
        if (!_alive(widget) || !widget->mVisible)
        {
            continue;
        }
        const int layer = widget->getLayer();
        if ((lowestLayer != -1 && layer < lowestLayer) || (highestLayer != -1 && layer > highestLayer))
        {
            continue;
        }
        // Until something is first grabbed in customize mode, movable widgets get a random offset
        // at each draw. They are drawn without the screen test below.
        if (mCustomizeMode && !mCustomizeChanged && widget->mMovable)
        {
            // Picks one of 100 steps around the circle: 25 gives about 1.57 radians, a quarter
            // turn.
            const float angle = static_cast<float>(Random::global().next() % 100) * 0.06283185f;
            const float radius = static_cast<float>(Random::global().next() & 100) * 0.01f;
            widget->mDrawOffset = Vector2(-radius * std::sin(angle), radius * std::cos(angle));
            widget->draw(&batch);
            continue;
        }
        const Vector2 half = widget->getSize() * 0.5f;
        const Vector2 position = widget->getWorldPosition();
        // The position is the centre, so the box reaches half the size each way. Widgets wholly
        // off the screen are skipped.
        if (AABB(position - half, position + half).intersects(screen))
        {
            widget->draw(&batch);
        }
    }
    if (fingers && mDrawFingers)
    {
        _drawFingerMarkers(batch);
    }
}

void WidgetManager::_drawFingerMarkers(SpriteBatch& batch)
{
    if (!mFingerTexture)
    {
        return;
    }
    // Markers are square and scale with the screen width: 1000 across gives sides of 50.
    const float side = ScreenCoord::sScreenSize.x * 0.05f;
    for (const auto& entry : mFingers)
    {
        batch.drawQuad(mFingerTexture, entry.second->curPos, 0.0f, Vector2(side, side), Color::White,
                       VertexColorBlendMultiply);
    }
}

} // namespace Kestovar
