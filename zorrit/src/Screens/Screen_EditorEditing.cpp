// The sibling level editor under the user's hands: the widgets, the canvas
// gestures, selection, snapping, deletion, draw order, ghosts, groups, back
// and reload.

#include "Screens/Screen_Editor.h"

#include "Interactive/Door.h"
#include "Interactive/Fan.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "Interactive/Switch.h"
#include "Interactive/WaterBalloon.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"

#include "GameKit/ScreenKit.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The folder path travels between screens as numbered keys plus a count: folders "a" and "b" give
// Folder0 = "a", Folder1 = "b" and FolderSize = 2. An empty list still writes FolderSize = 0, so
// the count is present in either case. backKeyPressed and _reload both start from this list and
// add their own keys to it.
PropertyList folderProperties(const std::vector<std::string>& folders)
{
    PropertyList properties;
    for (std::size_t i = 0; i < folders.size(); ++i)
    {
        properties.setValueForKey(Screen_Editor::indexed("Folder", static_cast<int>(i)), Property(folders[i]));
    }
    properties.setValueForKey("FolderSize", Property(static_cast<int>(folders.size())));
    return properties;
}

} // namespace

// ---------------------------------------------------------------- widgets

void Screen_Editor::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    switch (widgetId)
    {
        case W_CANVAS: {
            // canvasGesture fills the gesture from the raw widget result and answers whether there
            // is one to handle; on false the gesture is not looked at.
            GameKit::CanvasGesture gesture;
            if (GameKit::canvasGesture(result.valInt1, Vector2(result.valFloat1, result.valFloat2), source, gesture))
            {
                _handleCanvasEvent(gesture);
            }
            break;
        }
        case W_BACK: backKeyPressed(); break;
        // playTest and saveAndUpload report failure by their return value, which is dropped here;
        // they do their own logging and refusing.
        case W_PLAY_TEST: playTest(); break;
        case W_SAVE: saveAndUpload(); break;
        case W_STEP_FORWARD: stepToolbar(1); break;
        case W_STEP_BACK: stepToolbar(-1); break;
        case W_PALETTE: _openPalette(); break;
        case W_DELETE: deleteSelection(); break;
        case W_TO_END: _moveSelectionInOrder(true); break;
        case W_TO_FRONT: _moveSelectionInOrder(false); break;
        case W_RELOAD: _reload(); break;
        case W_LINK: _toggleLink(); break;
        case W_PASTE: _paste(); break;
        case W_SNAP: _toggleSnap(); break;
        case W_GHOST: _toggleGhost(); break;
        case W_GROUP: _toggleGroup(); break;
        case W_SELECT_ALL: selectAll(); break;
        case W_TRACK: _startTrack(); break;
        case W_EDIT_OBJECT:
            // The object editor works on one object, so with none or several selected the press
            // does nothing, whatever state the button is in.
            if (mSelection.size() == 1)
            {
                _editObject(mSelection.begin()->first);
            }
            break;
        default: break;
    }
}

