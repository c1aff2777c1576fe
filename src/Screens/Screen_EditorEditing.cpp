// The level editor's editing: canvas gestures, snapping, selection, new
// objects, deletion, ordering and the toggle buttons.

#include "Screens/Screen_Editor.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Bomb.h"
#include "Interactive/Collectible.h"
#include "Interactive/Fan.h"
#include "Interactive/Floater.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/MysteryCave.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"
#include "Screens/ScreenTypes.h"
#include "World/TextCase.h"

#include "GameKit/EditorKit.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Cuts at the last '/', so "/Objects/a/b.hs" gives "b.hs"; a path with no slash comes back
// unchanged.
std::string withoutFolders(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void setButtonTexture(Widget* widget, const std::string& path)
{
    // The cast also filters out a null widget, so callers can pass the result of widget() straight
    // in. A widget that is not a push button is left as it is.
    if (auto* button = dynamic_cast<Widget_PushButton*>(widget))
    {
        button->setNormalTexture(
            TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
        button->_applyTile();
    }
}

void show(Widget* widget, bool visible)
{
    if (widget != nullptr)
    {
        widget->mVisible = visible;
    }
}

} // namespace

// ---------------------------------------------------------------- records

bool Screen_Editor::_passesFilter(const InteractiveObject* object) const
{
    switch (mPlatinumFilter)
    {
        case 0: return true;
        // The type is tested as bits, so an object carrying both bits passes filter 1 as well as
        // filter 2. A filter value outside 0 to 2 lets nothing through, which also makes every
        // object unselectable, since selectObject() asks this method.
        case 1: return (object->mPlatinumType & InteractiveObject::PLATINUM_NORMAL) != 0;
        case 2: return (object->mPlatinumType & InteractiveObject::PLATINUM_PLATINUM) != 0;
        default: return false;
    }
}

// ---------------------------------------------------------------- gestures

Vector2 Screen_Editor::_snapPosition(const Vector2& position, bool corner) const
{
    // With snapping off, or before a world and its grid exist, the position passes through
    // untouched, so callers need no check of their own.
    if (!mSnap || !mWorld || !mWorld->mGrid)
    {
        return position;
    }
    const Grid& grid = *mWorld->mGrid;
    if (!corner)
    {
        return GameKit::snapToHalfCell(position, grid.mCellWidthAbs, grid.mCellHeightAbs);
    }
    // The corner variant looks up the cell half a cell further on and takes that half cell off
    // again afterwards. The result is therefore a cell position displaced by half a cell in each
    // direction, not a cell position itself.
    const Vector2 half(grid.mCellWidth * 0.5f, grid.mCellHeight * 0.5f);
    return grid.getCellPos(grid.getCellForPos(position + half)) - half;
}

void Screen_Editor::_handleCanvasEvent(const CanvasGesture& gesture)
{
    // While a placement is running, canvas gestures are dropped here, so the selection cannot be
    // dragged, turned or changed by them halfway through.
    if (mPlacementMode != PM_IDLE)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    // These are divisors for the room drag below; falling back to 1 avoids a division by zero
    // while the screen has no size yet.
    const float W = screen.x > 0.0f ? screen.x : 1.0f;
    const float H = screen.y > 0.0f ? screen.y : 1.0f;
    switch (gesture.mKind)
    {
        // Kind 4 is kind 1 plus letting go of the room: it falls through and records the same
        // start values.
        case 4: mRoomSelected = false; [[fallthrough]];
        case 1: {
            if (!gesture.mHeld)
            {
                return;
            }
            const Vector2 p = screenToWorld(gesture.mCurrent);
            // Records where each selected object stands relative to the finger, plus its starting
            // position and angle. The drag and the two-finger turn below work from these values
            // and not from the previous step, so rounding and snapping do not build up while the
            // gesture runs.
            Vector2 sum;
            for (auto& [object, data] : mSelection)
            {
                const Vector2 position = object->getWorldPosition();
                data.mTouchOffset = position - p;
                data.mStartPosition = position;
                data.mStartAngle = object->getWorldAngle();
                sum = sum + position;
            }
            mRotation = 0.0f;
            const Vector2 centre = mSelection.empty() ? Vector2(0.0f, 0.0f) : sum * (1.0f / float(mSelection.size()));
            // The offset from the finger to the middle of the selection lets the drag snap that
            // middle instead of the fingertip. With objects at x 2 and 6 and the finger at 3, the
            // centre is 4, this offset is 1 and the touch offsets are -1 and 3.
            mGroupOffset = centre - p;
            return;
        }
        case 2: {
            // Selected objects take precedence over the room, and the room over the camera: a drag
            // moves the camera when neither of the others applies.
            if (!mSelection.empty())
            {
                const Vector2 finger = screenToWorld(gesture.mCurrent);
                // A drag that follows a turn finds the objects away from where the touch began.
                // Their offsets are taken again from the present positions, otherwise they would
                // jump back to the arrangement they had before the turn.
                if (mRotating)
                {
                    mRotating = false;
                    _updateSelectionOriginalValues();
                    for (auto& [object, data] : mSelection)
                    {
                        data.mTouchOffset = object->getWorldPosition() - finger;
                    }
                }
                // This is where the centre of the selection would go without snapping. Both
                // snapped variants are worked out once, outside the loop, because the members
                // share them.
                const Vector2 t = finger + mGroupOffset;
                const Vector2 a = _snapPosition(t, false);
                const Vector2 b = _snapPosition(t, true);
                for (auto& [object, data] : mSelection)
                {
                    const Vector2 base = object->mType == IOT_MYSTERY_CAVE ? b : a;
                    // One common base keeps the spacing between objects, as snapping each by
                    // itself would not. Continuing the example above, a finger at 5 gives a base
                    // of 6 when nothing snaps, so the objects land on 6 - 1 - 1 = 4 and 6 - 1 + 3
                    // = 8, both moved by 2. Mystery caves use the corner base, so in a mixed
                    // selection they can shift slightly against the rest.
                    object->setLocalPosition(base - mGroupOffset + data.mTouchOffset);
                    // The constraints may alter what was just set, so the shape is refreshed after
                    // them and not before.
                    object->_applyConstraints();
                    object->_updateGlobalShape(true);
                }
                return;
            }
            if (mRoomSelected && mWorld)
            {
                // Converts a screen movement into world units. With a camera 64 wide on a screen
                // 320 wide, a 10 pixel drag moves the room by 2. The y difference is taken the
                // other way round because screen y and world y run in opposite directions.
                const Vector2 d(mCameraSize.x * (gesture.mCurrent.x - gesture.mPrevious.x) / W,
                                mCameraSize.y * (gesture.mPrevious.y - gesture.mCurrent.y) / H);
                mWorld->setRoomPosition(mWorld->mRoomPosition + d);
            }
            else
            {
                GameKit::panCamera(mCameraPos, mCameraSize, screen, gesture.mPrevious, gesture.mCurrent);
            }
            return;
        }
        case 3: selectObject(screenToWorld(gesture.mCurrent), nullptr); return;
        case 5: {
            if (!gesture.mHeld)
            {
                return;
            }
            if (!_twoFingers(gesture))
            {
                return;
            }
            if (mSelection.size() == 1)
            {
                auto& [object, data] = *mSelection.begin();
                // A single object snaps its final angle, so it ends on a snapped angle even if it
                // started between two of them.
                float angle = data.mStartAngle + mRotation;
                if (mSnap)
                {
                    angle = GameKit::snapAngle(angle);
                }
                object->setLocalAngle(angle);
                object->_applyConstraints();
                object->_updateGlobalShape(true);
                return;
            }
            // For several objects the shared turn is snapped instead. Each keeps its angle
            // relative to the others, and one that started off the snapped angles stays off them
            // by the same amount.
            const float r = mSnap ? GameKit::snapAngle(mRotation) : mRotation;
            Vector2 c;
            for (const auto& entry : mSelection)
            {
                // The pivot comes from the start positions, so it stays put during the whole
                // gesture. The current positions already contain part of the turn.
                c = c + entry.second.mStartPosition;
            }
            c = c * (1.0f / float(mSelection.size()));
            for (auto& [object, data] : mSelection)
            {
                object->setLocalAngle(r + data.mStartAngle);
                // Each object circles the pivot by the same turn that is added to its own angle,
                // so the selection rotates like one rigid piece.
                object->setLocalPosition(c + GameKit::turnOffset(data.mStartPosition - c, r));
                object->_applyConstraints();
                object->_updateGlobalShape(true);
            }
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------- selection

void Screen_Editor::selectObject(InteractiveObject* object, bool withGroup)
{
    if (object == nullptr)
    {
        mSelection.clear();
    }
    else
    {
        // The switch is remembered when it is the first thing selected; a switch added to an
        // existing selection leaves mCurrentYSwitch alone.
        if (mSelection.empty())
        {
            if (auto* ySwitch = dynamic_cast<YSwitch*>(object))
            {
                mCurrentYSwitch = ySwitch;
            }
        }
        if (withGroup)
        {
            // Read once before the loop, because the loop changes the selection. With a group of
            // A, B and C, choosing A while it is unselected brings in B and C too; choosing A
            // again drops B and C and keeps A.
            const bool selected = mSelection.count(object) != 0;
            for (const GameKit::ObjectGroup<InteractiveObject>& group : std::vector(mGroups))
            {
                if (group.count(object) == 0)
                {
                    continue;
                }
                for (InteractiveObject* member : group)
                {
                    if (member == object)
                    {
                        continue;
                    }
                    if (!selected && mSelection.count(member) == 0)
                    {
                        // Members are added without their groups, which stops the call from
                        // recursing from one group into the next. Each member still has to pass
                        // the visibility and filter check below on its own.
                        selectObject(member, false);
                    }
                    else if (selected)
                    {
                        mSelection.erase(member);
                    }
                }
            }
        }
        // An object without a record, hidden, or excluded by the platinum filter is not added. A
        // new object therefore needs its entry in mObjectData before it can be selected.
        const ObjectData* record = _getObjectData(object);
        if (record != nullptr && record->mVisible && _passesFilter(object))
        {
            SelectedObjData data;
            // The start angle alone is stored here; the touch offset and start position are filled
            // in when a held touch begins on the canvas.
            data.mStartAngle = object->getWorldAngle();
            mSelection[object] = data;
        }
    }
    // The accumulated turn belongs to the old start angles, so it restarts with the changed
    // selection.
    mRotation = 0.0f;
    _updateSelectionButtons();
}

void Screen_Editor::_updateSelectionButtons()
{
    _showHideLinkButton();
    // The buttons follow the count: with three objects selected, paste and group show while track
    // and the object editor hide.
    const std::size_t n = mSelection.size();
    show(widget(W_TRACK), n == 2);
    show(widget(W_PASTE), n >= 1);
    show(widget(W_GROUP), n > 1);
    show(widget(W_OBJECT_EDITOR), n == 1);
    _showHideTogglePTypeButton();
    _updateObjectLabel();
}

bool Screen_Editor::_containsPoint(InteractiveObject& object, const Vector2& point) const
{
    if (!object.mWorldShapes.empty())
    {
        int shape = -1;
        // A hit on the vacuum shape does not count, so tapping there does not pick the object.
        // Objects without world shapes are tested by their bounds instead.
        return object.contains(point, shape) && shape != object.mVacuumShape;
    }
    return object.mBounds.contains(point);
}

bool Screen_Editor::selectObject(const Vector2& point, InteractiveObject* current)
{
    mRoomSelected = false;
    // Objects win over the room marker, so one lying on top of it is picked first. A hit adds to
    // the selection, while a miss clears it further down.
    if (InteractiveObject* found = _objectAt(point, current))
    {
        selectObject(found, true);
        return true;
    }
    bool nearRoom = false;
    if (mWorld)
    {
        // The room is grabbed within 5 world units of its position. The object selection is
        // emptied in that case too, otherwise the next drag would move the objects and not the
        // room.
        nearRoom = (point - mWorld->mRoomPosition).length() <= 5.0f;
    }
    mRoomSelected = nearRoom;
    selectObject(nullptr, true);
    return nearRoom;
}

// ---------------------------------------------------------------- deletion

void Screen_Editor::removeObject(InteractiveObject* object)
{
    // Without a record there is nothing to remove. This check also guarantees that the search at
    // the end finds an entry, since erasing the end iterator would be undefined.
    if (object == nullptr || _getObjectData(object) == nullptr)
    {
        return;
    }
    // Other records refer to this object by name, so the name is copied while the object still
    // exists.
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
    if (object->mType == IOT_FLUID_CONVERTER && mWorld)
    {
        // Spouts hold their converter as a plain pointer, which would dangle after the deletion.
        for (InteractiveObject* other : mWorld->mObjects)
        {
            if (auto* spout = dynamic_cast<Spout*>(other); spout != nullptr && spout->mConverter == object)
            {
                spout->mConverter = nullptr;
            }
        }
    }
    GameKit::leaveGroups(mGroups, object);
    // Nothing the editor keeps may point at the object once it is gone.
    mSelection.erase(object);
    if (mCurrentYSwitch == object)
    {
        mCurrentYSwitch = nullptr;
    }
    // Entries become null instead of being erased, so the remaining sources keep their indexes.
    std::replace(mPendingSources.begin(), mPendingSources.end(), object, static_cast<InteractiveObject*>(nullptr));
    if (mWorld)
    {
        mWorld->deleteObject(object);
    }
    // The object is already deleted here; the search compares pointer values and must not look
    // into the object.
    mObjectData.erase(std::find_if(mObjectData.begin(), mObjectData.end(),
                                   [&](const ObjectData& record) { return record.mObject == object; }));
}

// ---------------------------------------------------------------- new objects

void Screen_Editor::addObject(const std::string& file)
{
    // Nothing is created yet. The object is built in _gotDefaultPropertiesNewObject() when the
    // file's properties arrive.
    InteractiveObject::getDefaultProperties(file, guarded(&Screen_Editor::_gotDefaultPropertiesNewObject));
}

void Screen_Editor::_gotDefaultPropertiesNewObject(void* params)
{
    const auto* answer = static_cast<const InteractiveObject::DefaultPropertiesParameters*>(params);
    if (answer == nullptr || !mWorld || !mWorld->mGrid)
    {
        return;
    }
    const std::string& file = answer->mFileName;
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, " got default props for NEW OBJECT %s\n", file.c_str());
    if (!answer->mSuccess)
    {
        // Nothing to build from: a placement waiting for it ends here.
        Logger::printf("QJX", Logger::Error, "The editor cannot add \"%s\": not a readable object file.\n",
                       file.c_str());
        if (mPlacementMode != PM_IDLE)
        {
            mPendingDone = true;
            // Moving the index past the last pending position leaves no position still to be
            // filled.
            mPendingIndex = static_cast<int>(mPendingPositions.size());
        }
        return;
    }
    World& world = *mWorld;
    // The type is compared in lower case. A missing or unknown type is not an error: it ends in
    // the last branch as a plain InteractiveObject.
    const std::string type =
        answer->mProperties.keyExists("Type") ? lower(answer->mProperties["Type"].asString()) : std::string();
    const Vector2 position = mCameraPos;
    const Vector2 scale(world.mGrid->mCellWidthAbs, world.mGrid->mCellHeightAbs);
    InteractiveObject* object = nullptr;
    std::string base;
    if (type == "spout")
    {
        object = new Spout(position, 0.0f, scale, world.mFluids.get(), SPOUT_OPEN);
        base = "Spout";
    }
    else if (type == "star")
    {
        object = new StarSeed(position, 0.0f, scale);
        base = "Rarer";
    }
    else if (type == "bomb")
    {
        object = new Bomb(position, 0.0f, scale);
        base = "Bomb";
    }
    else if (type == "switch")
    {
        object = new Switch(position, 0.0f, scale);
        base = "Switch";
    }
    else if (type == "collectible")
    {
        object = new Collectible(position, 0.0f, scale);
        base = "Collectible";
    }
    else if (type == "fluidconverter")
    {
        object = new FluidConverter(position, 0.0f, scale);
        base = "FluidConverter";
    }
    else if (type == "yswitch")
    {
        object = new YSwitch(position, 0.0f, scale);
        base = "YSwitch";
    }
    else if (type == "floater")
    {
        object = new Floater(position, 0.0f, scale);
        base = "Floater";
    }
    else if (type == "waterballoon")
    {
        object = new WaterBalloon(position, 0.0f, scale);
        base = "WaterBalloon";
    }
    else if (type == "algaehider")
    {
        object = new AlgaeHider(position, 0.0f, scale);
        base = "AlgaeHider";
    }
    else if (type == "fan")
    {
        object = new Fan(position, 0.0f, scale);
        base = "Fan";
    }
    else if (type == "mysterycave")
    {
        object = new MysteryCave(position, 0.0f, scale);
        // Set by hand before init() runs below, which no other branch here does.
        object->mWorld = &world;
        base = "MysteryCave";
    }
    else
    {
        object = new InteractiveObject(position, 0.0f, scale, true, false);
        base = "Object";
    }
    object->setName(_getOpenObjectName(base));
    object->init(file, PropertyList(), SharedPtr<Callback>());

    ObjectData record;
    record.mFilename = file;
    record.mObject = object;
    // The stored name is flattened to the Objects folder, while mFilename keeps the full path that
    // the matching further down relies on.
    record.mProperties.setValueForKey("Filename", Property("/Objects/" + withoutFolders(file)));
    world.mObjects.push_back(object);
    mObjectData.push_back(record);

    // Track and paste create objects one after another and keep the user's selection. Otherwise
    // the new object replaces it, which works because its record was added just above.
    if (mPlacementMode != PM_TRACK && mPlacementMode != PM_PASTE)
    {
        selectObject(nullptr, true);
        selectObject(object, true);
    }
    for (ObjectData& other : mObjectData)
    {
        if (other.mFilename != file)
        {
            continue;
        }
        Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "filename match, setting default properties!\n");
        // The answer serves every record built from the same file, the new one included. Defaults
        // are replaced outright, but a property is filled in only where the key is missing, so
        // edited values survive.
        other.mDefaultProperties = answer->mProperties;
        for (const auto& [key, value] : answer->mProperties)
        {
            if (!other.mProperties.keyExists(key))
            {
                other.mProperties.setValueForKey(key, value);
            }
        }
    }
    if (mPlacementMode == PM_TRACK || mPlacementMode == PM_PASTE)
    {
        // The record was copied into mObjectData, so the stored one is looked up again. Placement
        // comes last so that it meets a record with its defaults already filled in.
        if (ObjectData* created = _getObjectData(object))
        {
            _placePending(*created);
        }
    }
}

// ---------------------------------------------------------------- buttons

void Screen_Editor::_editObject(InteractiveObject* object)
{
    const ObjectData* record = _getObjectData(object);
    if (record == nullptr)
    {
        return;
    }
    PropertyList properties;
    properties.setValueForKey("Object", Property(record->mFilename));
    ScreenManager::pushScreen(ST_EditorObjectEditor, properties);
    ScreenManager::commitScreenChanges();
}

void Screen_Editor::_toggleSnap()
{
    mSnap = !mSnap;
    setButtonTexture(widget(W_SNAP), mSnap ? "/Textures/editor_snap_on.png" : "/Textures/editor_snap_off.png");
}

void Screen_Editor::_togglePlatinum()
{
    static const char* const kTextures[] = {"/Textures/editor_ducksboth.png", "/Textures/editor_ducksnormal.png",
                                            "/Textures/editor_ducksplatinum.png"};
    // Cycles 0, 1, 2 and back to 0, matching the order of the textures and the cases in
    // _passesFilter(). Objects already selected stay selected.
    mPlatinumFilter = (mPlatinumFilter + 1) % 3;
    setButtonTexture(widget(W_VARIANT_FILTER), kTextures[mPlatinumFilter]);
}

namespace
{

const char* typeTexture(int type)
{
    switch (type)
    {
        case 1: return "/Textures/editor_ptypenormal.png";
        case 2: return "/Textures/editor_ptypeplatinum.png";
        default: return "/Textures/editor_ptypeboth.png";
    }
}

} // namespace

void Screen_Editor::_togglePType()
{
    // The order is both (3), normal (1), platinum (2), then both again.
    mPlatinumType = mPlatinumType == 1 ? 2 : (mPlatinumType == 3 ? 1 : 3);
    setButtonTexture(widget(W_VARIANT_TYPE), typeTexture(mPlatinumType));
    for (const auto& entry : mSelection)
    {
        // The type lives in two places: the object uses its own field, while saving reads the
        // record's property. Changing one without the other would make the saved level differ from
        // the one on screen.
        entry.first->mPlatinumType = mPlatinumType;
        if (ObjectData* record = _getObjectData(entry.first))
        {
            record->mProperties.setValueForKey("PlatinumType",
                                               Property(InteractiveObject::platinumTypeToStr(mPlatinumType)));
        }
    }
}

void Screen_Editor::_showHideTogglePTypeButton()
{
    Widget* button = widget(W_VARIANT_TYPE);
    if (mSelection.empty())
    {
        show(button, false);
        return;
    }
    int bits = 0;
    for (const auto& entry : mSelection)
    {
        bits |= entry.first->mPlatinumType;
    }
    // The combined bits decide the button: a normal and a platinum object together give 3, shown
    // as both. The objects keep their own types until the button is pressed, which then gives them
    // all type 1.
    mPlatinumType = bits == 1 ? 1 : (bits == 2 ? 2 : 3);
    setButtonTexture(button, typeTexture(mPlatinumType));
    show(button, true);
}

Color Screen_Editor::_getObjectHilightColor(InteractiveObject* object) const
{
    for (std::size_t i = 0; i < mGroups.size(); ++i)
    {
        // Group membership outranks the platinum type, and the first group containing the object
        // decides.
        if (mGroups[i].count(object) != 0)
        {
            // Colours repeat when there are more groups than colours: with three colours, group 4
            // takes colour 1. The list must not be empty, or the remainder divides by zero.
            return mHilightColors[i % mHilightColors.size()];
        }
    }
    switch (object->mPlatinumType)
    {
        case InteractiveObject::PLATINUM_PLATINUM: return Color::Magenta;
        case InteractiveObject::PLATINUM_NORMAL: return Color::Yellow;
        default: return Color::Green;
    }
}

} // namespace Ondrel