// A layout that lacks the widget is accepted: the call then does nothing, so callers need not
// check for it.
void Screen_Editor::_enable(int id, bool enabled)
{
    if (Widget* w = widget(id))
    {
        w->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------- gestures

Vector2 Screen_Editor::_snapPosition(const Vector2& point) const
{
    // Snapping needs the switch on and a world with a grid, whose cell sizes give the step.
    // Without any of these the point comes back unchanged, so callers can pass positions through
    // here unconditionally.
    if (!mSnap || !mWorld || !mWorld->mGrid)
    {
        return point;
    }
    return GameKit::snapToHalfCell(point, mWorld->mGrid->mCellWidthAbs, mWorld->mGrid->mCellHeightAbs);
}

// Kind 1 stores where the selection stands, kind 2 drags it or pans the view, kind 3 selects at a
// point and kind 5 turns the selection. Drags and turns are computed from the values stored by
// kind 1, or by a later re-basing, and not from the last event, so small errors and snapping do
// not add up over a long gesture.
void Screen_Editor::_handleCanvasEvent(const GameKit::CanvasGesture& gesture)
{
    // While a track or paste sequence runs, canvas gestures are ignored altogether, panning and
    // selecting included.
    if (mEditMode != EM_NORMAL)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    switch (gesture.mKind)
    {
        case 1: {
            const Vector2 t = screenToWorld(gesture.mCurrent);
            Vector2 sum(0.0f, 0.0f);
            for (auto& [object, data] : mSelection)
            {
                const Vector2 position = object->getWorldPosition();
                // Each object remembers its offset from the finger. With the finger at (10,10) and
                // objects at (8,10) and (14,10), the offsets are (-2,0) and (4,0), the centre is
                // (11,10) and mCentroidOffset becomes (1,0).
                data.mTouchOffset = position - t;
                data.mStartPosition = position;
                data.mStartAngle = object->getWorldAngle();
                sum = sum + position;
            }
            mRotation = 0.0f;
            // With nothing selected the centre is set to the origin, which avoids a division by
            // zero.
            const Vector2 centre = mSelection.empty() ? Vector2(0.0f, 0.0f) : sum * (1.0f / float(mSelection.size()));
            mCentroidOffset = centre - t;
            return;
        }
        case 2: {
            // An empty selection turns the drag into a pan of the camera, from the previous finger
            // position to the current one.
            if (mSelection.empty())
            {
                GameKit::panCamera(mCameraPos, mCameraSize, screen, gesture.mPrevious, gesture.mCurrent);
                return;
            }
            const Vector2 t = screenToWorld(gesture.mCurrent);
            // The first drag after a turn starts afresh: the objects have moved around their
            // centre, so the offsets taken at the press no longer fit. Without new offsets they
            // would jump back to their places from before the turn.
            if (mRotating)
            {
                mRotating = false;
                _updateSelectionOriginalValues();
                for (auto& [object, data] : mSelection)
                {
                    data.mTouchOffset = object->getWorldPosition() - t;
                }
            }
            // The centre of the selection is snapped, not each object, so the spacing between the
            // objects survives. Continuing the numbers above, a finger at (13,12) puts the centre
            // at (14,12) and the objects at (11,12) and (17,12). If snapping moves the centre by
            // half a unit, both objects move by that same half unit.
            const Vector2 s = _snapPosition(t + mCentroidOffset);
            for (auto& [object, data] : mSelection)
            {
                object->setLocalPosition(s - mCentroidOffset + data.mTouchOffset);
                // The constraints come after the new position and before the shape update, so that
                // the global shape is built from where the object finally stands. The hit test in
                // _containsPoint reads those shapes.
                object->_applyConstraints();
                object->_updateGlobalShape(true);
            }
            return;
        }
        case 3: selectObject(screenToWorld(gesture.mCurrent), nullptr); return;
        case 5: {
            if (!_twoFingers(gesture))
            {
                return;
            }
            // A single object turns in place, and snapping applies to its resulting angle. A start
            // of 0.3 and a turn of 0.2 radians snap as 0.5, so the object lands on a snapped angle
            // even if it began off one.
            if (mSelection.size() == 1)
            {
                auto& [object, data] = *mSelection.begin();
                const float angle = data.mStartAngle + mRotation;
                object->setLocalAngle(mSnap ? GameKit::snapAngle(angle) : angle);
                object->_applyConstraints();
                object->_updateGlobalShape(true);
                return;
            }
            // For several objects the turn itself is snapped, not the resulting angles, so their
            // angles relative to each other are kept.
            const float theta = mSnap ? GameKit::snapAngle(mRotation) : mRotation;
            Vector2 c0(0.0f, 0.0f);
            for (const auto& entry : mSelection)
            {
                // The pivot is the mean of the start positions, not of the present ones, and so
                // stays fixed during the gesture. With starts at (0,0) and (4,0) the pivot is
                // (2,0), and a half turn makes the two objects change places.
                c0 = c0 + entry.second.mStartPosition;
            }
            c0 = c0 * (1.0f / float(mSelection.size()));
            for (auto& [object, data] : mSelection)
            {
                object->setLocalAngle(theta + data.mStartAngle);
                object->setLocalPosition(c0 + GameKit::turnOffset(data.mStartPosition - c0, theta));
                object->_applyConstraints();
                object->_updateGlobalShape(true);
            }
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------- selection

void Screen_Editor::_selectGroupMembers(InteractiveObject* object)
{
    // Copied: selecting may not change the groups, but the walk stays safe.
    const auto groups = mGroups;
    // An object may be in more than one group; the members of each such group are selected.
    // Passing false for toggleGroup keeps a member from pulling in its own groups in turn, which
    // would recurse without end between two members.
    for (const GameKit::ObjectGroup<InteractiveObject>& group : groups)
    {
        if (group.count(object) == 0)
        {
            continue;
        }
        for (InteractiveObject* member : group)
        {
            if (member != object)
            {
                selectObject(member, false);
            }
        }
    }
}

// Only mSelection changes here, so the groups can be walked directly. Erasing a member that is not
// selected has no effect. The object itself is left to the caller.
void Screen_Editor::_deselectGroupMembers(InteractiveObject* object)
{
    for (const GameKit::ObjectGroup<InteractiveObject>& group : mGroups)
    {
        if (group.count(object) == 0)
        {
            continue;
        }
        for (InteractiveObject* member : group)
        {
            if (member != object)
            {
                mSelection.erase(member);
            }
        }
    }
}

// Null clears the selection; otherwise the object is added to what is already selected. Both ways
// end by refreshing the buttons that depend on the number selected, so changes to the selection
// that should show in the toolbar go through here.
void Screen_Editor::selectObject(InteractiveObject* object, bool toggleGroup)
{
    if (object == nullptr)
    {
        mSelection.clear();
    }
    else
    {
        // With A, B and C in one group, choosing A first selects B and C and then A. Choosing A
        // again drops B and C, but A is entered once more below and stays selected alone. The test
        // must come before A is added, as it decides between the two.
        if (toggleGroup)
        {
            if (mSelection.count(object) == 0)
            {
                _selectGroupMembers(object);
            }
            else
            {
                _deselectGroupMembers(object);
            }
        }
        // An object without a record, or whose record is not visible, is not selected, even when
        // it is reached through its group.
        const ObjectData* record = _getObjectData(object);
        if (record != nullptr && record->mVisible)
        {
            // Only the start angle is filled in now; the touch offset and start position follow at
            // the next press on the canvas. An object that was already selected gets fresh data.
            SelectedObjData data;
            data.mStartAngle = object->getWorldAngle();
            mSelection[object] = data;
        }
    }
    // Turns are added to the stored start angle, so the accumulated rotation has to restart from
    // zero along with it.
    mRotation = 0.0f;
    _showHideLinkButton();
    const std::size_t n = mSelection.size();
    _enable(W_TRACK, n == 2);
    _enable(W_PASTE, n >= 1);
    _enable(W_GROUP, n >= 2);
    _showHideObjectEdit();
    _updateObjectLabel();
}

// An object with shapes is hit through them, except that a hit reported on its mVacuumShape does
// not count. An object without shapes falls back on its bounding box.
bool Screen_Editor::_containsPoint(InteractiveObject& object, const Vector2& point) const
{
    if (!object.mGlobalShapes.empty())
    {
        int shape = -1;
        return object.contains(point, shape) && shape != object.mVacuumShape;
    }
    return object.mAABB.contains(point);
}

// Selects by position and sets the four buttons that the pointer overload leaves alone. Answers
// whether an object was found; touching empty ground clears the selection and disables those
// buttons.
bool Screen_Editor::selectObject(const Vector2& point, InteractiveObject* hint)
{
    InteractiveObject* found = _objectAt(point, hint);
    if (found == nullptr)
    {
        selectObject(nullptr, true);
        for (int id : {W_DELETE, W_TO_END, W_TO_FRONT, W_GHOST})
        {
            _enable(id, false);
        }
        return false;
    }
    selectObject(found, true);
    _enable(W_DELETE, true);
    _enable(W_GHOST, true);
    // Reordering is offered for one object only, so choosing a grouped object, which brings in its
    // members, leaves these two buttons disabled.
    _enable(W_TO_END, mSelection.size() == 1);
    _enable(W_TO_FRONT, mSelection.size() == 1);
    return true;
}

void Screen_Editor::_showHideObjectEdit()
{
    _enable(W_EDIT_OBJECT, mSelection.size() == 1);
}

Color Screen_Editor::_getObjectHilightColor(InteractiveObject* object) const
{
    // The first group that holds the object decides its colour. Colours repeat when there are more
    // groups than colours: with four colours, group 5 gets colour 1. mGroupColors must not be
    // empty once a group exists. Ungrouped objects are green.
    for (std::size_t i = 0; i < mGroups.size(); ++i)
    {
        if (mGroups[i].count(object) != 0)
        {
            return mGroupColors[i % mGroupColors.size()];
        }
    }
    return Color::Green;
}

// ---------------------------------------------------------------- deletion

void Screen_Editor::deleteSelection()
{
    // The pointers are copied first because removeObject erases from mSelection, which would
    // invalidate a walk over the map.
    std::vector<InteractiveObject*> selected;
    for (const auto& entry : mSelection)
    {
        selected.push_back(entry.first);
    }
    for (InteractiveObject* object : selected)
    {
        removeObject(object);
    }
    selectObject(nullptr, true);
}

// Removal goes from the outside in: the links other records keep by name, the live links between
// objects, the editor's own pointers, and last the object itself. Null or an object without a
// record is ignored, which also guarantees that the record search further down finds an entry to
// erase.
void Screen_Editor::removeObject(InteractiveObject* object)
{
    if (object == nullptr || _getObjectData(object) == nullptr)
    {
        return;
    }
    // The name is copied because the records refer to linked objects by name.
    const std::string name = object->getName();
    for (ObjectData& record : mObjectData)
    {
        if (record.mObject == object)
        {
            continue;
        }
        GameKit::removeConnection(record.mSpoutConnections, name);
        record.mConnectedObjects.erase(name);
    }
    if (mWorld)
    {
        // Every live link to the object goes with it: the ones the editor
        // makes (generators, doors, converters, drains, balloons, switches)
        // and the ones the level's links made.
        for (InteractiveObject* other : mWorld->mObjects)
        {
            if (other == object)
            {
                continue;
            }
            if (auto* generator = dynamic_cast<Generator*>(object))
            {
                if (auto* door = dynamic_cast<Door*>(other))
                {
                    // One call removes one link, and the same generator may be linked more than
                    // once, so it is repeated until nothing is left to remove.
                    while (door->removeGenerator(generator))
                    {
                    }
                }
                if (auto* spout = dynamic_cast<Spout*>(other))
                {
                    while (spout->removeGenerator(generator))
                    {
                    }
                }
            }
            if (auto* door = dynamic_cast<Door*>(object))
            {
                if (auto* generator = dynamic_cast<Generator*>(other))
                {
                    while (generator->removeDoor(door))
                    {
                    }
                }
                if (auto* portal = dynamic_cast<Portal*>(other))
                {
                    // Portals keep plain door pointers in a list; all entries for this door are
                    // taken out.
                    portal->mDoors.erase(std::remove(portal->mDoors.begin(), portal->mDoors.end(), door),
                                         portal->mDoors.end());
                }
            }
            if (auto* spout = dynamic_cast<Spout*>(other); spout != nullptr && spout->mFluidConverter == object)
            {
                spout->mFluidConverter = nullptr;
            }
        }
        if (auto* generator = dynamic_cast<Generator*>(object))
        {
            // The doors have dropped this generator in the loop above; its own list is emptied so
            // that neither side refers to the other.
            generator->mDoors.clear();
        }
        if (auto* door = dynamic_cast<Door*>(object))
        {
            for (Generator* generator : door->getGenerators())
            {
                door->removeGenerator(generator);
            }
        }
        if (auto* balloon = dynamic_cast<WaterBalloon*>(object))
        {
            // Attaching to null releases the balloon from its spout before the balloon goes.
            balloon->attachToSpout(nullptr);
        }
    }
    GameKit::leaveGroups(mGroups, object);
    // Nothing the editor keeps may point at the object once it is gone.
    mSelection.erase(object);
    // The entry becomes null instead of being erased, so the list keeps its length and the other
    // sources keep their indices.
    std::replace(mSequenceSources.begin(), mSequenceSources.end(), object, static_cast<InteractiveObject*>(nullptr));
    mObjectData.erase(std::find_if(mObjectData.begin(), mObjectData.end(),
                                   [&](const ObjectData& record) { return record.mObject == object; }));
    if (mWorld)
    {
        // Out of the world's lists and the scene; the others are told
        // (spouts, fans, balloons and switches drop it), then it is deleted.
        mWorld->_retireObject(object);
    }
    else
    {
        delete object;
    }
}

// ---------------------------------------------------------------- buttons

void Screen_Editor::backKeyPressed()
{
    // mLeaving is shared with _reload, so a second press, or a press of the other button, cannot
    // request another screen change while the first is under way.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    PropertyList properties = folderProperties(mFolders);
    properties.setValueForKey("EditMode", Property(1));
    ScreenSettings::goEditorLevelSelect(properties);
}

// Replaces the whole screen stack by a new editor on the same level. The camera's size and
// position and the folders are handed over to it. Nothing is saved here, so edits must be saved
// beforehand to be kept.
void Screen_Editor::_reload()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    // The image is read again, not taken from the cache.
    TextureManager::getManager()->clearTexture(mLevelFile);
    PropertyList properties = folderProperties(mFolders);
    properties.setValueForKey("Level", Property(mLevelFile));
    properties.setValueForKey("CameraSize", Property(mCameraSize));
    properties.setValueForKey("CameraPos", Property(mCameraPos));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(SID_Editor, properties);
    ScreenManager::commitScreenChanges();
}

void Screen_Editor::_openPalette()
{
    // Checked first so that a palette screen which cannot be built leads to a warning and leaves
    // the editor as it is.
    if (!GameKit::canBuildScreen(SID_EditorObjectSelect))
    {
        Logger::printf(LOG_CHANNEL, Logger::Warn, "The object palette (%u) is not built yet.\n",
                       unsigned(SID_EditorObjectSelect));
        return;
    }
    mHideWhenCovered = true;
    ScreenManager::pushScreen(SID_EditorObjectSelect);
    ScreenManager::commitScreenChanges();
}

void Screen_Editor::_toggleSnap()
{
    // The switch flips even if the layout has no snap button; the button only shows the state.
    // Objects already placed stay where they are, as snapping is applied when they are next moved
    // or turned.
    mSnap = !mSnap;
    if (auto* button = widgetAs<Widget_PushButton>(W_SNAP))
    {
        button->setNormalTexture(TextureManager::getManager()->getTexture(
            mSnap ? "/Zorrit/Textures/editor_snap_on.png" : "/Zorrit/Textures/editor_snap_off.png",
            SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
        button->_applyTile();
    }
}

} // namespace Zorrit
